// The view of a pass: the rotation, the canvas mapping and the grid size.
#include "view/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The rotation written out with sines and cosines, as an independent check
// of the product order over arbitrary angles and points.
TEST(ViewRotation, MatchesTheClosedForm) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> angle(-10, 10), coordinate(-50, 50);
  for (int trial = 0; trial < 1000; ++trial) {
    const double a = angle(random), b = angle(random), g = angle(random);
    const SamplePoint p{coordinate(random), coordinate(random),
                        coordinate(random)};
    SCOPED_TRACE(testing::Message() << a << " " << b << " " << g);
    const PlanePoint got = project(view_rotation(a, b, g), p);
    const double turned_x = p.x * std::cos(g) + p.y * std::sin(g);
    const double u = std::cos(b) * turned_x - p.z * std::sin(b);
    const double v =
        std::sin(a) * (std::sin(b) * turned_x + p.z * std::cos(b)) +
        std::cos(a) * (p.y * std::cos(g) - p.x * std::sin(g));
    EXPECT_NEAR(got.u, u, 1e-12);
    EXPECT_NEAR(got.v, v, 1e-12);
    // The depth axis toward the viewer is the u axis crossed with the v axis.
    const double cu[3] = {std::cos(b) * std::cos(g), std::cos(b) * std::sin(g),
                          -std::sin(b)};
    const double cv[3] = {
        std::sin(a) * std::sin(b) * std::cos(g) - std::cos(a) * std::sin(g),
        std::sin(a) * std::sin(b) * std::sin(g) + std::cos(a) * std::cos(g),
        std::sin(a) * std::cos(b)};
    const double w = p.x * (cu[1] * cv[2] - cu[2] * cv[1]) +
                     p.y * (cu[2] * cv[0] - cu[0] * cv[2]) +
                     p.z * (cu[0] * cv[1] - cu[1] * cv[0]);
    EXPECT_NEAR(depth(view_rotation(a, b, g), p), w, 1e-12);
  }
}

TEST(CanvasMapping, PutsTheOriginOnTheCentreWithVUpward) {
  const CanvasMapping canvas{150, 100, 30};
  EXPECT_EQ(canvas.x({0, 0}), 150.0);
  EXPECT_EQ(canvas.y({0, 0}), 100.0);
  EXPECT_EQ(canvas.x({1, 2}), 180.0);
  EXPECT_EQ(canvas.y({1, 2}), 40.0);
  EXPECT_EQ(canvas.y({0, -0.5}), 115.0);
}

// The resolution's bounds are the grid size's own; here only that the one
// asked for reaches it.
TEST(MakeView, CarriesTheRotationTheMappingAndTheGridSize) {
  const View view = make_view(0.392, 0.196, 0.196, 20, 320, 240, 37);
  const PlanePoint expected =
      project(view_rotation(0.392, 0.196, 0.196), SamplePoint{1, 2, 3});
  const PlanePoint got = project(view.rotation, SamplePoint{1, 2, 3});
  EXPECT_EQ(got.u, expected.u);
  EXPECT_EQ(got.v, expected.v);
  EXPECT_EQ(view.canvas.center_x, 320.0);
  EXPECT_EQ(view.canvas.center_y, 240.0);
  EXPECT_EQ(view.canvas.zoom, 20.0);
  EXPECT_EQ(view.grid.samples(), 37);
}

}  // namespace
