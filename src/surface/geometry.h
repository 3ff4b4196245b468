// Fixed-size records shared by sampling, projection and drawing.
#pragma once

#include <array>

// Samples per side that a surface grid can hold: the largest resolution.
// The fuzz build makes it smaller, for speed (see CMakeLists.txt).
#ifndef VISTREL_GRID_SIDE
#define VISTREL_GRID_SIDE 100
#endif
inline constexpr int grid_side = VISTREL_GRID_SIDE;
// Points that a point list can hold.
inline constexpr int point_capacity = 1000;
// Points of the axis chain.
inline constexpr int axis_point_count = 8;

// One point of a surface, a point file or the axes.
struct SamplePoint {
  double x = 0, y = 0, z = 0;
};

// A point projected onto the canvas plane (u to the right, v upward).
struct PlanePoint {
  double u = 0, v = 0;
};

// Element [i][j] is row i, column j; only the first GridSize::samples() rows
// and columns are used.
using SurfaceGrid = std::array<std::array<SamplePoint, grid_side>, grid_side>;
using ProjectedGrid = std::array<std::array<PlanePoint, grid_side>, grid_side>;

using PointList = std::array<SamplePoint, point_capacity>;
using ProjectedList = std::array<PlanePoint, point_capacity>;

using AxisPoints = std::array<SamplePoint, axis_point_count>;
using AxisProjected = std::array<PlanePoint, axis_point_count>;

// The samples per side that a grid actually uses: a requested resolution
// bounded to 0..grid_side when it is made, so that whoever reads it may index
// a grid with it.
class GridSize {
 public:
  constexpr explicit GridSize(int res)
      : samples_(res < 0 ? 0 : (res > grid_side ? grid_side : res)) {}
  constexpr int samples() const { return samples_; }

 private:
  int samples_;
};
