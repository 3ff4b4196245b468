// The one reader of what the engine writes into the shell after the GUI
// script (the shapes are in protocol_table.h):
//   .canvas delete all
//   .canvas create line X1 Y1 X2 Y2 -fill COLOUR
//   .canvas create rectangle X1 Y1 X2 Y2 -fill COLOUR
//   .canvas create text X Y -text TEXT -fill COLOUR
//   .canvas create text X Y -text TEXT -fill COLOUR -anchor A
//   Error "MESSAGE"
//   view::opened NAME "VALUE" NAME "VALUE" ...
// with single blanks between the words, each number in fixed notation with
// six decimals and an optional minus, and the colour and the message escaped
// for Tcl. The native shell's fast path takes the items whose colour needs no
// escapes; the fuzzers and the tests check every line against it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class ItemKind { line, rectangle };

struct ItemLine {
  ItemKind kind = ItemKind::line;
  // x1, y1, x2, y2, each the double that Tcl would read from the text.
  std::array<double, 4> coords{};
  // Points into the parsed text.
  std::string_view colour;
};

// The item that line (without its newline) creates, for the shell's fast
// path: none when the line is not exactly in the engine's form, when a
// number has more than nine integer digits, or when the colour is not a word
// that Tcl takes literally as it stands. Those are left to Tcl.
std::optional<ItemLine> parse_item_line(std::string_view line);

enum class DownstreamKind {
  clear,
  line_item,
  rectangle_item,
  text_item,
  error_call,
  view_call,
  surfaces_call
};

struct DownstreamLine {
  DownstreamKind kind = DownstreamKind::clear;
  // The item's corners, or a text item's position in the first two; zero for
  // the others.
  std::array<double, 4> coords{};
  // A text item's text, escaped as written; empty for the others.
  std::string_view text;
  // As written, escaped, pointing into the line: the item's colour, the
  // error call's message, or the view or surfaces call's names and values;
  // empty for the clear.
  std::string_view word;
  // A text item's anchor as written (one of protocol::text_anchor_names),
  // pointing into the line; empty when the item has none, which means
  // centred, and for every other kind.
  std::string_view anchor;
};

// Any line the engine may write, read back; none when the line has none of
// the engine's shapes, or a colour or message that is not escaped exactly
// (every special character after a backslash, every backslash before one),
// or an empty or blank-holding colour or text, or an empty message, or an
// anchor that is not one of Tk's nine.
std::optional<DownstreamLine> read_downstream_line(std::string_view line);

// The text that an escaped word stands for: each backslash dropped, the
// character after it kept.
std::string unescape_tcl(std::string_view word);
