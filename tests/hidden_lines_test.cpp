// Hidden lines: the pass against a brute-force reference, the spans, and
// surfaces that must hide nothing.
#include "hidden/hidden_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/redraw.h"
#include "view/trans.h"

namespace {

// One canvas item read back from a pass: a line when line is set, otherwise a rectangle marker,
// with its four coordinates and the word after -fill.
struct Item {
  bool line = false;
  double c[4] = {};
  std::string colour;
};

// The items of one pass's text, in order.
std::vector<Item> items_of(const std::string& text) {
  std::vector<Item> items;
  std::size_t start = 0, end;
  // Splits the text on newlines, so a last line with no '\n' is never read; any line that is
  // neither a line nor a rectangle is skipped, and items keep the pass's order.
  while ((end = text.find('\n', start)) != std::string::npos) {
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    Item item;
    // The %63s width leaves room for the terminator in this 64-byte buffer, and takes the first
    // word without spaces after -fill.
    char colour[64] = {};
    if (std::sscanf(
            line.c_str(), ".canvas create line %lf %lf %lf %lf -fill %63s",
            &item.c[0], &item.c[1], &item.c[2], &item.c[3], colour) == 5) {
      item.line = true;
    } else if (std::sscanf(line.c_str(),
                           ".canvas create rectangle %lf %lf %lf %lf -fill "
                           "%63s",
                           &item.c[0], &item.c[1], &item.c[2], &item.c[3],
                           colour) != 5) {
      continue;
    }
    item.colour = colour;
    items.push_back(item);
  }
  return items;
}

// One pass of the state into text.
std::string pass_text(EngineState& state, PassFlags flags) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // redraw writes to a FILE*, so the pass goes into a POSIX memory stream; buffer and size hold
  // the whole text only after fclose, and the buffer is freed once copied.
  std::FILE* out = open_memstream(&buffer, &size);
  redraw(state, flags, out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// A segment in view space, with the cells it bounds.
struct Segment {
  // Endpoints carry u, v on the canvas and w as depth; own names up to two cells the segment is an
  // edge of, so the reference never lets those cells hide it, and no_cell marks a side beyond the
  // grid.
  SpacePoint a, b;
  int own[2] = {no_cell, no_cell};
};

struct Triangle {
  SpacePoint p[3];
  int cell;
};

// The reference: is the point behind a triangle other than own's, by
// barycentric weights and the plane through the corners. Margins closer
// than `unsure` count as undecided.
enum class Seen { visible, hidden, unsure };
Seen reference(const std::vector<Triangle>& triangles, const SpacePoint& p,
               const int own[2]) {
  constexpr double unsure = 1e-7;
  Seen seen = Seen::visible;
  for (const Triangle& t : triangles) {
    if (t.cell == own[0] || t.cell == own[1]) continue;
    const SpacePoint &a = t.p[0], &b = t.p[1], &c = t.p[2];
    // d is twice the signed area of the triangle in the u-v plane; one seen edge-on has no area
    // and cannot cover a point.
    const double d = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
    if (std::abs(d) < 1e-14) continue;
    // Cramer's rule gives the weights of b and c at p; l0 is the rest, so the three sum to 1.
    const double l1 =
        ((p.u - a.u) * (c.v - a.v) - (p.v - a.v) * (c.u - a.u)) / d;
    const double l2 =
        ((b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u)) / d;
    const double l0 = 1 - l1 - l2;
    // A clearly negative weight puts p outside the triangle.
    if (l0 < -unsure || l1 < -unsure || l2 < -unsure) continue;
    // The triangle's w at p's place minus p's w: positive counts as the triangle being in front.
    const double in_front = l0 * a.w + l1 * b.w + l2 * c.w - p.w;
    const bool inside = l0 > unsure && l1 > unsure && l2 > unsure;
    // Only a point strictly inside and clearly behind is hidden; a touch at an edge or a near tie
    // makes it unsure, though a later triangle can still return hidden.
    if (inside && in_front > unsure) return Seen::hidden;
    if (in_front > -unsure) seen = Seen::unsure;
  }
  return seen;
}

struct ViewCase {
  const char* name;
  const char* function;
  double exag, xrot, yrot, zrot;
  bool chain;  // a chain of points through the surface
};

const ViewCase views[] = {
    {"bowl from the side", "x2^y2^+", 0.3, -1.35, 0.0, 0.4, false},
    {"saddle", "xx*yy*-", 0.3, -1.0, 0.3, 0.5, false},
    {"ripples from above", "x2^y2^+q2*s", 1.0, -0.7, 0.2, 0.3, false},
    {"ripples from below", "x2^y2^+q2*s", 1.0, -2.4, 0.2, 0.3, false},
    {"chain through the surface", "xy+s", 3.0, -1.1, 0.2, 0.6, true},
    {"waves cut off where x < 0", "xly*s", 1.0, -1.2, 0.3, 0.5, false},
};

// Each plain segment is judged at 48 midpoints, each standing for a 48th of its canvas length.
constexpr int reference_resolution = 20;
constexpr int samples_per_segment = 48;

// A sampled, projected state on the given view, hidden lines off.
std::unique_ptr<EngineState> scene(const ViewCase& view) {
  auto state = std::make_unique<EngineState>();
  // Copies at most size - 1 characters, so a longer function is cut short.
  std::strncpy(state->function_text.data(), view.function,
               state->function_text.size() - 1);
  state->exag = view.exag;
  state->xrot = view.xrot;
  state->yrot = view.yrot;
  state->zrot = view.zrot;
  state->res = reference_resolution;
  state->zoom = 40;
  if (view.chain) {
    // Down through the surface, then across it and back up.
    int n = 0;
    // Eleven points straight down at (0.7, -0.4) from z = 6 to z = -6, then ten more ending at k =
    // 10 on (-4.3, 2.6, 6.0); n ends at 21.
    for (int k = 0; k <= 10; ++k, ++n) {
      state->points[n] = {0.7, -0.4, 6.0 - 1.2 * k};
    }
    for (int k = 1; k <= 10; ++k, ++n) {
      state->points[n] = {0.7 - 0.5 * k, -0.4 + 0.3 * k, -6.0 + 1.2 * k};
    }
    state->point_count = n;
    state->show_points = 1;
  }
  // The resampling pass samples and projects the grids; its text is dropped, and hidden lines are
  // still off.
  pass_text(*state, PassFlags{.resample = true});
  return state;
}

// Every segment and marker the plain pass draws, each in its order.
struct Drawing {
  std::vector<Segment> segments;
  std::vector<SpacePoint> markers;
};
Drawing drawing_of(const EngineState& s) {
  const ViewRotation r = view_rotation(s.xrot, s.yrot, s.zrot);
  auto space = [&](const PlanePoint& p, const SamplePoint& q) {
    return SpacePoint{p.u, p.v, depth(r, q)};
  };
  Drawing drawing;
  std::vector<Segment>& segments = drawing.segments;
  const int n = s.res;
  // The same nesting as the plain pass, an x segment then a y segment for each i and j, so
  // segments[k] pairs with the k-th plain line.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      Segment x{space(s.x_projected[i][j], s.x_lines[i][j]),
                space(s.x_projected[i][j + 1], s.x_lines[i][j + 1])};
      Segment y{space(s.y_projected[i][j], s.y_lines[i][j]),
                space(s.y_projected[i][j + 1], s.y_lines[i][j + 1])};
      // Row i of x lines is the edge between cell rows i - 1 and i; y lines are the transpose,
      // hence (j, i); the first and last rows bound one cell only.
      if (i > 0) {
        x.own[0] = surface_cell(i - 1, j);
        y.own[0] = surface_cell(j, i - 1);
      }
      if (i + 1 < n) {
        x.own[1] = surface_cell(i, j);
        y.own[1] = surface_cell(j, i);
      }
      segments.push_back(x);
      segments.push_back(y);
    }
  }
  // Each point gives a marker and each neighbouring pair a segment; markers and segments go to
  // separate lists, each in drawing order.
  auto chain = [&](const auto& points, const auto& projected, int count) {
    for (int k = 0; k < count; ++k) {
      drawing.markers.push_back(space(projected[k], points[k]));
      if (k + 1 < count) {
        segments.push_back({space(projected[k], points[k]),
                            space(projected[k + 1], points[k + 1])});
      }
    }
  };
  if (s.show_points) chain(s.points, s.points_projected, s.point_count);
  chain(s.axis_points, s.axis_projected, axis_point_count);
  return drawing;
}

