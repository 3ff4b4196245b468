/*
 * Tests the readers that turn the engine's protocol text into numbers, words, sizes and lines.
 * Each reader returns whether it stored a value, and on failure the field must keep what it held
 * before. That is why every table test starts the field at a value no row expects.
 */
#include "protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

TEST(ReadNumber, ReadsLikePercentLf) {
  struct Row {
    const char* text;
    bool stored;
    double value;
  };
  const Row rows[] = {
      {"1e-1", true, 0.1},    {".5", true, 0.5},     {"  -2.25xyz", true, -2.25},
      {"", false, 0},         {"abc", false, 0},     {"-", false, 0},
      {"\n", false, 0},       {"3.14\n", true, 3.14}, {"1e999", true, HUGE_VAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // 42.0 marks "untouched": a row that stores nothing must leave it, while 1e999 overflows and
    // must still store HUGE_VAL, as %lf does.
    double field = 42.0;
    EXPECT_EQ(read_number(row.text, field), row.stored);
    EXPECT_EQ(field, row.stored ? row.value : 42.0);
  }
}

TEST(ReadInteger, ReadsLikePercentI) {
  struct Row {
    const char* text;
    bool stored;
    int value;
  };
  const Row rows[] = {
      {"010", true, 8},          {"0x1A", true, 26},   {"0X10", true, 16},
      {"12abc", true, 12},       {" -5", true, -5},    {"abc", false, 0},
      {"", false, 0},            {"0x7fffffff", true, 2147483647},
      {"-0x80000000", true, -2147483647 - 1},
      {"99999999999", true, 2147483647},  // held at the end of the range
      {"-99999999999", true, -2147483647 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The prefix picks the base as %i does: "010" is octal 8 and "0x1A" is 26. Values past int's
    // range are clamped, so both ±99999999999 still count as stored.
    int field = 7;
    EXPECT_EQ(read_integer(row.text, field), row.stored);
    EXPECT_EQ(field, row.stored ? row.value : 7);
  }
}

TEST(ReadWord, ReadsUpToWhiteSpace) {
  struct Row {
    const char* text;
    bool stored;
    const char* word;
  };
  const Row rows[] = {
      {"blue\n", true, "blue"},       {"  dark green\n", true, "dark"},
      {"   \n", false, "keep"},       {"", false, "keep"},
      {"\tx\ry", true, "x"},          {"a\vb", true, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Any white space ends the word, including \r and \v, after leading blanks are skipped; a
    // blank-only line stores nothing and "keep" survives.
    char field[80] = "keep";
    EXPECT_EQ(read_word(row.text, field), row.stored);
    EXPECT_STREQ(field, row.word);
  }
}

TEST(ReadWord, CutsToTheField) {
  // Five chars hold four letters plus the terminator, so "abcdefgh" is cut to "abcd".
  char field[5] = "";
  EXPECT_TRUE(read_word("abcdefgh", field));
  EXPECT_STREQ(field, "abcd");
}

TEST(ReadGeometry, TakesWidthAndHeight) {
  struct Row {
    const char* text;
    bool has_width, has_height;
    int width, height;
  };
  // The width alone is kept when no height follows an 'x', as in "302x" and "302y300"; offset
  // signs never matter.
  const Row rows[] = {
      {"640x480+10+20", true, true, 640, 480},
      {"640x480-10-20", true, true, 640, 480},
      {"301x201+0+0", true, true, 301, 201},
      {"302x", true, false, 302, 0},
      {"302y300", true, false, 302, 0},
      {"garbage", false, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Geometry geometry = read_geometry(row.text);
    EXPECT_EQ(geometry.has_width, row.has_width);
    EXPECT_EQ(geometry.has_height, row.has_height);
    if (row.has_width) {
      EXPECT_EQ(geometry.width, row.width);
    }
    if (row.has_height) {
      EXPECT_EQ(geometry.height, row.height);
    }
  }
}

TEST(ReadLine, SplitsLongLinesAt79Characters) {
  const std::string long_line = std::string(100, 'a') + "\nshort\n";
  std::FILE* in = fmemopen(const_cast<char*>(long_line.data()),
                           long_line.size(), "r");
  ASSERT_NE(in, nullptr);
  TextBuffer<line_capacity> line;
  ASSERT_TRUE(read_line(in, line));
  // 79 characters fill the buffer with its terminator, so a 100-character line comes back as 79
  // and then 21 plus the newline.
  EXPECT_EQ(std::string(line.data()), std::string(79, 'a'));
  ASSERT_TRUE(read_line(in, line));
  EXPECT_EQ(std::string(line.data()), std::string(21, 'a') + "\n");
  ASSERT_TRUE(read_line(in, line));
  EXPECT_STREQ(line.data(), "short\n");
  EXPECT_FALSE(read_line(in, line));
  std::fclose(in);
}

}  // namespace
