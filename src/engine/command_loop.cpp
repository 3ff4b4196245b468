#include "command_loop.h"

#include "downstream.h"
#include "redraw.h"
#include "upstream.h"
#include "view_pass.h"

int command_loop(EngineState& state, std::FILE* in, std::FILE* out) {
  LineReader lines(in);
  for (;;) {
    PassFlags flags;
    // A group cut short by the end of input runs no pass at all.
    if (!read_command(lines, state, flags)) break;
    write_clear(out);
    view_file_work(state, flags, out);
    redraw(state, flags, out);
    std::fflush(out);
    if (flags.quit) break;
  }
  return 0;
}
