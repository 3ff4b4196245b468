#include "render/pixel_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
  long x1, y1, x2, y2;
  const char* pixels;  // "x,y " of every pixel, in row order
};

std::string lit(const std::vector<PixelRun>& runs) {
  std::string text;
  for (const PixelRun& run : runs) {
    for (int x = run.x; x < run.x + run.length; ++x) {
      text += std::to_string(x) + "," + std::to_string(run.y) + " ";
    }
  }
  return text;
}

// The pixels that Tk on Xvfb lights for line items 1 px wide between the
// same points (read off the screen): the left end in and the right one out,
// the upper end of an upright line in; pixels whose centres lie a hair
// inside the edge, such as 4,9 and 5,9 at 0.496 px from the first line's
// middle, lit both; a line of no length lights nothing.
TEST(PixelLine, LightsTheScreensPixels) {
  const Line rows[] = {
      {4, 13, 5, 5, "5,6 5,7 5,8 4,9 5,9 4,10 4,11 4,12 4,13 "},
      {5, 5, 4, 13, "5,6 5,7 5,8 4,9 5,9 4,10 4,11 4,12 4,13 "},
      {10, 11, 14, 8, "12,9 13,9 11,10 12,10 10,11 "},
      {20, 2, 33, 12,
       "20,2 21,3 22,3 22,4 23,4 24,5 25,6 26,6 26,7 27,7 27,8 28,8 29,9 "
       "30,10 31,10 31,11 32,11 "},
      {40, 20, 30, 23,
       "39,20 35,21 36,21 37,21 38,21 32,22 33,22 34,22 35,22 30,23 31,23 "},
      {10, 40, 11, 40, "10,40 "},
      {11, 40, 10, 40, "10,40 "},
      {10, 40, 10, 42, "10,40 10,41 "},
      {10, 42, 10, 40, "10,40 10,41 "},
      {5, 40, 5, 40, ""},
  };
  for (const Line& row : rows) {
    SCOPED_TRACE(std::to_string(row.x1) + "," + std::to_string(row.y1) + " " +
                 std::to_string(row.x2) + "," + std::to_string(row.y2));
    std::vector<PixelRun> runs;
    EXPECT_TRUE(pixel_line(row.x1, row.y1, row.x2, row.y2, 60, 60, runs));
    EXPECT_EQ(lit(runs), row.pixels);
  }
}

// The pixel the definition takes, tried alone: its centre less than half
// a pixel from the segment, strictly between the ends or on the left (or
// upper) end.
bool on_line(long x1, long y1, long x2, long y2, long x, long y) {
  const long dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
  const long along = (x - x1) * dx + (y - y1) * dy;
  const long across = (x - x1) * dy - (y - y1) * dx;
  if (length2 == 0 || 4 * across * across >= length2) return false;
  if (x == x1 && y == y1) return x1 < x2 || (x1 == x2 && y1 < y2);
  if (x == x2 && y == y2) return x2 < x1 || (x2 == x1 && y2 < y1);
  return along > 0 && along < length2;
}

// Row by row, the runs hold exactly the pixels of the picture that the
// definition takes, pixel by pixel, for every line between points in and
// around a small picture.
TEST(PixelLine, RunsHoldEveryPixelOfTheLineAndNoOther) {
  constexpr int width = 9, height = 7;
  int lines = 0;
  for (long x1 = -3; x1 <= 11; x1 += 2) {
    for (long y1 = -2; y1 <= 9; ++y1) {
      for (long x2 = -3; x2 <= 12; ++x2) {
        for (long y2 = -3; y2 <= 9; y2 += 3) {
          std::vector<PixelRun> runs;
          ASSERT_TRUE(pixel_line(x1, y1, x2, y2, width, height, runs));
          std::string want;
          for (long y = 0; y < height; ++y) {
            for (long x = 0; x < width; ++x) {
              if (on_line(x1, y1, x2, y2, x, y)) {
                want += std::to_string(x) + "," + std::to_string(y) + " ";
              }
            }
          }
          ASSERT_EQ(lit(runs), want)
              << x1 << "," << y1 << " " << x2 << "," << y2;
          ++lines;
        }
      }
    }
  }
  EXPECT_EQ(lines, 8 * 12 * 16 * 5);
}

// Only the pixels inside the picture are given, however far the line runs
// out of it; points beyond the exact reach give nothing and say so.
TEST(PixelLine, KeepsToThePictureAndItsReach) {
  std::vector<PixelRun> runs;
  EXPECT_TRUE(pixel_line(-5000, 2, 5000, 2, 4, 3, runs));
  EXPECT_EQ(lit(runs), "0,2 1,2 2,2 3,2 ");
  runs.clear();
  EXPECT_TRUE(pixel_line(-3, -3, 8000, 8003, 4, 4, runs));
  EXPECT_EQ(lit(runs), "0,0 1,1 2,2 3,3 ");
  runs.clear();
  EXPECT_TRUE(pixel_line(2, -50, 2, -40, 4, 4, runs));
  EXPECT_EQ(lit(runs), "");
  EXPECT_FALSE(pixel_line(0, 0, pixel_line_reach + 1, 0, 4, 4, runs));
  EXPECT_FALSE(pixel_line(0, -pixel_line_reach - 1, 0, 0, 4, 4, runs));
  EXPECT_EQ(lit(runs), "");
}

}  // namespace
