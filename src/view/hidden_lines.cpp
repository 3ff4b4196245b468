// Hiding triangles of the surface, their bucket grid, and the stretches of a
// segment that they hide.
#include "hidden_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Bucket counts per side by triangle count: about two triangles a bucket.
int bucket_side_for(int triangle_count) {
  const int side =
      static_cast<int>(std::ceil(std::sqrt(0.5 * triangle_count + 1.0)));
  return std::clamp(side, 1, bucket_side_capacity);
}

// The bucket column (or row) of a coordinate, held inside the grid; a value
// that is not finite lands in bucket 0 or the last one.
int bucket_of(double value, double origin, double scale, int side) {
  const double position = (value - origin) * scale;
  if (!(position >= 0)) return 0;
  if (position >= side - 1) return side - 1;
  return static_cast<int>(position);
}

// The edge from p to q as orientation * ((q - p) x (x - p)), written about
// the origin o; with the triangle's orientation it is positive on the side of
// the third corner.
PlaneFunction edge_function(const SpacePoint& p, const SpacePoint& q,
                            const SpacePoint& o, double orientation) {
  const double a = -(q.v - p.v) * orientation;
  const double b = (q.u - p.u) * orientation;
  return {a, b, a * (o.u - p.u) + b * (o.v - p.v)};
}

bool finite(const PlaneFunction& f) {
  return std::isfinite(f.a) && std::isfinite(f.b) && std::isfinite(f.c);
}

