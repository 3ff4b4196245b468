/*
 * Builds the engine's start state and resets a used one to it. start_over first copies empty
 * EngineSettings over the settings part, then applies the table's start values, and only then
 * derives the centre, the first surface's samples and the axis chain from them. shown_of lists the
 * shown surfaces, the first one first, for both the const and the mutable accessor.
 */
#include "engine/engine_state.h"

#include "engine/settings_view.h"

namespace {

// One body for both constnesses. A surface counts as shown when its description's shown is
// nonzero.
template <class S, class State>
SurfaceSpan<S> shown_of(State& state) {
  SurfaceSpan<S> shown;
  if (state.first.description.shown != 0) shown.add(state.first);
  for (int k = 0; k < state.further.count; ++k) {
    if (state.further[k].description.shown != 0) shown.add(state.further[k]);
  }
  return shown;
}

}  // namespace

EngineState::EngineState() { start_over(*this); }

SurfaceSpan<Surface> EngineState::shown_surfaces() {
  return shown_of<Surface>(*this);
}

SurfaceSpan<const Surface> EngineState::shown_surfaces() const {
  return shown_of<const Surface>(*this);
}

void refresh_axis_points(EngineState& state) {
  state.axis_points[0].x = state.minx;
  state.axis_points[1].x = state.maxx;
  state.axis_points[3].y = state.maxy;
  state.axis_points[4].y = state.miny;
}

void start_over(EngineState& state) {
  // Assigns only the settings base, leaving surfaces, buffers and working storage to the lines
  // that follow.
  static_cast<EngineSettings&>(state) = EngineSettings();
  state.first.description = {};
  state.further = {};
  store_start_values(state);
  // As a geometry line sets the centre: on the halves, as integers.
  state.center_x = static_cast<double>(state.canvas_width / 2);
  state.center_y = static_cast<double>(state.canvas_height / 2);
  // Drawn before any sampling, the first surface is the start resolution's
  // grid.
  state.first.samples = GridSize(state.res).samples();
  state.point_count = 0;
  state.picture.clear();
  state.axis_points = {};
  // The z ends are fixed at ±5; refresh_axis_points fills the x and y ends from the start domain.
  state.axis_points[6].z = 5.0;
  state.axis_points[7].z = -5.0;
  refresh_axis_points(state);
}
