// The passes that change the list of further surfaces.
#pragma once

#include <cstdio>

#include "engine/engine_state.h"

// The work of an "S", "X" or "M" group: adds, changes, removes or moves the
// requested surface, then samples everything again. A request that cannot
// be carried out opens the error window and changes nothing. Either way the
// GUI is sent the list as it now stands.
void surface_list_work(EngineState& state, PassFlags& flags, std::FILE* out);

// view::surfaces with every further surface, for the GUI's list.
void write_surface_list(const EngineState& state, std::FILE* out);
