// How the shell tells of a failed command: the interpreter's result and a
// newline on Tcl's standard error channel, as a shell reading its input
// does. A standard error that is closed or cannot be written is ignored.
#pragma once

#include <tcl.h>

void report_failure(Tcl_Interp* interp);
