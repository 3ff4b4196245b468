/*
 * Registers a Tk canvas item type, segments, that holds separate line segments and draws each
 * colour run of them with one XDrawSegments call. Coordinates and -colours values may arrive as
 * objects of two private Tcl types that carry doubles and runs already parsed, so the create path
 * needs neither text nor parsing. Any other value goes through Tcl list and number parsing. Pens,
 * each a colour with a graphics context for one width, live in a process-wide table that runs
 * index by position. create sets up the record, reads coordinates up to the first option, then
 * calls configure, and each coordinate change recomputes the bounding box.
 */
#include "segments_item.h"

#include <tk.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tk allocates the record without constructing it, so it holds only plain
// members; the coordinates live in a vector of our own.
// A colour that runs use, with its pen for one width on one display.
struct Paint {
  std::string name;
  // The rounded pen width is part of the lookup key, since one colour at two widths needs two GCs.
  int width;
  Display* display;
  Colormap colormap;
  XColor* colour;
  GC gc;
};

// Every pen the items have asked for, kept for the life of the process: a
// mesh names the same few dozen colours every redraw, and giving a colour
// back to X only to ask for it again costs a round trip to the server.
std::vector<Paint>& shared_paints() {
  // A function-local static, created on first use and shared by every segments item on every
  // canvas.
  static std::vector<Paint> paints;
  return paints;
}

// So many segments, following each other, in one colour.
struct Run {
  std::size_t paint;  // index into shared_paints()
  // May exceed the segments left; display cuts it to fit.
  std::size_t count;
};

// Tk_ConfigureWidget finds fill, width and state by their offsets in config_specs; coords and runs
// are allocated in create and deleted in remove.
struct SegmentsItem {
  Tk_Item header;  // first, as Tk requires
  // Colour for segments past those the runs cover; when null, those segments are not drawn.
  XColor* fill;
  double width;
  char* state;
  // Pen for fill at the current width, remade on each configure.
  GC gc;
  std::vector<double>* coords;  // x0 y0 x1 y1 for each segment
  // The colours given with -colours.
  std::vector<Run>* runs;
};

Tk_CustomOption tags_option{Tk_CanvasTagsParseProc, Tk_CanvasTagsPrintProc,
                            nullptr};

// -colours is read by configure itself (see there); Tk only prints it.
int parse_colours(ClientData, Tcl_Interp* interp, Tk_Window, const char*, char*,
                  int) {
  Tcl_SetObjResult(interp,
                   Tcl_NewStringObj("-colours is read by the item", -1));
  return TCL_ERROR;
}

const char* print_colours(ClientData, Tk_Window, char* record, int,
                          Tcl_FreeProc** free_proc);

Tk_CustomOption colours_option{parse_colours, print_colours, nullptr};

// Each entry's offset tells Tk where in SegmentsItem to store the parsed value; -fill defaults to
// black and -width to 1.0.
Tk_ConfigSpec config_specs[] = {
    {TK_CONFIG_CUSTOM, "-colours", nullptr, nullptr, nullptr, 0,
     TK_CONFIG_NULL_OK, &colours_option},
    {TK_CONFIG_COLOR, "-fill", nullptr, nullptr, "black",
     offsetof(SegmentsItem, fill), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_STRING, "-state", nullptr, nullptr, "",
     offsetof(SegmentsItem, state), TK_CONFIG_NULL_OK, nullptr},
    {TK_CONFIG_CUSTOM, "-tags", nullptr, nullptr, nullptr, 0, TK_CONFIG_NULL_OK,
     &tags_option},
    {TK_CONFIG_DOUBLE, "-width", nullptr, nullptr, "1.0",
     offsetof(SegmentsItem, width), 0, nullptr},
    {TK_CONFIG_END, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr}};

void free_packed(Tcl_Obj* obj) {
  // Frees the vector made by new_segment_coords or dup_packed.
  delete static_cast<std::vector<double>*>(obj->internalRep.twoPtrValue.ptr1);
}

void dup_packed(Tcl_Obj* from, Tcl_Obj* to);

