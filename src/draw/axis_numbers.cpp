// Numbers on the axes: round tick values, their text, and their items.
#include "draw/axis_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

#include "protocol/downstream.h"

namespace {

// The steps tried: mantissas 1, 2 and 5 over four decades, from below
// range / 80 (which leaves more than seven ticks) to beyond range / 6 (which
// leaves at most seven).
constexpr std::array<int, 3> mantissas{1, 2, 5};
constexpr int steps_tried = 12;

// Beyond this many steps from 0, neighbouring ticks would differ only in
// digits that a double does not keep.
constexpr double farthest_tick = 1e12;

// Powers of ten below about 1e-307 or above 1e308 are not normal doubles.
constexpr int least_exponent = -307, greatest_exponent = 307;

// 10^n for 0 <= n: exact up to 10^22, the largest power a double holds
// exactly.
double power_of_ten(int n) {
  if (n > 22) return std::pow(10.0, n);
  double power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  return power;
}

// m * k * 10^exponent rounded once: a tenth is divided by ten, not multiplied
// by an inexact 0.1, so that 3 steps of 0.1 read 0.3.
double scaled(double units, int exponent) {
  return exponent >= 0 ? units * power_of_ten(exponent)
                       : units / power_of_ten(-exponent);
}

// k of the lowest and the highest tick of a step.
struct TickSpan {
  double first = 0, last = 0;
  double count() const { return last - first + 1; }
};

// The quotients are near the ends' k; each end is then set by comparing
// tick values themselves, so that a range ending at a round value that a
// double cannot hold (0.3) keeps the tick there.
TickSpan ticks_of_step(double lo, double hi, int mantissa, int exponent) {
  const double step = scaled(mantissa, exponent);
  const auto value = [&](double k) { return scaled(k * mantissa, exponent); };
  TickSpan span{std::ceil(lo / step), std::floor(hi / step)};
  if (value(span.first - 1) >= lo) {
    span.first -= 1;
  } else if (value(span.first) < lo) {
    span.first += 1;
  }
  if (value(span.last + 1) <= hi) {
    span.last += 1;
  } else if (value(span.last) > hi) {
    span.last -= 1;
  }
  return span;
}

struct CanvasPoint {
  double x = 0, y = 0;
};

CanvasPoint on_canvas(const CanvasMapping& canvas, const PlanePoint& p) {
  return {canvas.x(p), canvas.y(p)};
}

PlanePoint between(const PlanePoint& a, const PlanePoint& b, double t) {
  return {a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
}

SamplePoint between(const SamplePoint& a, const SamplePoint& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Below this length on the canvas an axis is seen end-on: it has no
// direction, and its name takes a fixed diagonal offset (it has no numbers:
// canvas_ticks gives none to an axis shorter than a number).
constexpr double least_axis_length = 1e-6;
constexpr double diagonal = 0.70710678118654752;  // sqrt(1/2)

// An axis as drawn on the canvas: a unit vector toward its positive end and
// the unit normal on the side its numbers go, below and to the left.
struct CanvasAxis {
  CanvasPoint along{diagonal, -diagonal};
  CanvasPoint normal{-diagonal, diagonal};
};

CanvasAxis canvas_axis(const CanvasPoint& from, const CanvasPoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  CanvasAxis axis;
  if (!(length >= least_axis_length) || !std::isfinite(length)) return axis;
  axis.along = {dx / length, dy / length};
  axis.normal = {-axis.along.y, axis.along.x};
  if (axis.normal.y - axis.normal.x < 0) {
    axis.normal = {-axis.normal.x, -axis.normal.y};
  }
  return axis;
}

using protocol::TextAnchor;

// The anchor whose box lies on the side a normal points to: the box's side
// (or corner) that faces back against the normal, in eight sectors of the
// normal's direction on the canvas (y grows downward).
TextAnchor anchor_facing(const CanvasPoint& normal) {
  constexpr std::array<TextAnchor, 8> facing{
      TextAnchor::w, TextAnchor::nw, TextAnchor::n, TextAnchor::ne,
      TextAnchor::e, TextAnchor::se, TextAnchor::s, TextAnchor::sw};
  const long sector =
      std::lround(std::atan2(normal.y, normal.x) / (std::numbers::pi / 4));
  return facing[static_cast<std::size_t>(((sector % 8) + 8) % 8)];
}

// Fractions of a box's width and height from its left and top edges to the
// point of each anchor.
CanvasPoint anchor_fractions(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::n:
      return {0.5, 0};
    case TextAnchor::ne:
      return {1, 0};
    case TextAnchor::e:
      return {1, 0.5};
    case TextAnchor::se:
      return {1, 1};
    case TextAnchor::s:
      return {0.5, 1};
    case TextAnchor::sw:
      return {0, 1};
    case TextAnchor::w:
      return {0, 0.5};
    case TextAnchor::nw:
      return {0, 0};
    case TextAnchor::center:
      break;
  }
  return {0.5, 0.5};
}

double text_width(std::size_t chars) {
  return static_cast<double>(chars) * text_char_width;
}

// One text placed: where it goes, how it is anchored and the box it takes.
struct PlacedText {
  CanvasPoint at;
  TextAnchor anchor = TextAnchor::center;
  TextBox box;
};

// A number at tick point c: anchored against the normal, and moved out
// along it until the nearest point of its box lies number_gap from the axis
// line through c.
PlacedText place_number(const CanvasPoint& c, const CanvasPoint& normal,
                        std::size_t chars) {
  const TextAnchor anchor = anchor_facing(normal);
  const CanvasPoint f = anchor_fractions(anchor);
  const double width = text_width(chars), height = text_line_height;
  // The least reach along the normal of the box's corners from its anchor
  // point (at most 0, as the anchor point lies on the box).
  double least = 0;
  for (double cx : {-f.x * width, (1 - f.x) * width}) {
    for (double cy : {-f.y * height, (1 - f.y) * height}) {
      least = std::min(least, cx * normal.x + cy * normal.y);
    }
  }
  const double out = number_gap - least;
  PlacedText text;
  text.at = {c.x + out * normal.x, c.y + out * normal.y};
  text.anchor = anchor;
  text.box = text_box(text.at.x, text.at.y, anchor, chars);
  return text;
}

// The boxes taken so far: the names first, then each number kept.
class TakenBoxes {
 public:
  bool overlaps(const TextBox& box) const {
    return std::any_of(
        boxes_.begin(), boxes_.begin() + count_,
        [&](const TextBox& kept) { return boxes_overlap(kept, box); });
  }
  void take(const TextBox& box) {
    if (count_ < static_cast<std::ptrdiff_t>(boxes_.size())) {
      boxes_[static_cast<std::size_t>(count_++)] = box;
    }
  }

 private:
  // Three names and the numbers of three axes.
  std::array<TextBox, 3 + 3 * tick_capacity> boxes_{};
  std::ptrdiff_t count_ = 0;
};

// Whether two neighbouring ticks both get a number (neither is 0).
bool has_neighbouring_numbers(const AxisTicks& ticks) {
  for (int i = 0; i + 1 < ticks.count; ++i) {
    if (ticks.values[static_cast<std::size_t>(i)] != 0 &&
        ticks.values[static_cast<std::size_t>(i) + 1] != 0) {
      return true;
    }
  }
  return false;
}

// Writes the marks, numbers and names of the axes.
class AxisWriter {
 public:
  AxisWriter(const AxisPoints& points, const AxisProjected& projected,
             const View& view, HidingSurfaces hiding, std::FILE* out,
             const EscapedColour& colour)
      : points_(points),
        projected_(projected),
        view_(view),
        hiding_(hiding),
        out_(out),
        colour_(colour) {}

  // Where an axis's name goes, if it shows: centred beyond the positive
  // end, clear of the names placed before it.
  std::optional<PlacedText> place_name(const AxisEnds& ends,
                                       std::string_view name) {
    const PlanePoint& to = projected_[index(ends.to_point)];
    if (hidden(to, points_[index(ends.to_point)])) return std::nullopt;
    const CanvasAxis axis = canvas_axis(ends);
    const CanvasPoint end = on_canvas(view_.canvas, to);
    PlacedText text;
    text.at = {end.x + name_distance * axis.along.x,
               end.y + name_distance * axis.along.y};
    text.box = text_box(text.at.x, text.at.y, TextAnchor::center, name.size());
    if (taken_.overlaps(text.box)) return std::nullopt;
    taken_.take(text.box);
    return text;
  }

  void write_ticks(const AxisEnds& ends) {
    const PlanePoint& from = projected_[index(ends.from_point)];
    const PlanePoint& to = projected_[index(ends.to_point)];
    const CanvasPoint from_c = on_canvas(view_.canvas, from);
    const CanvasPoint to_c = on_canvas(view_.canvas, to);
    const CanvasAxis axis = canvas_axis(ends);
    const AxisTicks ticks =
        canvas_ticks(ends.from_value, ends.to_value,
                     std::hypot(to_c.x - from_c.x, to_c.y - from_c.y));
    const double span = ends.to_value - ends.from_value;
    for (int i = 0; i < ticks.count; ++i) {
      const double value = ticks.values[static_cast<std::size_t>(i)];
      // Where the axes meet, three numbers would crowd one spot.
      if (value == 0) continue;
      const double t = (value - ends.from_value) / span;
      const PlanePoint p = between(from, to, t);
      if (hidden(p, between(points_[index(ends.from_point)],
                            points_[index(ends.to_point)], t))) {
        continue;
      }
      const CanvasPoint c = on_canvas(view_.canvas, p);
      const CanvasPoint& n = axis.normal;
      write_line_item(
          out_, c.x - tick_half_length * n.x, c.y - tick_half_length * n.y,
          c.x + tick_half_length * n.x, c.y + tick_half_length * n.y, colour_);
      const TickText text = tick_text(value, ticks);
      const PlacedText number = place_number(c, n, text.length);
      if (taken_.overlaps(number.box)) continue;
      taken_.take(number.box);
      write_text_item(out_, number.at.x, number.at.y, text.view(), colour_,
                      number.anchor);
    }
  }

  void write_name(const PlacedText& text, std::string_view name) {
    write_text_item(out_, text.at.x, text.at.y, name, colour_);
  }

 private:
  static std::size_t index(int point) {
    return static_cast<std::size_t>(point);
  }

  CanvasAxis canvas_axis(const AxisEnds& ends) const {
    return ::canvas_axis(
        on_canvas(view_.canvas, projected_[index(ends.from_point)]),
        on_canvas(view_.canvas, projected_[index(ends.to_point)]));
  }

  bool hidden(const PlanePoint& p, const SamplePoint& point) const {
    const SpacePoint at{p.u, p.v, depth(view_.rotation, point)};
    for (const HiddenLineIndex* index : hiding_) {
      if (point_hidden(*index, at)) return true;
    }
    return false;
  }

  const AxisPoints& points_;
  const AxisProjected& projected_;
  const View& view_;
  HidingSurfaces hiding_;
  std::FILE* out_;
  const EscapedColour& colour_;
  TakenBoxes taken_;
};

}  // namespace

AxisTicks round_ticks(double a, double b, double least_step) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double range = hi - lo;
  if (!std::isfinite(range) || !(range > 0)) return {};
  if (!(least_step < std::numeric_limits<double>::infinity())) return {};
  // A step of a tenth of range / 8 leaves more than seven ticks; from there
  // the steps only grow. A least step starts them at its power of ten.
  int start = static_cast<int>(std::floor(std::log10(range / 8))) - 1;
  if (least_step > 0 && std::isnormal(least_step)) {
    start =
        std::max(start, static_cast<int>(std::floor(std::log10(least_step))));
  }
  if (start < least_exponent) return {};
  for (int i = 0; i < steps_tried; ++i) {
    const int exponent = start + i / 3;
    if (exponent > greatest_exponent) return {};
    const int mantissa = mantissas[static_cast<std::size_t>(i % 3)];
    if (scaled(mantissa, exponent) < least_step) continue;
    const TickSpan span = ticks_of_step(lo, hi, mantissa, exponent);
    if (!(span.count() <= most_ticks_wanted)) continue;
    if (!(std::fabs(span.first) <= farthest_tick &&
          std::fabs(span.last) <= farthest_tick)) {
      return {};
    }
    AxisTicks ticks;
    ticks.mantissa = mantissa;
    ticks.exponent = exponent;
    const auto first = static_cast<std::int64_t>(span.first);
    const auto last = static_cast<std::int64_t>(span.last);
    for (std::int64_t k = first; k <= last && ticks.count < tick_capacity;
         ++k) {
      ticks.values[static_cast<std::size_t>(ticks.count++)] =
          scaled(static_cast<double>(k * mantissa), exponent);
    }
    return ticks;
  }
  return {};
}

