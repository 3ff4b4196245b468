// The recompute-and-redraw work that ends every pass.
#pragma once

#include <cstdio>

#include "engine/engine_state.h"
#include "view/pass_cancel.h"

// Loads the named point file when the pass asks for it, recomputes what the
// flags and the switches demand, and draws the surface, points and axes that
// are switched on. Whether the whole picture was drawn: only the drawing
// gives way to the cancel, never the work before it, so a pass that stopped
// leaves the state as a whole pass would, and a pass after it with no work
// of its own draws the whole picture. No cancel: the pass never stops.
bool redraw(EngineState& state, PassFlags flags, std::FILE* out,
            PassCancel* cancel = nullptr);