// Gives obj the string of list, a new list made to write it, and lets the
// list go.
void take_list_text(Tcl_Obj* obj, Tcl_Obj* list) {
  int size = 0;
  const char* text = Tcl_GetStringFromObj(list, &size);
  // Tcl frees a string rep with ckfree, so it is made with ckalloc; the +1 also copies the
  // terminating null.
  obj->bytes = static_cast<char*>(ckalloc(static_cast<unsigned>(size) + 1));
  std::memcpy(obj->bytes, text, static_cast<std::size_t>(size) + 1);
  obj->length = size;
  // The helper list has had no reference taken, so this decrement frees it.
  Tcl_DecrRefCount(list);
}

// Written as a list of numbers, as Tcl writes doubles.
void packed_text(Tcl_Obj* obj) {
  const auto& values =
      *static_cast<std::vector<double>*>(obj->internalRep.twoPtrValue.ptr1);
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (double value : values) {
    // Tcl_NewDoubleObj gives each number Tcl's usual double text, so the result reads like an
    // ordinary list.
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewDoubleObj(value));
  }
  take_list_text(obj, list);
}

// With no setFromAny procedure, an object gets this type only from new_segment_coords or a
// duplicate.
const Tcl_ObjType packed_type{"vistrel_segment_coords", free_packed, dup_packed,
                              packed_text, nullptr};

void dup_packed(Tcl_Obj* from, Tcl_Obj* to) {
  // Each duplicate gets its own copy of the vector, so the two objects share no storage.
  to->internalRep.twoPtrValue.ptr1 = new std::vector<double>(
      *static_cast<std::vector<double>*>(from->internalRep.twoPtrValue.ptr1));
  to->typePtr = &packed_type;
}

// A -colours value packed: the colours' names, and for each run the index
// of its name and its count.
struct PackedRuns {
  // Each distinct colour once, so a colour repeated along a mesh is looked up once.
  std::vector<std::string> names;
  // An index into names and a segment count for each run.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
};

void free_runs(Tcl_Obj* obj) {
  delete static_cast<PackedRuns*>(obj->internalRep.twoPtrValue.ptr1);
}

void dup_runs(Tcl_Obj* from, Tcl_Obj* to);

void runs_text(Tcl_Obj* obj) {
  const auto& packed =
      *static_cast<PackedRuns*>(obj->internalRep.twoPtrValue.ptr1);
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const auto& [name, count] : packed.runs) {
    // The pair's first member is an index into names.
    const std::string& text = packed.names[name];
    Tcl_ListObjAppendElement(
        nullptr, list,
        Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    Tcl_ListObjAppendElement(
        nullptr, list, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
  }
  take_list_text(obj, list);
}

const Tcl_ObjType runs_type{"vistrel_segment_runs", free_runs, dup_runs,
                            runs_text, nullptr};

void dup_runs(Tcl_Obj* from, Tcl_Obj* to) {
  to->internalRep.twoPtrValue.ptr1 = new PackedRuns(
      *static_cast<PackedRuns*>(from->internalRep.twoPtrValue.ptr1));
  to->typePtr = &runs_type;
}

SegmentsItem& record(Tk_Item* item) {
  // Valid because header is the record's first member.
  return *reinterpret_cast<SegmentsItem*>(item);
}

const char* print_colours(ClientData, Tk_Window, char* record, int,
                          Tcl_FreeProc** free_proc) {
  const SegmentsItem& item = *reinterpret_cast<SegmentsItem*>(record);
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  if (item.runs != nullptr) {
    for (const Run& run : *item.runs) {
      const std::string& name = shared_paints()[run.paint].name;
      Tcl_ListObjAppendElement(
          nullptr, list,
          Tcl_NewStringObj(name.data(), static_cast<int>(name.size())));
      Tcl_ListObjAppendElement(
          nullptr, list,
          Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(run.count)));
    }
  }
  int size = 0;
  const char* text = Tcl_GetStringFromObj(list, &size);
  char* copy = static_cast<char*>(ckalloc(static_cast<unsigned>(size) + 1));
  std::memcpy(copy, text, static_cast<std::size_t>(size) + 1);
  Tcl_DecrRefCount(list);
  *free_proc = TCL_DYNAMIC;
  return copy;
}

double line_width(const SegmentsItem& item) {
  // Widths below 1 are drawn, hit-tested and boxed as 1: -width 0.3 counts as 1.0.
  return std::max(item.width, 1.0);
}

