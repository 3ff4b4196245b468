#include "render/pixel_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Segment {
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  std::int64_t length2 = 0;  // the square of the length
};

// Whether the pixel centred on (x, y) is the line's, decided in integers:
// no rounding takes or leaves a pixel whose centre lies a hair's width
// inside or outside the edge. A centre on the line's side edge would need
// an even length whose half is a whole distance, which no segment between
// whole points has; so only the two end points lie on the edge, across
// the flat ends. As for every edge the X server fills, a centre on it is
// in when the inside lies to its right, or below it on a level edge: the
// left end is the line's, or the upper end of an upright line.
bool covers(const Segment& line, std::int64_t x, std::int64_t y) {
  const std::int64_t u = x - line.x1;
  const std::int64_t v = y - line.y1;
  const std::int64_t along = u * line.dx + v * line.dy;
  const std::int64_t across = u * line.dy - v * line.dx;
  if (4 * across * across >= line.length2) return false;
  const bool starts_left = line.dx > 0 || (line.dx == 0 && line.dy > 0);
  if (along == 0) return starts_left;
  if (along == line.length2) return !starts_left;
  return along > 0 && along < line.length2;
}

bool beyond_reach(long value) {
  return value < -pixel_line_reach || value > pixel_line_reach;
}

// Narrows [low, high] to the values of u where a <= u * slope + shift <= b;
// a slope of 0 leaves it as it is (the caller's exact test decides).
void narrow(double slope, double shift, double a, double b, double& low,
            double& high) {
  if (slope == 0) return;
  const double first = (a - shift) / slope;
  const double second = (b - shift) / slope;
  low = std::max(low, std::min(first, second));
  high = std::min(high, std::max(first, second));
}

}  // namespace

bool pixel_line(long x1, long y1, long x2, long y2, int width, int height,
                std::vector<PixelRun>& runs) {
  if (beyond_reach(x1) || beyond_reach(y1) || beyond_reach(x2) ||
      beyond_reach(y2) || beyond_reach(width) || beyond_reach(height)) {
    return false;
  }
  const Segment line{x1, y1, x2 - x1, y2 - y1,
                     (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)};
  if (line.length2 == 0) return true;
  const double half_length = std::sqrt(static_cast<double>(line.length2)) / 2;
  const long top = std::max(std::min(y1, y2) - 1, 0L);
  const long bottom = std::min(std::max(y1, y2) + 1, height - 1L);
  for (long y = top; y <= bottom; ++y) {
    // The row's pixels, u = x - x1, found in floating point with a pixel
    // to spare either side, then trimmed by the exact test: the line's
    // pixels in a row are one run.
    const double v = static_cast<double>(y - y1);
    const auto dx = static_cast<double>(line.dx);
    const auto dy = static_cast<double>(line.dy);
    double low = -HUGE_VAL;
    double high = HUGE_VAL;
    narrow(dx, v * dy, 0, static_cast<double>(line.length2), low, high);
    narrow(dy, -v * dx, -half_length, half_length, low, high);
    const double from = std::max(low + static_cast<double>(x1) - 1, -1.0);
    const double to = std::min(high + static_cast<double>(x1) + 1,
                               static_cast<double>(width));
    long first = std::max(static_cast<long>(std::floor(from)), 0L);
    long last = std::min(static_cast<long>(std::ceil(to)), width - 1L);
    while (first <= last && !covers(line, first, y)) ++first;
    while (last >= first && !covers(line, last, y)) --last;
    if (first <= last) {
      runs.push_back({static_cast<int>(first), static_cast<int>(y),
                      static_cast<int>(last - first + 1)});
    }
  }
  return true;
}
