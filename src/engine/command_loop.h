// The engine's command loop: one pass per command line from the shell.
#pragma once

#include <cstdio>

#include "engine_state.h"

// Runs passes until the pass of "q" or end of input; returns the exit status,
// 0.
int command_loop(EngineState& state, std::FILE* in, std::FILE* out);
