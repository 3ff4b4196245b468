#include "surface/data_grid.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/blanks.h"
#include "base/file_reading.h"

namespace {

// A carriage return counts as a blank between values, so that a line that
// ends in CR LF reads as one that ends in LF.
bool separates_values(char c) { return is_blank(c) || c == '\r'; }

// Characters that end a value.
bool ends_value(char c) { return separates_values(c) || c == ',' || c == '\n'; }

// Reads a whole value: what from_chars takes (an optional minus, decimals
// with or without digits before the point, an exponent, inf, infinity and
// nan in any case), with one optional plus sign in front. A magnitude beyond
// the double range is the infinity or zero strtod makes of it.
bool read_value(const char* begin, const char* end, double& value) {
  if (*begin == '+') {
    ++begin;
    if (begin == end || *begin == '-' || *begin == '+') return false;
  }
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (stop != end) return false;
  if (error == std::errc::result_out_of_range) {
    std::array<char, data_grid_longest_value + 1> text{};
    std::copy(begin, end, text.begin());
    value = std::strtod(text.data(), nullptr);
  } else if (error != std::errc{}) {
    return false;
  }
  return true;
}

// Where a file is at fault and why; line 0 for the whole file.
struct Fault {
  std::size_t line = 0;
  int column = 0;
  std::array<char, 96> why{};
};

// Reads the bytes of a file, a block at a time, into the values of a grid,
// checking the rows as they end. Stops at the first fault. The grammar:
//   file  = [ byte-order mark ] { line "\n" } [ line ]
//   line  = blanks [ "#" any text ] | blanks value { sep value } blanks
//   sep   = blanks [ "," ] blanks, not empty
//   blanks = { " " | "\t" | "\r" }
// with every line of values as long as the first.
class GridParser {
 public:
  explicit GridParser(DataGrid& grid) : grid_(grid) {}

  // Takes every whole value and line of data; returns the bytes taken. A
  // value that runs to the end of data is left for the next block unless
  // the file ends there.
  std::size_t take(std::string_view data, bool file_ends);
  // Checks the end of the file; true when the grid is whole.
  bool finish();

  bool failed() const { return failed_; }
  const Fault& fault() const { return fault_; }

 private:
  template <typename... Args>
  bool fail(int column, const char* why, Args... args);
  bool take_value(const char* begin, const char* end);
  bool end_line();

  DataGrid& grid_;
  std::size_t line_ = 1;
  // Nothing taken yet: a byte-order mark may come first.
  bool at_start_ = true;
  int rows_ = 0;
  // The first row's length, once it has ended.
  int columns_ = 0;
  // Values on the current line so far.
  int in_line_ = 0;
  bool in_note_ = false;
  // A comma since the last value on the line.
  bool comma_ = false;
  bool failed_ = false;
  Fault fault_;
};

template <typename... Args>
bool GridParser::fail(int column, const char* why, Args... args) {
  failed_ = true;
  fault_.line = column > 0 ? line_ : 0;
  fault_.column = column;
  if constexpr (sizeof...(args) == 0) {
    std::snprintf(fault_.why.data(), fault_.why.size(), "%s", why);
  } else {
    std::snprintf(fault_.why.data(), fault_.why.size(), why, args...);
  }
  return false;
}

std::size_t GridParser::take(std::string_view data, bool file_ends) {
  const char* const start = data.data();
  const char* const end = start + data.size();
  const char* p = start;
  if (at_start_) {
    // A mark cut off by the end of the data waits for the next block.
    if (!file_ends && data.size() < byte_order_mark.size() &&
        byte_order_mark.starts_with(data)) {
      return 0;
    }
    at_start_ = false;
    if (data.starts_with(byte_order_mark)) p += byte_order_mark.size();
  }
  while (p < end) {
    if (in_note_) {
      p = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (p == nullptr) return data.size();
      in_note_ = false;
    }
    const char c = *p;
    if (c == '\n') {
      if (!end_line()) return p - start;
      ++line_;
      ++p;
    } else if (separates_values(c)) {
      ++p;
    } else if (c == ',') {
      if (in_line_ == 0 || comma_) {
        fail(in_line_ + 1, "missing value");
        return p - start;
      }
      comma_ = true;
      ++p;
    } else if (c == '#' && in_line_ == 0) {
      in_note_ = true;
      ++p;
    } else {
      const char* stop = p;
      while (stop < end && !ends_value(*stop)) ++stop;
      if (static_cast<std::size_t>(stop - p) > data_grid_longest_value) {
        fail(in_line_ + 1, "a value of more than %zu characters",
             data_grid_longest_value);
        return p - start;
      }
      if (stop == end && !file_ends) return p - start;
      if (!take_value(p, stop)) return p - start;
      p = stop;
    }
  }
  return data.size();
}

bool GridParser::take_value(const char* begin, const char* end) {
  const int column = in_line_ + 1;
  if (in_line_ == 0 && rows_ == data_grid_most) {
    return fail(column, "more than %d rows", data_grid_most);
  }
  if (rows_ == 0 && in_line_ == data_grid_most) {
    return fail(column, "more than %d values in a row", data_grid_most);
  }
  if (rows_ > 0 && in_line_ == columns_) {
    return fail(column, "row %d has more values than the first, which has %d",
                rows_ + 1, columns_);
  }
  double value;
  if (!read_value(begin, end, value)) return fail(column, "not a number");
  // Before the first row ends, rows_ is 0 and the row starts at 0.
  grid_.values[static_cast<std::size_t>(rows_) * columns_ + in_line_] = value;
  ++in_line_;
  comma_ = false;
  return true;
}

bool GridParser::end_line() {
  if (comma_) return fail(in_line_ + 1, "missing value");
  if (in_line_ == 0) return true;  // a note or a blank line
  if (rows_ == 0) {
    if (in_line_ < data_grid_least) {
      return fail(in_line_ + 1, "fewer than %d values in a row",
                  data_grid_least);
    }
    columns_ = in_line_;
  } else if (in_line_ < columns_) {
    return fail(in_line_ + 1, "row %d has %d value%s where the first has %d",
                rows_ + 1, in_line_, in_line_ == 1 ? "" : "s", columns_);
  }
  ++rows_;
  in_line_ = 0;
  return true;
}

bool GridParser::finish() {
  // The last line needs no newline.
  if (!in_note_ && !end_line()) return false;
  if (rows_ == 0) return fail(0, "has no numbers");
  if (rows_ < data_grid_least) {
    return fail(0, "has fewer than %d rows", data_grid_least);
  }
  grid_.rows = rows_;
  grid_.columns = columns_;
  return true;
}

int fail_reading(const char* path, const Fault& fault,
                 std::span<char> message) {
  const ShownPath name = shown_path(path);
  if (fault.line == 0) {
    std::snprintf(message.data(), message.size(),
                  "Error reading \"%.*s%s\": %s.", name.length, name.text,
                  name.cut, fault.why.data());
  } else {
    std::snprintf(message.data(), message.size(),
                  "Error reading \"%.*s%s\" line %zu, column %d: %s.",
                  name.length, name.text, name.cut, fault.line, fault.column,
                  fault.why.data());
  }
  return -1;
}

int fail_whole(const char* path, const char* why, std::span<char> message) {
  Fault fault;
  std::snprintf(fault.why.data(), fault.why.size(), "%s", why);
  return fail_reading(path, fault, message);
}

int fail_too_large(const char* path, std::span<char> message) {
  static_assert(data_grid_file_limit % mebibyte == 0);
  Fault fault;
  std::snprintf(fault.why.data(), fault.why.size(), "is larger than %zu MiB",
                data_grid_file_limit / mebibyte);
  return fail_reading(path, fault, message);
}

}  // namespace

