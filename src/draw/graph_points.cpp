// Drawing of a point chain: a marker on every point, a line to the next.
#include "draw/graph_points.h"

#include <algorithm>
#include <cstddef>

#include "protocol/downstream.h"

void graph_points(std::span<const PlanePoint> projected, int count,
                  const CanvasMapping& canvas, std::FILE* out,
                  const char* point_color, const char* line_color) {
  if (count <= 0 || out == nullptr) return;
  const std::size_t n =
      std::min(static_cast<std::size_t>(count), projected.size());
  const EscapedColour marker_colour(point_color != nullptr ? point_color : "");
  const EscapedColour joining_colour(line_color != nullptr ? line_color : "");
  for (std::size_t i = 0; i < n; ++i) {
    const double x = canvas.x(projected[i]);
    const double y = canvas.y(projected[i]);
    write_rectangle_item(out, x - marker_half_size, y - marker_half_size,
                         x + marker_half_size, y + marker_half_size,
                         marker_colour);
    // Each line goes over its first point's marker and under the next one's.
    if (i + 1 < n) {
      write_line_item(out, x, y, canvas.x(projected[i + 1]),
                      canvas.y(projected[i + 1]), joining_colour);
    }
  }
}
