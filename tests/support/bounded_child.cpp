/*
 * Runs a call in a forked child so that a call which blocks cannot hang the test. The child writes
 * the call's text into a pipe and exits; the parent reads the pipe to its end, then reaps the
 * child. Any ending other than a zero exit, including a throw, a failed write or the alarm, gives
 * none. A named pipe can be made with bytes already in it, held open by its own read-write
 * descriptor.
 */
#include "support/bounded_child.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace support {

namespace {

// Far beyond any call the tests make; reached only by a blocked one.
constexpr unsigned bound_seconds = 60;

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    // EINTR retries the write; a zero or failed write gives up rather than looping.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> in_bounded_child(
    const std::function<std::string()>& call) {
  Pipe pipe;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    pipe.read_end.reset();
    // If the alarm's signal ends the child, WIFEXITED is false and the parent returns none.
    alarm(bound_seconds);
    bool written = false;
    try {
      written = write_all(pipe.write_end.get(), call());
    } catch (...) {
    }
    _exit(written ? 0 : 1);
  }
  // Without closing the parent's own write end, read would never see end of file, since the pipe
  // would still have a writer.
  pipe.write_end.reset();
  std::string text;
  std::array<char, 4096> block;
  for (;;) {
    const ssize_t n = read(pipe.read_end.get(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block.data(), static_cast<std::size_t>(n));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

NamedPipe::NamedPipe(const std::string& path,
                     std::optional<std::string_view> written) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
  }
  if (!written) return;
  // Open for reading and writing, which never waits for another end.
  writer_ = Descriptor(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (writer_.get() < 0 || !write_all(writer_.get(), *written)) {
    throw std::runtime_error("cannot write into the named pipe " + path);
  }
}

}  // namespace support
