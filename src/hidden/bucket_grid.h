// A grid of buckets over the cells' projections on the canvas plane: each
// cell sits in every bucket that its bounds overlap, so that a segment
// looks only at the cells near it. Built in three steps: the sides (buckets
// about as large as most cells, within a budget of entries), the count of
// each bucket's cells, and the packing of their entries.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "hidden/cell_geometry.h"

// A cell as a grid is built from it: the bounds of its projection and its
// front-most depth, and which of its two triangles have an area (bits as in
// cell_geometry.h).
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

// The cells in the buckets are kept a field at a time (see BucketEntries),
// so that a search sweeps them in vector steps: for each, the bounds of its
// projection on the grid's fixed scale and its front-most depth on the
// entries', rounded outward, and packed: its number, its triangles, the
// column of the bucket, and whether the bucket is the first of the cell's
// buckets in its column (first_column) and in its row (first_row), so that
// a search over a block of buckets takes each cell once, in the first of
// its buckets there.
struct EntryPacking {
  static constexpr int column_shift = 14, flag_shift = 21, triangle_shift = 23;
  static constexpr std::uint32_t cell_mask = (1u << column_shift) - 1;
  static constexpr std::uint32_t column_mask =
      (1u << (flag_shift - column_shift)) - 1;
  static constexpr std::uint32_t first_column = 1, first_row = 2;
};
static_assert(surface_cell_capacity <= EntryPacking::cell_mask + 1);
static_assert(bucket_side_capacity <= EntryPacking::column_mask + 1);

// Room for the bucket entries of two grids: six a cell for each.
inline constexpr int bucket_entry_capacity = 12 * surface_cell_capacity;

// The entries of the grids of one surface, one after another.
struct BucketEntries {
  std::array<std::int16_t, bucket_entry_capacity> umin, umax, vmin, vmax, wmax;
  std::array<std::uint32_t, bucket_entry_capacity> packed;
  int count = 0;
  // The fixed scale of depths: w is wmin + x / fixed_w.
  double wmin = 0, fixed_w = 0;
};

// A grid's buckets. Bucket (x, y) covers u from umin + x / scale_u, v
// likewise; its cells are the entries from bucket_start[b] up to
// bucket_start[b + 1], with b = y * side_u + x. No buckets at all (side_u
// 0) when the grid took no cell.
struct BucketGrid {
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

// Room that building a grid works in: the cells it takes (places in the
// cell list), their sizes, and the block of buckets of each cell.
struct BucketScratch {
  std::array<int, surface_cell_capacity> taken{};
  std::array<float, surface_cell_capacity> sizes_u{}, sizes_v{};
  std::array<std::array<unsigned char, 4>, surface_cell_capacity> blocks{};
};

// Which cells a grid takes: the folded ones or the level ones.
enum class CellsTaken { folded, level };

// Fills the grid with the cells taken, in at most six entries a cell, after
// the entries already made (start with entries.count at 0, and wmin and
// fixed_w set for all the surface's cells).
void build_bucket_grid(BucketGrid& grid, std::span<const HidingCell> cells,
                       CellsTaken which, BucketEntries& entries,
                       BucketScratch& scratch);

// A coordinate on a fixed scale, 0 at origin and fixed_top at the far end,
// rounded down (or up); a value that is not finite, or beyond the scale,
// lands at its end.
inline constexpr double fixed_top = 32767;
inline std::int16_t fixed_below(double value, double origin, double scale) {
  const double position = (value - origin) * scale;
  if (!(position >= 0)) return 0;
  if (position >= fixed_top) return static_cast<std::int16_t>(fixed_top);
  return static_cast<std::int16_t>(position);
}
inline std::int16_t fixed_above(double value, double origin, double scale) {
  const double position = (value - origin) * scale;
  if (!(position >= 0)) return 0;
  // One step past the value rounded down: never below it, and no call to
  // ceil for every bound of every cell.
  if (position >= fixed_top - 1) return static_cast<std::int16_t>(fixed_top);
  return static_cast<std::int16_t>(position + 1);
}
// The scale that spreads an extent over fixed_top steps (or over a count of
// slots); 0, putting everything at the start, for an extent of zero or one
// that overflows.
inline double scale_over(double extent, double steps) {
  return extent > 0 && std::isfinite(extent) ? steps / extent : 0;
}

// The bucket column (or row) of a coordinate, held inside the grid.
inline int bucket_of(double value, double origin, double scale, int side) {
  return held_slot((value - origin) * scale, side);
}

// The block of buckets that bounds overlap.
struct BucketRange {
  int x0, x1, y0, y1;
};
inline BucketRange buckets_near(const BucketGrid& grid, double umin,
                                double umax, double vmin, double vmax) {
  return {bucket_of(umin, grid.umin, grid.scale_u, grid.side_u),
          bucket_of(umax, grid.umin, grid.scale_u, grid.side_u),
          bucket_of(vmin, grid.vmin, grid.scale_v, grid.side_v),
          bucket_of(vmax, grid.vmin, grid.scale_v, grid.side_v)};
}
