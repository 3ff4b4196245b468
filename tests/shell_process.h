// A shell program run with its standard input, output and error on pipes,
// as the engine runs it, for the tests of the shells themselves.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "x_display.h"

namespace shell_process {

using namespace std::chrono_literals;

// This process's environment with DISPLAY set to display.
std::vector<std::string> environment_with_display(const std::string& display);

// What a shell printed, and how it ended.
struct Ending {
  std::string out;
  std::string err;
  std::optional<int> status;  // empty: still running after the time allowed
};

class Shell {
 public:
  // With errors_readable false the shell's standard error is a pipe whose
  // reading end is closed at once: nothing written there arrives.
  Shell(const std::filesystem::path& program,
        const std::vector<std::string>& env, bool errors_readable = true);

  // Writes text whole, reading the shell's outputs meanwhile so that
  // neither side can block the other.
  bool send(std::string_view text);
  // Reads until standard output holds at least `size` characters; returns
  // what has been read so far.
  const std::string& read_output(std::size_t size,
                                 std::chrono::milliseconds timeout);
  // Closes the shell's input (unless told to keep it open), reads both
  // outputs to their end and waits for the shell to exit by itself.
  Ending finish(std::chrono::milliseconds timeout = 10s,
                bool close_input = true);

 private:
  bool pump(int writable, int wait_ms);

  x_display::Process process_;
  x_display::Descriptor to_;
  x_display::Descriptor from_out_;
  x_display::Descriptor from_err_;
  std::string out_;
  std::string err_;
};

}  // namespace shell_process
