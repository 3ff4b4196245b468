// What another process is doing, read from /proc: whether it sits waiting
// for input with nothing left unread. The tests wait for such states, which
// they can name exactly, instead of for a spell of quiet.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

namespace support {

// The descriptor of pid that is the same pipe (or file) as other's
// descriptor other_fd; nothing when pid holds none such.
std::optional<int> same_descriptor(pid_t pid, pid_t other, int other_fd);

// How many bytes wait unread in the pipe or FIFO that a process holds as
// descriptor fd; nothing when it is no pipe or cannot be read.
std::optional<std::size_t> unread_bytes(pid_t pid, int fd);

// Whether the process is blocked reading its descriptor fd, single-threaded
// as the engine and tee are, and that pipe holds nothing more.
bool waits_to_read(pid_t pid, int fd);

// How many bytes the process has read and written so far, all descriptors
// together (/proc's rchar and wchar); nothing when it cannot be read. Equal
// at two times, the process moved nothing in between.
std::optional<unsigned long long> bytes_moved(pid_t pid);

// Whether a Tcl/Tk shell has run all it was given: every thread blocked in
// a wait (the main thread in the event loop's, after its idle work, such as
// drawing, is done) and nothing unread on its standard input.
bool event_loop_waits(pid_t pid);

// A count that grows by one with each descriptor this process opens and
// falls back when it is closed (the entries of /proc/self/fd); equal before
// and after a call, the call left no descriptor open. 0 without /proc.
int open_descriptors();

}  // namespace support
