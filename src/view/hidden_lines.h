// Which stretches of a segment the surface hides: the surface's cells as
// triangles in view space, a bucket grid over their projections, and the
// parameter intervals of a segment that lie behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry.h"
#include "view.h"

// A point in view space: (u, v) on the canvas plane, w toward the viewer.
struct SpacePoint {
  double u = 0, v = 0, w = 0;
};

// Cells of a full grid, and the two triangles of each.
inline constexpr int surface_cell_capacity = (grid_side - 1) * (grid_side - 1);
inline constexpr int surface_triangle_capacity = 2 * surface_cell_capacity;

// Cell (i, j) of the x-line grid, with corners [i][j] to [i + 1][j + 1];
// no_cell where a segment has no neighbour on that side.
inline constexpr int no_cell = -1;
constexpr int surface_cell(int i, int j) { return i * (grid_side - 1) + j; }

// a * (u - u0) + b * (v - v0) + c at a point, for a triangle's origin (u0, v0).
struct PlaneFunction {
  double a = 0, b = 0, c = 0;
};

// One triangle, ready for segments to be tested against it. The three edge
// functions are non-negative inside its projection; depth_of_plane - dw * w
// (relative to the origin) is positive behind its plane. Nothing is divided
// by the triangle's area.
struct HiddenTriangle {
  double umin = 0, umax = 0, vmin = 0, vmax = 0, wmax = 0;
  double u0 = 0, v0 = 0, w0 = 0;
  std::array<PlaneFunction, 3> edges{};
  PlaneFunction depth_of_plane;
  double dw = 0;  // twice the projected area, positive
  int cell = no_cell;
};

// The bucket grid is at most this many buckets a side; a triangle over more
// buckets than the limit, or beyond the entries' room, is tested everywhere.
inline constexpr int bucket_side_capacity = 128;
inline constexpr int buckets_per_triangle_limit = 64;
inline constexpr int bucket_entry_capacity = 8 * surface_triangle_capacity;

// The surface of one pass as hiding triangles, with an index over their
// projections. Fixed storage, about 4 MB: it lives in the engine state.
struct HiddenLineIndex {
  std::array<std::array<double, grid_side>, grid_side> depths{};
  std::array<HiddenTriangle, surface_triangle_capacity> triangles{};
  int triangle_count = 0;

  // Bucket (x, y) covers u from umin + x / scale_u, v likewise; its entries
  // are entries[bucket_start[b]] up to entries[bucket_start[b + 1]], with
  // b = y * side + x.
  double umin = 0, vmin = 0, scale_u = 0, scale_v = 0;
  int side = 0;
  std::array<int, bucket_side_capacity * bucket_side_capacity + 1>
      bucket_start{};
  std::array<int, bucket_entry_capacity> entries{};
  std::array<int, surface_triangle_capacity> everywhere{};
  int everywhere_count = 0;

  // How far behind a plane a point must lie to count as hidden.
  double depth_tolerance = 0;

  // Each query marks the triangles it has tested with its own stamp.
  std::array<std::uint32_t, surface_triangle_capacity> stamps{};
  std::uint32_t stamp = 0;
};

// Builds the index from the first resolution rows and columns of the x-line
// grid: (u, v) from its projection, w from the samples under the rotation.
// Cells with a corner that is not finite, and triangles without area, hide
// nothing.
void build_hidden_line_index(HiddenLineIndex& index, const SurfaceGrid& x_lines,
                             const ProjectedGrid& x_projected,
                             const ViewRotation& rotation, int resolution);

// Sorted, disjoint parameter intervals [from, to] within [0, 1].
struct Span {
  double from = 0, to = 0;
};
inline constexpr std::size_t span_capacity = 128;
struct HiddenSpans {
  std::array<Span, span_capacity> spans{};
  std::size_t count = 0;
  // Adds [from, to], merging what overlaps; when the room is used up, the
  // interval joins its nearest neighbour.
  void add(double from, double to);
};

// The stretches of the segment from a to b (at parameters 0 and 1) that lie
// behind some triangle, other than the triangles of own_cells (the cells the
// segment bounds, or no_cell).
void find_hidden_spans(HiddenLineIndex& index, const SpacePoint& a,
                       const SpacePoint& b, std::array<int, 2> own_cells,
                       HiddenSpans& hidden);

// Whether a point lies behind some triangle.
bool point_hidden(HiddenLineIndex& index, const SpacePoint& point);
