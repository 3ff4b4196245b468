// Drawing of the surface mesh.
#include "draw/graph.h"

#include <cstddef>

#include "protocol/downstream.h"

namespace {

// The one loop over the mesh for both drawings; colour_of(grid, i, j) is the
// colour of the segment from [i][j] to [i][j + 1] of the x-line (0) or
// y-line (1) grid. The single-colour drawing inlines to a plain loop.
template <typename ColourOf>
void draw_mesh(const ProjectedGrid& x_projected,
               const ProjectedGrid& y_projected, const CanvasMapping& canvas,
               GridSize grid, std::FILE* out, ColourOf colour_of) {
  const auto n = static_cast<std::size_t>(grid.samples());
  if (n < 2 || out == nullptr) return;
  auto segment = [&](const PlanePoint& a, const PlanePoint& b,
                     const EscapedColour& colour) {
    write_line_item(out, canvas.x(a), canvas.y(a), canvas.x(b), canvas.y(b),
                    colour);
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j + 1 < n; ++j) {
      segment(x_projected[i][j], x_projected[i][j + 1], colour_of(0, i, j));
      segment(y_projected[i][j], y_projected[i][j + 1], colour_of(1, i, j));
    }
  }
}

}  // namespace

void graph(const ProjectedGrid& x_projected, const ProjectedGrid& y_projected,
           const CanvasMapping& canvas, GridSize grid, std::FILE* out,
           const char* color) {
  if (grid.samples() < 2 || out == nullptr) return;
  const EscapedColour colour(color != nullptr ? color : "");
  draw_mesh(x_projected, y_projected, canvas, grid, out,
            [&colour](int, std::size_t, std::size_t) -> const EscapedColour& {
              return colour;
            });
}

void graph_by_height(const SurfaceGrid& x_lines,
                     const ProjectedGrid& x_projected,
                     const SurfaceGrid& y_lines,
                     const ProjectedGrid& y_projected,
                     const CanvasMapping& canvas, GridSize grid,
                     const HeightColouring& colours, std::FILE* out) {
  draw_mesh(
      x_projected, y_projected, canvas, grid, out,
      [&](int lines, std::size_t i, std::size_t j) -> const EscapedColour& {
        const auto& row = lines == 0 ? x_lines[i] : y_lines[i];
        return colours.colour(row[j].z, row[j + 1].z);
      });
}
