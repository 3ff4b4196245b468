#include "render/draw_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct SurfaceCloser {
  void operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
  }
};
struct ContextCloser {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// A picture drawn on pixels, with or without smooth edges.
class Drawn {
 public:
  Drawn(const Picture& picture, bool antialias = false)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width,
                                            picture.height)) {
    const std::unique_ptr<cairo_t, ContextCloser> cr(
        cairo_create(surface_.get()));
    ok = draw_picture(cr.get(), picture, {true, antialias}, error);
    cairo_surface_flush(surface_.get());
  }

  // The pixel's colour as 0xRRGGBB.
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return pixel & 0xffffff;
  }

  bool ok = false;
  std::string error;

 private:
  std::unique_ptr<cairo_surface_t, SurfaceCloser> surface_;
};

constexpr std::uint32_t white = 0xffffff, black = 0, red = 0xff0000,
                        blue = 0x0000ff;

struct Placement {
  const char* anchor;
  double x, baseline;  // in vector units
  double pixel_x, pixel_baseline;
};

// A block 40.4 wide, ascent 12.3 and descent 3.2 (on pixels 40 wide, 13
// above the baseline and 17 high), anchored at (100.6, 50.4), which the
// canvas rounds to (101, 50).
TEST(DrawPicture, TextIsPlacedByItsAnchor) {
  const TextBlock box{40.4, 12.3, 3.2};
  const Placement rows[] = {
      {"", 80.4, 50.4 - 7.75 + 12.3, 81, 42 + 13},
      {"center", 80.4, 50.4 - 7.75 + 12.3, 81, 42 + 13},
      {"n", 80.4, 50.4 + 12.3, 81, 50 + 13},
      {"nw", 100.6, 50.4 + 12.3, 101, 50 + 13},
      {"ne", 60.2, 50.4 + 12.3, 61, 50 + 13},
      {"w", 100.6, 50.4 - 7.75 + 12.3, 101, 42 + 13},
      {"e", 60.2, 50.4 - 7.75 + 12.3, 61, 42 + 13},
      {"s", 80.4, 50.4 - 15.5 + 12.3, 81, 33 + 13},
      {"sw", 100.6, 50.4 - 15.5 + 12.3, 101, 33 + 13},
      {"se", 60.2, 50.4 - 15.5 + 12.3, 61, 33 + 13},
      {"nonsense", 80.4, 50.4 - 7.75 + 12.3, 81, 42 + 13},
  };
  for (const Placement& row : rows) {
    SCOPED_TRACE(row.anchor);
    const TextOrigin vector = place_text(100.6, 50.4, row.anchor, box, false);
    EXPECT_NEAR(vector.x, row.x, 1e-9);
    EXPECT_NEAR(vector.baseline, row.baseline, 1e-9);
    const TextOrigin pixels = place_text(100.6, 50.4, row.anchor, box, true);
    EXPECT_EQ(pixels.x, row.pixel_x);
    EXPECT_EQ(pixels.baseline, row.pixel_baseline);
  }
}

// The canvas rounds half away from zero, also below zero.
TEST(DrawPicture, PixelPlacementRoundsAsTheCanvas) {
  const TextBlock box{10, 5, 2};  // 7 high: 3 above the middle
  EXPECT_EQ(place_text(-0.5, 2.5, "nw", box, true).x, -1);
  EXPECT_EQ(place_text(-0.5, 2.5, "nw", box, true).baseline, 3 + 5);
  EXPECT_EQ(place_text(0.49, 0, "center", box, true).x, -5);
  EXPECT_EQ(place_text(0.49, 0, "center", box, true).baseline, -3 + 5);
  // Whole metrics a rounding error above a pixel, as cairo gives them back
  // at some sizes, take no further pixel: 13 above the baseline, 17 high.
  const TextBlock noisy{9.000000000000002, 13.000000000000002, 4};
  EXPECT_EQ(place_text(20, 30, "nw", noisy, true).baseline, 30 + 13);
  EXPECT_EQ(place_text(20, 30, "s", noisy, true).baseline, 30 - 17 + 13);
  EXPECT_EQ(place_text(20, 30, "e", noisy, true).x, 20 - 9);
}

// Lines 1 px wide on the pixels that the canvas rounds their ends to; a
// rectangle filled and outlined in black across its rounded corners.
TEST(DrawPicture, ItemsFillTheCanvasPixels) {
  const std::string items =
      ".canvas delete all\n"
      ".canvas create line 2.400000 5.000000 20.600000 5.000000 -fill red\n"
      ".canvas create line 30.000000 2.000000 30.000000 20.000000 -fill "
      "#0000ff\n"
      ".canvas create rectangle 10.400000 10.000000 13.600000 14.000000 "
      "-fill red\n"
      "Error \"something went wrong\"\n";
  const Drawn drawn({items, 40, 30, "white"});
  ASSERT_TRUE(drawn.ok) << drawn.error;
  struct Pixel {
    int x, y;
    std::uint32_t colour;
  };
  const Pixel rows[] = {
      {0, 0, white},   {5, 5, red},     {19, 5, red},    {5, 4, white},
      {5, 6, white},   {0, 5, white},   {23, 5, white},  {30, 3, blue},
      {30, 19, blue},  {29, 10, white}, {31, 10, white}, {30, 22, white},
      {10, 10, black}, {14, 14, black}, {14, 10, black}, {10, 14, black},
      {11, 11, red},   {13, 13, red},   {12, 12, red},   {9, 9, white},
      {15, 15, white}, {15, 12, white}, {12, 15, white},
  };
  for (const Pixel& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    EXPECT_EQ(drawn.at(row.x, row.y), row.colour);
  }
}

