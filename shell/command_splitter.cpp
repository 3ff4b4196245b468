/*
 * Cuts input at each newline; while no Tcl command is open, an item line or the exact clear line
 * becomes a command of its own, and anything else gathers in open_ until Tcl_CommandComplete finds
 * a whole command. open_ carries over between split calls, so a command can span reads, and finish
 * returns what is left.
 */
#include "command_splitter.h"

#include <tcl.h>

#include <algorithm>
#include <utility>

namespace {

bool plain_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // c > 0 rules out NUL and, where char is signed, every byte from 0x80; the second test covers
    // unsigned char.
    return c > 0 && static_cast<unsigned char>(c) < 0x80;
  });
}

}  // namespace

std::string to_tcl_text(std::string_view text) {
  // ASCII without NUL reads the same in every system encoding.
  if (plain_ascii(text)) return std::string(text);
  Tcl_DString converted;
  // A null encoding selects the system encoding.
  Tcl_ExternalToUtfDString(nullptr, text.data(), static_cast<int>(text.size()),
                           &converted);
  std::string result(Tcl_DStringValue(&converted),
                     static_cast<std::size_t>(Tcl_DStringLength(&converted)));
  Tcl_DStringFree(&converted);
  return result;
}

void CommandSplitter::split(std::string_view lines,
                            std::vector<Command>& commands) {
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    // A last piece without a newline is taken whole.
    const std::size_t length =
        end == std::string_view::npos ? lines.size() : end + 1;
    const std::string_view line = lines.substr(0, length);
    lines.remove_prefix(length);
    const std::string_view text =
        line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
    // Inside an open command, even a line that reads as an item is part of the script.
    if (open_.empty()) {
      if (auto item = parse_item_line(text)) {
        commands.push_back({Command::Kind::item, *item, text, {}});
        continue;
      }
      // Compared without the newline; the script keeps it.
      if (text == canvas_clear) {
        commands.push_back({Command::Kind::clear, {}, {}, std::string(line)});
        continue;
      }
    }
    open_ += to_tcl_text(line);
    if (Tcl_CommandComplete(open_.c_str())) {
      commands.push_back({Command::Kind::script, {}, {}, std::move(open_)});
      open_.clear();
    }
  }
}

std::optional<std::string> CommandSplitter::finish(std::string_view rest) {
  open_ += to_tcl_text(rest);
  if (open_.empty()) return std::nullopt;
  return std::exchange(open_, {});
}

void drop_hidden_items(std::vector<Command>& commands) {
  const auto last_clear = std::find_if(
      commands.rbegin(), commands.rend(),
      [](const Command& c) { return c.kind == Command::Kind::clear; });
  if (last_clear == commands.rend()) return;
  // The clear itself. The items before it go and every other command keeps its order: item,
  // script, clear, item becomes script, clear, item.
  const auto end = last_clear.base() - 1;
  const auto kept = std::remove_if(commands.begin(), end, [](const Command& c) {
    return c.kind == Command::Kind::item;
  });
  commands.erase(kept, end);
}
