// The file a file-reading fuzz target hands its reader: made once per
// process, rewritten with every input.
#pragma once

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
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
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

 private:
  std::array<char, 4096> path_{};
  int fd_ = -1;
};
