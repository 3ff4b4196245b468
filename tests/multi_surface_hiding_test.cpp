// Hidden lines among several surfaces, against a reference that decides the
// sight of each point by brute force: a point of a mesh line or of a chain is
// hidden when some triangle of some surface (not of the cells the line
// bounds) covers it in front, and seen when no triangle comes near covering
// it. Points too near a triangle's edge or depth to tell are left out; of the
// others, no hidden one may be drawn and no seen one left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"
#include "view/view.h"

namespace {

// A point in view space: (u, v) on the canvas plane, w toward the viewer.
struct Point3 {
  double u = 0, v = 0, w = 0;
};

Point3 in_view(const ViewRotation& rotation, const SamplePoint& point) {
  const PlanePoint at = project(rotation, point);
  return {at.u, at.v, depth(rotation, point)};
}

bool finite(const Point3& p) {
  return std::isfinite(p.u) && std::isfinite(p.v) && std::isfinite(p.w);
}

Point3 between(const Point3& a, const Point3& b, double t) {
  return {a.u + t * (b.u - a.u), a.v + t * (b.v - a.v), a.w + t * (b.w - a.w)};
}

// How far inside a triangle's projection and how far in front of a point the
// triangle must be to cover it clearly; within these of covering it, a point
// is neither clearly hidden nor clearly seen. In view units, where the
// domain is 6.28 wide and a cell at resolution 25 about a quarter.
constexpr double margin_across = 0.01, margin_depth = 0.01;

struct Triangle {
  std::array<Point3, 3> corners;
  double umin, umax, vmin, vmax, wmax;
  int surface, cell;
};

enum class Cover { none, maybe, clearly };

double cross(double au, double av, double bu, double bv) {
  return au * bv - av * bu;
}

// The distance on the canvas plane from p to the edge from a to b.
double distance_to_edge(const Point3& p, const Point3& a, const Point3& b) {
  const double du = b.u - a.u, dv = b.v - a.v;
  const double length2 = du * du + dv * dv;
  const double t =
      length2 > 0 ? std::clamp(((p.u - a.u) * du + (p.v - a.v) * dv) / length2,
                               0.0, 1.0)
                  : 0.0;
  return std::hypot(p.u - (a.u + t * du), p.v - (a.v + t * dv));
}

// Whether the triangle covers p in front, clearly, maybe (within the margins
// of doing so) or not at all.
Cover cover(const Triangle& t, const Point3& p) {
  if (p.u < t.umin - margin_across || p.u > t.umax + margin_across ||
      p.v < t.vmin - margin_across || p.v > t.vmax + margin_across ||
      t.wmax < p.w - margin_depth) {
    return Cover::none;
  }
  const auto& [a, b, c] = t.corners;
  const double area = cross(b.u - a.u, b.v - a.v, c.u - a.u, c.v - a.v);
  const double size = std::max(t.umax - t.umin, t.vmax - t.vmin);
  if (std::fabs(area) <= 1e-12 * size * size) {
    // Seen edge on: it covers nothing, but it may hide what lies along it.
    const double near =
        std::min({distance_to_edge(p, a, b), distance_to_edge(p, b, c),
                  distance_to_edge(p, c, a)});
    return near <= margin_across ? Cover::maybe : Cover::none;
  }
  // The weights of the corners at p, and how far inside each edge p lies.
  const std::array<double, 3> weights{
      cross(c.u - b.u, c.v - b.v, p.u - b.u, p.v - b.v) / area,
      cross(a.u - c.u, a.v - c.v, p.u - c.u, p.v - c.v) / area,
      cross(b.u - a.u, b.v - a.v, p.u - a.u, p.v - a.v) / area};
  const std::array<double, 3> edges{std::hypot(c.u - b.u, c.v - b.v),
                                    std::hypot(a.u - c.u, a.v - c.v),
                                    std::hypot(b.u - a.u, b.v - a.v)};
  double inside = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < 3; ++k) {
    inside = std::min(inside, weights[k] * std::fabs(area) / edges[k]);
  }
  if (inside < -margin_across) return Cover::none;
  const double w = weights[0] * a.w + weights[1] * b.w + weights[2] * c.w;
  if (inside > margin_across && w > p.w + margin_depth) return Cover::clearly;
  // Its depth anywhere within the margin of p.
  const double gu =
      ((b.w - a.w) * (c.v - a.v) - (c.w - a.w) * (b.v - a.v)) / area;
  const double gv =
      ((c.w - a.w) * (b.u - a.u) - (b.w - a.w) * (c.u - a.u)) / area;
  const double reach = std::hypot(gu, gv) * margin_across;
  return w + reach > p.w - margin_depth ? Cover::maybe : Cover::none;
}

