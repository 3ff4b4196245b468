// How a pass drawn for the shell gives way to the shell's next line: a pass
// that has run long sends what it has drawn so far (so that the interface,
// which waits for each pass to begin arriving, may send its next line) and
// from then on looks for a newer line now and then, and stops for it.
#pragma once

#include <chrono>
#include <cstdio>

#include "view/pass_cancel.h"

// The pace of a pass's looking for newer lines.
struct GiveWayTiming {
  // A pass shorter than this runs as it always did: it looks for nothing and
  // reaches the shell in one write.
  std::chrono::milliseconds slow_after{200};
  // Once slow: how often it looks for a newer line, and how often it sends
  // what it has drawn so far (first when it turns slow).
  std::chrono::milliseconds look_every{20};
  std::chrono::milliseconds show_every{250};
};

// Units of drawing work (a mesh's pair of segments, a point, a surface)
// between two readings of the clock: a few microseconds of drawing at the
// least, at most some milliseconds on the most tangled meshes.
inline constexpr int give_way_stride = 16;

// Whether a read of the descriptor would not wait now: a line has come, or
// the end of input (the shell has gone). No descriptor (-1): never.
bool input_waiting(int descriptor);

// The cancel of one pass, begun now, that reads its lines from upstream and
// writes into pass_out; with no descriptor (-1) it never stops.
PassCancel give_way_cancel(int upstream, std::FILE* pass_out,
                           const GiveWayTiming& timing);
