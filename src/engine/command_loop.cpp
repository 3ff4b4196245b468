#include "engine/command_loop.h"

#include <string>

#include "base/file_stream.h"
#include "engine/child.h"
#include "engine/give_way.h"
#include "engine/redraw.h"
#include "engine/surface_pass.h"
#include "engine/upstream.h"
#include "engine/view_pass.h"
#include "protocol/downstream.h"
#include "render/picture_file.h"

namespace {

// A drawing pass writes through this stream: everything goes on into the
// shell, and is kept as the picture that a save writes. A flush of it
// flushes the shell's stream too, so an error window still opens at once.
struct Tee {
  std::string* kept;
  std::FILE* shell;
};

ssize_t write_tee(void* cookie, const char* data, std::size_t size) {
  const auto* tee = static_cast<const Tee*>(cookie);
  tee->kept->append(data, size);
  std::fwrite(data, 1, size, tee->shell);
  std::fflush(tee->shell);
  // A shell that has gone shows as the end of its input, not here.
  return static_cast<ssize_t>(size);
}

// The tee's buffer holds a whole pass, so that each pass reaches the shell
// in one write. It is the state's, made once, however often a loop runs on
// the state.
FileStream open_tee(Tee& tee, EngineState& state) {
  FileStream stream(
      fopencookie(&tee, "w", {nullptr, write_tee, nullptr, nullptr}));
  if (stream) use_write_buffer(stream.get(), state.pass_buffer);
  return stream;
}

// Writes the last picture to the named file, drawing nothing; a failure
// opens the error window.
void save_last_picture(EngineState& state, const PassFlags& flags,
                       std::FILE* out) {
  const Picture picture{state.picture, state.canvas_width, state.canvas_height,
                        state.background.data(), state.text_size};
  if (flags.name_refused ||
      !save_picture(picture, state.picture_file.data(), state.message)) {
    write_error_window(out, state.message.data());
  }
}

// Where the passes go: through the tee, or, without it (no memory for it),
// straight to the shell, the last picture then staying as it was.
struct PassOutput {
  std::FILE* stream;
  bool kept;
};

// One drawing pass, its clear line first; whether it drew the whole picture.
bool draw_pass(EngineState& state, const PassFlags& flags, PassOutput output,
               PassCancel* cancel) {
  if (output.kept) state.picture.clear();
  write_clear(output.stream);
  const bool whole = redraw(state, flags, output.stream, cancel);
  std::fflush(output.stream);
  return whole;
}

}  // namespace

int command_loop(EngineState& state, std::FILE* in, std::FILE* out,
                 const GiveWayTiming& timing) {
  LineReader lines(in);
  Tee tee{&state.picture, out};
  FileStream pass_stream = open_tee(tee, state);
  const PassOutput output{pass_stream ? pass_stream.get() : out,
                          static_cast<bool>(pass_stream)};
  // -1 for a stream without one: its passes never give way.
  const int upstream = fileno(in);
  // A pass gave way, and no pass has drawn the whole picture since.
  bool owed = false;
  for (;;) {
    if (owed && !input_waiting(upstream)) {
      PassCancel cancel = give_way_cancel(upstream, output.stream, timing);
      owed = !draw_pass(state, PassFlags{}, output, &cancel);
      std::fflush(out);
      continue;
    }
    PassFlags flags;
    // A group cut short by the end of input runs no pass at all.
    if (!read_command(lines, state, flags)) break;
    if (flags.no_pass) continue;
    if (flags.save_picture) {
      // A save writes a whole picture, whatever waits.
      if (owed) owed = !draw_pass(state, PassFlags{}, output, nullptr);
      save_last_picture(state, flags, out);
      std::fflush(out);
      continue;
    }
    // An opened view's settings, the list of surfaces and any error go to
    // the shell alone, ahead of the pass.
    view_file_work(state, flags, out);
    surface_list_work(state, flags, out);
    PassCancel cancel = give_way_cancel(upstream, output.stream, timing);
    owed = !draw_pass(state, flags, output, &cancel);
    std::fflush(out);
    if (flags.quit) break;
  }
  return 0;
}
