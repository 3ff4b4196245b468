// Which stretches of a segment the surface hides: the surface's cells as
// triangles in view space, a bucket grid over their projections, and the
// parameter intervals of a segment that lie behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "geometry.h"
#include "horizon_sweep.h"
#include "view.h"

// A point in view space: (u, v) on the canvas plane, w toward the viewer.
struct SpacePoint {
  double u = 0, v = 0, w = 0;
};

// Cells of a full grid.
inline constexpr int surface_cell_capacity = (grid_side - 1) * (grid_side - 1);

// Cell (i, j) of the x-line grid, with corners [i][j] to [i + 1][j + 1];
// no_cell where a segment has no neighbour on that side.
inline constexpr int no_cell = -1;
constexpr int surface_cell(int i, int j) { return i * (grid_side - 1) + j; }

// A cell as the index is built from it: the bounds of its projection and its
// front-most depth, and which of its two triangles, [i][j] [i][j + 1]
// [i + 1][j + 1] (bit 0) and [i][j] [i + 1][j + 1] [i + 1][j] (bit 1), have
// an area.
struct HidingCell {
  double umin = 0, umax = 0, vmin = 0, vmax = 0, wmax = 0;
  int cell = no_cell;
  unsigned triangles = 0;
  bool folded = false;  // a triangle seen from the other side than level
                        // ground is, or without area
  bool level = false;   // a triangle seen from the side level ground is
};

// The bucket grid has at most this many buckets a side.
inline constexpr int bucket_side_capacity = 128;

// The cells in the buckets are kept a field at a time (see
// HiddenLineIndex::entries), so that a search sweeps them in vector steps:
// for each, the bounds of its projection on the grid's fixed scale and its
// front-most depth on the index's, rounded outward, and packed: its number,
// its triangles (bits as in HidingCell::triangles), the column of the
// bucket, and whether the bucket is the first of the cell's buckets in its
// column (first_column) and in its row (first_row), so that a search over a
// block of buckets takes each cell once, in the first of its buckets there.
struct EntryPacking {
  static constexpr int column_shift = 14, flag_shift = 21, triangle_shift = 23;
  static constexpr std::uint32_t cell_mask = (1u << column_shift) - 1;
  static constexpr std::uint32_t column_mask =
      (1u << (flag_shift - column_shift)) - 1;
  static constexpr std::uint32_t first_column = 1, first_row = 2;
};
static_assert(surface_cell_capacity <= EntryPacking::cell_mask + 1);
static_assert(bucket_side_capacity <= EntryPacking::column_mask + 1);

// Room for the bucket entries of both grids: six a cell for each.
inline constexpr int bucket_entry_capacity = 12 * surface_cell_capacity;

// A grid of buckets over cells' projections: each cell sits in every bucket
// that its bounds overlap.
struct BucketGrid {
  // Bucket (x, y) covers u from umin + x / scale_u, v likewise; its cells
  // are the index's entries from bucket_start[b] up to bucket_start[b + 1],
  // with b = y * side_u + x.
  double umin = 0, vmin = 0, scale_u = 0, scale_v = 0;
  int side_u = 0, side_v = 0;
  // The fixed scale of the entries' bounds: u is umin + x / fixed_u.
  double fixed_u = 0, fixed_v = 0;
  std::array<int, bucket_side_capacity * bucket_side_capacity + 2>
      bucket_start{};
  // Bucket b's front-most depth: the largest wmax of its entries, -1 when it
  // has none. A segment behind no bucket's front in a row skips that row's
  // entries; most segments that nothing hides are such.
  std::array<std::int16_t, bucket_side_capacity * bucket_side_capacity> front{};
};

// The surface of one pass as hiding cells, with an index over their
// projections. Fixed storage, about 2.7 MB: it lives in the engine state.
struct HiddenLineIndex {
  // The surface's points in view space.
  std::array<std::array<SpacePoint, grid_side>, grid_side> points{};
  std::array<HidingCell, surface_cell_capacity> cells{};
  int cell_count = 0;
  // By cell number, which of its triangles are seen from the side that
  // level ground is seen from (bits as in HidingCell::triangles).
  std::array<unsigned char, surface_cell_capacity> level{};
  std::array<unsigned char, surface_cell_capacity> with_area{};

