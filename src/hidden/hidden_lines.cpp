// Hiding cells of the surface, their bucket grid, and the stretches of a
// segment that they hide.
#include "hidden/hidden_lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// A test's outcome as a bit, so that several combine without a branch each.
constexpr unsigned bit(bool outcome) { return outcome ? 1u : 0u; }

// The query's segment, the bounds of the part of it being looked up, and
// the cells whose triangles do not count.
struct Query {
  SpacePoint a, b;
  double umin, umax, vmin, vmax, wmin;
  std::array<int, 2> own_cells;
  double tolerance;
  double du, dv, length2;  // b - a on the canvas plane, and its length squared
  double inverse_length2, dw_along;  // 1 / length2, and (b.w - a.w) / length2
};

// Where the segment lies inside the projection of the triangle p0 p1 p2 and
// behind its plane, or from 1 to 0 where it does not: one interval, as all
// four conditions are linear in the parameter. Each edge function is the
// area times the weight of the opposite corner, so nothing is divided by the
// area. All four are worked out before any is looked at, and their roots
// apart from one another, so that none waits on another.
Span hide_by(const SpacePoint& p0, const SpacePoint& p1, const SpacePoint& p2,
             const Query& q) {
  const double area = twice_area(p0, p1, p2);
  const double s = std::copysign(1.0, area);
  // s * ((to - from) x (x - from)) at both ends of the segment.
  auto edge = [&](const SpacePoint& from, const SpacePoint& to, double& ea,
                  double& eb) {
    const double du = (to.u - from.u) * s, dv = (to.v - from.v) * s;
    ea = du * (q.a.v - from.v) - dv * (q.a.u - from.u);
    eb = du * (q.b.v - from.v) - dv * (q.b.u - from.u);
  };
  double a0, b0, a1, b1, a2, b2;
  edge(p1, p2, a0, b0);
  edge(p2, p0, a1, b1);
  edge(p0, p1, a2, b2);
  // The plane's height over p0 is the weighted sum of p1's and p2's.
  const double w1 = p1.w - p0.w, w2 = p2.w - p0.w, size = std::abs(area);
  const double a3 = a1 * w1 + a2 * w2 - size * (q.a.w - p0.w + q.tolerance);
  const double b3 = b1 * w1 + b2 * w2 - size * (q.b.w - p0.w + q.tolerance);
  // Nothing is left where one is negative at both ends, or where a value is
  // not a finite number.
  constexpr Span none{1, 0};
  if ((bit(!std::isfinite(a0 + b0 + a1 + b1 + a2 + b2 + a3 + b3)) |
       bit(std::max(a0, b0) < 0) | bit(std::max(a1, b1) < 0) |
       bit(std::max(a2, b2) < 0) | bit(std::max(a3, b3) < 0)) != 0) {
    return none;
  }
  // Narrowed to where each is not negative: unless both ends are, the signs
  // are opposite and the root lies in [0, 1] even after rounding. The bounds
  // are picked by masks rather than branches, which would go either way.
  double lo = 0, hi = 1;
  auto narrow = [&](double fa, double fb) {
    const double t = fa / (fa - fb);
    const auto bits = std::bit_cast<std::uint64_t>(t);
    const std::uint64_t rises = 0 - std::uint64_t{fa < 0};
    const std::uint64_t falls = 0 - std::uint64_t{fb < 0};
    lo = std::max(lo, std::bit_cast<double>(bits & rises));
    hi = std::min(
        hi, std::bit_cast<double>(
                (bits & falls) | (std::bit_cast<std::uint64_t>(1.0) & ~falls)));
  };
  narrow(a0, b0);
  narrow(a1, b1);
  narrow(a2, b2);
  narrow(a3, b3);
  if (!(lo <= hi)) return none;
  return {lo, hi};
}

// A corner of a cell as the segment's line sees it: how far to the line's
// side and along it (both times the segment's length), and how far in front
// of the plane through the segment that keeps its depth across the line.
struct LineCorner {
  double side, along, ahead;
};

