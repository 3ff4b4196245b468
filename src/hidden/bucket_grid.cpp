// The bucket grid: its sides, the count of each bucket's cells, and the
// packing of their entries.
#include "hidden/bucket_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The bounds of the cells a grid takes, on the canvas plane.
struct TakenBounds {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
};

// Lists the cells taken, with their sizes; returns how many there are and
// their bounds.
std::size_t take_cells(std::span<const HidingCell> cells, CellsTaken which,
                       BucketScratch& scratch, TakenBounds& bounds) {
  std::size_t taken = 0;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const HidingCell& c = cells[k];
    if (!(which == CellsTaken::folded ? c.folded : c.level)) continue;
    if (taken == 0) bounds = {c.umin, c.umax, c.vmin, c.vmax};
    bounds.umin = std::min(bounds.umin, c.umin);
    bounds.umax = std::max(bounds.umax, c.umax);
    bounds.vmin = std::min(bounds.vmin, c.vmin);
    bounds.vmax = std::max(bounds.vmax, c.vmax);
    scratch.taken[taken] = static_cast<int>(k);
    scratch.sizes_u[taken] = static_cast<float>(c.umax - c.umin);
    scratch.sizes_v[taken] = static_cast<float>(c.vmax - c.vmin);
    ++taken;
  }
  return taken;
}

// The median of the first `taken` sizes: a few long cells, seen edge-on,
// should not make every bucket large. Reorders the sizes.
double median(std::array<float, surface_cell_capacity>& sizes,
              std::size_t taken) {
  const auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(taken / 2);
  std::nth_element(sizes.begin(), middle,
                   sizes.begin() + static_cast<std::ptrdiff_t>(taken));
  return double{*middle};
}

// Buckets a side for cells about `size` large over the extent.
int side_for(double extent, double size) {
  const double buckets = extent / size;
  return buckets >= 1
             ? static_cast<int>(std::min(buckets, double{bucket_side_capacity}))
             : 1;
}

// Notes each cell's block of buckets at the grid's present sides; returns
// the entries they take.
std::int64_t place_cells(const BucketGrid& grid,
                         std::span<const HidingCell> cells,
                         BucketScratch& scratch, std::size_t taken) {
  // Held apart from the grid, so that the blocks' bytes written are not
  // taken to change them.
  const double umin = grid.umin, vmin = grid.vmin;
  const double scale_u = grid.scale_u, scale_v = grid.scale_v;
  const int side_u = grid.side_u, side_v = grid.side_v;
  std::int64_t entries = 0;
  for (std::size_t n = 0; n < taken; ++n) {
    const auto k = static_cast<std::size_t>(scratch.taken[n]);
    const HidingCell& c = cells[k];
    const int x0 = bucket_of(c.umin, umin, scale_u, side_u);
    const int x1 = bucket_of(c.umax, umin, scale_u, side_u);
    const int y0 = bucket_of(c.vmin, vmin, scale_v, side_v);
    const int y1 = bucket_of(c.vmax, vmin, scale_v, side_v);
    scratch.blocks[k] = {
        static_cast<unsigned char>(x0), static_cast<unsigned char>(x1),
        static_cast<unsigned char>(y0), static_cast<unsigned char>(y1)};
    entries += std::int64_t{x1 - x0 + 1} * (y1 - y0 + 1);
  }
  return entries;
}

// The grid's sides, scales and each cell's block: buckets about as large as
// most cells, fewer while the cells would take more than six entries each
// (two grids together then cannot take more room than there is).
void choose_sides(BucketGrid& grid, const TakenBounds& bounds,
                  std::span<const HidingCell> cells, BucketScratch& scratch,
                  std::size_t taken) {
  const auto budget = static_cast<std::int64_t>(6 * taken);
  const double extent_u = bounds.umax - bounds.umin;
  const double extent_v = bounds.vmax - bounds.vmin;
  grid.side_u = side_for(extent_u, median(scratch.sizes_u, taken));
  grid.side_v = side_for(extent_v, median(scratch.sizes_v, taken));
  grid.umin = bounds.umin;
  grid.vmin = bounds.vmin;
  grid.fixed_u = scale_over(extent_u, fixed_top);
  grid.fixed_v = scale_over(extent_v, fixed_top);
  for (;;) {
    grid.scale_u = scale_over(extent_u, grid.side_u);
    grid.scale_v = scale_over(extent_v, grid.side_v);
    if (place_cells(grid, cells, scratch, taken) <= budget) return;
    grid.side_u = std::max(1, grid.side_u * 4 / 5);
    grid.side_v = std::max(1, grid.side_v * 4 / 5);
  }
}

