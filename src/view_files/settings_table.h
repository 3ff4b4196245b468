// The settings of a picture, one row each: its name in view files and in
// --set, how its value is checked, its start value, the GUI's global that
// holds it and the protocol field that names it in the engine's state. The
// view files' reader and writer, --set, the engine's start state and its
// mapping to views, and the GUI's globals and their start values (made into
// Tcl when the engine is built) all come from these rows.
//
// A new setting is a row here, a protocol field (and the state member that
// the engine's setting_place gives for it), and the code that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/protocol_table.h"

// Each setting, in the order that a view file is written.
enum class ViewName : std::uint8_t {
  function,
  minx,
  maxx,
  miny,
  maxy,
  xrot,
  yrot,
  zrot,
  zoom,
  canvas,
  resolution,
  exaggeration,
  colour,
  background,
  point_colour,
  line_colour,
  surface,
  axes,
  points,
  hidden_lines,
  numbers,
  colour_by_height,
  point_file,
};
inline constexpr std::size_t view_name_count = 23;

// How a value is checked.
enum class ViewKind : std::uint8_t {
  text,        // anything on one line; blanks at both ends dropped
  number,      // decimal and finite, blanks around it allowed
  integer,     // a whole decimal number in int's range
  colour,      // one word (a colour the canvas knows)
  background,  // a colour, blanks inside allowed
  on_off,      // exactly 0 or 1
  size,        // the canvas's width and height in pixels, "WxH"
};

struct ViewSetting {
  std::string_view name;  // as the file spells it
  ViewKind kind = ViewKind::text;
  bool optional = false;  // a file may lack its line (files written before it)
  // The value a picture starts with, in the GUI's spelling ("30.0").
  std::string_view start;
  // The GUI's global that holds it; empty for none.
  std::string_view tcl_global;
  // Where the engine keeps it: the field that the protocol carries it in.
  protocol::Field field = protocol::Field::none;
  // A switch that is on exactly when a text is given (the surface and its
  // function, the points and their file): the text's setting, and what a
  // file that breaks the pair is told.
  bool paired = false;
  ViewName shown_with{};
  std::string_view pair_rule;
};

// The settings in file order, indexed by ViewName.
std::span<const ViewSetting> view_settings();

inline const ViewSetting& view_setting(ViewName name) {
  return view_settings()[static_cast<std::size_t>(name)];
}

// The setting of a name as a file spells it; false for an unknown name.
bool find_view_name(std::string_view name, ViewName& found);

// The GUI's part of the table, as Tcl: view::view_settings (each setting's
// name, global and kind) and each global set to its start value.
std::string tcl_settings();