  // The folded cells and the level ones: each cell is in one or both. Their
  // entries lie one after another in entries.
  BucketGrid folds{}, levels{};
  struct {
    std::array<std::int16_t, bucket_entry_capacity> umin, umax, vmin, vmax,
        wmax;
    std::array<std::uint32_t, bucket_entry_capacity> packed;
  } entries{};
  int entry_count = 0;
  // The fixed scale of depths in entries: w is wmin + x / fixed_w.
  double wmin = 0, fixed_w = 0;
  // While building: the cells a grid takes (places in cells), their sizes,
  // and the block of buckets of each cell.
  std::array<int, surface_cell_capacity> taken{};
  std::array<float, surface_cell_capacity> sizes_u{}, sizes_v{};
  std::array<std::array<unsigned char, 4>, surface_cell_capacity> blocks{};

  // The surface is one whole sheet over a rectangle of the x-y plane, seen
  // from above or below. Then the ray from a point of it toward the viewer,
  // if it starts out over the sheet (on the seen side), meets the sheet again
  // first where the sheet climbs more steeply than the ray: in a folded
  // triangle in front of the point. If it starts out under the sheet, it
  // meets the sheet again first in a level triangle.
  bool one_sheet = false;
  // Which way level ground turns on the canvas: 1 as the lattice does when
  // seen from above, -1 the other way, 0 when not one sheet.
  int level_turn = 0;
  // Seen straight along z: no point of the sheet lies over another.
  bool straight_down = false;
  // Which neighbour of a mesh line along x (along y) the ray from a point
  // of it toward the viewer passes over first: +1 the one after it, -1 the
  // one before, 0 neither (the ray runs along the line).
  int ray_side_x = 0, ray_side_y = 0;

  // How far behind a plane a point must lie to count as hidden.
  double depth_tolerance = 0;

  // The mesh segments that need no search, told by the sweep when the
  // surface is one sheet that folds over itself; else all unsure.
  MeshSights sights{};
  HorizonSweep sweep{};
};

// Builds the index from the first resolution rows and columns of the x-line
// grid: (u, v) from its projection, w from the samples under the rotation.
// Cells with a corner that is not finite, and triangles without area, hide
// nothing. Each cell is taken as two triangles.
void build_hidden_line_index(HiddenLineIndex& index, const SurfaceGrid& x_lines,
                             const ProjectedGrid& x_projected,
                             const ViewRotation& rotation, int resolution);

// Sorted, disjoint parameter intervals [from, to] within [0, 1].
struct Span {
  double from, to;
};
inline constexpr std::size_t span_capacity = 128;
// Spans closer than this (in the parameter) are joined: two triangles that
// meet along an edge work out its crossing apart, a rounding error or two
// apart, and no drawing shows a gap of a billionth of a segment.
inline constexpr double span_join_gap = 1e-9;
// Made often on the stack: only the first count spans are ever written or
// read (and the first, which find_hidden_spans sets empty before it starts),
// so the rest is left as it comes.
struct HiddenSpans {
  std::array<Span, span_capacity> spans;
  std::size_t count = 0;
  // Adds [from, to], merging what overlaps; when the room is used up, the
  // interval joins its nearest neighbour.
  void add(double from, double to);
};

// Where a segment lies: a mesh line of the surface, along x (a row of the
// x-line grid) or along y (a row of the y-line grid), with the cells before
// and after it (lower and higher row of the x-line grid along x, lower and
// higher column along y; no_cell where the surface ends), or anywhere else.
struct SegmentPlace {
  enum Kind { free, along_x, along_y } kind = free;
  std::array<int, 2> cells{no_cell, no_cell};
  // For a free segment, when known: the whole segment lies on the side of
  // the sheet that the viewer sees of level ground (1), or on the other
  // (-1); 0 when not known. A segment over the sheet is hidden only by its
  // folded triangles, one under it only by its level ones (see one_sheet),
  // so only those are searched. The index must be one sheet.
  int sheet_side = 0;
};

// The stretches of the segment from a to b (at parameters 0 and 1) that lie
// behind some triangle, other than the triangles of the cells that a mesh
// line bounds.
void find_hidden_spans(const HiddenLineIndex& index, const SpacePoint& a,
                       const SpacePoint& b, const SegmentPlace& place,
                       HiddenSpans& hidden);

// The surfaces that hide what is drawn, each by its index.
using HidingSurfaces = std::span<const HiddenLineIndex* const>;

// Whether a point lies behind some triangle.
bool point_hidden(const HiddenLineIndex& index, const SpacePoint& point);
