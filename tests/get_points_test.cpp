/*
 * Tests get_points, which reads a text file of three numbers per line into the caller's span of
 * points and reports a count, a status and a message in a fixed buffer. Each test writes a file
 * into a scratch folder, fills the points with a sentinel and calls run, which also checks the
 * message buffer for overruns. A successful read must return 0 and leave the message bytes
 * untouched. A failed read must return -1, leave the count at count_before and write one
 * terminated message. Points stored before the failing line stay stored.
 */
#include "surface/get_points.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bounded_child.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace {

// Fills the whole message buffer before each call, so any byte still equal to it was never
// written.
constexpr char guard_byte = '#';
// Extra bytes kept after the message buffer; a write into them shows the message ran past
// message_capacity.
constexpr std::size_t guard_size = 32;
// A count no read can produce, so a test can tell whether get_points wrote the count at all.
constexpr int count_before = -7;

// A point that no fixture holds, left where nothing may be stored.
constexpr SamplePoint sentinel{-999.0, -999.0, -999.0};

struct Outcome {
  int result = 0;
  int count = count_before;
  std::string message;
};

// Calls the reader with a message buffer followed by guard bytes, and checks
// that the message stayed inside its buffer.
Outcome run(const std::string& path, std::span<SamplePoint> points) {
  // Only the first message_capacity bytes are handed to get_points; the guard_size bytes after
  // them must stay as guard_byte.
  std::array<char, message_capacity + guard_size> buffer;
  buffer.fill(guard_byte);
  Outcome out;
  out.result = get_points(
      path.c_str(), points, out.count,
      std::span<char, message_capacity>(buffer.data(), message_capacity));
  EXPECT_TRUE(std::all_of(buffer.begin() + message_capacity, buffer.end(),
                          [](char c) { return c == guard_byte; }))
      << "message written past its buffer";
  // Searches for the terminator only inside the message capacity; a terminator found in the guard
  // bytes would not count.
  const void* end = std::memchr(buffer.data(), '\0', message_capacity);
  // On success even the message part must still hold guard bytes, so writing a message that is
  // then ignored fails the test.
  if (out.result == 0) {
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) {
      return c == guard_byte;
    })) << "message written on success";
  } else {
    EXPECT_NE(end, nullptr) << "message not terminated inside its buffer";
    // The message is copied only when terminated in the buffer; otherwise building a string would
    // read past it.
    if (end != nullptr) out.message = buffer.data();
  }
  return out;
}

// The list holds expected first and the sentinel everywhere after it.
void expect_stored(std::span<const SamplePoint> points,
                   const std::vector<SamplePoint>& expected) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Slots past the expected points must still hold the sentinel, which shows nothing was stored
    // beyond them.
    const SamplePoint want = i < expected.size() ? expected[i] : sentinel;
    EXPECT_DOUBLE_EQ(points[i].x, want.x) << "point " << i;
    EXPECT_DOUBLE_EQ(points[i].y, want.y) << "point " << i;
    EXPECT_DOUBLE_EQ(points[i].z, want.z) << "point " << i;
  }
}

std::string reading_text(const std::string& path, int line) {
  return "Error reading \"" + path + "\" line " + std::to_string(line) + ".";
}

// The limit shown is longest_point_line, the same constant the rows use to build lines one byte
// too long.
std::string too_long_text(const std::string& path, int line) {
  return "Error reading \"" + path + "\" line " + std::to_string(line) +
         ": more than " + std::to_string(longest_point_line) + " bytes.";
}

// Integer division, so the limit is shown in whole mebibytes.
std::string too_large_text(const std::string& path) {
  return "Error reading \"" + path + "\": is larger than " +
         std::to_string(point_file_limit / mebibyte) + " MiB.";
}

// Unlike the reading messages, this one ends without a period.
std::string opening_text(const std::string& path) {
  return "Error opening \"" + path + "\"";
}

