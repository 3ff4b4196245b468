#include "protocol/protocol_table.h"

#include <array>

namespace protocol {

namespace {

using enum Field;
// ValueKind shares "none" and "geometry" with Field; those two stay qualified.
constexpr ValueKind number = ValueKind::number;
constexpr ValueKind integer = ValueKind::integer;
constexpr ValueKind word = ValueKind::word;
constexpr ValueKind text = ValueKind::text;
constexpr ValueKind name = ValueKind::name;

// One letter, maybe with a value.
constexpr std::array<GroupLine, 1> turn_x{{{'x', xrot, number, "xrot"}}};
constexpr std::array<GroupLine, 1> turn_y{{{'y', yrot, number, "yrot"}}};
constexpr std::array<GroupLine, 1> turn_z{{{'z', zrot, number, "zrot"}}};
constexpr std::array<GroupLine, 1> zoom_to{{{'Z', zoom, number, "zoom"}}};
constexpr std::array<GroupLine, 1> res_to{{{'R', res, integer, "res"}}};
constexpr std::array<GroupLine, 1> exag_to{{{'E', exag, number, "exag"}}};
constexpr std::array<GroupLine, 1> hidden{{{'H', hidden_lines, integer, "on"}}};
constexpr std::array<GroupLine, 1> numbers{
    {{'N', axis_numbers, integer, "on"}}};
constexpr std::array<GroupLine, 1> by_height{
    {{'C', height_colours, integer, "on"}}};
// The canvas's background colour, as the interface shows it.
constexpr std::array<GroupLine, 1> background_is{
    {{'B', background, text, "background"}}};
constexpr std::array<GroupLine, 1> top_view{{{'t', none, ValueKind::none, ""}}};
constexpr std::array<GroupLine, 1> surface_off{
    {{'g', none, ValueKind::none, ""}}};
constexpr std::array<GroupLine, 1> points_off{
    {{'G', none, ValueKind::none, ""}}};
constexpr std::array<GroupLine, 1> axes_on{{{'a', none, ValueKind::none, ""}}};
constexpr std::array<GroupLine, 1> axes_off{{{'b', none, ValueKind::none, ""}}};
// A view file's path, the whole rest of the line.
constexpr std::array<GroupLine, 1> open_view_line{
    {{'O', view_path, name, "path"}}};
constexpr std::array<GroupLine, 1> save_view_line{
    {{'W', view_path, name, "path"}}};
constexpr std::array<GroupLine, 1> save_to{{{'P', picture_file, name, "path"}}};
// The size of the canvas's text in pixels: its font's points at the
// screen's dots an inch.
constexpr std::array<GroupLine, 1> text_size_is{
    {{'T', text_size, number, "pixels"}}};
constexpr std::array<GroupLine, 1> quit_line{
    {{'q', none, ValueKind::none, ""}}};

// A new function with its domain, looks and view.
constexpr std::array<GroupLine, 13> function_group{{
    {'f', function_text, text, "function"},
    {'l', minx, number, "minx"},
    {'m', maxx, number, "maxx"},
    {'n', miny, number, "miny"},
    {'o', maxy, number, "maxy"},
    {'c', color, word, "color"},
    {'\0', res, integer, "res"},
    {'\0', exag, number, "exag"},
    {'\0', zoom, number, "zoom"},
    {'\0', xrot, number, "xrot"},
    {'\0', yrot, number, "yrot"},
    {'\0', zrot, number, "zrot"},
    {'\0', Field::geometry, ValueKind::geometry, "geometry"},
}};

// A point file with the colours of its markers and lines.
constexpr std::array<GroupLine, 4> file_group{{
    {'F', data_file, name, "file"},
    {'\0', point_color, word, "point_color"},
    {'\0', line_color, word, "line_color"},
    {'\0', zoom, number, "zoom"},
}};

// A domain shift.
constexpr std::array<GroupLine, 4> domain_group{{
    {'D', minx, number, "minx"},
    {'\0', maxx, number, "maxx"},
    {'\0', miny, number, "miny"},
    {'\0', maxy, number, "maxy"},
}};

// A surface after the first (whose lines are the "f" group's): its place in
// the list, 1 for the first further one; one past the last adds it. Then its
// kind (function, parametric or data), the function's text or x(u, v),
// y(u, v) and z(u, v), the ranges of u and v, the data file, the colour and
// whether it is shown. A kind uses only its own lines; the others may be
// empty.
constexpr std::array<GroupLine, 12> surface_group{{
    {'S', surface_slot, integer, "slot"},
    {'\0', surface_kind, word, "kind"},
    {'\0', surface_text, text, "text"},
    {'\0', surface_y, text, "y"},
    {'\0', surface_z, text, "z"},
    {'\0', u_low, number, "ulow"},
    {'\0', u_high, number, "uhigh"},
    {'\0', v_low, number, "vlow"},
    {'\0', v_high, number, "vhigh"},
    {'\0', surface_file, name, "file"},
    {'\0', surface_colour, word, "colour"},
    {'\0', surface_shown, integer, "shown"},
}};
constexpr std::array<GroupLine, 1> remove_surface_line{
    {{'X', surface_slot, integer, "slot"}}};
constexpr std::array<GroupLine, 1> move_surface_line{
    {{'M', surface_slot, integer, "slot"}}};

using enum PassWork;

constexpr std::array table{
    Command{'x', "turn about x", reproject, turn_x},
    Command{'y', "turn about y", reproject, turn_y},
    Command{'z', "turn about z", reproject, turn_z},
    Command{'t', "view from straight above", reproject, top_view},
    Command{'Z', "zoom", resample, zoom_to},
    Command{'R', "resolution", resample, res_to},
    Command{'E', "exaggeration", resample, exag_to},
    Command{'D', "shift the domain", resample, domain_group},
    Command{'f', "draw a function", resample, function_group},
    Command{'g', "surface off", redraw, surface_off},
    Command{'F', "draw a point file", load_points, file_group},
    Command{'G', "points off", redraw, points_off},
    Command{'a', "axes on", redraw, axes_on},
    Command{'b', "axes off", redraw, axes_off},
    Command{'H', "hidden lines on (1) or off (0)", redraw, hidden},
    Command{'N', "numbers on the axes on (1) or off (0)", redraw, numbers},
    Command{'C', "colour by height on (1) or off (0)", redraw, by_height},
    Command{'B', "the canvas's background colour", redraw, background_is},
    Command{'O', "open a view file", PassWork::open_view, open_view_line},
    Command{'W', "save the view into a file", PassWork::save_view,
            save_view_line},
    Command{'T',
            "the canvas's text size in pixels, for the pictures saved next",
            PassWork::keep_value, text_size_is},
    Command{'P', "save the picture last drawn", PassWork::save_picture,
            save_to},
    Command{'S', "add or change a further surface", PassWork::set_surface,
            surface_group},
    Command{'X', "remove a further surface", PassWork::remove_surface,
            remove_surface_line},
    Command{'M', "move a further surface after the next one",
            PassWork::move_surface, move_surface_line},
    Command{'q', "quit", PassWork::quit, quit_line},
};

}  // namespace

std::span<const Command> commands() { return table; }

const Command* find_command(char letter) {
  for (const Command& command : table) {
    if (command.letter == letter) return &command;
  }
  return nullptr;
}

std::size_t group_length(char letter) {
  const Command* command = find_command(letter);
  return command != nullptr ? command->lines.size() : 1;
}

std::vector<std::string> group(char letter,
                               const std::vector<std::string>& values) {
  std::vector<std::string> lines;
  const Command* command = find_command(letter);
  if (command == nullptr) {
    lines.push_back(std::string(1, letter) +
                    (values.empty() ? std::string() : values.front()));
    return lines;
  }
  for (std::size_t i = 0; i < command->lines.size(); ++i) {
    const GroupLine& line = command->lines[i];
    std::string text;
    if (line.prefix != '\0') text += line.prefix;
    if (line.kind != ValueKind::none && i < values.size()) text += values[i];
    lines.push_back(std::move(text));
  }
  return lines;
}

std::string group_text(char letter, const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& line : group(letter, values)) {
    text += line;
    text += '\n';
  }
  return text;
}

