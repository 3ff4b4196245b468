// The front-to-back sweep that tells most mesh segments seen or hidden.
#include "horizon_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Columns for each cell of a side: a segment in the open lies across a few
// whole columns, whose bounds tell it.
constexpr int columns_per_cell = 4;

// Across is measured in columns: column c runs from c to c + 1.
int column_of(const HorizonSweep& sweep, double across) {
  if (!(across >= 0)) return 0;
  if (across >= sweep.columns - 1) return sweep.columns - 1;
  return static_cast<int>(across);
}

// Calls visit(column, low, high, whole) for every column the edge from a to
// b lies in: low and high its heights over its part there, whole whether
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
  // Heights where the edge leaves each column, held on the edge even where
  // a column's border rounds past its end.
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

void merge_edge(HorizonSweep& sweep, const UprightPoint& a,
                const UprightPoint& b) {
  for_each_column(sweep, a, b, [&](int c, double low, double high, bool whole) {
    const auto k = static_cast<std::size_t>(c);
    sweep.top_most[k] = std::max(sweep.top_most[k], high);
    sweep.bottom_least[k] = std::min(sweep.bottom_least[k], low);
    if (whole) {
      sweep.top_least[k] = std::max(sweep.top_least[k], low);
      sweep.bottom_most[k] = std::min(sweep.bottom_most[k], high);
    }
  });
}

// Seen where, in every column, the segment passes over or under all that
// the merged cells cover; hidden where, in every column, it lies within
// what they surely cover. Hidden holds whatever cells are merged, as long
// as all lie further along; seen only if no other cell does.
Sight sight_of(const HorizonSweep& sweep, const UprightPoint& a,
               const UprightPoint& b) {
  bool seen = true, hidden = true;
  const double m = sweep.margin;
  for_each_column(sweep, a, b, [&](int c, double low, double high, bool) {
    const auto k = static_cast<std::size_t>(c);
    seen = seen &&
           (low > sweep.top_most[k] + m || high < sweep.bottom_least[k] - m);
    hidden = hidden &&
             (low > sweep.bottom_most[k] + m && high < sweep.top_least[k] - m);
  });
  return seen ? Sight::seen : (hidden ? Sight::hidden : Sight::unsure);
}

