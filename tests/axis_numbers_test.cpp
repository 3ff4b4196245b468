#include "draw/axis_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/item_line.h"
#include "support/stream_capture.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The axis chain of a domain, as the engine builds it.
AxisPoints chain(double minx, double maxx, double miny, double maxy) {
  AxisPoints points{};
  points[0].x = minx;
  points[1].x = maxx;
  points[3].y = maxy;
  points[4].y = miny;
  points[6].z = 5;
  points[7].z = -5;
  return points;
}

std::vector<double> values_of(const AxisTicks& ticks) {
  return {ticks.values.begin(), ticks.values.begin() + ticks.count};
}

double step_of(const AxisTicks& ticks) {
  return ticks.mantissa * std::pow(10.0, ticks.exponent);
}

// How far outside a range a tick may lie: rounding in the last digits.
double slack_of(double lo, double hi, double step) {
  return 1e-9 * step + 1e-14 * std::max(std::fabs(lo), std::fabs(hi));
}

// How many multiples of step lie in [lo, hi], counted one by one from below.
int multiples_in(double lo, double hi, double step) {
  const double slack = slack_of(lo, hi, step);
  int count = 0;
  for (double k = std::ceil(lo / step) - 1; k * step <= hi + slack; ++k) {
    if (k * step >= lo - slack) ++count;
  }
  return count;
}

// What every good range's ticks must be: 3 to 11 multiples of a round step,
// in order, every one of the range's multiples and nothing outside it, and
// the next smaller round step would leave more than seven.
void expect_round_ticks(double a, double b, const AxisTicks& ticks) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  ASSERT_GE(ticks.count, 3);
  ASSERT_LE(ticks.count, tick_capacity);
  ASSERT_TRUE(ticks.mantissa == 1 || ticks.mantissa == 2 ||
              ticks.mantissa == 5);
  const double step = step_of(ticks);
  const double slack = slack_of(lo, hi, step);
  const auto values = values_of(ticks);
  EXPECT_GE(values.front(), lo - slack);
  EXPECT_LE(values.back(), hi + slack);
  EXPECT_LT(values.front() - step, lo);  // none missing below
  EXPECT_GT(values.back() + step, hi);   // nor above
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double k = std::round(values[i] / step);
    EXPECT_NEAR(values[i], k * step, slack);
    if (i > 0) {
      EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9 * step);
    }
  }
  EXPECT_EQ(ticks.count, multiples_in(lo, hi, step));
  const double smaller = ticks.mantissa == 5 ? 0.4 * step : 0.5 * step;
  EXPECT_GT(multiples_in(lo, hi, smaller), most_ticks_wanted);
}

struct TicksCase {
  const char* name;
  double a, b;
  std::vector<double> expected;
};

const TicksCase ticks_cases[] = {
    {"start domain", -3.14, 3.14, {-3, -2, -1, 0, 1, 2, 3}},
    {"domain not around 0", 2, 7.5, {2, 3, 4, 5, 6, 7}},
    {"either order", 7.5, 2, {2, 3, 4, 5, 6, 7}},
    {"large", -3e6, 1e7, {-2e6, 0, 2e6, 4e6, 6e6, 8e6, 1e7}},
    {"small", 1e-6, 5e-6, {1e-6, 2e-6, 3e-6, 4e-6, 5e-6}},
    {"ends a double cannot hold", 0.1, 0.3, {0.1, 0.15, 0.2, 0.25, 0.3}},
    {"z at exaggeration 3",
     -5.0 / 3,
     5.0 / 3,
     {-1.5, -1, -0.5, 0, 0.5, 1, 1.5}},
    {"z at exaggeration -2", 5.0 / -2, -5.0 / -2, {-2, -1, 0, 1, 2}},
    {"far from 0",
     1000,
     1000.001,
     {1000, 1000.0002, 1000.0004, 1000.0006, 1000.0008, 1000.001}},
};

TEST(RoundTicks, RangesGetRoundStepsCoveringThem) {
  for (const TicksCase& row : ticks_cases) {
    SCOPED_TRACE(row.name);
    const AxisTicks ticks = round_ticks(row.a, row.b);
    expect_round_ticks(row.a, row.b, ticks);
    const auto values = values_of(ticks);
    ASSERT_EQ(values.size(), row.expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_DOUBLE_EQ(values[i], row.expected[i]);
    }
  }
}