namespace {

// The passes that these lines begin, counting only those whose command (or
// none) passes the test.
template <class Counts>
int count_passes(const std::vector<std::string>& lines, Counts counts) {
  int passes = 0;
  for (std::size_t i = 0; i < lines.size();) {
    const char letter = lines[i].empty() ? '\0' : lines[i][0];
    if (counts(find_command(letter))) ++passes;
    i += group_length(letter);
  }
  return passes;
}

}  // namespace

int passes_for(const std::vector<std::string>& lines) {
  return count_passes(lines, [](const Command*) { return true; });
}

int drawing_passes_for(const std::vector<std::string>& lines) {
  return count_passes(lines, [](const Command* command) {
    return command == nullptr || (command->work != PassWork::save_picture &&
                                  command->work != PassWork::keep_value);
  });
}

std::string tcl_senders() {
  std::string tcl =
      "# Made from the engine's protocol table when the engine is built: one\n"
      "# procedure per command, printing its group with one argument a line.\n"
      "namespace eval send {}\n";
  for (const Command& command : table) {
    tcl += "\n# ";
    tcl += command.meaning;
    tcl += "\nproc send::";
    tcl += command.letter;
    tcl += " {";
    bool first = true;
    for (const GroupLine& line : command.lines) {
      if (line.kind == ValueKind::none) continue;
      if (!first) tcl += ' ';
      tcl += line.tcl_name;
      first = false;
    }
    tcl += "} {\n";
    for (const GroupLine& line : command.lines) {
      tcl += "    puts ";
      if (line.prefix != '\0') tcl += line.prefix;
      if (line.kind != ValueKind::none) {
        tcl += '$';
        tcl += line.tcl_name;
      }
      tcl += '\n';
    }
    tcl += "    flush stdout\n}\n";
  }
  return tcl;
}

}  // namespace protocol
