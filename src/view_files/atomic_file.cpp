#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Owns a descriptor; closes it unless released.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  // Closes now, reporting the error that a late write may surface there.
  int close_now() {
    const int result = close(fd);
    fd = -1;
    return result;
  }
};

// The folder part of path, "." when it has none.
std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// The permissions a new file gets: 0666 less the process's umask.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t wrote = write(fd, data.data(), data.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

int write_atomically(const char* path, std::string_view data) {
  const std::string_view name(path);
  if (name.empty()) return ENOENT;
  struct stat existing {};
  const bool exists = stat(path, &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return EISDIR;
  const mode_t mode = exists ? (existing.st_mode & 07777) : new_file_mode();

  const std::string folder = folder_of(name);
  std::string temporary = folder + "/.vistrel3d-XXXXXX";
  Descriptor out(mkostemp(temporary.data(), O_CLOEXEC));
  if (out.fd < 0) return errno;
  int error = 0;
  if (!write_all(out.fd, data) || fchmod(out.fd, mode) != 0 ||
      fsync(out.fd) != 0) {
    error = errno;
  }
  if (out.close_now() != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return error;
  }
  // The rename itself reaches the disk with the folder.
  Descriptor directory(
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd >= 0) fsync(directory.fd);
  return 0;
}
