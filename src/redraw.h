// The recompute-and-redraw work that ends every pass.
#pragma once

#include <cstdio>

#include "engine_state.h"

// What the pass's command asks to recompute.
struct PassFlags {
  bool resample = false;
  bool reproject = false;
};

// Loads the named point file on an "F" pass, recomputes what flags and the
// switches demand, and draws surface, points and axes that are switched on.
void redraw(EngineState& state, char letter, PassFlags flags, std::FILE* out);
