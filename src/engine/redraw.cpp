#include "redraw.h"

#include "axis_numbers.h"
#include "calc.h"
#include "downstream.h"
#include "formula.h"
#include "get_points.h"
#include "graph.h"
#include "graph_hidden.h"
#include "graph_points.h"
#include "trans.h"
#include "transform_points.h"
#include "view.h"

namespace {

void project_surface(EngineState& s, const View& view) {
  transform(s.x_lines, s.x_projected, s.y_lines, s.y_projected, view.rotation,
            view.grid);
}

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

// Reads the function text once for the pass. A new text that reads neither
// way is drawn in its postfix reading, and the shell says why at once.
void prepare_function(EngineState& s, PassFlags flags, std::FILE* out) {
  prepare_formula(s.function_text.data(), s.formula);
  const std::string_view message =
      function_error_message(s.formula, s.function_message);
  if (flags.new_function && !message.empty()) write_error_window(out, message);
}

// Brings up to date what is switched on; what is off keeps its last values.
void recompute(EngineState& s, PassFlags flags, const View& view) {
  if (flags.resample) {
    if (s.show_surface) {
      calculate(s.x_lines, s.y_lines, s.exag, view.grid, s.minx, s.maxx, s.miny,
                s.maxy, s.formula);
      project_surface(s, view);
    }
    if (s.show_points) project_points(s, view);
    refresh_axis_points(s);
    if (s.show_axes) project_axes(s, view);
  } else if (flags.reproject) {
    if (s.show_surface) project_surface(s, view);
    if (s.show_points) project_points(s, view);
    if (s.show_axes) project_axes(s, view);
  }
}

// The axes' marks, numbers and names, over everything else; what hiding
// covers is left out.
void draw_numbers(const EngineState& s, const View& view,
                  const HiddenLineIndex* hiding, std::FILE* out) {
  draw_axis_numbers(s.axis_points, s.axis_projected, s.exag, view, hiding, out,
                    s.line_color.data());
}

// The surface's colours by height for this pass.
HeightColouring height_colouring(const EngineState& s, const View& view) {
  return HeightColouring(s.height_colour_words, s.x_lines, view.grid, s.exag);
}

// The same with what the surface hides left out.
void draw_hidden(EngineState& s, const View& view, std::FILE* out) {
  build_hidden_line_index(s.hidden_index, s.x_lines, s.x_projected,
                          view.rotation, view.grid.samples());
  if (s.height_colours) {
    const HeightColouring colours = height_colouring(s, view);
    graph_hidden(s.hidden_index, s.x_lines, s.x_projected, s.y_projected, view,
                 out, s.color.data(), &colours);
  } else {
    graph_hidden(s.hidden_index, s.x_lines, s.x_projected, s.y_projected, view,
                 out, s.color.data());
  }
  if (s.show_points) {
    graph_points_hidden(s.hidden_index, s.points, s.points_projected,
                        s.point_count, view, out, s.point_color.data(),
                        s.line_color.data());
  }
  if (s.show_axes) {
    graph_points_hidden(s.hidden_index, s.axis_points, s.axis_projected,
                        axis_point_count, view, out, s.point_color.data(),
                        s.line_color.data());
    if (s.axis_numbers) draw_numbers(s, view, &s.hidden_index, out);
  }
}

// Surface lowest, then the point chain, the axes on top.
void draw(const EngineState& s, const View& view, std::FILE* out) {
  if (s.show_surface && s.height_colours) {
    graph_by_height(s.x_lines, s.x_projected, s.y_lines, s.y_projected,
                    view.canvas, view.grid, height_colouring(s, view), out);
  } else if (s.show_surface) {
    graph(s.x_projected, s.y_projected, view.canvas, view.grid, out,
          s.color.data());
  }
  if (s.show_points) {
    graph_points(s.points_projected, s.point_count, view.canvas, out,
                 s.point_color.data(), s.line_color.data());
  }
  if (s.show_axes) {
    graph_points(s.axis_projected, axis_point_count, view.canvas, out,
                 s.point_color.data(), s.line_color.data());
    if (s.axis_numbers) draw_numbers(s, view, nullptr, out);
  }
}

}  // namespace

void redraw(EngineState& state, PassFlags flags, std::FILE* out) {
  if (flags.load_points && load_points(state, flags, out)) {
    flags.resample = flags.reproject = true;
  }
  const View view = make_view(state.xrot, state.yrot, state.zrot, state.zoom,
                              state.center_x, state.center_y, state.res);
  if (flags.new_function || (flags.resample && state.show_surface)) {
    prepare_function(state, flags, out);
  }
  recompute(state, flags, view);
  // Only a surface hides anything.
  if (state.hidden_lines && state.show_surface) {
    draw_hidden(state, view, out);
  } else {
    draw(state, view, out);
  }
}
