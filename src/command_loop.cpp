#include "command_loop.h"

#include "protocol.h"
#include "redraw.h"

namespace {

// A command letter's value starts at the line's second character, whatever
// the first one is; an empty line has nothing after it.
const char* after_letter(const TextBuffer<line_capacity>& line) {
  return line[0] == '\0' ? line.data() : line.data() + 1;
}

// Reads the next line of a group; false at end of input.
bool next_line(std::FILE* in, EngineState& state) {
  return read_line(in, state.line);
}

// Halved as integers first: a 301-pixel window centres on 150. A half whose
// size the line lacks stays as the last line (or the start) left it.
void set_center(EngineState& state, const Geometry& geometry) {
  if (geometry.has_width) {
    state.center_x = static_cast<double>(geometry.width / 2);
  }
  if (geometry.has_height) {
    state.center_y = static_cast<double>(geometry.height / 2);
  }
}

// The thirteen lines of a new function, its domain, looks and view.
bool read_function_group(std::FILE* in, EngineState& state) {
  read_word(after_letter(state.line), state.function_text);
  double* const marked[] = {&state.minx, &state.maxx, &state.miny,
                            &state.maxy};
  for (double* field : marked) {
    if (!next_line(in, state)) return false;
    read_number(after_letter(state.line), *field);
  }
  if (!next_line(in, state)) return false;
  read_word(after_letter(state.line), state.color);
  if (!next_line(in, state)) return false;
  read_integer(state.line.data(), state.res);
  double* const whole[] = {&state.exag, &state.zoom, &state.xrot, &state.yrot,
                           &state.zrot};
  for (double* field : whole) {
    if (!next_line(in, state)) return false;
    read_number(state.line.data(), *field);
  }
  if (!next_line(in, state)) return false;
  set_center(state, read_geometry(state.line.data()));
  return true;
}

// The four lines of a point file request.
bool read_file_group(std::FILE* in, EngineState& state) {
  read_word(after_letter(state.line), state.data_file);
  if (!next_line(in, state)) return false;
  read_word(state.line.data(), state.point_color);
  if (!next_line(in, state)) return false;
  read_word(state.line.data(), state.line_color);
  if (!next_line(in, state)) return false;
  read_number(state.line.data(), state.zoom);
  return true;
}

// The four lines of a domain shift.
bool read_domain_group(std::FILE* in, EngineState& state) {
  read_number(after_letter(state.line), state.minx);
  for (double* field : {&state.maxx, &state.miny, &state.maxy}) {
    if (!next_line(in, state)) return false;
    read_number(state.line.data(), *field);
  }
  return true;
}

// Applies the command whose first line is in state.line, reading the rest of
// its group; false when the input ends inside the group.
bool apply_command(std::FILE* in, EngineState& state, char letter,
                   PassFlags& flags) {
  const char* value = after_letter(state.line);
  switch (letter) {
    case 'x':
      read_number(value, state.xrot);
      flags.reproject = true;
      break;
    case 'y':
      read_number(value, state.yrot);
      flags.reproject = true;
      break;
    case 'z':
      read_number(value, state.zrot);
      flags.reproject = true;
      break;
    case 't':
      state.xrot = state.yrot = state.zrot = 0.0;
      flags.reproject = true;
      break;
    case 'Z':
      read_number(value, state.zoom);
      flags.resample = true;
      break;
    case 'R':
      read_integer(value, state.res);
      flags.resample = true;
      break;
    case 'E':
      read_number(value, state.exag);
      flags.resample = true;
      break;
    case 'D':
      flags.resample = true;
      return read_domain_group(in, state);
    case 'f':
      state.show_surface = 1;
      flags.resample = true;
      return read_function_group(in, state);
    case 'g':
      state.show_surface = 0;
      break;
    case 'F':
      // Stays on even when the file then fails to load.
      state.show_points = 1;
      return read_file_group(in, state);
    case 'G':
      state.show_points = 0;
      break;
    case 'a':
      state.show_axes = 1;
      break;
    case 'b':
      state.show_axes = 0;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

int command_loop(EngineState& state, std::FILE* in, std::FILE* out) {
  while (read_line(in, state.line)) {
    const char letter = state.line[0];
    PassFlags flags;
    // A group cut short by the end of input runs no pass at all.
    if (!apply_command(in, state, letter, flags)) break;
    std::fputs(".canvas delete all\n", out);
    redraw(state, letter, flags, out);
    std::fflush(out);
    if (letter == 'q') break;
  }
  return 0;
}