void compute_bbox(Tk_Canvas canvas, SegmentsItem& item) {
  const std::vector<double>& c = *item.coords;
  double left = std::numeric_limits<double>::infinity();
  double top = left;
  double right = -left;
  double bottom = -left;
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    left = std::min(left, c[i]);
    right = std::max(right, c[i]);
    top = std::min(top, c[i + 1]);
    bottom = std::max(bottom, c[i + 1]);
  }
  // With no coordinates the bounds stay at plus and minus infinity, the test fails, and the box is
  // placed around 0,0.
  if (!(left <= right && top <= bottom)) left = top = right = bottom = 0;
  // As a line item: half the width and a pixel to spare on every side.
  const double margin = line_width(item) + 1;
  const auto clamp = [](double v) {
    // Clamping to ±1e9 keeps the conversion to int in range for huge or infinite coordinates.
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
  };
  item.header.x1 = clamp(std::floor(left - margin));
  item.header.y1 = clamp(std::floor(top - margin));
  item.header.x2 = clamp(std::ceil(right + margin));
  item.header.y2 = clamp(std::ceil(bottom + margin));
  (void)canvas;
}

int read_coords(Tcl_Interp* interp, Tk_Canvas canvas, SegmentsItem& item,
                int objc, Tcl_Obj* const objv[]) {
  // A packed object holding a nonzero multiple of four values is copied as it is; any other packed
  // object falls through to list parsing, which first makes its text.
  if (objc == 1 && objv[0]->typePtr == &packed_type) {
    const auto& values = *static_cast<std::vector<double>*>(
        objv[0]->internalRep.twoPtrValue.ptr1);
    if (!values.empty() && values.size() % 4 == 0) {
      item.coords->assign(values.begin(), values.end());
      compute_bbox(canvas, item);
      return TCL_OK;
    }
  }
  // A single word is split as a list, so both one braced list and separate words are accepted.
  if (objc == 1) {
    if (Tcl_ListObjGetElements(interp, objv[0], &objc,
                               const_cast<Tcl_Obj***>(&objv)) != TCL_OK) {
      return TCL_ERROR;
    }
  }
  // Each segment needs four values: 6 numbers are refused, and 8 make two segments.
  if (objc < 4 || objc % 4 != 0) {
    Tcl_SetObjResult(
        interp, Tcl_ObjPrintf("wrong # coordinates: expected a multiple of 4 "
                              "(at least 4), got %d",
                              objc));
    return TCL_ERROR;
  }
  // Parsed into a fresh vector and swapped in only on success, so an error leaves the old
  // coordinates in place.
  std::vector<double> values(static_cast<std::size_t>(objc));
  // The first try gets no interpreter, so its failure leaves no message and only Tk's error is
  // reported.
  for (int i = 0; i < objc; ++i) {
    // A plain number is taken at once; screen distances ("1c") as Tk does.
    if (Tcl_GetDoubleFromObj(nullptr, objv[i], &values[i]) != TCL_OK &&
        Tk_CanvasGetCoordFromObj(interp, canvas, objv[i], &values[i]) !=
            TCL_OK) {
      return TCL_ERROR;
    }
  }
  item.coords->swap(values);
  compute_bbox(canvas, item);
  return TCL_OK;
}

GC make_gc(Tk_Window window, const SegmentsItem& item, XColor* colour) {
  // Zeroed, so fields outside the mask stay zero.
  XGCValues values{};
  values.foreground = colour->pixel;
  // As Tk sets up a line item's pen, so the pixels are the same.
  values.line_width = static_cast<int>(line_width(item) + 0.5);
  values.cap_style = CapButt;
  values.join_style = JoinRound;
  return Tk_GetGC(window, GCForeground | GCLineWidth | GCCapStyle | GCJoinStyle,
                  &values);
}

int pen_width(const SegmentsItem& item) {
  // The same rounding as make_gc, so a pen's recorded width matches its GC.
  return static_cast<int>(line_width(item) + 0.5);
}

