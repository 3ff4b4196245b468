// Colour by height.
#include "draw/height_colours.h"

#include <algorithm>
#include <cmath>
#include <utility>

constexpr HeightColourTable height_colour_table = {
    // Made by scripts/height_colours: do not edit by hand.
    // clang-format off
    "#3757a5", "#305aa6", "#285ca6", "#1e5fa7",
    "#1562a5", "#16649f", "#16679a", "#176996",
    "#176b93", "#186c90", "#186e8e", "#19708b",
    "#197189", "#197387", "#1a7485", "#1a7683",
    "#1b7782", "#1b7880", "#1b7a7e", "#1c7b7c",
    "#1c7d7a", "#1c7e78", "#1d7f75", "#1d8173",
    "#1d8270", "#1e846d", "#1e856a", "#1e8766",
    "#1e8861", "#1f8a5b", "#1f8b54", "#1f8d4c",
    "#1f8f43", "#26903f", "#2e903c", "#359039",
    "#3c9135", "#429131", "#48922d", "#4d9229",
    "#529224", "#57921f", "#5d921e", "#63921e",
    "#68921f", "#6d921f", "#72921f", "#76921f",
    "#7a9220", "#7e9220", "#829220", "#859220",
    "#899221", "#8c9221", "#909221", "#939221",
    "#969222", "#999222", "#9d9222", "#a09222",
    "#a39223", "#a69223", "#a99223", "#ac9223",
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

HeightRange height_range(const SurfaceGrid& heights, GridSize grid) {
  const int n = grid.samples();
  HeightRange range;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) range.take(heights[i][j].z);
  }
  return range;
}

HeightColouring::HeightColouring(const HeightColourWords& words,
                                 const SurfaceGrid& heights, GridSize grid,
                                 double exag)
    : HeightColouring(words, height_range(heights, grid), exag) {}

HeightColouring::HeightColouring(const HeightColourWords& words,
                                 HeightRange range, double exag)
    : words_(words) {
  const double lowest = range.lowest, highest = range.highest;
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
