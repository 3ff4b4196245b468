/*
 * Sends the embedded interface script to the shell with every version marker filled in, and later
 * one open_view line for a view named at start. Each write is flushed once it is done.
 */
#include "gui/widgets.h"

#include <cstring>
#include <string>
#include <string_view>

#include "gui/gui_script.h"
#include "protocol/downstream.h"

int widgets(std::FILE* out) {
  // The script goes out as the text between version markers, each marker
  // replaced by the version itself.
  std::string_view rest = gui_script_text;
  const std::size_t version_length = std::strlen(vistrel_version);
  for (std::size_t at = rest.find(gui_version_marker);
       at != std::string_view::npos; at = rest.find(gui_version_marker)) {
    std::fwrite(rest.data(), 1, at, out);
    std::fwrite(vistrel_version, 1, version_length, out);
    rest.remove_prefix(at + gui_version_marker.size());
  }
  std::fwrite(rest.data(), 1, rest.size(), out);
  std::fflush(out);
  return 0;
}

void open_view_at_start(std::FILE* out, std::string_view path) {
  std::string line = "open_view \"";
  // Twice the path's size leaves room for a backslash before every character, and the string is
  // cut to the length that escape_tcl returns.
  std::string escaped(2 * path.size(), '\0');
  escaped.resize(escape_tcl(path, escaped.data()));
  line += escaped;
  line += "\"\n";
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}