// The shared pen for the colour; npos when Tk does not know the colour.
std::size_t paint_for(Tcl_Interp* interp, Tk_Window window,
                      const SegmentsItem& item, std::string_view name,
                      Tcl_Obj* name_object, std::size_t hint) {
  std::vector<Paint>& paints = shared_paints();
  const int width = pen_width(item);
  // A pen matches only for identical name text, width, display and colormap, so "red" and "Red"
  // become separate entries.
  const auto fits = [&](const Paint& paint) {
    return paint.name == name && paint.width == width &&
           paint.display == Tk_Display(window) &&
           paint.colormap == Tk_Colormap(window);
  };
  // The hint is tried first, so a colour repeated from the previous run needs no scan.
  if (hint < paints.size() && fits(paints[hint])) return hint;
  for (std::size_t i = 0; i < paints.size(); ++i) {
    if (fits(paints[i])) return i;
  }
  // Only a colour not yet in the table is allocated; when Tk does not know it, NULL comes back and
  // Tk leaves its message in interp.
  XColor* colour = Tk_AllocColorFromObj(interp, window, name_object);
  if (colour == nullptr) return std::string::npos;
  paints.push_back({std::string(name), width, Tk_Display(window),
                    Tk_Colormap(window), colour,
                    make_gc(window, item, colour)});
  return paints.size() - 1;
}

// Reads "COLOUR COUNT COLOUR COUNT ..." into the runs.
int read_runs(Tcl_Interp* interp, Tk_Window window, SegmentsItem& item,
              Tcl_Obj* value) {
  if (value->typePtr == &runs_type) {
    const auto& packed =
        *static_cast<PackedRuns*>(value->internalRep.twoPtrValue.ptr1);
    // Pen indices parallel to packed.names, so each run maps its name index straight to a pen.
    std::vector<std::size_t> paints;
    for (const std::string& name : packed.names) {
      Tcl_Obj* text =
          Tcl_NewStringObj(name.data(), static_cast<int>(name.size()));
      // The temporary name object is held across the lookup and freed by the decrement after it.
      Tcl_IncrRefCount(text);
      const std::size_t paint = paint_for(interp, window, item, name, text,
                                          paints.empty() ? 0 : paints.back());
      Tcl_DecrRefCount(text);
      // An unknown colour leaves item.runs as it was; configure then clears them.
      if (paint == std::string::npos) return TCL_ERROR;
      paints.push_back(paint);
    }
    std::vector<Run> runs;
    runs.reserve(packed.runs.size());
    for (const auto& [name, count] : packed.runs) {
      // The runs are swapped in only after every colour has resolved.
      runs.push_back({paints[name], count});
    }
    item.runs->swap(runs);
    return TCL_OK;
  }
  int length = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(interp, value, &length, &words) != TCL_OK) {
    return TCL_ERROR;
  }
  // An odd length leaves a colour without its count: {red 3 blue} is refused.
  if (length % 2 != 0) {
    Tcl_SetObjResult(interp,
                     Tcl_NewStringObj("-colours needs a colour and a count for "
                                      "each run of segments",
                                      -1));
    return TCL_ERROR;
  }
  std::vector<Run> runs;
  runs.reserve(static_cast<std::size_t>(length / 2));
  // Carries the previous run's pen as the hint for the next lookup.
  std::size_t last = 0;
  for (int i = 0; i < length; i += 2) {
    int size = 0;
    const char* text = Tcl_GetStringFromObj(words[i], &size);
    last = paint_for(interp, window, item,
                     std::string_view(text, static_cast<std::size_t>(size)),
                     words[i], last);
    if (last == std::string::npos) return TCL_ERROR;
    Tcl_WideInt count = 0;
    if (Tcl_GetWideIntFromObj(interp, words[i + 1], &count) != TCL_OK) {
      return TCL_ERROR;
    }
    // A count of zero is accepted; display draws nothing for that run.
    if (count < 0) {
      Tcl_SetObjResult(
          interp, Tcl_NewStringObj("a run's count must not be negative", -1));
      return TCL_ERROR;
    }
    runs.push_back({last, static_cast<std::size_t>(count)});
  }
  item.runs->swap(runs);
  return TCL_OK;
}

