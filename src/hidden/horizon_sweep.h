// Which mesh segments of a one-sheet surface are hidden wholly, or not at
// all, told without a search: a sweep over the cells from front to back.
//
// Turn the canvas so that z runs straight up. Then a column of the turned
// canvas is the picture of one straight line on the x-y plane, and the rays
// toward the viewer from the surface over that line run along it. A point
// of the surface is hidden exactly where some point of the surface further
// along its line, toward the viewer, lands on the same spot. Swept row by
// row from the front, the cells already merged lie, on each line that a
// segment crosses, further along than the cell in front of the segment, and
// each column of the turned canvas keeps bounds of their heights:
// - a segment is hidden where it lies between two heights that the merged
//   surface surely reaches on every line of the column (it runs without a
//   break between them, further along);
// - it is seen where it passes over or under every merged triangle that
//   could hide it: starting out over the sheet, only triangles that face
//   away can; under it, only those that face the viewer.
// Seen needs every cell further along to be counted: the one cell not yet
// merged, the one beside it on its row, is tested against the segment
// itself. Where the bounds cannot tell, the segment is left to the search.
#pragma once

#include <array>

#include "surface/geometry.h"
#include "view/view.h"

enum class Sight : unsigned char { unsure = 0, seen, hidden };

// Element [i][j]: along x, segment j of row i of the x-line grid; along y,
// segment j of row i of the y-line grid (column i of the x-line grid).
struct MeshSights {
  std::array<std::array<Sight, grid_side - 1>, grid_side> along_x{}, along_y{};
  void make_unsure() {
    for (auto& line : along_x) line.fill(Sight::unsure);
    for (auto& line : along_y) line.fill(Sight::unsure);
  }
};

inline constexpr int horizon_column_capacity = 8 * (grid_side - 1);

// A point on the turned canvas: across, and up (along z's picture).
struct UprightPoint {
  double across = 0, up = 0;
};

// For a column of the turned canvas, over every line in it, of the heights
// that the cells merged so far cover: the level triangles' lie between
// level_bottom and level_top, the folded ones' likewise; the highest is at
// least top_least and the lowest at most bottom_most.
struct ColumnBounds {
  double level_top, level_bottom, folded_top, folded_bottom, top_least,
      bottom_most;
};

// The sweep's working room, kept with the hidden-line index.
struct HorizonSweep {
  std::array<std::array<UprightPoint, grid_side>, grid_side> upright{};
  double margin = 0, area_margin = 0;
  int columns = 0;
  // By cell, which kinds its triangles are (level_kind, folded_kind of
  // cell_geometry.h): bits 0 and 1 the first's, bits 2 and 3 the second's.
  std::array<std::array<unsigned char, grid_side - 1>, grid_side - 1> kinds{};
  std::array<ColumnBounds, horizon_column_capacity> bounds;
  // The chain: the mesh line at the back of the row of cells being merged,
  // its lowest and highest heights in each column and its ends across.
  std::array<double, horizon_column_capacity> chain_low, chain_high;
  double chain_left = 0, chain_right = 0;
};

// Sets the sight of every segment of the first n rows and columns of the
// mesh from its projection, unsure where the sweep cannot tell. The surface
// must be one whole sheet over a lattice, every sample finite, not seen
// straight along z; level_turn, ray_side_x and ray_side_y as the hidden-line
// index has them (which way level ground turns on the canvas, which
// neighbour of a line the ray from it passes over first).
void sweep_horizons(HorizonSweep& sweep, const ProjectedGrid& x_projected,
                    int n, const ViewRotation& rotation, int level_turn,
                    int ray_side_x, int ray_side_y, MeshSights& sights);
