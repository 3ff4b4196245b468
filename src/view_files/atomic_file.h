// Replacing a file the user names so that a reader never sees half of it.
#pragma once

#include <string_view>

// Writes data into a temporary file in path's folder, flushes it to disk and
// renames it to path; an existing file keeps its permissions, a new one gets
// those that the umask leaves of 0666. Returns 0, or the errno of the step
// that failed (EISDIR when path is a folder), and then leaves no file behind
// and path as it was.
int write_atomically(const char* path, std::string_view data);
