// Drawing of the surface mesh.
#pragma once

#include <cstdio>

#include "geometry.h"
#include "view.h"

// Writes 2*res*(res-1) line items, x-line and y-line segments interleaved,
// mapping (u, v) to (center_x + zoom*u, center_y - zoom*v).
void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           double zoom, int res, double center_x, double center_y,
           std::FILE* out, const char* color);

// The same with the mapping and resolution worked out once for the pass.
void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           const CanvasMapping& canvas, int resolution, std::FILE* out,
           const char* color);
