/*
 * Implements the shared display-test helpers: owning wrappers for descriptors and child process
 * groups, a private Xvfb started through them, temporary folders, and helpers for the environment,
 * files and /proc. XServer makes a Pipe, spawns Xvfb as a Process with the pipe's write end as its
 * descriptor 3, drops its own copy and reads the display number back. The Process then ends the
 * server's group when the XServer goes. Moves leave -1 in the source, so each descriptor is
 * closed, and each group ended, by exactly one holder.
 */
#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

// Declared here for environment_with, which copies it entry by entry.
extern char** environ;

namespace x_display {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno when called, so build it right after the failing call, before anything else can
// change errno.
std::runtime_error system_error(const std::string& call) {
  return std::runtime_error(call + ": " + std::strerror(errno));
}

}  // namespace

Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

// The self-move check keeps reset from closing the very descriptor about to be taken.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int Descriptor::release() { return std::exchange(fd_, -1); }

void Descriptor::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

Pipe::Pipe() {
  int ends[2];
  // With O_CLOEXEC no child inherits either end; spawn reopens only the redirected ones in the
  // child.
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
  // Both pointer arrays end with nullptr, as execvpe requires.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const auto& var : env) vars.push_back(const_cast<char*>(var.c_str()));
  vars.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw system_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    // Redirects are applied after this, so a redirect onto 0, 1 or 2 replaces /dev/null.
    for (int fd = 0; fd < 3; ++fd) dup2(null_fd, fd);
    for (const Redirect& r : redirects) {
      if (r.child_fd == r.parent_fd) {
        // Clearing the descriptor flags drops FD_CLOEXEC, so a Pipe end given under its own number
        // survives exec.
        fcntl(r.child_fd, F_SETFD, 0);
      } else {
        dup2(r.parent_fd, r.child_fd);
      }
    }
    execvpe(args[0], args.data(), vars.data());
    // Reached only when exec fails; _exit skips the parent's atexit handlers and stdio buffers
    // copied into the child.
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

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // Ends the group this object held before taking over the other's.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

Process::~Process() { stop(); }

// status_ is kept because a pid can be reaped only once, so a second waitpid would fail. It polls
// every 10 ms, about 200 times for a 2 s timeout.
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
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

void Process::stop() {
  if (pid_ < 0) return;
  // A server asked first gets to remove its lock file.
  kill(-pid_, SIGTERM);
  // If the leader has not ended within 2 s, it is killed and then reaped with a blocking wait.
  if (!wait_exit(2s)) {
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Sent even after the leader is reaped, so group members that outlived it or ignored SIGTERM
  // still end.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

std::optional<std::string> find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (access(name.c_str(), X_OK) == 0) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty PATH entries are skipped instead of being read as the current folder.
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

XServer::XServer() {
  const auto program = find_program("Xvfb");
  if (!program) {
    throw std::runtime_error(
        "Xvfb was not found along PATH (install the xvfb package)");
  }
  Pipe ready;
  // Xvfb picks a free display itself and names it on descriptor 3 once it
  // accepts connections. Without -noreset it would reset whenever its last
  // client leaves, which races with the next one coming.
  process_ = Process({*program, "-displayfd", "3", "-screen", "0",
                      "1024x768x24", "-nolisten", "tcp", "-noreset"},
                     environment_with({}), {{3, ready.write_end.get()}});
  // With our copy closed, Xvfb holds the only writer, so read returns 0 if it exits before naming
  // a display.
  ready.write_end.reset();
  std::string number;
  const auto deadline = Clock::now() + 20s;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) {
      throw std::runtime_error("Xvfb did not report a display within 20 s");
    }
    pollfd entry{ready.read_end.get(), POLLIN, 0};
    // The timeout shrinks to the time left, so all waits together stay within 20 s.
    const int polled = poll(&entry, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) throw system_error("poll");
    if (polled == 0) continue;
    char buffer[32];
    const ssize_t got = read(ready.read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("Xvfb ended before it was ready");
    number.append(buffer, static_cast<std::size_t>(got));
  }
  // For example, "1\n" becomes ":1".
  display_ = ":" + number.substr(0, number.find('\n'));
}

TempDir::TempDir(std::string_view label) {
  std::string pattern = (std::filesystem::temp_directory_path() /
                         ("vistrel-" + std::string(label) + "-XXXXXX"))
                            .string();
  // mkdtemp fills in the XXXXXX in place, which is why it gets the string's own buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw system_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> environment_with(
    const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) env.emplace_back(*var);
  for (const std::string& setting : settings) {
    // The trailing '=' keeps "PATH" from matching "PATHEXT=…". For example, "DISPLAY=:1" removes
    // any DISPLAY entry and appends the new one, while "DISPLAY" only removes it.
    const std::string name = setting.substr(0, setting.find('=')) + "=";
    std::erase_if(
        env, [&](const std::string& var) { return var.starts_with(name); });
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  return env;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool process_ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  // The command name may hold blanks and parentheses; it ends at the last ')'.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
  // The state comes after ") ". In "42 (a b) Z 1", name_end is at ')' and name_end + 2 holds 'Z'.
  const char state = stat[name_end + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace x_display
