/*
 * Checks the two readers of engine output against Tcl's reading of the same lines. parse_item_line
 * accepts only the exact shape written for a line or rectangle: single spaces, six-decimal numbers
 * of at most nine integer digits, and a colour Tcl keeps literal. For every near miss it returns
 * nothing, leaving the line to Tcl. A random test compares its numbers with strtod bit for bit.
 * read_downstream_line takes more shapes, each reported as a kind, coordinates and a still-escaped
 * word that unescape_tcl turns back into text.
 */
#include "protocol/item_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "protocol/protocol_table.h"

namespace {

using namespace std::string_literals;

// One accepted line, with the kind, four coordinates and colour it must yield.
struct Accepted {
  std::string line;
  ItemKind kind;
  std::array<double, 4> coords;
  std::string colour;
};

TEST(ItemLineTest, ReadsTheEngineItemLines) {
  const Accepted rows[] = {
      {".canvas create line 1.000000 2.500000 -3.250000 0.000001 -fill blue",
       ItemKind::line,
       {1.0, 2.5, -3.25, 0.000001},
       "blue"},
      {".canvas create rectangle 148.000000 148.000000 152.000000 152.000000 "
       "-fill red",
       ItemKind::rectangle,
       {148, 148, 152, 152},
       "red"},
      {".canvas create line 999999999.999999 -999999999.999999 0.000000 "
       "-0.000000 -fill #1e90ff",
       ItemKind::line,
       {999999999.999999, -999999999.999999, 0.0, -0.0},
       "#1e90ff"},
      // Leading zeros are decimal, as Tcl reads a number with a point.
      {".canvas create line 007.500000 0.000000 1.000000 1.000000 -fill "
       "grey50",
       ItemKind::line,
       {7.5, 0, 1, 1},
       "grey50"},
      // Punctuation that Tcl keeps literal inside a word.
      {".canvas create line 0.000000 0.000000 1.000000 1.000000 -fill "
       "a#b-c_d.e,f!g'h(i)j*k+l/m:n<o=p>q?r@s^t`u|v~w",
       ItemKind::line,
       {0, 0, 1, 1},
       "a#b-c_d.e,f!g'h(i)j*k+l/m:n<o=p>q?r@s^t`u|v~w"},
  };
  // Coordinates are compared with EXPECT_EQ plus signbit, so "-0.000000" must read as -0.0 and not
  // 0.0.
  for (const Accepted& row : rows) {
    SCOPED_TRACE(row.line);
    const auto item = parse_item_line(row.line);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, row.kind);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(item->coords[i], row.coords[i]) << i;
      EXPECT_EQ(std::signbit(item->coords[i]), std::signbit(row.coords[i]))
          << i;
    }
    EXPECT_EQ(item->colour, row.colour);
  }
}

// Lines that are close to an item line but not in the engine's exact form;
// Tcl must read them itself.
TEST(ItemLineTest, LeavesEverythingElseToTcl) {
  // Each entry differs from an accepted line in a small way. A blank may be doubled, added or made
  // a tab, or a word or option changed. The count of numbers may be off, or a number written in
  // another form. Or the colour may hold a character special to Tcl, a byte outside ASCII, a
  // control character or NUL.
  const std::string near_misses[] = {
      "",
      ".canvas create line",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill ",
      ".canvas create line 1.000000 2.000000 3.000000 -fill blue",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 5.000000 "
      "6.000000 -fill blue",
      ".canvas create oval 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create lines 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas  create line 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line  1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000  -fill blue",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill  blue",
      ".canvas create line 1.000000\t2.000000 3.000000 4.000000 -fill blue",
      " .canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue ",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue;",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue;x",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -outline blue",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue "
      "-width 2",
      ".c create line 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas2 create line 1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".Canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue",
      // Numbers not as the engine writes them.
      ".canvas create line 1.00000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1.0000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line .500000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line +1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line --1.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1.000000e1 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1e1 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 0x10.000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1,000000 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line 1.00000a 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line - 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line nan 2.000000 3.000000 4.000000 -fill blue",
      ".canvas create line inf 2.000000 3.000000 4.000000 -fill blue",
      // More integer digits than the exact fast reading allows.
      ".canvas create line 1000000000.000000 2.000000 3.000000 4.000000 "
      "-fill blue",
      ".canvas create line -12345678901234567890.000000 2.000000 3.000000 "
      "4.000000 -fill blue",
      // Colours that Tcl would substitute, quote or split.
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill \\{x",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill a\\\\b",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill $c",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill [c]",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill a]",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill {blue}",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill a}",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill \"b\"",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill b\"",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill bl\x7f",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill "
      "bl\xc3\xa9",
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill bl\0e"s,
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue\r",
      ".canvas delete all",
      "puts .canvas",
  };
  for (const std::string& line : near_misses) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_item_line(line).has_value());
  }
}

