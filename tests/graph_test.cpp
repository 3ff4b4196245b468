/*
 * Checks graph, which writes one Tk canvas line command for each segment between neighbouring
 * points in a row of the two projected grids. Row i of the x-line grid is written before row i of
 * the y-line grid. The tests fill heap-held grids with known points and check four things: the
 * canvas mapping, this interleaving order, the segment count for a grid size, and that segments
 * with a non-finite end are dropped.
 */
#include "draw/graph.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/stream_capture.h"

namespace {

// Splits at each newline; any tail with no newline after it is dropped.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Two projected grids are too large for a test's stack.
struct Projected {
  ProjectedGrid x{}, y{};
};

// As with the points, a missing temporary file yields a text no case expects, so the comparison
// fails.
std::string draw(const Projected& grids, const CanvasMapping& canvas, int side,
                 const char* colour) {
  FileStream out(std::tmpfile());
  if (!out) return "no temporary file";
  graph(grids.x, grids.y, canvas, GridSize(side), out.get(), colour);
  return contents(out.get());
}

struct MappingCase {
  CanvasMapping mapping;  // centre x, centre y, zoom
  PlanePoint point;
  const char* canvas;  // "X Y" of the point
};

// Zoom 0 collapses any point onto the centre and a negative zoom mirrors it through the centre.
// The last row shows that large values print in fixed notation: 100 + 1e6·2e7 = 20000000000100.
constexpr MappingCase mapping_cases[] = {
    {{150, 150, 30}, {1, 1}, "180.000000 120.000000"},
    {{150, 150, 30}, {0, 0}, "150.000000 150.000000"},
    {{150, 150, 0}, {5, -7}, "150.000000 150.000000"},
    {{150, 150, -30}, {1, 1}, "120.000000 180.000000"},
    {{0, 0, 2.5}, {-5, 5}, "-12.500000 -12.500000"},
    {{100, 100, 1e6},
     {2e7, -2e7},
     "20000000000100.000000 20000000000100.000000"},
};

TEST(Graph, MapsProjectedPointsOntoTheCanvas) {
  for (const auto& row : mapping_cases) {
    SCOPED_TRACE(row.canvas);
    auto grids = std::make_unique<Projected>();
    // With every entry at one point, side 2 gives one zero-length segment per row, two rows per
    // grid, hence four equal commands.
    for (auto* grid : {&grids->x, &grids->y}) {
      for (auto& r : *grid) r.fill(row.point);
    }
    const std::string item = std::string(".canvas create line ") + row.canvas +
                             " " + row.canvas + " -fill blue\n";
    EXPECT_EQ(draw(*grids, row.mapping, 2, "blue"), item + item + item + item);
  }
}

// Rows of the x-line grid at u = 100 + 10i + j, v = 0; of the y-line grid at
// u = 200 + 10i + j, v = 1.
std::unique_ptr<Projected> numbered_grids() {
  auto grids = std::make_unique<Projected>();
  for (int i = 0; i < grid_side; ++i) {
    for (int j = 0; j < grid_side; ++j) {
      grids->x[i][j] = {100.0 + 10 * i + j, 0};
      grids->y[i][j] = {200.0 + 10 * i + j, 1};
    }
  }
  return grids;
}

TEST(Graph, InterleavesXAndYSegmentsRowByRow) {
  const auto grids = numbered_grids();
  // Side 2 leaves one segment per row, column 0 to column 1; v = 1 maps to Y = −1 at zoom 1, and
  // the colour's semicolon is written escaped with a backslash.
  EXPECT_EQ(draw(*grids, {0, 0, 1}, 2, "a;b"),
            ".canvas create line 100.000000 0.000000 101.000000 0.000000 "
            "-fill a\\;b\n"
            ".canvas create line 200.000000 -1.000000 201.000000 -1.000000 "
            "-fill a\\;b\n"
            ".canvas create line 110.000000 0.000000 111.000000 0.000000 "
            "-fill a\\;b\n"
            ".canvas create line 210.000000 -1.000000 211.000000 -1.000000 "
            "-fill a\\;b\n");
}

struct CountCase {
  int side;
  std::size_t items;
};

// Grid sizes as they come; their bounds are the grid size's own.
constexpr CountCase count_cases[] = {
    {0, 0}, {1, 0}, {2, 4}, {3, 12}, {grid_side, 19800},
};

// A side of s gives 2·s·(s−1) segments, since each grid has s rows of s−1 neighbour pairs: for
// side 3 that is 2·3·2 = 12, and sides 0 and 1 give none.
TEST(Graph, WritesTwoSegmentsPerNeighbourPairInTheColour) {
  const auto grids = numbered_grids();
  for (const auto& row : count_cases) {
    SCOPED_TRACE(testing::Message() << "side " << row.side);
    const auto lines = lines_of(draw(*grids, {150, 150, 30}, row.side, "blue"));
    EXPECT_EQ(lines.size(), row.items);
    for (const auto& line : lines) {
      ASSERT_TRUE(line.starts_with(".canvas create line ")) << line;
      ASSERT_TRUE(line.ends_with(" -fill blue")) << line;
    }
  }
}

TEST(Graph, LeavesOutOnlySegmentsWithANonFiniteEnd) {
  auto grids = numbered_grids();
  grids->x[1][1].v = std::numeric_limits<double>::quiet_NaN();
  grids->y[2][0].u = std::numeric_limits<double>::infinity();
  const auto lines = lines_of(draw(*grids, {0, 0, 1}, 3, "blue"));
  // Of 12 segments, x row 1 loses both, y row 2 its first.
  EXPECT_EQ(lines.size(), 9u);
  // No "nan" or "inf" text shows that no non-finite coordinate reached a written command.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  }
}

}  // namespace
