/*
 * Turns a surface's kind to and from its word, and runs the per-surface steps of a pass: sampling
 * by kind, projecting, and choosing the view a surface is drawn with. Sampling sets samples, which
 * projecting and surface_view then read as the grid's size. So a surface must be sampled before it
 * is projected or drawn.
 */
#include "engine/surface.h"

#include "surface/calc.h"
#include "view/trans.h"

namespace {

// The words are in enum order: a word's index is its SurfaceKind value.
constexpr std::array<std::string_view, 3> kind_words{"function", "parametric",
                                                     "data"};

}  // namespace

bool read_surface_kind(std::string_view word, SurfaceKind& kind) {
  for (std::size_t k = 0; k < kind_words.size(); ++k) {
    if (word == kind_words[k]) {
      kind = static_cast<SurfaceKind>(k);
      return true;
    }
  }
  return false;
}

std::string_view surface_kind_word(SurfaceKind kind) {
  return kind_words[static_cast<std::size_t>(kind)];
}

void sample_surface(Surface& surface, const SamplingFrame& frame) {
  switch (surface.description.kind) {
    case SurfaceKind::function:
      calculate(surface.x_lines, surface.y_lines, frame.exag, frame.grid,
                frame.minx, frame.maxx, frame.miny, frame.maxy,
                surface.formula);
      // Functions and parametric surfaces fill the view's whole grid; a data grid returns how many
      // samples per side it filled.
      surface.samples = frame.grid.samples();
      break;
    case SurfaceKind::parametric:
      sample_parametric(surface.x_lines, surface.y_lines, frame.exag,
                        frame.grid, surface.parametric);
      surface.samples = frame.grid.samples();
      break;
    case SurfaceKind::data:
      surface.samples = sample_data_grid(
          surface.x_lines, surface.y_lines, frame.exag, frame.grid, frame.minx,
          frame.maxx, frame.miny, frame.maxy, *surface.data);
      break;
  }
}

void project_surface(Surface& surface, const ViewRotation& rotation) {
  transform(surface.x_lines, surface.x_projected, surface.y_lines,
            surface.y_projected, rotation, GridSize(surface.samples));
}

View surface_view(const View& view, const Surface& surface) {
  // A copy of the pass's view with only the grid replaced, so each surface is drawn with the
  // samples per side it actually has.
  View own = view;
  own.grid = GridSize(surface.samples);
  return own;
}

bool on_view_lattice(const Surface& surface) {
  // Only functions are sampled on the view's x and y lattice.
  return surface.description.kind == SurfaceKind::function;
}
