#include "surface/get_points.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/blanks.h"
#include "base/file_stream.h"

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
  while (is_space(*p)) ++p;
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

int fail_too_large(const char* path, std::span<char> message) {
  static_assert(point_file_limit % mebibyte == 0);
  std::snprintf(message.data(), message.size(),
                "Error reading \"%s\": is larger than %zu MiB.", path,
                point_file_limit / mebibyte);
  return -1;
}

// Moves the stream past a byte-order mark at its start, if it has one;
// false when the stream cannot be set back to its start.
bool skip_byte_order_mark(std::FILE* stream) {
  std::array<char, byte_order_mark.size()> start{};
  const std::size_t got = std::fread(start.data(), 1, start.size(), stream);
  return std::string_view(start.data(), got) == byte_order_mark ||
         std::fseek(stream, 0, SEEK_SET) == 0;
}

// How reading a line ended.
enum class LineRead : std::uint8_t { line, file_end, too_long };

// Reads the next line of stream into line without its newline, ending it
// with a NUL; a line that does not fit is too long. Adds the bytes read to
// bytes.
LineRead next_line(std::FILE* stream, std::span<char> line,
                   std::size_t& bytes) {
  std::size_t length = 0;
  int c;
  while ((c = getc_unlocked(stream)) != EOF) {
    ++bytes;
    if (c == '\n') break;
    if (length + 1 == line.size()) return LineRead::too_long;
    line[length++] = static_cast<char>(c);
  }
  line[length] = '\0';
  return c == EOF && length == 0 ? LineRead::file_end : LineRead::line;
}

}  // namespace

int get_points(const char* path, std::span<SamplePoint> points, int& count,
               std::span<char> message) {
  if (path == nullptr) path = "";
  OpenedFile opened = open_for_reading(path);
  if (opened.found != Opening::file) return fail_opening(path, message);
  if (opened.size > point_file_limit) return fail_too_large(path, message);
  const FileStream file(fdopen(opened.descriptor.get(), "r"));
  if (!file) return fail_opening(path, message);
  opened.descriptor.release();  // the stream closes it

  if (!skip_byte_order_mark(file.get())) return fail_opening(path, message);
  std::array<char, longest_point_line + 1> line;
  std::size_t stored = 0;
  std::size_t bytes = 0;
  for (;;) {
    const LineRead read = next_line(file.get(), line, bytes);
    // A stream that broke off is no shorter file.
    if (std::ferror(file.get())) return fail_opening(path, message);
    if (read == LineRead::file_end) break;
    // A file that grows while it is read is bounded too.
    if (bytes > point_file_limit) return fail_too_large(path, message);
    if (read == LineRead::too_long) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \"%s\" line %zu: more than %zu bytes.", path,
                    stored + 1, longest_point_line);
      return -1;
    }
    if (stored == points.size()) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \"%s\": more than %zu points.", path,
                    points.size());
      return -1;
    }
    if (!read_point(line.data(), points[stored])) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \"%s\" line %zu.", path, stored + 1);
      return -1;
    }
    ++stored;
  }
  count = static_cast<int>(stored);
  return 0;
}

void opening_message(std::string_view path, std::span<char> message) {
  const ShownPath name = shown_path(path);
  std::snprintf(message.data(), message.size(), "Error opening \"%.*s%s\"",
                name.length, name.text, name.cut);
}
