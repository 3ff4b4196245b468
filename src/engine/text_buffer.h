// The engine's fixed text fields.
#pragma once

#include <array>
#include <cstddef>

#include "surface/get_points.h"

// Each text field holds its longest value and the terminator; a longer value
// from the shell is refused and the field keeps what it had.
inline constexpr std::size_t function_capacity = 4096;
inline constexpr std::size_t colour_capacity = 4096;
inline constexpr std::size_t file_name_capacity = longest_path + 1;

template <std::size_t N>
using TextBuffer = std::array<char, N>;
