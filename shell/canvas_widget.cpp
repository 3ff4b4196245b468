#include "canvas_widget.h"

#include <tk.h>

#include <array>
#include <cstring>

#include "error_report.h"

namespace {

constexpr const char* canvas_path = ".canvas";

Tcl_Obj* text_object(std::string_view text) {
  return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
}

}  // namespace

CanvasWidget::CanvasWidget(Tcl_Interp* interp)
    : interp_(interp),
      name_(text_object(canvas_path)),
      create_(text_object("create")),
      line_(text_object("line")),
      rectangle_(text_object("rectangle")),
      fill_(text_object("-fill")) {}

bool CanvasWidget::find() {
  Tk_Window main = Tk_MainWindow(interp_);
  Tk_Window window =
      main == nullptr ? nullptr : Tk_NameToWindow(interp_, canvas_path, main);
  Tcl_ResetResult(interp_);
  return window != nullptr && std::strcmp(Tk_Class(window), "Canvas") == 0;
}

void CanvasWidget::line(std::string_view colour,
                        std::span<const double> points) {
  if (create(line_.get(), points, colour)) return;
  if (points.size() == 4) {
    report_failure(interp_);
    Tcl_ResetResult(interp_);
    return;
  }
  Tcl_ResetResult(interp_);
  for (std::size_t i = 0; i + 3 < points.size(); i += 2) {
    if (!create(line_.get(), points.subspan(i, 4), colour)) {
      report_failure(interp_);
      Tcl_ResetResult(interp_);
    }
  }
}

void CanvasWidget::rectangle(std::string_view colour,
                             const std::array<double, 4>& coords) {
  if (!create(rectangle_.get(), coords, colour)) {
    report_failure(interp_);
    Tcl_ResetResult(interp_);
  }
}

bool CanvasWidget::create(Tcl_Obj* type, std::span<const double> coords,
                          std::string_view colour) {
  numbers_.clear();
  for (double value : coords) numbers_.push_back(Tcl_NewDoubleObj(value));
  TclObj list(
      Tcl_NewListObj(static_cast<int>(numbers_.size()), numbers_.data()));
  std::array<Tcl_Obj*, 6> words{name_.get(), create_.get(),
                                type,        list.get(),
                                fill_.get(), colour_object(colour)};
  // Through Tcl's public call, so that ".canvas" is whatever command holds
  // that name now, with its traces, as it would be for the text.
  const int code = Tcl_EvalObjv(interp_, static_cast<int>(words.size()),
                                words.data(), TCL_EVAL_GLOBAL);
  if (code != TCL_OK) return false;
  Tcl_ResetResult(interp_);
  return true;
}

Tcl_Obj* CanvasWidget::colour_object(std::string_view colour) {
  if (colour_.get() == nullptr || colour != colour_text_) {
    colour_text_.assign(colour);
    colour_ = TclObj(text_object(colour));
  }
  return colour_.get();
}
