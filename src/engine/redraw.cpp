#include "engine/redraw.h"

#include <array>
#include <optional>

#include "draw/axis_numbers.h"
#include "draw/graph.h"
#include "draw/graph_hidden.h"
#include "draw/graph_points.h"
#include "protocol/downstream.h"
#include "surface/calc.h"
#include "surface/formula.h"
#include "surface/get_points.h"
#include "view/trans.h"
#include "view/transform_points.h"
#include "view/view.h"

namespace {

void project_points(EngineState& s, const View& view) {
  transform_points(s.points, s.points_projected, view.rotation, s.point_count);
}

void project_axes(EngineState& s, const View& view) {
  transform_points(s.axis_points, s.axis_projected, view.rotation,
                   axis_point_count);
}

// Reads the named point file; on failure the shell shows the message at once.
bool load_points(EngineState& s, PassFlags flags, std::FILE* out) {
  if (!flags.name_refused &&
      get_points(s.data_file.data(), s.points, s.point_count, s.message) >= 0) {
    return true;
  }
  write_error_window(out, s.message.data());
  return false;
}

// Reads the first surface's text once for the pass: the "f" group's text is
// drawn as it reads, and a new text that reads neither way is drawn in its
// postfix reading while the shell says why at once.
void prepare_function(EngineState& s, PassFlags flags, std::FILE* out) {
  Surface& first = s.first;
  prepare_formula(first.description.text.data(), first.formula);
  const std::string_view message =
      function_error_message(first.formula, s.function_message);
  if (flags.new_function && !message.empty()) write_error_window(out, message);
}

// Brings up to date what is switched on; what is off keeps its last values.
void recompute(EngineState& s, PassFlags flags, const View& view) {
  if (flags.resample) {
    const SamplingFrame frame{s.minx, s.maxx, s.miny,
                              s.maxy, s.exag, view.grid};
    for (Surface* surface : s.shown_surfaces()) {
      sample_surface(*surface, frame);
      project_surface(*surface, view.rotation);
    }
    if (s.show_points) project_points(s, view);
    refresh_axis_points(s);
    if (s.show_axes) project_axes(s, view);
  } else if (flags.reproject) {
    for (Surface* surface : s.shown_surfaces()) {
      project_surface(*surface, view.rotation);
    }
    if (s.show_points) project_points(s, view);
    if (s.show_axes) project_axes(s, view);
  }
}

// The axes' marks, numbers and names, over everything else; what the hiding
// surfaces cover is left out.
void draw_numbers(const EngineState& s, const View& view, HidingSurfaces hiding,
                  std::FILE* out) {
  draw_axis_numbers(s.axis_points, s.axis_projected, s.exag, view, hiding, out,
                    s.line_color.data());
}

// The colours by height for this pass: one scale over every shown surface.
HeightColouring height_colouring(const EngineState& s) {
  HeightRange range;
  for (const Surface* surface : s.shown_surfaces()) {
    range.take(height_range(surface->x_lines, GridSize(surface->samples)));
  }
  return HeightColouring(s.height_colour_words, range, s.exag);
}

// The same with what the surfaces hide left out: each surface hides itself
// and every other. Each surface's index is a unit of the cancel's work, and
// so are the mesh's segments and the points; the first unit is begun
// without asking.
void draw_hidden(EngineState& s, const View& view, std::FILE* out,
                 PassCancel* cancel) {
  const SurfaceSpan<Surface> shown = s.shown_surfaces();
  std::array<const HiddenLineIndex*, picture_surfaces_most> hiders{};
  for (int k = 0; k < shown.count; ++k) {
    if (k > 0 && should_stop(cancel)) return;
    Surface& surface = *shown.at[static_cast<std::size_t>(k)];
    build_hidden_line_index(surface.index, surface.x_lines, surface.x_projected,
                            view.rotation, surface.samples);
    hiders[static_cast<std::size_t>(k)] = &surface.index;
  }
  if (should_stop(cancel)) return;
  const auto count = static_cast<std::size_t>(shown.count);
  std::optional<HeightColouring> colours;
  if (s.height_colours) colours.emplace(height_colouring(s));
  for (std::size_t k = 0; k < count && !should_stop(cancel); ++k) {
    const Surface& mesh = *shown.at[k];
    // The others: every surface but this one.
    std::array<OtherSurface, further_surfaces_most> others{};
    std::size_t other_count = 0;
    for (std::size_t m = 0; m < count; ++m) {
      if (m == k) continue;
      others[other_count++] = {
          hiders[m], on_view_lattice(mesh) && on_view_lattice(*shown.at[m])};
    }
    graph_hidden(mesh.index, mesh.x_lines, mesh.x_projected, mesh.y_projected,
                 surface_view(view, mesh), out, mesh.description.colour.data(),
                 colours ? &*colours : nullptr,
                 std::span<const OtherSurface>(others.data(), other_count),
                 cancel);
  }
  const HidingSurfaces all(hiders.data(), count);
  if (s.show_points && !should_stop(cancel)) {
    graph_points_hidden(all, s.points, s.points_projected, s.point_count, view,
                        out, s.point_color.data(), s.line_color.data(), cancel);
  }
  if (s.show_axes && !should_stop(cancel)) {
    graph_points_hidden(all, s.axis_points, s.axis_projected, axis_point_count,
                        view, out, s.point_color.data(), s.line_color.data(),
                        cancel);
    if (s.axis_numbers && !should_stop(cancel)) draw_numbers(s, view, all, out);
  }
}

// One surface's mesh, in its own colour or by height.
void draw_mesh(const SurfaceGrid& x_lines, const ProjectedGrid& x_projected,
               const SurfaceGrid& y_lines, const ProjectedGrid& y_projected,
               const View& view, const HeightColouring* colours,
               const char* colour, std::FILE* out) {
  if (colours != nullptr) {
    graph_by_height(x_lines, x_projected, y_lines, y_projected, view.canvas,
                    view.grid, *colours, out);
  } else {
    graph(x_projected, y_projected, view.canvas, view.grid, out, colour);
  }
}

// The surfaces lowest, in order, then the point chain, the axes on top.
// Each surface is a unit of the cancel's work; the first is begun without
// asking.
void draw(const EngineState& s, const View& view, std::FILE* out,
          PassCancel* cancel) {
  std::optional<HeightColouring> colours;
  if (s.height_colours) colours.emplace(height_colouring(s));
  const HeightColouring* by_height = colours ? &*colours : nullptr;
  bool begun = false;
  for (const Surface* surface : s.shown_surfaces()) {
    if (begun && should_stop(cancel)) return;
    draw_mesh(surface->x_lines, surface->x_projected, surface->y_lines,
              surface->y_projected, surface_view(view, *surface), by_height,
              surface->description.colour.data(), out);
    begun = true;
  }
  if (should_stop(cancel)) return;
  if (s.show_points) {
    graph_points(s.points_projected, s.point_count, view.canvas, out,
                 s.point_color.data(), s.line_color.data());
  }
  if (s.show_axes) {
    graph_points(s.axis_projected, axis_point_count, view.canvas, out,
                 s.point_color.data(), s.line_color.data());
    if (s.axis_numbers) draw_numbers(s, view, {}, out);
  }
}

}  // namespace

bool redraw(EngineState& state, PassFlags flags, std::FILE* out,
            PassCancel* cancel) {
  if (flags.load_points && load_points(state, flags, out)) {
    flags.resample = flags.reproject = true;
  }
  const View view = make_view(state.xrot, state.yrot, state.zrot, state.zoom,
                              state.center_x, state.center_y, state.res);
  if (flags.new_function ||
      (flags.resample && state.first.description.shown != 0)) {
    prepare_function(state, flags, out);
  }
  recompute(state, flags, view);
  // Only a surface hides anything.
  if (state.hidden_lines && state.shown_surfaces().count > 0) {
    draw_hidden(state, view, out, cancel);
  } else {
    draw(state, view, out, cancel);
  }
  return cancel == nullptr || !cancel->stopped();
}
