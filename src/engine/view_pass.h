// Views and the engine's state: the settings that a view file holds, taken
// from the state to save them and given to it when a view is opened.
#pragma once

#include <cstdio>
#include <string>

#include "engine/engine_state.h"
#include "view_files/view_file.h"

// Every setting as the state holds it. The function and the point file are
// empty when their drawing is off.
ViewSettings view_of_state(const EngineState& state);

// Gives the state the view's settings and sets the pass's work: sample
// everything again, read the point file if there is one. A view that
// records its canvas size has its zoom scaled by the ratio of the state's
// canvas's smaller side to the recorded one, so that the picture keeps its
// share of the canvas; view's zoom then holds the scaled zoom.
void take_view(ViewSettings& view, EngineState& state, PassFlags& flags);

// Gives the state the view's further surfaces, each read (its data file,
// its texts) as an "S" group's is. When one cannot be read the state keeps
// its list, and why says which and why.
bool take_view_surfaces(const ViewSettings& view, EngineState& state,
                        std::string& why);

// The work of an "O" or "W" line: opens the named view (its settings then
// go to the GUI's globals, and the pass draws it) or saves the state as
// one. A failure opens the error window and changes nothing.
void view_file_work(EngineState& state, PassFlags& flags, std::FILE* out);