TEST(RoundTicks, RangesWithoutNumbers) {
  struct Row {
    const char* name;
    double a, b;
  };
  const Row rows[] = {
      {"exaggeration 0", -5.0 / 0.0, 5.0 / 0.0},
      {"one value", 2, 2},
      {"not a number", nan, 1},
      {"infinite end", 0, inf},
      {"wider than a double", -1e308, 1e308},
      {"too narrow for its place", 1e15, 1e15 + 1},
      {"too small for a step", 0, 1e-320},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(round_ticks(row.a, row.b).count, 0);
  }
}

// Many ranges of every size and place: always three to eleven ticks, all
// covering the range, each written so that it reads back as its value.
TEST(RoundTicks, EveryRangeGetsThreeToElevenTicks) {
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, power(random));
    const double a = unit(random) * scale, b = unit(random) * scale;
    if (a == b) continue;
    SCOPED_TRACE(testing::Message() << a << " " << b);
    const AxisTicks ticks = round_ticks(a, b);
    ASSERT_NO_FATAL_FAILURE(expect_round_ticks(a, b, ticks));
    // Up to 10^22 both the value and the text are the decimal k * step
    // rounded once; beyond, the power of ten is rounded too.
    const double error = std::abs(ticks.exponent) <= 22 ? 0 : 1e-15;
    for (double value : values_of(ticks)) {
      const std::string text(tick_text(value, ticks).view());
      ASSERT_NEAR(std::strtod(text.c_str(), nullptr), value,
                  error * std::fabs(value))
          << text;
    }
  }
}

TEST(TickText, WrittenAsAPersonWouldWriteThem) {
  struct Row {
    double a, b;
    int index;  // of the tick in the range's ticks
    const char* expected;
  };
  const Row rows[] = {
      {-5.0 / 3, 5.0 / 3, 4, "0.5"},
      {-5.0 / 3, 5.0 / 3, 0, "-1.5"},
      {-3.14, 3.14, 1, "-2"},
      {-3.14, 3.14, 3, "0"},
      {1e-6, 5e-6, 0, "1e-06"},
      {0.1, 0.3, 1, "0.15"},
      {0.1, 0.3, 4, "0.3"},
      {0, 500, 1, "100"},
      {0, 500, 5, "500"},
      {-3e6, 1e7, 0, "-2e+06"},
      {-3e6, 1e7, 6, "1e+07"},
      {1000, 1000.001, 1, "1000.0002"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    const AxisTicks ticks = round_ticks(row.a, row.b);
    ASSERT_LT(row.index, ticks.count);
    EXPECT_EQ(
        tick_text(ticks.values[static_cast<std::size_t>(row.index)], ticks)
            .view(),
        row.expected);
  }
  EXPECT_EQ(tick_text(-0.0, round_ticks(-1, 1)).view(), "0");
}

// An axis's ticks by its length on the canvas: the smallest round step that
// leaves 40 pixels between neighbours, and none on an axis shorter than its
// widest number.
TEST(CanvasTicks, SpacedByTheAxisLengthOnTheCanvas) {
  struct Row {
    const char* name;
    double a, b, length;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"long enough for every round tick",
       -3.14,
       3.14,
       300,
       {-3, -2, -1, 0, 1, 2, 3}},
      {"half as long", -3.14, 3.14, 157, {-2, 0, 2}},
      {"either order", 3.14, -3.14, 157, {-2, 0, 2}},
      {"31 pixels: room for one", -3.14, 3.14, 31, {0}},
      {"z at exaggeration 3",
       -5.0 / 3,
       5.0 / 3,
       300,
       {-1.5, -1, -0.5, 0, 0.5, 1, 1.5}},
      {"z at exaggeration 3, shorter", -5.0 / 3, 5.0 / 3, 160, {-1, 0, 1}},
      {"around 0, numbers two steps apart", -5.0 / 3, 5.0 / 3, 110, {-1, 0, 1}},
      {"a single number", 2, 7.5, 40, {5}},
      {"one step beyond the range", 2, 7.5, 20, {}},
      {"numbers fit", 1000, 1000.001, 100, {1000, 1000.0005, 1000.001}},
      {"numbers wider than the axis", 1000, 1000.001, 60, {}},
      {"seen end-on", -3.14, 3.14, 0, {}},
      {"shorter than a number", -3.14, 3.14, 8, {}},
      {"length not a number", -3.14, 3.14, nan, {}},
      {"infinite length", -3.14, 3.14, inf, {}},
      {"widest range", -1e308, 1e308, 300, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto values = values_of(canvas_ticks(row.a, row.b, row.length));
    ASSERT_EQ(values.size(), row.expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_DOUBLE_EQ(values[i], row.expected[i]);
    }
  }
}

// Any range at any length: at most seven ticks, and neighbouring numbers
// (ticks but 0) at least 40 pixels apart.
TEST(CanvasTicks, NeighboursNeverCloserThanTheSpacing) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> pixels(0, 1000);
  std::uniform_int_distribution<int> power(-20, 20);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, power(random));
    const double a = unit(random) * scale, b = unit(random) * scale;
    const double length = pixels(random);
    if (a == b) continue;
    SCOPED_TRACE(testing::Message() << a << " " << b << " " << length);
    const AxisTicks ticks = canvas_ticks(a, b, length);
    ASSERT_LE(ticks.count, most_ticks_wanted);
    std::vector<double> numbers;
    for (double value : values_of(ticks)) {
      if (value != 0) numbers.push_back(value);
    }
    for (std::size_t k = 1; k < numbers.size(); ++k) {
      EXPECT_GE((numbers[k] - numbers[k - 1]) * length / std::fabs(b - a),
                least_number_spacing * (1 - 1e-9));
    }
  }
}

