// Reading what the interface prints: whole lines, and the values they carry.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>

#include "base/file_stream.h"

// Reads the shell's lines one at a time, each whole whatever its length. The
// storage grows to the longest line read and is kept for the whole run.
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : in_(in) {}
  // Reads the next line; false at end of input.
  bool next();
  // The line with its newline, terminated; "" before the first read.
  const char* text() const {
    return storage_.data != nullptr ? storage_.data : "";
  }
  std::size_t length() const { return length_; }
  // From the second character on, whatever the first one is (a NUL too).
  const char* after_letter() const { return text() + (length_ > 0 ? 1 : 0); }

 private:
  std::FILE* in_;
  LineStorage storage_;
  std::size_t length_ = 0;
};

// Each reader scans text from its start and stores into its field only when
// the value can be read; it returns whether it stored.

// A double as "%lf" reads it.
bool read_number(const char* text, double& field);
// A signed integer as "%i" reads it (hex after 0x, octal after 0); a value
// out of int's range is held at the range's end.
bool read_integer(const char* text, int& field);
// A word as "%s" reads it; a word longer than field can hold is refused.
bool read_word(const char* text, std::span<char> field);

// A file name: the rest of the text, leading blanks skipped and the line end
// (a newline, and a carriage return before it) dropped, blanks inside kept.
enum class NameRead { stored, missing, too_long };
NameRead read_name(const char* text, std::span<char> field);

// A whole line's text: blanks, tabs and the line end (a newline, a carriage
// return) trimmed from both ends, blanks inside kept. An empty or too long
// text is refused.
bool read_text(const char* text, std::span<char> field);

// Width and height of "WxH+X+Y"; each stored only when it was read.
struct Geometry {
  int width = 0, height = 0;
  bool has_width = false, has_height = false;
};
Geometry read_geometry(const char* text);