enum class Seen { hidden, shown, unclear };

struct Sight {
  Seen seen = Seen::shown;
  bool by_other = false;  // hidden by a surface other than the point's own
};

// Where a point lies: on a mesh line of a surface, next to the cells it
// bounds, or on a chain (surface -1), next to none.
struct Place {
  int surface = -1;
  std::array<int, 2> cells{-1, -1};
};

// Every triangle of every shown surface, in buckets over their projections
// so that a point looks only at those near it.
class Hiders {
 public:
  explicit Hiders(std::vector<Triangle> triangles)
      : triangles_(std::move(triangles)) {
    if (triangles_.empty()) return;
    umin_ = vmin_ = std::numeric_limits<double>::infinity();
    double umax = -umin_, vmax = -vmin_;
    for (const Triangle& t : triangles_) {
      umin_ = std::min(umin_, t.umin), umax = std::max(umax, t.umax);
      vmin_ = std::min(vmin_, t.vmin), vmax = std::max(vmax, t.vmax);
    }
    umin_ -= margin_across, vmin_ -= margin_across;
    size_u_ = (umax + margin_across - umin_) / side;
    size_v_ = (vmax + margin_across - vmin_) / side;
    for (std::size_t k = 0; k < triangles_.size(); ++k) {
      const Triangle& t = triangles_[k];
      const int u0 = std::max(column(t.umin - margin_across), 0);
      const int u1 = std::min(column(t.umax + margin_across), side - 1);
      const int v0 = std::max(row(t.vmin - margin_across), 0);
      const int v1 = std::min(row(t.vmax + margin_across), side - 1);
      for (int y = v0; y <= v1; ++y) {
        for (int x = u0; x <= u1; ++x) buckets_[y * side + x].push_back(k);
      }
    }
  }

  Sight sight(const Point3& p, const Place& place) const {
    // Beyond the buckets, no triangle comes within the margin.
    const int x = column(p.u), y = row(p.v);
    if (triangles_.empty() || x < 0 || x >= side || y < 0 || y >= side) {
      return {};
    }
    Sight sight;
    for (const std::size_t k : buckets_[y * side + x]) {
      const Triangle& t = triangles_[k];
      if (t.surface == place.surface &&
          (t.cell == place.cells[0] || t.cell == place.cells[1])) {
        continue;
      }
      const Cover c = cover(t, p);
      if (c == Cover::clearly) {
        sight.seen = Seen::hidden;
        sight.by_other = sight.by_other || t.surface != place.surface;
      } else if (c == Cover::maybe && sight.seen == Seen::shown) {
        sight.seen = Seen::unclear;
      }
    }
    return sight;
  }

 private:
  static constexpr int side = 64;
  // The bucket's column and row, -1 or side beyond the edges.
  int column(double u) const { return place((u - umin_) / size_u_); }
  int row(double v) const { return place((v - vmin_) / size_v_); }
  static int place(double scaled) {
    return static_cast<int>(
        std::clamp(std::floor(scaled), -1.0, static_cast<double>(side)));
  }

  std::vector<Triangle> triangles_;
  double umin_ = 0, vmin_ = 0, size_u_ = 1, size_v_ = 1;
  std::array<std::vector<std::size_t>, side * side> buckets_{};
};

// A shown surface's samples in view space, [i][j] as in its x-line grid.
struct Mesh {
  std::vector<std::vector<Point3>> points;
  std::string colour;
  int samples() const { return static_cast<int>(points.size()); }
};

