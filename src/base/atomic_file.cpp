#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The folder part of path, with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string system_reason(int error) { return std::strerror(error); }

// The longest chain of links followed, as the system's own path lookup.
constexpr int most_links = 40;

// Turns path into the file that its chain of symbolic links leads to, so
// that a save replaces that file and keeps the links. A name that is no
// link, or that does not exist (the end of a dangling link, a file to be
// made), is the file itself. 0, or why the chain cannot be followed.
int follow_links(std::string& path) {
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return 0;
    }
    if (links == most_links) return ELOOP;
    std::array<char, PATH_MAX> text{};
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == text.size()) return ENAMETOOLONG;
    const std::string next(text.data(), static_cast<std::size_t>(length));
    // A relative link is read from the folder that holds it.
    path = !next.empty() && next.front() == '/' ? next : folder_of(path) + next;
  }
}

// 0 when the user may write the target or it does not exist yet; else the
// system's reason. The folder's permission alone would let the rename
// replace a file that the user may not write (one read-only, or another
// user's), which a save must refuse as writing into it would be refused.
int refusal_of(const std::string& target) {
  if (::access(target.c_str(), W_OK) == 0 || errno == ENOENT) return 0;
  return errno;
}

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
  int error = follow_links(target_);
  if (error == 0 && (target_.empty() || target_.back() == '/')) error = EISDIR;
  if (error == 0) error = refusal_of(target_);
  if (error != 0) {
    reason = system_reason(error);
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
