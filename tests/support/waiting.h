// Waiting for something that another process brings about.
#pragma once

#include <chrono>
#include <functional>

namespace support {

using namespace std::chrono_literals;

// Polls done every interval until it holds or timeout passes; whether it
// held.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = 50ms);

}  // namespace support
