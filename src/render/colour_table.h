// The X11 colour names, as the canvas takes them (made by
// scripts/colour_table).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct NamedColour {
  std::string_view name;  // lower case, words parted by single blanks
  std::uint8_t red, green, blue;
};

inline constexpr std::size_t colour_name_count = 752;

// Sorted by name, bytewise, for a binary search.
extern const std::array<NamedColour, colour_name_count> colour_table;
