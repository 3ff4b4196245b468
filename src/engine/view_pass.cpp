#include "engine/view_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/settings_view.h"
#include "engine/surface_pass.h"
#include "protocol/downstream.h"

namespace {

template <std::size_t N>
std::string text_of(const TextBuffer<N>& buffer) {
  return std::string(buffer.data(), strnlen(buffer.data(), N));
}

// Values reach the state checked: at most longest_view_value bytes, which
// every buffer holds.
template <std::size_t N>
void store_text(TextBuffer<N>& buffer, const std::string& value) {
  static_assert(N > longest_view_value);
  buffer.fill('\0');
  std::memcpy(buffer.data(), value.data(), value.size());
}

std::string on_off(bool on) { return on ? "1" : "0"; }

// The settings that go to the GUI's globals, names as a view file has them.
void write_settings(std::FILE* out, const ViewSettings& view) {
  std::vector<NamedValue> settings;
  for (std::size_t i = 0; i < view_name_count; ++i) {
    if (view.given[i]) {
      settings.emplace_back(view_settings()[i].name, view.values[i]);
    }
  }
  write_view_call(out, settings);
}

// A further surface as a view file's block holds it.
SurfaceBlock block_of(const SurfaceDescription& d) {
  SurfaceBlock block;
  block.kind = surface_kind_word(d.kind);
  switch (d.kind) {
    case SurfaceKind::function:
      block.function = text_of(d.text);
      break;
    case SurfaceKind::parametric:
      block.x = text_of(d.text);
      block.y = text_of(d.y_text);
      block.z = text_of(d.z_text);
      block.u_low = d.u.low, block.u_high = d.u.high;
      block.v_low = d.v.low, block.v_high = d.v.high;
      break;
    case SurfaceKind::data:
      block.file = text_of(d.file);
      break;
  }
  block.colour = text_of(d.colour);
  block.shown = d.shown != 0;
  return block;
}

// The description that a checked block gives.
SurfaceDescription description_of(const SurfaceBlock& block) {
  SurfaceDescription d;
  read_surface_kind(block.kind, d.kind);
  store_text(d.text,
             d.kind == SurfaceKind::function ? block.function : block.x);
  store_text(d.y_text, block.y);
  store_text(d.z_text, block.z);
  d.u = {block.u_low, block.u_high};
  d.v = {block.v_low, block.v_high};
  store_text(d.file, block.file);
  store_text(d.colour, block.colour);
  d.shown = block.shown ? 1 : 0;
  return d;
}

}  // namespace

bool take_view_surfaces(const ViewSettings& view, EngineState& state,
                        std::string& why) {
  FurtherSurfaces list;
  for (const SurfaceBlock& block : view.surfaces) {
    const int slot = list.count + 1;
    if (!set_further_surface(list, slot, description_of(block),
                             state.data_scratch, why)) {
      return false;
    }
  }
  state.further = std::move(list);
  return true;
}

ViewSettings view_of_state(const EngineState& s) {
  ViewSettings view;
  for (std::size_t i = 0; i < view_name_count; ++i) {
    const auto name = static_cast<ViewName>(i);
    const ViewSetting& row = view_setting(name);
    // A paired switch and its text are saved as drawn: the text only when
    // the switch is on, the switch on only when there is a text.
    if (row.paired) {
      const bool drawn = setting_value(s, name) == "1" &&
                         !setting_value(s, row.shown_with).empty();
      view.set(name, on_off(drawn));
      view.set(row.shown_with, drawn ? setting_value(s, row.shown_with) : "");
    } else if (switch_of(name) == nullptr) {
      view.set(name, setting_value(s, name));
    }
  }
  for (int k = 0; k < s.further.count; ++k) {
    view.surfaces.push_back(block_of(s.further[k].description));
  }
  return view;
}

void take_view(ViewSettings& view, EngineState& s, PassFlags& flags) {
  for (std::size_t i = 0; i < view_name_count; ++i) {
    const auto name = static_cast<ViewName>(i);
    const ViewSetting& row = view_setting(name);
    if (row.paired) {
      // On exactly when its text is given; an empty text keeps the last.
      const std::string& text = view[row.shown_with];
      store_setting(s, name, on_off(!text.empty()));
      if (!text.empty()) store_setting(s, row.shown_with, text);
      continue;
    }
    // The canvas keeps its own size: a view's only scales the zoom, below.
    if (row.kind == ViewKind::size || !view.has(name)) continue;
    if (switch_of(name) == nullptr) {
      store_setting(s, name, view[name]);
    }
  }
  int width = 0, height = 0;
  if (view.has(ViewName::canvas) &&
      read_view_size(view[ViewName::canvas], width, height)) {
    const int saved = std::min(width, height);
    const int now = std::min(s.canvas_width, s.canvas_height);
    if (saved != now && now > 0) {
      s.zoom *= static_cast<double>(now) / saved;
      view.set(ViewName::zoom, format_view_number(s.zoom));
    }
  }
  if (s.show_surface != 0) flags.new_function = true;
  if (s.show_points != 0) flags.load_points = true;
  flags.resample = true;
}

void view_file_work(EngineState& state, PassFlags& flags, std::FILE* out) {
  if (!flags.open_view && !flags.save_view) return;
  if (flags.name_refused) {
    write_error_window(
        out, flags.open_view ? "Cannot open the view: its name is too long."
                             : "Cannot save the view: its name is too long.");
    return;
  }
  std::array<char, view_message_capacity> message{};
  if (flags.save_view) {
    if (!write_view_file(state.view_path.data(), view_of_state(state),
                         message)) {
      write_error_window(out, message.data());
    }
    return;
  }
  ViewSettings view;
  if (!read_view_file(state.view_path.data(), view, message)) {
    write_error_window(out, message.data());
    return;
  }
  // The further surfaces first: a data file that cannot be read leaves the
  // whole view unopened.
  if (std::string why; !take_view_surfaces(view, state, why)) {
    write_error_window(out, "Cannot open the view \"" +
                                std::string(state.view_path.data()) +
                                "\": " + why);
    return;
  }
  take_view(view, state, flags);
  write_settings(out, view);
  write_surface_list(state, out);
}