int configure(Tcl_Interp* interp, Tk_Canvas canvas, Tk_Item* item, int objc,
              Tcl_Obj* const objv[], int flags) {
  SegmentsItem& segments = record(item);
  Tk_Window window = Tk_CanvasTkwin(canvas);
  // -colours is read here, as a list object, not turned into text by Tk.
  Tcl_Obj* colours = nullptr;
  std::vector<Tcl_Obj*> rest;
  for (int i = 0; i < objc; ++i) {
    // When -colours appears twice the later value wins, and a trailing -colours with no value goes
    // on to Tk with the rest.
    if (i + 1 < objc && std::strcmp(Tcl_GetString(objv[i]), "-colours") == 0) {
      colours = objv[++i];
    } else {
      rest.push_back(objv[i]);
    }
  }
  objc = static_cast<int>(rest.size());
  objv = rest.data();
  // TK_CONFIG_OBJS tells Tk that the words are Tcl_Obj pointers despite the string signature.
  if (Tk_ConfigureWidget(interp, window, config_specs, objc,
                         static_cast<const char**>(
                             static_cast<void*>(const_cast<Tcl_Obj**>(objv))),
                         reinterpret_cast<char*>(&segments),
                         flags | TK_CONFIG_OBJS) != TCL_OK) {
    return TCL_ERROR;
  }
  // With TK_CONFIG_NULL_OK Tk stores an empty value as a null pointer, which is read here as
  // empty.
  const char* state = segments.state == nullptr ? "" : segments.state;
  if (std::strcmp(state, "") == 0) {
    item->state = TK_STATE_NULL;
  } else if (std::strcmp(state, "normal") == 0) {
    item->state = TK_STATE_NORMAL;
  } else if (std::strcmp(state, "hidden") == 0) {
    item->state = TK_STATE_HIDDEN;
  } else if (std::strcmp(state, "disabled") == 0) {
    item->state = TK_STATE_DISABLED;
  } else {
    Tcl_SetObjResult(interp,
                     Tcl_ObjPrintf("bad state \"%s\": must be disabled, "
                                   "hidden, or normal",
                                   state));
    return TCL_ERROR;
  }
  // Remade on every configure since -fill or -width may have changed; a null fill leaves no pen.
  GC gc = segments.fill == nullptr ? nullptr
                                   : make_gc(window, segments, segments.fill);
  if (segments.gc != nullptr) Tk_FreeGC(Tk_Display(window), segments.gc);
  segments.gc = gc;
  if (colours != nullptr) {
    if (read_runs(interp, window, segments, colours) != TCL_OK) {
      segments.runs->clear();  // they may name pens just freed
      return TCL_ERROR;
    }
  } else if (objc > 0) {
    // Pens follow -width.
    for (Run& run : *segments.runs) {
      const Paint& paint = shared_paints()[run.paint];
      Tcl_Obj* name = Tcl_NewStringObj(paint.name.data(),
                                       static_cast<int>(paint.name.size()));
      Tcl_IncrRefCount(name);
      const std::size_t found =
          paint_for(interp, window, segments, paint.name, name, 0);
      if (found != std::string::npos) run.paint = found;
      Tcl_DecrRefCount(name);
    }
  }
  // The margin depends on the width, so the box is redone even when no coordinate moved.
  compute_bbox(canvas, segments);
  return TCL_OK;
}

void remove(Tk_Canvas canvas, Tk_Item* item, Display* display) {
  SegmentsItem& segments = record(item);
  // Pens in the shared table stay; only this item's fill pen, its options and its own vectors are
  // released.
  if (segments.gc != nullptr) Tk_FreeGC(display, segments.gc);
  segments.gc = nullptr;
  // Releases the -fill colour and -state string that Tk allocated for the record.
  Tk_FreeOptions(config_specs, reinterpret_cast<char*>(&segments), display, 0);
  delete segments.runs;
  delete segments.coords;
  // Once nulled, a repeated call deletes null pointers, which does nothing.
  segments.coords = nullptr;
  segments.runs = nullptr;
  (void)canvas;
}

int create(Tcl_Interp* interp, Tk_Canvas canvas, Tk_Item* item, int objc,
           Tcl_Obj* const objv[]) {
  // Tk supplies raw storage, so every field is set before anything can fail and lead to remove.
  SegmentsItem& segments = record(item);
  segments.fill = nullptr;
  segments.width = 1.0;
  segments.state = nullptr;
  segments.gc = nullptr;
  segments.coords = new std::vector<double>;
  segments.runs = new std::vector<Run>;
  item->state = TK_STATE_NULL;
  // The coordinates run up to the first option name.
  int count = 0;
  // Looked up once per call; Tcl_GetObjType returns null for an unknown type name, hence the extra
  // check.
  const Tcl_ObjType* double_type = Tcl_GetObjType("double");
  while (count < objc) {
    // A number made as one is never an option: no text is made for it.
    if ((objv[count]->typePtr == double_type && double_type != nullptr) ||
        objv[count]->typePtr == &packed_type) {
      ++count;
      continue;
    }
    const char* word = Tcl_GetString(objv[count]);
    // A word such as -fill starts the options, while -5 or -.5 stays a coordinate.
    if (word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1]))) {
      break;
    }
    ++count;
  }
  // configure receives only the words after the coordinates.
  if (read_coords(interp, canvas, segments, count, objv) != TCL_OK ||
      configure(interp, canvas, item, objc - count, objv + count, 0) !=
          TCL_OK) {
    // Either failure frees what create allocated before the error is returned.
    remove(canvas, item, Tk_Display(Tk_CanvasTkwin(canvas)));
    return TCL_ERROR;
  }
  return TCL_OK;
}

