// Every line the engine writes into the shell after the GUI script.
#include "protocol/downstream.h"

#include <cmath>
#include <cstring>
#include <string>

#include "protocol/fixed6.h"
#include "protocol/protocol_table.h"

namespace {

using protocol::fill_option;
constexpr std::string_view line_prefix = protocol::line_item_prefix;
constexpr std::string_view rectangle_prefix = protocol::rectangle_item_prefix;

// Room for the longer prefix, four numbers with their blanks, the option,
// the colour and the newline.
constexpr std::size_t max_item_line =
    rectangle_prefix.size() + 4 * (max_fixed6_length + 1) + fill_option.size() +
    2 * longest_colour + 1;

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
  // One thread owns the stream: no lock for each of the many items.
  fwrite_unlocked(line, 1, static_cast<std::size_t>(at - line), out);
}

}  // namespace

std::size_t escape_tcl(std::string_view text, char* out) {
  char* at = out;
  for (char c : text) {
    if (protocol::is_tcl_special(c)) *at++ = '\\';
    *at++ = c;
  }
  return static_cast<std::size_t>(at - out);
}

EscapedColour::EscapedColour(std::string_view colour)
    : length_(escape_tcl(colour.substr(0, longest_colour), buffer_)) {
  buffer_[length_] = '\0';
}

void write_clear(std::FILE* out) {
  std::fwrite(protocol::clear_line.data(), 1, protocol::clear_line.size(), out);
  std::fputc('\n', out);
}

void write_line_item(std::FILE* out, double x1, double y1, double x2, double y2,
                     const EscapedColour& colour) {
  write_item(out, line_prefix, x1, y1, x2, y2, colour);
}

void write_rectangle_item(std::FILE* out, double x1, double y1, double x2,
                          double y2, const EscapedColour& colour) {
  write_item(out, rectangle_prefix, x1, y1, x2, y2, colour);
}

void write_text_item(std::FILE* out, double x, double y, std::string_view text,
                     const EscapedColour& colour, protocol::TextAnchor anchor) {
  if (out == nullptr || !std::isfinite(x) || !std::isfinite(y)) return;
  // The engine's texts are short; a longer one is cut to the buffer.
  constexpr std::size_t longest_text = 64;
  char escaped[2 * longest_text];
  const std::size_t length = escape_tcl(text.substr(0, longest_text), escaped);
  char position[2 * (max_fixed6_length + 1)];
  char* at = position;
  at += format_fixed6(at, x);
  *at++ = ' ';
  at += format_fixed6(at, y);
  *at++ = ' ';
  std::fwrite(protocol::text_item_prefix.data(), 1,
              protocol::text_item_prefix.size(), out);
  std::fwrite(position, 1, static_cast<std::size_t>(at - position), out);
  std::fwrite(protocol::text_option.data(), 1, protocol::text_option.size(),
              out);
  std::fwrite(escaped, 1, length, out);
  std::fputc(' ', out);
  std::fwrite(fill_option.data(), 1, fill_option.size(), out);
  std::fwrite(colour.text().data(), 1, colour.text().size(), out);
  if (anchor != protocol::TextAnchor::center) {
    std::fputc(' ', out);
    std::fwrite(protocol::anchor_option.data(), 1,
                protocol::anchor_option.size(), out);
    const std::string_view name = protocol::anchor_name(anchor);
    std::fwrite(name.data(), 1, name.size(), out);
  }
  std::fputc('\n', out);
}

void write_error_window(std::FILE* out, std::string_view message) {
  // Escaped a piece at a time: a message may be longer than any buffer here.
  char escaped[2 * 256];
  std::fwrite(protocol::error_call_prefix.data(), 1,
              protocol::error_call_prefix.size(), out);
  while (!message.empty()) {
    const std::string_view piece = message.substr(0, sizeof escaped / 2);
    std::fwrite(escaped, 1, escape_tcl(piece, escaped), out);
    message.remove_prefix(piece.size());
  }
  std::fwrite(protocol::error_call_suffix.data(), 1,
              protocol::error_call_suffix.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void write_view_call(std::FILE* out, std::span<const NamedValue> settings) {
  std::string line(protocol::view_call_prefix);
  std::string escaped;
  for (const auto& [name, value] : settings) {
    escaped.resize(2 * value.size());
    escaped.resize(escape_tcl(value, escaped.data()));
    line += ' ';
    line += name;
    line += " \"";
    line += escaped;
    line += '"';
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

void write_surfaces_call(std::FILE* out, std::span<const std::string> values) {
  std::string line(protocol::surfaces_call_prefix);
  std::string escaped;
  for (const std::string& value : values) {
    escaped.resize(2 * value.size());
    escaped.resize(escape_tcl(value, escaped.data()));
    line += " \"";
    line += escaped;
    line += '"';
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}
