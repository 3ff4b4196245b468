/*
 * Reads another process's state from /proc, so that tests can wait for exact conditions.
 * blocked_call parses a thread's syscall file into the call number and its first argument.
 * waits_to_read and event_loop_waits combine that with unread_bytes, which opens the process's
 * pipe again through /proc and asks FIONREAD how much is queued. same_descriptor matches
 * descriptors by their link targets, bytes_moved sums rchar and wchar, and open_descriptors counts
 * this process's own descriptor entries.
 */
#include "support/process_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"

namespace support {
namespace {

// The system call a thread is blocked in, with its first argument; nothing
// while it runs or when it cannot be read.
struct BlockedCall {
  long number = -1;
  unsigned long first = 0;
};

std::optional<BlockedCall> blocked_call(const std::filesystem::path& task) {
  std::ifstream in(task / "syscall");
  std::string number;
  // The file reads "running" while the thread runs; otherwise it holds the call number and then
  // the arguments in hex.
  if (!(in >> number) || number == "running") return std::nullopt;
  BlockedCall call;
  // stol and stoul throw on text that is not a number or is too large, and that counts as
  // unreadable; base 16 accepts the 0x prefix.
  try {
    call.number = std::stol(number);
    std::string first;
    if (in >> first) call.first = std::stoul(first, nullptr, 16);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // A negative number, blocked outside any system call, gives none.
  if (call.number < 0) return std::nullopt;
  return call;
}

std::string descriptor_target(pid_t pid, int fd) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
  // An empty target means the link could not be read: no such process or descriptor.
  return error ? std::string() : target.string();
}

}  // namespace

std::optional<int> same_descriptor(pid_t pid, pid_t other, int other_fd) {
  // Pipes show as "pipe:[inode]", so equal link targets mean the same pipe; files compare by path.
  const std::string wanted = descriptor_target(other, other_fd);
  if (wanted.empty()) return std::nullopt;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(
           "/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string name = entry.path().filename().string();
    // Entries are named by descriptor number; a folder that cannot be opened leaves the loop
    // empty.
    const int fd = std::atoi(name.c_str());
    if (descriptor_target(pid, fd) == wanted) return fd;
  }
  return std::nullopt;
}

std::optional<std::size_t> unread_bytes(pid_t pid, int fd) {
  // A pipe opened again through /proc is the same pipe; opened to read and
  // never read, it only lets FIONREAD count what is in it.
  const std::string path =
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  // Opening it again only to ask leaves the queued bytes for the owner; Descriptor closes the copy
  // on return.
  const Descriptor pipe(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (pipe.get() < 0) return std::nullopt;
  int count = 0;
  if (ioctl(pipe.get(), FIONREAD, &count) != 0 || count < 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(count);
}

// Only the main thread's syscall file is read. A read blocked on exactly fd with the pipe empty is
// required, so a read about to return data does not count; an unknown count compares unequal to
// zero.
bool waits_to_read(pid_t pid, int fd) {
  const auto call =
      blocked_call(std::filesystem::path("/proc") / std::to_string(pid));
  if (!call || call->number != SYS_read ||
      call->first != static_cast<unsigned long>(fd)) {
    return false;
  }
  return unread_bytes(pid, fd) == std::size_t{0};
}

std::optional<unsigned long long> bytes_moved(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  unsigned long long total = 0;
  int found = 0;
  std::string name;
  unsigned long long value = 0;
  // found must reach 2, so that a missing field gives none rather than half a sum.
  while (in >> name >> value) {
    if (name == "rchar:" || name == "wchar:") {
      total += value;
      ++found;
    }
  }
  if (found != 2) return std::nullopt;
  return total;
}

bool event_loop_waits(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  int threads = 0;
  for (const auto& task :
       std::filesystem::directory_iterator(proc / "task", error)) {
    const auto call = blocked_call(task.path());
    // A running thread, or one that cannot be read, makes the answer false at once.
    if (!call) return false;
    // Tcl's notifier waits in select, its main thread on a condition (a
    // futex) or, unthreaded, in select or poll itself.
    const bool waits = call->number == SYS_futex ||
                       call->number == SYS_pselect6 ||
                       call->number == SYS_select || call->number == SYS_poll ||
                       call->number == SYS_ppoll;
    if (!waits) return false;
    ++threads;
  }
  // An iteration error, such as the process going away, or no thread at all, gives false; so does
  // input still queued on descriptor 0.
  return !error && threads > 0 && unread_bytes(pid, 0) == std::size_t{0};
}

int open_descriptors() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++n;
    closedir(dir);
  }
  return n;
}

}  // namespace support
