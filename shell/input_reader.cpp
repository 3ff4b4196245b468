/*
 * Grows one byte buffer from a descriptor, sizing each read by what FIONREAD reports and reading
 * again while poll finds more and the per-call cap has room. Each piece is translated in place as
 * it lands, and after_return_ carries a trailing carriage return into the next piece. take_lines
 * hands out everything up to the last newline, and take_rest hands out the remainder.
 */
#include "input_reader.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t smallest_read = 4096;
constexpr std::size_t largest_read = std::size_t{1} << 20;

// How much to ask for: what the descriptor says it holds (a pipe does), so
// that the buffer grows by no more than it takes.
std::size_t wanted(int fd) {
  int held = 0;
  // A failing ioctl or an empty report asks for 4096 bytes; a report of 10 still gives 4096, and
  // one of 8 MiB gives 1 MiB.
  if (ioctl(fd, FIONREAD, &held) != 0 || held <= 0) return smallest_read;
  return std::clamp(static_cast<std::size_t>(held), smallest_read,
                    largest_read);
}

bool readable_now(int fd) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&entry, 1, 0);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // let read report the trouble
  }
}

}  // namespace

void InputReader::read_available() {
  std::size_t taken = 0;
  while (!ended_ && taken < max_take && readable_now(fd_)) {
    const std::size_t before = buffer_.size();
    // Each read asks for no more than is left of max_take, and a false from read_once ends the
    // loop at once.
    if (!read_once(std::min(wanted(fd_), max_take - taken))) break;
    taken += buffer_.size() - before;
  }
}

bool InputReader::read_once(std::size_t want) {
  const std::size_t old_size = buffer_.size();
  // The buffer is grown first so read writes straight into it, then cut back to what arrived.
  buffer_.resize(old_size + want);
  ssize_t got = 0;
  do {
    got = read(fd_, buffer_.data() + old_size, want);
  } while (got < 0 && errno == EINTR);
  const int error = got < 0 ? errno : 0;
  buffer_.resize(old_size +
                 static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  // A descriptor with nothing ready reports EAGAIN, which means no more for now rather than the
  // end; a zero read or any other error sets ended_.
  if (error == EAGAIN || error == EWOULDBLOCK) return false;
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  translate(old_size);
  return true;
}

void InputReader::translate(std::size_t from) {
  // A newline opening this piece completes a CRLF split across two reads: "a\r" then "\nb" gives
  // "a\nb".
  if (after_return_ && from < buffer_.size() && buffer_[from] == '\n') {
    buffer_.erase(from, 1);
  }
  after_return_ = false;
  char* data = buffer_.data();
  const std::size_t size = buffer_.size();
  const void* found = std::memchr(data + from, '\r', size - from);
  if (found == nullptr) return;
  // Carriage returns are rare: compact from the first one on.
  std::size_t out =
      static_cast<std::size_t>(static_cast<const char*>(found) - data);
  for (std::size_t in = out; in < size; ++in) {
    if (data[in] != '\r') {
      data[out++] = data[in];
      continue;
    }
    data[out++] = '\n';
    if (in + 1 == size) {
      // A carriage return at the very end cannot yet see what follows, so the choice waits for the
      // next piece.
      after_return_ = true;
    } else if (data[in + 1] == '\n') {
      ++in;
    }
  }
  buffer_.resize(out);
}

bool InputReader::take_lines(std::string& lines) {
  // Only what came since the last look can hold a newline.
  const void* first = std::memchr(buffer_.data() + unsearched_, '\n',
                                  buffer_.size() - unsearched_);
  unsearched_ = buffer_.size();
  if (first == nullptr) return false;
  // Everything up to the last newline goes at once: "a\nb\nc" moves "a\nb\n" and keeps "c".
  const std::size_t last = buffer_.rfind('\n');
  lines.append(buffer_, 0, last + 1);
  buffer_.erase(0, last + 1);
  unsearched_ = buffer_.size();
  return true;
}

std::string InputReader::take_rest() {
  unsearched_ = 0;
  return std::exchange(buffer_, {});
}
