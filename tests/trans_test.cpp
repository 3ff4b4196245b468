/*
 * Checks transform, which projects two grids of surface samples through a view rotation into two
 * grids of plane points, against transform_points applied to one point at a time. Each case fills
 * fresh heap-held grids with distinct random samples and marks every projected entry with a
 * sentinel. It then calls transform with a GridSize and compares results bit for bit. Entries
 * inside the side-by-side block must equal the single-point projection, and entries outside it
 * must still hold the sentinel.
 */
#include "view/trans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "view/transform_points.h"

namespace {

// Four grids are too large for a test's stack.
struct Grids {
  // Samples to project, one grid per line direction; make_grids overwrites every sample after the
  // braces zero them.
  SurfaceGrid x_lines{}, y_lines{};
  // Outputs of transform; make_grids fills both with the sentinel so that any entry transform
  // writes can be told from one it left.
  ProjectedGrid x_projected{}, y_projected{};
};

// Marker for projected entries that transform must not write; the block check expects it
// everywhere outside the side-by-side block.
constexpr PlanePoint untouched{-777, 777};

// Every sample distinct, so a swapped grid or index shows.
std::unique_ptr<Grids> make_grids() {
  auto grids = std::make_unique<Grids>();
  // A fixed seed makes every run draw the same samples, so a reported element can be looked at
  // again.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-20, 20);
  for (auto* grid : {&grids->x_lines, &grids->y_lines}) {
    for (auto& row : *grid) {
      for (auto& p : row) {
        p = {coordinate(random), coordinate(random), coordinate(random)};
      }
    }
  }
  for (auto* grid : {&grids->x_projected, &grids->y_projected}) {
    for (auto& row : *grid) row.fill(untouched);
  }
  return grids;
}

// Compares the bytes of each coordinate rather than using ==, so transform must match
// transform_points exactly: a NaN matches only the same NaN bits, and -0.0 differs from 0.0.
bool same_bits(const PlanePoint& a, const PlanePoint& b) {
  return std::memcmp(&a.u, &b.u, sizeof a.u) == 0 &&
         std::memcmp(&a.v, &b.v, sizeof a.v) == 0;
}

// The projection transform_points gives for one point.
PlanePoint projected_alone(const SamplePoint& p, const ViewRotation& rotation) {
  const std::array<SamplePoint, 1> in{p};
  std::array<PlanePoint, 1> out{};
  // A count of 1 projects only in[0] into out[0].
  transform_points(in, out, rotation, 1);
  return out[0];
}

// Grid sizes as they come; their bounds are the grid size's own.
TEST(Transform, WritesTheBlockAndAgreesWithTransformPoints) {
  const ViewRotation rotation = view_rotation(0.392, -1.7, 12.5);
  // Side 0 checks that nothing is written, 1 and 37 check a partial block, and grid_side checks
  // the whole grid.
  for (const int side : {0, 1, 37, grid_side}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    const auto block = static_cast<std::size_t>(side);
    auto grids = make_grids();
    transform(grids->x_lines, grids->x_projected, grids->y_lines,
              grids->y_projected, rotation, GridSize(side));
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < grid_side; ++i) {
      for (std::size_t j = 0; j < grid_side; ++j) {
        const bool inside = i < block && j < block;
        const PlanePoint x_expected =
            inside ? projected_alone(grids->x_lines[i][j], rotation)
                   : untouched;
        const PlanePoint y_expected =
            inside ? projected_alone(grids->y_lines[i][j], rotation)
                   : untouched;
        if (!same_bits(grids->x_projected[i][j], x_expected) ||
            !same_bits(grids->y_projected[i][j], y_expected)) {
          // Only the first five bad elements are reported so that a wholesale failure stays
          // readable; mismatches still counts them all.
          if (++mismatches <= 5) {
            ADD_FAILURE() << "element [" << i << "][" << j << "]";
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

// With all three angles zero, u must equal x and v must equal y exactly, and z is dropped; only
// the 3 by 3 block is checked.
TEST(Transform, SeenFromAboveWithoutRotation) {
  auto grids = make_grids();
  transform(grids->x_lines, grids->x_projected, grids->y_lines,
            grids->y_projected, view_rotation(0, 0, 0), GridSize(3));
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      SCOPED_TRACE(testing::Message() << "[" << i << "][" << j << "]");
      EXPECT_EQ(grids->x_projected[i][j].u, grids->x_lines[i][j].x);
      EXPECT_EQ(grids->x_projected[i][j].v, grids->x_lines[i][j].y);
      EXPECT_EQ(grids->y_projected[i][j].u, grids->y_lines[i][j].x);
      EXPECT_EQ(grids->y_projected[i][j].v, grids->y_lines[i][j].y);
    }
  }
}

}  // namespace