TEST(AxisEnds, EachAxisRunsToItsPositiveEnd) {
  const AxisPoints points = chain(7.5, 2, 4, -1);
  const auto ends = axis_ends(points, -2);
  EXPECT_EQ(ends[0].from_point, 1);
  EXPECT_EQ(ends[0].to_point, 0);
  EXPECT_EQ(ends[0].to_value, 7.5);
  EXPECT_EQ(ends[1].from_point, 3);
  EXPECT_EQ(ends[1].to_point, 4);
  EXPECT_EQ(ends[1].to_value, 4);
  // z's positive end is the one drawn at +5, whatever it stands for.
  EXPECT_EQ(ends[2].to_point, 6);
  EXPECT_EQ(ends[2].to_value, -2.5);
  EXPECT_EQ(ends[2].from_value, 2.5);
}

// What draw_axis_numbers wrote, read back line by line.
std::vector<DownstreamLine> read_lines(const std::string& text,
                                       std::vector<std::string>& storage) {
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) storage.push_back(line);
  std::vector<DownstreamLine> lines;
  for (const std::string& line : storage) {
    const auto read = read_downstream_line(line);
    EXPECT_TRUE(read.has_value()) << line;
    if (read) lines.push_back(*read);
  }
  return lines;
}

struct CanvasXY {
  double x, y;
};

CanvasXY on_canvas(const View& view, const SamplePoint& point) {
  const PlanePoint p = project(view.rotation, point);
  return {view.canvas.x(p), view.canvas.y(p)};
}

double distance(const CanvasXY& a, double x, double y) {
  return std::hypot(a.x - x, a.y - y);
}

// A text item's box as the canvas's default font draws it, placed by its
// anchor: a compass letter names the side of the box at the item's point.
TextBox box_of(const DownstreamLine& text) {
  const std::string_view anchor = text.anchor;
  const double width =
      static_cast<double>(unescape_tcl(text.text).size()) * text_char_width;
  double fx = 0.5, fy = 0.5;
  if (!anchor.empty() && anchor != "center") {
    if (anchor.find('w') != std::string_view::npos) fx = 0;
    if (anchor.find('e') != std::string_view::npos) fx = 1;
    if (anchor.find('n') != std::string_view::npos) fy = 0;
    if (anchor.find('s') != std::string_view::npos) fy = 1;
  }
  const double left = text.coords[0] - fx * width;
  const double top = text.coords[1] - fy * text_line_height;
  return {left, top, left + width, top + text_line_height};
}

struct DrawCase {
  const char* name;
  double xrot, yrot, zrot;
  double minx, maxx, miny, maxy, exag;
};

const DrawCase draw_cases[] = {
    {"start view", 0.392, 0.196, 0.196, -3.14, 3.14, -3.14, 3.14, 3},
    {"turned, domain off 0", 2.1, -0.7, 4.0, 2, 7.5, -3e6, 1e7, -2},
    {"reversed domain", -1.2, 0.5, 0.3, 7.5, 2, 1e-6, 5e-6, 0.5},
    {"x seen end-on", 0, 1.5707963267948966, 0, -3.14, 3.14, 0, 5, 3},
    {"flat z", 0.7, 0.2, -0.4, -1, 1, -1, 1, 0},
};

