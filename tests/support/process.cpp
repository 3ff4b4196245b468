/*
 * Starts child programs each in a process group of its own, ends each group as a whole, reads
 * their output over pipes, and inspects other processes through /proc. spawn forks and execs with
 * descriptors 0 to 2 on /dev/null unless redirected. Process keeps the pid and its cached wait
 * status, and stops the group when it is destroyed. PipedProcess makes three pipes, hands the
 * child's ends to spawn and keeps the other ends; pump is the single poll step that send,
 * read_output and finish all loop on. The /proc helpers read the state, parent and group fields of
 * each stat file.
 */
#include "support/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/environment.h"
#include "support/temp_folder.h"

namespace support {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be built right after the failing call, before anything else can change
// errno.
std::runtime_error system_error(const std::string& call) {
  return std::runtime_error(call + ": " + std::strerror(errno));
}

// Fields 3 (state), 4 (parent) and 5 (group) of /proc/PID/stat.
struct ProcStat {
  char state = '?';
  pid_t parent = 0;
  pid_t group = 0;
};

// A missing stat file reads as an empty string, which has no ')' and so gives none. For "12 (a) b)
// S 1 12 ...", the last ')' ends the name and leaves "S 1 12" for state, parent and group.
std::optional<ProcStat> proc_stat(pid_t pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name may hold blanks and parentheses; it ends at the last ')'.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(name_end + 1));
  ProcStat stat;
  if (!(rest >> stat.state >> stat.parent >> stat.group)) return std::nullopt;
  return stat;
}

// Only entries whose whole name is a decimal number count: "self" leaves end at the start, and
// "1x" leaves end on the 'x'.
std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0') {
      pids.push_back(static_cast<pid_t>(pid));
    }
  }
  closedir(proc);
  return pids;
}

