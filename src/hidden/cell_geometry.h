// One cell of the mesh as every part of the hidden lines takes it (the
// index, its search, the sweep and the search of other surfaces): its
// number, its corners, its two triangles, which way a triangle turns on the
// picture, whether it has an area and whether it faces as level ground
// does; with the one set of tolerances they share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "surface/geometry.h"

// Lengths and depths closer than this share of the picture's extent are
// not told apart: a point must lie this far behind a plane to be hidden,
// and the sweep's heights must clear its bounds by as much.
inline constexpr double relative_tolerance = 1e-9;
// A triangle whose twice area is at most this share of its size squared is
// a sliver without area: rounding would give it a plane of noise.
inline constexpr double sliver_share = 1e-12;

// Cells of a full grid.
inline constexpr int surface_cell_capacity = (grid_side - 1) * (grid_side - 1);

// Cell (i, j) of the x-line grid, with corners [i][j] to [i + 1][j + 1];
// no_cell where a segment has no neighbour on that side.
inline constexpr int no_cell = -1;
constexpr int surface_cell(int i, int j) { return i * (grid_side - 1) + j; }

// The corners of cell (i, j): on row i (row0) or i + 1 (row1) of the x-line
// grid, in column j (col0) or j + 1 (col1).
enum CellCorner : unsigned char { row0_col0, row0_col1, row1_col0, row1_col1 };
inline constexpr int cell_corner_count = 4;
// A corner's row and column in the cell (0 or 1), and the corner at them.
constexpr int corner_row(CellCorner c) { return c / 2; }
constexpr int corner_column(CellCorner c) { return c % 2; }
constexpr CellCorner corner_at(int row, int column) {
  return static_cast<CellCorner>(row * 2 + column);
}

// The cell's two triangles, each by its corners in order. A set of them is
// bits: first_triangle and second_triangle.
using TriangleCorners = std::array<CellCorner, 3>;
inline constexpr std::array<TriangleCorners, 2> cell_triangles{
    {{row0_col0, row0_col1, row1_col1}, {row0_col0, row1_col1, row1_col0}}};
inline constexpr unsigned first_triangle = 1, second_triangle = 2;

// The four corners of cell (i, j) of a grid, by CellCorner.
template <typename Grid>
auto cell_corners(const Grid& grid, int i, int j) {
  const auto r = static_cast<std::size_t>(i);
  const auto c = static_cast<std::size_t>(j);
  using Point = std::decay_t<decltype(grid[0][0])>;
  return std::array<Point, cell_corner_count>{
      grid[r][c], grid[r][c + 1], grid[r + 1][c], grid[r + 1][c + 1]};
}

// Twice the signed area of the triangle o a b, from each corner's two
// coordinates on a flat picture: positive where o a b turns counter-
// clockwise.
constexpr double cross(double ox, double oy, double ax, double ay, double bx,
                       double by) {
  return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// The same of three points on the canvas plane, (u, v).
template <typename Point>
double twice_area(const Point& p0, const Point& p1, const Point& p2) {
  return cross(p0.u, p0.v, p1.u, p1.v, p2.u, p2.v);
}

// Whether a triangle on the canvas plane, of the given twice_area, has an
// area worth a plane: finite, and more than a sliver.
template <typename Point>
bool has_area(double area, const Point& p0, const Point& p1, const Point& p2) {
  const double size = std::max({std::abs(p1.u - p0.u), std::abs(p1.v - p0.v),
                                std::abs(p2.u - p0.u), std::abs(p2.v - p0.v)});
  return std::isfinite(area) && std::abs(area) > sliver_share * size * size;
}

// Kinds of triangle, as bits: level (seen from the side that level ground
// is seen from), folded (seen from the other side); either where it has no
// area to tell.
inline constexpr unsigned level_kind = 1, folded_kind = 2,
                          either_kind = level_kind | folded_kind;

// The kind of a triangle of the given twice_area. level_turn is which way
// level ground turns on the canvas: 1 as the lattice does seen from above,
// -1 the other way (0 when the surface is not one sheet: then a triangle
// turning clockwise counts as level, which only splits the cells in two).
template <typename Point>
unsigned triangle_kind(double area, const Point& p0, const Point& p1,
                       const Point& p2, int level_turn) {
  if (!has_area(area, p0, p1, p2)) return either_kind;
  const bool level = level_turn > 0 ? area > 0 : area < 0;
  return level ? level_kind : folded_kind;
}

// The kinds of a cell's two triangles, from its corners on the canvas plane.
struct CellKinds {
  unsigned first, second;
  // The triangles with an area, and those of them that are level (bits).
  unsigned with_area() const {
    return (first != either_kind ? first_triangle : 0u) |
           (second != either_kind ? second_triangle : 0u);
  }
  unsigned level() const {
    return (first == level_kind ? first_triangle : 0u) |
           (second == level_kind ? second_triangle : 0u);
  }
};
template <typename Point>
CellKinds cell_kinds(const std::array<Point, cell_corner_count>& corner,
                     int level_turn) {
  auto kind_of = [&](const TriangleCorners& t) {
    const Point &p0 = corner[t[0]], &p1 = corner[t[1]], &p2 = corner[t[2]];
    return triangle_kind(twice_area(p0, p1, p2), p0, p1, p2, level_turn);
  };
  return {kind_of(cell_triangles[0]), kind_of(cell_triangles[1])};
}

// The slot (a bucket, a column) of a position counted in slots from the
// first, held inside 0 .. count - 1: one that is not finite lands in the
// first or the last.
inline int held_slot(double position, int count) {
  if (!(position >= 0)) return 0;
  if (position >= count - 1) return count - 1;
  return static_cast<int>(position);
}
