/*
 * Reads the interface's lines and the values they carry. LineReader fills one growing buffer with
 * getline. The free readers each parse a value from a C string, and write their field only when a
 * value was read. Texts are copied through store, which refuses any text that leaves no room for
 * its terminator.
 */
#include "protocol/upstream_lines.h"

#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/blanks.h"

namespace {

// "%i": optional sign, then hex after 0x, octal after 0, decimal otherwise.
bool parse_integer(const char* text, int& value, const char** end) {
  errno = 0;
  char* stop = nullptr;
  // Base 0 gives "%i"'s prefixes: "0x1F" reads as 31, "010" as 8.
  long long parsed = std::strtoll(text, &stop, 0);
  if (stop == text) return false;
  // An out-of-range value is held at int's end: "99999999999" becomes 2147483647.
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
  *end = stop;
  return true;
}

// Stores text[0, length) with its terminator when it fits field.
bool store(const char* text, std::size_t length, std::span<char> field) {
  // The terminator needs a slot too, so a 4-char field takes at most 3 characters.
  if (length >= field.size()) return false;
  std::memcpy(field.data(), text, length);
  field[length] = '\0';
  return true;
}

}  // namespace

bool LineReader::next() {
  // getline grows storage_ to fit the whole line, and read counts its newline.
  const ssize_t read = getline(&storage_.data, &storage_.capacity, in_);
  if (read < 0) {
    length_ = 0;
    return false;
  }
  length_ = static_cast<std::size_t>(read);
  return true;
}

bool read_number(const char* text, double& field) {
  char* stop = nullptr;
  const double value = std::strtod(text, &stop);
  if (stop == text) return false;
  field = value;
  return true;
}

bool read_integer(const char* text, int& field) {
  const char* stop = nullptr;
  return parse_integer(text, field, &stop);
}

bool read_word(const char* text, std::span<char> field) {
  while (is_space(*text)) ++text;
  std::size_t length = 0;
  while (text[length] != '\0' && !is_space(text[length])) ++length;
  // A line of only blanks has no word, so it stores nothing.
  return length > 0 && store(text, length, field);
}

NameRead read_name(const char* text, std::span<char> field) {
  while (is_blank(*text)) ++text;
  std::size_t length = std::strlen(text);
  // The newline goes before the carriage return, so "a b\r\n" is stored as "a b".
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && text[length - 1] == '\r') --length;
  if (length == 0) return NameRead::missing;
  return store(text, length, field) ? NameRead::stored : NameRead::too_long;
}

bool read_text(const char* text, std::span<char> field) {
  const auto is_trimmed = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (is_trimmed(*text)) ++text;
  std::size_t length = std::strlen(text);
  while (length > 0 && is_trimmed(text[length - 1])) --length;
  return length > 0 && store(text, length, field);
}

Geometry read_geometry(const char* text) {
  Geometry geometry;
  const char* rest = text;
  geometry.has_width = parse_integer(rest, geometry.width, &rest);
  // For "800x600+10+20" this reads 800, then 600 after the 'x'; the "+10+20" is never read.
  if (!geometry.has_width || *rest != 'x') return geometry;
  geometry.has_height = parse_integer(rest + 1, geometry.height, &rest);
  return geometry;
}
