// Drawing of the surface mesh.
#include "graph.h"

#include <cstddef>

#include "canvas_items.h"

void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           double zoom, int res, double center_x, double center_y,
           std::FILE* out, const char* color) {
  const auto n = static_cast<std::size_t>(grid_resolution(res));
  // With fewer than two points on a side there is no segment to draw.
  if (n < 2 || out == nullptr) return;
  const EscapedColour colour(color != nullptr ? color : "");
  auto segment = [&](const PlanePoint& a, const PlanePoint& b) {
    // Canvas y grows downward, so v is subtracted: center_y 150, zoom 10 and v 2 give y 130.
    write_line_item(out, center_x + zoom * a.u, center_y - zoom * a.v,
                    center_x + zoom * b.u, center_y - zoom * b.v, colour);
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Each row gives n-1 segments on both grids, each joining point j to point j+1.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      segment(x_projected[i][j], x_projected[i][j + 1]);
      segment(y_projected[i][j], y_projected[i][j + 1]);
    }
  }
}