Mesh mesh_of(const SurfaceGrid& grid, int samples, const ViewRotation& r,
             std::string colour) {
  Mesh mesh{{}, std::move(colour)};
  for (int i = 0; i < samples; ++i) {
    mesh.points.emplace_back();
    for (int j = 0; j < samples; ++j) {
      mesh.points.back().push_back(in_view(r, grid[i][j]));
    }
  }
  return mesh;
}

// Cell (i, j) has corners [i][j] to [i + 1][j + 1]; one with a corner that
// is not finite hides nothing.
void add_triangles(const Mesh& mesh, int surface,
                   std::vector<Triangle>& triangles) {
  const int n = mesh.samples();
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const auto& p = mesh.points;
      const Point3 &p00 = p[i][j], &p01 = p[i][j + 1], &p10 = p[i + 1][j],
                   &p11 = p[i + 1][j + 1];
      if (!finite(p00) || !finite(p01) || !finite(p10) || !finite(p11)) {
        continue;
      }
      for (const std::array<Point3, 3>& corners :
           {std::array<Point3, 3>{p00, p01, p11},
            std::array<Point3, 3>{p00, p11, p10}}) {
        Triangle t{corners, 0, 0, 0, 0, 0, surface, i * (n - 1) + j};
        t.umin = std::min({corners[0].u, corners[1].u, corners[2].u});
        t.umax = std::max({corners[0].u, corners[1].u, corners[2].u});
        t.vmin = std::min({corners[0].v, corners[1].v, corners[2].v});
        t.vmax = std::max({corners[0].v, corners[1].v, corners[2].v});
        t.wmax = std::max({corners[0].w, corners[1].w, corners[2].w});
        triangles.push_back(t);
      }
    }
  }
}

struct Segment {
  Point3 a, b;
  Place place;
};

// The mesh lines in the order a pass draws them: for each i, along x on row
// i and along y on column i, a segment of each in turn.
std::vector<Segment> mesh_segments(const Mesh& mesh, int surface) {
  const int n = mesh.samples();
  const auto& p = mesh.points;
  auto cell = [&](int i, int j) {
    return i >= 0 && j >= 0 && i + 1 < n && j + 1 < n ? i * (n - 1) + j : -1;
  };
  std::vector<Segment> segments;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      segments.push_back(
          {p[i][j], p[i][j + 1], {surface, {cell(i - 1, j), cell(i, j)}}});
      segments.push_back(
          {p[j][i], p[j + 1][i], {surface, {cell(j, i - 1), cell(j, i)}}});
    }
  }
  return segments;
}

// A chain's joining lines, from each point to the next.
void add_chain(const std::vector<Point3>& points,
               std::vector<Segment>& segments) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    segments.push_back({points[k], points[k + 1], {}});
  }
}

using Coords = std::array<double, 4>;

struct Canvas {
  CanvasMapping mapping;
  double x(const Point3& p) const { return mapping.x({p.u, p.v}); }
  double y(const Point3& p) const { return mapping.y({p.u, p.v}); }
};

// Drawn items are read back to six decimals.
constexpr double on_line = 1e-4;

// A drawn piece of a segment, from and to along it.
struct Piece {
  double from, to;
};

// Where the canvas point (x, y) lies along the segment from a to b: its
// parameter, and whether it lies on the segment.
bool along(double x, double y, double ax, double ay, double bx, double by,
           double& t) {
  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  if (length < on_line) {
    t = 0.5;
    return std::hypot(x - ax, y - ay) < on_line;
  }
  const double s = ((x - ax) * dx + (y - ay) * dy) / length;
  t = s / length;
  return std::fabs(cross(dx, dy, x - ax, y - ay)) / length < on_line &&
         s > -on_line && s < length + on_line;
}

