/*
 * Tests read_data_grid, which reads a text file of numbers into a DataGrid with the help of a
 * DataGridScratch. It returns 0 on success, or -1 with a message written into a span the caller
 * gives. Every read goes through the fixture's run, which checks guard bytes after the message
 * buffer and that a failed read left the grid exactly as the fixture seeded it. Tables of good
 * files, faulty files and things that are not readable files then compare sizes, values and whole
 * messages. Other tests cover blocking inputs, descriptor leaks, the longest message and the
 * shipped sample grid.
 */
#include "surface/data_grid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/bounded_child.h"
#include "support/process.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// run places guard_size of these bytes after the message capacity, so that a write past the
// capacity changes one of them.
constexpr char guard_byte = '#';
constexpr std::size_t guard_size = 32;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// result is read_data_grid's return value; message is only set on failure, and only when it ends
// inside its buffer.
struct Outcome {
  int result = 0;
  std::string message;
};

// The value expected at a row and column; NaN matches NaN.
struct Known {
  int row;
  int column;
  double value;
};

void expect_value(const DataGrid& grid, const Known& known) {
  const double got = grid.at(known.row, known.column);
  // EXPECT_EQ cannot match NaN, since NaN compares unequal to itself, so a NaN expectation is
  // checked with isnan instead.
  if (std::isnan(known.value)) {
    EXPECT_TRUE(std::isnan(got))
        << "row " << known.row << " column " << known.column << ": " << got;
  } else {
    EXPECT_EQ(got, known.value)
        << "row " << known.row << " column " << known.column;
  }
}

std::string at_text(const std::string& path, int line, int column,
                    const std::string& why) {
  return "Error reading \"" + path + "\" line " + std::to_string(line) +
         ", column " + std::to_string(column) + ": " + why + ".";
}

// The form used when the whole file is at fault, so no line or column is named.
std::string whole_text(const std::string& path, const std::string& why) {
  return "Error reading \"" + path + "\": " + why + ".";
}

constexpr const char* not_a_file = "is not a file";

// n lines of count values each, value i of line j being j * count + i.
std::string counting_rows(int lines, int count, const char* separator = " ") {
  std::string text;
  for (int j = 0; j < lines; ++j) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += separator;
      // For 2 lines of 3 values this builds "0 1 2\n3 4 5\n".
      text += std::to_string(j * count + i);
    }
    text += '\n';
  }
  return text;
}

class DataGridTest : public ::testing::Test {
 protected:
  DataGridTest() {
    // The caller's grid as an earlier read left it: 3 × 3, and a known
    // value everywhere, so that any value written by a failed read shows.
    before_->rows = 3;
    before_->columns = 3;
    // Each slot, including those past 3 × 3, gets a value from -1000 down to -1976, so a stray
    // write anywhere in the storage differs from before_.
    for (std::size_t i = 0; i < before_->values.size(); ++i) {
      before_->values[i] = -1000.0 - static_cast<double>(i % 977);
    }
    *grid_ = *before_;
  }

  std::string write(const std::string& name, const std::string& contents) {
    const std::string path = dir_ + "/" + name;
    // Binary mode keeps CR and NUL bytes as given, and the temporary stream is closed at the end
    // of this statement, before the path is used.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Reads path into the grid with a message buffer followed by guard bytes,
  // and checks that the message stayed inside its buffer, was written only
  // on failure, and that a failure left the grid as it was.
  Outcome run(const std::string& path) {
    std::array<char, data_grid_message_capacity + guard_size> buffer;
    buffer.fill(guard_byte);
    Outcome out;
    out.result = read_data_grid(
        path.c_str(), *grid_, *scratch_,
        std::span<char>(buffer.data(), data_grid_message_capacity));
    EXPECT_TRUE(std::all_of(buffer.begin() + data_grid_message_capacity,
                            buffer.end(),
                            [](char c) { return c == guard_byte; }))
        << "message written past its buffer";
    // On success not even the first byte may change: the whole buffer must still hold guard bytes.
    if (out.result == 0) {
      EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) {
        return c == guard_byte;
      })) << "message written on success";
    } else {
      const void* end =
          std::memchr(buffer.data(), '\0', data_grid_message_capacity);
      EXPECT_NE(end, nullptr) << "message not terminated inside its buffer";
      if (end != nullptr) out.message = buffer.data();
      EXPECT_EQ(grid_->rows, before_->rows);
      EXPECT_EQ(grid_->columns, before_->columns);
      // Comparing all of values, not just rows × columns, also catches writes to cells past the
      // grid's size.
      EXPECT_EQ(std::memcmp(grid_->values.data(), before_->values.data(),
                            sizeof(before_->values)),
                0)
          << "a failed read changed the grid's values";
    }
    return out;
  }

  // folder_ is declared before dir_ because members are built in declaration order and dir_ reads
  // folder_'s path.
  const support::TempDir folder_{"data-grid"};
  const std::string dir_ = folder_.path().string();
  // The grids are held through pointers because a grid must take the million values of the
  // largest-grid test.
  const std::unique_ptr<DataGrid> before_ = std::make_unique<DataGrid>();
  const std::unique_ptr<DataGrid> grid_ = std::make_unique<DataGrid>();
  const std::unique_ptr<DataGridScratch> scratch_ =
      std::make_unique<DataGridScratch>();
};

