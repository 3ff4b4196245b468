// Writing canvas items into the shell: numbers, colour words, item lines.
#include "canvas_items.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Longest "%lf" text of a finite double: sign, 309 digits, point, 6 decimals.
constexpr std::size_t max_fixed6 = 330;

// Characters that Tcl would otherwise treat as substitution, quoting or
// command syntax inside a word.
bool needs_escape(char c) {
  switch (c) {
    case '\\':
    case '"':
    case '$':
    case '[':
    case ']':
    case '{':
    case '}':
    case ';':
      return true;
    default:
      return false;
  }
}

constexpr std::string_view line_prefix = ".canvas create line ";
constexpr std::string_view rectangle_prefix = ".canvas create rectangle ";
constexpr std::string_view fill_option = "-fill ";

// Room for the longer prefix, four numbers with their blanks, the option,
// the colour and the newline.
constexpr std::size_t max_item_line = rectangle_prefix.size() +
                                      4 * (max_fixed6 + 1) +
                                      fill_option.size() + max_item_colour + 1;

char* append(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// One item line built in a local buffer and handed to the stream in one
// write; at the largest resolution a redraw is about twenty thousand of them.
void write_item(std::FILE* out, std::string_view prefix, double x1, double y1,
                double x2, double y2, const EscapedColour& colour) {
  if (out == nullptr) return;
  // The shell would reject the command anyway; leave it out.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
      !std::isfinite(y2)) {
    return;
  }
  char line[max_item_line];
  char* at = append(line, prefix);
  for (double value : {x1, y1, x2, y2}) {
    at += format_fixed6(at, value);
    *at++ = ' ';
  }
  at = append(at, fill_option);
  at = append(at, colour.text());
  *at++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(at - line), out);
}

}  // namespace

std::size_t format_fixed6(char* out, double x) {
  const auto [end, error] =
      std::to_chars(out, out + max_fixed6, x, std::chars_format::fixed, 6);
  if (error != std::errc{}) return 0;
  return static_cast<std::size_t>(end - out);
}

EscapedColour::EscapedColour(std::string_view colour) {
  for (char c : colour) {
    const bool escape = needs_escape(c);
    // A word too long is cut, never split inside an escape.
    if (length_ + (escape ? 2 : 1) > max_item_colour) break;
    if (escape) buffer_[length_++] = '\\';
    buffer_[length_++] = c;
  }
  buffer_[length_] = '\0';
}

void write_line_item(std::FILE* out, double x1, double y1, double x2, double y2,
                     const EscapedColour& colour) {
  write_item(out, line_prefix, x1, y1, x2, y2, colour);
}

void write_rectangle_item(std::FILE* out, double x1, double y1, double x2,
                          double y2, const EscapedColour& colour) {
  write_item(out, rectangle_prefix, x1, y1, x2, y2, colour);
}