// Every tick of each axis, but 0, as a mark across the axis and then its
// number beside it; then the axis's name beyond its positive end.
TEST(DrawAxisNumbers, TicksAndNamesSitOnTheProjectedAxes) {
  const std::string colour = "#40[a]";
  for (const DrawCase& row : draw_cases) {
    SCOPED_TRACE(row.name);
    const View view = make_view(row.xrot, row.yrot, row.zrot, 25, 160, 140, 10);
    const AxisPoints points = chain(row.minx, row.maxx, row.miny, row.maxy);
    AxisProjected projected{};
    for (std::size_t i = 0; i < points.size(); ++i) {
      projected[i] = project(view.rotation, points[i]);
    }
    FileStream out(std::tmpfile());
    ASSERT_TRUE(out);
    draw_axis_numbers(points, projected, row.exag, view, {}, out.get(),
                      colour.c_str());
    std::vector<std::string> storage;
    const auto lines = read_lines(contents(out.get()), storage);
    std::size_t at = 0;
    const auto next = [&]() -> const DownstreamLine* {
      return at < lines.size() ? &lines[at++] : nullptr;
    };
    struct Axis {
      double lo, hi;
      SamplePoint unit, from, positive_end;
      const char* name;
    };
    const double z_end = 5.0 / row.exag;
    const Axis axes[] = {
        {row.minx,
         row.maxx,
         {1, 0, 0},
         {std::min(row.minx, row.maxx), 0, 0},
         {std::max(row.minx, row.maxx), 0, 0},
         "x"},
        {row.miny,
         row.maxy,
         {0, 1, 0},
         {0, std::min(row.miny, row.maxy), 0},
         {0, std::max(row.miny, row.maxy), 0},
         "y"},
        {-z_end, z_end, {0, 0, row.exag}, {0, 0, -5}, {0, 0, 5}, "z"}};
    for (const Axis& axis : axes) {
      SCOPED_TRACE(axis.name);
      const CanvasXY axis_from = on_canvas(view, axis.from);
      const CanvasXY axis_to = on_canvas(view, axis.positive_end);
      const double length =
          std::hypot(axis_to.x - axis_from.x, axis_to.y - axis_from.y);
      const AxisTicks ticks = canvas_ticks(axis.lo, axis.hi, length);
      CanvasXY side{0, 0};  // the first number's side of the axis
      for (double value : values_of(ticks)) {
        if (value == 0) continue;
        SCOPED_TRACE(value);
        const SamplePoint tick{value * axis.unit.x, value * axis.unit.y,
                               value * axis.unit.z};
        const CanvasXY expected = on_canvas(view, tick);
        const DownstreamLine* mark = next();
        ASSERT_TRUE(mark);
        ASSERT_EQ(mark->kind, DownstreamKind::line_item);
        const auto& c = mark->coords;
        EXPECT_NEAR(distance(expected, (c[0] + c[2]) / 2, (c[1] + c[3]) / 2), 0,
                    1e-5);
        EXPECT_NEAR(std::hypot(c[2] - c[0], c[3] - c[1]), 2 * tick_half_length,
                    1e-5);
        // Across the axis: the mark's direction is the axis's normal.
        const CanvasXY normal{(c[2] - c[0]) / (2 * tick_half_length),
                              (c[3] - c[1]) / (2 * tick_half_length)};
        EXPECT_NEAR(normal.x * (axis_to.x - axis_from.x) / length +
                        normal.y * (axis_to.y - axis_from.y) / length,
                    0, 1e-5);
        EXPECT_EQ(unescape_tcl(mark->word), colour);
        // The number, unless it gave way to a name or an earlier number.
        if (at == lines.size() || lines[at].kind != DownstreamKind::text_item ||
            lines[at].text == axis.name) {
          continue;
        }
        const DownstreamLine* number = next();
        EXPECT_EQ(number->text, tick_text(value, ticks).view());
        EXPECT_EQ(unescape_tcl(number->word), colour);
        // Its box lies beyond the mark's end, its nearest point number_gap
        // from the axis line, on one side for every tick.
        const TextBox box = box_of(*number);
        double nearest = inf;
        for (double x : {box.left, box.right}) {
          for (double y : {box.top, box.bottom}) {
            nearest = std::min(nearest, (x - expected.x) * normal.x +
                                            (y - expected.y) * normal.y);
          }
        }
        if (side.x == 0 && side.y == 0) side = normal;
        const double sign = side.x * normal.x + side.y * normal.y;
        EXPECT_NEAR(std::fabs(sign), 1, 1e-5);
        EXPECT_GT(sign, 0);
        EXPECT_NEAR(nearest, number_gap, 1e-5);
        EXPECT_LE(distance(expected, number->coords[0], number->coords[1]),
                  number_gap + (box.right - box.left) / 2);
      }
      const DownstreamLine* name = next();
      ASSERT_TRUE(name);
      ASSERT_EQ(name->kind, DownstreamKind::text_item);
      EXPECT_EQ(name->text, axis.name);
      EXPECT_EQ(name->anchor, "");  // centred
      EXPECT_EQ(unescape_tcl(name->word), colour);
      const double off = distance(on_canvas(view, axis.positive_end),
                                  name->coords[0], name->coords[1]);
      EXPECT_NEAR(off, name_distance, 1e-5);
    }
    EXPECT_EQ(at, lines.size());
  }
}

