// Drawing of a point chain: a marker on every point, a line to the next.
#pragma once

#include <cstdio>
#include <span>

#include "surface/geometry.h"
#include "view/view.h"

// Half the side of a point marker, in canvas units, at any zoom.
inline constexpr double marker_half_size = 2.0;

// Writes count markers and count-1 joining lines, in chain order, each placed
// on the canvas by the mapping; count is limited to the list's size.
void graph_points(std::span<const PlanePoint> projected, int count,
                  const CanvasMapping& canvas, std::FILE* out,
                  const char* point_color, const char* line_color);
