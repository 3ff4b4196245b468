// The shell's event loop with standard input as one of its sources. When
// input arrives, everything that has arrived is read and run before the
// loop goes on, so a whole redraw costs one pass of the loop. While commands
// run, input is not watched: a command that enters the event loop (update,
// vwait, tkwait) never has another command run inside it.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "command_splitter.h"
#include "input_reader.h"

class StdinLoop {
 public:
  StdinLoop(Tcl_Interp* interp, int fd);
  StdinLoop(const StdinLoop&) = delete;
  StdinLoop& operator=(const StdinLoop&) = delete;

  // Returns at the end of input, once what came has run, or when the main
  // window has been destroyed.
  void run();

 private:
  static void on_readable(ClientData loop, int mask);
  void take_input();
  // Runs what input holds now; false when the main window has gone.
  bool run_available();

  int fd_;
  InputReader reader_;
  CommandSplitter splitter_;
  CommandRunner runner_;
  std::string lines_;
  std::vector<Command> commands_;
  bool done_ = false;
};
