// Reads arbitrary text as a view file. Besides the sanitizers, every input
// checks the reader's contract: a fault names a line that the text has (or
// the view as a whole) and says why; a view that reads is in canonical form,
// its further surfaces at most seven and each one the writer takes, so that
// writing it and reading it back gives the very same view.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "view_files/view_file.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

std::size_t line_count(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool pair =
        text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    if (text[at] == '\n' || (text[at] == '\r' && !pair)) ++lines;
  }
  return lines + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ViewSettings view;
  ViewFault fault;
  if (!parse_view(text, view, fault)) {
    require(!fault.why.empty() && fault.why.back() == '.');
    require(fault.line <= line_count(text));
    return 0;
  }
  for (std::size_t i = 0; i < view_name_count; ++i) {
    if (!view.given[i]) continue;
    std::string canonical;
    require(
        check_view_value(static_cast<ViewName>(i), view.values[i], canonical)
            .empty());
    require(canonical == view.values[i]);
  }
  require(view.surfaces.size() <= further_surface_capacity);
  for (const SurfaceBlock& block : view.surfaces) {
    require(check_surface_block(block).empty());
  }
  ViewSettings again;
  require(parse_view(format_view(view), again, fault));
  require(again.values == view.values && again.given == view.given);
  require(again.surfaces == view.surfaces);
  return 0;
}
