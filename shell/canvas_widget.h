// Creates items on the canvas ".canvas" by calling its command with
// ready-made Tcl objects, so that no text is built or parsed. Used only while
// the window ".canvas" is a Tk canvas; otherwise the item lines go through
// Tcl as text.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

#include "segment_chainer.h"
#include "tcl_obj.h"

class CanvasWidget : public ItemSink {
 public:
  explicit CanvasWidget(Tcl_Interp* interp);

  // Looks ".canvas" up again; true when that window is a Tk canvas now.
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
