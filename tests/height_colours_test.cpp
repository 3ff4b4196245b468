// Colour by height: the table, and what a pass draws with it on.
#include "draw/height_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The colour of a "#rrggbb" word, or none when the word is not one.
bool read_rgb(std::string_view word, Rgb& rgb) {
  if (word.size() != 7 || word[0] != '#') return false;
  int channel[3];
  for (int k = 0; k < 3; ++k) {
    const int high = hex_digit(word[1 + 2 * k]);
    const int low = hex_digit(word[2 + 2 * k]);
    if (high < 0 || low < 0) return false;
    channel[k] = 16 * high + low;
  }
  rgb = {channel[0], channel[1], channel[2]};
  return true;
}

// WCAG 2 relative luminance of an sRGB colour.
double luminance(const Rgb& rgb) {
  auto linear = [](int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb.r) + 0.7152 * linear(rgb.g) +
         0.0722 * linear(rgb.b);
}

// CIE L* of an sRGB colour (D65 white): the lightness a viewer sees.
double lightness(const Rgb& rgb) {
  const double y = luminance(rgb);
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

// The WCAG 2 contrast ratio of two colours, 1 to 21.
double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<Rgb> table_colours() {
  std::vector<Rgb> colours;
  for (std::string_view word : height_colour_table) {
    Rgb rgb;
    EXPECT_TRUE(read_rgb(word, rgb)) << word;
    colours.push_back(rgb);
  }
  return colours;
}

TEST(HeightColours, TableRisesInLightnessFromBlueToYellow) {
  ASSERT_GE(height_colour_table.size(), 32u);
  const std::vector<Rgb> colours = table_colours();
  ASSERT_EQ(colours.size(), height_colour_table.size());
  for (std::size_t k = 1; k < colours.size(); ++k) {
    EXPECT_GT(lightness(colours[k]), lightness(colours[k - 1]))
        << height_colour_table[k];
  }
  const Rgb first = colours.front(), last = colours.back();
  // The ends are told apart by lightness as well as by hue.
  EXPECT_GT(lightness(last) - lightness(first), 20);
  EXPECT_GT(first.b, 2 * first.r);
  EXPECT_GT(first.b, first.g);
  EXPECT_GT(std::min(last.r, last.g), last.b + 64);
}

// No part of a coloured surface fades into the canvas, on the black it has
// at start or on a white one.
TEST(HeightColours, EveryColourStandsOutOnBlackAndOnWhite) {
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  ASSERT_NEAR(contrast(black, white), 21, 1e-9);
  const std::vector<Rgb> colours = table_colours();
  for (std::size_t k = 0; k < colours.size(); ++k) {
    SCOPED_TRACE(height_colour_table[k]);
    EXPECT_GE(contrast(colours[k], black), 3.0);
    EXPECT_GE(contrast(colours[k], white), 3.0);
  }
}

// A surface whose function rises evenly along x from low to high, over
// `samples` samples a side, held as the grid holds it: exag * f.
std::unique_ptr<SurfaceGrid> even_rise(double low, double high, double exag,
                                       int samples) {
  auto grid = std::make_unique<SurfaceGrid>();
  for (int i = 0; i < samples; ++i) {
    for (int j = 0; j < samples; ++j) {
      (*grid)[i][j].z = exag * (low + (high - low) * j / (samples - 1));
    }
  }
  return grid;
}

// The whole table is spread over the surface's range: its lowest segment
// takes the first colour, its highest the last, and a segment a quarter of
// the way up the colour a quarter of the way along.
TEST(HeightColours, IndexSpreadsTheTableOverTheRange) {
  struct Row {
    double low, high, exag;
  };
  const Row rows[] = {
      {10, 20, 1}, {-20, -10, 1}, {10, 20, -1}, {-2, 2, 3}, {10, 20, 0.5},
  };
  const auto words = std::make_unique<HeightColourWords>();
  constexpr int samples = 41;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.low) + ".." + std::to_string(row.high) +
                 " exag " + std::to_string(row.exag));
    const auto grid = even_rise(row.low, row.high, row.exag, samples);
    const HeightColouring colouring(*words, *grid, GridSize(samples), row.exag);
    const double range = row.high - row.low;
    const double half_step = 0.5 / (samples - 1);
    // A segment one sample step long, by the fraction of the way up where
    // its middle lies, and the index it takes, give or take `give` where
    // the middle lands on the edge between two colours.
    struct Segment {
      double middle;
      std::size_t index, give;
    };
    const Segment segments[] = {
        {half_step, 0, 0},       // the lowest
        {1 - half_step, 63, 0},  // the highest
        {0.25, 16, 1},          {0.5, 32, 1}, {0.75, 48, 1},
    };
    for (const Segment& segment : segments) {
      SCOPED_TRACE(segment.middle);
      const double f1 = row.low + (segment.middle - half_step) * range;
      const double f2 = row.low + (segment.middle + half_step) * range;
      const std::size_t index = colouring.index(row.exag * f1, row.exag * f2);
      EXPECT_GE(index + segment.give, segment.index);
      EXPECT_LE(index, segment.index + segment.give);
    }
  }
}