TEST_F(DataGridTest, ReadsGoodFiles) {
  struct Row {
    const char* what;
    std::string contents;
    int rows;
    int columns;
    std::vector<Known> known;
  };
  // "0." and 998 digits make exactly 1000 characters, the longest value accepted; the faulty
  // table's 1001-character value fails.
  const std::string long_digits = "0." + std::string(998, '5');
  const Row rows[] = {
      {"exactly 2 by 2",
       "1 2\n3 4\n",
       2,
       2,
       {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}}},
      {"blanks, tabs and commas mixed",
       "1,2\t3\n 4 ,5,\t 6 \n7\t\t8 ,\t9\n",
       3,
       3,
       {{0, 0, 1}, {0, 2, 3}, {1, 0, 4}, {1, 1, 5}, {1, 2, 6}, {2, 2, 9}}},
      {"notes and blank lines anywhere",
       "# heights\n\n1 2\n  # an indented note, 3 4\n\t \n#\n3 4\n# the end",
       2,
       2,
       {{0, 0, 1}, {1, 0, 3}, {1, 1, 4}}},
      {"CRLF line ends",
       "# note\r\n1,2\r\n\r\n3,4\r\n",
       2,
       2,
       {{0, 1, 2}, {1, 0, 3}, {1, 1, 4}}},
      {"no final newline", "1 2\n3 4", 2, 2, {{1, 1, 4}}},
      // As some editors save text.
      {"a byte-order mark at the start",
       std::string(byte_order_mark) + "1 2\n3 4\n",
       2,
       2,
       {{0, 0, 1}, {1, 1, 4}}},
      {"a byte-order mark before a note",
       std::string(byte_order_mark) + "# heights\n1 2\n3 4\n",
       2,
       2,
       {{0, 0, 1}, {1, 1, 4}}},
      {"note without final newline", "1 2\n3 4\n# end", 2, 2, {{1, 1, 4}}},
      {"nan and infinities in any case",
       "nan NaN -inf inf\nINF Infinity -NAN -Infinity\n",
       2,
       4,
       {{0, 0, nan},
        {0, 1, nan},
        {0, 2, -inf},
        {0, 3, inf},
        {1, 0, inf},
        {1, 1, inf},
        {1, 2, nan},
        {1, 3, -inf}}},
      {"signs, decimals and exponents",
       "+5 -2.5 .5 5. 1e3\n-1.5E-2 +.25 -.75 2E+2 007\n",
       2,
       5,
       {{0, 0, 5},
        {0, 1, -2.5},
        {0, 2, 0.5},
        {0, 3, 5},
        {0, 4, 1000},
        {1, 0, -0.015},
        {1, 1, 0.25},
        {1, 2, -0.75},
        {1, 3, 200},
        {1, 4, 7}}},
      {"beyond the double range",
       "1e999 -1e999\n1e-999 -1e-999\n",
       2,
       2,
       {{0, 0, inf}, {0, 1, -inf}, {1, 0, 0}, {1, 1, 0}}},
      {"a value of 1000 characters",
       long_digits + " 1\n2 3\n",
       2,
       2,
       {{0, 0, 0.5555555555555556}, {1, 1, 3}}},
      {"exactly 1000 columns",
       counting_rows(2, 1000, ","),
       2,
       1000,
       {{0, 0, 0}, {0, 999, 999}, {1, 0, 1000}, {1, 999, 1999}}},
      {"exactly 1000 rows",
       "# rows\n" + counting_rows(1000, 2),
       1000,
       2,
       {{0, 1, 1}, {999, 0, 1998}, {999, 1, 1999}}},
      {"a note longer than a block",
       "# " + std::string(200000, 'n') + "\n1 2\n3 4\n",
       2,
       2,
       {{0, 0, 1}, {1, 1, 4}}},
      {"blanks longer than a block",
       "1" + std::string(100000, ' ') + "2\n3 4\n",
       2,
       2,
       {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}}},
  };
  // The same file name is written again for each row, and each good read replaces what the
  // previous row left in grid_.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write("good.grid", row.contents);
    const Outcome out = run(path);
    EXPECT_EQ(out.result, 0) << out.message;
    ASSERT_EQ(grid_->rows, row.rows);
    ASSERT_EQ(grid_->columns, row.columns);
    for (const Known& known : row.known) expect_value(*grid_, known);
  }
}

