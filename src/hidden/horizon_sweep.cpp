// The front-to-back sweep that tells most mesh segments seen or hidden.
#include "hidden/horizon_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "hidden/cell_geometry.h"

namespace {

// A test's outcome as a bit, so that several combine without a branch each.
constexpr unsigned bit(bool outcome) { return outcome ? 1u : 0u; }

// Columns for each cell of a side: a segment in the open lies across a few
// whole columns, whose bounds tell it.
constexpr int columns_per_cell = 4;

// Across is measured in columns: column c runs from c to c + 1.
int column_of(const HorizonSweep& sweep, double across) {
  return held_slot(across, sweep.columns);
}

// Calls visit(column, low, high, whole) for every column the segment from a
// to b lies in: low and high its heights over its part there, whole whether
// that part crosses the whole column.
template <typename Visit>
void for_each_column(const HorizonSweep& sweep, UprightPoint a, UprightPoint b,
                     Visit visit) {
  if (b.across < a.across) std::swap(a, b);
  const int first = column_of(sweep, a.across);
  const int last = column_of(sweep, b.across);
  if (first == last) {
    visit(first, std::min(a.up, b.up), std::max(a.up, b.up), false);
    return;
  }
  // Heights where the segment leaves each column, held on it even where a
  // column's border rounds past its end.
  const double per_column = 1 / (b.across - a.across), rise = b.up - a.up;
  double from = a.up;
  for (int c = first; c < last; ++c) {
    const double r = std::clamp((c + 1 - a.across) * per_column, 0.0, 1.0);
    const double to = a.up + r * rise;
    visit(c, std::min(from, to), std::max(from, to), c != first);
    from = to;
  }
  visit(last, std::min(from, b.up), std::max(from, b.up), false);
}

// An edge's heights as each kind's bounds take them: a kind the edge does
// not bound leaves its bounds as they are. Picked without branches, as the
// kinds come mixed.
struct KindHeights {
  double level_low, level_high, folded_low, folded_high;
};
KindHeights kind_heights(unsigned kinds, double low, double high) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const bool level = (kinds & level_kind) != 0;
  const bool folded = (kinds & folded_kind) != 0;
  return {level ? low : inf, level ? high : -inf, folded ? low : inf,
          folded ? high : -inf};
}

void merge_part(ColumnBounds& bounds, unsigned kinds, double low, double high) {
  const KindHeights h = kind_heights(kinds, low, high);
  bounds.level_top = std::max(bounds.level_top, h.level_high);
  bounds.level_bottom = std::min(bounds.level_bottom, h.level_low);
  bounds.folded_top = std::max(bounds.folded_top, h.folded_high);
  bounds.folded_bottom = std::min(bounds.folded_bottom, h.folded_low);
}

// The edge's part in each column, and in the columns it crosses whole, the
// bounds of what surely lies there. An edge of the chain (see HorizonSweep)
// adds its parts to the chain's too.
void merge_edge(HorizonSweep& sweep, const UprightPoint& a,
                const UprightPoint& b, unsigned kinds, bool chained = false) {
  if (chained) {
    sweep.chain_left = std::min({sweep.chain_left, a.across, b.across});
    sweep.chain_right = std::max({sweep.chain_right, a.across, b.across});
  }
  for_each_column(sweep, a, b, [&](int c, double low, double high, bool whole) {
    const auto k = static_cast<std::size_t>(c);
    ColumnBounds& column = sweep.bounds[k];
    merge_part(column, kinds, low, high);
    if (whole) {
      column.top_least = std::max(column.top_least, low);
      column.bottom_most = std::min(column.bottom_most, high);
    }
    if (chained) {
      sweep.chain_low[k] = std::min(sweep.chain_low[k], low);
      sweep.chain_high[k] = std::max(sweep.chain_high[k], high);
    }
  });
}

// Empties the chain's columns from first to last.
void clear_chain(HorizonSweep& sweep, int first, int last) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (int c = std::max(first, 0); c <= std::min(last, sweep.columns - 1);
       ++c) {
    sweep.chain_low[static_cast<std::size_t>(c)] = inf;
    sweep.chain_high[static_cast<std::size_t>(c)] = -inf;
  }
  sweep.chain_left = inf;
  sweep.chain_right = -inf;
}