// The triangle p0 p1 p2; false when it has no area or its figures overflow.
bool make_triangle(const SpacePoint& p0, const SpacePoint& p1,
                   const SpacePoint& p2, int cell, HiddenTriangle& t) {
  const double area = (p1.u - p0.u) * (p2.v - p0.v) -
                      (p1.v - p0.v) * (p2.u - p0.u);  // twice, signed
  // Slivers thinner than rounding would give planes of noise.
  const double size = std::max({std::abs(p1.u - p0.u), std::abs(p1.v - p0.v),
                                std::abs(p2.u - p0.u), std::abs(p2.v - p0.v)});
  if (!std::isfinite(area) || !(std::abs(area) > 1e-12 * size * size)) {
    return false;
  }
  const double orientation = area > 0 ? 1.0 : -1.0;
  t.u0 = p0.u;
  t.v0 = p0.v;
  t.w0 = p0.w;
  // Each edge function is the area times the weight of the opposite corner.
  t.edges = {edge_function(p1, p2, p0, orientation),
             edge_function(p2, p0, p0, orientation),
             edge_function(p0, p1, p0, orientation)};
  // Area times the plane's height over p0: the weights of p1 and p2 times
  // their heights over p0.
  const double w1 = p1.w - p0.w, w2 = p2.w - p0.w;
  t.depth_of_plane = {t.edges[1].a * w1 + t.edges[2].a * w2,
                      t.edges[1].b * w1 + t.edges[2].b * w2,
                      t.edges[1].c * w1 + t.edges[2].c * w2};
  t.dw = std::abs(area);
  t.umin = std::min({p0.u, p1.u, p2.u});
  t.umax = std::max({p0.u, p1.u, p2.u});
  t.vmin = std::min({p0.v, p1.v, p2.v});
  t.vmax = std::max({p0.v, p1.v, p2.v});
  t.wmax = std::max({p0.w, p1.w, p2.w});
  t.cell = cell;
  return finite(t.edges[0]) && finite(t.edges[1]) && finite(t.edges[2]) &&
         finite(t.depth_of_plane) && std::isfinite(t.dw);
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

// The query's segment with its bounds.
struct Query {
  SpacePoint a, b;
  double umin, umax, vmin, vmax, wmin;
  std::array<int, 2> own_cells;
};

// Where the segment lies inside the triangle's projection and behind its
// plane: one interval, as all four conditions are linear in the parameter.
void hide_by(const HiddenTriangle& t, const Query& q, double tolerance,
             HiddenSpans& hidden) {
  if (t.cell == q.own_cells[0] || t.cell == q.own_cells[1]) return;
  if (q.umax < t.umin || q.umin > t.umax || q.vmax < t.vmin ||
      q.vmin > t.vmax || q.wmin >= t.wmax) {
    return;
  }
  const double au = q.a.u - t.u0, av = q.a.v - t.v0;
  const double bu = q.b.u - t.u0, bv = q.b.v - t.v0;
  double lo = 0, hi = 1;
  for (const PlaneFunction& e : t.edges) {
    if (!clip(e.a * au + e.b * av + e.c, e.a * bu + e.b * bv + e.c, lo, hi)) {
      return;
    }
  }
  const PlaneFunction& d = t.depth_of_plane;
  const double margin = t.dw * tolerance;
  const double fa = d.a * au + d.b * av + d.c - t.dw * (q.a.w - t.w0) - margin;
  const double fb = d.a * bu + d.b * bv + d.c - t.dw * (q.b.w - t.w0) - margin;
  if (!clip(fa, fb, lo, hi)) return;
  hidden.add(lo, hi);
}

void next_stamp(HiddenLineIndex& index) {
  if (++index.stamp == 0) {
    index.stamps.fill(0);
    index.stamp = 1;
  }
}

void query(HiddenLineIndex& index, const Query& q, HiddenSpans& hidden) {
  for (int k = 0; k < index.everywhere_count; ++k) {
    hide_by(index.triangles[static_cast<std::size_t>(index.everywhere[k])], q,
            index.depth_tolerance, hidden);
  }
  if (index.side == 0) return;
  const int side = index.side;
  const int x0 = bucket_of(q.umin, index.umin, index.scale_u, side);
  const int x1 = bucket_of(q.umax, index.umin, index.scale_u, side);
  const int y0 = bucket_of(q.vmin, index.vmin, index.scale_v, side);
  const int y1 = bucket_of(q.vmax, index.vmin, index.scale_v, side);
  const bool one_bucket = x0 == x1 && y0 == y1;
  if (!one_bucket) next_stamp(index);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const auto b = static_cast<std::size_t>(y * side + x);
      for (int k = index.bucket_start[b]; k < index.bucket_start[b + 1]; ++k) {
        const auto t = static_cast<std::size_t>(index.entries[k]);
        if (!one_bucket) {
          if (index.stamps[t] == index.stamp) continue;
          index.stamps[t] = index.stamp;
        }
        hide_by(index.triangles[t], q, index.depth_tolerance, hidden);
      }
    }
  }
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
  index.triangle_count = 0;
  index.everywhere_count = 0;
  index.side = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      index.depths[i][j] = depth(rotation, x_lines[i][j]);
    }
  }
  auto corner = [&](int i, int j) {
    const PlanePoint& p = x_projected[i][j];
    return SpacePoint{p.u, p.v, index.depths[i][j]};
  };
  auto usable = [](const SpacePoint& p) {
    return std::isfinite(p.u) && std::isfinite(p.v) && std::isfinite(p.w);
  };
  double umin = 0, umax = 0, vmin = 0, vmax = 0, wmin = 0, wmax = 0;
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const SpacePoint c00 = corner(i, j), c01 = corner(i, j + 1);
      const SpacePoint c10 = corner(i + 1, j), c11 = corner(i + 1, j + 1);
      if (!usable(c00) || !usable(c01) || !usable(c10) || !usable(c11)) {
        continue;
      }
      const int cell = surface_cell(i, j);
      for (const auto& [p1, p2] :
           {std::pair{&c01, &c11}, std::pair{&c11, &c10}}) {
        HiddenTriangle& t =
            index.triangles[static_cast<std::size_t>(index.triangle_count)];
        if (!make_triangle(c00, *p1, *p2, cell, t)) continue;
        const double tw = std::min({c00.w, p1->w, p2->w});
        if (index.triangle_count == 0) {
          umin = t.umin, umax = t.umax, vmin = t.vmin, vmax = t.vmax;
          wmin = tw, wmax = t.wmax;
        }
        umin = std::min(umin, t.umin), umax = std::max(umax, t.umax);
        vmin = std::min(vmin, t.vmin), vmax = std::max(vmax, t.vmax);
        wmin = std::min(wmin, tw), wmax = std::max(wmax, t.wmax);
        ++index.triangle_count;
      }
    }
  }
  if (index.triangle_count == 0) return;
  index.depth_tolerance =
      1e-9 * std::max({umax - umin, vmax - vmin, wmax - wmin});

  const int side = bucket_side_for(index.triangle_count);
  index.side = side;
  index.umin = umin;
  index.vmin = vmin;
  // An extent of zero (or one that overflows) puts everything in bucket 0.
  const double extent_u = umax - umin, extent_v = vmax - vmin;
  index.scale_u = extent_u > 0 && std::isfinite(extent_u) ? side / extent_u : 0;
  index.scale_v = extent_v > 0 && std::isfinite(extent_v) ? side / extent_v : 0;

  // Count each bucket's triangles into bucket_start[b], then turn the counts
  // into ends and fill backwards, leaving each bucket's start.
  const auto buckets = static_cast<std::size_t>(side * side);
  std::fill_n(index.bucket_start.begin(), buckets + 1, 0);
  int total = 0;
  auto for_buckets = [&](const HiddenTriangle& t, auto&& action) {
    const int x0 = bucket_of(t.umin, index.umin, index.scale_u, side);
    const int x1 = bucket_of(t.umax, index.umin, index.scale_u, side);
    const int y0 = bucket_of(t.vmin, index.vmin, index.scale_v, side);
    const int y1 = bucket_of(t.vmax, index.vmin, index.scale_v, side);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        action(static_cast<std::size_t>(y * side + x));
      }
    }
  };
  auto span_of = [&](const HiddenTriangle& t) {
    const int x0 = bucket_of(t.umin, index.umin, index.scale_u, side);
    const int x1 = bucket_of(t.umax, index.umin, index.scale_u, side);
    const int y0 = bucket_of(t.vmin, index.vmin, index.scale_v, side);
    const int y1 = bucket_of(t.vmax, index.vmin, index.scale_v, side);
    return (x1 - x0 + 1) * (y1 - y0 + 1);
  };
  // Whether each triangle went into the buckets, kept in its stamp for the
  // filling sweep.
  for (int k = 0; k < index.triangle_count; ++k) {
    const auto tk = static_cast<std::size_t>(k);
    const int span = span_of(index.triangles[tk]);
    if (span > buckets_per_triangle_limit ||
        total + span > bucket_entry_capacity) {
      index.everywhere[static_cast<std::size_t>(index.everywhere_count++)] = k;
      index.stamps[tk] = 0;
      continue;
    }
    index.stamps[tk] = 1;
    total += span;
    for_buckets(index.triangles[tk],
                [&](std::size_t b) { ++index.bucket_start[b]; });
  }
  for (std::size_t b = 1; b <= buckets; ++b) {
    index.bucket_start[b] += index.bucket_start[b - 1];
  }
  for (int k = index.triangle_count - 1; k >= 0; --k) {
    const auto tk = static_cast<std::size_t>(k);
    if (index.stamps[tk] == 0) continue;
    for_buckets(index.triangles[tk], [&](std::size_t b) {
      index.entries[static_cast<std::size_t>(--index.bucket_start[b])] = k;
    });
  }
  index.stamps.fill(0);
  index.stamp = 0;
}

void find_hidden_spans(HiddenLineIndex& index, const SpacePoint& a,
                       const SpacePoint& b, std::array<int, 2> own_cells,
                       HiddenSpans& hidden) {
  hidden.count = 0;
  if (index.triangle_count == 0) return;
  const Query q{a,
                b,
                std::min(a.u, b.u),
                std::max(a.u, b.u),
                std::min(a.v, b.v),
                std::max(a.v, b.v),
                std::min(a.w, b.w),
                own_cells};
  query(index, q, hidden);
}

bool point_hidden(HiddenLineIndex& index, const SpacePoint& point) {
  HiddenSpans hidden;
  find_hidden_spans(index, point, point, {no_cell, no_cell}, hidden);
  return hidden.count > 0;
}
