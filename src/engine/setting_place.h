// Where the engine's state keeps what a protocol field names: the one map
// from a field, and so from a row of the settings' table, to a member.
#pragma once

#include <span>

#include "engine/engine_state.h"
#include "protocol/protocol_table.h"

// One member, by its type; a field names one of them (the geometry two).
struct SettingPlace {
  double* number = nullptr;
  int* integer = nullptr;
  int* height = nullptr;  // the geometry's, beside its width in integer
  std::span<char> text;
  // The integer is a switch, kept as 0 or 1.
  bool on_off = false;
};

// The member that the field names; all empty for none.
SettingPlace setting_place(EngineState& state, protocol::Field field);