// The pieces drawn of each segment: the items of its colour, in the order
// they were written, each on the segment in turn, running its way. Items
// left over lie on none: the result is then false.
bool pieces_of(const std::vector<Segment>& segments,
               const std::vector<Coords>& items, const Canvas& canvas,
               std::vector<std::vector<Piece>>& pieces) {
  std::size_t next = 0;
  pieces.assign(segments.size(), {});
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    const double ax = canvas.x(segment.a), ay = canvas.y(segment.a);
    const double bx = canvas.x(segment.b), by = canvas.y(segment.b);
    if (!std::isfinite(ax + ay + bx + by)) continue;
    for (; next < items.size(); ++next) {
      const Coords& c = items[next];
      double from = 0, to = 0;
      if (!along(c[0], c[1], ax, ay, bx, by, from) ||
          !along(c[2], c[3], ax, ay, bx, by, to) || from > to) {
        break;
      }
      pieces[s].push_back({from, to});
    }
  }
  return next == items.size();
}

// How many points were clearly hidden or seen, and how many of each were
// drawn wrongly, with the first few for the message.
struct Tally {
  int hidden = 0, shown = 0, hidden_by_other = 0;
  int hidden_drawn = 0, shown_missing = 0;
  std::string examples;

  void count(const Sight& sight, bool drawn, const std::string& where) {
    if (sight.seen == Seen::unclear) return;
    const bool hidden_point = sight.seen == Seen::hidden;
    ++(hidden_point ? hidden : shown);
    if (hidden_point && sight.by_other) ++hidden_by_other;
    if (drawn != hidden_point) return;
    ++(hidden_point ? hidden_drawn : shown_missing);
    if (hidden_drawn + shown_missing <= 5) {
      examples +=
          (hidden_point ? "drawn though hidden: " : "missing: ") + where + "\n";
    }
  }
};

// Points looked at along each segment.
constexpr int samples_per_segment = 7;

void check_segments(const std::vector<Segment>& segments,
                    const std::vector<Coords>& items, const Canvas& canvas,
                    const Hiders& hiders, const std::string& name,
                    Tally& tally) {
  std::vector<std::vector<Piece>> pieces;
  EXPECT_TRUE(pieces_of(segments, items, canvas, pieces))
      << "items of " << name << " that lie on no segment in turn";
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    if (!finite(segment.a) || !finite(segment.b)) continue;
    const double length = std::hypot(canvas.x(segment.b) - canvas.x(segment.a),
                                     canvas.y(segment.b) - canvas.y(segment.a));
    if (length < 1e-3) continue;  // a point: no stretch to hide
    for (int k = 0; k < samples_per_segment; ++k) {
      const double t = (k + 0.5) / samples_per_segment;
      const Sight sight =
          hiders.sight(between(segment.a, segment.b, t), segment.place);
      const bool drawn =
          std::any_of(pieces[s].begin(), pieces[s].end(), [&](const Piece& p) {
            return p.from - 1e-9 <= t && t <= p.to + 1e-9;
          });
      tally.count(
          sight, drawn,
          name + " segment " + std::to_string(s) + " at " + std::to_string(t));
    }
  }
}

// A function group: the function and its domain, colour, resolution,
// exaggeration, zoom and turns, for a window of 302x302.
std::string function_group(const std::string& text, int res,
                           const std::string& exag,
                           const std::array<std::string, 3>& turns) {
  return protocol::group_text(
      'f', {text, "-3.14", "3.14", "-3.14", "3.14", "blue", std::to_string(res),
            exag, "30.0", turns[0], turns[1], turns[2], "302x302+0+0"});
}

std::string function_surface(const std::string& slot, const std::string& text,
                             const std::string& colour) {
  return protocol::group_text('S', {slot, "function", text, "", "", "0", "1",
                                    "0", "1", "", colour, "1"});
}

std::string parametric_surface(const std::string& slot,
                               const std::array<std::string, 3>& texts,
                               const std::array<std::string, 4>& ranges,
                               const std::string& colour) {
  return protocol::group_text(
      'S', {slot, "parametric", texts[0], texts[1], texts[2], ranges[0],
            ranges[1], ranges[2], ranges[3], "", colour, "1"});
}

const std::string two_pi = "6.283185307179586";

