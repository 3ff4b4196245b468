#include "segment_chainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes down what reaches the canvas, one text per item.
class RecordingSink : public ItemSink {
 public:
  void line(std::string_view colour, std::span<const double> points) override {
    std::ostringstream text;
    text << "line " << colour;
    for (double p : points) text << ' ' << p;
    items.push_back(text.str());
  }
  void rectangle(std::string_view colour,
                 const std::array<double, 4>& coords) override {
    std::ostringstream text;
    text << "rectangle " << colour;
    for (double p : coords) text << ' ' << p;
    items.push_back(text.str());
  }
  void segments(std::span<const double> coords,
                std::span<const ColourRun> runs) override {
    std::ostringstream text;
    text << "segments";
    for (const ColourRun& run : runs)
      text << ' ' << run.colour << ':' << run.count;
    for (double p : coords) text << ' ' << p;
    items.push_back(text.str());
  }
  std::vector<std::string> items;
};

ItemLine line(const char* colour, double x1, double y1, double x2, double y2) {
  return {ItemKind::line, {x1, y1, x2, y2}, colour};
}

ItemLine rectangle(const char* colour, double x1, double y1, double x2,
                   double y2) {
  return {ItemKind::rectangle, {x1, y1, x2, y2}, colour};
}

std::vector<std::string> chained(const std::vector<ItemLine>& input) {
  RecordingSink sink;
  SegmentChainer chainer(sink);
  for (const ItemLine& item : input) chainer.add(item);
  chainer.flush();
  EXPECT_FALSE(chainer.holding());
  return sink.items;
}

struct ChainCase {
  const char* name;
  std::vector<ItemLine> input;
  std::vector<std::string> items;
};

TEST(SegmentChainerTest, JoinsSegmentsOfARunEndToStart) {
  const ChainCase rows[] = {
      {"nothing", {}, {}},
      {"one segment", {line("blue", 0, 0, 1, 1)}, {"line blue 0 0 1 1"}},
      {"a path",
       {line("blue", 0, 0, 1, 1), line("blue", 1, 1, 2, 0),
        line("blue", 2, 0, 3, 3)},
       {"line blue 0 0 1 1 2 0 3 3"}},
      {"two rows interleaved, as the mesh comes",
       {line("blue", 0, 0, 1, 0), line("blue", 0, 0, 0, 1),
        line("blue", 1, 0, 2, 0), line("blue", 0, 1, 0, 2)},
       {"line blue 0 0 1 0 2 0", "line blue 0 0 0 1 0 2"}},
      {"a gap starts a new chain",
       {line("blue", 0, 0, 1, 1), line("blue", 5, 5, 6, 6),
        line("blue", 6, 6, 7, 7)},
       {"line blue 0 0 1 1", "line blue 5 5 6 6 7 7"}},
      {"a segment that ends where a chain starts does not join it",
       {line("blue", 1, 1, 2, 2), line("blue", 0, 0, 1, 1)},
       {"line blue 1 1 2 2", "line blue 0 0 1 1"}},
      {"a reversed segment does not join",
       {line("blue", 0, 0, 1, 1), line("blue", 2, 2, 1, 1)},
       {"line blue 0 0 1 1", "line blue 2 2 1 1"}},
      {"negative zero is not zero as written",
       {line("blue", 0, 0, 1, 0.0), line("blue", 1, -0.0, 2, 0)},
       {"line blue 0 0 1 0", "line blue 1 -0 2 0"}},
      {"a colour change keeps the written order",
       {line("blue", 0, 0, 1, 1), line("red", 1, 1, 2, 2),
        line("blue", 2, 2, 3, 3), line("blue", 3, 3, 4, 4)},
       {"line blue 0 0 1 1", "line red 1 1 2 2", "line blue 2 2 3 3 4 4"}},
      {"two colours far apart, as a mesh coloured by height comes",
       {line("red", 0, 0, 1, 0), line("blue", 10, 0, 10, 1),
        line("red", 1, 0, 2, 0), line("blue", 10, 1, 10, 2)},
       {"line red 0 0 1 0 2 0", "line blue 10 0 10 1 10 2"}},
      {"no join under a later line of another colour that comes near",
       {line("red", 0, 0, 1, 0), line("blue", 3, -1, 3, 1),
        line("red", 1, 0, 2, 0)},
       {"line red 0 0 1 0", "line blue 3 -1 3 1", "line red 1 0 2 0"}},
      {"a later line of the same colour does not stop a join",
       {line("red", 0, 0, 1, 0), line("red", 1, -1, 1, 1),
        line("red", 1, 0, 2, 0)},
       {"line red 0 0 1 0 2 0", "line red 1 -1 1 1"}},
      {"colours are compared whole",
       {line("blue", 0, 0, 1, 1), line("blue2", 1, 1, 2, 2)},
       {"line blue 0 0 1 1", "line blue2 1 1 2 2"}},
      {"markers and lines of the point chain keep their order",
       {rectangle("red", -2, -2, 2, 2), line("grey", 0, 0, 5, 5),
        rectangle("red", 3, 3, 7, 7), line("grey", 5, 5, 9, 9),
        rectangle("red", 7, 7, 11, 11)},
       {"rectangle red -2 -2 2 2", "line grey 0 0 5 5", "rectangle red 3 3 7 7",
        "line grey 5 5 9 9", "rectangle red 7 7 11 11"}},
      {"a rectangle of the run's colour still ends the run",
       {line("red", 0, 0, 1, 1), rectangle("red", 0, 0, 4, 4),
        line("red", 1, 1, 2, 2)},
       {"line red 0 0 1 1", "rectangle red 0 0 4 4", "line red 1 1 2 2"}},
  };
  for (const ChainCase& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(chained(row.input), row.items);
  }
}