std::vector<Triangle> triangles_of(const EngineState& s) {
  const ViewRotation r = view_rotation(s.xrot, s.yrot, s.zrot);
  auto at = [&](int i, int j) {
    return SpacePoint{s.x_projected[i][j].u, s.x_projected[i][j].v,
                      depth(r, s.x_lines[i][j])};
  };
  std::vector<Triangle> triangles;
  // Each cell is split along its (i, j) to (i + 1, j + 1) diagonal into two triangles tagged with
  // the cell, built from the x grid alone.
  for (int i = 0; i + 1 < s.res; ++i) {
    for (int j = 0; j + 1 < s.res; ++j) {
      const int cell = surface_cell(i, j);
      triangles.push_back({{at(i, j), at(i, j + 1), at(i + 1, j + 1)}, cell});
      triangles.push_back({{at(i, j), at(i + 1, j + 1), at(i + 1, j)}, cell});
    }
  }
  return triangles;
}

// Where a drawn piece lies along a plain segment, as parameters; false when
// it is not on it, or runs the other way.
bool on_segment(const Item& plain, const Item& piece, double& t1, double& t2) {
  // A piece must be a line in the plain segment's colour.
  if (!piece.line || piece.colour != plain.colour) return false;
  const double dx = plain.c[2] - plain.c[0], dy = plain.c[3] - plain.c[1];
  const double length2 = dx * dx + dy * dy;
  // A plain segment of no length has no direction, so only an exact copy lies on it.
  if (length2 < 1e-12) {
    t1 = 0, t2 = 1;
    return std::equal(plain.c, plain.c + 4, piece.c);
  }
  auto along = [&](double x, double y, double& t) {
    // t runs from 0 at the plain start to 1 at its end; off is the distance across it in canvas
    // units.
    t = ((x - plain.c[0]) * dx + (y - plain.c[1]) * dy) / length2;
    const double off =
        ((x - plain.c[0]) * dy - (y - plain.c[1]) * dx) / std::sqrt(length2);
    return std::abs(off) < 1e-4 && t > -1e-6 && t < 1 + 1e-6;
  };
  // t2 >= t1 rejects a piece drawn the other way.
  return along(piece.c[0], piece.c[1], t1) &&
         along(piece.c[2], piece.c[3], t2) && t2 >= t1;
}

