// Hiding cells of the surface, their bucket grid, and the stretches of a
// segment that they hide.
#include "hidden_lines.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// The bucket column (or row) of a coordinate, held inside the grid; a value
// that is not finite lands in bucket 0 or the last one.
int bucket_of(double value, double origin, double scale, int side) {
  const double position = (value - origin) * scale;
  if (!(position >= 0)) return 0;
  if (position >= side - 1) return side - 1;
  return static_cast<int>(position);
}

// The next float toward minus infinity from a finite f.
float float_step_down(float f) {
  if (f == 0) return -std::numeric_limits<float>::denorm_min();
  const auto bits = std::bit_cast<std::uint32_t>(f);
  return std::bit_cast<float>(f > 0 ? bits - 1 : bits + 1);
}

// The float at or below x, and at or above it; beyond float's range, the
// largest float or an infinity, so that the bounds still hold.
float float_below(double x) {
  if (x > FLT_MAX) return FLT_MAX;
  if (x < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  const auto f = static_cast<float>(x);
  return f > x ? float_step_down(f) : f;
}
float float_above(double x) { return -float_below(-x); }

// Twice the signed area of the projected triangle.
double twice_area(const SpacePoint& p0, const SpacePoint& p1,
                  const SpacePoint& p2) {
  return (p1.u - p0.u) * (p2.v - p0.v) - (p1.v - p0.v) * (p2.u - p0.u);
}

// Whether the triangle has an area worth a plane: slivers thinner than
// rounding would give planes of noise.
bool has_area(const SpacePoint& p0, const SpacePoint& p1,
              const SpacePoint& p2) {
  const double area = twice_area(p0, p1, p2);
  const double size = std::max({std::abs(p1.u - p0.u), std::abs(p1.v - p0.v),
                                std::abs(p2.u - p0.u), std::abs(p2.v - p0.v)});
  return std::isfinite(area) && std::abs(area) > 1e-12 * size * size;
}

// Narrows [lo, hi] to where the linear function with values fa at 0 and fb
// at 1 is not negative; false when nothing is left or a value is not a
// number.
bool clip(double fa, double fb, double& lo, double& hi) {
  if (fa >= 0 && fb >= 0) return true;
  if (fa < 0 && fb < 0) return false;
  // Opposite signs: the root lies in [0, 1] even after rounding.
  const double t = fa / (fa - fb);
  if (!(t >= 0 && t <= 1)) return false;
  if (fa < 0) {
    lo = std::max(lo, t);
  } else {
    hi = std::min(hi, t);
  }
  return lo <= hi;
}

// The query's segment, the bounds of the part of it being looked up, and
// the cells whose triangles do not count.
struct Query {
  SpacePoint a, b;
  double umin, umax, vmin, vmax, wmin;
  std::array<int, 2> own_cells;
  float fumin, fumax, fvmin, fvmax, fwmin;  // the bounds, rounded outward
};

// Where the segment lies inside the projection of the triangle and behind
// its plane: one interval, as all four conditions are linear in the
// parameter.
void hide_by(const HidingTriangle& t, const Query& q, HiddenSpans& hidden) {
  double lo = 0, hi = 1;
  for (const auto& [eu, ev, e1] : t.edges) {
    if (!clip(eu * q.a.u + ev * q.a.v + e1, eu * q.b.u + ev * q.b.v + e1, lo,
              hi)) {
      return;
    }
  }
  const double fa = t.alpha * q.a.u + t.beta * q.a.v + t.gamma - t.size * q.a.w;
  const double fb = t.alpha * q.b.u + t.beta * q.b.v + t.gamma - t.size * q.b.w;
  if (!clip(fa, fb, lo, hi)) return;
  hidden.add(lo, hi);
}

// The triangle p0 p1 p2 with an area, and planes that lie tolerance back.
HidingTriangle hiding_triangle(const SpacePoint& p0, const SpacePoint& p1,
                               const SpacePoint& p2, double tolerance) {
  const double area = twice_area(p0, p1, p2);
  const double s = area > 0 ? 1.0 : -1.0;
  // s * ((to - from) x (x - from)) as a u + b v + c.
  auto edge = [&](const SpacePoint& from, const SpacePoint& to) {
    const double du = (to.u - from.u) * s, dv = (to.v - from.v) * s;
    return std::array<double, 3>{-dv, du, dv * from.u - du * from.v};
  };
  HidingTriangle t;
  t.edges = {edge(p1, p2), edge(p2, p0), edge(p0, p1)};
  // The plane's height over p0 is the weighted sum of p1's and p2's.
  const double w1 = p1.w - p0.w, w2 = p2.w - p0.w;
  const auto& e1 = t.edges[1];
  const auto& e2 = t.edges[2];
  t.size = std::abs(area);
  t.alpha = e1[0] * w1 + e2[0] * w2;
  t.beta = e1[1] * w1 + e2[1] * w2;
  t.gamma = e1[2] * w1 + e2[2] * w2 + t.size * (p0.w - tolerance);
  return t;
}

bool all_hidden(const HiddenSpans& hidden) {
  return hidden.count == 1 && hidden.spans[0].from <= 0 &&
         hidden.spans[0].to >= 1;
}

// The bucket block that the query's bounds overlap.
struct BucketRange {
  int x0, x1, y0, y1;
};
BucketRange buckets_near(const BucketGrid& grid, const Query& q) {
  return {bucket_of(q.umin, grid.umin, grid.scale_u, grid.side_u),
          bucket_of(q.umax, grid.umin, grid.scale_u, grid.side_u),
          bucket_of(q.vmin, grid.vmin, grid.scale_v, grid.side_v),
          bucket_of(q.vmax, grid.vmin, grid.scale_v, grid.side_v)};
}

// Tests the cells of the grid that the query's bounds can meet, each once;
// false once the whole segment is hidden. The buckets of a row lie one after
// another, and their bounds are swept without branches first, as most cells
// lie elsewhere or behind the segment.
bool scan_grid(const HiddenLineIndex& index, const BucketGrid& grid,
               const Query& q, HiddenSpans& hidden) {
  if (grid.side_u == 0) return true;
  const auto [x0, x1, y0, y1] = buckets_near(grid, q);
  const float umin = q.fumin, umax = q.fumax;
  const float vmin = q.fvmin, vmax = q.fvmax, wmin = q.fwmin;
  constexpr int chunk = 64;
  std::array<int, chunk> found;
  for (int y = y0; y <= y1; ++y) {
    const auto row = static_cast<std::size_t>(y * grid.side_u);
    // A cell counts in the first row and column of the block that it has
    // buckets in.
    const unsigned first_row = y == y0 ? 2u : 0u;
    const int last = grid.bucket_start[row + static_cast<std::size_t>(x1) + 1];
    for (int start = grid.bucket_start[row + static_cast<std::size_t>(x0)];
         start < last; start += chunk) {
      const int end = std::min(last, start + chunk);
      std::size_t count = 0;
      for (int k = start; k < end; ++k) {
        const BucketEntry& e = index.entries[static_cast<std::size_t>(k)];
        const unsigned first = e.first | first_row | (e.column == x0 ? 1u : 0u);
        found[count] = k;
        count += static_cast<std::size_t>((e.umin <= umax) & (e.umax >= umin) &
                                          (e.vmin <= vmax) & (e.vmax >= vmin) &
                                          (e.wmax > wmin) & (first == 3u));
      }
      for (std::size_t f = 0; f < count; ++f) {
        const BucketEntry& e =
            index.entries[static_cast<std::size_t>(found[f])];
        if (e.cell == q.own_cells[0] || e.cell == q.own_cells[1]) continue;
        const auto& triangles =
            index.triangles[static_cast<std::size_t>(e.cell)];
        if (e.triangles & 1u) hide_by(triangles[0], q, hidden);
        if (e.triangles & 2u) hide_by(triangles[1], q, hidden);
        if (all_hidden(hidden)) return false;
      }
    }
  }
  return true;
}

// Fills the grid with those of the cells that `take` accepts, in at most
// budget entries after the index's others.
template <typename Take>
void build_grid(BucketGrid& grid, HiddenLineIndex& index, int budget,
                Take take) {
  grid.side_u = grid.side_v = 0;
  // The bounds of the cells taken, and their widths and heights.
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  int taken = 0;
  const auto count = static_cast<std::size_t>(index.cell_count);
  for (std::size_t k = 0; k < count; ++k) {
    const HidingCell& c = index.cells[k];
    if (!take(c)) continue;
    if (taken++ == 0)
      umin = c.umin, umax = c.umax, vmin = c.vmin, vmax = c.vmax;
    umin = std::min(umin, double{c.umin}),
    umax = std::max(umax, double{c.umax});
    vmin = std::min(vmin, double{c.vmin}),
    vmax = std::max(vmax, double{c.vmax});
  }
  if (taken == 0) return;
  // The median of the cells' sizes along u (or v): a few long cells, seen
  // edge-on, should not make every bucket large.
  auto median_size = [&](auto size) {
    int n = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const HidingCell& c = index.cells[k];
      if (take(c)) index.sizes[static_cast<std::size_t>(n++)] = size(c);
    }
    const auto middle = index.sizes.begin() + n / 2;
    std::nth_element(index.sizes.begin(), middle, index.sizes.begin() + n);
    return double{*middle};
  };
  // Buckets about as large as most cells, fewer when the cells would take
  // more room than the budget.
  const double extent_u = umax - umin, extent_v = vmax - vmin;
  auto side_for = [](double extent, double size) {
    const double buckets = extent / size;
    return buckets >= 1 ? static_cast<int>(
                              std::min(buckets, double{bucket_side_capacity}))
                        : 1;
  };
  grid.side_u = side_for(extent_u, median_size([](const HidingCell& c) {
                           return c.umax - c.umin;
                         }));
  grid.side_v = side_for(extent_v, median_size([](const HidingCell& c) {
                           return c.vmax - c.vmin;
                         }));
  grid.umin = umin;
  grid.vmin = vmin;
  struct Block {
    int x0, x1, y0, y1;
  };
  auto block_of = [&](const HidingCell& c) {
    return Block{bucket_of(c.umin, grid.umin, grid.scale_u, grid.side_u),
                 bucket_of(c.umax, grid.umin, grid.scale_u, grid.side_u),
                 bucket_of(c.vmin, grid.vmin, grid.scale_v, grid.side_v),
                 bucket_of(c.vmax, grid.vmin, grid.scale_v, grid.side_v)};
  };
  for (;;) {
    // An extent of zero (or one that overflows) puts everything in bucket 0.
    grid.scale_u =
        extent_u > 0 && std::isfinite(extent_u) ? grid.side_u / extent_u : 0;
    grid.scale_v =
        extent_v > 0 && std::isfinite(extent_v) ? grid.side_v / extent_v : 0;
    std::int64_t entries = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const HidingCell& c = index.cells[k];
      if (!take(c)) continue;
      const Block b = block_of(c);
      entries += std::int64_t{b.x1 - b.x0 + 1} * (b.y1 - b.y0 + 1);
    }
    if (entries <= budget) break;
    grid.side_u = std::max(1, grid.side_u * 4 / 5);
    grid.side_v = std::max(1, grid.side_v * 4 / 5);
  }

  // Count each bucket's cells two places on, sum the counts so that
  // bucket_start[b + 1] is where bucket b starts, and fill with it as the
  // cursor: it ends where bucket b + 1 starts.
  const auto buckets = static_cast<std::size_t>(grid.side_u * grid.side_v);
  const auto side_u = static_cast<std::size_t>(grid.side_u);
  std::fill_n(grid.bucket_start.begin(), buckets + 2, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const HidingCell& c = index.cells[k];
    if (!take(c)) continue;
    const Block b = block_of(c);
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) {
        ++grid.bucket_start[static_cast<std::size_t>(y) * side_u +
                            static_cast<std::size_t>(x) + 2];
      }
    }
  }
  grid.bucket_start[0] = grid.bucket_start[1] = index.entry_count;
  for (std::size_t b = 2; b <= buckets + 1; ++b) {
    grid.bucket_start[b] += grid.bucket_start[b - 1];
  }
  for (std::size_t k = 0; k < count; ++k) {
    const HidingCell& c = index.cells[k];
    if (!take(c)) continue;
    const Block b = block_of(c);
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) {
        int& cursor = grid.bucket_start[static_cast<std::size_t>(y) * side_u +
                                        static_cast<std::size_t>(x) + 1];
        index.entries[static_cast<std::size_t>(cursor++)] = {
            c.umin,
            c.umax,
            c.vmin,
            c.vmax,
            c.wmax,
            c.cell,
            static_cast<unsigned char>(c.triangles),
            static_cast<unsigned char>(x),
            static_cast<unsigned char>((x == b.x0 ? 1u : 0u) |
                                       (y == b.y0 ? 2u : 0u))};
      }
    }
  }
  index.entry_count = grid.bucket_start[buckets];
}

