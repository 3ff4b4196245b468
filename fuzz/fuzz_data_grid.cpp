// Reads arbitrary file contents as a data grid file. Besides the sanitizers,
// every input checks the reader's contract: a result of 0 or -1; on success
// a grid of 2 to 1000 rows and columns; on failure a terminated message that
// names the file, and the caller's grid untouched. Half the inputs are read
// through a symbolic link; the named pipe beside the file is refused.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "scratch_file.h"
#include "surface/data_grid.h"

namespace {

// The grid before each read: no rows, and a value no input can give in the
// first values, where any copy would start.
constexpr int untouched_rows = -7;
constexpr std::size_t watched = 4096;
constexpr double untouched_value = -12345.25;

void reset(DataGrid& grid) {
  grid.rows = untouched_rows;
  grid.columns = untouched_rows;
  std::fill_n(grid.values.begin(), watched, untouched_value);
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "read_data_grid: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ScratchFile file("fuzz_data_grid");
  static const auto grid = std::make_unique<DataGrid>();
  static const auto scratch = std::make_unique<DataGridScratch>();
  file.rewrite(data, size);
  reset(*grid);

  std::array<char, data_grid_message_capacity> message;
  message.fill('#');
  static const bool pipe_refused =
      read_data_grid(file.fifo_path(), *grid, *scratch, message) == -1;
  if (!pipe_refused) fail("a named pipe read");

  const char* const path = file.path_for(size);
  const int result = read_data_grid(path, *grid, *scratch, message);
  if (result == 0) {
    if (grid->rows < data_grid_least || grid->rows > data_grid_most ||
        grid->columns < data_grid_least || grid->columns > data_grid_most) {
      fail("size out of bounds");
    }
    // The text holds at least one character and a separator per value.
    if (static_cast<std::size_t>(grid->rows) * grid->columns * 2 > size + 1) {
      fail("more values than the text can hold");
    }
  } else if (result == -1) {
    if (grid->rows != untouched_rows || grid->columns != untouched_rows ||
        std::any_of(grid->values.begin(), grid->values.begin() + watched,
                    [](double v) { return v != untouched_value; })) {
      fail("grid changed on failure");
    }
    const void* end = std::memchr(message.data(), '\0', message.size());
    if (end == nullptr) fail("message not terminated");
    const std::string_view text(message.data());
    const std::string named = std::string("Error reading \"") + path + "\"";
    if (!text.starts_with(named) || !text.ends_with(".")) fail("message form");
  } else {
    fail("result neither 0 nor -1");
  }
  return 0;
}
