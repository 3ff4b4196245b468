// Drawing of a point chain: a marker on every point, a line to the next.
#include "graph_points.h"

#include <algorithm>
#include <cstddef>

#include "canvas_items.h"

void graph_points(std::span<const PlanePoint> projected, int count,
                  double center_x, double center_y, std::FILE* out,
                  const char* point_color, const char* line_color,
                  double zoom) {
  if (count <= 0 || out == nullptr) return;
  const std::size_t n =
      std::min(static_cast<std::size_t>(count), projected.size());
  const EscapedColour marker_colour(point_color != nullptr ? point_color : "");
  const EscapedColour joining_colour(line_color != nullptr ? line_color : "");
  auto canvas_x = [&](const PlanePoint& p) { return center_x + zoom * p.u; };
  auto canvas_y = [&](const PlanePoint& p) { return center_y - zoom * p.v; };
  for (std::size_t i = 0; i < n; ++i) {
    const double x = canvas_x(projected[i]);
    const double y = canvas_y(projected[i]);
    write_rectangle_item(out, x - marker_half_size, y - marker_half_size,
                         x + marker_half_size, y + marker_half_size,
                         marker_colour);
    // Each line goes over its first point's marker and under the next one's.
    if (i + 1 < n) {
      write_line_item(out, x, y, canvas_x(projected[i + 1]),
                      canvas_y(projected[i + 1]), joining_colour);
    }
  }
}
