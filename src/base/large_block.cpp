/*
 * Hands out large zero-filled blocks straight from anonymous mappings, rounded up to whole 2 MiB
 * pages and advised to use large pages; under the address sanitizer they come from calloc instead.
 * LargeText is a write-only stdio stream, made with fopencookie, whose bytes land in one mapping
 * that grows in place or moves by mremap.
 */
#include "base/large_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VISTREL_CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VISTREL_CHECKED_HEAP 1
#endif
#endif

namespace {

// Under the address sanitizer, blocks come from its heap, which fences
// each block's end; a mapping has no fence.
#ifdef VISTREL_CHECKED_HEAP
constexpr bool checked_heap = true;
#else
constexpr bool checked_heap = false;
#endif

// The large page size of x86-64 and ARM64 kernels; elsewhere the advice
// is simply not taken.
constexpr std::size_t large_page = std::size_t{2} << 20;

std::size_t mapped_size(std::size_t size) {
  // Rounds up to whole large pages: 3 MiB gives 4 MiB, 2 MiB stays 2 MiB.
  return (size + large_page - 1) / large_page * large_page;
}

void advise_large_pages(void* block, std::size_t length) {
#ifdef MADV_HUGEPAGE
  // Only advice: a kernel without large pages maps small ones.
  madvise(block, length, MADV_HUGEPAGE);
#endif
}

}  // namespace

void* allocate_large_block(std::size_t size) noexcept {
  // calloc gives the zeroed bytes that a fresh anonymous mapping has.
  if constexpr (checked_heap) return std::calloc(1, size);
  const std::size_t length = mapped_size(size);
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  advise_large_pages(block, length);
  return block;
}

void* LargeBlockStorage::operator new(std::size_t size) {
  void* block = allocate_large_block(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// size must be the one given to allocate_large_block, so that mapped_size finds the same mapped
// length.
void free_large_block(void* block, std::size_t size) noexcept {
  if constexpr (checked_heap) {
    std::free(block);
  } else if (block != nullptr) {
    munmap(block, mapped_size(size));
  }
}

LargeText::LargeText() {
  // One large page to start; if it cannot be mapped, stream_ stays null.
  if (!grow(large_page)) return;
  const cookie_io_functions_t functions{nullptr, &LargeText::append, nullptr,
                                        nullptr};
  stream_ = fopencookie(this, "w", functions);
}

LargeText::~LargeText() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (block_ != nullptr) munmap(block_, capacity_);
}

ssize_t LargeText::append(void* cookie, const char* data, std::size_t size) {
  auto& text = *static_cast<LargeText*>(cookie);
  // Grows only when the space left cannot take this write; -1 makes stdio report a write error.
  if (text.capacity_ - text.size_ < size && !text.grow(text.size_ + size)) {
    return -1;
  }
  std::memcpy(text.block_ + text.size_, data, size);
  text.size_ += size;
  return static_cast<ssize_t>(size);
}

// Moves the pages rather than copying them.
bool LargeText::grow(std::size_t least) {
  // At least doubles: a 2 MiB block that must hold 2.5 MiB becomes max(2.5, 4) = 4 MiB.
  const std::size_t length = mapped_size(std::max(least, 2 * capacity_));
  void* block = block_ == nullptr
                    ? mmap(nullptr, length, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                    : mremap(block_, capacity_, length, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) return false;
  advise_large_pages(block, length);
  block_ = static_cast<char*>(block);
  capacity_ = length;
  return true;
}