// A whole chain crosses every column between its ends, so it has a point
// on every line in such a column, between the lowest and the highest of its
// parts there. The chain is then emptied for the next row.
void close_chain(HorizonSweep& sweep) {
  if (!(sweep.chain_left <= sweep.chain_right)) return;
  const int from = static_cast<int>(std::ceil(sweep.chain_left));
  const int to = static_cast<int>(std::floor(sweep.chain_right)) - 1;
  for (int c = std::max(from, 0); c <= std::min(to, sweep.columns - 1); ++c) {
    const auto k = static_cast<std::size_t>(c);
    ColumnBounds& column = sweep.bounds[k];
    column.top_least = std::max(column.top_least, sweep.chain_low[k]);
    column.bottom_most = std::min(column.bottom_most, sweep.chain_high[k]);
  }
  clear_chain(sweep, column_of(sweep, sweep.chain_left),
              column_of(sweep, sweep.chain_right));
}

// Seen where, in every column, the segment passes over or under every
// merged triangle of the kinds that can hide it; hidden where, in every
// column, it lies within what the merged cells surely cover. Hidden holds
// whatever cells are merged, as long as all lie further along; seen only if
// no other cell does.
Sight sight_of(const HorizonSweep& sweep, const UprightPoint& a,
               const UprightPoint& b, unsigned hiding_kinds) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const bool level = (hiding_kinds & level_kind) != 0;
  const bool folded = (hiding_kinds & folded_kind) != 0;
  unsigned seen = 1, hidden = 1;
  const double m = sweep.margin;
  for_each_column(sweep, a, b, [&](int c, double low, double high, bool) {
    const ColumnBounds& column = sweep.bounds[static_cast<std::size_t>(c)];
    const double top = std::max(level ? column.level_top : -inf,
                                folded ? column.folded_top : -inf);
    const double bottom = std::min(level ? column.level_bottom : inf,
                                   folded ? column.folded_bottom : inf);
    seen &= bit(low > top + m) | bit(high < bottom - m);
    hidden &=
        bit(low > column.bottom_most + m) & bit(high < column.top_least - m);
  });
  return seen != 0 ? Sight::seen
                   : (hidden != 0 ? Sight::hidden : Sight::unsure);
}

double cross(const UprightPoint& o, const UprightPoint& a,
             const UprightPoint& b) {
  return ::cross(o.across, o.up, a.across, a.up, b.across, b.up);
}

// Whether the segment from v, a corner of the triangle v p q, to x surely
// stays out of it: the triangle lies within its angle at v.
bool leaves_corner(const UprightPoint& v, const UprightPoint& x,
                   const UprightPoint& p, const UprightPoint& q, double m) {
  const double turn = cross(v, p, q);
  if (!(std::abs(turn) > m)) return false;
  const double s = turn > 0 ? 1 : -1;
  return s * cross(v, p, x) < -m || s * cross(v, x, q) < -m;
}

// Whether the segment a b and the triangle t0 t1 t2 surely do not meet: a
// side of one has the other wholly outside it.
bool kept_apart(const UprightPoint& a, const UprightPoint& b,
                const UprightPoint& t0, const UprightPoint& t1,
                const UprightPoint& t2, double m) {
  const double turn = cross(t0, t1, t2);
  if (!(std::abs(turn) > m)) return false;
  const double s = turn > 0 ? 1 : -1;
  auto outside = [&](const UprightPoint& e0, const UprightPoint& e1) {
    return s * cross(e0, e1, a) < -m && s * cross(e0, e1, b) < -m;
  };
  if (outside(t0, t1) || outside(t1, t2) || outside(t2, t0)) return true;
  const double c0 = cross(a, b, t0), c1 = cross(a, b, t1), c2 = cross(a, b, t2);
  return (c0 > m && c1 > m && c2 > m) || (c0 < -m && c1 < -m && c2 < -m);
}

