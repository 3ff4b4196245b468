// Creates items on the canvas ".canvas" by calling its widget command
// directly with ready-made Tcl objects, so that no text is built or parsed.
// Used only while ".canvas" is the Tk canvas itself; anything else by that
// name gets the item lines as text through Tcl.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

#include "segment_chainer.h"
#include "tcl_obj.h"

class CanvasWidget : public ItemSink {
 public:
  explicit CanvasWidget(Tcl_Interp* interp);

  // Looks ".canvas" up again; true when it is a Tk canvas widget now.
  bool find();

  // A failed line of several segments is made again segment by segment, so
  // that each one that fails is reported, as its own line would be.
  void line(std::string_view colour, std::span<const double> points) override;
  void rectangle(std::string_view colour,
                 const std::array<double, 4>& coords) override;

 private:
  // Runs ".canvas create TYPE COORDS -fill COLOUR"; true when it worked,
  // with the interpreter's result cleared.
  bool create(Tcl_Obj* type, std::span<const double> coords,
              std::string_view colour);
  Tcl_Obj* colour_object(std::string_view colour);

  Tcl_Interp* interp_;
  Tcl_CmdInfo command_{};
  TclObj name_;
  TclObj create_;
  TclObj line_;
  TclObj rectangle_;
  TclObj fill_;
  // The last colour used, kept so that Tk finds it again at once.
  std::string colour_text_;
  TclObj colour_;
  std::vector<Tcl_Obj*> numbers_;
};
