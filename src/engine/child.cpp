#include "engine/child.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// "WHAT: system text" on standard error, then the end with status -1.
[[noreturn]] void fail(const char* what, bool in_child) {
  std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
  if (in_child) _exit(-1);
  std::exit(-1);
}

// Holds both ends of a pipe and closes whichever are still open.
struct Pipe {
  int ends[2] = {-1, -1};
  int& read_end() { return ends[0]; }
  int& write_end() { return ends[1]; }
  static void close_end(int& end) {
    if (end >= 0) close(end);
    end = -1;
  }
  // Hands the descriptor over to its new owner.
  static int release(int& end) { return std::exchange(end, -1); }
  ~Pipe() {
    close_end(ends[0]);
    close_end(ends[1]);
  }
};

}  // namespace

void use_write_buffer(std::FILE* stream, std::unique_ptr<char[]>& buffer) {
  // Given, not asked for: glibc ignores a size given without a buffer.
  if (!buffer)
    buffer = std::make_unique_for_overwrite<char[]>(write_buffer_size);
  std::setvbuf(stream, buffer.get(), _IOFBF, write_buffer_size);
}

pid_t child(const char* shell_name, FileStream& read_stream,
            FileStream& write_stream) {
  Pipe downstream;
  Pipe upstream;
  if (pipe(downstream.ends) != 0) fail("pipe", false);
  if (pipe(upstream.ends) != 0) fail("pipe", false);

  const pid_t pid = fork();
  if (pid < 0) fail("fork", false);
  if (pid == 0) {
    Pipe::close_end(downstream.write_end());
    Pipe::close_end(upstream.read_end());
    dup2(downstream.read_end(), STDIN_FILENO);
    dup2(upstream.write_end(), STDOUT_FILENO);
    Pipe::close_end(downstream.read_end());
    Pipe::close_end(upstream.write_end());
    // The engine ignores SIGPIPE for itself; the shell gets the default back.
    std::signal(SIGPIPE, SIG_DFL);
    execlp(shell_name, shell_name, static_cast<char*>(nullptr));
    fail(shell_name, true);
  }

  Pipe::close_end(downstream.read_end());
  Pipe::close_end(upstream.write_end());
  read_stream.reset(fdopen(Pipe::release(upstream.read_end()), "r"));
  write_stream.reset(fdopen(Pipe::release(downstream.write_end()), "w"));
  if (!read_stream || !write_stream) fail("fdopen", false);
  give_write_buffer(write_stream);
  return pid;
}
