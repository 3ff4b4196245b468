// Projection of a point list onto the canvas plane.
#include "view/transform_points.h"

#include <algorithm>
#include <cstddef>

void transform_points(std::span<const SamplePoint> points,
                      std::span<PlanePoint> projected,
                      const ViewRotation& rotation, int count) {
  if (count <= 0) return;
  // The smallest of three bounds the loop: count 50 with 40 points and 60 slots projects only 40.
  const std::size_t n = std::min(
      {static_cast<std::size_t>(count), points.size(), projected.size()});
  for (std::size_t i = 0; i < n; ++i) {
    projected[i] = project(rotation, points[i]);
  }
}
