#include "get_points.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_stream.h"

namespace {

const char* skip_digits(const char* p) {
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Reads one number as "%lf" would from a decimal text: white space skipped,
// an optional sign, digits with an optional point (at least one digit), and an
// exponent when an e or E is followed by digits. Returns the first character
// after the number, or nullptr when none starts here.
const char* read_number(const char* text, double& value) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  p = skip_digits(p);
  std::size_t digit_count = static_cast<std::size_t>(p - digits);
  if (*p == '.') {
    digits = p + 1;
    p = skip_digits(digits);
    digit_count += static_cast<std::size_t>(p - digits);
  }
  if (digit_count == 0) return nullptr;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    const char* end = skip_digits(exponent);
    if (end != exponent) p = end;
  }
  // strtod would also take hexadecimal, infinities and NaN and read past
  // the text checked above; from_chars reads exactly that text, however long.
  if (*start == '+') ++start;
  if (std::from_chars(start, p, value).ec != std::errc{}) {
    // Only a magnitude beyond the double range gets here; strtod gives it
    // the same infinity or zero.
    value = std::strtod(start, nullptr);
  }
  return p;
}

// Parses x, y and z from one line; false unless all three are there.
bool read_point(const char* line, SamplePoint& point) {
  SamplePoint read;
  const char* p = read_number(line, read.x);
  if (p != nullptr) p = read_number(p, read.y);
  if (p != nullptr) p = read_number(p, read.z);
  if (p == nullptr) return false;
  point = read;
  return true;
}

int fail_opening(const char* path, std::span<char> message) {
  opening_message(path, message);
  return -1;
}

}  // namespace

int get_points(const char* path, std::span<SamplePoint> points, int& count,
               std::span<char> message) {
  if (path == nullptr) path = "";
  const FileStream file(std::fopen(path, "r"));
  if (!file) return fail_opening(path, message);

  // Each line is read whole, however long.
  LineStorage line;
  std::size_t stored = 0;
  while (getline(&line.data, &line.capacity, file.get()) >= 0) {
    if (stored == points.size()) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \"%s\": more than %zu points.", path,
                    points.size());
      return -1;
    }
    if (!read_point(line.data, points[stored])) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \"%s\" line %zu.", path, stored + 1);
      return -1;
    }
    ++stored;
  }
  // A directory opens but cannot be read; neither it nor a stream that broke
  // off is an empty file.
  if (std::ferror(file.get())) return fail_opening(path, message);
  count = static_cast<int>(stored);
  return 0;
}

void opening_message(std::string_view path, std::span<char> message) {
  // A name longer than the engine holds is shown by its start.
  const bool cut = path.size() > longest_path;
  const std::string_view shown = path.substr(0, longest_path);
  std::snprintf(message.data(), message.size(), "Error opening \"%.*s%s\"",
                static_cast<int>(shown.size()), shown.data(), cut ? "..." : "");
}
