// Projection of the two surface grids onto the canvas plane.
#include "trans.h"

#include <cstddef>

void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               double xrot, double yrot, double zrot, int res) {
  transform(x_lines, x_projected, y_lines, y_projected,
            view_rotation(xrot, yrot, zrot), grid_resolution(res));
}

void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               const ViewRotation& rotation, int resolution) {
  const auto n = static_cast<std::size_t>(grid_resolution(resolution));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      x_projected[i][j] = project(rotation, x_lines[i][j]);
      y_projected[i][j] = project(rotation, y_lines[i][j]);
    }
  }
}