// The signs of the grid's steps along x (from column to column) and along y
// (from row to row), when every row of samples has one y and every column
// one x, each strictly in order; else zeros.
struct LatticeSteps {
  int x = 0, y = 0;
};
LatticeSteps lattice_steps(const SurfaceGrid& grid, int n) {
  if (n < 2) return {};
  const double dx = grid[0][1].x - grid[0][0].x;
  const double dy = grid[1][0].y - grid[0][0].y;
  if (!(dx != 0 && dy != 0)) return {};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (grid[i][j].x != grid[0][j].x || grid[i][j].y != grid[i][0].y) {
        return {};
      }
      if (j > 0 && !((grid[0][j].x - grid[0][j - 1].x) * dx > 0)) return {};
      if (i > 0 && !((grid[i][0].y - grid[i - 1][0].y) * dy > 0)) return {};
    }
  }
  return {dx > 0 ? 1 : -1, dy > 0 ? 1 : -1};
}

int sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Whether a triangle of the given cells, level ones or folded ones (with an
// area), lies in front of some of the query's segment.
bool own_in_front(const HiddenLineIndex& index, const std::array<int, 2>& cells,
                  bool level, const Query& q) {
  HiddenSpans in_front;
  for (const int cell : cells) {
    if (cell == no_cell) continue;
    const auto k = static_cast<std::size_t>(cell);
    const unsigned kind =
        (level ? index.level[k] : ~index.level[k]) & index.with_area[k];
    if (kind & 1u) hide_by(index.triangles[k][0], q, in_front);
    if (kind & 2u) hide_by(index.triangles[k][1], q, in_front);
  }
  return in_front.count > 0;
}

}  // namespace

