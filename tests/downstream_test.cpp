/*
 * Tests the downstream writers that form the Tcl lines for the canvas. These are EscapedColour,
 * which puts a backslash before Tcl metacharacters and cuts a colour to longest_colour, the line,
 * rectangle and text item writers, write_clear and write_error_window. Each test writes through a
 * FileStream over a temporary file and compares contents with the exact text expected. An item
 * with any non-finite coordinate writes nothing.
 */
#include "protocol/downstream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/stream_capture.h"

namespace {

std::string printf_fixed(double x) {
  // %lf prints as %f; -DBL_MAX has 309 integer digits, so with its sign, point and six decimals it
  // fits in 400 characters.
  char text[400];
  std::snprintf(text, sizeof text, "%lf", x);
  return text;
}

std::string repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct EscapeCase {
  std::string colour;
  std::string expected;
};

// Each of backslash, double quote, dollar, brackets, braces and semicolon gets a backslash, and
// other characters pass unchanged.
const EscapeCase escape_cases[] = {
    {"blue", "blue"},
    {"#00ff7f", "#00ff7f"},
    {"", ""},
    {R"(a\b"c$d[e]f{g}h;i)", R"(a\\b\"c\$d\[e\]f\{g\}h\;i)"},
    {"[exit]", R"(\[exit\])"},
    // The longest colour the engine holds, every character escaped, still fits
    // whole.
    {std::string(longest_colour, '$'), repeat("\\$", longest_colour)},
    // Longer words are cut, never inside an escape.
    {std::string(longest_colour + 1, 'x'), std::string(longest_colour, 'x')},
    {std::string(longest_colour, 'x') + ";", std::string(longest_colour, 'x')},
};

TEST(EscapedColour, EscapesTclMetacharactersAndFits) {
  for (const auto& row : escape_cases) {
    SCOPED_TRACE(row.colour);
    const EscapedColour escaped(row.colour);
    EXPECT_EQ(std::string(escaped.text()), row.expected);
  }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct ItemCase {
  bool rectangle;
  double x1, y1, x2, y2;
  const char* colour;
  const char* expected;
};

// Coordinates print with six decimals, rounded: 0.1234567 gives 0.123457, 999999.9999999 gives
// 1000000.000000, 1e-7 gives 0.000000, and -0.0 keeps its minus sign.
constexpr ItemCase item_cases[] = {
    {false, 150, 150, 180, 120, "blue",
     ".canvas create line 150.000000 150.000000 180.000000 120.000000 "
     "-fill blue\n"},
    {true, 178, 118, 182, 122, "red",
     ".canvas create rectangle 178.000000 118.000000 182.000000 122.000000 "
     "-fill red\n"},
    {false, -12.5, -0.0, 2e13, 1e-7, "grey",
     ".canvas create line -12.500000 -0.000000 20000000000000.000000 "
     "0.000000 -fill grey\n"},
    {true, 0.1234567, 1.0 / 3, -2.0 / 3, 999999.9999999, "a$b",
     ".canvas create rectangle 0.123457 0.333333 -0.666667 1000000.000000 "
     "-fill a\\$b\n"},
    {false, nan, 0, 0, 0, "blue", ""},
    {false, 0, inf, 0, 0, "blue", ""},
    {true, 0, 0, -inf, 0, "blue", ""},
    {true, 0, 0, 0, -nan, "blue", ""},
};

TEST(CanvasItems, WritesOneLinePerFiniteItem) {
  for (const auto& row : item_cases) {
    SCOPED_TRACE(row.expected);
    FileStream out(std::tmpfile());
    ASSERT_NE(out, nullptr);
    const EscapedColour colour(row.colour);
    if (row.rectangle) {
      write_rectangle_item(out.get(), row.x1, row.y1, row.x2, row.y2, colour);
    } else {
      write_line_item(out.get(), row.x1, row.y1, row.x2, row.y2, colour);
    }
    EXPECT_EQ(contents(out.get()), row.expected);
  }
}

TEST(CanvasItems, LargestNumbersAndColourFitTheLine) {
  FileStream out(std::tmpfile());
  ASSERT_NE(out, nullptr);
  // A longest colour of closing brackets doubles in length once escaped, and the line with four
  // widest numbers must still hold all of it.
  const EscapedColour colour(std::string(longest_colour, ']'));
  write_rectangle_item(out.get(), -DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX,
                       colour);
  const std::string number = printf_fixed(-DBL_MAX);
  EXPECT_EQ(contents(out.get()),
            ".canvas create rectangle " + number + " " + number + " " + number +
                " " + number + " -fill " + std::string(colour.text()) + "\n");
}

TEST(CanvasItems, TextItemsCarryTheirWordEscaped) {
  FileStream out(std::tmpfile());
  ASSERT_NE(out, nullptr);
  const EscapedColour colour("#ff0000");
  write_text_item(out.get(), 10.5, -2, "-0.5", colour);
  write_text_item(out.get(), 1, 2, "a[1]", EscapedColour("{x}"));
  write_text_item(out.get(), NAN, 2, "x", colour);  // left out
  EXPECT_EQ(contents(out.get()),
            ".canvas create text 10.500000 -2.000000 -text -0.5 -fill "
            "#ff0000\n"
            ".canvas create text 1.000000 2.000000 -text a\\[1\\] -fill "
            "\\{x\\}\n");
}

// An anchored text ends in its anchor's name; a centred one keeps the
// shorter shape, as Tk's default needs no option.
TEST(CanvasItems, TextItemsCarryTheirAnchorUnlessCentred) {
  struct Row {
    protocol::TextAnchor anchor;
    const char* ending;
  };
  using enum protocol::TextAnchor;
  const Row rows[] = {
      {center, ""},        {n, " -anchor n"},   {ne, " -anchor ne"},
      {e, " -anchor e"},   {se, " -anchor se"}, {s, " -anchor s"},
      {sw, " -anchor sw"}, {w, " -anchor w"},   {nw, " -anchor nw"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ending);
    FileStream out(std::tmpfile());
    ASSERT_NE(out, nullptr);
    write_text_item(out.get(), 1, -2, "1.5", EscapedColour("grey"), row.anchor);
    EXPECT_EQ(contents(out.get()),
              std::string(".canvas create text 1.000000 -2.000000 -text 1.5 "
                          "-fill grey") +
                  row.ending + "\n");
  }
}

TEST(Downstream, ClearsTheCanvas) {
  FileStream out(std::tmpfile());
  ASSERT_NE(out, nullptr);
  // The clear is the same line the splitter tests count as a clear.
  write_clear(out.get());
  EXPECT_EQ(contents(out.get()), ".canvas delete all\n");
}

// The message reaches the shell's Error procedure as one literal word,
// however long it is and whatever it holds.
TEST(Downstream, ErrorWindowShowsTheMessageLiterally) {
  const std::string long_path(3000, 'p');
  const struct {
    std::string message, expected;
  } cases[] = {
      {"Error opening \"/tmp/a b\"",
       "Error \"Error opening \\\"/tmp/a b\\\"\"\n"},
      {"x[exit]$HOME\\{;}", "Error \"x\\[exit\\]\\$HOME\\\\\\{\\;\\}\"\n"},
      {long_path + "$", "Error \"" + long_path + "\\$\"\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.message.substr(0, 40));
    FileStream out(std::tmpfile());
    ASSERT_NE(out, nullptr);
    write_error_window(out.get(), row.message);
    EXPECT_EQ(contents(out.get()), row.expected);
  }
}

}  // namespace