// The 'f' group of the start-up update with another function, exaggeration
// and resolution.
std::string function_group(const std::string& text, const std::string& exag,
                           const std::string& res) {
  return protocol::group_text(
      'f', {text, "-3.14", "3.14", "-3.14", "3.14", "blue", res, exag, "30.0",
            "0.392", "0.196", "0.196", "302x302+0+0"});
}

struct Item {
  DownstreamLine line;
  std::string colour;
};

// The last pass's items, each read back through the engine's one reader.
std::vector<Item> last_pass(const LoopRun& loop) {
  std::vector<Item> items;
  const auto passes = loop.passes();
  if (passes.empty()) return items;
  for (const std::string& text : passes.back()) {
    const auto read = read_downstream_line(text);
    EXPECT_TRUE(read.has_value()) << text;
    if (!read) continue;
    items.push_back({*read, unescape_tcl(read->word)});
  }
  return items;
}

std::size_t table_index(const std::string& colour) {
  return static_cast<std::size_t>(std::find(height_colour_table.begin(),
                                            height_colour_table.end(), colour) -
                                  height_colour_table.begin());
}

// The mean height of each mesh segment in the order the plain pass draws
// them, each with the sign of the exaggeration, so in the function's order.
std::vector<double> segment_values(const EngineState& state) {
  std::vector<double> values;
  const int n = state.res;
  const double sign = state.exag < 0 ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      for (const SurfaceGrid* grid : {&state.x_lines, &state.y_lines}) {
        const auto& row = (*grid)[static_cast<std::size_t>(i)];
        values.push_back(sign * (row[j].z + row[j + 1].z) / 2);
      }
    }
  }
  return values;
}

// Runs the commands after the start-up update, with colours by height on and
// without.
struct Pair {
  LoopRun coloured, plain;
  explicit Pair(const std::string& commands) {
    coloured.run(startup_update + commands + "C1\n");
    plain.run(startup_update + commands);
  }
};

// Only the mesh's colours differ: every item is where it was, of its kind.
void expect_same_but_colours(const std::vector<Item>& coloured,
                             const std::vector<Item>& plain,
                             std::size_t mesh_items) {
  ASSERT_EQ(coloured.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_EQ(coloured[k].line.kind, plain[k].line.kind);
    EXPECT_EQ(coloured[k].line.coords, plain[k].line.coords);
    if (k == 0 || k > mesh_items) {
      EXPECT_EQ(coloured[k].colour, plain[k].colour);
    } else {
      EXPECT_LT(table_index(coloured[k].colour), height_colour_table.size())
          << coloured[k].colour;
    }
  }
}

