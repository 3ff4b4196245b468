// Drawing with hidden lines.
#include "draw/graph_hidden.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "draw/graph_points.h"
#include "protocol/downstream.h"

namespace {

// Hidden or visible stretches shorter than this, in canvas units, are not
// worth an item or a gap.
constexpr double shortest_piece = 1e-3;

bool covers(const HiddenSpans& hidden, double t) {
  for (std::size_t k = 0; k < hidden.count; ++k) {
    if (hidden.spans[k].from <= t && t <= hidden.spans[k].to) return true;
  }
  return false;
}

// The ends of a mesh segment in the x-line grid: [i0][j0] and [i1][j1].
struct LatticeEnds {
  int i0, j0, i1, j1;
};

// Writes the visible pieces of segments: those of a mesh (its own index, if
// any, and the other surfaces that hide it), or of point chains (hidden by
// the surfaces given).
class VisibleWriter {
 public:
  VisibleWriter(const HiddenLineIndex* own,
                std::span<const OtherSurface> others,
                const CanvasMapping& canvas, std::FILE* out)
      : own_(own), others_(others), canvas_(canvas), out_(out) {}
  VisibleWriter(HidingSurfaces hiders, const CanvasMapping& canvas,
                std::FILE* out)
      : own_(nullptr), hiders_(hiders), canvas_(canvas), out_(out) {}

  // A sight other than unsure says, without a search, that the segment is
  // wholly seen or wholly hidden by its own surface. A mesh segment names
  // its ends in the grid.
  void segment(const SpacePoint& a, const SpacePoint& b,
               const SegmentPlace& place, const EscapedColour& colour,
               Sight sight = Sight::unsure, const LatticeEnds* ends = nullptr) {
    if (sight == Sight::hidden) return;
    const double x1 = canvas_.x({a.u, a.v}), y1 = canvas_.y({a.u, a.v});
    const double x2 = canvas_.x({b.u, b.v}), y2 = canvas_.y({b.u, b.v});
    // Left out, as the plain drawing leaves it out.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2)) {
      return;
    }
    find_spans(a, b, place, sight, ends);
    if (hidden_.count == 0) {
      write_line_item(out_, x1, y1, x2, y2, colour);
      return;
    }
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (!(length > shortest_piece)) {
      if (!covers(hidden_, 0.5)) write_line_item(out_, x1, y1, x2, y2, colour);
      return;
    }
    const double least = shortest_piece / length;
    auto piece = [&](double from, double to) {
      // The ends at 0 and 1 are the segment's own, to the bit.
      write_line_item(out_, from == 0 ? x1 : x1 + from * (x2 - x1),
                      from == 0 ? y1 : y1 + from * (y2 - y1),
                      to == 1 ? x2 : x1 + to * (x2 - x1),
                      to == 1 ? y2 : y1 + to * (y2 - y1), colour);
    };
    double drawn_to = 0;
    for (std::size_t k = 0; k < hidden_.count; ++k) {
      const Span& span = hidden_.spans[k];
      if (span.to - span.from < least) continue;
      if (span.from - drawn_to > least) piece(drawn_to, span.from);
      drawn_to = std::max(drawn_to, span.to);
    }
    if (1 - drawn_to > least) piece(drawn_to, 1);
  }

  // Whether a point is hidden by the surfaces given (point chains only).
  bool hidden(const SpacePoint& point) {
    for (const HiddenLineIndex* hider : hiders_) {
      if (point_hidden(*hider, point)) return true;
    }
    return false;
  }

 private:
  // The stretches that the segment's own surface hides (none where its sight
  // says it is seen) and those that every other surface hides, as one list.
  void find_spans(const SpacePoint& a, const SpacePoint& b,
                  const SegmentPlace& place, Sight sight,
                  const LatticeEnds* ends) {
    hidden_.clear();
    if (own_ != nullptr && sight != Sight::seen) {
      find_hidden_spans(*own_, a, b, place, hidden_);
    }
    for (const OtherSurface& other : others_) {
      SegmentPlace free;
      if (other.same_lattice && ends != nullptr) {
        free.sheet_side = sheet_side(*other.index, *ends);
      }
      add_hidden_by(*other.index, a, b, free);
    }
    for (const HiddenLineIndex* hider : hiders_) {
      add_hidden_by(*hider, a, b, {});
    }
  }

  void add_hidden_by(const HiddenLineIndex& index, const SpacePoint& a,
                     const SpacePoint& b, const SegmentPlace& place) {
    if (hidden_.whole()) return;
    find_hidden_spans(index, a, b, place, other_hidden_);
    for (std::size_t k = 0; k < other_hidden_.count; ++k) {
      hidden_.add(other_hidden_.spans[k].from, other_hidden_.spans[k].to);
    }
  }

