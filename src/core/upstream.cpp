#include "upstream.h"

#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine_state.h"

namespace {

// White space as "%s" and "%lf" skip it in the C locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// "%i": optional sign, then hex after 0x, octal after 0, decimal otherwise.
bool parse_integer(const char* text, int& value, const char** end) {
  errno = 0;
  char* stop = nullptr;
  long long parsed = std::strtoll(text, &stop, 0);
  if (stop == text) return false;
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
  *end = stop;
  return true;
}

// Stores text[0, length) with its terminator when it fits field.
bool store(const char* text, std::size_t length, std::span<char> field) {
  if (length >= field.size()) return false;
  std::memcpy(field.data(), text, length);
  field[length] = '\0';
  return true;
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

// The thirteen lines of a new function, its domain, looks and view, as
// `apply` in src/gui/widgets.tcl writes them; the two orders must agree
// line for line.
bool read_function_group(LineReader& lines, EngineState& state) {
  read_text(lines.after_letter(), state.function_text);
  // "l", "m", "n" and "o" only mark the lines; the values follow them.
  for (double* field : {&state.minx, &state.maxx, &state.miny, &state.maxy}) {
    if (!lines.next()) return false;
    read_number(lines.after_letter(), *field);
  }
  if (!lines.next()) return false;
  read_word(lines.after_letter(), state.color);
  if (!lines.next()) return false;
  read_integer(lines.text(), state.res);
  for (double* field :
       {&state.exag, &state.zoom, &state.xrot, &state.yrot, &state.zrot}) {
    if (!lines.next()) return false;
    read_number(lines.text(), *field);
  }
  if (!lines.next()) return false;
  set_center(state, read_geometry(lines.text()));
  return true;
}

// The four lines of a point file request, as `apply` in src/gui/widgets.tcl
// writes them. A name too long to hold is not stored; its pass shows the
// opening error instead of reading a file.
bool read_file_group(LineReader& lines, EngineState& state, PassFlags& flags) {
  flags.load_points = true;
  if (read_name(lines.after_letter(), state.data_file) == NameRead::too_long) {
    flags.name_refused = true;
    opening_message(lines.after_letter(), state.message);
  }
  if (!lines.next()) return false;
  read_word(lines.text(), state.point_color);
  if (!lines.next()) return false;
  read_word(lines.text(), state.line_color);
  if (!lines.next()) return false;
  read_number(lines.text(), state.zoom);
  return true;
}

// The four lines of a domain shift.
bool read_domain_group(LineReader& lines, EngineState& state) {
  read_number(lines.after_letter(), state.minx);
  for (double* field : {&state.maxx, &state.miny, &state.maxy}) {
    if (!lines.next()) return false;
    read_number(lines.text(), *field);
  }
  return true;
}

}  // namespace

bool LineReader::next() {
  const ssize_t read = getline(&storage_.data, &storage_.capacity, in_);
  if (read < 0) {
    length_ = 0;
    return false;
  }
  length_ = static_cast<std::size_t>(read);
  return true;
}

bool read_number(const char* text, double& field) {
  char* stop = nullptr;
  const double value = std::strtod(text, &stop);
  if (stop == text) return false;
  field = value;
  return true;
}

bool read_integer(const char* text, int& field) {
  const char* stop = nullptr;
  return parse_integer(text, field, &stop);
}

bool read_word(const char* text, std::span<char> field) {
  while (is_space(*text)) ++text;
  std::size_t length = 0;
  while (text[length] != '\0' && !is_space(text[length])) ++length;
  return length > 0 && store(text, length, field);
}

NameRead read_name(const char* text, std::span<char> field) {
  while (*text == ' ' || *text == '\t') ++text;
  std::size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && text[length - 1] == '\r') --length;
  if (length == 0) return NameRead::missing;
  return store(text, length, field) ? NameRead::stored : NameRead::too_long;
}

bool read_text(const char* text, std::span<char> field) {
  const auto is_trimmed = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (is_trimmed(*text)) ++text;
  std::size_t length = std::strlen(text);
  while (length > 0 && is_trimmed(text[length - 1])) --length;
  return length > 0 && store(text, length, field);
}

Geometry read_geometry(const char* text) {
  Geometry geometry;
  const char* rest = text;
  geometry.has_width = parse_integer(rest, geometry.width, &rest);
  if (!geometry.has_width || *rest != 'x') return geometry;
  geometry.has_height = parse_integer(rest + 1, geometry.height, &rest);
  return geometry;
}

bool read_command(LineReader& lines, EngineState& state, PassFlags& flags) {
  if (!lines.next()) return false;
  const char* value = lines.after_letter();
  switch (lines.text()[0]) {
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
      return read_domain_group(lines, state);
    case 'f':
      state.show_surface = 1;
      flags.resample = true;
      flags.new_function = true;
      return read_function_group(lines, state);
    case 'g':
      state.show_surface = 0;
      break;
    case 'F':
      // Stays on even when the file then fails to load.
      state.show_points = 1;
      return read_file_group(lines, state, flags);
    case 'G':
      state.show_points = 0;
      break;
    case 'a':
      state.show_axes = 1;
      break;
    case 'b':
      state.show_axes = 0;
      break;
    case 'H': {
      int on = 0;
      if (read_integer(value, on)) state.hidden_lines = on != 0 ? 1 : 0;
      break;
    }
    case 'q':
      flags.quit = true;
      break;
    default:
      break;
  }
  return true;
}
