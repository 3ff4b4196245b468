// A file the user names, written atomically: the bytes go to a new file
// beside the target (created exclusively), which is flushed to the disk and
// then renamed over the target. A failure at any step leaves the target as
// it was and no file behind. A symbolic link is saved through: the file it
// leads to is the target, and the link stays.
#pragma once

#include <string>

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~AtomicFile();

  // Follows path's links to the target and creates the temporary file in
  // the target's folder. False with the system's reason (such as "No such
  // file or directory"), also for a target that exists and that this user
  // may not write ("Permission denied"): the save must not replace it.
  bool open(const char* path, std::string& reason);

  // Writes all of data; false with the reason. A later commit fails too.
  bool write(const void* data, std::size_t size, std::string& reason);

  // Flushes the file to the disk, gives it the target's permissions (those
  // of the file it replaces, else 0666 less the umask) and renames it over
  // the target. False with the reason, the temporary file removed.
  bool commit(std::string& reason);

 private:
  void discard();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;  // the first write's failure, kept for commit
};
