// Everything the engine keeps for its whole run: settings and working storage.
#pragma once

#include <array>

#include "formula.h"
#include "geometry.h"
#include "get_points.h"
#include "height_colours.h"
#include "hidden_lines.h"

// Each text field holds its longest value and the terminator; a longer value
// from the shell is refused and the field keeps what it had.
inline constexpr std::size_t function_capacity = 4096;
inline constexpr std::size_t colour_capacity = 4096;
inline constexpr std::size_t file_name_capacity = longest_path + 1;

template <std::size_t N>
using TextBuffer = std::array<char, N>;

// About 4 MB: make it once on the heap, never on a stack.
struct EngineState {
  // Start values, with the axis chain built from the start domain.
  EngineState();

  double xrot = 0.392, yrot = 0.196, zrot = 0.196;
  double zoom = 30.0;
  double center_x = 150.0, center_y = 150.0;
  double exag = 3.0;
  int res = 10;
  double minx = -3.14, maxx = 3.14, miny = -3.14, maxy = 3.14;
  TextBuffer<function_capacity> function_text{};
  TextBuffer<colour_capacity> color{};
  TextBuffer<colour_capacity> point_color{};
  TextBuffer<colour_capacity> line_color{};
  TextBuffer<file_name_capacity> data_file{};
  // The canvas's background, as the interface names it: what a picture of
  // the canvas is drawn on.
  TextBuffer<colour_capacity> background{};
  int show_surface = 1, show_points = 0, show_axes = 1;
  // Nonzero: what the surface lies in front of is left out of the drawing.
  int hidden_lines = 0;
  // Nonzero: the shown axes carry tick marks and round numbers.
  int axis_numbers = 0;
  // Nonzero: each mesh segment takes its colour from its height.
  int height_colours = 0;
  int point_count = 0;

  SurfaceGrid x_lines{}, y_lines{};
  ProjectedGrid x_projected{}, y_projected{};
  PointList points{};
  ProjectedList points_projected{};
  AxisPoints axis_points{};
  AxisProjected axis_projected{};
  std::array<char, message_capacity> message{};
  // The reading of function_text, prepared on every pass that samples, and
  // the message for a text that reads neither way.
  Formula formula{};
  FunctionMessage function_message{};
  // The surface's hiding triangles, rebuilt by every pass that hides lines.
  HiddenLineIndex hidden_index{};
  // The colours by height, escaped once for every pass.
  HeightColourWords height_colour_words;
};

// What one pass has to do once its command has been applied.
struct PassFlags {
  bool resample = false;     // sample the function again, project everything
  bool reproject = false;    // project the stored samples and points again
  bool load_points = false;  // read the named point file
  // The named file's name was too long to hold: its message is ready in
  // the state's message buffer, and no file is read.
  bool name_refused = false;
  // An "f" group set the function text: a text that reads neither way is
  // reported on this pass.
  bool new_function = false;
  bool quit = false;  // the engine ends after this pass
};

// Sets the four domain copies of the axis chain from the state's domain.
void refresh_axis_points(EngineState& state);