// Every number the engine can write with up to nine integer digits reads as
// the double that a correctly rounding reader (as Tcl's) makes of it.
TEST(ItemLineTest, NumbersReadAsACorrectlyRoundingReaderReadsThem) {
  // The fixed seed makes every run check the same 200000 numbers.
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> digits(0, 9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes spread from millionths to the largest taken.
    const double value = (unit(random) < 0.5 ? -1 : 1) *
                         std::pow(10.0, digits(random)) * unit(random);
    char number[64];
    // "%lf" prints six decimals, the form the accepted lines use. A tiny negative such as -3e-7
    // prints as "-0.000000", which strtod reads as -0.0, so the signbit check below covers it.
    std::snprintf(number, sizeof number, "%lf", value);
    const std::string line = std::string(".canvas create line ") + number +
                             " 0.000000 0.000000 0.000000 -fill blue";
    const auto item = parse_item_line(line);
    ASSERT_TRUE(item.has_value()) << line;
    // strtod serves as the reference reading, and the parsed coordinate must equal it exactly,
    // with no tolerance.
    const double expected = std::strtod(number, nullptr);
    ASSERT_EQ(item->coords[0], expected) << number;
    ASSERT_EQ(std::signbit(item->coords[0]), std::signbit(expected)) << number;
  }
}

