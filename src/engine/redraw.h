// The recompute-and-redraw work that ends every pass.
#pragma once

#include <cstdio>

#include "engine_state.h"

// Loads the named point file when the pass asks for it, recomputes what the
// flags and the switches demand, and draws the surface, points and axes that
// are switched on.
void redraw(EngineState& state, PassFlags flags, std::FILE* out);
