// Reading back what a module wrote to a real FILE stream.
#pragma once

#include <cstdio>
#include <string>

#include "base/file_stream.h"

// Everything written into f so far.
inline std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  return text;
}
