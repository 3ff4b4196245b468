/*
 * Reads and writes the engine's settings row by row through the view settings' table.
 * setting_place turns each row's field into a place, and the row's kind decides how the value is
 * formatted or parsed. setting_value and store_setting mirror each other, so a value read out can
 * be stored back. store_start_values runs store_setting over every row, and switch_of finds the
 * switch row paired with a text row.
 */
#include "engine/settings_view.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/setting_place.h"
#include "view_files/view_file.h"

std::string setting_value(const EngineState& state, ViewName name) {
  // Read only: the place is the one that a store writes.
  const SettingPlace place =
      setting_place(const_cast<EngineState&>(state), view_setting(name).field);
  switch (view_setting(name).kind) {
    case ViewKind::number:
      return format_view_number(*place.number);
    case ViewKind::integer:
      return std::to_string(*place.integer);
    case ViewKind::on_off:
      // Any nonzero integer reads as "1", so a switch always comes out as 0 or 1.
      return *place.integer != 0 ? "1" : "0";
    case ViewKind::size:
      return std::to_string(*place.integer) + "x" +
             std::to_string(*place.height);
    case ViewKind::text:
    case ViewKind::colour:
    case ViewKind::background:
      break;
  }
  // The text kinds end here; strnlen stops at the buffer's size, so a buffer with no terminator is
  // still read within bounds.
  return std::string(place.text.data(),
                     strnlen(place.text.data(), place.text.size()));
}

void store_setting(EngineState& state, ViewName name,
                   const std::string& value) {
  const SettingPlace place = setting_place(state, view_setting(name).field);
  switch (view_setting(name).kind) {
    case ViewKind::number:
      *place.number = view_number(value);
      return;
    case ViewKind::integer:
      // from_chars leaves the member unchanged when the value does not start with a number, and
      // keeps the leading digits of a value such as "12abc".
      std::from_chars(value.data(), value.data() + value.size(),
                      *place.integer);
      return;
    case ViewKind::on_off:
      *place.integer = value == "1" ? 1 : 0;
      return;
    case ViewKind::size:
      read_view_size(value, *place.integer, *place.height);
      return;
    case ViewKind::text:
    case ViewKind::colour:
    case ViewKind::background:
      break;
  }
  // Values reach the state checked: at most longest_view_value bytes, which
  // every buffer holds.
  std::fill(place.text.begin(), place.text.end(), '\0');
  // The copy stops one byte short of the buffer, and the fill above zeroed it, so the last byte
  // always stays a terminator.
  std::memcpy(place.text.data(), value.data(),
              std::min(value.size(), place.text.size() - 1));
}

const ViewSetting* switch_of(ViewName text) {
  for (const ViewSetting& row : view_settings()) {
    // The first paired row whose shown_with names this text is returned.
    if (row.paired && row.shown_with == text) return &row;
  }
  return nullptr;
}

void store_start_values(EngineState& state) {
  for (std::size_t i = 0; i < view_settings().size(); ++i) {
    // Each table index is cast to its ViewName, so names and rows must run in the same order.
    const auto name = static_cast<ViewName>(i);
    store_setting(state, name, std::string(view_setting(name).start));
  }
}
