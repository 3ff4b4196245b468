/*
 * Carries out the one list request that a pass's flags name (set before remove before move),
 * taking the slot and description left in state.surface_request. Each failure becomes one message
 * for the error window, and a success asks for everything to be sampled again. The GUI's list is
 * sent either way.
 */
#include "engine/surface_pass.h"

#include <string>

#include "protocol/downstream.h"

void surface_list_work(EngineState& state, PassFlags& flags, std::FILE* out) {
  if (!flags.set_surface && !flags.remove_surface && !flags.move_surface) {
    return;
  }
  EngineState::SurfaceRequest& request = state.surface_request;
  const int slot = request.slot;
  std::string message;
  if (flags.set_surface) {
    const std::string_view word(request.kind.data());
    // A name refused while the group was read has already left its message in state.message.
    if (flags.name_refused) {
      message = state.message.data();
    } else if (!read_surface_kind(word, request.description.kind)) {
      message = "Cannot draw surface " + std::to_string(slot) + ": \"" +
                std::string(word) +
                "\" is no kind of surface (function, parametric or data).";
    } else {
      set_further_surface(state.further, slot, request.description,
                          state.data_scratch, message);
    }
  } else if (flags.remove_surface) {
    if (!remove_further_surface(state.further, slot)) {
      message = "There is no surface " + std::to_string(slot) + " to remove.";
    }
  } else if (!move_further_surface(state.further, slot)) {
    message = "There is no surface " + std::to_string(slot) +
              " with one after it to move.";
  }
  if (!message.empty()) {
    write_error_window(out, message);
  } else {
    flags.resample = true;
  }
  write_surface_list(state, out);
}

void write_surface_list(const EngineState& state, std::FILE* out) {
  write_surfaces_call(out, further_surface_values(state.further));
}
