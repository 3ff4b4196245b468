// Room for the engine's few large blocks (its state, a surface, a picture's
// pixels): mapped straight from the system and asked to be backed by large
// pages, so that the first touch of a few megabytes costs a handful of page
// faults instead of a thousand, which dominate a short run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string_view>

// Zeroed; null when the system refuses.
void* allocate_large_block(std::size_t size) noexcept;
void free_large_block(void* block, std::size_t size) noexcept;

// A class whose objects are large takes its storage from large blocks.
struct LargeBlockStorage {
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept {
    free_large_block(block, size);
  }
};

// One large block, given back with its holder.
class LargeBlock {
 public:
  explicit LargeBlock(std::size_t size)
      : size_(size), data_(allocate_large_block(size)) {}
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock() { free_large_block(data_, size_); }

  // Null when the system refused the block.
  unsigned char* data() const { return static_cast<unsigned char*>(data_); }

 private:
  std::size_t size_;
  void* data_;
};

// Text written through a stream into one large block that grows in place,
// read back where it lies: a whole pass of a few megabytes, with no copy
// and few page faults.
class LargeText {
 public:
  LargeText();
  LargeText(const LargeText&) = delete;
  LargeText& operator=(const LargeText&) = delete;
  ~LargeText();

  // The stream that appends to the text; null when it cannot be opened.
  // Everything written is in text() once it is flushed.
  std::FILE* stream() { return stream_; }
  std::string_view text() const { return {block_, size_}; }

 private:
  static ssize_t append(void* text, const char* data, std::size_t size);
  bool grow(std::size_t least);

  char* block_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};
