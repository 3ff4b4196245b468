// Calls that block for ever when the code under test is wrong (a reader
// waiting on a named pipe), run where they cannot hang the test, and the
// named pipes that make them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/process.h"

namespace support {

// Runs call in a forked child and returns the text it gave; none when the
// child did not end by itself. The child ends at an alarm after a bound
// that only a blocked call reaches: the test waits for the child, never
// for a time.
std::optional<std::string> in_bounded_child(
    const std::function<std::string()>& call);

// A named pipe made at path; with written, the pipe holds those bytes and a
// writer of ours keeps it open (so that opening it never blocks), without,
// nothing has it open. Throws when the pipe cannot be made.
class NamedPipe {
 public:
  NamedPipe(const std::string& path, std::optional<std::string_view> written);

 private:
  Descriptor writer_;
};

}  // namespace support
