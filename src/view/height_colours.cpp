// Colour by height.
#include "height_colours.h"

#include <algorithm>
#include <cmath>
#include <utility>

constexpr HeightColourTable height_colour_table = {
    // Made by scripts/height_colours: do not edit by hand.
    // clang-format off
    "#122864", "#0c2c67", "#063068", "#073566",
    "#083a64", "#0a3e64", "#0b4164", "#0c4565",
    "#0d4966", "#0e4c66", "#0f5067", "#105369",
    "#11576a", "#125a6b", "#135e6c", "#14616d",
    "#15656e", "#16686f", "#176c70", "#187070",
    "#197371", "#1a7771", "#1b7b71", "#1c7f71",
    "#1d8270", "#1e866f", "#1f8a6e", "#208e6b",
    "#219268", "#229664", "#309960", "#3d9c5d",
    "#479f5c", "#4da25d", "#53a45d", "#59a75d",
    "#5faa5e", "#65ad5e", "#6bb05f", "#71b35f",
    "#77b660", "#7cb960", "#82bc60", "#88be61",
    "#8ec161", "#94c462", "#99c762", "#9fca63",
    "#a5cc63", "#abcf64", "#b1d265", "#b6d565",
    "#bcd766", "#c2da67", "#c8dd68", "#cedf69",
    "#d4e26a", "#dae56b", "#e0e76c", "#e6ea6d",
    "#ecec6e", "#f2ef70", "#f8f171", "#fef474",
    // clang-format on
};

namespace {

template <std::size_t... I>
std::array<EscapedColour, height_colour_count> escape_all(
    std::index_sequence<I...>) {
  return {EscapedColour(height_colour_table[I])...};
}

}  // namespace

HeightColourWords::HeightColourWords()
    : words_(escape_all(std::make_index_sequence<height_colour_count>())) {}

HeightColouring::HeightColouring(const HeightColourWords& words,
                                 const SurfaceGrid& heights, GridSize grid,
                                 double exag)
    : words_(words) {
  const int n = grid.samples();
  double lowest = INFINITY, highest = -INFINITY;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double z = heights[i][j].z;
      if (!std::isfinite(z)) continue;
      lowest = std::min(lowest, z);
      highest = std::max(highest, z);
    }
  }
  const double half_range = 0.5 * highest - 0.5 * lowest;
  const double count = static_cast<double>(height_colour_count);
  if (exag == 0 || !(half_range > 0)) {
    offset_ = count / 2;  // the middle colour, whatever the mean
    return;
  }
  // The fraction of the way from lowest to highest is
  // (mean / 2 - lowest / 2) / half_range; with exag < 0 it is taken from 1.
  half_lowest_ = 0.5 * lowest;
  scale_ = count / half_range;
  if (exag < 0) {
    offset_ = count;
    scale_ = -scale_;
  }
}
