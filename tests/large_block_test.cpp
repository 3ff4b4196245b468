// Large blocks and the text that grows in one.
#include "base/large_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Big : LargeBlockStorage {
  std::array<unsigned char, std::size_t{3} << 20> bytes{};
  int last = 7;
};

TEST(LargeBlock, ObjectsAreMadeAndInitialisedInOne) {
  auto big = std::make_unique<Big>();
  EXPECT_EQ(big->bytes.front(), 0);
  EXPECT_EQ(big->bytes.back(), 0);
  EXPECT_EQ(big->last, 7);
  big->bytes.back() = 1;  // the whole object is writable
}

TEST(LargeBlock, ABlockIsZeroedAndWritableToItsEnd) {
  const std::size_t size = (std::size_t{2} << 20) + 5;
  const LargeBlock block(size);
  ASSERT_NE(block.data(), nullptr);
  EXPECT_EQ(block.data()[0], 0);
  EXPECT_EQ(block.data()[size - 1], 0);
  block.data()[size - 1] = 9;
  EXPECT_EQ(block.data()[size - 1], 9);
}

// Far past its first block, the text keeps every byte in order.
TEST(LargeText, GrowsWithoutLosingWhatWasWritten) {
  LargeText text;
  ASSERT_NE(text.stream(), nullptr);
  EXPECT_EQ(text.text(), "");
  std::string expected;
  for (int line = 0; line < 600000; ++line) {
    const std::string item = "line " + std::to_string(line) + "\n";
    std::fputs(item.c_str(), text.stream());
    expected += item;
  }
  ASSERT_EQ(std::fflush(text.stream()), 0);
  ASSERT_GT(expected.size(), std::size_t{4} << 20);
  EXPECT_EQ(text.text(), expected);
}

}  // namespace
