// The canvas item lines that the engine writes, recognised without Tcl:
//   .canvas create line X1 Y1 X2 Y2 -fill COLOUR
//   .canvas create rectangle X1 Y1 X2 Y2 -fill COLOUR
// with single blanks between the words, each number in fixed notation with
// six decimals and an optional minus, and a colour word that Tcl would take
// literally as it stands. Any other text, however close, is left to Tcl.
#pragma once

#include <array>
#include <optional>
#include <string_view>

enum class ItemKind { line, rectangle };

struct ItemLine {
  ItemKind kind = ItemKind::line;
  // x1, y1, x2, y2, each the double that Tcl would read from the text.
  std::array<double, 4> coords{};
  // Points into the parsed text.
  std::string_view colour;
};

// The item that line (without its newline) creates; none when the line is
// not exactly in the engine's form.
std::optional<ItemLine> parse_item_line(std::string_view line);
