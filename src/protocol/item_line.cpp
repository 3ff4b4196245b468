#include "protocol/item_line.h"

#include <cstdint>
#include <cstdlib>

#include "base/blanks.h"
#include "protocol/protocol_table.h"

namespace {

using protocol::is_tcl_special;

constexpr std::string_view create_prefix = ".canvas create ";
static_assert(protocol::line_item_prefix.starts_with(create_prefix));
static_assert(protocol::rectangle_item_prefix.starts_with(create_prefix));

// At most this many integer digits keep the number, as an integer count of
// millionths, below 2^53: then one division by 10^6 rounds exactly as a
// correctly rounding decimal reader does. Longer numbers are left to Tcl.
constexpr std::size_t max_integer_digits = 9;

// The most integer digits "%lf" writes (DBL_MAX), and its longest number.
constexpr std::size_t max_printed_digits = 309;
constexpr std::size_t longest_number = 1 + max_printed_digits + 1 + 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads "-?D+.DDDDDD" followed by a blank from text at pos; moves pos past
// the blank. Numbers with more than max_digits integer digits are refused.
bool read_number(std::string_view text, std::size_t& pos, double& value,
                 std::size_t max_digits) {
  std::size_t i = pos;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::uint64_t millionths = 0;
  const std::size_t digits_begin = i;
  while (i < text.size() && is_digit(text[i])) {
    millionths = millionths * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  const std::size_t digits = i - digits_begin;
  if (digits == 0 || digits > max_digits) return false;
  if (text.size() - i < 8 || text[i] != '.') return false;
  ++i;
  for (std::size_t end = i + 6; i < end; ++i) {
    if (!is_digit(text[i])) return false;
    millionths = millionths * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (text[i] != ' ') return false;
  if (digits <= max_integer_digits) {
    const double magnitude = static_cast<double>(millionths) / 1e6;
    value = negative ? -magnitude : magnitude;
  } else {
    // Too long for the exact integer path: read as Tcl reads it.
    char copy[longest_number + 1];
    const std::string_view number = text.substr(pos, i - pos);
    number.copy(copy, number.size());
    copy[number.size()] = '\0';
    value = std::strtod(copy, nullptr);
  }
  pos = i + 1;
  return true;
}

// A character that Tcl takes literally anywhere in a bare word: printable
// ASCII without the ones that substitute, quote, group or end a command.
bool is_plain(char c) { return c > ' ' && c <= '~' && !is_tcl_special(c); }

// Every special character has a backslash before it, and every backslash
// stands before a special character.
bool is_escaped(std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\\') {
      if (i + 1 == word.size() || !is_tcl_special(word[i + 1])) return false;
      ++i;
    } else if (is_tcl_special(word[i])) {
      return false;
    }
  }
  return true;
}

// ".canvas create KIND X1 Y1 X2 Y2 -fill " read up to the colour; the
// colour's first position, or 0 when the line is not such an item.
std::size_t read_item(std::string_view line, ItemKind& kind,
                      std::array<double, 4>& coords, std::size_t max_digits) {
  std::size_t pos;
  if (line.starts_with(protocol::line_item_prefix)) {
    kind = ItemKind::line;
    pos = protocol::line_item_prefix.size();
  } else if (line.starts_with(protocol::rectangle_item_prefix)) {
    kind = ItemKind::rectangle;
    pos = protocol::rectangle_item_prefix.size();
  } else {
    return 0;
  }
  for (double& coord : coords) {
    if (!read_number(line, pos, coord, max_digits)) return 0;
  }
  if (line.substr(pos, protocol::fill_option.size()) != protocol::fill_option) {
    return 0;
  }
  pos += protocol::fill_option.size();
  return pos < line.size() ? pos : 0;
}

// An escaped word with no blank in it, at least one character long.
bool is_escaped_word(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (is_space(c)) return false;
  }
  return is_escaped(word);
}

// One of the nine anchors, as the engine writes them.
bool is_anchor_name(std::string_view word) {
  for (std::string_view name : protocol::text_anchor_names) {
    if (word == name) return true;
  }
  return false;
}

