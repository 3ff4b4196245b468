/*
 * An empty result writes nothing, not even the newline; its length is taken from the object's
 * string form.
 */
#include "error_report.h"

void report_failure(Tcl_Interp* interp) {
  Tcl_Obj* result = Tcl_GetObjResult(interp);
  int length = 0;
  Tcl_GetStringFromObj(result, &length);
  if (length == 0) return;
  Tcl_Channel channel = Tcl_GetStdChannel(TCL_STDERR);
  if (channel == nullptr) return;
  Tcl_WriteObj(channel, result);
  Tcl_WriteChars(channel, "\n", 1);
}
