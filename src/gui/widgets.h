// Writing the interface's Tcl/Tk script into the shell.
#pragma once

#include <cstdio>

// The version shown in the about box and the help text.
#include "version.h"

// Writes the whole GUI script with the version filled in, flushes once and
// returns 0; write errors are ignored.
int widgets(std::FILE* out);
