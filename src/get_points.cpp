#include "get_points.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_stream.h"

namespace {

// One fgets read: at most 79 characters and the terminator.
constexpr int piece_capacity = 80;

// Room for the escaped path inside a message. The rest of the buffer is kept
// for the fixed text and a number, so that no message is ever cut after the
// path has been escaped: a cut there could leave a lone backslash in front of
// the closing quote and break the Tcl word the message is placed in.
constexpr std::size_t escaped_capacity = message_capacity - 64;

using EscapedPath = std::array<char, escaped_capacity>;

constexpr bool needs_escape(char c) {
  return c == '\\' || c == '"' || c == '$' || c == '[' || c == ']';
}

std::size_t escaped_length(const char* path) {
  std::size_t n = 0;
  for (const char* p = path; *p != '\0'; ++p) n += needs_escape(*p) ? 2 : 1;
  return n;
}

// Copies path with a backslash before each character that is special inside a
// Tcl double-quoted word. A path too long for the room is cut between two of
// its characters (never inside an escape) and ends in "...".
EscapedPath escape_path(const char* path) {
  static constexpr char ellipsis[] = "...";
  const bool whole = escaped_length(path) < escaped_capacity;
  const std::size_t room =
      whole ? escaped_capacity - 1 : escaped_capacity - sizeof ellipsis;
  EscapedPath out{};
  std::size_t n = 0;
  for (const char* p = path; *p != '\0'; ++p) {
    const bool escape = needs_escape(*p);
    if (n + (escape ? 2 : 1) > room) break;
    if (escape) out[n++] = '\\';
    out[n++] = *p;
  }
  if (!whole) std::memcpy(out.data() + n, ellipsis, sizeof ellipsis);
  return out;
}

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
  // strtod alone would also take hexadecimal, infinities and NaN; it is given
  // only the decimal text checked above.
  std::array<char, piece_capacity> token{};
  const auto length = static_cast<std::size_t>(p - start);
  if (length >= token.size()) return nullptr;  // longer than any piece
  std::memcpy(token.data(), start, length);
  value = std::strtod(token.data(), nullptr);
  return p;
}

// Parses x, y and z from one piece; false unless all three are there.
bool read_point(const char* piece, SamplePoint& point) {
  SamplePoint read;
  const char* p = read_number(piece, read.x);
  if (p != nullptr) p = read_number(p, read.y);
  if (p != nullptr) p = read_number(p, read.z);
  if (p == nullptr) return false;
  point = read;
  return true;
}

int fail_opening(const char* path, std::span<char, message_capacity> message) {
  std::snprintf(message.data(), message.size(), "Error opening \\\"%s\\\"",
                escape_path(path).data());
  return -1;
}

}  // namespace

int get_points(const char* path, std::span<SamplePoint> points, int& count,
               std::span<char, message_capacity> message) {
  if (path == nullptr) path = "";
  const FileStream file(std::fopen(path, "r"));
  if (!file) return fail_opening(path, message);

  std::array<char, piece_capacity> piece{};
  std::size_t stored = 0;
  while (std::fgets(piece.data(), piece_capacity, file.get()) != nullptr) {
    if (stored == points.size()) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \\\"%s\\\": more than %zu points.",
                    escape_path(path).data(), points.size());
      return -1;
    }
    if (!read_point(piece.data(), points[stored])) {
      std::snprintf(message.data(), message.size(),
                    "Error reading \\\"%s\\\" line %zu.",
                    escape_path(path).data(), stored + 1);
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