TEST(HiddenLines, DrawsWhatABruteForceReferenceSees) {
  for (const ViewCase& view : views) {
    SCOPED_TRACE(view.name);
    const auto state = scene(view);
    // The plain pass, then the same state with hidden lines; next walks the hidden pass in step
    // with the plain items.
    const std::vector<Item> plain = items_of(pass_text(*state, {}));
    state->hidden_lines = 1;
    const std::vector<Item> drawn = items_of(pass_text(*state, {}));
    const Drawing expected = drawing_of(*state);
    const std::vector<Segment>& segments = expected.segments;
    const std::vector<Triangle> triangles = triangles_of(*state);

    // Lengths in canvas units: what the reference hides and shows, and
    // where the pass disagrees with it.
    double hidden = 0, visible = 0, drawn_hidden = 0, missing = 0;
    std::size_t next = 0, segment = 0, marker = 0;
    int markers_wrong = 0, markers_hidden = 0;
    for (const Item& item : plain) {
      // A marker is kept when the next drawn item is a rectangle at the same place; it has no own
      // cells, so any triangle may hide it.
      if (!item.line) {
        ASSERT_LT(marker, expected.markers.size());
        const int none[2] = {no_cell, no_cell};
        const Seen seen =
            reference(triangles, expected.markers[marker++], none);
        const bool kept = next < drawn.size() && !drawn[next].line &&
                          std::equal(item.c, item.c + 4, drawn[next].c);
        if (kept) ++next;
        if (seen == Seen::hidden) ++markers_hidden;
        // Unsure markers never count as wrong.
        if (seen != Seen::unsure && kept != (seen == Seen::visible)) {
          ++markers_wrong;
        }
        continue;
      }
      ASSERT_LT(segment, segments.size());
      const Segment& s = segments[segment++];
      std::vector<std::pair<double, double>> pieces;
      double t1, t2;
      // Takes the run of drawn pieces lying on this plain segment; a piece on none stops the walk
      // and shows up in the final check on next.
      while (next < drawn.size() && on_segment(item, drawn[next], t1, t2)) {
        pieces.push_back({t1, t2});
        ++next;
      }
      // Canvas length per sample: a segment 96 units long counts 2 for each of its 48 samples.
      const double length =
          std::hypot(item.c[2] - item.c[0], item.c[3] - item.c[1]) /
          samples_per_segment;
      for (int k = 0; k < samples_per_segment; ++k) {
        // Projection keeps u and v linear along the segment, so one t places the sample on the
        // canvas and in view space.
        const double t = (k + 0.5) / samples_per_segment;
        const SpacePoint p{s.a.u + t * (s.b.u - s.a.u),
                           s.a.v + t * (s.b.v - s.a.v),
                           s.a.w + t * (s.b.w - s.a.w)};
        bool shown = false;
        for (const auto& [from, to] : pieces) {
          // The slack lets a sample at a piece's end count as shown.
          shown = shown || (from - 1e-6 <= t && t <= to + 1e-6);
        }
        const Seen seen = reference(triangles, p, s.own);
        // Unsure samples go into neither total.
        if (seen == Seen::hidden) {
          hidden += length;
          if (shown) drawn_hidden += length;
        } else if (seen == Seen::visible) {
          visible += length;
          if (!shown) missing += length;
        }
      }
    }
    // Every expected segment and marker was met, and every drawn item matched one.
    EXPECT_EQ(segment, segments.size());
    EXPECT_EQ(marker, expected.markers.size());
    EXPECT_EQ(next, drawn.size()) << "items that lie on no plain segment";
    EXPECT_EQ(markers_wrong, 0);
    // Real occlusion, and the pass within 1 % of it either way.
    EXPECT_GT(hidden, 0.05 * (hidden + visible));
    EXPECT_LE(drawn_hidden, 0.01 * hidden);
    EXPECT_LE(missing, 0.01 * visible);
    std::printf(
        "%-26s hidden %9.1f visible %9.1f  drawn where hidden %6.3f %%"
        "  missing where visible %6.3f %%  markers hidden %d\n",
        view.name, hidden, visible, 100 * drawn_hidden / hidden,
        100 * missing / visible, markers_hidden);
  }
}