// The corners of a cell's triangle that the segment's line separates: the
// one alone on its side, then the two others, by which of the three
// corners (in the triangle's order) lie below the line; all three at 4 when
// all lie on one side (or touch the line there).
using Separated = std::array<std::array<unsigned char, 3>, 8>;
constexpr Separated separated_by(const TriangleCorners& corners) {
  const unsigned char k0 = corners[0], k1 = corners[1], k2 = corners[2];
  return {{{4, 4, 4},
           {k0, k1, k2},
           {k1, k2, k0},
           {k2, k0, k1},
           {k2, k0, k1},
           {k1, k2, k0},
           {k0, k1, k2},
           {4, 4, 4}}};
}
// Bits by CellCorner, as bits of a triangle's corners in its turn.
constexpr unsigned in_turn(unsigned by_corner, const TriangleCorners& t) {
  return (by_corner >> t[0] & 1u) | (by_corner >> t[1] & 1u) << 1 |
         (by_corner >> t[2] & 1u) << 2;
}
constexpr std::array<Separated, 2> separated{separated_by(cell_triangles[0]),
                                             separated_by(cell_triangles[1])};

// Where the segment lies behind a triangle whose corners its line
// separates: the line crosses the two edges at the corner alone on its side,
// and between those crossings the triangle's depth less the segment's
// changes linearly. The same stretch as hide_by finds, from work shared by
// a cell's triangles.
Span behind(const std::array<LineCorner, 4>& corners,
            const std::array<unsigned char, 3>& k, const Query& q) {
  constexpr Span none{1, 0};
  const LineCorner& alone = corners[k[0]];
  auto crossing = [&](const LineCorner& other) {
    const double r = alone.side / (alone.side - other.side);
    return LineCorner{0, alone.along + r * (other.along - alone.along),
                      alone.ahead + r * (other.ahead - alone.ahead)};
  };
  const LineCorner p = crossing(corners[k[1]]);
  const LineCorner r = crossing(corners[k[2]]);
  // From p to r, the part in front by more than the tolerance.
  const double fp = p.ahead - q.tolerance, fr = r.ahead - q.tolerance;
  if (std::max(fp, fr) < 0) return none;
  const double root = fp / (fp - fr);
  const double lo = fp < 0 ? root : 0.0, hi = fr < 0 ? root : 1.0;
  const double from = p.along + lo * (r.along - p.along);
  const double to = p.along + hi * (r.along - p.along);
  const double t0 = std::max(std::min(from, to) * q.inverse_length2, 0.0);
  const double t1 = std::min(std::max(from, to) * q.inverse_length2, 1.0);
  if (!(t0 < t1)) return none;
  return {t0, t1};
}

// The triangles of the cell that the bits name, against the query.
void hide_by_cell(const HiddenLineIndex& index, int cell, unsigned triangles,
                  const Query& q, HiddenSpans& hidden) {
  if (triangles == 0) return;
  const auto i = static_cast<std::size_t>(cell / (grid_side - 1));
  const auto j = static_cast<std::size_t>(cell % (grid_side - 1));
  // By CellCorner.
  const SpacePoint* const corners[cell_corner_count] = {
      &index.points[i][j], &index.points[i][j + 1], &index.points[i + 1][j],
      &index.points[i + 1][j + 1]};
  auto corner = [&](const TriangleCorners& t, std::size_t k) -> const auto& {
    return *corners[t[k]];
  };
  const Span none{1, 0};
  Span first = none, second = none;
  if (q.length2 > 0) {
    // The corners as the segment's line sees them: a cell wholly before
    // the segment's start or beyond its end meets it at an end at most.
    std::array<LineCorner, cell_corner_count> line;
    double least = 0, most = 0;
    for (std::size_t k = 0; k < cell_corner_count; ++k) {
      const double x = corners[k]->u - q.a.u, y = corners[k]->v - q.a.v;
      const double along = q.du * x + q.dv * y;
      line[k] = {q.du * y - q.dv * x, along,
                 corners[k]->w - q.a.w - along * q.dw_along};
      least = k == 0 ? along : std::min(least, along);
      most = k == 0 ? along : std::max(most, along);
    }
    // Which corners lie below the line, a bit each by CellCorner, and then
    // by each triangle's corners in its turn.
    const unsigned below = bit(line[row0_col0].side < 0) << row0_col0 |
                           bit(line[row0_col1].side < 0) << row0_col1 |
                           bit(line[row1_col0].side < 0) << row1_col0 |
                           bit(line[row1_col1].side < 0) << row1_col1;
    const auto& k1 = separated[0][in_turn(below, cell_triangles[0])];
    const auto& k2 = separated[1][in_turn(below, cell_triangles[1])];
    const bool apart = (bit(most <= 0) | bit(least >= q.length2)) != 0;
    triangles &=
        bit(k1[0] != 4) * first_triangle | bit(k2[0] != 4) * second_triangle;
    if (apart || triangles == 0) return;
    if (triangles & first_triangle) first = behind(line, k1, q);
    if (triangles & second_triangle) second = behind(line, k2, q);
  } else {
    const TriangleCorners &t1 = cell_triangles[0], &t2 = cell_triangles[1];
    if (triangles & first_triangle) {
      first = hide_by(corner(t1, 0), corner(t1, 1), corner(t1, 2), q);
    }
    if (triangles & second_triangle) {
      second = hide_by(corner(t2, 0), corner(t2, 1), corner(t2, 2), q);
    }
  }
  // The two are added as one where they meet, as they mostly do.
  const bool has_first = first.from <= first.to;
  const bool has_second = second.from <= second.to;
  if (has_first && has_second && first.from <= second.to &&
      second.from <= first.to) {
    hidden.add(std::min(first.from, second.from),
               std::max(first.to, second.to));
    return;
  }
  if (has_first) hidden.add(first.from, first.to);
  if (has_second) hidden.add(second.from, second.to);
}

