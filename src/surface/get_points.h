// Reading a point data file.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "base/file_reading.h"
#include "surface/geometry.h"

// The longest line of a point file, in bytes without its line end: three
// numbers with many digits and a comment.
inline constexpr std::size_t longest_point_line = 4096;
// The largest point file read: every point the engine holds on a line as
// long as there may be.
inline constexpr std::size_t point_file_limit = 4 * mebibyte;
static_assert(std::size_t{point_capacity} * (longest_point_line + 1) <=
              point_file_limit);

// Reads the regular file at path (a UTF-8 byte-order mark at its start
// skipped) into points (at most points.size(); a longer file fails). Returns
// 0 and sets count on success; returns -1 and writes a message naming the
// file on failure, leaving count unchanged.
int get_points(const char* path, std::span<SamplePoint> points, int& count,
               std::span<char> message);

// The message for a file that cannot be opened. A name longer than the
// engine holds (never opened) is shown cut, ending in "...".
void opening_message(std::string_view path, std::span<char> message);