// The chain's projection is whatever the pass holds, even from an older
// view: the numbers follow the drawn axes, not the view's rotation.
TEST(DrawAxisNumbers, FollowTheStoredProjection) {
  const View view = make_view(0.3, 0.2, 0.1, 30, 150, 150, 10);
  const AxisPoints points = chain(0, 10, 0, 10);
  AxisProjected projected{};
  projected[1] = {5, 0};  // x = 10, drawn at u = 5
  FileStream out(std::tmpfile());
  ASSERT_TRUE(out);
  draw_axis_numbers(points, projected, 1, view, {}, out.get(), "grey");
  std::vector<std::string> storage;
  const auto lines = read_lines(contents(out.get()), storage);
  ASSERT_FALSE(lines.empty());
  // x runs 150 units on the canvas: ticks 5 apart. x = 5 first: its mark
  // centred at u = 2.5, on the canvas 75 units right.
  const auto& c = lines[0].coords;
  EXPECT_NEAR((c[0] + c[2]) / 2, 225, 1e-9);
  EXPECT_NEAR((c[1] + c[3]) / 2, 150, 1e-9);
  EXPECT_EQ(lines[1].text, "5");
}

// A number's anchor is the side or corner of its box that faces its axis:
// below a level axis "n", left of an upright one "e", down and left of one
// falling to the right "ne", up and left of one rising to the right "se".
TEST(DrawAxisNumbers, NumbersAreAnchoredOnTheSideFacingTheirAxis) {
  struct Row {
    const char* name;
    double xrot, zrot;
    std::array<const char*, 3> anchors;  // x, y, z; nullptr: no numbers
  };
  const Row rows[] = {
      {"top view", 0, 0, {"n", "e", nullptr}},
      {"top view and four presses of x+", 4 * 0.196, 0, {"n", "e", "e"}},
      {"top view turned about z", 0, 0.6, {"ne", "se", nullptr}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const View view = make_view(row.xrot, 0, row.zrot, 30, 150, 150, 10);
    const AxisPoints points = chain(-3.14, 3.14, -3.14, 3.14);
    AxisProjected projected{};
    for (std::size_t i = 0; i < points.size(); ++i) {
      projected[i] = project(view.rotation, points[i]);
    }
    FileStream out(std::tmpfile());
    ASSERT_TRUE(out);
    draw_axis_numbers(points, projected, 3, view, {}, out.get(), "grey");
    std::vector<std::string> storage;
    std::size_t axis = 0;
    std::array<int, 3> numbers{};
    for (const DownstreamLine& line :
         read_lines(contents(out.get()), storage)) {
      if (line.kind != DownstreamKind::text_item) continue;
      if (line.text == "x" || line.text == "y" || line.text == "z") {
        EXPECT_EQ(line.anchor, "");
        ++axis;
        continue;
      }
      ASSERT_LT(axis, 3u);
      SCOPED_TRACE(line.text);
      ASSERT_NE(row.anchors[axis], nullptr);
      EXPECT_EQ(line.anchor, row.anchors[axis]);
      ++numbers[axis];
    }
    EXPECT_EQ(axis, 3u);
    for (std::size_t a = 0; a < 3; ++a) {
      EXPECT_GE(numbers[a], row.anchors[a] != nullptr ? 2 : 0) << a;
    }
  }
}

// Whether the segment from a to b meets the closed box: the part of the
// segment left after clipping it to each of the box's four sides.
bool segment_meets_box(const CanvasXY& a, const CanvasXY& b,
                       const TextBox& box) {
  double enter = 0, leave = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const std::array<double, 4> toward{-dx, dx, -dy, dy};
  const std::array<double, 4> room{a.x - box.left, box.right - a.x,
                                   a.y - box.top, box.bottom - a.y};
  for (std::size_t side = 0; side < 4; ++side) {
    if (toward[side] == 0) {
      if (room[side] < 0) return false;
      continue;
    }
    const double t = room[side] / toward[side];
    if (toward[side] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return false;
  }
  return true;
}

bool boxes_share_area(const TextBox& a, const TextBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

// The GUI's views (a 300 by 300 canvas, the start domain and exaggeration,
// rotations in presses of 0.196): no number or name covers another, no
// number crosses its own axis line, and an axis carries no more numbers than
// fit 40 pixels apart, none when it is shorter than a number.
TEST(DrawAxisNumbers, NoTextCoversAnotherOrItsOwnAxis) {
  const TextBox box{0, 0, 10, 10};
  ASSERT_TRUE(segment_meets_box({-5, 5}, {15, 5}, box));
  ASSERT_TRUE(segment_meets_box({-5, -4}, {5, 6}, box));
  ASSERT_FALSE(segment_meets_box({-5, -4}, {3, -1}, box));
  ASSERT_FALSE(segment_meets_box({11, -5}, {11, 15}, box));

  constexpr double press = 0.196;
  struct Row {
    const char* name;
    double xrot, yrot, zrot, zoom;
  };
  const Row rows[] = {
      {"start view", 2 * press, press, press, 30},
      {"top view, z seen end-on", 0, 0, 0, 30},
      {"top view and four presses of x+", 4 * press, 0, 0, 30},
      {"zoom 5", 2 * press, press, press, 5},
      {"zoom 5, top view", 0, 0, 0, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const View view =
        make_view(row.xrot, row.yrot, row.zrot, row.zoom, 150, 150, 10);
    const AxisPoints points = chain(-3.14, 3.14, -3.14, 3.14);
    AxisProjected projected{};
    for (std::size_t i = 0; i < points.size(); ++i) {
      projected[i] = project(view.rotation, points[i]);
    }
    FileStream out(std::tmpfile());
    ASSERT_TRUE(out);
    draw_axis_numbers(points, projected, 3, view, {}, out.get(), "grey");
    std::vector<std::string> storage;
    const auto lines = read_lines(contents(out.get()), storage);

    // x from chain point 0 to 1, y from 4 to 3, z from 7 to 6.
    const auto drawn = [&](std::size_t point) {
      return on_canvas(view, points[point]);
    };
    const std::array<std::array<CanvasXY, 2>, 3> axes{
        {{drawn(0), drawn(1)}, {drawn(4), drawn(3)}, {drawn(7), drawn(6)}}};
    std::vector<TextBox> boxes;
    std::vector<std::string> texts;
    std::array<int, 3> numbers_on{};
    std::size_t axis = 0;  // each axis's numbers come before its name
    for (const DownstreamLine& line : lines) {
      if (line.kind != DownstreamKind::text_item) continue;
      const std::string text = unescape_tcl(line.text);
      boxes.push_back(box_of(line));
      texts.push_back(text);
      if (text == "x" || text == "y" || text == "z") {
        ASSERT_EQ(text, std::string(1, static_cast<char>('x' + axis)));
        ++axis;
        continue;
      }
      ASSERT_LT(axis, axes.size());
      ++numbers_on[axis];
      EXPECT_FALSE(
          segment_meets_box(axes[axis][0], axes[axis][1], boxes.back()))
          << text << " crosses its axis";
    }
    ASSERT_EQ(axis, 3u);  // every name shows
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(boxes_share_area(boxes[i], boxes[j]))
            << texts[i] << " and " << texts[j] << " overlap";
      }
    }
    for (std::size_t a = 0; a < axes.size(); ++a) {
      SCOPED_TRACE(a);
      const double length =
          std::hypot(axes[a][1].x - axes[a][0].x, axes[a][1].y - axes[a][0].y);
      const int fit = length < text_char_width
                          ? 0
                          : static_cast<int>(length / least_number_spacing) + 1;
      EXPECT_LE(numbers_on[a], fit) << "on an axis " << length << " long";
    }
  }
}

}  // namespace