std::string torus(const std::string& slot, const std::string& colour) {
  return parametric_surface(
      slot, {"(2+cos(v))*cos(u)", "(2+cos(v))*sin(u)", "sin(v)"},
      {"0", two_pi, "0", two_pi}, colour);
}

std::string sphere(const std::string& slot, const std::string& colour) {
  return parametric_surface(slot,
                            {"2*cos(u)*sin(v)", "2*sin(u)*sin(v)", "2*cos(v)"},
                            {"0", two_pi, "0", "3.141592653589793"}, colour);
}

// A bowl of 20 by 20 values, from -1 at its middle up to about 1 at its
// corners.
void write_bowl(const std::string& path) {
  std::ofstream file(path);
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      const double x = column - 9.5, y = row - 9.5;
      file << (x * x + y * y) / 90.0 - 1 << (column < 19 ? " " : "\n");
    }
  }
}

// A helix of 40 points climbing from z = -2 to z = 2.5.
void write_helix(const std::string& path) {
  std::ofstream file(path);
  for (int k = 0; k < 40; ++k) {
    const double turn = 0.3 * k;
    file << 1.5 * std::cos(turn) << " " << 1.5 * std::sin(turn) << " "
         << -2 + 4.5 * k / 39.0 << "\n";
  }
}

struct Case {
  std::string name;
  std::string commands;  // after the start-up update
  std::size_t surfaces;  // shown
  // Points that must be clearly hidden by another surface, at least.
  int hidden_by_other;
  bool chains;  // the point chain and the axes are checked too
};