// Whether the quadrilateral p0 p1 p2 p3 turns the same way at every corner.
bool convex(const UprightPoint& p0, const UprightPoint& p1,
            const UprightPoint& p2, const UprightPoint& p3) {
  const double t0 = cross(p0, p1, p2), t1 = cross(p1, p2, p3),
               t2 = cross(p2, p3, p0), t3 = cross(p3, p0, p1);
  return (t0 > 0 && t1 > 0 && t2 > 0 && t3 > 0) ||
         (t0 < 0 && t1 < 0 && t2 < 0 && t3 < 0);
}

// A cell's corners on the turned canvas, by CellCorner.
using CellCorners = std::array<UprightPoint, cell_corner_count>;

// No corner of the cell.
constexpr int no_corner = -1;

// Whether the segment from a to b surely keeps out of those of the cell's
// triangles whose bits (first_triangle, second_triangle) are set; `shared`
// is the cell's corner at a, or no_corner when a is not one.
bool clear_of(const CellCorners& cell, unsigned triangles, int shared,
              const UprightPoint& a, const UprightPoint& b, double m) {
  for (std::size_t k = 0; k < cell_triangles.size(); ++k) {
    if ((triangles >> k & 1u) == 0) continue;
    const TriangleCorners& t = cell_triangles[k];
    const UprightPoint &p0 = cell[t[0]], &p1 = cell[t[1]], &p2 = cell[t[2]];
    bool clear;
    if (t[0] == shared) {
      clear = leaves_corner(a, b, p1, p2, m);
    } else if (t[1] == shared) {
      clear = leaves_corner(a, b, p2, p0, m);
    } else if (t[2] == shared) {
      clear = leaves_corner(a, b, p0, p1, m);
    } else {
      clear = kept_apart(a, b, p0, p1, p2, m);
    }
    if (!clear) return false;
  }
  return true;
}

// Which of the cell's triangles: the first or the second of cell_triangles.
enum CellTriangle : unsigned char { first_of_cell, second_of_cell };

// The segment a cell is the first in front of, as the cell sees it: from
// corner `from` to corner `to`, on the side of triangle `holding`; the
// other triangle has corner `from` too.
struct BackSide {
  CellCorner from, to;
  CellTriangle holding;
};
// Along x, the row side at the back (rays toward rows after: row i, else
// row i + 1); along y, the column side likewise.
constexpr BackSide back_x_after{row0_col0, row0_col1, first_of_cell},
    back_x_before{row1_col1, row1_col0, second_of_cell},
    back_y_after{row0_col0, row1_col0, second_of_cell},
    back_y_before{row1_col1, row0_col1, first_of_cell};

// The sweep over the rows of cells, from the front: a cell's segments at
// its back are told before the cell is merged. The cell before it on the
// row is merged only then, as it lies beside it, and it alone is tested
// against the segments themselves.
class RowSweep {
 public:
  RowSweep(HorizonSweep& sweep, int n, int ray_side_x, int ray_side_y)
      : sweep_(sweep),
        cells_(n - 1),
        ray_side_x_(ray_side_x),
        ray_side_y_(ray_side_y),
        m_(sweep.area_margin),
        x_side_(ray_side_x > 0 ? back_x_after : back_x_before),
        y_side_(ray_side_y > 0 ? back_y_after : back_y_before) {}

