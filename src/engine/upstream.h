// The command groups the interface sends, applied to the engine: each
// becomes changes of the engine state and the flags of the pass it begins.
// Which lines a group has and what they carry is the protocol table's.
#pragma once

#include "protocol/upstream_lines.h"

struct EngineState;
struct PassFlags;

// Reads the next command line and the further lines of its group, applies
// them to state and sets flags for the pass. False at end of input, before
// the command line or inside its group: then no pass runs.
bool read_command(LineReader& lines, EngineState& state, PassFlags& flags);
