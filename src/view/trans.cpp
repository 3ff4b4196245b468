// Projection of the two surface grids onto the canvas plane.
#include "view/trans.h"

#include <cstddef>

// Both grids go through one loop, so the x-line and y-line points at each [i][j] are projected
// with the same rotation.
void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               const ViewRotation& rotation, GridSize grid) {
  const auto n = static_cast<std::size_t>(grid.samples());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      x_projected[i][j] = project(rotation, x_lines[i][j]);
      y_projected[i][j] = project(rotation, y_lines[i][j]);
    }
  }
}
