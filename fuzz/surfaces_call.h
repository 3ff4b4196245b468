// The check of the engine's call that hands the GUI the list of further
// surfaces, shared by the fuzz targets: the downstream reader does not take
// that call.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "not_steering.h"
#include "protocol_table.h"

// How many values a view::surfaces line holds: after the name, ' "VALUE"'
// again and again, each value escaped for Tcl. None when the line is not in
// that form.
NOT_STEERING inline std::optional<std::size_t> surfaces_call_values(
    std::string_view line) {
  if (!line.starts_with(protocol::surfaces_call_prefix)) return std::nullopt;
  std::size_t count = 0;
  std::size_t pos = protocol::surfaces_call_prefix.size();
  while (pos < line.size()) {
    if (line.substr(pos, 2) != " \"") return std::nullopt;
    pos += 2;
    for (; pos < line.size() && line[pos] != '"'; ++pos) {
      if (line[pos] == '\\') {
        if (++pos == line.size() || !protocol::is_tcl_special(line[pos])) {
          return std::nullopt;
        }
      } else if (protocol::is_tcl_special(line[pos])) {
        return std::nullopt;
      }
    }
    if (pos++ == line.size()) return std::nullopt;
    ++count;
  }
  return count;
}
