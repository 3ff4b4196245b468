// Writing the interface's Tcl/Tk script into the shell.
#pragma once

#include <cstdio>
#include <string_view>

// The version shown in the about box and the help text.
#include "version.h"

// Writes the whole GUI script with the version filled in, flushes once and
// returns 0; write errors are ignored.
int widgets(std::FILE* out);

// After the script: open_view "PATH", so that the interface opens the view
// named on the command line as "Open view..." would, after its start-up
// update. The path is escaped with the protocol's one escaper.
void open_view_at_start(std::FILE* out, std::string_view path);
