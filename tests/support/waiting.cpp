/*
 * Polls a condition on the steady clock until it holds or the deadline passes.
 */
#include "support/waiting.h"

#include <thread>

namespace support {

bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The test comes before the deadline check, so a zero timeout still tests once, and a
    // condition met during the last sleep is seen.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace support