struct PixelRun {
  std::array<double, 4> line;
  const char* pixels;  // "x,y " of every pixel lit, in row order
};

// Lines 1 px wide light the pixels that Tk on Xvfb lights for the same
// items (read off the screen): one a step along the longer axis, the top
// or left end lit and the bottom or right end left out, whichever way the
// line runs.
TEST(DrawPicture, LinesLightTheScreensPixels) {
  const PixelRun rows[] = {
      {{5, 5, 8, 4}, "7,4 5,5 6,5 "},
      {{5, 10, 8, 11}, "5,10 6,10 7,11 "},
      {{8, 15, 5, 16}, "7,15 5,16 6,16 "},
      {{5, 20, 12, 22}, "5,20 6,20 7,21 8,21 9,21 10,21 11,22 "},
      {{10, 10, 10, 14}, "10,10 10,11 10,12 10,13 "},
      {{10, 10, 14, 10}, "10,10 11,10 12,10 13,10 "},
      {{5, 30, 6, 35}, "5,30 5,31 5,32 6,33 6,34 "},
      // Two pixels in a row whose centres lie 0.496 px from the middle.
      {{24, 13, 25, 5}, "25,6 25,7 25,8 24,9 25,9 24,10 24,11 24,12 24,13 "},
      {{30, 23, 40, 20},
       "39,20 35,21 36,21 37,21 38,21 32,22 33,22 34,22 35,22 30,23 31,23 "},
  };
  for (const PixelRun& row : rows) {
    char item[160];
    std::snprintf(item, sizeof item,
                  ".canvas create line %f %f %f %f -fill white\n", row.line[0],
                  row.line[1], row.line[2], row.line[3]);
    SCOPED_TRACE(item);
    const Drawn drawn({item, 40, 40, "black"});
    ASSERT_TRUE(drawn.ok) << drawn.error;
    std::string lit;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (drawn.at(x, y) == white) {
          lit += std::to_string(x) + "," + std::to_string(y) + " ";
        }
      }
    }
    EXPECT_EQ(lit, row.pixels);
  }
}

// A line whose end lies far beyond the picture is drawn all the same,
// on its row, however the renderer finds its pixels.
TEST(DrawPicture, LinesReachingFarOutAreDrawn) {
  const Drawn drawn(
      {".canvas create line 2.000000 5.000000 100000.000000 5.000000 -fill "
       "white\n",
       40, 10, "black"});
  ASSERT_TRUE(drawn.ok) << drawn.error;
  for (const int x : {2, 20, 39}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(drawn.at(x, 5), white);
    EXPECT_EQ(drawn.at(x, 4), black);
    EXPECT_EQ(drawn.at(x, 6), black);
  }
  EXPECT_EQ(drawn.at(1, 5), black);
}

// A text item's pixels lie in the block that its anchor puts it in.
TEST(DrawPicture, TextIsDrawnInItsBlock) {
  const std::string items =
      ".canvas create text 50.000000 20.000000 -text -1.5 -fill white\n";
  const Drawn drawn({items, 100, 40, "black"}, true);
  ASSERT_TRUE(drawn.ok) << drawn.error;
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (drawn.at(x, y) == black) continue;
      // About 25 px wide and 17 high around (50, 20).
      const bool in_block = x >= 35 && x <= 65 && y >= 11 && y <= 29;
      (in_block ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

struct Refused {
  std::string items;
  const char* background;
  const char* error;
};

// A colour that the canvas refuses stops the drawing with the canvas's
// words, as does a line that is no item.
TEST(DrawPicture, RefusedColoursAndLinesAreErrors) {
  const Refused rows[] = {
      {"", "nosuch", "unknown color name \"nosuch\""},
      {"", "#12", "invalid color name \"#12\""},
      {".canvas create line 0.000000 0.000000 1.000000 1.000000 -fill "
       "nosuch\n",
       "black", "unknown color name \"nosuch\""},
      {".canvas create line 0.000000 0.000000 1.000000 1.000000 -fill "
       "\\$x\n",
       "black", "unknown color name \"$x\""},
      {".canvas create rectangle 0.000000 0.000000 1.000000 1.000000 -fill "
       "#1234\n",
       "black", "invalid color name \"#1234\""},
      {".canvas create text 1.000000 1.000000 -text a -fill grey 50\n", "black",
       "a line that is no canvas item: .canvas create text "
       "1.000000 1.000000 -text a -fill grey 50"},
      {".canvas create oval 0 0 1 1\n", "black",
       "a line that is no canvas item: .canvas create oval 0 0 1 1"},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.items);
    const Drawn drawn({row.items, 4, 4, row.background});
    EXPECT_FALSE(drawn.ok);
    EXPECT_EQ(drawn.error, row.error);
  }
}

}  // namespace
