// Owning holders for C streams and the lines read from them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

// Closes the stream and only then frees the buffer, if any, that the stream
// was given to write through.
struct FileCloser {
  std::unique_ptr<char[]> buffer;
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A buffered stream that is closed when its holder goes.
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

// The storage getline() grows to hold a whole line; released with its holder.
struct LineStorage {
  char* data = nullptr;
  std::size_t capacity = 0;

  LineStorage() = default;
  LineStorage(const LineStorage&) = delete;
  LineStorage& operator=(const LineStorage&) = delete;
  ~LineStorage() { std::free(data); }
};
