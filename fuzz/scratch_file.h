// The file a file-reading fuzz target hands its reader: made once per
// process, rewritten with every input; beside it, a symbolic link to it and
// a named pipe that no one writes to, which the reader must refuse without
// waiting.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class ScratchFile {
 public:
  // A new file in $TMPDIR (else /tmp) whose name begins with stem.
  explicit ScratchFile(const char* stem) {
    const char* folder = std::getenv("TMPDIR");
    std::snprintf(path_.data(), path_.size(), "%s/%s.XXXXXX",
                  folder != nullptr && *folder != '\0' ? folder : "/tmp", stem);
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    std::snprintf(link_.data(), link_.size(), "%s.link", path_.data());
    std::snprintf(fifo_.data(), fifo_.size(), "%s.fifo", path_.data());
    if (symlink(path_.data(), link_.data()) != 0 ||
        mkfifo(fifo_.data(), 0600) != 0) {
      std::perror("symlink or mkfifo");
      std::abort();
    }
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    unlink(fifo_.data());
    unlink(link_.data());
    unlink(path_.data());
    close(fd_);
  }

  // Cut to size after writing: truncating to zero first makes ext4 push the
  // old blocks to disk, which slows every run down a hundredfold.
  void rewrite(const std::uint8_t* data, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n =
          pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) std::abort();
  }

  const char* path() const { return path_.data(); }
  // The path of a symbolic link to the file.
  const char* link_path() const { return link_.data(); }
  // The path of the named pipe.
  const char* fifo_path() const { return fifo_.data(); }
  // The file's own path or its link's, as the input's size is even or odd.
  const char* path_for(std::size_t size) const {
    return size % 2 == 0 ? path() : link_path();
  }

 private:
  std::array<char, 4096> path_{};
  std::array<char, 4096 + 8> link_{};
  std::array<char, 4096 + 8> fifo_{};
  int fd_ = -1;
};