// Appends one read's worth from a descriptor that poll found ready, and
// closes it at its end.
void drain(const pollfd& ready, Descriptor& from, std::string& into) {
  // Hang-up and error count as ready too, so that the read below sees the end of the pipe and
  // closes it.
  if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  std::array<char, 65536> chunk{};
  const ssize_t got = read(from.get(), chunk.data(), chunk.size());
  // A read of zero bytes is end of file. Any failure other than an interrupt also closes the
  // descriptor, so pump stops watching it; after an interrupt the next poll simply tries again.
  if (got > 0) {
    into.append(chunk.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    from.reset();
  }
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

// Closes what this held before taking over other's descriptor; without the self-check, a self-move
// would close the descriptor it keeps.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Descriptor::release() { return std::exchange(fd_, -1); }

// May be called any number of times; -1 means no descriptor, and the destructor relies on it.
void Descriptor::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

Pipe::Pipe() {
  int ends[2];
  // Close-on-exec on both ends means a child started by spawn keeps only the ends its redirects
  // copy or explicitly keep.
  if (pipe2(ends, O_CLOEXEC) != 0) throw system_error("pipe");
  read_end = Descriptor(ends[0]);
  write_end = Descriptor(ends[1]);
}

pid_t spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env,
            const std::vector<Redirect>& redirects) {
  // Only async-signal-safe calls between fork and exec; everything the child
  // needs is made before.
  std::vector<char*> args;
  // The pointers point into argv and env, which outlive the exec; the const_cast is there only
  // because execvpe takes char*.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const auto& var : env) vars.push_back(const_cast<char*>(var.c_str()));
  vars.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw system_error("fork");
  if (pid == 0) {
    // The child makes itself the group leader here, and the parent does the same below, so
    // kill(-pid) reaches the group whichever side runs first.
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    // Standard streams that are not redirected go to /dev/null, not to the test's own output.
    for (int fd = 0; fd < 3; ++fd) dup2(null_fd, fd);
    for (const Redirect& r : redirects) {
      // dup2 onto the same number would leave close-on-exec set, so the flag is cleared instead.
      if (r.child_fd == r.parent_fd) {
        fcntl(r.child_fd, F_SETFD, 0);
      } else {
        // The copy dup2 makes has no close-on-exec flag, so it survives exec while the original
        // closes.
        dup2(r.parent_fd, r.child_fd);
      }
    }
    execvpe(args[0], args.data(), vars.data());
    // 127 when exec fails, for instance when the program is not found along PATH; _exit skips the
    // atexit handlers and stdio buffers that fork copied.
    _exit(127);
  }
  // Also here, so that the group exists before either side goes on.
  setpgid(pid, pid);
  return pid;
}

Process::Process(const std::vector<std::string>& argv,
                 const std::vector<std::string>& env,
                 const std::vector<Redirect>& redirects)
    : pid_(spawn(argv, env, redirects)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

// Stops any child this held before taking over other's, so that no group is left behind.
Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    stop();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

Process::~Process() { stop(); }

// Polls waitpid every 10 ms instead of blocking, so the deadline holds; a zero timeout still tries
// once. The status is cached because a reaped pid cannot be waited for again.
std::optional<int> Process::wait_exit(std::chrono::milliseconds timeout) {
  if (pid_ < 0) return std::nullopt;
  if (status_) return status_;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      return status_;
    }
    // Errors other than an interrupt, such as ECHILD once the child has been reaped, give none.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

void Process::stop() {
  if (pid_ < 0) return;
  // A server asked first gets to remove its lock file.
  kill(-pid_, SIGTERM);
  if (!wait_exit(2s)) {
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A second SIGKILL ends members still alive after the leader has gone; a pid of -1 makes later
  // calls do nothing.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

PipedProcess::PipedProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env,
                           bool errors_readable) {
  Pipe in;
  Pipe out;
  Pipe err;
  // The redirects name this process's pipe ends. When the Pipe objects go out of scope, the
  // child's ends are closed here too, so reads see end of file once the child and its descendants
  // close theirs.
  process_ = Process(argv, env,
                     {{0, in.read_end.get()},
                      {1, out.write_end.get()},
                      {2, err.write_end.get()}});
  to_ = std::move(in.write_end);
  from_out_ = std::move(out.read_end);
  from_err_ = std::move(err.read_end);
  if (!errors_readable) from_err_.reset();
  // Non-blocking input lets send write only what fits in the pipe, so it never stalls while the
  // child waits for its output to be read.
  fcntl(to_.get(), F_SETFL, O_NONBLOCK);
}

// Each round polls up to 100 ms, draining both outputs, then writes what fits; EAGAIN and EINTR
// retry. Once input has been closed, write fails and the result is false.
bool PipedProcess::send(std::string_view text) {
  const auto deadline = Clock::now() + 60s;
  while (!text.empty() && Clock::now() < deadline) {
    pump(to_.get(), 100);
    const ssize_t put = write(to_.get(), text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return text.empty();
}

const std::string& PipedProcess::read_output(
    std::size_t size, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Ends at size, at the deadline, or once both outputs have ended; pump with -1 watches no input.
  while (out_.size() < size && Clock::now() < deadline && pump(-1, 100)) {
  }
  return out_;
}

Ending PipedProcess::finish(std::chrono::milliseconds timeout,
                            bool close_input) {
  // A child that reads to end of file can only finish once its input is closed.
  if (close_input) to_.reset();
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && pump(-1, 100)) {
  }
  // Whatever is left of the timeout, floored at zero, goes to waiting for the exit. For example, a
  // 10 s timeout with outputs ending at 9.2 s leaves 800 ms.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  const auto status = process_.wait_exit(std::max(left, 0ms));
  // Still running: the Process member ends the group when this object is destroyed.
  if (!status) return {out_, err_, std::nullopt};
  // What the child started (a shell the engine ran) ends on its own once
  // the child has gone; it is given the rest of the time to do so before
  // the holder ends it.
  while (kill(-process_.pid(), 0) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  // For example, exit code 3 gives 3, and death by signal 9 gives -9.
  return {out_, err_,
          WIFEXITED(*status) ? WEXITSTATUS(*status) : -WTERMSIG(*status)};
}

// Waits up to wait_ms for output (or for `writable` to take input) and
// stores what came. False once both outputs have ended.
bool PipedProcess::pump(int writable, int wait_ms) {
  // poll ignores entries with negative descriptors, so closed outputs and a writable of -1 drop
  // out without the array being rebuilt.
  std::array<pollfd, 3> fds{{{from_out_.get(), POLLIN, 0},
                             {from_err_.get(), POLLIN, 0},
                             {writable, POLLOUT, 0}}};
  if (from_out_.get() < 0 && from_err_.get() < 0) return false;
  // A timeout or a failed poll counts as more to come; the caller's deadline ends the loop.
  if (poll(fds.data(), fds.size(), wait_ms) <= 0) return true;
  drain(fds[0], from_out_, out_);
  drain(fds[1], from_err_, err_);
  return true;
}

Ending run(const std::vector<std::string>& argv,
           const std::vector<std::string>& env,
           std::chrono::milliseconds timeout) {
  // finish closes the input, so the child reads empty input; the temporary's destructor stops a
  // group that outlasts the timeout.
  return PipedProcess(argv, env).finish(timeout);
}

Ending run_engine(const std::vector<std::string>& settings,
                  std::chrono::milliseconds timeout) {
  return run({VISTREL_BINARY}, environment_with(settings), timeout);
}

// A name with a slash is checked as given. Otherwise each non-empty PATH entry is tried in order
// and the first executable wins; empty entries are skipped rather than meaning the current
// directory.
std::optional<std::string> find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (access(name.c_str(), X_OK) == 0) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool process_ended(pid_t pid) {
  const auto stat = proc_stat(pid);
  // A missing stat file means the process is gone; 'Z' is a zombie and 'X' a process being
  // removed.
  return !stat || stat->state == 'Z' || stat->state == 'X';
}

std::vector<pid_t> group_members(pid_t group) {
  std::vector<pid_t> members;
  for (pid_t pid : all_pids()) {
    const auto stat = proc_stat(pid);
    // Zombies are left out, so a member that has exited but is not yet reaped does not count.
    if (stat && stat->group == group && stat->state != 'Z') {
      members.push_back(pid);
    }
  }
  return members;
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  for (pid_t candidate : all_pids()) {
    const auto stat = proc_stat(candidate);
    // Unlike group_members, this keeps zombies.
    if (stat && stat->parent == pid) children.push_back(candidate);
  }
  return children;
}

}  // namespace support