void HiddenSpans::add(double from, double to) {
  std::size_t i = 0;
  while (i < count && spans[i].to < from) ++i;
  std::size_t j = i;
  while (j < count && spans[j].from <= to) {
    from = std::min(from, spans[j].from);
    to = std::max(to, spans[j].to);
    ++j;
  }
  if (j > i) {
    // spans[i, j) become one.
    spans[i] = {from, to};
    std::copy(spans.begin() + static_cast<std::ptrdiff_t>(j),
              spans.begin() + static_cast<std::ptrdiff_t>(count),
              spans.begin() + static_cast<std::ptrdiff_t>(i + 1));
    count -= j - i - 1;
    return;
  }
  if (count == spans.size()) {
    // No room: widen the nearer neighbour over the gap instead.
    const bool left =
        i == count || (i > 0 && from - spans[i - 1].to < spans[i].from - to);
    Span& near = spans[left ? i - 1 : i];
    near = {std::min(near.from, from), std::max(near.to, to)};
    return;
  }
  std::copy_backward(spans.begin() + static_cast<std::ptrdiff_t>(i),
                     spans.begin() + static_cast<std::ptrdiff_t>(count),
                     spans.begin() + static_cast<std::ptrdiff_t>(count + 1));
  spans[i] = {from, to};
  ++count;
}

