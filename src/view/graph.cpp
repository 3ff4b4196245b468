// Drawing of the surface mesh.
#include "graph.h"

#include <cstddef>

#include "downstream.h"

void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           double zoom, int res, double center_x, double center_y,
           std::FILE* out, const char* color) {
  graph(x_projected, y_projected, CanvasMapping{center_x, center_y, zoom}, res,
        out, color);
}

void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           const CanvasMapping& canvas, int resolution, std::FILE* out,
           const char* color) {
  const auto n = static_cast<std::size_t>(grid_resolution(resolution));
  if (n < 2 || out == nullptr) return;
  const EscapedColour colour(color != nullptr ? color : "");
  auto segment = [&](const PlanePoint& a, const PlanePoint& b) {
    write_line_item(out, canvas.x(a), canvas.y(a), canvas.x(b), canvas.y(b),
                    colour);
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      segment(x_projected[i][j], x_projected[i][j + 1]);
      segment(y_projected[i][j], y_projected[i][j + 1]);
    }
  }
}
