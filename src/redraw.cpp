/*
 * Ends a pass by loading a point file when asked, bringing the surface, point chain and axes up to
 * date as far as the pass's flags ask, and drawing whatever is switched on to out. redraw tries
 * the load first on an "F" command, and a successful load forces both resample and reproject.
 * recompute fills the projected arrays in EngineState, and draw reads them. A resample
 * recalculates the surface grid from the function text before projecting it, while a reproject
 * only projects the existing lines and points again with the stored xrot, yrot and zrot.
 */
#include "redraw.h"

#include "calc.h"
#include "get_points.h"
#include "graph.h"
#include "graph_points.h"
#include "trans.h"
#include "transform_points.h"

namespace {

void project_surface(EngineState& s) {
  transform(s.x_lines, s.x_projected, s.y_lines, s.y_projected, s.xrot,
            s.yrot, s.zrot, s.res);
}

void project_points(EngineState& s) {
  transform_points(s.points, s.points_projected, s.xrot, s.yrot, s.zrot,
                   s.point_count);
}

void project_axes(EngineState& s) {
  transform_points(s.axis_points, s.axis_projected, s.xrot, s.yrot, s.zrot,
                   axis_point_count);
}

// Reads the named point file; on failure the shell shows the message at once.
bool load_points(EngineState& s, std::FILE* out) {
  // A negative result from get_points counts as failure; the line printed then is whatever
  // s.message holds after the call.
  if (get_points(s.data_file.data(), s.points, s.point_count, s.message) >=
      0) {
    return true;
  }
  std::fprintf(out, "Error \"%s\"\n", s.message.data());
  std::fflush(out);
  return false;
}

// Brings up to date what is switched on; what is off keeps its last values.
void recompute(EngineState& s, PassFlags flags) {
  if (flags.resample) {
    if (s.show_surface) {
      calculate(s.x_lines, s.y_lines, s.exag, s.res, s.minx, s.maxx, s.miny,
                s.maxy, s.function_text.data());
      project_surface(s);
    }
    // A resample does not re-read the point file; it only projects the points already held.
    if (s.show_points) project_points(s);
    // Runs on every resample even while the axes are hidden, so a later reproject-only pass that
    // shows them projects current axis points.
    refresh_axis_points(s);
    if (s.show_axes) project_axes(s);
  } else if (flags.reproject) {
    if (s.show_surface) project_surface(s);
    if (s.show_points) project_points(s);
    if (s.show_axes) project_axes(s);
  }
}

// Surface lowest, then the point chain, the axes on top.
void draw(const EngineState& s, std::FILE* out) {
  if (s.show_surface) {
    graph(s.x_projected, s.y_projected, s.zoom, s.res, s.center_x, s.center_y,
          out, s.color.data());
  }
  if (s.show_points) {
    graph_points(s.points_projected, s.point_count, s.center_x, s.center_y,
                 out, s.point_color.data(), s.line_color.data(), s.zoom);
  }
  if (s.show_axes) {
    graph_points(s.axis_projected, axis_point_count, s.center_x, s.center_y,
                 out, s.point_color.data(), s.line_color.data(), s.zoom);
  }
}

}  // namespace

void redraw(EngineState& state, char letter, PassFlags flags,
            std::FILE* out) {
  // A failed load leaves the flags unchanged, so the pass still recomputes and draws from the
  // previous data after the error line.
  if (letter == 'F' && load_points(state, out)) {
    flags.resample = flags.reproject = true;
  }
  recompute(state, flags);
  // Runs even when neither flag is set, redrawing the last projected values.
  draw(state, out);
}
