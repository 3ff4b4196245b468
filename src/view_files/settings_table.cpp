#include "view_files/settings_table.h"

#include <array>

namespace {

using enum ViewKind;
using protocol::Field;

// A setting that every view file holds.
constexpr ViewSetting row(std::string_view name, ViewKind kind,
                          std::string_view start, std::string_view tcl_global,
                          Field field) {
  ViewSetting setting;
  setting.name = name;
  setting.kind = kind;
  setting.start = start;
  setting.tcl_global = tcl_global;
  setting.field = field;
  return setting;
}

// One that files written before it lack.
constexpr ViewSetting optional(ViewSetting setting) {
  setting.optional = true;
  return setting;
}

// A switch that is on exactly when its text is given.
constexpr ViewSetting paired(ViewSetting setting, ViewName text,
                             std::string_view rule) {
  setting.paired = true;
  setting.shown_with = text;
  setting.pair_rule = rule;
  return setting;
}

constexpr std::array<ViewSetting, view_name_count> settings{{
    row("function", text, "xy+s", "f", Field::function_text),
    row("minx", number, "-3.14", "minx", Field::minx),
    row("maxx", number, "3.14", "maxx", Field::maxx),
    row("miny", number, "-3.14", "miny", Field::miny),
    row("maxy", number, "3.14", "maxy", Field::maxy),
    row("xrot", number, "0.392", "xrot", Field::xrot),
    row("yrot", number, "0.196", "yrot", Field::yrot),
    row("zrot", number, "0.196", "zrot", Field::zrot),
    row("zoom", number, "30.0", "ZOOM", Field::zoom),
    // Files written before views knew their canvas lack it. The window's
    // size is the GUI's own: no global.
    optional(row("canvas", size, "300x300", "", Field::geometry)),
    row("resolution", integer, "10", "RES", Field::res),
    row("exaggeration", number, "3.0", "EXAG", Field::exag),
    row("colour", colour, "blue", "COLOR", Field::color),
    row("background", background, "black", "BACKGROUND", Field::background),
    row("point_colour", colour, "red", "POINT_COLOR", Field::point_color),
    row("line_colour", colour, "grey", "LINE_COLOR", Field::line_color),
    // The GUI shows the surface exactly when there is a function, and the
    // points when there is a point file: those switches have no global.
    paired(row("surface", on_off, "1", "", Field::show_surface),
           ViewName::function,
           "the surface is shown exactly when there is a function"),
    row("axes", on_off, "1", "AXIS", Field::show_axes),
    paired(row("points", on_off, "0", "", Field::show_points),
           ViewName::point_file,
           "the points are shown exactly when there is a point file"),
    row("hidden_lines", on_off, "0", "HIDDEN", Field::hidden_lines),
    row("numbers", on_off, "0", "NUMBERS", Field::axis_numbers),
    row("colour_by_height", on_off, "0", "BY_HEIGHT", Field::height_colours),
    row("point_file", text, "", "data_file", Field::data_file),
}};

// The kind's word in the GUI's list.
std::string_view tcl_kind(ViewKind kind) {
  switch (kind) {
    case text:
      return "text";
    case number:
      return "number";
    case integer:
      return "integer";
    case colour:
      return "colour";
    case background:
      return "background";
    case on_off:
      return "switch";
    case size:
      return "size";
  }
  return "text";
}

// A start value as a Tcl word: braced, so that it is taken as it stands.
std::string tcl_word(std::string_view value) {
  std::string word;
  word.reserve(value.size() + 2);
  word += '{';
  word += value;
  word += '}';
  return word;
}

}  // namespace

std::span<const ViewSetting> view_settings() { return settings; }

bool find_view_name(std::string_view name, ViewName& found) {
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (settings[i].name == name) {
      found = static_cast<ViewName>(i);
      return true;
    }
  }
  return false;
}

std::string tcl_settings() {
  std::string tcl =
      "# Made from the engine's table of settings when the engine is built.\n"
      "# Each setting of a view, in the order that save_view writes them: its\n"
      "# name in the file, the global that holds it (\"-\": none) and the\n"
      "# kind of value.\n"
      "namespace eval view {\n    variable view_settings {\n";
  for (const ViewSetting& row : settings) {
    tcl += "        ";
    tcl += row.name;
    tcl += ' ';
    tcl += row.tcl_global.empty() ? "-" : row.tcl_global;
    tcl += ' ';
    tcl += tcl_kind(row.kind);
    tcl += '\n';
  }
  tcl += "    }\n}\n\n# The settings' start values.\n";
  for (const ViewSetting& row : settings) {
    if (row.tcl_global.empty()) continue;
    tcl += "set ";
    tcl += row.tcl_global;
    tcl += ' ';
    tcl += tcl_word(row.start);
    tcl += '\n';
  }
  return tcl;
}
