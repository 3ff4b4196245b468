#include "engine/headless.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/file_stream.h"
#include "base/large_block.h"
#include "engine/engine_state.h"
#include "engine/redraw.h"
#include "engine/view_pass.h"
#include "protocol/downstream.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "render/picture_file.h"

namespace {

int fail(std::FILE* err, const std::string& why) {
  std::fprintf(err, "vistrel3d: %s\n", why.c_str());
  return 1;
}

// True when --set names this setting.
bool sets(const Arguments& arguments, std::string_view name) {
  for (const auto& setting : arguments.settings) {
    if (setting.first == name) return true;
  }
  return false;
}

// The view to draw: the file's or the start-up one, then every --set. A
// paired switch set to 0 empties its text, and one set to 1 needs it.
bool make_view(const Arguments& arguments, const EngineState& start,
               ViewSettings& view, std::string& error) {
  if (arguments.view_file.empty()) {
    view = view_of_state(start);
    // The start-up view belongs to no canvas: it is drawn as it is.
    view.given[static_cast<std::size_t>(ViewName::canvas)] = false;
  } else {
    std::array<char, view_message_capacity> message{};
    if (!read_view_file(arguments.view_file.c_str(), view, message)) {
      error = message.data();
      return false;
    }
  }
  for (const auto& [name, value] : arguments.settings) {
    ViewName found{};
    find_view_name(name, found);
    view.set(found, value);
  }
  for (std::size_t i = 0; i < view_name_count; ++i) {
    const auto on_off = static_cast<ViewName>(i);
    const ViewSetting& row = view_setting(on_off);
    if (!row.paired || !sets(arguments, row.name)) continue;
    if (view[on_off] == "0") {
      view.set(row.shown_with, "");
    } else if (view[row.shown_with].empty()) {
      error = std::string(row.name) + "=1 needs a " +
              std::string(view_setting(row.shown_with).name);
      return false;
    }
  }
  return true;
}

// One engine pass into memory: the items that the shell would draw.
bool draw_pass(EngineState& state, PassFlags flags, LargeText& items) {
  if (items.stream() == nullptr) return false;
  write_clear(items.stream());
  redraw(state, flags, items.stream());
  return std::fflush(items.stream()) == 0;
}

// The message of the first error window the pass opened; "" when none.
std::string pass_error(std::string_view items) {
  for (std::size_t at = 0; at < items.size();) {
    const std::size_t end = std::min(items.find('\n', at), items.size());
    const std::string_view line(items.data() + at, end - at);
    if (line.starts_with(protocol::error_call_prefix)) {
      const auto read = read_downstream_line(line);
      return read ? unescape_tcl(read->word) : std::string(line);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

int draw_headless(const Arguments& arguments, std::FILE* err) {
  if (picture_format(arguments.output) == PictureFormat::none) {
    return fail(err, "Cannot save the picture as \"" + arguments.output +
                         "\": the name must end in .png, .svg, .pdf, .eps "
                         "or .ps.");
  }
  const auto state = std::make_unique<EngineState>();
  ViewSettings view;
  std::string error;
  if (!make_view(arguments, *state, view, error)) return fail(err, error);

  // The start-up view's zoom is the start canvas's, before the picture's
  // size takes its place.
  const std::string start_canvas = std::to_string(state->canvas_width) + "x" +
                                   std::to_string(state->canvas_height);
  int width = arguments.width, height = arguments.height;
  if (width == 0 && !(view.has(ViewName::canvas) &&
                      read_view_size(view[ViewName::canvas], width, height))) {
    width = height = default_picture_side;
  }
  // As a geometry line sets them: the centre on the halves, as integers.
  state->canvas_width = width;
  state->canvas_height = height;
  state->center_x = static_cast<double>(width / 2);
  state->center_y = static_cast<double>(height / 2);

  // The start-up view is the start canvas's: at another size its picture
  // keeps its share of the canvas, as in a resized window, unless a zoom
  // or a canvas of its own is given.
  if (arguments.view_file.empty() && !sets(arguments, "zoom") &&
      !sets(arguments, "canvas")) {
    view.set(ViewName::canvas, start_canvas);
  }
  if (std::string why; !take_view_surfaces(view, *state, why)) {
    return fail(err, arguments.view_file.empty()
                         ? why
                         : "Cannot open the view \"" + arguments.view_file +
                               "\": " + why);
  }
  PassFlags flags;
  take_view(view, *state, flags);
  LargeText items;
  if (!draw_pass(*state, flags, items)) return fail(err, "out of memory");
  if (const std::string message = pass_error(items.text()); !message.empty()) {
    return fail(err, message);
  }
  const Picture picture{items.text(), width, height, state->background.data()};
  std::array<char, message_capacity> message{};
  if (!save_picture(picture, arguments.output.c_str(), message)) {
    return fail(err, message.data());
  }
  return 0;
}
