// A private X server for the tests that need a display.
#pragma once

#include <string>

#include "support/process.h"

namespace support {

// An Xvfb server with one 1024x768 screen, on a display number that it picks
// itself; ready on return, ended with its holder. Throws when it cannot be
// started.
class XServer {
 public:
  XServer();
  const std::string& display() const { return display_; }

 private:
  Process process_;
  std::string display_;
};

}  // namespace support