int coords(Tcl_Interp* interp, Tk_Canvas canvas, Tk_Item* item, int objc,
           Tcl_Obj* const objv[]) {
  SegmentsItem& segments = record(item);
  if (objc == 0) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    // Values come back as ordinary double objects in a plain list, not as a packed object.
    for (double value : *segments.coords) {
      Tcl_ListObjAppendElement(nullptr, list, Tcl_NewDoubleObj(value));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
  }
  return read_coords(interp, canvas, segments, objc, objv);
}

void display(Tk_Canvas canvas, Tk_Item* item, Display* display,
             Drawable drawable, int, int, int, int) {
  SegmentsItem& segments = record(item);
  // Only the item's own hidden state skips drawing.
  if (item->state == TK_STATE_HIDDEN) return;
  const std::vector<double>& c = *segments.coords;
  // Coordinates come in multiples of four from read_coords, and scale and translate keep the
  // count, so the division loses nothing.
  std::vector<XSegment> lines(c.size() / 4);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Converts canvas coordinates to the drawable's short integers, including the canvas scroll
    // offset.
    Tk_CanvasDrawableCoords(canvas, c[4 * i], c[4 * i + 1], &lines[i].x1,
                            &lines[i].y1);
    Tk_CanvasDrawableCoords(canvas, c[4 * i + 2], c[4 * i + 3], &lines[i].x2,
                            &lines[i].y2);
  }
  // Each run in its colour, in order, so that what was given later is on
  // top; the segments past the runs in -fill. Xlib splits a request where
  // the server's limit asks for it.
  std::size_t first = 0;
  for (const Run& run : *segments.runs) {
    // A run is cut to the segments left: with 10 segments and runs of 6 and 6, the second draws 4
    // and any later run draws none.
    const std::size_t count = std::min(run.count, lines.size() - first);
    if (count > 0) {
      XDrawSegments(display, drawable, shared_paints()[run.paint].gc,
                    lines.data() + first, static_cast<int>(count));
    }
    first += count;
  }
  // Segments past every run use the -fill pen: with 10 segments and runs totalling 7, the last 3
  // are drawn in fill.
  if (first < lines.size() && segments.gc != nullptr) {
    XDrawSegments(display, drawable, segments.gc, lines.data() + first,
                  static_cast<int>(lines.size() - first));
  }
}

double segment_distance(const double* s, double x, double y) {
  const double dx = s[2] - s[0];
  const double dy = s[3] - s[1];
  const double length2 = dx * dx + dy * dy;
  // t projects the point onto the segment's line; a zero-length segment uses its start point.
  double t = length2 > 0 ? ((x - s[0]) * dx + (y - s[1]) * dy) / length2 : 0;
  // Clamped so the nearest point stays on the segment: a point beyond the far end is measured to
  // that end.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s[0] + t * dx), y - (s[1] + t * dy));
}

double point(Tk_Canvas, Tk_Item* item, double* at) {
  const SegmentsItem& segments = record(item);
  const std::vector<double>& c = *segments.coords;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 3 < c.size(); i += 4) {
    best = std::min(best, segment_distance(&c[i], at[0], at[1]));
  }
  // Distance from the stroke's edge rather than its centre, 0 on or inside the stroke; with no
  // segments it stays infinite.
  return std::max(0.0, best - line_width(segments) / 2);
}