TEST_F(DataGridTest, ReadsEveryValueOfTheLargestGrid) {
  // A million values of varied lengths and separators: many cut by the
  // ends of blocks.
  std::string text = "# the largest grid\n";
  const char* separators[] = {" ", ",", "\t", " , "};
  for (int j = 0; j < data_grid_most; ++j) {
    for (int k = 0; k < data_grid_most; ++k) {
      if (k > 0) text += separators[(j + k) % 4];
      // Each value is "j.k" with exponent k % 7 - 3; for j = 2 and k = 9 that is "2.9e-1". The
      // separator turns with j + k, and line ends alternate between LF and CRLF.
      text += std::to_string(j) + "." + std::to_string(k) + "e" +
              std::to_string(k % 7 - 3);
    }
    text += j % 2 == 0 ? "\n" : "\r\n";
  }
  const std::string path = write("largest.grid", text);
  const Outcome out = run(path);
  ASSERT_EQ(out.result, 0) << out.message;
  ASSERT_EQ(grid_->rows, data_grid_most);
  ASSERT_EQ(grid_->columns, data_grid_most);
  int wrong = 0;
  for (int j = 0; j < data_grid_most; ++j) {
    for (int k = 0; k < data_grid_most; ++k) {
      const std::string value = std::to_string(j) + "." + std::to_string(k) +
                                "e" + std::to_string(k % 7 - 3);
      // Each value must equal strtod of the same text exactly. The && means only mismatches count,
      // and only the first four are reported, while wrong still counts every one of them.
      if (grid_->at(j, k) != std::strtod(value.c_str(), nullptr) &&
          ++wrong < 5) {
        ADD_FAILURE() << "row " << j << " column " << k << ": "
                      << grid_->at(j, k) << " for " << value;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(DataGridTest, FailsAtTheLineAndColumnAtFault) {
  struct Row {
    const char* what;
    std::string contents;
    int line;  // 0: the whole file is at fault
    int column;
    std::string why;
  };
  const std::string too_wide = counting_rows(1, 1001) + "1 2\n";
  const Row rows[] = {
      {"a word", "1 2\n3 x\n", 2, 2, "not a number"},
      {"a byte-order mark past the start",
       "1 2\n" + std::string(byte_order_mark) + "3 4\n", 2, 1, "not a number"},
      {"a byte-order mark alone", std::string(byte_order_mark), 0, 0,
       "has no numbers"},
      {"letters after digits", "1 2\n3 4a\n", 2, 2, "not a number"},
      {"signs inside a value", "1-2 3\n4 5\n", 1, 1, "not a number"},
      {"plus and minus", "+-5 1\n1 1\n", 1, 1, "not a number"},
      {"two plus signs", "1 ++5\n1 1\n", 1, 2, "not a number"},
      {"plus alone", "+ 1\n1 1\n", 1, 1, "not a number"},
      {"minus alone", "1 1\n1 -\n", 2, 2, "not a number"},
      {"point alone", ". 1\n1 1\n", 1, 1, "not a number"},
      {"hexadecimal", "0x1 2\n3 4\n", 1, 1, "not a number"},
      {"an e without digits", "1e 2\n3 4\n", 1, 1, "not a number"},
      {"a nan cut short", "1 2\n3 nan(x\n", 2, 2, "not a number"},
      {"a note after values", "1 2 # heights\n3 4\n", 1, 3, "not a number"},
      {"a NUL byte", std::string("1 2\n3 \0\n", 8), 2, 2, "not a number"},
      {"a minus sign that is not ASCII",
       "1 2\n\xe2\x88\x92"
       "3 4\n",
       2, 1, "not a number"},
      {"a semicolon as separator", "1;2\n3;4\n", 1, 1, "not a number"},
      {"a value of 1001 characters", "1 2\n3 0." + std::string(999, '5') + "\n",
       2, 2, "a value of more than 1000 characters"},
      {"two commas", "1,,2\n3,4,5\n", 1, 2, "missing value"},
      {"commas around a blank", "1, ,2\n3,4,5\n", 1, 2, "missing value"},
      {"a leading comma", "1,2\n,3,4\n", 2, 1, "missing value"},
      {"a trailing comma", "1,2,\n3,4\n", 1, 3, "missing value"},
      {"a trailing comma at the end of the file", "1,2\n3,4,", 2, 3,
       "missing value"},
      {"a short row", "1 2 3\n4 5\n", 2, 3,
       "row 2 has 2 values where the first has 3"},
      {"a short row after notes", "# n\n1 2 3\n\n4 5 6\n# m\n7 8\n9 1 2\n", 6,
       3, "row 3 has 2 values where the first has 3"},
      {"a short last row without newline", "1 2 3\n4 5 6\n7", 3, 2,
       "row 3 has 1 value where the first has 3"},
      {"a long row", "1 2\n3 4 5\n", 2, 3,
       "row 2 has more values than the first, which has 2"},
      {"a row of one value", "1\n2\n", 1, 2, "fewer than 2 values in a row"},
      {"1001 values in the first row", too_wide, 1, 1001,
       "more than 1000 values in a row"},
      {"1001 rows", "# rows\n" + counting_rows(1001, 2), 1002, 1,
       "more than 1000 rows"},
      {"one row", "1 2 3\n", 0, 0, "has fewer than 2 rows"},
      {"one row and notes", "# a\n1 2 3\n# b\n\n", 0, 0,
       "has fewer than 2 rows"},
      {"an empty file", "", 0, 0, "has no numbers"},
      {"only notes and blanks", "# a\n\n  \t\r\n# b\n", 0, 0, "has no numbers"},
      {"a fault far past the first block", counting_rows(900, 50) + "1 2 3 x\n",
       901, 4, "not a number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write("bad.grid", row.contents);
    const Outcome out = run(path);
    EXPECT_EQ(out.result, -1);
    // A line of 0 picks the whole-file form of the message; any other picks the form with a place.
    EXPECT_EQ(out.message, row.line == 0
                               ? whole_text(path, row.why)
                               : at_text(path, row.line, row.column, row.why));
  }
}

TEST_F(DataGridTest, FailsOnFilesItCannotRead) {
  const std::string sparse = dir_ + "/huge.grid";
  {
    std::ofstream(sparse, std::ios::binary) << "1 2\n3 4\n";
    // Extending the file with resize_file adds zero bytes without writing them, one byte past the
    // limit; the expected reason names the limit in whole MiB.
    std::filesystem::resize_file(sparse, data_grid_file_limit + 1);
  }
  const std::string at_limit = write("limit.grid", "1 2\n3 4\n");
  std::filesystem::resize_file(at_limit, data_grid_file_limit);
  // The name holds quotes, brackets, a dollar, a backslash, braces and a semicolon, and the
  // message must show it unchanged.
  const std::string odd_name = "a \"b[c]$d\\e {f};.grid";
  write(odd_name, "1 2\n3 x\n");
  const std::string too_large =
      "is larger than " + std::to_string(data_grid_file_limit / mebibyte) +
      " MiB";
  struct Row {
    const char* what;
    std::string path;
    std::string expected;
  };
  const Row rows[] = {
      {"missing file", dir_ + "/missing.grid",
       whole_text(dir_ + "/missing.grid", "cannot be opened")},
      {"empty name", "", whole_text("", "cannot be opened")},
      {"folder", dir_, whole_text(dir_, "is a folder")},
      {"larger than the limit", sparse, whole_text(sparse, too_large)},
      // Within the limit, the zero bytes that fill the file are read as a
      // value, which is too long.
      {"as large as the limit", at_limit,
       at_text(at_limit, 3, 1, "a value of more than 1000 characters")},
      {"an endless device", "/dev/zero", whole_text("/dev/zero", not_a_file)},
      {"special characters, named literally", dir_ + "/" + odd_name,
       at_text(dir_ + "/" + odd_name, 2, 2, "not a number")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome out = run(row.path);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.message, row.expected);
  }
}

// Only a regular file is read; opening a named pipe that no one writes to
// would wait for ever, so each read runs in a child that an alarm bounds.
TEST_F(DataGridTest, RefusesWhatIsNoFile) {
  // lone has no writer at all, while written is given text with a fault in it; both must be
  // refused as not files before any of that text is read.
  const support::NamedPipe lone(dir_ + "/lone.grid", std::nullopt);
  const support::NamedPipe written(dir_ + "/written.grid", "1 2\n3 x\n");
  const std::string paths[] = {dir_ + "/written.grid", dir_ + "/lone.grid",
                               "/dev/null"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const auto said =
        support::in_bounded_child([&] { return run(path).message; });
    if (!said) {
      ADD_FAILURE() << "the reader blocked";
      continue;
    }
    EXPECT_EQ(*said, whole_text(path, not_a_file));
  }
}

TEST_F(DataGridTest, KeepsTheGridOfTheLastGoodRead) {
  // A failure after a good read leaves the values that read gave.
  const std::string good = write("good.grid", "1 2 3\n4 5 6\n");
  ASSERT_EQ(run(good).result, 0);
  *before_ = *grid_;
  // The failure comes only on the last line, after 999 full rows of 1000 values, so a reader that
  // filled the caller's grid as it went would have changed it.
  const std::string bad = write("bad.grid", counting_rows(999, 1000) + "x\n");
  EXPECT_EQ(run(bad).result, -1);
  EXPECT_EQ(grid_->rows, 2);
  EXPECT_EQ(grid_->columns, 3);
  expect_value(*grid_, {1, 2, 6});
}

TEST_F(DataGridTest, LongestMessageFitsWhole) {
  // The longest name the engine holds, with Tcl specials, and the longest
  // reason at a line number of seven digits.
  const support::WorkingDirectory in_dir(dir_);
  const std::string name = support::longest_name(longest_path, 'g');
  ASSERT_EQ(name.size(), longest_path);
  std::ofstream(name, std::ios::binary)
      << std::string(1000000, '\n') << counting_rows(999, 1000)
      << counting_rows(1, 1001);
  const Outcome out = run(name);
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.message,
            at_text(name, 1001000, 1001,
                    "row 1000 has more values than the first, which has 1000"));

  const std::string too_long = dir_ + "/" + std::string(5000, 'p');
  EXPECT_EQ(
      run(too_long).message,
      whole_text(too_long.substr(0, longest_path) + "...", "cannot be opened"));
}

TEST_F(DataGridTest, ClosesTheFileOnEveryOutcome) {
  const std::string good = write("good.grid", "1 2\n3 4\n");
  const std::string bad = write("bad.grid", "1 2\n3\n");
  const int before = support::open_descriptors();
  ASSERT_GT(before, 0);
  // The failures that follow keep what the good file gave.
  ASSERT_EQ(run(good).result, 0);
  *before_ = *grid_;
  const std::string paths[] = {good, bad, dir_, "/dev/zero"};
  // Twenty rounds over success, a bad row, a folder and a device give 80 reads; any descriptor
  // left open by one of them shows in the count.
  for (int round = 0; round < 20; ++round) {
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      run(path);
    }
  }
  EXPECT_EQ(support::open_descriptors(), before);
}

// The shipped sample grid: every value as the file's text gives it.
TEST_F(DataGridTest, ReadsTheShippedSampleGrid) {
  const std::string path = DATA_DIR "/terrain.grid";
  const Outcome out = run(path);
  ASSERT_EQ(out.result, 0) << out.message;
  EXPECT_GE(grid_->rows, 200);
  EXPECT_GE(grid_->columns, 200);

  std::ifstream file(path);
  std::string line;
  int row = 0;
  while (std::getline(file, line)) {
    // This check splits values on whitespace only, so its agreement with the reader relies on the
    // sample using blanks as separators.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream values(line);
    double value = 0;
    int column = 0;
    while (values >> value) {
      ASSERT_LT(row, grid_->rows);
      ASSERT_LT(column, grid_->columns);
      ASSERT_EQ(grid_->at(row, column), value)
          << "row " << row << " column " << column;
      // The sample holds only finite heights; a NaN would also fail the equality check above.
      ASSERT_TRUE(std::isfinite(value));
      ++column;
    }
    EXPECT_EQ(column, grid_->columns) << "row " << row;
    ++row;
  }
  EXPECT_EQ(row, grid_->rows);
}

// The shipped grid is exactly what the script in the tree writes.
TEST_F(DataGridTest, ShippedSampleGridIsWhatItsScriptMakes) {
  const std::string made = dir_ + "/made.grid";
  support::Process script(
      {"sh", TESTS_DIR "/../scripts/make_sample_grid", made},
      {"PATH=/usr/bin:/bin"});
  const std::optional<int> status = script.wait_exit(60s);
  ASSERT_TRUE(status.has_value()) << "the script did not end";
  ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string shipped = support::read_file(DATA_DIR "/terrain.grid");
  ASSERT_FALSE(shipped.empty());
  // Comparing the two files whole, rather than with EXPECT_EQ, keeps a mismatch from printing both
  // large texts.
  EXPECT_TRUE(support::read_file(made) == shipped)
      << "data/terrain.grid differs from what scripts/make_sample_grid writes";
}

}  // namespace
