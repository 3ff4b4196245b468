// The engine's size limits that every layer shares.
#pragma once

#include <cstddef>

// The longest file name the engine holds.
inline constexpr std::size_t longest_path = 4095;

// Room for the longest message whole: a fixed text, the longest name and a
// line number.
inline constexpr std::size_t message_capacity = longest_path + 64;