// Tests the cells of the grid that the query's bounds can meet, each once;
// false once the whole segment is hidden. The buckets of a row lie one after
// another, and their bounds are swept without branches first, as most cells
// lie elsewhere or behind the segment.
bool scan_grid(const HiddenLineIndex& index, const BucketGrid& grid,
               const Query& q, HiddenSpans& hidden) {
  using E = EntryPacking;
  if (grid.side_u == 0) return true;
  const auto [x0, x1, y0, y1] =
      buckets_near(grid, q.umin, q.umax, q.vmin, q.vmax);
  const std::int16_t umin = fixed_below(q.umin, grid.umin, grid.fixed_u);
  const std::int16_t umax = fixed_above(q.umax, grid.umin, grid.fixed_u);
  const std::int16_t vmin = fixed_below(q.vmin, grid.vmin, grid.fixed_v);
  const std::int16_t vmax = fixed_above(q.vmax, grid.vmin, grid.fixed_v);
  const auto& entries = index.entries;
  const std::int16_t wmin = fixed_below(q.wmin, entries.wmin, entries.fixed_w);
  const auto column0 = static_cast<std::uint32_t>(x0);
  constexpr std::uint32_t both_first = E::first_column | E::first_row;
  constexpr int chunk = 64;
  std::array<unsigned char, chunk> meets, found;
  for (int y = y0; y <= y1; ++y) {
    const auto row = static_cast<std::size_t>(y * grid.side_u);
    // A cell counts in the first row and column of the block that it has
    // buckets in.
    const std::uint32_t row_first = y == y0 ? E::first_row : 0;
    // Only the buckets from the first to the last whose front is not behind
    // the segment: the cells of the others lie behind it, and the block's
    // first row and column stay as they are, so each cell still counts once.
    int from = x0, to = x1;
    while (from <= to &&
           grid.front[row + static_cast<std::size_t>(from)] < wmin) {
      ++from;
    }
    while (to >= from &&
           grid.front[row + static_cast<std::size_t>(to)] < wmin) {
      --to;
    }
    if (from > to) continue;
    const auto last = static_cast<std::size_t>(
        grid.bucket_start[row + static_cast<std::size_t>(to) + 1]);
    for (auto start = static_cast<std::size_t>(
             grid.bucket_start[row + static_cast<std::size_t>(from)]);
         start < last; start += chunk) {
      const std::size_t n = std::min(last - start, std::size_t{chunk});
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t e = start + k;
        meets[k] = static_cast<unsigned char>(
            bit(entries.umin[e] <= umax) & bit(entries.umax[e] >= umin) &
            bit(entries.vmin[e] <= vmax) & bit(entries.vmax[e] >= vmin) &
            bit(entries.wmax[e] >= wmin));
      }
      std::size_t count = 0;
      for (std::size_t k = 0; k < n; ++k) {
        found[count] = static_cast<unsigned char>(k);
        count += meets[k];
      }
      // Of those, the cells met here first and not the segment's own, kept
      // without a branch, as either way is as likely.
      std::size_t taken = 0;
      for (std::size_t f = 0; f < count; ++f) {
        const std::uint32_t packed = entries.packed[start + found[f]];
        const std::uint32_t first =
            (packed >> E::flag_shift) | row_first |
            (((packed >> E::column_shift) & E::column_mask) == column0
                 ? E::first_column
                 : 0);
        const auto cell = static_cast<int>(packed & E::cell_mask);
        found[taken] = found[f];
        taken += bit((first & both_first) == both_first) &
                 bit(cell != q.own_cells[0]) & bit(cell != q.own_cells[1]);
      }
      for (std::size_t f = 0; f < taken; ++f) {
        const std::uint32_t packed = entries.packed[start + found[f]];
        hide_by_cell(index, static_cast<int>(packed & E::cell_mask),
                     packed >> E::triangle_shift, q, hidden);
        if (hidden.whole()) return false;
      }
    }
  }
  return true;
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