  // Which side of the other's sheet the mesh segment lies on: the two share
  // its x and y, so the segment and the sheet's edge under or over it both
  // run straight between the same two points of the lattice, and the sign
  // of their difference in depth at the ends holds all along. 0 where the
  // two meet or cross.
  int sheet_side(const HiddenLineIndex& other, const LatticeEnds& e) const {
    const auto depth_apart = [&](int i, int j) {
      const auto ui = static_cast<std::size_t>(i);
      const auto uj = static_cast<std::size_t>(j);
      return own_->points[ui][uj].w - other.points[ui][uj].w;
    };
    const double at_a = depth_apart(e.i0, e.j0);
    const double at_b = depth_apart(e.i1, e.j1);
    if (at_a > 0 && at_b > 0) return 1;
    if (at_a < 0 && at_b < 0) return -1;
    return 0;
  }

  const HiddenLineIndex* own_;
  std::span<const OtherSurface> others_;
  HidingSurfaces hiders_;
  const CanvasMapping& canvas_;
  std::FILE* out_;
  HiddenSpans hidden_, other_hidden_;
};

SpacePoint in_space(const PlanePoint& p, const ViewRotation& rotation,
                    const SamplePoint& sample) {
  return {p.u, p.v, depth(rotation, sample)};
}

}  // namespace

void graph_hidden(const HiddenLineIndex& index, const SurfaceGrid& x_lines,
                  const ProjectedGrid& x_projected,
                  const ProjectedGrid& y_projected, const View& view,
                  std::FILE* out, const char* color,
                  const HeightColouring* by_height,
                  std::span<const OtherSurface> others, PassCancel* cancel) {
  const int n = view.grid.samples();
  if (n < 2 || out == nullptr) return;
  const EscapedColour colour(color != nullptr ? color : "");
  VisibleWriter writer(&index, others, view.canvas, out);
  auto colour_of = [&](const SamplePoint& a,
                       const SamplePoint& b) -> const EscapedColour& {
    return by_height != nullptr ? by_height->colour(a.z, b.z) : colour;
  };
  // The depths as the index holds them: sample [i][j] of the y-line grid is
  // sample [j][i] of the x-line grid.
  auto x_point = [&](int i, int j) {
    const PlanePoint& p = x_projected[i][j];
    return SpacePoint{p.u, p.v, index.points[i][j].w};
  };
  auto y_point = [&](int i, int j) {
    const PlanePoint& p = y_projected[i][j];
    return SpacePoint{p.u, p.v, index.points[j][i].w};
  };
  for (int i = 0; i < n; ++i) {
    // Each segment starts where the one before it on its line ended.
    SpacePoint x_from = x_point(i, 0), y_from = y_point(i, 0);
    for (int j = 0; j + 1 < n; ++j) {
      if (should_stop(cancel)) return;
      // Row i of the x-line grid bounds cells (i - 1, j) and (i, j); row i of
      // the y-line grid is column i of the x-line grid, between cells
      // (j, i - 1) and (j, i).
      const int before = i > 0 ? 1 : 0, after = i + 1 < n ? 1 : 0;
      const SpacePoint x_to = x_point(i, j + 1);
      const LatticeEnds x_ends{i, j, i, j + 1};
      writer.segment(x_from, x_to,
                     {SegmentPlace::along_x,
                      {before ? surface_cell(i - 1, j) : no_cell,
                       after ? surface_cell(i, j) : no_cell}},
                     colour_of(x_lines[i][j], x_lines[i][j + 1]),
                     index.sights.along_x[i][j], &x_ends);
      const SpacePoint y_to = y_point(i, j + 1);
      const LatticeEnds y_ends{j, i, j + 1, i};
      writer.segment(y_from, y_to,
                     {SegmentPlace::along_y,
                      {before ? surface_cell(j, i - 1) : no_cell,
                       after ? surface_cell(j, i) : no_cell}},
                     colour_of(x_lines[j][i], x_lines[j + 1][i]),
                     index.sights.along_y[i][j], &y_ends);
      x_from = x_to;
      y_from = y_to;
    }
  }
}

void graph_points_hidden(HidingSurfaces hiding,
                         std::span<const SamplePoint> points,
                         std::span<const PlanePoint> projected, int count,
                         const View& view, std::FILE* out,
                         const char* point_color, const char* line_color,
                         PassCancel* cancel) {
  if (count <= 0 || out == nullptr) return;
  const std::size_t n = std::min(
      {static_cast<std::size_t>(count), projected.size(), points.size()});
  const EscapedColour marker_colour(point_color != nullptr ? point_color : "");
  const EscapedColour joining_colour(line_color != nullptr ? line_color : "");
  VisibleWriter writer(hiding, view.canvas, out);
  const CanvasMapping& canvas = view.canvas;
  for (std::size_t i = 0; i < n; ++i) {
    if (should_stop(cancel)) return;
    const SpacePoint p = in_space(projected[i], view.rotation, points[i]);
    if (!writer.hidden(p)) {
      const double x = canvas.x(projected[i]), y = canvas.y(projected[i]);
      write_rectangle_item(out, x - marker_half_size, y - marker_half_size,
                           x + marker_half_size, y + marker_half_size,
                           marker_colour);
    }
    if (i + 1 < n) {
      writer.segment(p,
                     in_space(projected[i + 1], view.rotation, points[i + 1]),
                     {}, joining_colour);
    }
  }
}