TEST(MultiSurfaceHiding, DrawsExactlyWhatNoSurfaceHides) {
  support::TempDir folder("multi_surface_hiding");
  const std::string bowl = folder.file("bowl.grid");
  write_bowl(bowl);
  const std::string helix = folder.file("helix.data");
  write_helix(helix);
  const std::array<std::string, 3> turned{"-1.1", "0.2", "0.6"};
  const std::vector<Case> cases{
      {"two planes crossing",
       function_group("0.6*x", 25, "1.0", turned) +
           function_surface("1", "-0.6*y+0.2", "green"),
       2, 100, false},
      // Folded sheets on one lattice: each function's segments lie over,
      // under or across the other's sheet.
      {"two wavy functions crossing, low",
       function_group("sin(x)*cos(y)", 30, "1.5", {"-1.35", "0.1", "0.5"}) +
           function_surface("1", "0.4*x+cos(y)", "green"),
       2, 100, false},
      {"two wavy functions crossing, from below",
       function_group("sin(x)*cos(y)", 30, "1.5", {"1.9", "-0.3", "0.8"}) +
           function_surface("1", "0.4*x+cos(y)", "green"),
       2, 100, false},
      {"a sphere cut by a plane",
       function_group("0.4*x+0.2*y", 24, "1.0", {"-1.0", "0.3", "0.5"}) +
           sphere("1", "orange"),
       2, 100, false},
      {"a torus from the side",
       function_group("x", 30, "1.0", {"-1.45", "0.1", "0.3"}) + "g\n" +
           torus("1", "orange"),
       1, 0, false},
      {"a torus from above",
       function_group("x", 26, "1.0", {"-0.5", "0.2", "0.9"}) + "g\n" +
           torus("1", "orange"),
       1, 0, false},
      {"a torus from below",
       function_group("x", 26, "1.0", {"2.2", "-0.4", "1.2"}) + "g\n" +
           torus("1", "orange"),
       1, 0, false},
      {"a function through a torus",
       function_group("sin(x)*cos(y)", 25, "1.0", turned) +
           torus("1", "orange"),
       2, 100, false},
      {"a data grid with a function",
       function_group("0.4*x", 25, "1.0", {"-1.2", "0.3", "0.4"}) +
           protocol::group_text('S', {"1", "data", "", "", "", "0", "1", "0",
                                      "1", bowl, "brown", "1"}),
       2, 100, false},
      {"axes and a point chain under a level surface",
       function_group("x", 25, "1.0", {"-0.6", "0.2", "0.3"}) + "g\n" +
           function_surface("1", "1", "green") +
           function_surface("2", "sin(x)-1.5", "purple") +
           protocol::group_text('F', {helix, "red", "grey", "30.0"}),
       2, 100, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    LoopRun loop;
    loop.run(startup_update + "H1\n" + row.commands);
    const EngineState& s = *loop.state;
    const View view = make_view(s.xrot, s.yrot, s.zrot, s.zoom, s.center_x,
                                s.center_y, s.res);
    const ViewRotation& r = view.rotation;
    std::vector<Mesh> meshes;
    if (s.show_surface != 0) {
      meshes.push_back(
          mesh_of(s.x_lines, view.grid.samples(), r, s.color.data()));
    }
    for (int k = 0; k < s.further.count; ++k) {
      const FurtherSurface& surface = s.further[k];
      if (surface.description.shown == 0) continue;
      meshes.push_back(mesh_of(surface.x_lines, surface.samples, r,
                               surface.description.colour.data()));
    }
    ASSERT_EQ(meshes.size(), row.surfaces);
    std::vector<Triangle> triangles;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      add_triangles(meshes[m], static_cast<int>(m), triangles);
    }
    const Hiders hiders(std::move(triangles));

    // The last pass's line items by colour, and its markers' places.
    std::map<std::string, std::vector<Coords>> lines;
    std::vector<Coords> markers;
    const auto passes = loop.passes();
    for (const std::string& line : passes.back()) {
      const auto read = read_downstream_line(line);
      ASSERT_TRUE(read.has_value()) << line;
      if (read->kind == DownstreamKind::line_item) {
        lines[unescape_tcl(read->word)].push_back(read->coords);
      } else if (read->kind == DownstreamKind::rectangle_item) {
        markers.push_back(read->coords);
      }
    }
    const Canvas canvas{view.canvas};
    Tally meshes_tally;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      check_segments(mesh_segments(meshes[m], static_cast<int>(m)),
                     lines[meshes[m].colour], canvas, hiders, meshes[m].colour,
                     meshes_tally);
    }
    EXPECT_EQ(meshes_tally.hidden_drawn, 0) << meshes_tally.examples;
    EXPECT_EQ(meshes_tally.shown_missing, 0) << meshes_tally.examples;
    EXPECT_GE(meshes_tally.hidden, 100);
    EXPECT_GE(meshes_tally.shown, 100);
    EXPECT_GE(meshes_tally.hidden_by_other, row.hidden_by_other);
    if (!row.chains) continue;

    // The point chain, then the axes: joining lines in the line colour, a
    // marker on each point that is not hidden.
    std::vector<Point3> points, axes;
    for (int k = 0; k < s.point_count; ++k) {
      points.push_back(in_view(r, s.points[static_cast<std::size_t>(k)]));
    }
    for (const SamplePoint& p : s.axis_points) axes.push_back(in_view(r, p));
    std::vector<Segment> chains;
    add_chain(points, chains);
    add_chain(axes, chains);
    Tally chain_tally;
    check_segments(chains, lines[s.line_color.data()], canvas, hiders, "chains",
                   chain_tally);
    std::vector<Point3> all = points;
    all.insert(all.end(), axes.begin(), axes.end());
    for (std::size_t k = 0; k < all.size(); ++k) {
      const double x = canvas.x(all[k]), y = canvas.y(all[k]);
      const bool marked =
          std::any_of(markers.begin(), markers.end(), [&](const Coords& c) {
            return std::hypot((c[0] + c[2]) / 2 - x, (c[1] + c[3]) / 2 - y) <
                   on_line;
          });
      chain_tally.count(hiders.sight(all[k], {}), marked,
                        "marker " + std::to_string(k));
    }
    EXPECT_EQ(chain_tally.hidden_drawn, 0) << chain_tally.examples;
    EXPECT_EQ(chain_tally.shown_missing, 0) << chain_tally.examples;
    EXPECT_GE(chain_tally.hidden, 30);
    EXPECT_GE(chain_tally.shown, 30);
  }
}

}  // namespace
