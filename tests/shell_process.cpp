/*
 * Runs a program with its standard input, output and error on three pipes and talks to it from one
 * thread. Each method waits through pump, which polls both output pipes, and optionally the input
 * pipe for room, for up to 100 ms and appends whatever arrives to out_ and err_. Because output is
 * drained while input is written, a shell blocked on full output cannot stall send. An output's
 * descriptor is reset once it ends, and pump returns false when both have ended, which stops the
 * loops in read_output and finish.
 */
#include "shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace shell_process {
namespace {

using Clock = std::chrono::steady_clock;
using x_display::Descriptor;
using x_display::Pipe;
using x_display::Process;

// Reads one chunk of at most 64 KiB, and only when poll flagged this descriptor. End of file, or
// any error but EINTR, resets the descriptor, so later polls pass -1 and poll ignores that entry.
void drain(const pollfd& ready, Descriptor& from, std::string& into) {
  if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  std::array<char, 65536> chunk{};
  const ssize_t got = read(from.get(), chunk.data(), chunk.size());
  if (got > 0) {
    into.append(chunk.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    from.reset();
  }
}

}  // namespace

std::vector<std::string> environment_with_display(const std::string& display) {
  return x_display::environment_with({"DISPLAY=" + display});
}

Shell::Shell(const std::filesystem::path& program,
             const std::vector<std::string>& env, bool errors_readable) {
  Pipe in;
  Pipe out;
  Pipe err;
  // In the child, fd 0 is the input pipe's read end, and fds 1 and 2 are the write ends of the
  // output and error pipes.
  process_ = Process({program.string()}, env,
                     {{0, in.read_end.get()},
                      {1, out.write_end.get()},
                      {2, err.write_end.get()}});
  to_ = std::move(in.write_end);
  from_out_ = std::move(out.read_end);
  from_err_ = std::move(err.read_end);
  if (!errors_readable) from_err_.reset();
  // Non-blocking, so write takes only what fits or fails with EAGAIN instead of hanging while the
  // shell waits on its own full output.
  fcntl(to_.get(), F_SETFL, O_NONBLOCK);
}

bool Shell::send(std::string_view text) {
  // The limit is a fixed 60 seconds. The method returns false if text is not all written by then,
  // or if write fails with anything but EAGAIN or EINTR.
  const auto deadline = Clock::now() + 60s;
  while (!text.empty() && Clock::now() < deadline) {
    // Waits until the pipe has room or output arrives, draining output either way.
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

const std::string& Shell::read_output(std::size_t size,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Stops once out_ holds size characters, at the deadline, or when both outputs have ended. The
  // returned reference is to out_, which later calls keep extending.
  while (out_.size() < size && Clock::now() < deadline && pump(-1, 100)) {
  }
  return out_;
}

Ending Shell::finish(std::chrono::milliseconds timeout, bool close_input) {
  // Closing the input lets a shell that ends at end of input exit; the loop then reads until both
  // outputs end or time runs out.
  if (close_input) to_.reset();
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && pump(-1, 100)) {
  }
  // Time left, clamped to zero for wait_exit. A signal death is stored negated, so SIGKILL gives
  // -9.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  const auto status = process_.wait_exit(std::max(left, 0ms));
  if (!status) return {out_, err_, std::nullopt};
  return {out_, err_,
          WIFEXITED(*status) ? WEXITSTATUS(*status) : -WTERMSIG(*status)};
}

// Waits up to wait_ms for output (or for `writable` to take input) and
// stores what came. False once both outputs have ended.
bool Shell::pump(int writable, int wait_ms) {
  std::array<pollfd, 3> fds{{{from_out_.get(), POLLIN, 0},
                             {from_err_.get(), POLLIN, 0},
                             {writable, POLLOUT, 0}}};
  if (from_out_.get() < 0 && from_err_.get() < 0) return false;
  // A timeout or a failed poll still returns true, so callers keep looping until their own
  // deadline.
  if (poll(fds.data(), fds.size(), wait_ms) <= 0) return true;
  drain(fds[0], from_out_, out_);
  drain(fds[1], from_err_, err_);
  return true;
}

}  // namespace shell_process