TickText tick_text(double value, const AxisTicks& ticks) {
  TickText text;
  // Enough digits to reach the step's place in the largest tick; "%g"'s six
  // when fewer do, so that 100 and 2000 are not written 1e+02 and 2e+03.
  double largest = 0;
  for (int i = 0; i < ticks.count; ++i) {
    largest =
        std::max(largest, std::fabs(ticks.values[static_cast<std::size_t>(i)]));
  }
  int digits = 6;
  if (largest > 0) {
    const int place = static_cast<int>(std::floor(std::log10(largest)));
    digits = std::clamp(place - ticks.exponent + 1, 6, 17);
  }
  // Adding 0 turns -0 into 0.
  const int written = std::snprintf(text.chars.data(), text.chars.size(),
                                    "%.*g", digits, value + 0.0);
  text.length = written < 0 ? 0
                            : std::min(static_cast<std::size_t>(written),
                                       text.chars.size() - 1);
  return text;
}

AxisTicks canvas_ticks(double a, double b, double length) {
  if (!(length >= least_axis_length) || !std::isfinite(length)) return {};
  const double least_step = std::fabs(b - a) * least_number_spacing / length;
  // The spacing is between numbers, and 0 gets none: a step of half as much
  // will do when it leaves no two neighbouring ticks without 0 between them
  // (-1, 0, 1).
  AxisTicks ticks = round_ticks(a, b, least_step / 2);
  if (scaled(ticks.mantissa, ticks.exponent) < least_step &&
      has_neighbouring_numbers(ticks)) {
    ticks = round_ticks(a, b, least_step);
  }
  std::size_t widest = 0;
  for (int i = 0; i < ticks.count; ++i) {
    widest = std::max(
        widest,
        tick_text(ticks.values[static_cast<std::size_t>(i)], ticks).length);
  }
  if (length < text_width(widest)) return {};
  return ticks;
}

