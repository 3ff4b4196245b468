// Drawing of the surface mesh.
#pragma once

#include <cstdio>

#include "draw/height_colours.h"
#include "surface/geometry.h"
#include "view/view.h"

// Writes 2*n*(n-1) line items for n = grid.samples(), x-line and y-line
// segments interleaved row by row, each placed on the canvas by the mapping;
// a segment with an end that is not finite is left out.
void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           const CanvasMapping& canvas, GridSize grid, std::FILE* out,
           const char* color);

// The same items, each segment in the colour that its ends' heights in the
// sampled grids are given.
void graph_by_height(const SurfaceGrid& x_lines,
                     const ProjectedGrid& x_projected,
                     const SurfaceGrid& y_lines,
                     const ProjectedGrid& y_projected,
                     const CanvasMapping& canvas, GridSize grid,
                     const HeightColouring& colours, std::FILE* out);