// ".canvas create text X Y -text TEXT -fill COLOUR", and " -anchor A" after
// it or not.
std::optional<DownstreamLine> read_text_item(std::string_view line) {
  DownstreamLine read;
  read.kind = DownstreamKind::text_item;
  std::size_t pos = protocol::text_item_prefix.size();
  if (!read_number(line, pos, read.coords[0], max_printed_digits) ||
      !read_number(line, pos, read.coords[1], max_printed_digits) ||
      line.substr(pos, protocol::text_option.size()) != protocol::text_option) {
    return std::nullopt;
  }
  pos += protocol::text_option.size();
  const std::size_t fill = line.find(protocol::fill_option, pos);
  if (fill == std::string_view::npos || fill == pos || line[fill - 1] != ' ') {
    return std::nullopt;
  }
  read.text = line.substr(pos, fill - 1 - pos);
  read.word = line.substr(fill + protocol::fill_option.size());
  // The colour holds no blank: a blank after it starts the anchor option.
  const std::size_t blank = read.word.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view option = read.word.substr(blank + 1);
    read.word = read.word.substr(0, blank);
    if (!option.starts_with(protocol::anchor_option)) return std::nullopt;
    read.anchor = option.substr(protocol::anchor_option.size());
    if (!is_anchor_name(read.anchor)) return std::nullopt;
  }
  if (!is_escaped_word(read.text) || !is_escaped_word(read.word)) {
    return std::nullopt;
  }
  return read;
}

// ' "VALUE"' at pos, the value escaped: pos moves past it. False when the
// line holds no such value there.
bool read_quoted_value(std::string_view line, std::size_t& pos) {
  if (line.substr(pos, 2) != " \"") return false;
  pos += 2;
  const std::size_t value = pos;
  while (pos < line.size() && line[pos] != '"') {
    pos += line[pos] == '\\' ? 2 : 1;
  }
  if (pos >= line.size()) return false;
  if (!is_escaped(line.substr(value, pos - value))) return false;
  ++pos;
  return true;
}

// "view::opened" followed by one or more ' NAME "VALUE"', each name a run
// of lower-case letters and underscores, each value escaped.
std::optional<DownstreamLine> read_view_call(std::string_view line) {
  DownstreamLine read;
  read.kind = DownstreamKind::view_call;
  std::size_t pos = protocol::view_call_prefix.size();
  read.word = line.substr(pos);
  if (pos == line.size()) return std::nullopt;
  while (pos < line.size()) {
    if (line[pos++] != ' ') return std::nullopt;
    const std::size_t name = pos;
    while (pos < line.size() &&
           ((line[pos] >= 'a' && line[pos] <= 'z') || line[pos] == '_')) {
      ++pos;
    }
    if (pos == name || !read_quoted_value(line, pos)) return std::nullopt;
  }
  return read;
}

// "view::surfaces" followed by ' "VALUE"' eleven times a surface, each
// value escaped; none when there is no further surface.
std::optional<DownstreamLine> read_surfaces_call(std::string_view line) {
  DownstreamLine read;
  read.kind = DownstreamKind::surfaces_call;
  std::size_t pos = protocol::surfaces_call_prefix.size();
  read.word = line.substr(pos);
  std::size_t values = 0;
  while (pos < line.size()) {
    if (!read_quoted_value(line, pos)) return std::nullopt;
    ++values;
  }
  if (values % protocol::surface_call_values != 0) return std::nullopt;
  return read;
}

}  // namespace

std::optional<ItemLine> parse_item_line(std::string_view line) {
  if (!line.starts_with(create_prefix)) return std::nullopt;
  ItemLine item;
  const std::size_t colour =
      read_item(line, item.kind, item.coords, max_integer_digits);
  if (colour == 0) return std::nullopt;
  for (std::size_t i = colour; i < line.size(); ++i) {
    if (!is_plain(line[i])) return std::nullopt;
  }
  item.colour = line.substr(colour);
  return item;
}

std::optional<DownstreamLine> read_downstream_line(std::string_view line) {
  DownstreamLine read;
  if (line == protocol::clear_line) return read;
  if (line.starts_with(protocol::error_call_prefix)) {
    if (!line.ends_with(protocol::error_call_suffix)) return std::nullopt;
    const std::size_t begin = protocol::error_call_prefix.size();
    const std::size_t end = line.size() - protocol::error_call_suffix.size();
    if (end <= begin) return std::nullopt;
    read.kind = DownstreamKind::error_call;
    read.word = line.substr(begin, end - begin);
    if (!is_escaped(read.word)) return std::nullopt;
    return read;
  }
  if (line.starts_with(protocol::text_item_prefix)) return read_text_item(line);
  if (line.starts_with(protocol::view_call_prefix)) return read_view_call(line);
  if (line.starts_with(protocol::surfaces_call_prefix)) {
    return read_surfaces_call(line);
  }
  ItemKind kind = ItemKind::line;
  const std::size_t colour =
      read_item(line, kind, read.coords, max_printed_digits);
  if (colour == 0) return std::nullopt;
  read.kind = kind == ItemKind::line ? DownstreamKind::line_item
                                     : DownstreamKind::rectangle_item;
  read.word = line.substr(colour);
  if (!is_escaped_word(read.word)) return std::nullopt;
  return read;
}

std::string unescape_tcl(std::string_view word) {
  std::string text;
  text.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\\' && i + 1 < word.size()) ++i;
    text += word[i];
  }
  return text;
}
