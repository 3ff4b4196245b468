// What the readers of the files the user names (point files, data grids,
// views) share: opening only a regular file, and never waiting in open() on
// a named pipe or a device; the byte-order mark some editors write first;
// the unit their size limits are given in; and how their messages quote a
// file's name and a line of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/limits.h"

// A file descriptor that is closed when its holder goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Gives the descriptor up unclosed, as to fdopen, whose stream closes it.
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// What opening a file for reading found.
enum class Opening : std::uint8_t {
  file,        // a regular file, open for reading
  failed,      // open() or fstat() failed; the error says why
  folder,      // a folder, not opened
  not_a_file,  // a named pipe, a device or a socket, not opened
};

struct OpenedFile {
  Opening found = Opening::failed;
  int error = 0;              // errno, when found is failed
  std::size_t size = 0;       // the file's size when it was opened
  FileDescriptor descriptor;  // open only when found is file
};

// Opens the file at path for reading when it is a regular file. The open
// itself does not block, so that a named pipe with no writer or a device
// cannot hold the engine up; the descriptor of a file then reads as any
// file's does.
OpenedFile open_for_reading(const char* path);

// The UTF-8 byte-order mark that some editors write at a text's start.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// text without the byte-order mark at its start, if it has one.
std::string_view without_byte_order_mark(std::string_view text);

// A file name as a message shows it, for printf's "%.*s%s": a name longer
// than the engine holds (never opened) is shown by its first longest_path
// bytes, then "...".
struct ShownPath {
  int length;
  const char* text;
  const char* cut;  // "..." or ""
};
ShownPath shown_path(std::string_view path);

// Size limits are whole mebibytes, and messages and the guide say them so.
inline constexpr std::size_t mebibyte = std::size_t{1} << 20;

// How many characters of a line a message quotes.
inline constexpr std::size_t quoted_line_length = 80;
// The most bytes a quoted line takes: four for each character, escaped or
// UTF-8, and "..." after a line cut short.
inline constexpr std::size_t longest_quoted_line = 4 * quoted_line_length + 3;

// A line as a message quotes it: its first quoted_line_length characters
// (a cut falls at a UTF-8 character's end; a stray continuation byte counts
// as a character), then "..." when it has more. A control byte, which would
// end the message (NUL) or break its line, shows as an escape: NUL as \0,
// the others but tab as \xHH (\x1B for ESC, \x7F for DEL), each counted as
// one character. Backslashes show as they are.
std::string quoted_line(std::string_view line);
