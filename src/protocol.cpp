#include "protocol.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// White space as "%s" and "%lf" skip it in the C locale.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// "%i": optional sign, then hex after 0x, octal after 0, decimal otherwise.
// Out-of-range values are held at the ends of int's range.
bool parse_integer(const char* text, int& value, const char** end) {
  errno = 0;
  char* stop = nullptr;
  long long parsed = std::strtoll(text, &stop, 0);
  if (stop == text) return false;
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
  *end = stop;
  return true;
}

}  // namespace

bool read_line(std::FILE* in, TextBuffer<line_capacity>& line) {
  return std::fgets(line.data(), static_cast<int>(line.size()), in) != nullptr;
}

bool read_number(const char* text, double& field) {
  char* stop = nullptr;
  double value = std::strtod(text, &stop);
  if (stop == text) return false;
  field = value;
  return true;
}

bool read_integer(const char* text, int& field) {
  const char* stop = nullptr;
  return parse_integer(text, field, &stop);
}

bool read_word(const char* text, std::span<char> field) {
  while (is_blank(*text)) ++text;
  if (*text == '\0' || field.empty()) return false;
  std::size_t length = 0;
  while (text[length] != '\0' && !is_blank(text[length]) &&
         length + 1 < field.size()) {
    ++length;
  }
  std::memcpy(field.data(), text, length);
  field[length] = '\0';
  return true;
}

Geometry read_geometry(const char* text) {
  Geometry geometry;
  const char* rest = text;
  geometry.has_width = parse_integer(rest, geometry.width, &rest);
  if (!geometry.has_width || *rest != 'x') return geometry;
  geometry.has_height = parse_integer(rest + 1, geometry.height, &rest);
  return geometry;
}
