// The line protocol between the engine and the interface, in one place.
//
// Upstream, the interface prints command lines: a letter, sometimes with a
// value after it, and for three letters further lines that complete the
// group. Each command is one row of `commands()`: the engine's reader walks
// the row's lines, the GUI's Tcl senders are made from the rows at build
// time, and the tests build groups and count passes with them. Downstream,
// the engine writes the shapes at the end of this file, escaped with the
// one set of Tcl special characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// How a line's value is read.
enum class ValueKind : std::uint8_t {
  none,      // the letter alone; anything after it is ignored
  number,    // a double, as "%lf" reads it
  integer,   // a signed integer, as "%i" reads it (hex after 0x, octal after 0)
  word,      // one word, as "%s" reads it
  text,      // the whole rest of the line, blanks at both ends dropped
  name,      // the rest of the line, leading blanks and the line end dropped
  geometry,  // "WxH+X+Y" of the main window
};

// The setting that a line carries.
enum class Field : std::uint8_t {
  none,
  xrot,
  yrot,
  zrot,
  zoom,
  res,
  exag,
  minx,
  maxx,
  miny,
  maxy,
  function_text,
  color,
  data_file,
  point_color,
  line_color,
  geometry,
  hidden_lines,
  axis_numbers,
  height_colours,
  background,
  view_path,
  picture_file,
  text_size,
  // The switches that letters alone set: "f" and "g" the first surface's,
  // "F" and "G" the points', "a" and "b" the axes'.
  show_surface,
  show_points,
  show_axes,
  // A further surface, as an "S" group describes it.
  surface_slot,
  surface_kind,
  surface_text,  // a function's text, or a parametric surface's x(u, v)
  surface_y,
  surface_z,
  u_low,
  u_high,
  v_low,
  v_high,
  surface_file,
  surface_colour,
  surface_shown,
};

// What the pass that a command begins computes before it draws.
enum class PassWork : std::uint8_t {
  redraw,          // draw what was last projected
  reproject,       // project the stored samples and points again
  resample,        // sample the function again and project everything
  load_points,     // read the named point file (then sample and project)
  open_view,       // read the named view file and take its settings
  save_view,       // write the settings into the named view file
  quit,            // draw, then end the engine
  save_picture,    // write the last picture to the named file; no drawing
  set_surface,     // add or replace a further surface (then sample it)
  remove_surface,  // drop a further surface
  move_surface,    // swap a further surface with the one after it
  keep_value,      // keep the value for what comes next; no pass
};

// One line of a group.
struct GroupLine {
  // What the interface puts before the value: the command letter on the first
  // line, a marker letter on some further lines, nothing ('\0') on others.
  char prefix;
  Field field;
  ValueKind kind;
  // The value's name in the generated Tcl sender's arguments.
  std::string_view tcl_name;
};

struct Command {
  char letter;
  std::string_view meaning;
  PassWork work;
  std::span<const GroupLine> lines;  // one or more; the first has the letter
};

// Every command, in no particular order.
std::span<const Command> commands();

// The row of a letter; nullptr for a letter that is no command (which the
// engine answers with a plain redraw).
const Command* find_command(char letter);

// The lines that a group begun by this letter has: 1 for any letter that is
// no command.
std::size_t group_length(char letter);

// The lines of one group as the interface prints them, without newlines:
// each prefix followed by its value. values has one entry per line of the
// command (ignored for a line of kind none).
std::vector<std::string> group(char letter,
                               const std::vector<std::string>& values);

// The same, joined with a newline after each line.
std::string group_text(char letter, const std::vector<std::string>& values);

// How many passes the engine runs for these lines, in order, as the
// interface printed them: the further lines of a group begin none. A group
// cut short at the end still counts as begun.
int passes_for(const std::vector<std::string>& lines);

// The same passes less those of commands that draw nothing (the saves of
// the picture, the values kept for them): those that draw, each beginning
// with the clear line.
int drawing_passes_for(const std::vector<std::string>& lines);

// The Tcl procedures `send::LETTER` that print each group, one argument per
// value, made from the table for the GUI script.
std::string tcl_senders();

// Downstream: every line the engine writes after the GUI script.
inline constexpr std::string_view clear_line = ".canvas delete all";
inline constexpr std::string_view line_item_prefix = ".canvas create line ";
inline constexpr std::string_view rectangle_item_prefix =
    ".canvas create rectangle ";
inline constexpr std::string_view text_item_prefix = ".canvas create text ";
inline constexpr std::string_view text_option = "-text ";  // after a blank
inline constexpr std::string_view fill_option = "-fill ";  // after a blank
// A text item may end in " -anchor A": the point of the text's box that
// lies at (X, Y). Without it the text is centred there (Tk's default), and
// the engine writes centred texts in that shorter shape.
inline constexpr std::string_view anchor_option = "-anchor ";  // after a blank
enum class TextAnchor { center, n, ne, e, se, s, sw, w, nw };
inline constexpr std::array<std::string_view, 9> text_anchor_names{
    "center", "n", "ne", "e", "se", "s", "sw", "w", "nw"};
inline constexpr std::string_view anchor_name(TextAnchor anchor) {
  return text_anchor_names[static_cast<std::size_t>(anchor)];
}
inline constexpr std::string_view error_call_prefix = "Error \"";
inline constexpr std::string_view error_call_suffix = "\"";
// The settings of an opened view for the GUI's globals, as
//   view::opened NAME "VALUE" NAME "VALUE" ...
// with each name a view file's, each value escaped inside its quotes.
inline constexpr std::string_view view_call_prefix = "view::opened";
// The further surfaces, after every change of their list and every opened
// view, as view::surfaces "VALUE" ... with eleven values a surface: kind,
// text (a function's, or x(u, v)), y(u, v), z(u, v), the low and high ends
// of u and of v, the data file, the colour and 1 or 0 for shown.
inline constexpr std::string_view surfaces_call_prefix = "view::surfaces";
inline constexpr std::size_t surface_call_values = 11;

// The characters that Tcl reads as substitution, quoting or command syntax
// inside or outside double quotes; text from outside gets a backslash before
// each of them.
inline constexpr std::string_view tcl_specials = "\\\"$[]{};";

inline constexpr std::array<bool, 256> tcl_special_table = [] {
  std::array<bool, 256> table{};
  for (char c : tcl_specials) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

inline bool is_tcl_special(char c) {
  return tcl_special_table[static_cast<unsigned char>(c)];
}

}  // namespace protocol
