// Writing canvas items into the shell: numbers, colour words, item lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Longest colour word that fits an item once escaped.
inline constexpr std::size_t max_item_colour = 2 * 80;

// Writes x in fixed notation with six decimals, the text "%lf" gives, into
// out (at least 330 chars); returns the length. Not called for non-finite x.
std::size_t format_fixed6(char* out, double x);

// A colour word escaped so that Tcl reads it as one literal word.
class EscapedColour {
 public:
  explicit EscapedColour(std::string_view colour);
  std::string_view text() const { return {buffer_, length_}; }

 private:
  char buffer_[max_item_colour + 1];
  std::size_t length_ = 0;
};

// ".canvas create line X1 Y1 X2 Y2 -fill COLOUR"; nothing when a coordinate
// is not finite.
void write_line_item(std::FILE* out, double x1, double y1, double x2,
                     double y2, const EscapedColour& colour);

// ".canvas create rectangle X1 Y1 X2 Y2 -fill COLOUR"; nothing when a
// coordinate is not finite.
void write_rectangle_item(std::FILE* out, double x1, double y1, double x2,
                          double y2, const EscapedColour& colour);
