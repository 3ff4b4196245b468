#include "support/display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/environment.h"

namespace support {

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
  ready.write_end.reset();
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw std::runtime_error("Xvfb did not report a display within 20 s");
    }
    pollfd entry{ready.read_end.get(), POLLIN, 0};
    const int polled = poll(&entry, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) {
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (polled == 0) continue;
    char buffer[32];
    const ssize_t got = read(ready.read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("Xvfb ended before it was ready");
    number.append(buffer, static_cast<std::size_t>(got));
  }
  display_ = ":" + number.substr(0, number.find('\n'));
}

}  // namespace support
