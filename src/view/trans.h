// Projection of the two surface grids onto the canvas plane.
#pragma once

#include "geometry.h"
#include "view.h"

// Projects the top-left res x res block of both grids by R = Rz * Ry * Rx.
// res is clamped to the grid side; res <= 0 writes nothing.
void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               double xrot, double yrot, double zrot, int res);

// The same under a rotation and resolution worked out once for the pass.
void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               const ViewRotation& rotation, int resolution);
