// Every line the engine writes into the shell after the GUI script: the
// canvas clear, line, rectangle and text items and the error window call. Text
// from outside reaches the shell only through the one escaper here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/protocol_table.h"

// The longest colour word an item carries; longer words are cut.
inline constexpr std::size_t longest_colour = 4095;

// Copies text into out with a backslash before each character that Tcl would
// otherwise read as substitution, quoting or command syntax, so that the text
// stays one literal word inside or outside double quotes. out needs room for
// twice the text; returns the length written.
std::size_t escape_tcl(std::string_view text, char* out);

// A colour word escaped once per drawing call and reused for every item.
class EscapedColour {
 public:
  explicit EscapedColour(std::string_view colour);
  std::string_view text() const { return {buffer_, length_}; }

 private:
  char buffer_[2 * longest_colour + 1];
  std::size_t length_ = 0;
};

// ".canvas delete all", the first line of every pass.
void write_clear(std::FILE* out);

// ".canvas create line X1 Y1 X2 Y2 -fill COLOUR"; nothing when a coordinate
// is not finite.
void write_line_item(std::FILE* out, double x1, double y1, double x2, double y2,
                     const EscapedColour& colour);

// ".canvas create rectangle X1 Y1 X2 Y2 -fill COLOUR"; nothing when a
// coordinate is not finite.
void write_rectangle_item(std::FILE* out, double x1, double y1, double x2,
                          double y2, const EscapedColour& colour);

// ".canvas create text X Y -text TEXT -fill COLOUR -anchor A", the anchor's
// point of the text's box at (X, Y); a centred text without " -anchor A".
// Nothing when a coordinate is not finite. The text is the engine's own (a
// number or a name): one word, escaped like a colour.
void write_text_item(
    std::FILE* out, double x, double y, std::string_view text,
    const EscapedColour& colour,
    protocol::TextAnchor anchor = protocol::TextAnchor::center);

// Error "MESSAGE", the message shown literally, then a flush so that the
// window opens before the rest of the pass arrives.
void write_error_window(std::FILE* out, std::string_view message);

// view::opened NAME "VALUE" NAME "VALUE" ...: an opened view's settings for
// the GUI's globals, each value escaped inside its double quotes. The names
// are the engine's own words; a value holds no line break.
using NamedValue = std::pair<std::string_view, std::string_view>;
void write_view_call(std::FILE* out, std::span<const NamedValue> settings);

// view::surfaces "VALUE" "VALUE" ...: the list of further surfaces for the
// GUI, a fixed number of values each, escaped as the view's are.
void write_surfaces_call(std::FILE* out, std::span<const std::string> values);
