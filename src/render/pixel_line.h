// The pixels of a line 1 px wide with flat ends between two whole-pixel
// points, as the X server fills the canvas's lines: every pixel whose
// centre lies less than half a pixel from the segment and between its two
// ends; of the end points, the left one, or the upper one of an upright
// line.
#pragma once

#include <vector>

// A run of pixels in one row: x, x + 1, ..., x + length - 1.
struct PixelRun {
  int x = 0;
  int y = 0;
  int length = 0;
};

// The largest distance from the origin that a point or the clip's size may
// have: within it the test is exact in 64-bit integers.
inline constexpr long pixel_line_reach = 1L << 13;

// Appends to runs the line's pixels inside the clip [0, width) x [0,
// height), row by row; nothing for a line of no length. False, with
// nothing appended, when a point or the clip lies beyond pixel_line_reach.
bool pixel_line(long x1, long y1, long x2, long y2, int width, int height,
                std::vector<PixelRun>& runs);
