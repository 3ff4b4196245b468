// Reads arbitrary file contents as a point data file. Besides the sanitizers,
// every input checks the reader's contract: a result of 0 or -1; on success
// one point per line, however long; on failure a terminated message that
// names the file, and an unchanged count. Half the inputs are read through a
// symbolic link; the named pipe beside the file is refused.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "scratch_file.h"
#include "surface/geometry.h"
#include "surface/get_points.h"

namespace {

// The lines of the file after a byte-order mark at its start, the last one
// counted without its newline too.
std::size_t line_count(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with(byte_order_mark)) {
    data += byte_order_mark.size();
    size -= byte_order_mark.size();
  }
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  return lines + (size > 0 && data[size - 1] != '\n' ? 1 : 0);
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "get_points: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ScratchFile file("fuzz_get_points");
  file.rewrite(data, size);

  constexpr int untouched = -7;
  std::array<SamplePoint, point_capacity> points{};
  int count = untouched;
  std::array<char, message_capacity> message;
  message.fill('#');

  static const bool pipe_refused =
      get_points(file.fifo_path(), points, count, message) == -1;
  if (!pipe_refused) fail("a named pipe read");
  count = untouched;

  const char* const path = file.path_for(size);
  const int result = get_points(path, points, count, message);
  if (result == 0) {
    if (count < 0 ||
        static_cast<std::size_t>(count) != line_count(data, size)) {
      fail("count is not the number of lines");
    }
  } else if (result == -1) {
    if (count != untouched) fail("count changed on failure");
    const void* end = std::memchr(message.data(), '\0', message.size());
    if (end == nullptr) fail("message not terminated");
    const std::string_view text(message.data());
    const std::string named = std::string("\"") + path + "\"";
    if (!text.starts_with("Error ") || text.find(named) == std::string::npos) {
      fail("message form");
    }
  } else {
    fail("result neither 0 nor -1");
  }
  return 0;
}