// Counts each bucket's cells two places on and sums the counts, so that
// bucket_start[b + 1] is where bucket b starts (the packing's cursor: it
// ends where bucket b + 1 starts). The fronts start empty.
void count_entries(BucketGrid& grid, const BucketScratch& scratch,
                   std::size_t taken, int first_entry) {
  const auto buckets = static_cast<std::size_t>(grid.side_u * grid.side_v);
  const auto side_u = static_cast<std::size_t>(grid.side_u);
  std::fill_n(grid.bucket_start.begin(), buckets + 2, 0);
  std::fill_n(grid.front.begin(), buckets, std::int16_t{-1});
  for (std::size_t n = 0; n < taken; ++n) {
    const auto [x0, x1, y0, y1] =
        scratch.blocks[static_cast<std::size_t>(scratch.taken[n])];
    for (std::size_t y = y0; y <= y1; ++y) {
      for (std::size_t x = x0; x <= x1; ++x) {
        ++grid.bucket_start[y * side_u + x + 2];
      }
    }
  }
  grid.bucket_start[0] = grid.bucket_start[1] = first_entry;
  for (std::size_t b = 2; b <= buckets + 1; ++b) {
    grid.bucket_start[b] += grid.bucket_start[b - 1];
  }
}

// Writes each cell's entry into every bucket of its block, and raises the
// buckets' fronts to it.
void pack_entries(BucketGrid& grid, std::span<const HidingCell> cells,
                  const BucketScratch& scratch, std::size_t taken,
                  BucketEntries& entries) {
  using E = EntryPacking;
  const auto side_u = static_cast<std::size_t>(grid.side_u);
  for (std::size_t n = 0; n < taken; ++n) {
    const auto k = static_cast<std::size_t>(scratch.taken[n]);
    const HidingCell& c = cells[k];
    const auto [x0, x1, y0, y1] = scratch.blocks[k];
    const std::int16_t cell_umin = fixed_below(c.umin, grid.umin, grid.fixed_u);
    const std::int16_t cell_umax = fixed_above(c.umax, grid.umin, grid.fixed_u);
    const std::int16_t cell_vmin = fixed_below(c.vmin, grid.vmin, grid.fixed_v);
    const std::int16_t cell_vmax = fixed_above(c.vmax, grid.vmin, grid.fixed_v);
    const std::int16_t cell_wmax =
        fixed_above(c.wmax, entries.wmin, entries.fixed_w);
    const std::uint32_t packed =
        static_cast<std::uint32_t>(c.cell) | c.triangles << E::triangle_shift;
    for (std::size_t y = y0; y <= y1; ++y) {
      const std::uint32_t row_flag =
          y == y0 ? E::first_row << E::flag_shift : 0;
      for (std::size_t x = x0; x <= x1; ++x) {
        int& cursor = grid.bucket_start[y * side_u + x + 1];
        std::int16_t& front = grid.front[y * side_u + x];
        front = std::max(front, cell_wmax);
        const auto e = static_cast<std::size_t>(cursor++);
        entries.umin[e] = cell_umin, entries.umax[e] = cell_umax;
        entries.vmin[e] = cell_vmin, entries.vmax[e] = cell_vmax;
        entries.wmax[e] = cell_wmax;
        entries.packed[e] =
            packed | static_cast<std::uint32_t>(x) << E::column_shift |
            row_flag | (x == x0 ? E::first_column << E::flag_shift : 0);
      }
    }
  }
}

}  // namespace

void build_bucket_grid(BucketGrid& grid, std::span<const HidingCell> cells,
                       CellsTaken which, BucketEntries& entries,
                       BucketScratch& scratch) {
  grid.side_u = grid.side_v = 0;
  TakenBounds bounds;
  const std::size_t taken = take_cells(cells, which, scratch, bounds);
  if (taken == 0) return;
  choose_sides(grid, bounds, cells, scratch, taken);
  count_entries(grid, scratch, taken, entries.count);
  pack_entries(grid, cells, scratch, taken, entries);
  entries.count =
      grid.bucket_start[static_cast<std::size_t>(grid.side_u * grid.side_v)];
}