double cross(const UprightPoint& o, const UprightPoint& a,
             const UprightPoint& b) {
  return (a.across - o.across) * (b.up - o.up) -
         (a.up - o.up) * (b.across - o.across);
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

// A cell as corners [i][j], [i][j + 1], [i + 1][j], [i + 1][j + 1], and as
// triangles 0 1 3 and 0 3 2.
struct CellCorners {
  std::array<UprightPoint, 4> at;
};
constexpr std::array<std::array<int, 3>, 2> cell_triangles{
    {{0, 1, 3}, {0, 3, 2}}};

// Whether the segment from the cell's corner `shared` to x surely keeps out
// of both its triangles.
bool clear_of(const CellCorners& cell, int shared, const UprightPoint& x,
              double m) {
  for (const auto& t : cell_triangles) {
    const UprightPoint &p0 = cell.at[static_cast<std::size_t>(t[0])],
                       &p1 = cell.at[static_cast<std::size_t>(t[1])],
                       &p2 = cell.at[static_cast<std::size_t>(t[2])];
    const UprightPoint& v = cell.at[static_cast<std::size_t>(shared)];
    bool clear;
    if (t[0] == shared) {
      clear = leaves_corner(v, x, p1, p2, m);
    } else if (t[1] == shared) {
      clear = leaves_corner(v, x, p2, p0, m);
    } else if (t[2] == shared) {
      clear = leaves_corner(v, x, p0, p1, m);
    } else {
      clear = kept_apart(v, x, p0, p1, p2, m);
    }
    if (!clear) return false;
  }
  return true;
}

// One sweep, the cells taken line by line: along x (rows outer) it tells
// the segments along x, else those along y. A cell's segment at its back is
// told before the cell is merged; the cell before it on the line is merged
// only then, as it shares the segment's end, and it alone is tested
// against the segment itself.
void sweep_lines(HorizonSweep& sweep, int n, int ray_side_x, int ray_side_y,
                 bool along_x, MeshSights& sights) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const auto columns = static_cast<std::size_t>(sweep.columns);
  std::fill_n(sweep.top_most.begin(), columns, -inf);
  std::fill_n(sweep.top_least.begin(), columns, -inf);
  std::fill_n(sweep.bottom_least.begin(), columns, inf);
  std::fill_n(sweep.bottom_most.begin(), columns, inf);
  const auto& at = sweep.upright;
  const double m = sweep.area_margin;
  const int cells = n - 1;
  // Rays from a line along x pass over the row after it first when
  // ray_side_x > 0, so those rows come first; likewise columns.
  auto row_of = [&](int k) { return ray_side_x > 0 ? cells - 1 - k : k; };
  auto column_of_cell = [&](int k) {
    return ray_side_y > 0 ? cells - 1 - k : k;
  };
  auto corners = [&](int i, int j) {
    return CellCorners{
        {at[i][j], at[i][j + 1], at[i + 1][j], at[i + 1][j + 1]}};
  };
  auto merge = [&](int i, int j) {
    // The diagonal and the sides at the back; a side at the front belongs
    // to a cell merged before, unless it is the surface's edge or rays run
    // along it.
    const int back_row = ray_side_x > 0 ? i : i + 1;
    const int front_row = ray_side_x > 0 ? i + 1 : i;
    const int back_column = ray_side_y > 0 ? j : j + 1;
    const int front_column = ray_side_y > 0 ? j + 1 : j;
    // The diagonal of a cell whose picture is convex lies within its sides'
    // picture, column by column: it can change no bound that holds.
    if (!convex(at[i][j], at[i][j + 1], at[i + 1][j + 1], at[i + 1][j])) {
      merge_edge(sweep, at[i][j], at[i + 1][j + 1]);
    }
    merge_edge(sweep, at[back_row][j], at[back_row][j + 1]);
    merge_edge(sweep, at[i][back_column], at[i + 1][back_column]);
    if (ray_side_x == 0 || front_row == n - 1 || front_row == 0) {
      merge_edge(sweep, at[front_row][j], at[front_row][j + 1]);
    }
    if (ray_side_y == 0 || front_column == n - 1 || front_column == 0) {
      merge_edge(sweep, at[i][front_column], at[i + 1][front_column]);
    }
  };
  for (int outer = 0; outer < cells; ++outer) {
    for (int inner = 0; inner < cells; ++inner) {
      const int i = along_x ? row_of(outer) : row_of(inner);
      const int j = along_x ? column_of_cell(inner) : column_of_cell(outer);
      // The cell before this one on the line, merged late.
      const int before_i = along_x ? i : row_of(inner - 1);
      const int before_j = along_x ? column_of_cell(inner - 1) : j;
      if (along_x) {
        const int row = ray_side_x > 0 ? i : i + 1;
        Sight sight = sight_of(sweep, at[row][j], at[row][j + 1]);
        if (sight == Sight::seen && inner > 0) {
          // The cell before lies beside this one: they share a corner of
          // the segment.
          const bool shares_start = before_j < j;
          const int shared = (row == before_i ? 0 : 2) + (shares_start ? 1 : 0);
          const UprightPoint& far = shares_start ? at[row][j + 1] : at[row][j];
          if (!clear_of(corners(before_i, before_j), shared, far, m)) {
            sight = Sight::unsure;
          }
        }
        sights.along_x[row][j] = sight;
      } else {
        const int column = ray_side_y > 0 ? j : j + 1;
        Sight sight = sight_of(sweep, at[i][column], at[i + 1][column]);
        if (sight == Sight::seen && inner > 0) {
          const bool shares_start = before_i < i;
          const int shared =
              (shares_start ? 2 : 0) + (column == before_j ? 0 : 1);
          const UprightPoint& far =
              shares_start ? at[i + 1][column] : at[i][column];
          if (!clear_of(corners(before_i, before_j), shared, far, m)) {
            sight = Sight::unsure;
          }
        }
        sights.along_y[column][i] = sight;
      }
      if (inner > 0) merge(before_i, before_j);
    }
    const int last_i = along_x ? row_of(outer) : row_of(cells - 1);
    const int last_j =
        along_x ? column_of_cell(cells - 1) : column_of_cell(outer);
    merge(last_i, last_j);
  }
}

}  // namespace

void sweep_horizons(HorizonSweep& sweep, const ProjectedGrid& x_projected,
                    int n, const ViewRotation& rotation, int ray_side_x,
                    int ray_side_y, MeshSights& sights) {
  for (auto& line : sights.along_x) line.fill(Sight::unsure);
  for (auto& line : sights.along_y) line.fill(Sight::unsure);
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
  sweep.margin = 1e-9 * (high - low);
  // Cross products of turned points, across in columns, up as it is.
  sweep.area_margin = sweep.margin * sweep.columns;
  if (!std::isfinite(per_unit + sweep.margin)) return;
  // Rays along the lines of one direction leave its segments unsure.
  if (ray_side_x != 0)
    sweep_lines(sweep, n, ray_side_x, ray_side_y, true, sights);
  if (ray_side_y != 0)
    sweep_lines(sweep, n, ray_side_x, ray_side_y, false, sights);
}
