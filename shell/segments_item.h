// The canvas item type "segments": any number of separate line segments of
// one colour in one item, drawn with one X request. A mesh coloured by
// height changes colour at almost every segment, so as line items it is
// thousands of items, each costing Tk a move and often a recolour; as one
// "segments" item per colour it is a few dozen.
//
//   .canvas create segments x0 y0 x1 y1 ?x0 y0 x1 y1 ...? ?-fill COLOUR?
//       ?-width WIDTH? ?-state normal|hidden? ?-tags TAGS?
//
// Each four numbers are one segment, drawn as a line item of its two points
// is drawn (butt ends, so the pixels are those of the line item); `coords`
// gives them back in the same form. Segments of one item have one colour,
// so their order among themselves never shows.
#pragma once

#include <tcl.h>

// Makes the type known to every canvas of the process; once is enough.
void register_segments_item();
