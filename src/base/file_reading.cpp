#include "base/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

namespace {

OpenedFile failed_opening(int error) {
  OpenedFile opened;
  opened.found = Opening::failed;
  opened.error = error;
  return opened;
}

}  // namespace

OpenedFile open_for_reading(const char* path) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer, and some
  // devices wait too; O_NOCTTY keeps a terminal from becoming ours.
  FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return failed_opening(errno);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) return failed_opening(errno);
  OpenedFile opened;
  if (S_ISDIR(status.st_mode)) {
    opened.found = Opening::folder;
    return opened;
  }
  if (!S_ISREG(status.st_mode)) {
    opened.found = Opening::not_a_file;
    return opened;
  }
  // A file's reads block as they always do, and never fail with EAGAIN.
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return failed_opening(errno);
  }
  opened.found = Opening::file;
  opened.size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
  opened.descriptor = std::move(fd);
  return opened;
}

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(byte_order_mark)) {
    text.remove_prefix(byte_order_mark.size());
  }
  return text;
}

ShownPath shown_path(std::string_view path) {
  const bool cut = path.size() > longest_path;
  return {static_cast<int>(std::min(path.size(), longest_path)), path.data(),
          cut ? "..." : ""};
}

namespace {

// Appends c as a message shows it: control bytes escaped, the rest as is.
void append_shown(std::string& shown, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == 0) {
    shown += "\\0";
  } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    const std::array<char, 4> escape{'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    shown.append(escape.data(), escape.size());
  } else {
    shown += c;
  }
}

// How many continuation bytes a UTF-8 sequence that begins with byte takes.
int continuations_after(unsigned char byte) {
  if ((byte & 0xE0) == 0xC0) return 1;
  if ((byte & 0xF0) == 0xE0) return 2;
  if ((byte & 0xF8) == 0xF0) return 3;
  return 0;
}

}  // namespace

std::string quoted_line(std::string_view line) {
  std::string quoted;
  std::size_t characters = 0;
  // Continuation bytes the character being quoted may still take: a stray
  // one is a character of its own, so that no character runs past 4 bytes.
  int awaited = 0;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80 && awaited > 0) {
      --awaited;
    } else {
      if (characters++ == quoted_line_length) return quoted + "...";
      awaited = continuations_after(byte);
    }
    append_shown(quoted, c);
  }
  return quoted;
}
