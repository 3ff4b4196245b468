#include "command_runner.h"

#include <tk.h>

#include <string>

#include "error_report.h"

bool main_window_exists() { return Tk_GetNumMainWindows() > 0; }

CommandRunner::CommandRunner(Tcl_Interp* interp)
    : interp_(interp), canvas_(interp), chainer_(canvas_) {}

bool CommandRunner::run(const std::vector<Command>& commands) {
  bool canvas_found = canvas_.find();
  for (const Command& command : commands) {
    if (command.kind == Command::Kind::item && canvas_found) {
      chainer_.add(command.item);
      continue;
    }
    // Held items go first: they came before this command.
    chainer_.flush();
    if (command.kind == Command::Kind::clear && canvas_found) {
      canvas_.clear();
      continue;
    }
    const bool window_left = command.kind == Command::Kind::item
                                 ? run_script(std::string(command.line) + '\n')
                                 : run_script(command.script);
    if (!window_left) return false;
    canvas_found = canvas_.find();
  }
  // The picture may go on in the next piece of input: its lines may still
  // take over kept ones.
  chainer_.flush();
  return true;
}

void CommandRunner::settle() {
  chainer_.flush();
  canvas_.end_lines();
}

bool CommandRunner::run_script(std::string_view script) {
  // The script may look at the canvas: it must hold what it would without
  // the kept lines.
  canvas_.end_lines();
  const int code = Tcl_EvalEx(interp_, script.data(),
                              static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
  if (code != TCL_OK) report_failure(interp_);
  return main_window_exists();
}
