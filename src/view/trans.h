// Projection of the two surface grids onto the canvas plane.
#pragma once

#include "surface/geometry.h"
#include "view/view.h"

// Projects the top-left grid x grid block of both grids by the rotation;
// the rest of the projected grids is left as it is.
void transform(const SurfaceGrid& x_lines, ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, ProjectedGrid& y_projected,
               const ViewRotation& rotation, GridSize grid);