int read_data_grid(const char* path, DataGrid& grid, DataGridScratch& scratch,
                   std::span<char> message) {
  if (path == nullptr) path = "";
  const OpenedFile file = open_for_reading(path);
  switch (file.found) {
    case Opening::failed:
      return fail_whole(path, "cannot be opened", message);
    case Opening::folder:
      return fail_whole(path, "is a folder", message);
    case Opening::not_a_file:
      return fail_whole(path, "is not a file", message);
    case Opening::file:
      break;
  }
  if (file.size > data_grid_file_limit) return fail_too_large(path, message);

  // Blocks are read whole into the scratch block; the start of a value that
  // a block cut off moves to its front and the next read fills the rest.
  GridParser parser(scratch.grid);
  std::span<char> block = scratch.block;
  std::size_t kept = 0;
  std::size_t total = 0;
  for (;;) {
    const ssize_t n =
        read(file.descriptor.get(), block.data() + kept, block.size() - kept);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_whole(path, "cannot be read", message);
    }
    // A file that grows while it is read is bounded too.
    total += static_cast<std::size_t>(n);
    if (total > data_grid_file_limit) return fail_too_large(path, message);
    const bool file_ends = n == 0;
    const std::size_t held = kept + static_cast<std::size_t>(n);
    const std::size_t taken =
        parser.take(std::string_view(block.data(), held), file_ends);
    if (parser.failed()) return fail_reading(path, parser.fault(), message);
    if (file_ends) break;
    kept = held - taken;
    std::memmove(block.data(), block.data() + taken, kept);
  }
  if (!parser.finish()) return fail_reading(path, parser.fault(), message);

  const DataGrid& read = scratch.grid;
  grid.rows = read.rows;
  grid.columns = read.columns;
  std::copy_n(read.values.begin(),
              static_cast<std::size_t>(read.rows) * read.columns,
              grid.values.begin());
  return 0;
}

namespace {

// The m of n indexes spread evenly from the first to the last.
int spread_index(int k, int m, int n) {
  if (m <= 1) return 0;
  return static_cast<int>(
      std::lround(static_cast<double>(k) * (n - 1) / (m - 1)));
}

// The place of index k of n over [low, high], both ends exactly.
double along(double low, double high, int k, int n) {
  return n > 1 ? std::lerp(low, high, static_cast<double>(k) / (n - 1)) : low;
}

}  // namespace

int sample_data_grid(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag,
                     GridSize lines, double minx, double maxx, double miny,
                     double maxy, const DataGrid& grid) {
  const int columns = std::min(grid.columns, lines.samples());
  const int rows = std::min(grid.rows, lines.samples());
  const int n = std::max(columns, rows);
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  for (int r = 0; r < n; ++r) {
    const int row = spread_index(r, rows, grid.rows);
    const double y = along(miny, maxy, row, grid.rows);
    for (int c = 0; c < n; ++c) {
      SamplePoint p{none, none, none};
      if (r < rows && c < columns) {
        const int column = spread_index(c, columns, grid.columns);
        p = {along(minx, maxx, column, grid.columns), y,
             exag * grid.at(row, column)};
      }
      x_lines[r][c] = p;
      y_lines[c][r] = p;
    }
  }
  return n;
}
