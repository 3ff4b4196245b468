#include "item_line.h"

#include <cstdint>

namespace {

constexpr std::string_view prefix = ".canvas create ";
constexpr std::string_view fill = "-fill ";

// At most this many integer digits keep the number, as an integer count of
// millionths, below 2^53: then one division by 10^6 rounds exactly as a
// correctly rounding decimal reader does. Longer numbers are left to Tcl.
constexpr std::size_t max_integer_digits = 9;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads "-?D+.DDDDDD" followed by a blank from text at pos; moves pos past
// the blank.
bool read_number(std::string_view text, std::size_t& pos, double& value) {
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
  if (digits == 0 || digits > max_integer_digits) return false;
  if (text.size() - i < 8 || text[i] != '.') return false;
  ++i;
  for (std::size_t end = i + 6; i < end; ++i) {
    if (!is_digit(text[i])) return false;
    millionths = millionths * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  if (text[i] != ' ') return false;
  const double magnitude = static_cast<double>(millionths) / 1e6;
  value = negative ? -magnitude : magnitude;
  pos = i + 1;
  return true;
}

// A character that Tcl takes literally anywhere in a bare word: printable
// ASCII without the ones that substitute, quote, group or end a command.
bool is_plain(char c) {
  if (c <= ' ' || c > '~') return false;
  switch (c) {
    case '\\':
    case '$':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
    case ';':
      return false;
    default:
      return true;
  }
}

}  // namespace

std::optional<ItemLine> parse_item_line(std::string_view line) {
  if (!line.starts_with(prefix)) return std::nullopt;
  std::size_t pos = prefix.size();
  ItemLine item;
  const std::string_view rest = line.substr(pos);
  if (rest.starts_with("line ")) {
    item.kind = ItemKind::line;
    pos += 5;
  } else if (rest.starts_with("rectangle ")) {
    item.kind = ItemKind::rectangle;
    pos += 10;
  } else {
    return std::nullopt;
  }
  for (double& coord : item.coords) {
    if (!read_number(line, pos, coord)) return std::nullopt;
  }
  if (line.substr(pos, fill.size()) != fill) return std::nullopt;
  pos += fill.size();
  if (pos == line.size()) return std::nullopt;
  for (std::size_t i = pos; i < line.size(); ++i) {
    if (!is_plain(line[i])) return std::nullopt;
  }
  item.colour = line.substr(pos);
  return item;
}
