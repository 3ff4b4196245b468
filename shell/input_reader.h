// Standard input taken in large pieces: whatever the descriptor holds is
// read at once, and more as long as more is there, so that a redraw of many
// thousand lines is handled in one go rather than a line per event. Line
// ends are translated as a Tcl channel reading in "auto" mode does: a
// carriage return, alone or before a newline, ends a line.
#pragma once

#include <cstddef>
#include <string>

class InputReader {
 public:
  // Most read in one call of read_available, so that a fast writer (or a
  // file) is handled piece by piece.
  static constexpr std::size_t max_take = std::size_t{4} << 20;

  explicit InputReader(int fd) : fd_(fd) {}

  // Reads what the descriptor holds now, without waiting for more. A read
  // error counts as the end of input.
  void read_available();
  bool ended() const { return ended_; }

  // Moves the complete lines read so far (up to and including the last
  // newline) to the end of lines; false when there are none.
  bool take_lines(std::string& lines);
  // The unfinished last line, given up.
  std::string take_rest();

 private:
  // Reads once into the buffer; false when nothing more is there now.
  bool read_once(std::size_t want);
  // Translates carriage returns in the buffer from position from on.
  void translate(std::size_t from);

  int fd_;
  bool ended_ = false;
  // The last piece ended in a carriage return: a newline that begins the
  // next piece belongs to it.
  bool after_return_ = false;
  std::string buffer_;
  // Where the buffer has not been searched for a newline yet, so that a very
  // long line is not searched again with every piece.
  std::size_t unsearched_ = 0;
};
