// Numbers on the axes: round tick values over each axis's range, a short
// mark and a number at each, and each axis's name beyond its positive end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "geometry.h"
#include "hidden_lines.h"
#include "view.h"

// The smallest round step that leaves at most this many ticks is taken; the
// next smaller one leaves more, so an axis gets at least three.
inline constexpr int most_ticks_wanted = 7;
// Room for the ticks of any range (three to seven in practice).
inline constexpr int tick_capacity = 11;

// Round values over a range: k * step for every integer k with k * step in
// the range, the step mantissa * 10^exponent with mantissa 1, 2 or 5.
struct AxisTicks {
  std::array<double, tick_capacity> values{};
  int count = 0;  // 0: the range gets no numbers
  int mantissa = 1, exponent = 0;
};

// The ticks over the range between a and b, taken in either order, 0 among
// them when it lies in the range. None when the range is not finite, is a
// single value, or is so narrow for its place that its ticks could not be
// told apart in a double.
AxisTicks round_ticks(double a, double b);

// A tick value as a person writes it: the shortest of "%g"'s forms with
// enough significant digits to show the step (0.5, -2, 1e-06, 2.5, 100),
// and 0 never as -0.
struct TickText {
  std::array<char, 32> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};
TickText tick_text(double value, const AxisTicks& ticks);

// Canvas units: half a tick mark's length, and how far a number lies from
// its tick and a name beyond its axis's end.
inline constexpr double tick_half_length = 3.0;
inline constexpr double number_distance = 10.0;
inline constexpr double name_distance = 12.0;

// One axis of the chain: the point at its positive end (to_point), the
// point at its other end, and the values that they stand for.
struct AxisEnds {
  int from_point = 0, to_point = 0;
  double from_value = 0, to_value = 0;
};

// x between chain points 0 and 1, y between 4 and 3, each toward its larger
// value; z from point 7 to point 6 (drawn at -5 and 5, standing for the
// function's -5 / exaggeration and 5 / exaggeration, which are not finite
// with an exaggeration of 0).
std::array<AxisEnds, 3> axis_ends(const AxisPoints& points,
                                  double exaggeration);

// Writes, for each axis, a mark and a number at every tick but the one at 0
// (where the axes meet), then its name at its positive end (larger x, larger
// y, z drawn at +5), all in the line colour. Each tick is placed by
// interpolating between the projected ends of its axis, so that it sits on
// the axis as drawn; the mark crosses the axis on the canvas and the number
// lies off it on the same side for every tick. With a hiding index, a tick
// or a name whose point the surface hides is left out.
void draw_axis_numbers(const AxisPoints& points, const AxisProjected& projected,
                       double exaggeration, const View& view,
                       const HiddenLineIndex* hiding, std::FILE* out,
                       const char* line_color);
