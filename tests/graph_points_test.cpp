/*
 * Checks graph_points by writing point lists to a temporary file and comparing the Tk canvas
 * commands it produces. Each point becomes a red rectangle reaching 2 units either side of its
 * canvas position, and each pair of consecutive points is joined by a grey line, so a chain of n
 * points gives 2n−1 commands, starting with a marker. The table test pins the exact text for
 * mapping, zoom and count edge cases. The second test checks only the alternating shape and length
 * of a longer chain.
 */
#include "draw/graph_points.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/stream_capture.h"

namespace {

// Returns everything graph_points wrote; if no temporary file opens, it returns a text that no
// case expects, so the comparison fails.
std::string draw(std::span<const PlanePoint> points, int count, double cx,
                 double cy, double zoom) {
  FileStream out(std::tmpfile());
  if (!out) return "no temporary file";
  graph_points(points, count, CanvasMapping{cx, cy, zoom}, out.get(), "red",
               "grey");
  return contents(out.get());
}

struct ChainCase {
  const char* name;
  std::vector<PlanePoint> points;
  int count;
  double cx, cy, zoom;
  const char* expected;
};

// Canvas X is cx + zoom·x and Y is cy − zoom·y: for (1, 1) at zoom 30 that is 150 + 30 = 180 and
// 150 − 30 = 120, and the marker spans 178 to 182 and 118 to 122 whatever the zoom. The count is
// clamped to the list's length, and a count of zero or less, or an empty list, writes nothing.
const ChainCase chain_cases[] = {
    {"one point",
     {{1, 1}},
     1,
     150,
     150,
     30,
     ".canvas create rectangle 178.000000 118.000000 182.000000 122.000000 "
     "-fill red\n"},
    {"three points",
     {{0, 0}, {10, 0}, {10, 10}},
     3,
     0,
     0,
     1,
     ".canvas create rectangle -2.000000 -2.000000 2.000000 2.000000 "
     "-fill red\n"
     ".canvas create line 0.000000 0.000000 10.000000 0.000000 -fill grey\n"
     ".canvas create rectangle 8.000000 -2.000000 12.000000 2.000000 "
     "-fill red\n"
     ".canvas create line 10.000000 0.000000 10.000000 -10.000000 "
     "-fill grey\n"
     ".canvas create rectangle 8.000000 -12.000000 12.000000 -8.000000 "
     "-fill red\n"},
    {"zoom 0 puts everything at the centre",
     {{3, 4}, {-5, 6}},
     2,
     150,
     150,
     0,
     ".canvas create rectangle 148.000000 148.000000 152.000000 152.000000 "
     "-fill red\n"
     ".canvas create line 150.000000 150.000000 150.000000 150.000000 "
     "-fill grey\n"
     ".canvas create rectangle 148.000000 148.000000 152.000000 152.000000 "
     "-fill red\n"},
    {"negative zoom mirrors through the centre",
     {{1, 1}},
     1,
     150,
     150,
     -30,
     ".canvas create rectangle 118.000000 178.000000 122.000000 182.000000 "
     "-fill red\n"},
    {"markers keep their size when zoomed in",
     {{1, 1}},
     1,
     150,
     150,
     1000,
     ".canvas create rectangle 1148.000000 -852.000000 1152.000000 "
     "-848.000000 -fill red\n"},
    {"markers keep their size when zoomed out",
     {{1, 1}},
     1,
     150,
     150,
     0.001,
     ".canvas create rectangle 148.001000 147.999000 152.001000 151.999000 "
     "-fill red\n"},
    {"count limited to the list",
     {{1, 1}},
     5,
     150,
     150,
     30,
     ".canvas create rectangle 178.000000 118.000000 182.000000 122.000000 "
     "-fill red\n"},
    {"count 0", {{1, 1}}, 0, 150, 150, 30, ""},
    {"negative count", {{1, 1}}, -4, 150, 150, 30, ""},
    {"empty list", {}, 3, 150, 150, 30, ""},
};

TEST(GraphPoints, DrawsMarkersJoinedInChainOrder) {
  for (const auto& row : chain_cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(draw(row.points, row.count, row.cx, row.cy, row.zoom),
              row.expected);
  }
}

// Eight points give eight markers and seven joining lines, 15 commands in all, with even-numbered
// commands being markers.
TEST(GraphPoints, EightPointsAlternateAndEndWithAMarker) {
  std::array<PlanePoint, 8> points{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i] = {double(i), -double(i)};
  }
  const std::string text = draw(points, 8, 150, 150, 30);
  std::size_t start = 0, end, item = 0;
  while ((end = text.find('\n', start)) != std::string::npos) {
    const std::string line = text.substr(start, end - start);
    SCOPED_TRACE(line);
    if (item % 2 == 0) {
      EXPECT_TRUE(line.starts_with(".canvas create rectangle "));
      EXPECT_TRUE(line.ends_with(" -fill red"));
    } else {
      EXPECT_TRUE(line.starts_with(".canvas create line "));
      EXPECT_TRUE(line.ends_with(" -fill grey"));
    }
    ++item;
    start = end + 1;
  }
  EXPECT_EQ(item, 15u);
  // Start reaching the text's end shows that the output ends with a newline, with no unterminated
  // text after the last command.
  EXPECT_EQ(start, text.size());
}

}  // namespace
