#include "engine/upstream.h"

#include "engine/engine_state.h"
#include "engine/setting_place.h"
#include "protocol/protocol_table.h"
#include "render/picture_file.h"

namespace {

// The sizes in pixels that a canvas's text font may have.
constexpr double smallest_text_size = 1.0;
constexpr double largest_text_size = 500.0;

using protocol::Field;
using protocol::GroupLine;
using protocol::ValueKind;

// Halved as integers first: a 301-pixel window centres on 150. A half whose
// size the line lacks stays as the last line (or the start) left it.
void set_center(EngineState& state, const Geometry& geometry) {
  if (geometry.has_width) {
    state.canvas_width = geometry.width;
    state.center_x = static_cast<double>(geometry.width / 2);
  }
  if (geometry.has_height) {
    state.canvas_height = geometry.height;
    state.center_y = static_cast<double>(geometry.height / 2);
  }
}

// An integer goes into its field as it is, a switch's as 0 or 1.
void store_integer(const SettingPlace& place, int value) {
  if (place.integer == nullptr) return;
  *place.integer = place.on_off ? (value != 0 ? 1 : 0) : value;
}

// A text size is kept only when a font can have it.
void read_text_size(const char* text, double& size) {
  double value = 0;
  if (read_number(text, value) && value >= smallest_text_size &&
      value <= largest_text_size) {
    size = value;
  }
}

// Reads the value of one line of a group into the field that it carries; a
// value that cannot be read leaves its field as it was.
void store(const GroupLine& line, const char* text, EngineState& state,
           PassFlags& flags) {
  const SettingPlace place = setting_place(state, line.field);
  switch (line.kind) {
    case ValueKind::none:
      break;
    case ValueKind::number:
      if (line.field == Field::text_size) {
        read_text_size(text, state.text_size);
      } else {
        read_number(text, *place.number);
      }
      break;
    case ValueKind::integer: {
      int value = 0;
      if (read_integer(text, value)) store_integer(place, value);
      break;
    }
    case ValueKind::word:
      read_word(text, place.text);
      break;
    case ValueKind::text:
      read_text(text, place.text);
      break;
    case ValueKind::name:
      // A name too long to hold is not stored; its pass shows the opening
      // error instead of reading a file.
      if (read_name(text, place.text) == NameRead::too_long) {
        flags.name_refused = true;
        if (line.field == Field::picture_file) {
          saving_message(text, "the name is too long", state.message);
        } else {
          opening_message(text, state.message);
        }
      }
      break;
    case ValueKind::geometry:
      set_center(state, read_geometry(text));
      break;
  }
}

// What a command changes besides the values that its lines carry.
void apply_switches(char letter, EngineState& state, PassFlags& flags) {
  switch (letter) {
    case 't':
      state.xrot = state.yrot = state.zrot = 0.0;
      break;
    case 'f':
      state.show_surface = 1;
      flags.new_function = true;
      break;
    case 'g':
      state.show_surface = 0;
      break;
    case 'F':
      // Stays on even when the file then fails to load.
      state.show_points = 1;
      break;
    case 'G':
      state.show_points = 0;
      break;
    case 'a':
      state.show_axes = 1;
      break;
    case 'O':
    case 'W':
      // A line without a name names no file, not the last one.
      state.view_path[0] = '\0';
      break;
    case 'b':
      state.show_axes = 0;
      break;
    case 'S':
    case 'X':
    case 'M':
      // Lines that cannot be read leave the start values, not the last
      // group's.
      state.surface_request = {};
      break;
    default:
      break;
  }
}

void set_work(protocol::PassWork work, PassFlags& flags) {
  switch (work) {
    case protocol::PassWork::redraw:
      break;
    case protocol::PassWork::reproject:
      flags.reproject = true;
      break;
    case protocol::PassWork::resample:
      flags.resample = true;
      break;
    case protocol::PassWork::load_points:
      flags.load_points = true;
      break;
    case protocol::PassWork::open_view:
      flags.open_view = true;
      break;
    case protocol::PassWork::save_view:
      flags.save_view = true;
      break;
    case protocol::PassWork::quit:
      flags.quit = true;
      break;
    case protocol::PassWork::save_picture:
      flags.save_picture = true;
      break;
    case protocol::PassWork::set_surface:
      flags.set_surface = true;
      break;
    case protocol::PassWork::remove_surface:
      flags.remove_surface = true;
      break;
    case protocol::PassWork::move_surface:
      flags.move_surface = true;
      break;
    case protocol::PassWork::keep_value:
      flags.no_pass = true;
      break;
  }
}

}  // namespace

bool read_command(LineReader& lines, EngineState& state, PassFlags& flags) {
  if (!lines.next()) return false;
  // A letter that is no command redraws what was last projected.
  const protocol::Command* command = protocol::find_command(lines.text()[0]);
  if (command == nullptr) return true;
  apply_switches(command->letter, state, flags);
  set_work(command->work, flags);
  bool first = true;
  for (const GroupLine& line : command->lines) {
    if (!first && !lines.next()) return false;
    // The value follows the letter or marker that begins its line.
    store(line, line.prefix != '\0' ? lines.after_letter() : lines.text(),
          state, flags);
    first = false;
  }
  return true;
}