// Every shape the engine writes reads back, escapes and long numbers too;
// anything off the shapes, or escaped wrongly, does not.
TEST(ItemLineTest, ReadsEveryLineTheEngineWritesBack) {
  // On rows with read false, kind is left default and never looked at.
  struct Row {
    std::string line;
    bool read;
    DownstreamKind kind;
    std::string text;  // the colour or message, unescaped
  };
  // Three coordinates shared by the line rows, which each add the fourth, the colour and anything
  // after.
  const std::string item = ".canvas create line 1.000000 2.000000 3.000000 ";
  // Unlike parse_item_line, this reader takes numbers beyond nine integer digits and colours
  // escaped with backslashes and braces. It still refuses an unescaped $, a trailing lone
  // backslash, a blank inside a word, an empty word or message, and any number not in six-decimal
  // form.
  const Row rows[] = {
      {".canvas delete all", true, DownstreamKind::clear, ""},
      {item + "4.000000 -fill blue", true, DownstreamKind::line_item, "blue"},
      {".canvas create rectangle 1.000000 2.000000 3.000000 4.000000 -fill "
       "\\{red\\}",
       true, DownstreamKind::rectangle_item, "{red}"},
      {item + "4.000000 -fill a\\\\b\\$c\\[d\\]\\;\\\"", true,
       DownstreamKind::line_item, "a\\b$c[d];\""},
      // Beyond the fast path's nine integer digits.
      {item + "-12345678901234567890.000000 -fill blue", true,
       DownstreamKind::line_item, "blue"},
      {"Error \"Error opening \\\"a\\[1\\].data\\\"\"", true,
       DownstreamKind::error_call, "Error opening \"a[1].data\""},
      {"Error \"two words\"", true, DownstreamKind::error_call, "two words"},
      {".canvas create text -1.500000 2.000000 -text 1e-06 -fill \\[g\\]", true,
       DownstreamKind::text_item, "[g]"},
      // Off the shapes.
      {".canvas delete all ", false, {}, ""},
      {"Error \"\"", false, {}, ""},
      {"Error \"a", false, {}, ""},
      {"Error \"a\"b\"", false, {}, ""},
      {"Error \"a$b\"", false, {}, ""},
      {"Error \"a\\b\"", false, {}, ""},
      {item + "4.000000 -fill ", false, {}, ""},
      {item + "4.000000 -fill two words", false, {}, ""},
      {item + "4.000000 -fill $c", false, {}, ""},
      {item + "4.000000 -fill a\\", false, {}, ""},
      {item + "4.0 -fill blue", false, {}, ""},
      {item + "nan -fill blue", false, {}, ""},
      {item + "1e5 -fill blue", false, {}, ""},
      {"puts q", false, {}, ""},
      {".canvas create text 1.000000 2.000000 -text  -fill blue",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a b -fill blue",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a$ -fill blue",
       false,
       {},
       ""},
      {".canvas create text 1.000000 -text a -fill blue", false, {}, ""},
      {".canvas create text 1.000000 2.000000 -text a -fill ", false, {}, ""},
      // Anchors: one of Tk's nine, after the colour, or none.
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor sw",
       true, DownstreamKind::text_item, "blue"},
      {".canvas create text 1.000000 2.000000 -text a -fill \\{b\\} -anchor "
       "center",
       true, DownstreamKind::text_item, "{b}"},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor ",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor x",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor N",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor n "
       "-x",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -anchor  n",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue -font n",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -fill blue ",
       false,
       {},
       ""},
      {".canvas create text 1.000000 2.000000 -text a -anchor n -fill blue",
       false,
       {},
       ""},
      {item + "4.000000 -fill blue -anchor n", false, {}, ""},
      // The list of further surfaces: eleven escaped values each, or none.
      {"view::surfaces", true, DownstreamKind::surfaces_call, ""},
      {R"(view::surfaces "function" "x\[1\]" "" "" "" "" "" "" "" "red" "1")",
       true, DownstreamKind::surfaces_call,
       R"( "function" "x[1]" "" "" "" "" "" "" "" "red" "1")"},
      {R"(view::surfaces "function" "x" "" "" "" "" "" "" "" "red")",
       false,
       {},
       ""},
      {R"(view::surfaces "function" "x[1]" "" "" "" "" "" "" "" "red" "1")",
       false,
       {},
       ""},
      {R"(view::surfaces  "function")", false, {}, ""},
      {R"(view::surfaces "a)", false, {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // For accepted rows, word holds the still-escaped colour, message or surface list, and
    // unescape_tcl must give the expected text. For the surfaces row the word keeps the leading
    // blank and the quotes. A text item's word is its colour, not its -text.
    const auto read = read_downstream_line(row.line);
    ASSERT_EQ(read.has_value(), row.read);
    if (!read) continue;
    EXPECT_EQ(read->kind, row.kind);
    EXPECT_EQ(unescape_tcl(read->word), row.text);
  }
  const auto long_number =
      read_downstream_line(item + "-12345678901234567890.000000 -fill blue");
  ASSERT_TRUE(long_number.has_value());
  // The 20-digit coordinate must equal the double of the same literal, so the reading beyond the
  // fast path rounds the same way.
  EXPECT_EQ(long_number->coords[3], -12345678901234567890.0);
  const auto text = read_downstream_line(
      ".canvas create text -1.500000 2.000000 -text x -fill blue");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->coords[0], -1.5);
  EXPECT_EQ(text->coords[1], 2.0);
  EXPECT_EQ(text->text, "x");
  // With no -anchor option, anchor is empty.
  EXPECT_EQ(text->anchor, "");
  // Every name in protocol::text_anchor_names is accepted. The -text value "-0.5" stays text even
  // though it starts with a minus. word keeps the escape in "\$c", while anchor holds the bare
  // name.
  for (std::string_view anchor : protocol::text_anchor_names) {
    SCOPED_TRACE(anchor);
    const std::string line =
        ".canvas create text 3.000000 -4.000000 -text -0.5 -fill \\$c "
        "-anchor " +
        std::string(anchor);
    const auto anchored = read_downstream_line(line);
    ASSERT_TRUE(anchored.has_value());
    EXPECT_EQ(anchored->coords[0], 3.0);
    EXPECT_EQ(anchored->coords[1], -4.0);
    EXPECT_EQ(anchored->text, "-0.5");
    EXPECT_EQ(anchored->word, "\\$c");
    EXPECT_EQ(anchored->anchor, anchor);
  }
}

}  // namespace