// The sweep pays for itself once one cell in this many is folded.
constexpr int sweep_fold_share = 16;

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
    hide_by_cell(index, cell, kind, q, in_front);
  }
  return in_front.count > 0;
}

// The bounds of points in view space.
struct SpaceBounds {
  double umin, umax, vmin, vmax, wmin, wmax;
  void take(const SpaceBounds& b) {
    umin = std::min(umin, b.umin), umax = std::max(umax, b.umax);
    vmin = std::min(vmin, b.vmin), vmax = std::max(vmax, b.vmax);
    wmin = std::min(wmin, b.wmin), wmax = std::max(wmax, b.wmax);
  }
};

// Those of a cell, from its corners.
SpaceBounds cell_bounds(
    const std::array<SpacePoint, cell_corner_count>& corners) {
  const auto& [p00, p01, p10, p11] = corners;
  return {std::min({p00.u, p01.u, p10.u, p11.u}),
          std::max({p00.u, p01.u, p10.u, p11.u}),
          std::min({p00.v, p01.v, p10.v, p11.v}),
          std::max({p00.v, p01.v, p10.v, p11.v}),
          std::min({p00.w, p01.w, p10.w, p11.w}),
          std::max({p00.w, p01.w, p10.w, p11.w})};
}

bool usable(const SpacePoint& p) {
  return std::isfinite(p.u) && std::isfinite(p.v) && std::isfinite(p.w);
}

// Adds cell (i, j) to the index's cells, with the kinds of its triangles,
// and gives its bounds; none where it hides nothing: a corner is not
// finite, or neither triangle has an area.
const HidingCell* take_cell(HiddenLineIndex& index, int i, int j,
                            SpaceBounds& b) {
  const auto corners = cell_corners(index.points, i, j);
  if (!std::all_of(corners.begin(), corners.end(), usable)) return nullptr;
  const CellKinds kinds = cell_kinds(corners, index.level_turn);
  const unsigned triangles = kinds.with_area();
  if (triangles == 0) return nullptr;
  const unsigned level_triangles = kinds.level();
  const auto k = static_cast<std::size_t>(surface_cell(i, j));
  index.with_area[k] = static_cast<unsigned char>(triangles);
  index.level[k] = static_cast<unsigned char>(level_triangles);
  b = cell_bounds(corners);
  HidingCell& cell = index.cells[static_cast<std::size_t>(index.cell_count++)];
  cell = {b.umin,
          b.umax,
          b.vmin,
          b.vmax,
          b.wmax,
          surface_cell(i, j),
          triangles,
          level_triangles != (first_triangle | second_triangle),
          level_triangles != 0};
  return &cell;
}

}  // namespace