TextBox text_box(double x, double y, protocol::TextAnchor anchor,
                 std::size_t chars) {
  const CanvasPoint f = anchor_fractions(anchor);
  const double width = text_width(chars), height = text_line_height;
  const double left = x - f.x * width, top = y - f.y * height;
  return {left, top, left + width, top + height};
}

bool boxes_overlap(const TextBox& a, const TextBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

std::array<AxisEnds, 3> axis_ends(const AxisPoints& points,
                                  double exaggeration) {
  // Toward the larger value; point 1 (maxx) and point 3 (maxy) on a tie.
  const bool x_reversed = points[0].x > points[1].x;
  const bool y_reversed = points[3].y < points[4].y;
  AxisEnds x{x_reversed ? 1 : 0, x_reversed ? 0 : 1, 0, 0};
  x.from_value = points[static_cast<std::size_t>(x.from_point)].x;
  x.to_value = points[static_cast<std::size_t>(x.to_point)].x;
  AxisEnds y{y_reversed ? 3 : 4, y_reversed ? 4 : 3, 0, 0};
  y.from_value = points[static_cast<std::size_t>(y.from_point)].y;
  y.to_value = points[static_cast<std::size_t>(y.to_point)].y;
  const AxisEnds z{7, 6, points[7].z / exaggeration,
                   points[6].z / exaggeration};
  return {x, y, z};
}

void draw_axis_numbers(const AxisPoints& points, const AxisProjected& projected,
                       double exaggeration, const View& view,
                       HidingSurfaces hiding, std::FILE* out,
                       const char* line_color) {
  if (out == nullptr) return;
  const EscapedColour colour(line_color != nullptr ? line_color : "");
  AxisWriter writer(points, projected, view, hiding, out, colour);
  const std::array<AxisEnds, 3> ends = axis_ends(points, exaggeration);
  constexpr std::array<std::string_view, 3> names{"x", "y", "z"};
  // The names are placed first: a number gives way to any of them.
  std::array<std::optional<PlacedText>, 3> placed;
  for (std::size_t axis = 0; axis < ends.size(); ++axis) {
    placed[axis] = writer.place_name(ends[axis], names[axis]);
  }
  for (std::size_t axis = 0; axis < ends.size(); ++axis) {
    writer.write_ticks(ends[axis]);
    if (placed[axis]) writer.write_name(*placed[axis], names[axis]);
  }
}
