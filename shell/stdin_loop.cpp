#include "stdin_loop.h"

#include <fcntl.h>

StdinLoop::StdinLoop(Tcl_Interp* interp, int fd)
    : fd_(fd), reader_(fd), runner_(interp) {
#ifdef F_SETPIPE_SZ
  // A larger pipe lets a writer hand over a whole redraw in fewer pieces;
  // not every input is a pipe, and a refusal changes nothing.
  fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#endif
}

void StdinLoop::run() {
  Tcl_CreateFileHandler(fd_, TCL_READABLE, on_readable, this);
  while (!done_ && main_window_exists()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  if (!done_) Tcl_DeleteFileHandler(fd_);
}

void StdinLoop::on_readable(ClientData loop, int /*mask*/) {
  static_cast<StdinLoop*>(loop)->take_input();
}

void StdinLoop::take_input() {
  Tcl_DeleteFileHandler(fd_);
  if (!run_available()) {
    done_ = true;
    return;
  }
  if (reader_.ended()) {
    // A last line without its newline, or a command that never got its
    // end, still runs (and then tells what it lacks).
    if (auto script = splitter_.finish(reader_.take_rest())) {
      runner_.run_script(*script);
    }
    done_ = true;
    return;
  }
  Tcl_CreateFileHandler(fd_, TCL_READABLE, on_readable, this);
}

bool StdinLoop::run_available() {
  for (;;) {
    reader_.read_available();
    lines_.clear();
    if (!reader_.take_lines(lines_)) {
      runner_.settle();
      return true;
    }
    commands_.clear();
    splitter_.split(lines_, commands_);
    drop_hidden_items(commands_);
    if (!runner_.run(commands_)) return false;
  }
}
