// Owning holders for C streams.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A buffered stream that is closed when its holder goes.
using FileStream = std::unique_ptr<std::FILE, FileCloser>;
