// Colour by height: a table of colours from blue through green to yellow,
// lighter at every step yet each with a contrast of at least 3:1 against a
// black canvas and a white one, and the choice of one for each segment.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "protocol/downstream.h"
#include "surface/geometry.h"

inline constexpr std::size_t height_colour_count = 64;

// The table, lowest values first, each "#rrggbb".
using HeightColourTable = std::array<std::string_view, height_colour_count>;
extern const HeightColourTable height_colour_table;

// The table's words escaped for the shell, made once. About half a megabyte:
// keep it in the engine's state, never on a stack.
class HeightColourWords {
 public:
  HeightColourWords();
  const EscapedColour& operator[](std::size_t index) const {
    return words_[index];
  }

 private:
  std::array<EscapedColour, height_colour_count> words_;
};

// The lowest and highest finite heights of one or more surfaces; with none,
// lowest lies above highest.
struct HeightRange {
  double lowest = INFINITY, highest = -INFINITY;
  void take(double z) {
    if (!std::isfinite(z)) return;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
  }
  void take(const HeightRange& other) {
    lowest = std::min(lowest, other.lowest);
    highest = std::max(highest, other.highest);
  }
};

// The range of the first grid.samples() rows and columns.
HeightRange height_range(const SurfaceGrid& heights, GridSize grid);

// The colours of one surface's segments: its heights placed from the lowest
// to the highest finite one over the samples drawn. The grid holds exag * f,
// so with a negative exaggeration the order turns over to follow f; with an
// exaggeration of 0, all heights equal or none finite, every segment takes
// the middle colour. Made once a pass; lends the words it was given.
class HeightColouring {
 public:
  HeightColouring(const HeightColourWords& words, const SurfaceGrid& heights,
                  GridSize grid, double exag);
  // The same over a range of heights given: one scale for several surfaces.
  HeightColouring(const HeightColourWords& words, HeightRange range,
                  double exag);

  // The table index for the segment between heights z1 and z2, placed by
  // their mean: the lowest height takes the first colour, the highest the
  // last, each colour an equal share of the range between them. A mean that
  // is not finite takes an end of the table.
  std::size_t index(double z1, double z2) const {
    // Halves of the mean and the lowest, so that no sum overflows.
    const double half_mean = 0.25 * z1 + 0.25 * z2;
    double place = offset_ + (half_mean - half_lowest_) * scale_;
    constexpr double last = static_cast<double>(height_colour_count - 1);
    if (!(place > 0)) place = 0;
    if (place > last) place = last;
    return static_cast<std::size_t>(place);
  }

  const EscapedColour& colour(double z1, double z2) const {
    return words_[index(z1, z2)];
  }

 private:
  const HeightColourWords& words_;
  // The place in the table, before its ends are cut, is
  // offset_ + (mean / 2 - half_lowest_) * scale_, scale_ being the table's
  // size over half the range (negated with the offset when the order turns).
  double offset_ = 0;
  double half_lowest_ = 0;
  double scale_ = 0;
};