TEST(HiddenSpans, KeepsDisjointIntervalsInOrder) {
  struct Row {
    std::vector<Span> added;
    std::vector<Span> kept;
  };
  // Each row gives spans in the order added and the sorted, joined list expected after.
  const Row rows[] = {
      {{{0.5, 0.6}, {0.1, 0.2}}, {{0.1, 0.2}, {0.5, 0.6}}},
      {{{0.1, 0.3}, {0.2, 0.4}}, {{0.1, 0.4}}},
      {{{0.1, 0.2}, {0.5, 0.6}, {0.15, 0.55}}, {{0.1, 0.6}}},
      {{{0.3, 0.4}, {0.4, 0.5}}, {{0.3, 0.5}}},
      {{{0.0, 1.0}, {0.2, 0.3}}, {{0.0, 1.0}}},
      // Triangles that meet along an edge find its crossing a rounding
      // error apart: those join, a visible gap does not.
      {{{0.1, 0.2}, {0.2 + 1e-12, 0.3}}, {{0.1, 0.3}}},
      {{{0.2 + 1e-12, 0.3}, {0.1, 0.2}}, {{0.1, 0.3}}},
      {{{0.1, 0.2}, {0.2 + 1e-6, 0.3}}, {{0.1, 0.2}, {0.2 + 1e-6, 0.3}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.added.size());
    HiddenSpans spans;
    for (const Span& s : row.added) spans.add(s.from, s.to);
    ASSERT_EQ(spans.count, row.kept.size());
    for (std::size_t k = 0; k < spans.count; ++k) {
      EXPECT_EQ(spans.spans[k].from, row.kept[k].from);
      EXPECT_EQ(spans.spans[k].to, row.kept[k].to);
    }
  }
}

TEST(HiddenSpans, FullRoomWidensANeighbourAndStaysSorted) {
  HiddenSpans spans;
  // Adds one span more than there is room for, spaced apart: with a capacity of 4, step is 0.1 and
  // spans [0, 0.1] to [0.8, 0.9] are added.
  const double step = 1.0 / (2 * span_capacity + 2);
  for (std::size_t k = 0; k <= span_capacity; ++k) {
    spans.add(2 * k * step, (2 * k + 1) * step);
  }
  ASSERT_EQ(spans.count, span_capacity);
  for (std::size_t k = 0; k + 1 < spans.count; ++k) {
    EXPECT_LT(spans.spans[k].to, spans.spans[k + 1].from);
  }
  // The last span added still counts, as its end is kept.
  EXPECT_EQ(spans.spans[spans.count - 1].to, (2 * span_capacity + 1) * step);
}

// Grids on which no triangle has an area or every one has a corner that is
// not finite, seen from views where a finite one would hide everything.
TEST(HiddenLineIndex, CellsWithoutAreaOrNotFiniteHideNothing) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    double xrot;
    double z_of_odd_rows;  // every other row of samples
  };
  // At xrot of pi / 2 the flat grid is edge-on; NaN or infinite odd rows give every cell a corner
  // that is not finite, since each cell spans an even and an odd row.
  const Row rows[] = {
      {"flat, edge-on", std::acos(-1.0) / 2, 0},
      {"NaN rows", 0.3, nan},
      {"infinite rows", 0.3, inf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto state = std::make_unique<EngineState>();
    state->res = 10;
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        // x and y run from -4.5 to 4.5, centred on the origin.
        state->x_lines[i][j] = {j - 4.5, i - 4.5,
                                i % 2 ? row.z_of_odd_rows : 0};
      }
    }
    const ViewRotation r = view_rotation(row.xrot, 0, 0);
    // Both grids are projected before the index is built from them.
    transform(state->x_lines, state->x_projected, state->y_lines,
              state->y_projected, r, GridSize(10));
    HiddenLineIndex& index = state->hidden_index;
    build_hidden_line_index(index, state->x_lines, state->x_projected, r, 10);
    // No cell enters the index, so no span and no hidden point can follow.
    EXPECT_EQ(index.cell_count, 0);
    HiddenSpans spans;
    find_hidden_spans(index, {-9, -9, -9}, {9, 9, -9}, {}, spans);
    EXPECT_EQ(spans.count, 0u);
    EXPECT_FALSE(point_hidden(index, {0, 0, -100}));
  }
}

// A pass with hidden lines on any zoom writes only finite numbers.
TEST(HiddenLines, AnyZoomWritesOnlyNumbers) {
  // Zero, a tiny, a huge and a negative zoom beside the ordinary 30.
  for (const double zoom : {0.0, 1e-300, 30.0, 1e300, -1e12}) {
    SCOPED_TRACE(zoom);
    const auto state = scene(views[0]);
    state->zoom = zoom;
    state->hidden_lines = 1;
    const std::string text = pass_text(*state, {});
    // Searches for the words printf writes for NaN and infinity.
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_FALSE(items_of(text).empty());
  }
}

}  // namespace
