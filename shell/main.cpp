// vistrel3d-wish: the engine's default windowing shell. It starts as the
// plain windowing shell does when its standard input is not a terminal: it
// sources ~/.wishrc when there is one, then runs the Tcl commands that
// arrive on standard input. It creates the engine's canvas items itself and
// ends at the end of its input, when the engine has gone.
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <string>

#include "command_splitter.h"
#include "error_report.h"
#include "stdin_loop.h"

namespace {

void set_global(Tcl_Interp* interp, const char* name,
                const std::string& value) {
  Tcl_SetVar2Ex(interp, name, nullptr,
                Tcl_NewStringObj(value.data(), static_cast<int>(value.size())),
                TCL_GLOBAL_ONLY);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  // Tk names the application, and so the class of its windows, after
  // argv0: the name the shell was started by. Arguments are not taken.
  set_global(interp, "argv0", to_tcl_text(argv[0] != nullptr ? argv[0] : ""));
  set_global(interp, "argc", "0");
  set_global(interp, "argv", "");
  set_global(interp, "tcl_interactive", "0");
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    Tcl_Obj* message =
        Tcl_ObjPrintf("application-specific initialization failed: %s",
                      Tcl_GetStringResult(interp));
    Tcl_SetObjResult(interp, message);
    report_failure(interp);
    Tcl_DeleteInterp(interp);
    Tcl_Exit(1);
  }
  Tcl_StaticPackage(interp, "Tk", Tk_Init, Tk_SafeInit);
  set_global(interp, "tcl_rcFileName", "~/.wishrc");
  Tcl_SourceRCFile(interp);
  {
    StdinLoop loop(interp, STDIN_FILENO);
    loop.run();
  }
  Tcl_DeleteInterp(interp);
  Tcl_Exit(0);
}
