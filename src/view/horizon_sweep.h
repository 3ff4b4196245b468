// Which mesh segments of a one-sheet surface are hidden wholly, or not at
// all, told without a search: a sweep over the cells from front to back.
//
// Turn the canvas so that z runs straight up. Then a column of the turned
// canvas is the picture of one straight line on the x-y plane, and the rays
// toward the viewer from the surface over that line run along it. A point
// of the surface is hidden exactly where some point of the surface further
// along its line, toward the viewer, lands on the same spot: where its
// height on the turned canvas lies between the lowest and the highest that
// the surface further along covers. Swept from the front, the cells already
// swept are, on each line that a segment crosses, exactly the cells further
// along than the cell in front of the segment; a column keeps bounds of
// their heights. Where the bounds cannot tell, the segment is left to the
// search.
#pragma once

#include <array>

#include "geometry.h"
#include "view.h"

enum class Sight : unsigned char { unsure = 0, seen, hidden };

// Element [i][j]: along x, segment j of row i of the x-line grid; along y,
// segment j of row i of the y-line grid (column i of the x-line grid).
struct MeshSights {
  std::array<std::array<Sight, grid_side - 1>, grid_side> along_x{}, along_y{};
};

inline constexpr int horizon_column_capacity = 8 * (grid_side - 1);

// A point on the turned canvas: across, and up (along z's picture).
struct UprightPoint {
  double across = 0, up = 0;
};

// The sweep's working room, kept with the hidden-line index.
struct HorizonSweep {
  std::array<std::array<UprightPoint, grid_side>, grid_side> upright{};
  double margin = 0, area_margin = 0;
  int columns = 0;
  // For each column, over every line in it, of the heights that the cells
  // swept so far cover: the highest is at most top_most and at least
  // top_least, the lowest at least bottom_least and at most bottom_most.
  std::array<double, horizon_column_capacity> top_most, top_least, bottom_least,
      bottom_most;
};

// Sets the sight of every segment of the first n rows and columns of the
// mesh from its projection, unsure where the sweep cannot tell. The surface
// must be one whole sheet over a lattice, every sample finite, not seen
// straight along z; ray_side_x and ray_side_y as the hidden-line index has
// them (which neighbour of a line the ray from it passes over first).
void sweep_horizons(HorizonSweep& sweep, const ProjectedGrid& x_projected,
                    int n, const ViewRotation& rotation, int ray_side_x,
                    int ray_side_y, MeshSights& sights);
