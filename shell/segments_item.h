// The canvas item type "segments": any number of separate line segments in
// one item, each run of them in its own colour, drawn in order with one X
// request a run. A mesh coloured by height changes colour at almost every
// segment, so as line items it is thousands of items, each costing Tk a
// move and often a recolour; as one "segments" item it is one.
//
//   .canvas create segments x0 y0 x1 y1 ?x0 y0 x1 y1 ...? ?-fill COLOUR?
//       ?-colours {COLOUR COUNT ...}? ?-width WIDTH?
//       ?-state normal|hidden|disabled? ?-tags TAGS?
//
// Each four numbers are one segment, drawn as a line item of its two points
// is drawn (butt ends, so the pixels are those of the line item); `coords`
// gives them back in the same form. -colours gives the first COUNT segments
// the first COLOUR and so on; segments past the runs take -fill.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <span>
#include <string_view>

// Makes the type known to every canvas of the process; once is enough.
void register_segments_item();

// A Tcl object that carries segment coordinates as numbers straight to a
// "segments" item given it as its one coordinate word (no Tcl object for
// each number, which would cost more than the rest of a redraw); anything
// else that reads it sees the list of numbers. Its reference count is 0.
Tcl_Obj* new_segment_coords(std::span<const double> coords);

// The same for a -colours value: the colour and count of each run.
struct SegmentRun {
  std::string_view colour;
  std::size_t count;
};
Tcl_Obj* new_segment_runs(std::span<const SegmentRun> runs);