  void run(MeshSights& sights) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::fill_n(sweep_.bounds.begin(), sweep_.columns,
                ColumnBounds{-inf, inf, -inf, inf, -inf, inf});
    clear_chain(sweep_, 0, sweep_.columns - 1);
    for (int row = 0; row < cells_; ++row) {
      const int i = row_of(row);
      for (int column = 0; column < cells_; ++column) {
        const int j = column_of_cell(column);
        const int before_j = column > 0 ? column_of_cell(column - 1) : -1;
        tell_back(sights, i, j, before_j);
        if (before_j >= 0) merge(i, before_j);
      }
      merge(i, column_of_cell(cells_ - 1));
      close_chain(sweep_);
    }
  }

 private:
  // Rays from a line along x pass over the row after it first when
  // ray_side_x > 0, so those rows come first; likewise columns.
  int row_of(int k) const { return ray_side_x_ > 0 ? cells_ - 1 - k : k; }
  int column_of_cell(int k) const {
    return ray_side_y_ > 0 ? cells_ - 1 - k : k;
  }
  CellCorners corners(int i, int j) const {
    return cell_corners(sweep_.upright, i, j);
  }
  unsigned kinds_of(int i, int j, CellTriangle t) const {
    const unsigned kinds =
        sweep_.kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return t == first_of_cell ? kinds & 3u : kinds >> 2;
  }
  bool inside(int i, int j) const {
    return i >= 0 && i < cells_ && j >= 0 && j < cells_;
  }

  // Tells the sights of the segments at the back of cell (i, j).
  void tell_back(MeshSights& sights, int i, int j, int before_j) const {
    if (ray_side_x_ != 0) {
      sights.along_x[static_cast<std::size_t>(i + corner_row(x_side_.from))]
                    [static_cast<std::size_t>(j)] =
          tell(x_side_, i, j, before_j);
    }
    if (ray_side_y_ != 0) {
      sights.along_y[static_cast<std::size_t>(j + corner_column(y_side_.from))]
                    [static_cast<std::size_t>(i)] =
          tell(y_side_, i, j, before_j);
    }
  }

  // Whether a side of the cell at its front needs no merging: it was merged
  // with the cell in front, merged before, whose triangle on it (theirs) has
  // the kinds of this one's.
  bool merged_in_front(bool front, int fi, int fj, CellTriangle theirs,
                       unsigned kinds) const {
    return front && inside(fi, fj) &&
           (kinds_of(fi, fj, theirs) & kinds) == kinds;
  }

  // Merges the cell's sides and, where needed, its diagonal into the
  // columns' bounds; the side at its back along x is the chain's.
  void merge(int i, int j) {
    const CellCorners c = corners(i, j);
    const unsigned first = kinds_of(i, j, first_of_cell);
    const unsigned second = kinds_of(i, j, second_of_cell);
    if (!merged_in_front(ray_side_x_ < 0, i - 1, j, second_of_cell, first)) {
      merge_edge(sweep_, c[row0_col0], c[row0_col1], first, ray_side_x_ > 0);
    }
    if (!merged_in_front(ray_side_x_ > 0, i + 1, j, first_of_cell, second)) {
      merge_edge(sweep_, c[row1_col0], c[row1_col1], second, ray_side_x_ <= 0);
    }
    if (!merged_in_front(ray_side_y_ < 0, i, j - 1, first_of_cell, second)) {
      merge_edge(sweep_, c[row0_col0], c[row1_col0], second);
    }
    if (!merged_in_front(ray_side_y_ > 0, i, j + 1, second_of_cell, first)) {
      merge_edge(sweep_, c[row0_col1], c[row1_col1], first);
    }
    // The diagonal of a convex picture, between triangles of one kind, lies
    // within the sides' picture column by column.
    if (first != second ||
        !convex(c[row0_col0], c[row0_col1], c[row1_col1], c[row1_col0])) {
      merge_edge(sweep_, c[row0_col0], c[row1_col1], first | second);
    }
  }

  // The kinds of triangle that can hide the segment at the cell's side: over
  // the sheet (its holding triangle level) only folded ones further along,
  // under it only level ones; either kind where that cannot be told, or
  // where the cell's other triangle of that kind lies over the segment.
  unsigned hiding_kinds(const BackSide& side, const CellCorners& c, int i,
                        int j) const {
    const unsigned holding = kinds_of(i, j, side.holding);
    const auto other_triangle =
        side.holding == first_of_cell ? second_of_cell : first_of_cell;
    const unsigned other = kinds_of(i, j, other_triangle);
    const unsigned hiding = holding == level_kind    ? folded_kind
                            : holding == folded_kind ? level_kind
                                                     : either_kind;
    if (hiding == either_kind || (other & hiding) == 0) return hiding;
    // The other triangle from corner `from` on, in its own turn.
    const TriangleCorners& t = cell_triangles[other_triangle];
    const std::size_t k = t[0] == side.from ? 0 : (t[1] == side.from ? 1 : 2);
    const UprightPoint& p = c[t[(k + 1) % 3]];
    const UprightPoint& q = c[t[(k + 2) % 3]];
    return leaves_corner(c[side.from], c[side.to], p, q, m_) ? hiding
                                                             : either_kind;
  }

  // What cell (i, j) tells of the segment at its side. A seen segment is
  // then tested against the cell before it on its row, merged late.
  Sight tell(const BackSide& side, int i, int j, int before_j) const {
    const CellCorners c = corners(i, j);
    const UprightPoint &from = c[side.from], &to = c[side.to];
    const unsigned hiding = hiding_kinds(side, c, i, j);
    const Sight sight = sight_of(sweep_, from, to, hiding);
    if (sight != Sight::seen || before_j < 0) return sight;
    // Corner `from` or `to` of this cell as a corner of the one before, if
    // the segment has one there.
    auto shared_by = [&](CellCorner corner) {
      const int column = corner_column(corner) + j - before_j;
      return column == 0 || column == 1 ? corner_at(corner_row(corner), column)
                                        : no_corner;
    };
    const int shares_from = shared_by(side.from);
    const int shared =
        shares_from != no_corner ? shares_from : shared_by(side.to);
    // Only its triangles of a kind that can hide the segment count.
    const unsigned triangles =
        bit((kinds_of(i, before_j, first_of_cell) & hiding) != 0) *
            first_triangle |
        bit((kinds_of(i, before_j, second_of_cell) & hiding) != 0) *
            second_triangle;
    const bool from_first = shares_from != no_corner || shared == no_corner;
    const bool clear =
        clear_of(corners(i, before_j), triangles, shared,
                 from_first ? from : to, from_first ? to : from, m_);
    return clear ? sight : Sight::unsure;
  }

  HorizonSweep& sweep_;
  const int cells_;
  const int ray_side_x_, ray_side_y_;
  const double m_;
  const BackSide x_side_, y_side_;
};

}  // namespace