TEST(HeightColours, ColourOrdersWithTheFunctionsValue) {
  struct Row {
    std::string function, exag, res;
  };
  const Row rows[] = {
      {"xy+s", "3.0", "30"},
      {"x2^y2^+q", "0.5", "21"},
      {"x2^y2^+q", "-2", "21"},
      {"xy*", "1e-200", "12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function + " " + row.exag);
    Pair pair(function_group(row.function, row.exag, row.res));
    const auto coloured = last_pass(pair.coloured);
    const auto values = segment_values(*pair.coloured.state);
    expect_same_but_colours(coloured, last_pass(pair.plain), values.size());
    ASSERT_GT(coloured.size(), values.size());
    std::vector<std::pair<double, std::size_t>> by_value;
    for (std::size_t k = 0; k < values.size(); ++k) {
      by_value.emplace_back(values[k], table_index(coloured[k + 1].colour));
    }
    std::sort(by_value.begin(), by_value.end());
    for (std::size_t k = 1; k < by_value.size(); ++k) {
      ASSERT_LE(by_value[k - 1].second, by_value[k].second)
          << by_value[k - 1].first << " and " << by_value[k].first;
    }
    // The lowest and highest segments reach near the two ends.
    EXPECT_LE(by_value.front().second, 4u);
    EXPECT_GE(by_value.back().second, height_colour_table.size() - 5);
  }
}

TEST(HeightColours, NegativeExaggerationKeepsTheColourOfEachValue) {
  Pair up(function_group("xy+s", "3", "25"));
  Pair down(function_group("xy+s", "-3", "25"));
  const auto ups = last_pass(up.coloured), downs = last_pass(down.coloured);
  const std::size_t mesh = 2 * 25 * 24;
  ASSERT_EQ(ups.size(), downs.size());
  ASSERT_GT(ups.size(), mesh);
  for (std::size_t k = 1; k <= mesh; ++k) {
    const auto a = table_index(ups[k].colour), b = table_index(downs[k].colour);
    // Equal but where the mean falls at a step's edge.
    EXPECT_LE(std::max(a, b) - std::min(a, b), 1u) << k;
  }
}

TEST(HeightColours, FlatSurfaceTakesTheMiddleColour) {
  const std::string flat[] = {function_group("xy+s", "0", "15"),
                              function_group("x0*", "3", "15")};
  for (const std::string& commands : flat) {
    SCOPED_TRACE(commands);
    Pair pair(commands);
    const auto coloured = last_pass(pair.coloured);
    const std::size_t mesh = 2 * 15 * 14;
    expect_same_but_colours(coloured, last_pass(pair.plain), mesh);
    for (std::size_t k = 1; k <= mesh; ++k) {
      ASSERT_EQ(coloured[k].colour,
                height_colour_table[height_colour_count / 2]);
    }
  }
}

// Switched off again, or with nothing to colour, a pass is the plain one to
// the byte.
TEST(HeightColours, OffOrNoSurfaceDrawsThePlainPass) {
  const std::string rows[][2] = {
      {"C1\nC0\n", ""},
      {"H1\nC1\nx-1.1\nC0\n", "H1\nx-1.1\n"},
      {"g\nC1\n", "g\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    LoopRun switched, plain;
    switched.run(startup_update + row[0]);
    plain.run(startup_update + row[1]);
    EXPECT_EQ(switched.passes().back(), plain.passes().back());
  }
}

// Distance of p from the segment a-b, and whether it falls between the ends.
bool on_segment(double px, double py, const DownstreamLine& segment) {
  const auto& c = segment.coords;
  const double dx = c[2] - c[0], dy = c[3] - c[1];
  const double length = std::hypot(dx, dy);
  const double tolerance = 1e-4;
  if (length < tolerance) return std::hypot(px - c[0], py - c[1]) < tolerance;
  const double along = ((px - c[0]) * dx + (py - c[1]) * dy) / length;
  const double across = ((px - c[0]) * dy - (py - c[1]) * dx) / length;
  return std::abs(across) < tolerance && along > -tolerance &&
         along < length + tolerance;
}

// With hidden lines, each visible piece keeps the colour of the segment it
// is part of, and everything stays where the plain hidden pass puts it.
TEST(HeightColours, HiddenPiecesKeepTheirSegmentsColour) {
  const std::string turned = function_group("xy+s", "3", "20") + "x-1.1\n";
  Pair whole(turned);
  Pair hidden("H1\n" + turned);
  const auto segments = last_pass(whole.coloured);
  const auto pieces = last_pass(hidden.coloured);
  const auto plain_pieces = last_pass(hidden.plain);
  const std::size_t mesh = 2 * 20 * 19;
  ASSERT_GT(segments.size(), mesh);
  // The mesh's pieces come first, in the surface's colour.
  const std::size_t mesh_pieces = static_cast<std::size_t>(
      std::count_if(plain_pieces.begin(), plain_pieces.end(),
                    [](const Item& item) { return item.colour == "blue"; }));
  ASSERT_LT(mesh_pieces, mesh);  // the turned waves do hide something
  expect_same_but_colours(pieces, plain_pieces, mesh_pieces);
  std::size_t s = 1;
  for (std::size_t k = 1; k <= mesh_pieces; ++k) {
    const auto& c = pieces[k].line.coords;
    while (s <= mesh && !(on_segment(c[0], c[1], segments[s].line) &&
                          on_segment(c[2], c[3], segments[s].line))) {
      ++s;
    }
    ASSERT_LE(s, mesh) << "piece " << k << " lies on no later segment";
    EXPECT_EQ(pieces[k].colour, segments[s].colour) << k;
  }
}

}  // namespace
