// The engine's command loop: one pass per command line from the shell.
#pragma once

#include <cstdio>

#include "engine/engine_state.h"
#include "engine/give_way.h"

// Runs passes until the pass of "q" or end of input; returns the exit status,
// 0. A slow pass gives way to a line that comes on in's descriptor while it
// runs (see give_way.h): it stops, and the line is read and answered. A pass
// with no work of its own then draws the whole picture again as soon as no
// line waits, and before a save of the picture, so that what the canvas
// shows and what a save writes is always a whole pass in the end.
int command_loop(EngineState& state, std::FILE* in, std::FILE* out,
                 const GiveWayTiming& timing = {});
