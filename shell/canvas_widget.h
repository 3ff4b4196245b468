// Creates items on the canvas ".canvas" by calling its command with
// ready-made Tcl objects, so that no text is built or parsed. Used only while
// the window ".canvas" is a Tk canvas; otherwise the item lines go through
// Tcl as text.
//
// The lines that begin a picture (the mesh) are kept for the next one: its
// clear removes every other item, and its first lines move and recolour the
// kept ones, in order, instead of making new ones, which costs Tk far less.
// The first other command (or the end of what input holds) removes the kept
// lines left over, so the canvas then holds the same items, in the same
// order, as if every line had been made anew; only their ids differ.
#pragma once

#include <tcl.h>

#include <string>
#include <string_view>
#include <vector>

#include "segment_chainer.h"
#include "segments_item.h"
#include "tcl_obj.h"

class CanvasWidget : public ItemSink {
 public:
  // Only the shell puts this tag on items: the lines it may move.
  static constexpr std::string_view kept_tag = "vistrel_shell_kept";

  explicit CanvasWidget(Tcl_Interp* interp);

  // Looks ".canvas" up again; true when that window is a Tk canvas now.
  bool find();

  // The canvas clear: removes every item but the kept lines, which the
  // lines that follow then take over.
  void clear();
  // Ends the lines that begin the picture: the kept ones not taken over go.
  void end_lines();

  // A failed line of several segments is made again segment by segment, so
  // that each one that fails is reported, as its own line would be.
  void line(std::string_view colour, std::span<const double> points) override;
  void rectangle(std::string_view colour,
                 const std::array<double, 4>& coords) override;
  // One "segments" item; when Tk refuses it, each segment is made as a line
  // of its own, so that each failure is reported as its own line would be.
  void segments(std::span<const double> coords,
                std::span<const ColourRun> runs) override;

 private:
  struct KeptLine {
    TclObj id;
    std::string colour;
    Tcl_Obj* type;  // line_ or segments_
  };

  // Gives the next kept item of the type the points and colour, or makes a
  // new kept item (kept items of another type from there on go); false when
  // Tk refused, with the interpreter's result cleared.
  bool take_over(Tcl_Obj* type, std::string_view colour,
                 std::span<const double> points, Tcl_Obj* runs = nullptr);
  // The -colours value for the runs.
  TclObj runs_object(std::span<const ColourRun> runs);
  // Removes the kept items from the index on.
  void drop_kept_from(std::size_t index);
  // Makes a line that is not kept, reporting each failure.
  void make_line(std::string_view colour, std::span<const double> points);
  // Whether the kept lines are exactly the canvas's items with the tag, in
  // the canvas's order.
  bool kept_lines_found();
  // Runs the canvas command with these words; true when it worked. The
  // interpreter's result stays for the caller.
  bool call(std::span<Tcl_Obj* const> words);
  // Runs ".canvas create TYPE COORDS -fill COLOUR [-tags TAG]"; true when it
  // worked, with the interpreter's result holding the new item's id.
  bool create(Tcl_Obj* type, std::span<const double> coords,
              std::string_view colour, bool kept, Tcl_Obj* runs = nullptr);
  // For a "segments" item, the numbers packed in one object of its own.
  TclObj coords_object(std::span<const double> coords, Tcl_Obj* type = nullptr);
  Tcl_Obj* colour_object(std::string_view colour);

  Tcl_Interp* interp_;
  TclObj name_;
  TclObj create_;
  TclObj line_;
  TclObj rectangle_;
  TclObj segments_;
  TclObj colours_option_;
  std::vector<SegmentRun> segment_runs_;
  TclObj fill_;
  TclObj tags_option_;
  TclObj coords_;
  TclObj itemconfigure_;
  TclObj delete_;
  TclObj find_;
  TclObj withtag_;
  TclObj kept_tag_;
  TclObj all_but_kept_;
  // The last colour used, kept so that Tk finds it again at once.
  std::string colour_text_;
  TclObj colour_;
  std::vector<Tcl_Obj*> numbers_;
  std::vector<Tcl_Obj*> words_;
  // The kept lines in the canvas's order; while a picture begins, the first
  // taken_ of them have been taken over by its lines.
  std::vector<KeptLine> kept_;
  std::size_t taken_ = 0;
  bool beginning_ = false;
};
