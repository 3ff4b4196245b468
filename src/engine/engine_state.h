// Everything the engine keeps for its whole run: the picture's settings,
// its surfaces, and the working storage of its passes.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/large_block.h"
#include "draw/height_colours.h"
#include "engine/surface.h"
#include "engine/surface_list.h"
#include "engine/text_buffer.h"
#include "hidden/hidden_lines.h"
#include "render/canvas_font.h"
#include "surface/formula.h"
#include "surface/geometry.h"
#include "surface/get_points.h"

// The picture's settings besides its surfaces, and what the protocol's
// groups name for a later pass: values alone, so that a start state can be
// copied over a used one.
struct EngineSettings {
  // Every setting of the settings' table starts at its row's start value
  // (start_over gives them); these are the members' empty values.
  double xrot = 0, yrot = 0, zrot = 0;
  double zoom = 0;
  double center_x = 0, center_y = 0;
  // The canvas's size, from the same line as its centre. A view file
  // records it, so that opening the view in another size scales the zoom.
  int canvas_width = 0, canvas_height = 0;
  double exag = 0;
  int res = 0;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
  TextBuffer<colour_capacity> point_color{};
  TextBuffer<colour_capacity> line_color{};
  TextBuffer<file_name_capacity> data_file{};
  // The canvas's background, as the interface names it: what a picture of
  // the canvas is drawn on; view files hold it.
  TextBuffer<colour_capacity> background{};
  // The view file that the pass's "O" or "W" line names.
  TextBuffer<file_name_capacity> view_path{};
  // Where the last picture is to be saved.
  TextBuffer<file_name_capacity> picture_file{};
  // The canvas's text size in pixels, which a saved picture's text takes:
  // the interface tells the screen's before each save.
  double text_size = text_size_px;
  int show_points = 0, show_axes = 0;
  // Nonzero: what the surfaces lie in front of is left out of the drawing.
  int hidden_lines = 0;
  // Nonzero: the shown axes carry tick marks and round numbers.
  int axis_numbers = 0;
  // Nonzero: each mesh segment takes its colour from its height.
  int height_colours = 0;
  // What the pass's "S", "X" or "M" group says: the surface's number and,
  // for "S", its kind's word and its description.
  struct SurfaceRequest {
    int slot = 0;
    TextBuffer<32> kind{};
    SurfaceDescription description;
  };
  SurfaceRequest surface_request;
};

// About 8 MB, and more for each further surface: make it once on the heap,
// never on a stack.
struct EngineState : EngineSettings, LargeBlockStorage {
  // The start state, as start_over gives it.
  EngineState();
  // The first surface's parts are named below: a copy would name another's.
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  // The first surface: always a function, the one that the "f" group and
  // the Create and Modify dialogs edit.
  Surface first;
  // The surfaces after it.
  FurtherSurfaces further;

  // The first surface's parts, by the names that the "f" group gives them.
  TextBuffer<function_capacity>& function_text = first.description.text;
  TextBuffer<colour_capacity>& color = first.description.colour;
  int& show_surface = first.description.shown;
  Formula& formula = first.formula;
  SurfaceGrid& x_lines = first.x_lines;
  SurfaceGrid& y_lines = first.y_lines;
  ProjectedGrid& x_projected = first.x_projected;
  ProjectedGrid& y_projected = first.y_projected;
  HiddenLineIndex& hidden_index = first.index;

  // The shown surfaces, the first one first, then the list's in order.
  SurfaceSpan<Surface> shown_surfaces();
  SurfaceSpan<const Surface> shown_surfaces() const;

  // Working storage of the passes.
  PointList points{};
  ProjectedList points_projected{};
  int point_count = 0;
  AxisPoints axis_points{};
  AxisProjected axis_projected{};
  std::array<char, message_capacity> message{};
  // Why the first surface's text reads neither way, as its pass reports it.
  FunctionMessage function_message{};
  // Every line the last drawing pass wrote into the shell: the picture that
  // a save writes.
  std::string picture;
  // The colours by height, escaped once for every pass.
  HeightColourWords height_colour_words;
  // The data grid reader's room, made when a data grid is first read.
  std::unique_ptr<DataGridScratch> data_scratch;
  // The buffer of the stream that each drawing pass writes through, made
  // by the first.
  std::unique_ptr<char[]> pass_buffer;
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
  bool open_view = false;  // read the named view file and take its settings
  bool save_view = false;  // write the settings into the named view file
  bool quit = false;       // the engine ends after this pass
  // The pass writes the last picture into picture_file and draws nothing.
  bool save_picture = false;
  // The command only set a value for later: no pass, nothing written.
  bool no_pass = false;
  // The pass adds or changes, removes or moves the requested surface.
  bool set_surface = false;
  bool remove_surface = false;
  bool move_surface = false;
};

// Gives a used state its start settings and surfaces again, from the
// settings' table: the first surface the start function, no further ones,
// no points, no picture.
void start_over(EngineState& state);

// Sets the four domain copies of the axis chain from the state's domain.
void refresh_axis_points(EngineState& state);