void HiddenSpans::add(double from, double to) {
  if (count == 0) {
    spans[0] = {from, to};
    count = 1;
    return;
  }
  std::size_t i = 0;
  while (i < count && spans[i].to + span_join_gap < from) ++i;
  std::size_t j = i;
  while (j < count && spans[j].from <= to + span_join_gap) {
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
  const int n = GridSize(resolution).samples();
  index.cell_count = 0;
  // Level ground turns on the canvas as the lattice does when seen from
  // above (w rising with z), the other way when seen from below. The viewer
  // lies along (r02, r12, r22).
  const LatticeSteps steps = lattice_steps(x_lines, n);
  const int level_turn = steps.x * steps.y * sign(rotation.r22);
  index.one_sheet = level_turn != 0;
  index.level_turn = level_turn;
  index.straight_down = rotation.r02 == 0 && rotation.r12 == 0;
  index.ray_side_x = sign(rotation.r12) * steps.y;
  index.ray_side_y = sign(rotation.r02) * steps.x;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const PlanePoint& p = x_projected[i][j];
      index.points[i][j] = {p.u, p.v, depth(rotation, x_lines[i][j])};
    }
  }
  // The cells that hide, and the bounds of them all.
  int folded_cells = 0;
  SpaceBounds all{};
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      SpaceBounds bounds{};
      const HidingCell* cell = take_cell(index, i, j, bounds);
      if (cell == nullptr) {
        index.one_sheet = false;
        continue;
      }
      folded_cells += cell->folded ? 1 : 0;
      if (index.cell_count == 1) all = bounds;
      all.take(bounds);
    }
  }
  index.folds.side_u = index.levels.side_u = 0;
  index.entries.count = 0;
  // Without folds, the search finds little to look at and needs no help.
  if (index.one_sheet && !index.straight_down &&
      folded_cells * sweep_fold_share >= index.cell_count) {
    sweep_horizons(index.sweep, x_projected, n, rotation, level_turn,
                   index.ray_side_x, index.ray_side_y, index.sights);
  } else {
    index.sights.make_unsure();
  }
  if (index.cell_count == 0) return;
  index.depth_tolerance =
      relative_tolerance *
      std::max({all.umax - all.umin, all.vmax - all.vmin, all.wmax - all.wmin});
  const double extent_w = all.wmax - all.wmin;
  index.entries.wmin = all.wmin;
  index.entries.fixed_w = scale_over(extent_w, fixed_top);
  const std::span<const HidingCell> cells(
      index.cells.data(), static_cast<std::size_t>(index.cell_count));
  build_bucket_grid(index.folds, cells, CellsTaken::folded, index.entries,
                    index.scratch);
  build_bucket_grid(index.levels, cells, CellsTaken::level, index.entries,
                    index.scratch);
}

void find_hidden_spans(const HiddenLineIndex& index, const SpacePoint& a,
                       const SpacePoint& b, const SegmentPlace& place,
                       HiddenSpans& hidden) {
  const std::array<int, 2>& own_cells = place.cells;
  hidden.clear();
  if (index.cell_count == 0) return;
  const double du = b.u - a.u, dv = b.v - a.v;
  Query q{a,  b,         0,
          0,  0,         0,
          0,  own_cells, index.depth_tolerance,
          du, dv,        du * du + dv * dv,
          0,  0};
  // A segment with an end that is not finite lies behind nothing, as no
  // triangle can be found in front of it.
  if (!std::isfinite(a.u + a.v + a.w + b.u + b.v + b.w)) return;
  if (q.length2 > 0) {
    q.inverse_length2 = 1 / q.length2;
    q.dw_along = (b.w - a.w) * q.inverse_length2;
  }
  auto bound = [&](double from, double to) {
    const SpacePoint p{a.u + from * (b.u - a.u), a.v + from * (b.v - a.v),
                       a.w + from * (b.w - a.w)};
    const SpacePoint r{a.u + to * (b.u - a.u), a.v + to * (b.v - a.v),
                       a.w + to * (b.w - a.w)};
    q.umin = std::min(p.u, r.u), q.umax = std::max(p.u, r.u);
    q.vmin = std::min(p.v, r.v), q.vmax = std::max(p.v, r.v);
    q.wmin = std::min(p.w, r.w);
  };
  bound(0, 1);
  // Every cell is folded or level, or both.
  const BucketGrid* grids[2] = {&index.folds, &index.levels};
  int grid_count = 2;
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
          grids[0] = over ? &index.folds : &index.levels;
          grid_count = 1;
        }
      }
    }
  }
  if (place.kind == SegmentPlace::free && place.sheet_side != 0 &&
      index.one_sheet) {
    grids[0] = place.sheet_side > 0 ? &index.folds : &index.levels;
    grid_count = 1;
  }
  // A long segment is looked up part by part, each over the few buckets
  // near it; the cells found still hide stretches of the whole segment.
  for (int g = 0; g < grid_count; ++g) {
    const BucketGrid& grid = *grids[g];
    const double most = std::max((q.umax - q.umin) * grid.scale_u,
                                 (q.vmax - q.vmin) * grid.scale_v);
    const int parts = most > 2 ? static_cast<int>(std::min(most, 256.0)) : 1;
    for (int k = 0; k < parts; ++k) {
      if (parts > 1) {
        bound(static_cast<double>(k) / parts,
              static_cast<double>(k + 1) / parts);
      }
      if (!scan_grid(index, grid, q, hidden)) return;
    }
    if (parts > 1) bound(0, 1);
  }
}

bool point_hidden(const HiddenLineIndex& index, const SpacePoint& point) {
  HiddenSpans hidden;
  find_hidden_spans(index, point, point, {}, hidden);
  return hidden.count > 0;
}