void build_hidden_line_index(HiddenLineIndex& index, const SurfaceGrid& x_lines,
                             const ProjectedGrid& x_projected,
                             const ViewRotation& rotation, int resolution) {
  const int n = grid_resolution(resolution);
  index.cell_count = 0;
  // Level ground turns on the canvas as the lattice does when seen from
  // above (w rising with z), the other way when seen from below. The viewer
  // lies along (r02, r12, r22).
  const LatticeSteps steps = lattice_steps(x_lines, n);
  const int level_turn = steps.x * steps.y * sign(rotation.r22);
  index.one_sheet = level_turn != 0;
  index.straight_down = rotation.r02 == 0 && rotation.r12 == 0;
  index.ray_side_x = sign(rotation.r12) * steps.y;
  index.ray_side_y = sign(rotation.r02) * steps.x;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const PlanePoint& p = x_projected[i][j];
      index.points[i][j] = {p.u, p.v, depth(rotation, x_lines[i][j])};
    }
  }
  auto usable = [](const SpacePoint& p) {
    return std::isfinite(p.u) && std::isfinite(p.v) && std::isfinite(p.w);
  };
  // The cells that hide, and the bounds of them all.
  double umin = 0, umax = 0, vmin = 0, vmax = 0, wmin = 0, wmax = 0;
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const SpacePoint& p00 = index.points[i][j];
      const SpacePoint& p01 = index.points[i][j + 1];
      const SpacePoint& p10 = index.points[i + 1][j];
      const SpacePoint& p11 = index.points[i + 1][j + 1];
      if (!usable(p00) || !usable(p01) || !usable(p10) || !usable(p11)) {
        index.one_sheet = false;
        continue;
      }
      const unsigned triangles = (has_area(p00, p01, p11) ? 1u : 0u) |
                                 (has_area(p00, p11, p10) ? 2u : 0u);
      if (triangles == 0) {
        index.one_sheet = false;
        continue;
      }
      auto level = [&](const SpacePoint& a, const SpacePoint& b,
                       const SpacePoint& c) {
        const double area = twice_area(a, b, c);
        return level_turn > 0 ? area > 0 : area < 0;
      };
      const unsigned level_triangles =
          ((triangles & 1u) && level(p00, p01, p11) ? 1u : 0u) |
          ((triangles & 2u) && level(p00, p11, p10) ? 2u : 0u);
      const bool folded = level_triangles != 3u;
      index.with_area[static_cast<std::size_t>(surface_cell(i, j))] =
          static_cast<unsigned char>(triangles);
      const double cu[2] = {std::min({p00.u, p01.u, p10.u, p11.u}),
                            std::max({p00.u, p01.u, p10.u, p11.u})};
      const double cv[2] = {std::min({p00.v, p01.v, p10.v, p11.v}),
                            std::max({p00.v, p01.v, p10.v, p11.v})};
      const double cw[2] = {std::min({p00.w, p01.w, p10.w, p11.w}),
                            std::max({p00.w, p01.w, p10.w, p11.w})};
      index.cells[static_cast<std::size_t>(index.cell_count)] = {
          float_below(cu[0]),  float_above(cu[1]),
          float_below(cv[0]),  float_above(cv[1]),
          float_above(cw[1]),  surface_cell(i, j),
          triangles,           folded,
          level_triangles != 0};
      if (index.cell_count++ == 0) {
        umin = cu[0], umax = cu[1], vmin = cv[0], vmax = cv[1];
        wmin = cw[0], wmax = cw[1];
      }
      umin = std::min(umin, cu[0]), umax = std::max(umax, cu[1]);
      vmin = std::min(vmin, cv[0]), vmax = std::max(vmax, cv[1]);
      wmin = std::min(wmin, cw[0]), wmax = std::max(wmax, cw[1]);
      index.level[static_cast<std::size_t>(surface_cell(i, j))] =
          static_cast<unsigned char>(level_triangles);
    }
  }
  for (BucketGrid* grid : {&index.all, &index.folds, &index.levels}) {
    grid->side_u = 0;
  }
  index.entry_count = 0;
  if (index.cell_count == 0) return;
  index.depth_tolerance =
      1e-9 * std::max({umax - umin, vmax - vmin, wmax - wmin});
  for (std::size_t k = 0; k < static_cast<std::size_t>(index.cell_count); ++k) {
    const int cell = index.cells[k].cell;
    const auto i = static_cast<std::size_t>(cell / (grid_side - 1));
    const auto j = static_cast<std::size_t>(cell % (grid_side - 1));
    const SpacePoint& p00 = index.points[i][j];
    const SpacePoint& p01 = index.points[i][j + 1];
    const SpacePoint& p10 = index.points[i + 1][j];
    const SpacePoint& p11 = index.points[i + 1][j + 1];
    auto& triangles = index.triangles[static_cast<std::size_t>(cell)];
    const unsigned with_area = index.cells[k].triangles;
    if (with_area & 1u) {
      triangles[0] = hiding_triangle(p00, p01, p11, index.depth_tolerance);
    }
    if (with_area & 2u) {
      triangles[1] = hiding_triangle(p00, p11, p10, index.depth_tolerance);
    }
  }
  // Each grid has room for four entries a cell, which the three together
  // cannot take more than.
  auto build = [&](BucketGrid& grid, auto take) {
    int taken = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(index.cell_count);
         ++k) {
      taken += take(index.cells[k]) ? 1 : 0;
    }
    build_grid(grid, index, 4 * taken, take);
  };
  build(index.all, [](const HidingCell&) { return true; });
  build(index.folds, [](const HidingCell& c) { return c.folded; });
  // Only a line on a folded triangle looks at the level cells alone.
  if (index.folds.side_u > 0) {
    build(index.levels, [](const HidingCell& c) { return c.level; });
  }
}

