// Starting the GUI shell as a child process joined by two pipes.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "base/file_stream.h"

// Runs shell_name (searched along PATH when it has no slash) with its own
// name as the only argument, its standard input and output piped to the
// engine. Fills read_stream (the shell's output) and write_stream (its
// input) and returns the child's pid. On a pipe or fork failure it prints
// "pipe: ..." or "fork: ..." and exits with status -1; a shell that cannot
// be run prints "NAME: ..." from the child, which exits with status -1.
pid_t child(const char* shell_name, FileStream& read_stream,
            FileStream& write_stream);

// Room for a whole redraw at the largest resolution (about 1.5 MB of items),
// so that every pass leaves in one write.
inline constexpr std::size_t write_buffer_size = 2 << 20;

// Gives the stream a buffer of write_buffer_size, large enough that a whole
// pass leaves in one write: the one in `buffer`, made there first if it is
// not there yet. The buffer must outlive the stream.
void use_write_buffer(std::FILE* stream, std::unique_ptr<char[]>& buffer);

// The same, with the buffer kept by the stream's holder.
inline void give_write_buffer(FileStream& stream) {
  use_write_buffer(stream.get(), stream.get_deleter().buffer);
}
