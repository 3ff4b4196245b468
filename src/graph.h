// Drawing of the surface mesh.
#pragma once

#include <cstdio>

#include "geometry.h"

// Writes 2*res*(res-1) line items, x-line and y-line segments interleaved,
// mapping (u, v) to (center_x + zoom*u, center_y - zoom*v).
void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           double zoom, int res, double center_x, double center_y,
           std::FILE* out, const char* color);
