/*
 * Finds the files that ship beside the engine. It reads the running binary's path through
 * /proc/self/exe, cuts off the file name, and tests paths relative to that folder with access.
 * find_default_shell wants an executable vistrel3d-wish there, while find_shipped_data tries
 * data/NAME, then ../share/vistrel3d/NAME. Any path that would not fit in PATH_MAX counts as not
 * found.
 */
#include "engine/shipped_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The folder that holds the running binary, without a trailing slash.
bool binary_folder(PathBuffer& folder) {
  // readlink writes no terminator, so one byte is held back for it.
  const ssize_t length =
      readlink("/proc/self/exe", folder.data(), folder.size() - 1);
  if (length <= 0) return false;
  folder[static_cast<std::size_t>(length)] = '\0';
  char* slash = std::strrchr(folder.data(), '/');
  if (slash == nullptr) return false;
  *slash = '\0';
  return true;
}

// Sets path to folder/relative when that names a readable file.
bool readable_beside(const PathBuffer& folder, const char* relative,
                     PathBuffer& path, int mode) {
  const int written =
      std::snprintf(path.data(), path.size(), "%s/%s", folder.data(), relative);
  // snprintf returns the full length it wanted, so a count at or over the buffer size means the
  // path was cut short and is rejected.
  return written > 0 && static_cast<std::size_t>(written) < path.size() &&
         access(path.data(), mode) == 0;
}

}  // namespace

bool find_default_shell(PathBuffer& path) {
  PathBuffer folder;
  return binary_folder(folder) &&
         readable_beside(folder, "vistrel3d-wish", path, X_OK);
}

bool find_shipped_data(const char* name, PathBuffer& path) {
  PathBuffer folder;
  if (!binary_folder(folder)) return false;
  PathBuffer relative;
  // The build tree's data/ is tried first, so a run from the build finds its own copies before
  // installed ones.
  for (const char* place : {"data", "../share/vistrel3d"}) {
    const int written =
        std::snprintf(relative.data(), relative.size(), "%s/%s", place, name);
    if (written > 0 && static_cast<std::size_t>(written) < relative.size() &&
        readable_beside(folder, relative.data(), path, R_OK)) {
      return true;
    }
  }
  return false;
}
