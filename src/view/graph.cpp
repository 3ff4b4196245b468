// Drawing of the surface mesh.
#include "graph.h"

#include <cstddef>

#include "downstream.h"

void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           const CanvasMapping& canvas, GridSize grid, std::FILE* out,
           const char* color) {
  const auto n = static_cast<std::size_t>(grid.samples());
  // With fewer than two samples no segment can be drawn.
  if (n < 2 || out == nullptr) return;
  // A null colour is written as the empty one.
  const EscapedColour colour(color != nullptr ? color : "");
  auto segment = [&](const PlanePoint& a, const PlanePoint& b) {
    write_line_item(out, canvas.x(a), canvas.y(a), canvas.x(b), canvas.y(b),
                    colour);
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Each row gives n - 1 segments of each kind; n = 3 writes 2 x-line and 2 y-line segments per
    // row, 12 in all.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      segment(x_projected[i][j], x_projected[i][j + 1]);
      segment(y_projected[i][j], y_projected[i][j + 1]);
    }
  }
}
