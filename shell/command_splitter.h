// Splits what standard input brings into the commands the shell runs, in
// order: the engine's item lines, which the shell creates itself; the canvas
// clear; and every other command, which Tcl runs as a script. Lines are put
// together until they make a complete Tcl command, as a shell reading its
// input does, and the text is turned from the system encoding into Tcl's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/item_line.h"
#include "protocol/protocol_table.h"

// The clear that begins every picture the engine draws.
inline constexpr std::string_view canvas_clear = protocol::clear_line;

struct Command {
  enum class Kind { item, clear, script };
  Kind kind = Kind::script;
  ItemLine item;          // an item: what it creates
  std::string_view line;  // an item: its text, without the newline
  std::string script;     // a script or the clear: Tcl text with its newline
};

class CommandSplitter {
 public:
  // Appends the commands of lines (complete lines, each with its newline) to
  // commands. Items point into lines. A command still open at the end is
  // held for the next call.
  void split(std::string_view lines, std::vector<Command>& commands);
  // At the end of input: the command still open, with rest (an unfinished
  // last line) added; none when both are empty.
  std::optional<std::string> finish(std::string_view rest);

 private:
  // Lines of a command that is not complete yet, in Tcl's encoding.
  std::string open_;
};

// Leaves out the items that come before the last clear: the clear would
// remove them before they are ever seen. Every other command stays.
void drop_hidden_items(std::vector<Command>& commands);

// text in Tcl's own encoding, read from the system encoding.
std::string to_tcl_text(std::string_view text);
