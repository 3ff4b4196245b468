/*
 * Drives Tk's ".canvas" command with prebuilt Tcl_Obj words, so no item needs script text. Each
 * command word is made once in the constructor and reused, while words_, numbers_, segment_runs_
 * and colour_ are scratch reused between calls. clear() deletes every item but the kept ones and
 * sets beginning_; line and segments then go through take_over, which reuses kept_[taken_] in
 * order, until end_lines deletes the kept items not reached. Each method resets the interpreter's
 * result after its calls, so no result or error is left for the next command.
 */
#include "canvas_widget.h"

#include <tk.h>

#include <array>
#include <cstring>

#include "error_report.h"
#include "segments_item.h"

namespace {

// Serves both as the window path looked up in find and as the command word name_.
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
      segments_(text_object("segments")),
      colours_option_(text_object("-colours")),
      fill_(text_object("-fill")),
      tags_option_(text_object("-tags")),
      coords_(text_object("coords")),
      itemconfigure_(text_object("itemconfigure")),
      delete_(text_object("delete")),
      find_(text_object("find")),
      withtag_(text_object("withtag")),
      kept_tag_(text_object(kept_tag)),
      all_but_kept_(text_object("!" + std::string(kept_tag))) {
  register_segments_item();
}

bool CanvasWidget::find() {
  Tk_Window main = Tk_MainWindow(interp_);
  Tk_Window window =
      main == nullptr ? nullptr : Tk_NameToWindow(interp_, canvas_path, main);
  // Tk_NameToWindow leaves an error message in the result when the name is unknown; it must not
  // show up as a later command's result.
  Tcl_ResetResult(interp_);
  // A window of another class named ".canvas" answers false, so its item lines go through Tcl as
  // text.
  return window != nullptr && std::strcmp(Tk_Class(window), "Canvas") == 0;
}

void CanvasWidget::clear() {
  // Kept lines not taken over yet still lie below every other item, in
  // order, so they stay kept.
  beginning_ = false;
  const std::array<Tcl_Obj*, 3> words{name_.get(), delete_.get(),
                                      all_but_kept_.get()};
  // When the delete fails, beginning_ stays false and taken_ is left as it was, so the lines that
  // follow are made as new items.
  if (!call(words)) {
    report_failure(interp_);
    Tcl_ResetResult(interp_);
    return;
  }
  // Any difference in count, id or order between kept_ and the tagged items counts as changed.
  if (!kept_lines_found()) {
    // Something else changed them: none is kept.
    const std::array<Tcl_Obj*, 3> rest{name_.get(), delete_.get(),
                                       kept_tag_.get()};
    call(rest);
    Tcl_ResetResult(interp_);
    // With kept_ empty, each line of the next picture becomes a new kept item through take_over.
    kept_.clear();
  }
  // The picture's first line takes over kept_[0].
  taken_ = 0;
  beginning_ = true;
}

void CanvasWidget::end_lines() {
  // Only the first call after a clear does anything, so rectangle and run_script may call it every
  // time.
  if (!beginning_) return;
  beginning_ = false;
  drop_kept_from(taken_);
}

void CanvasWidget::drop_kept_from(std::size_t index) {
  // All ids go in one delete: with five kept and index 3, ".canvas delete id3 id4" runs and kept_
  // shrinks to three, even if the delete failed.
  if (index >= kept_.size()) return;
  words_.assign({name_.get(), delete_.get()});
  for (std::size_t i = index; i < kept_.size(); ++i) {
    words_.push_back(kept_[i].id.get());
  }
  call(words_);
  Tcl_ResetResult(interp_);
  kept_.resize(index);
}

void CanvasWidget::line(std::string_view colour,
                        std::span<const double> points) {
  if (beginning_) {
    if (take_over(line_.get(), colour, points)) return;
    // The line that Tk refused is left to the usual way, with its reports:
    // from here on the lines are new, above those taken over.
    end_lines();
  }
  make_line(colour, points);
}

void CanvasWidget::rectangle(std::string_view colour,
                             const std::array<double, 4>& coords) {
  // The kept lines left over go first, so the rectangle lies above the picture's lines just as it
  // would if all were made anew.
  end_lines();
  if (!create(rectangle_.get(), coords, colour, false)) {
    report_failure(interp_);
  }
  Tcl_ResetResult(interp_);
}

void CanvasWidget::segments(std::span<const double> coords,
                            std::span<const ColourRun> runs) {
  // With no runs, -fill gets black; otherwise the first run's colour.
  const std::string_view colour = runs.empty() ? "black" : runs[0].colour;
  const TclObj list = runs_object(runs);
  if (beginning_) {
    if (take_over(segments_.get(), colour, coords, list.get())) return;
    end_lines();
  }
  if (create(segments_.get(), coords, colour, false, list.get())) {
    Tcl_ResetResult(interp_);
    return;
  }
  Tcl_ResetResult(interp_);
  // Fallback: k moves four numbers per segment, and each run colours its count of segments. Runs
  // {red,2},{blue,1} over 12 numbers give red at 0 and 4, blue at 8; the loop stops when fewer
  // than four numbers remain.
  std::size_t k = 0;
  for (const ColourRun& run : runs) {
    for (std::size_t i = 0; i < run.count && k + 3 < coords.size(); ++i) {
      make_line(run.colour, coords.subspan(k, 4));
      k += 4;
    }
  }
}

TclObj CanvasWidget::runs_object(std::span<const ColourRun> runs) {
  segment_runs_.clear();
  for (const ColourRun& run : runs) {
    segment_runs_.push_back({run.colour, run.count});
  }
  return TclObj(new_segment_runs(segment_runs_));
}

bool CanvasWidget::take_over(Tcl_Obj* type, std::string_view colour,
                             std::span<const double> points, Tcl_Obj* runs) {
  // Kept items of the other type cannot take these points: they go, and
  // those that follow are made anew.
  if (taken_ < kept_.size() && kept_[taken_].type != type) {
    drop_kept_from(taken_);
  }
  // No kept item is left to take, so a new tagged one is appended: with two kept and taken_ 2,
  // kept_ grows to three and taken_ becomes 3.
  if (taken_ == kept_.size()) {
    if (!create(type, points, colour, true, runs)) {
      Tcl_ResetResult(interp_);
      return false;
    }
    // The new id is read from the result before the reset below replaces it.
    kept_.push_back(
        {TclObj(Tcl_GetObjResult(interp_)), std::string(colour), type});
    Tcl_ResetResult(interp_);
    ++taken_;
    return true;
  }
  KeptLine& kept = kept_[taken_];
  const TclObj list = coords_object(points, type);
  const std::array<Tcl_Obj*, 4> move{name_.get(), coords_.get(), kept.id.get(),
                                     list.get()};
  bool done = call(move);
  if (done && runs != nullptr) {
    const std::array<Tcl_Obj*, 5> recolour{name_.get(), itemconfigure_.get(),
                                           kept.id.get(), colours_option_.get(),
                                           runs};
    done = call(recolour);
  }
  // Only a changed colour costs a call, and kept.colour is updated only when Tk took it.
  if (done && kept.colour != colour) {
    const std::array<Tcl_Obj*, 5> recolour{name_.get(), itemconfigure_.get(),
                                           kept.id.get(), fill_.get(),
                                           colour_object(colour)};
    done = call(recolour);
    if (done) kept.colour.assign(colour);
  }
  Tcl_ResetResult(interp_);
  // A line that failed is not taken, so the end of the lines removes it.
  if (done) ++taken_;
  return done;
}

void CanvasWidget::make_line(std::string_view colour,
                             std::span<const double> points) {
  const bool made = create(line_.get(), points, colour, false);
  // A single segment is reported once; a longer line is first retried segment by segment below,
  // and each of those failures is reported instead.
  if (!made && points.size() == 4) report_failure(interp_);
  Tcl_ResetResult(interp_);
  if (made || points.size() == 4) return;
  // Steps of two numbers make segments share their ends: six numbers give segments over 0..3 and
  // 2..5.
  for (std::size_t i = 0; i + 3 < points.size(); i += 2) {
    if (!create(line_.get(), points.subspan(i, 4), colour, false)) {
      report_failure(interp_);
    }
    Tcl_ResetResult(interp_);
  }
}

bool CanvasWidget::kept_lines_found() {
  const std::array<Tcl_Obj*, 4> words{name_.get(), find_.get(), withtag_.get(),
                                      kept_tag_.get()};
  bool found = call(words);
  Tcl_Obj** ids = nullptr;
  int count = 0;
  found = found && Tcl_ListObjGetElements(interp_, Tcl_GetObjResult(interp_),
                                          &count, &ids) == TCL_OK;
  // ids is only read when the result parsed as a list of exactly kept_.size() elements, so each
  // ids[i] exists.
  found = found && static_cast<std::size_t>(count) == kept_.size();
  for (std::size_t i = 0; found && i < kept_.size(); ++i) {
    int id = 0;
    int kept_id = 0;
    // A null interpreter leaves no error message behind for a value that is not an integer.
    found = Tcl_GetIntFromObj(nullptr, ids[i], &id) == TCL_OK &&
            Tcl_GetIntFromObj(nullptr, kept_[i].id.get(), &kept_id) == TCL_OK &&
            id == kept_id;
  }
  Tcl_ResetResult(interp_);
  return found;
}

bool CanvasWidget::call(std::span<Tcl_Obj* const> words) {
  // Through Tcl's public call, so that ".canvas" is whatever command holds
  // that name now, with its traces, as it would be for the text.
  return Tcl_EvalObjv(interp_, static_cast<int>(words.size()), words.data(),
                      TCL_EVAL_GLOBAL) == TCL_OK;
}

bool CanvasWidget::create(Tcl_Obj* type, std::span<const double> coords,
                          std::string_view colour, bool kept, Tcl_Obj* runs) {
  const TclObj list = coords_object(coords, type);
  // colour_object may hand back the object cached by the last call.
  words_.assign({name_.get(), create_.get(), type, list.get(), fill_.get(),
                 colour_object(colour)});
  if (kept) words_.insert(words_.end(), {tags_option_.get(), kept_tag_.get()});
  if (runs != nullptr)
    words_.insert(words_.end(), {colours_option_.get(), runs});
  return call(words_);
}

TclObj CanvasWidget::coords_object(std::span<const double> coords,
                                   Tcl_Obj* type) {
  // A segments item takes its numbers packed in one object; other types get a Tcl list of doubles.
  if (type == segments_.get()) return TclObj(new_segment_coords(coords));
  numbers_.clear();
  for (double value : coords) numbers_.push_back(Tcl_NewDoubleObj(value));
  return TclObj(
      Tcl_NewListObj(static_cast<int>(numbers_.size()), numbers_.data()));
}

Tcl_Obj* CanvasWidget::colour_object(std::string_view colour) {
  // Compared by text: only a change of colour builds a new object.
  if (colour_.get() == nullptr || colour != colour_text_) {
    colour_text_.assign(colour);
    colour_ = TclObj(text_object(colour));
  }
  return colour_.get();
}
