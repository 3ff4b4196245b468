// Reads arbitrary file contents as a point data file. Besides the sanitizers,
// every input checks the reader's contract: a result of 0 or -1; on success
// one point per line, however long; on failure a terminated message that
// names the file, and an unchanged count.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "geometry.h"
#include "get_points.h"

namespace {

// The file the reader is given: made once per process, rewritten per input.
class ScratchFile {
 public:
  ScratchFile() {
    const char* folder = std::getenv("TMPDIR");
    std::snprintf(path_.data(), path_.size(), "%s/fuzz_get_points.XXXXXX",
                  folder != nullptr && *folder != '\0' ? folder : "/tmp");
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

// The lines of the file, the last one counted without its newline too.
std::size_t line_count(const std::uint8_t* data, std::size_t size) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  return lines + (size > 0 && data[size - 1] != '\n' ? 1 : 0);
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "get_points: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ScratchFile file;
  file.rewrite(data, size);

  constexpr int untouched = -7;
  std::array<SamplePoint, point_capacity> points{};
  int count = untouched;
  std::array<char, message_capacity> message;
  message.fill('#');

  const int result = get_points(file.path(), points, count, message);
  if (result == 0) {
    if (count < 0 ||
        static_cast<std::size_t>(count) != line_count(data, size)) {
      fail("count is not the number of lines");
    }
  } else if (result == -1) {
    if (count != untouched) fail("count changed on failure");
    const void* end = std::memchr(message.data(), '\0', message.size());
    if (end == nullptr) fail("message not terminated");
    const std::string_view text(message.data());
    const std::string named = std::string("\"") + file.path() + "\"";
    if (!text.starts_with("Error ") || text.find(named) == std::string::npos) {
      fail("message form");
    }
  } else {
    fail("result neither 0 nor -1");
  }
  return 0;
}