// A chain is tried for a new segment only while it is among the few grown
// last; older chains are left as they are.
TEST(SegmentChainerTest, TriesOnlyTheChainsGrownLast) {
  std::vector<ItemLine> input;
  const int chains = SegmentChainer::tried_chains + 1;
  for (int c = 0; c < chains; ++c) input.push_back(line("blue", c, 0, c, 1));
  // The first chain is no longer among those tried; the last one is.
  input.push_back(line("blue", 0, 1, 0, 2));
  input.push_back(line("blue", chains - 1, 1, chains - 1, 2));
  const auto items = chained(input);
  ASSERT_EQ(items.size(), static_cast<std::size_t>(chains + 1));
  EXPECT_EQ(items.front(), "line blue 0 0 0 1");
  EXPECT_EQ(items[static_cast<std::size_t>(chains - 1)],
            "line blue 4 0 4 1 4 2");
  EXPECT_EQ(items.back(), "line blue 0 1 0 2");
}

// A chain that many chains began after is no longer joined: each join
// looks at all of them.
TEST(SegmentChainerTest, JoinsLookPastOnlySoManyLaterChains) {
  std::vector<ItemLine> input{line("red", 0, 0, 1, 0)};
  const int joins = SegmentChainer::looked_past + 1;
  for (int k = 1; k <= joins; ++k) {
    // A chain of its own, far from the red one, then a red join.
    input.push_back(line("blue", k, 100, k, 101));
    input.push_back(line("red", k, 0, k + 1, 0));
  }
  const auto items = chained(input);
  ASSERT_EQ(items.size(), static_cast<std::size_t>(joins + 2));
  // The first red segment and looked_past joins: two numbers a point.
  const auto red_numbers =
      std::count(items[0].begin(), items[0].end(), ' ') - 1;
  EXPECT_EQ(red_numbers, 2 * (SegmentChainer::looked_past + 2));
  EXPECT_EQ(items.back(), "line red 65 0 66 0");
}

TEST(SegmentChainerTest, ChainsStopGrowingAtTheirLimit) {
  std::vector<ItemLine> input;
  const int segments = SegmentChainer::max_segments * 2 + 1;
  for (int i = 0; i < segments; ++i)
    input.push_back(line("blue", i, 0, i + 1, 0));
  const auto items = chained(input);
  ASSERT_EQ(items.size(), 3u);
  // Each piece begins where the one before ended, so none is lost.
  EXPECT_TRUE(items[1].starts_with("line blue 1024 0 1025 0"));
  EXPECT_EQ(items[2], "line blue 2048 0 2049 0");
}

// The mesh as the engine writes it: rows of the x-line and y-line grids,
// their segments interleaved. Each row becomes one item.
TEST(SegmentChainerTest, AMeshBecomesOneItemPerRow) {
  for (int n : {2, 10, 100}) {
    SCOPED_TRACE(n);
    std::vector<ItemLine> input;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        input.push_back(line("blue", j, i + 0.5, j + 1, i + 0.5));
        input.push_back(line("blue", i + 0.25, j, i + 0.25, j + 1));
      }
    }
    RecordingSink sink;
    SegmentChainer chainer(sink);
    for (const ItemLine& item : input) chainer.add(item);
    EXPECT_TRUE(chainer.holding());
    EXPECT_TRUE(sink.items.empty()) << "items made before the run ended";
    chainer.flush();
    ASSERT_EQ(sink.items.size(), static_cast<std::size_t>(2 * n));
    for (const std::string& item : sink.items) {
      const auto numbers = std::count(item.begin(), item.end(), ' ') - 1;
      EXPECT_EQ(numbers, 2 * n) << item;
    }
  }
}

}  // namespace

// A mesh whose colour changes at every segment: past so many chains, they
// become one item of segments with the colour of each run of them, in the
// order written, every segment once.
TEST(SegmentChainerTest, ManyShortChainsBecomeOneItemInOrder) {
  const char* colours[] = {"red", "green", "blue"};
  for (int n : {10, 100}) {
    SCOPED_TRACE(n);
    std::vector<ItemLine> input;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        input.push_back(line(colours[(j / 2) % 3], j, i, j + 1, i));
      }
    }
    const std::vector<std::string> items = chained(input);
    // Two segments of a colour join, so a row is about n / 2 chains.
    if (n == 10) {
      EXPECT_EQ(items.size(), 50u);
      EXPECT_EQ(items[0], "line red 0 0 1 0 2 0");
      continue;
    }
    ASSERT_EQ(items.size(), 1u);
    std::ostringstream expected;
    expected << "segments";
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j + 1 < n; j += 2) {
        expected << ' ' << colours[(j / 2) % 3] << ':' << (j + 2 < n ? 2 : 1);
      }
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j + 1 < n; ++j) {
        expected << ' ' << j << ' ' << i << ' ' << j + 1 << ' ' << i;
      }
    }
    EXPECT_EQ(items[0], expected.str());
  }
}