void find_hidden_spans(const HiddenLineIndex& index, const SpacePoint& a,
                       const SpacePoint& b, const SegmentPlace& place,
                       HiddenSpans& hidden) {
  const std::array<int, 2>& own_cells = place.cells;
  hidden.count = 0;
  if (index.cell_count == 0) return;
  Query q{a, b, 0, 0, 0, 0, 0, own_cells, 0, 0, 0, 0, 0};
  auto bound = [&](double from, double to) {
    const SpacePoint p{a.u + from * (b.u - a.u), a.v + from * (b.v - a.v),
                       a.w + from * (b.w - a.w)};
    const SpacePoint r{a.u + to * (b.u - a.u), a.v + to * (b.v - a.v),
                       a.w + to * (b.w - a.w)};
    q.umin = std::min(p.u, r.u), q.umax = std::max(p.u, r.u);
    q.vmin = std::min(p.v, r.v), q.vmax = std::max(p.v, r.v);
    q.wmin = std::min(p.w, r.w);
    q.fumin = float_below(q.umin), q.fumax = float_above(q.umax);
    q.fvmin = float_below(q.vmin), q.fvmax = float_above(q.vmax);
    q.fwmin = float_below(q.wmin);
  };
  bound(0, 1);
  const BucketGrid* grid = &index.all;
  if (place.kind != SegmentPlace::free && index.one_sheet) {
    if (index.straight_down) return;
    const bool along_x = place.kind == SegmentPlace::along_x;
    const int side = along_x ? index.ray_side_x : index.ray_side_y;
    if (side != 0) {
      // The ray leaves the rectangle at once where the surface ends.
      const int first = own_cells[side > 0 ? 1 : 0];
      if (first == no_cell) return;
      // The triangle of that cell that holds the line.
      const unsigned holding = along_x == (side > 0) ? 1u : 2u;
      const auto k = static_cast<std::size_t>(first);
      if (index.with_area[k] & holding) {
        // Over the sheet, only folded triangles in front can hide the line;
        // under it, only level ones. Those of its own cells do not count:
        // should one lie in front, every cell is looked at.
        const bool over = (index.level[k] & holding) != 0;
        if (!own_in_front(index, own_cells, !over, q)) {
          grid = over ? &index.folds : &index.levels;
        }
      }
    }
  }
  // A long segment is looked up part by part, each over the few buckets
  // near it; the cells found still hide stretches of the whole segment.
  const double most = std::max((q.umax - q.umin) * grid->scale_u,
                               (q.vmax - q.vmin) * grid->scale_v);
  const int parts = most > 2 ? static_cast<int>(std::min(most, 256.0)) : 1;
  for (int k = 0; k < parts; ++k) {
    if (parts > 1) {
      bound(static_cast<double>(k) / parts, static_cast<double>(k + 1) / parts);
    }
    if (!scan_grid(index, *grid, q, hidden)) return;
  }
}

bool point_hidden(const HiddenLineIndex& index, const SpacePoint& point) {
  HiddenSpans hidden;
  find_hidden_spans(index, point, point, {}, hidden);
  return hidden.count > 0;
}
