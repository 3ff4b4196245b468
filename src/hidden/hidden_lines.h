// Which stretches of a segment the surface hides: the surface's cells as
// triangles in view space, a bucket grid over their projections, and the
// parameter intervals of a segment that lie behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "hidden/bucket_grid.h"
#include "hidden/cell_geometry.h"
#include "hidden/horizon_sweep.h"
#include "surface/geometry.h"
#include "view/view.h"

// A point in view space: (u, v) on the canvas plane, w toward the viewer.
struct SpacePoint {
  double u = 0, v = 0, w = 0;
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
  BucketEntries entries{};
  BucketScratch scratch{};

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
// read (and the first, which clear() sets empty), so the rest is left as it
// comes.
struct HiddenSpans {
  std::array<Span, span_capacity> spans;
  std::size_t count = 0;
  // No spans, and the first one empty, so that whole() may read it.
  void clear() {
    count = 0;
    spans[0] = {1, 0};
  }
  // Adds [from, to], merging what overlaps; when the room is used up, the
  // interval joins its nearest neighbour.
  void add(double from, double to);
  // Whether the whole segment is hidden: one span, from 0 to 1 as far as a
  // join can tell. Asked after every cell of a search, and mostly false, so
  // with one branch. Only after clear().
  bool whole() const {
    return ((count == 1 ? 1u : 0u) &
            (spans[0].from <= span_join_gap ? 1u : 0u) &
            (spans[0].to >= 1 - span_join_gap ? 1u : 0u)) != 0;
  }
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
