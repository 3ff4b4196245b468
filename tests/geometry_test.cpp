// The records shared by sampling, projection and drawing.
#include "surface/geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Every resolution that reaches a grid passes through here, so this is the
// one table of its bounds.
TEST(GridSize, BoundsTheResolutionByTheGridSide) {
  const struct {
    int res, samples;
  } rows[] = {{INT_MIN, 0},
              {-5, 0},
              {-1, 0},
              {0, 0},
              {1, 1},
              {2, 2},
              {37, 37},
              {grid_side - 1, grid_side - 1},
              {grid_side, grid_side},
              {grid_side + 1, grid_side},
              {100000, grid_side},
              {INT_MAX, grid_side}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.res);
    EXPECT_EQ(GridSize(row.res).samples(), row.samples);
  }
}

// Made at compile time, so that a fixed size can be a constant.
static_assert(GridSize(grid_side + 1).samples() == grid_side);

}  // namespace
