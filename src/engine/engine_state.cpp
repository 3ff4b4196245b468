#include "engine/engine_state.h"

#include <cstring>

namespace {

template <std::size_t N>
void set_text(TextBuffer<N>& buffer, const char* text) {
  buffer.fill('\0');
  std::strncpy(buffer.data(), text, N - 1);
}

}  // namespace

EngineSettings::EngineSettings() {
  set_text(function_text, "xy+s");
  set_text(color, "blue");
  set_text(point_color, "red");
  set_text(line_color, "grey");
  // The interface's start value too: it sends the background only when it
  // changes.
  set_text(background, "black");
  axis_points[6].z = 5.0;
  axis_points[7].z = -5.0;
  refresh_axis_points(*this);
}

void refresh_axis_points(EngineSettings& state) {
  state.axis_points[0].x = state.minx;
  state.axis_points[1].x = state.maxx;
  state.axis_points[3].y = state.maxy;
  state.axis_points[4].y = state.miny;
}
