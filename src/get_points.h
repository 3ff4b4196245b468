// Reading a point data file.
#pragma once

#include <cstddef>
#include <span>

#include "geometry.h"

// Room for the longest message: an escaped 79-character path and a line number.
inline constexpr std::size_t message_capacity = 256;

// Reads the file at path into points (at most points.size(); a longer file
// fails). Returns 0 and sets count on success; returns -1 and writes a message
// (escaped for a Tcl double-quoted word) on failure, leaving count unchanged.
int get_points(const char* path, std::span<SamplePoint> points, int& count,
               std::span<char, message_capacity> message);
