// Runs the commands of the input in order, at global level: items through
// the segment chainer into the canvas, everything else through Tcl. A failed
// command is reported and the next one runs.
#pragma once

#include <tcl.h>

#include <string_view>
#include <vector>

#include "canvas_widget.h"
#include "command_splitter.h"
#include "segment_chainer.h"

class CommandRunner {
 public:
  explicit CommandRunner(Tcl_Interp* interp);

  // False once the main window is gone; the commands after the one that
  // destroyed it do not run. The lines that end commands may go on in the
  // next call; settle must come before the event loop runs.
  bool run(const std::vector<Command>& commands);
  // Ends the picture's first lines: to be called before the event loop
  // runs again, so that only what the input drew is shown.
  void settle();
  bool run_script(std::string_view script);

 private:
  Tcl_Interp* interp_;
  CanvasWidget canvas_;
  SegmentChainer chainer_;
};

// Whether the application still has its main window.
bool main_window_exists();