std::string repeat_line(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

class GetPointsTest : public ::testing::Test {
 protected:
  // Binary mode writes the bytes exactly as given, including NUL bytes and a byte-order mark. The
  // default open mode truncates, so reusing a name replaces the old contents.
  std::string write(const std::string& name, const std::string& contents) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Declared before dir_ because members are initialised in declaration order, and dir_ is built
  // from folder_.
  const support::TempDir folder_{"get-points"};
  const std::string dir_ = folder_.path().string();
};

TEST_F(GetPointsTest, ReadsEveryLineAsAPoint) {
  struct Row {
    const char* what;
    std::string contents;
    std::vector<SamplePoint> expected;
  };
  const Row rows[] = {
      {"three lines in order",
       "0 0 0\n1 0 0\n1 1 0\n",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {"blanks and tabs", "  1\t2   3\n", {{1, 2, 3}}},
      {"text after the third number", "1 2 3 4\n", {{1, 2, 3}}},
      {"exponent, sign, leading point", "1e3 -2.5 .5\n", {{1000, -2.5, 0.5}}},
      {"signs end numbers", "1-2-3\n", {{1, -2, -3}}},
      {"plus signs, trailing point, signed exponents",
       "+4 5. 2E+2 x\n",
       {{4, 5, 200}}},
      {"an e without digits ends the number", "1 2 3e\n", {{1, 2, 3}}},
      {"empty file", "", {}},
      {"last line without newline", "1 2 3\n4 5 6", {{1, 2, 3}, {4, 5, 6}}},
      // However long, a line is one point.
      {"long line",
       "1 2" + std::string(74, ' ') + "3456 7 8\n",
       {{1, 2, 3456}}},
      {"long digits and a trailing comment",
       "0." + std::string(300, '5') + " 2 3 # " + std::string(500, 'c') +
           "\n4 5 6\n",
       {{0.5555555555555556, 2, 3}, {4, 5, 6}}},
      {"line of 79 characters",
       "1 2 3" + std::string(74, ' ') + "\n",
       {{1, 2, 3}}},
      {"text after a NUL byte is ignored",
       std::string("1 2 3\0 junk\n4 5 6\n", 18),
       {{1, 2, 3}, {4, 5, 6}}},
      // As some editors save text.
      {"a byte-order mark at the start",
       std::string(byte_order_mark) + "1 2 3\n4 5 6\n",
       {{1, 2, 3}, {4, 5, 6}}},
      {"a byte-order mark alone", std::string(byte_order_mark), {}},
      {"a line of the longest length",
       "1 2 3" + std::string(longest_point_line - 5, ' ') + "\n4 5 6",
       {{1, 2, 3}, {4, 5, 6}}},
  };
  // Every row rewrites the same file. The eight slots start as sentinels, so any slot the read did
  // not fill stays visible.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write("points.data", row.contents);
    std::array<SamplePoint, 8> points;
    points.fill(sentinel);
    const Outcome out = run(path, points);
    EXPECT_EQ(out.result, 0) << out.message;
    // ASSERT stops the row here, because comparing stored points makes no sense once the count is
    // wrong.
    ASSERT_EQ(out.count, static_cast<int>(row.expected.size()));
    expect_stored(points, row.expected);
  }
}

TEST_F(GetPointsTest, FailsAtTheFirstBadLine) {
  struct Row {
    const char* what;
    std::string contents;
    int line;
    std::vector<SamplePoint> stored;
  };
  // Forty rounds of every byte value from 255 down to 0 make 10240 bytes. The first byte is 0xFF,
  // so the very first line already fails.
  const std::string binary = [] {
    std::string bytes;
    for (int round = 0; round < 40; ++round)
      for (int b = 255; b >= 0; --b) bytes += static_cast<char>(b);
    return bytes;
  }();
  const Row rows[] = {
      {"comma", "1,2,3\n", 1, {}},
      {"two numbers", "1 2\n", 1, {}},
      {"blank line", "\n", 1, {}},
      {"file ends in two newlines", "1 2 3\n\n", 2, {{1, 2, 3}}},
      {"bad third line",
       "0 0 0\n1 1 1\nbad\n4 4 4\n",
       3,
       {{0, 0, 0}, {1, 1, 1}}},
      {"third number after a long gap",
       "0 0 0\n1 2" + std::string(200, ' ') + "\n",
       2,
       {{0, 0, 0}}},
      {"sign alone", "- 1 2 3\n", 1, {}},
      {"point alone", ". 1 2 3\n", 1, {}},
      {"hexadecimal", "0x1 2 3\n", 1, {}},
      {"infinity", "inf 1 2\n", 1, {}},
      {"an e without digits before the next number", "1e 2 3\n", 1, {}},
      {"NUL inside the numbers", std::string("1 2\0 3\n", 7), 1, {}},
      {"NUL line", std::string("1 2 3\n\0\0\0\n", 10), 2, {{1, 2, 3}}},
      {"binary", binary, 1, {}},
      {"binary after a point", "7 8 9\n" + binary, 2, {{7, 8, 9}}},
      {"long run of NUL lines", std::string(10000, '\n'), 1, {}},
      {"a byte-order mark past the start",
       "1 2 3\n" + std::string(byte_order_mark) + "4 5 6\n",
       2,
       {{1, 2, 3}}},
  };
  // Unlike the success rows, the count must stay count_before, while the points read before the
  // bad line remain in place.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write("points.data", row.contents);
    std::array<SamplePoint, 8> points;
    points.fill(sentinel);
    const Outcome out = run(path, points);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.count, count_before);
    EXPECT_EQ(out.message, reading_text(path, row.line));
    expect_stored(points, row.stored);
  }
}

