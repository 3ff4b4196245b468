#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The folder part of path, with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string system_reason(int error) { return std::strerror(error); }

// The mode a new file gets: 0666 less the process's umask, which can only
// be read by setting it (and at once set back).
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself last: the folder's entry flushed too. A folder
// that cannot be opened or flushed does not undo the save.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool AtomicFile::open(const char* path, std::string& reason) {
  discard();
  target_ = path;
  error_ = 0;
  if (target_.empty() || target_.back() == '/') {
    reason = system_reason(EISDIR);
    return false;
  }
  // A hidden name in the same folder, so that the rename stays on one file
  // system; mkstemp creates it with O_EXCL.
  std::string name = folder_of(target_) + ".vistrel3d-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = system_reason(errno);
    return false;
  }
  fd_ = fd;
  temporary_ = std::move(name);
  return true;
}

bool AtomicFile::write(const void* data, std::size_t size,
                       std::string& reason) {
  if (error_ == 0 && fd_ < 0) error_ = EBADF;
  const char* bytes = static_cast<const char*>(data);
  while (error_ == 0 && size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  if (error_ != 0) reason = system_reason(error_);
  return error_ == 0;
}

bool AtomicFile::commit(std::string& reason) {
  if (error_ == 0 && fd_ < 0) error_ = EBADF;
  if (error_ == 0) {
    // An existing file keeps its permissions; a new one gets the usual.
    struct stat old {};
    const mode_t mode =
        ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)
            ? (old.st_mode & 07777)
            : new_file_mode();
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) error_ = errno;
  }
  if (error_ == 0) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) error_ = errno;
  }
  if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
  }
  if (error_ != 0) {
    reason = system_reason(error_);
    discard();
    return false;
  }
  temporary_.clear();
  sync_folder(folder_of(target_));
  return true;
}