// Whether the segment meets the rectangle (left, top, right, bottom), by
// clipping it to each side in turn.
bool meets(const double* s, const double* r) {
  double t0 = 0;
  double t1 = 1;
  const double dx = s[2] - s[0];
  const double dy = s[3] - s[1];
  // Each side gives p·t ≤ q: a negative p raises the entry t0, and a positive p lowers the exit
  // t1.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s[0] - r[0], r[2] - s[0], s[1] - r[1], r[3] - s[1]};
  for (int k = 0; k < 4; ++k) {
    // A segment parallel to a side lies wholly outside when q < 0: a vertical segment at x 5
    // against a rectangle starting at x 6.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
    } else {
      const double t = q[k] / p[k];
      if (p[k] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
  }
  // A nonempty parameter range means some part of the segment lies within the rectangle.
  return t0 <= t1;
}

int area(Tk_Canvas, Tk_Item* item, double* rect) {
  const SegmentsItem& segments = record(item);
  const double half = line_width(segments) / 2;
  // Grown by half the width, so a segment whose stroke reaches into the rectangle counts as
  // meeting it.
  const double grown[4] = {rect[0] - half, rect[1] - half, rect[2] + half,
                           rect[3] + half};
  const std::vector<double>& c = *segments.coords;
  bool all_inside = true;
  bool any_meets = false;
  for (std::size_t i = 0; i + 3 < c.size(); i += 4) {
    // Inside means both ends, widened by half the width, lie within the rectangle as given.
    const bool inside =
        c[i] - half >= rect[0] && c[i] + half <= rect[2] &&
        c[i + 2] - half >= rect[0] && c[i + 2] + half <= rect[2] &&
        c[i + 1] - half >= rect[1] && c[i + 1] + half <= rect[3] &&
        c[i + 3] - half >= rect[1] && c[i + 3] + half <= rect[3];
    all_inside = all_inside && inside;
    any_meets = any_meets || inside || meets(&c[i], grown);
  }
  // 1 when every segment is inside, 0 when some part meets the rectangle, and -1 otherwise; with
  // no segments, all_inside stays true and 1 is returned.
  if (all_inside) return 1;
  return any_meets ? 0 : -1;
}

void scale(Tk_Canvas canvas, Tk_Item* item, double origin_x, double origin_y,
           double scale_x, double scale_y) {
  SegmentsItem& segments = record(item);
  std::vector<double>& c = *segments.coords;
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    // Each point is scaled about the origin: origin 10 and factor 2 move 15 to 20.
    c[i] = origin_x + scale_x * (c[i] - origin_x);
    c[i + 1] = origin_y + scale_y * (c[i + 1] - origin_y);
  }
  // The box follows the moved coordinates.
  compute_bbox(canvas, segments);
}

void translate(Tk_Canvas canvas, Tk_Item* item, double dx, double dy) {
  SegmentsItem& segments = record(item);
  std::vector<double>& c = *segments.coords;
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    c[i] += dx;
    c[i + 1] += dy;
  }
  compute_bbox(canvas, segments);
}

// Null entries are procedures this type does not supply.
Tk_ItemType segments_type{"segments", sizeof(SegmentsItem), create,
                          config_specs, configure, coords, remove, display,
                          // The procedures take Tcl objects, not strings.
                          TK_CONFIG_OBJS, point, area, nullptr, scale,
                          translate, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, 0, nullptr, nullptr};

}  // namespace

Tcl_Obj* new_segment_coords(std::span<const double> coords) {
  Tcl_Obj* obj = Tcl_NewObj();
  // The object starts with no string form; packed_text makes one only when text is asked for.
  Tcl_InvalidateStringRep(obj);
  obj->internalRep.twoPtrValue.ptr1 =
      new std::vector<double>(coords.begin(), coords.end());
  obj->typePtr = &packed_type;
  return obj;
}

Tcl_Obj* new_segment_runs(std::span<const SegmentRun> runs) {
  auto* packed = new PackedRuns;
  std::size_t last = 0;
  for (const SegmentRun& run : runs) {
    // The previous run's name is tried first, then all names: runs red, red, blue, red give names
    // {red, blue} and indices 0, 0, 1, 0.
    if (last >= packed->names.size() || packed->names[last] != run.colour) {
      last = 0;
      while (last < packed->names.size() && packed->names[last] != run.colour) {
        ++last;
      }
      if (last == packed->names.size()) {
        packed->names.emplace_back(run.colour);
      }
    }
    packed->runs.emplace_back(last, run.count);
  }
  Tcl_Obj* obj = Tcl_NewObj();
  Tcl_InvalidateStringRep(obj);
  obj->internalRep.twoPtrValue.ptr1 = packed;
  obj->typePtr = &runs_type;
  return obj;
}

void register_segments_item() {
  // Guarded so that a second call does not register the type again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Makes the segments item type available to every canvas in the process.
  Tk_CreateItemType(&segments_type);
}
