/*
 * Turns a colour word into 8-bit RGB. Words starting with '#' go only to the hex reader; any other
 * word is first looked up by name in the sorted table and then tried as the "rgb:" form. read_hex
 * and top_byte serve the '#' form by keeping each part's top bits, while read_rgb_form scales each
 * part to the full range instead. Each reader assigns colour only on success, so a refused word
 * leaves it untouched.
 */
#include "render/colour_names.h"

#include <algorithm>
#include <array>

#include "render/colour_table.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of text's hex digits; -1 when text is empty or holds another
// character.
long read_hex(std::string_view text) {
  if (text.empty()) return -1;
  long value = 0;
  for (char c : text) {
    const int digit = hex_value(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The screen's 8 bits of a part written with digits hex digits: its top
// bits, a single digit doubled ("#f00" is full red).
std::uint8_t top_byte(long value, std::size_t digits) {
  // One digit stands for itself repeated: 0xf gives 255 and 0x8 gives 136.
  if (digits == 1) return static_cast<std::uint8_t>(value * 17);
  // Keeps the top 8 bits: with 3 digits, 0xabc >> 4 gives 0xab; with 2 digits the shift is 0.
  return static_cast<std::uint8_t>(value >> (4 * digits - 8));
}

// "#" and three parts of 1 to 4 hex digits each.
ColourRead read_hash(std::string_view word, Rgb& colour) {
  const std::string_view digits = word.substr(1);
  // Only 3, 6, 9 or 12 digits are taken, so "#" alone and "#ff00" are both invalid_hex.
  if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) {
    return ColourRead::invalid_hex;
  }
  // Each part has n digits: "#ff8000" gives n = 2 and the parts ff, 80 and 00.
  const std::size_t n = digits.size() / 3;
  std::array<long, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    parts[i] = read_hex(digits.substr(i * n, n));
    if (parts[i] < 0) return ColourRead::invalid_hex;
  }
  colour = {top_byte(parts[0], n), top_byte(parts[1], n),
            top_byte(parts[2], n)};
  return ColourRead::ok;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

// "rgb:R/G/B", each part 1 to 4 hex digits scaled to the full range.
bool read_rgb_form(std::string_view word, Rgb& colour) {
  constexpr std::string_view prefix = "rgb:";
  // The word must be longer than the prefix, so "rgb:" alone is refused; the prefix matches in any
  // case.
  if (word.size() <= prefix.size() ||
      !equal_ignoring_case(word.substr(0, prefix.size()), prefix)) {
    return false;
  }
  std::string_view rest = word.substr(prefix.size());
  std::array<std::uint8_t, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    // The first two parts end at a slash and the third takes the rest, so in "rgb:1/2/3/4" the
    // third part "3/4" fails read_hex.
    const std::size_t slash = i < 2 ? rest.find('/') : rest.size();
    if (slash == std::string_view::npos) return false;
    const std::string_view part = rest.substr(0, slash);
    const long value = read_hex(part);
    // An empty part reads as -1, so "rgb:/1/2" is refused.
    if (value < 0 || part.size() > 4) return false;
    const long full = (1L << (4 * part.size())) - 1;
    // Scales to 16 bits, then takes the top byte: "8" has full = 15, and 8 * 65535 / 15 = 34952,
    // which >> 8 gives 136; "80" gives 128 * 257 = 32896, which gives 128.
    parts[i] = static_cast<std::uint8_t>((value * 65535 / full) >> 8);
    rest = i < 2 ? rest.substr(slash + 1) : std::string_view();
  }
  colour = {parts[0], parts[1], parts[2]};
  return true;
}

// The table's longest name: longer words need no lower-cased copy.
constexpr std::size_t longest_name = 32;

bool read_name(std::string_view word, Rgb& colour) {
  // A longer word cannot match any name and would overrun the fixed buffer.
  if (word.size() > longest_name) return false;
  std::array<char, longest_name> lower{};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lower.data(), word.size());
  // A binary search on the lower-cased key; blanks are kept, so a word matches only with blanks
  // exactly where the table's name has them.
  const auto found =
      std::ranges::lower_bound(colour_table, key, {}, &NamedColour::name);
  if (found == colour_table.end() || found->name != key) return false;
  colour = {found->red, found->green, found->blue};
  return true;
}

}  // namespace

ColourRead read_colour(std::string_view word, Rgb& colour) {
  if (word.starts_with('#')) return read_hash(word, colour);
  // A name is tried before the "rgb:" form.
  if (read_name(word, colour) || read_rgb_form(word, colour)) {
    return ColourRead::ok;
  }
  return ColourRead::unknown_name;
}

std::string colour_message(ColourRead result, std::string_view word) {
  const char* kind = result == ColourRead::invalid_hex ? "invalid" : "unknown";
  return std::string(kind) + " color name \"" + std::string(word) + "\"";
}
