// Numbers on the axes: round tick values over each axis's range, spaced by
// the axis's length on the canvas, a short mark and a number at each, and
// each axis's name beyond its positive end; no number covers another or a
// name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "hidden/hidden_lines.h"
#include "protocol/protocol_table.h"
#include "surface/geometry.h"
#include "view/view.h"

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
// told apart in a double. With a least step, no step below it is taken
// (then fewer than three ticks, or none, may remain).
AxisTicks round_ticks(double a, double b, double least_step = 0);

// A tick value as a person writes it: the shortest of "%g"'s forms with
// enough significant digits to show the step (0.5, -2, 1e-06, 2.5, 100),
// and 0 never as -0.
struct TickText {
  std::array<char, 32> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};
TickText tick_text(double value, const AxisTicks& ticks);

// Canvas units: half a tick mark's length, the gap between an axis and the
// nearest point of a number's box, and how far beyond its axis's end a name
// is centred.
inline constexpr double tick_half_length = 3.0;
inline constexpr double number_gap = 5.0;
inline constexpr double name_distance = 12.0;

// Neighbouring numbers on an axis lie at least this far apart on the canvas.
inline constexpr double least_number_spacing = 40.0;

// A text's box as the canvas's default font (Tk's TkDefaultFont, 10 points,
// 13 pixels at 96 dots an inch) draws it: each character at most about 9
// pixels wide (a digit is 8.5, "-" and "." less), one line 17 pixels high.
inline constexpr double text_font_pixels = 13.0;
inline constexpr double text_char_width = 0.7 * text_font_pixels;
inline constexpr double text_line_height = 1.3 * text_font_pixels;

// The ticks of an axis from a to b drawn length canvas units long: the
// round ticks of its range with the smallest step that leaves neighbouring
// numbers at least least_number_spacing apart on the canvas (0 gets no
// number, so -1, 0, 1 need only half that step); none when the axis is
// shorter than its widest number (seen end-on, say).
AxisTicks canvas_ticks(double a, double b, double length);

// A text's estimated box on the canvas: left < right, top < bottom.
struct TextBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The box of a text of chars characters whose anchor point is (x, y).
TextBox text_box(double x, double y, protocol::TextAnchor anchor,
                 std::size_t chars);

// Whether two boxes share more than an edge.
bool boxes_overlap(const TextBox& a, const TextBox& b);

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

// Writes, for each axis, a mark and a number at every tick of canvas_ticks
// but the one at 0 (where the axes meet), then its name centred beyond its
// positive end (larger x, larger y, z drawn at +5), all in the line colour.
// Each tick is placed by interpolating between the projected ends of its
// axis, so that it sits on the axis as drawn; the mark crosses the axis on
// the canvas and the number lies off it on the same side for every tick,
// anchored on the side of its box that faces the axis, its box number_gap
// clear of the axis line. A number whose box would overlap a name's box or
// an earlier number's box is left out (its mark stays), and so is a name
// whose box would overlap an earlier name's. A tick or a name whose point
// one of the hiding surfaces hides is left out.
void draw_axis_numbers(const AxisPoints& points, const AxisProjected& projected,
                       double exaggeration, const View& view,
                       HidingSurfaces hiding, std::FILE* out,
                       const char* line_color);
