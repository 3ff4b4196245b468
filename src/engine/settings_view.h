// The settings' table applied to the engine's state: each setting's value
// as a view holds it, taken from the state or given to it, row by row.
#pragma once

#include <string>

#include "engine/engine_state.h"
#include "view_files/settings_table.h"

// The setting's value in the state, in a view's canonical form.
std::string setting_value(const EngineState& state, ViewName name);

// Gives the state a checked value of the setting.
void store_setting(EngineState& state, ViewName name, const std::string& value);

// The switch that is on exactly when this text setting is given; nullptr
// for a setting that is no such text.
const ViewSetting* switch_of(ViewName text);

// Gives the state every setting's start value.
void store_start_values(EngineState& state);