void sweep_horizons(HorizonSweep& sweep, const ProjectedGrid& x_projected,
                    int n, const ViewRotation& rotation, int level_turn,
                    int ray_side_x, int ray_side_y, MeshSights& sights) {
  sights.make_unsure();
  // z lands on the canvas along (r20, r21): that becomes straight up.
  const double length = std::hypot(rotation.r20, rotation.r21);
  if (n < 2 || !(length > 0)) return;
  const double cos_turn = rotation.r21 / length,
               sin_turn = rotation.r20 / length;
  double left = 0, right = 0, low = 0, high = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const PlanePoint& p = x_projected[i][j];
      const UprightPoint q{cos_turn * p.u - sin_turn * p.v,
                           sin_turn * p.u + cos_turn * p.v};
      sweep.upright[i][j] = q;
      if (i == 0 && j == 0) left = right = q.across, low = high = q.up;
      left = std::min(left, q.across), right = std::max(right, q.across);
      low = std::min(low, q.up), high = std::max(high, q.up);
    }
  }
  sweep.columns = std::min(horizon_column_capacity, columns_per_cell * (n - 1));
  const double per_unit = right > left ? sweep.columns / (right - left) : 0;
  // From here on, across is counted in columns from the left.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double& across = sweep.upright[i][j].across;
      across = (across - left) * per_unit;
    }
  }
  sweep.margin = relative_tolerance * (high - low);
  // Cross products of turned points, across in columns, up as it is.
  sweep.area_margin = sweep.margin * sweep.columns;
  if (!std::isfinite(per_unit + sweep.margin)) return;
  // The kinds as the hidden-line index takes them, from the same picture.
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const CellKinds kinds =
          cell_kinds(cell_corners(x_projected, i, j), level_turn);
      sweep.kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<unsigned char>(kinds.first | kinds.second << 2);
    }
  }
  // Rays along the lines of one direction leave its segments unsure.
  RowSweep(sweep, n, ray_side_x, ray_side_y).run(sights);
}