TEST_F(GetPointsTest, RefusesLinesAndFilesPastTheirLimits) {
  // One blank more than the longest allowed line, so "1 2 3" followed by it is over the limit even
  // before the newline.
  const std::string too_long_line = std::string(longest_point_line + 1, ' ');
  struct Row {
    const char* what;
    std::string contents;
    std::size_t size;  // the file is cut or stretched (with zeros) to this
    int line;          // 0: the file as a whole is too large
    std::vector<SamplePoint> stored;
  };
  const Row rows[] = {
      {"a point on a line that is too long",
       "1 2 3" + too_long_line + "\n",
       0,
       1,
       {}},
      {"a line that is too long after a point",
       "1 2 3\n" + too_long_line + "4 5 6\n",
       0,
       2,
       {{1, 2, 3}}},
      {"a line too long that the file ends",
       "1 2 3\n" + too_long_line,
       0,
       2,
       {{1, 2, 3}}},
      {"a long run of NUL bytes", std::string(10000, '\0'), 0, 1, {}},
      {"as large as the limit, the zeros one long line",
       "1 2 3\n",
       point_file_limit,
       2,
       {{1, 2, 3}}},
      {"larger than the limit", "1 2 3\n", point_file_limit + 1, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write("points.data", row.contents);
    if (row.size > 0) std::filesystem::resize_file(path, row.size);
    std::array<SamplePoint, 8> points;
    points.fill(sentinel);
    const Outcome out = run(path, points);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.count, count_before);
    EXPECT_EQ(out.message, row.line == 0 ? too_large_text(path)
                                         : too_long_text(path, row.line));
    expect_stored(points, row.stored);
  }
}

// Only a regular file is read; opening a named pipe that no one writes to
// would wait for ever, so each read runs in a child that an alarm bounds.
TEST_F(GetPointsTest, RefusesWhatIsNoFile) {
  // The named pipe that no one writes to is the case that would block the reader if it were opened
  // like a file.
  const support::NamedPipe lone(dir_ + "/lone.data", std::nullopt);
  const support::NamedPipe written(dir_ + "/written.data", "bad\n");
  const std::string paths[] = {dir_ + "/written.data", dir_ + "/lone.data",
                               "/dev/null"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // The outcome comes back as text from the child. An empty result means the child did not
    // finish within its bound.
    const auto said = support::in_bounded_child([&] {
      std::array<SamplePoint, 4> points;
      const Outcome out = run(path, points);
      return std::to_string(out.result) + " " + out.message;
    });
    if (!said) {
      ADD_FAILURE() << "the reader blocked";
      continue;
    }
    EXPECT_EQ(*said, "-1 " + opening_text(path));
  }
}

TEST_F(GetPointsTest, NeverStoresPastTheList) {
  struct Row {
    std::size_t capacity;
    int lines;
    bool ok;
  };
  // A read succeeds only while lines do not exceed capacity. With capacity 0, only an empty file
  // is accepted.
  const Row rows[] = {
      {1000, 1000, true}, {1000, 1001, false}, {1000, 1500, false},
      {3, 3, true},       {3, 4, false},       {0, 0, true},
      {0, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lines) + " lines into " +
                 std::to_string(row.capacity));
    const std::string path =
        write("points.data", repeat_line("1 2 3\n", row.lines));
    // Four sentinel slots beyond the span catch any store past its end.
    std::vector<SamplePoint> storage(row.capacity + 4, sentinel);
    const Outcome out = run(path, std::span(storage.data(), row.capacity));
    if (row.ok) {
      EXPECT_EQ(out.result, 0) << out.message;
      EXPECT_EQ(out.count, row.lines);
    } else {
      EXPECT_EQ(out.result, -1);
      EXPECT_EQ(out.count, count_before);
      EXPECT_EQ(out.message, "Error reading \"" + path + "\": more than " +
                                 std::to_string(row.capacity) + " points.");
    }
    // A failed read still keeps the points that fit. With capacity 3 and 4 lines, slots 0 to 2
    // hold z = 3 and slots 3 to 6 keep the sentinel.
    const auto stored = std::min<std::size_t>(row.capacity, row.lines);
    for (std::size_t i = 0; i < storage.size(); ++i) {
      EXPECT_DOUBLE_EQ(storage[i].z, i < stored ? 3.0 : sentinel.z)
          << "point " << i;
    }
  }
}

