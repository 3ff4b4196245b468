/*
 * Checks transform_points, which projects points through a ViewRotation built by view_rotation
 * into plane coordinates u and v. One table gives single points under no rotation, quarter turns
 * and the start-up angles, each with its expected result and tolerance. The other table varies the
 * count and the lengths of the input and output spans. For each row it checks that exactly the
 * smallest of the three is written, or nothing when the count is zero or negative, while every
 * other entry keeps a sentinel.
 */
#include "view/transform_points.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double quarter = std::numbers::pi / 2;

// One row of the projection table: the three angles for view_rotation, the point, the expected
// plane point, and how far each coordinate may stray; a tolerance of 0 demands exact equality.
struct ProjectionCase {
  const char* name;
  double xrot, yrot, zrot;
  SamplePoint point;
  PlanePoint expected;
  double tolerance;
};

// Right angles are not exact in doubles (cos(pi/2) is about 6e-17).
constexpr ProjectionCase projection_cases[] = {
    {"no rotation", 0, 0, 0, {1, 2, 3}, {1, 2}, 0},
    {"no rotation, negative", 0, 0, 0, {-4.5, 7.25, 9}, {-4.5, 7.25}, 0},
    {"x quarter turn", quarter, 0, 0, {1, 2, 3}, {1, 3}, 1e-12},
    {"y quarter turn", 0, quarter, 0, {1, 2, 3}, {-3, 2}, 1e-12},
    {"z quarter turn", 0, 0, quarter, {1, 2, 3}, {2, -1}, 1e-12},
    {"x then y quarter turns", quarter, quarter, 0, {1, 2, 3}, {-3, 1}, 1e-12},
    {"start-up view, x axis",
     0.392,
     0.196,
     0.196,
     {1, 0, 0},
     {0.962073, -0.106999},
     1e-6},
    {"start-up view, y axis",
     0.392,
     0.196,
     0.196,
     {0, 1, 0},
     {0.191019, 0.920942},
     1e-6},
    {"start-up view, z axis",
     0.392,
     0.196,
     0.196,
     {0, 0, 1},
     {-0.194747, 0.374723},
     1e-6},
};

// Worked rows: a quarter turn about x sends (1, 2, 3) to (1, 3), keeping x and taking z as v.
// Adding a quarter turn about y gives (-3, 1).
TEST(TransformPoints, ProjectsByTheViewRotation) {
  for (const auto& row : projection_cases) {
    SCOPED_TRACE(row.name);
    const std::array<SamplePoint, 1> points{row.point};
    std::array<PlanePoint, 1> projected{};
    transform_points(points, projected,
                     view_rotation(row.xrot, row.yrot, row.zrot), 1);
    EXPECT_NEAR(projected[0].u, row.expected.u, row.tolerance);
    EXPECT_NEAR(projected[0].v, row.expected.v, row.tolerance);
  }
}

// Row of the count table: the count passed, the lengths of the two spans handed over, and how many
// leading entries must be written.
struct CountCase {
  int count;
  std::size_t points_size, projected_size;
  std::size_t written;
};

// Negative counts, down to the lowest int, write nothing; a count above a span's length is cut to
// the shorter span, so count 6 with spans of 4 and 5 writes 4.
constexpr CountCase count_cases[] = {
    {0, 8, 8, 0},    {-1, 8, 8, 0},   {-2147483647 - 1, 8, 8, 0},
    {1, 8, 8, 1},    {8, 8, 8, 8},    {5, 8, 8, 5},
    {1000, 3, 8, 3}, {1000, 8, 2, 2}, {6, 4, 5, 4},
};

TEST(TransformPoints, WritesOnlyTheCountedPoints) {
  constexpr PlanePoint untouched{-777, 777};
  for (const auto& row : count_cases) {
    SCOPED_TRACE(testing::Message()
                 << "count " << row.count << ", sizes " << row.points_size
                 << "/" << row.projected_size);
    std::array<SamplePoint, 8> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i] = {double(i) + 1, -double(i) - 1, 0};
    }
    // Filled with the sentinel so that any write past the expected prefix shows as a changed
    // entry.
    std::array<PlanePoint, 8> projected;
    projected.fill(untouched);
    // first() gives shorter views of the same arrays, so the entries beyond a span's length also
    // show whether the function stays inside the span it was given.
    transform_points(std::span(points).first(row.points_size),
                     std::span(projected).first(row.projected_size),
                     view_rotation(0, 0, 0), row.count);
    for (std::size_t i = 0; i < projected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i);
      const PlanePoint expected =
          i < row.written ? PlanePoint{points[i].x, points[i].y} : untouched;
      EXPECT_EQ(projected[i].u, expected.u);
      EXPECT_EQ(projected[i].v, expected.v);
    }
  }
}

}  // namespace