TEST_F(GetPointsTest, NamesThePathItCouldNotRead) {
  // The message holds the name literally; the shell gets it escaped.
  const std::string odd_name = "a \"b[c]$d\\e {f};.data";
  write(odd_name, "bad\n");
  struct Row {
    const char* what;
    std::string path;
    std::string expected;
  };
  const Row rows[] = {
      {"missing file", dir_ + "/missing.data",
       opening_text(dir_ + "/missing.data")},
      {"directory", dir_, opening_text(dir_)},
      {"missing file with special characters", dir_ + "/x" + odd_name,
       opening_text(dir_ + "/x" + odd_name)},
      {"bad line with special characters", dir_ + "/" + odd_name,
       reading_text(dir_ + "/" + odd_name, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::array<SamplePoint, 4> points;
    points.fill(sentinel);
    const Outcome out = run(row.path, points);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.count, count_before);
    EXPECT_EQ(out.message, row.expected);
    // A failure at opening or at the first line stores nothing.
    EXPECT_DOUBLE_EQ(points[0].x, sentinel.x);
  }
}

TEST_F(GetPointsTest, LongestEnginePathFitsWhole) {
  // Folders of 200 characters down to a name with blanks and Tcl specials,
  // longest_path characters in all, relative to the scratch folder.
  const support::WorkingDirectory in_dir(dir_);
  const std::string name = support::longest_name(longest_path, 'p');
  ASSERT_EQ(name.size(), longest_path);
  struct Row {
    const char* what;
    std::string contents;
    bool create;
    std::string expected;
  };
  const Row rows[] = {
      {"opening", "", false, opening_text(name)},
      {"reading", repeat_line("1 2 3\n", 2) + "x\n", true,
       reading_text(name, 3)},
      {"more than the list", repeat_line("1 2 3\n", 5), true,
       "Error reading \"" + name + "\": more than 4 points."},
      {"a line too long",
       repeat_line("1 2 3\n", 3) + std::string(longest_point_line + 1, '1'),
       true, too_long_text(name, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from no file, so the first row fails at opening and the others read only
    // their own contents.
    std::filesystem::remove(name);
    if (row.create) std::ofstream(name, std::ios::binary) << row.contents;
    std::array<SamplePoint, 4> points;
    // Four slots, so five lines exceed the list and the message says "more than 4 points".
    const Outcome out = run(name, points);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.message, row.expected);
  }
}

TEST_F(GetPointsTest, PathLongerThanTheEngineHoldsIsShownCut) {
  // 5000 characters exceed longest_path. The message shows the first longest_path characters
  // followed by "...".
  const std::string path = dir_ + "/" + std::string(5000, 'p');
  std::array<SamplePoint, 4> points;
  const Outcome out = run(path, points);
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.message, opening_text(path.substr(0, longest_path) + "..."));
}

TEST_F(GetPointsTest, ClosesTheFileOnEveryOutcome) {
  const std::string good = write("good.data", "1 2 3\n");
  const std::string bad = write("bad.data", "1 2 3\nx\n");
  const std::string many = write("many.data", repeat_line("1 2 3\n", 5));
  // Counted after the files exist, so only the reads themselves can change the number.
  const int before = support::open_descriptors();
  ASSERT_GT(before, 0);
  const char* paths[] = {good.c_str(), bad.c_str(), many.c_str(), dir_.c_str()};
  // Fifty rounds over success, a bad line, too many points and a directory make a descriptor
  // leaked on any of these outcomes add up to a visible difference.
  for (int round = 0; round < 50; ++round) {
    for (const char* path : paths) {
      SCOPED_TRACE(path);
      std::array<SamplePoint, 4> points;
      run(path, points);
    }
  }
  EXPECT_EQ(support::open_descriptors(), before);
}

}  // namespace
