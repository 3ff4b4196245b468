// Reading a data grid file: rows of numbers, every row the same length.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "base/file_reading.h"
#include "base/large_block.h"
#include "surface/geometry.h"
#include "surface/get_points.h"

// Rows and columns a data grid has at least and at most.
inline constexpr int data_grid_least = 2;
inline constexpr int data_grid_most = 1000;
// The largest file read, in bytes: a million values of 32 characters with
// their separators, and room for notes.
inline constexpr std::size_t data_grid_file_limit = 32 * mebibyte;
// The longest value read, in characters.
inline constexpr std::size_t data_grid_longest_value = 1000;
// Room for the longest message whole: the fixed text, the longest name, a
// line and column number and the longest reason.
inline constexpr std::size_t data_grid_message_capacity = longest_path + 128;

// The values of a grid: row j, column k at values[j * columns + k]. Large;
// made once on the heap by its owner.
struct DataGrid : LargeBlockStorage {
  int rows = 0;
  int columns = 0;
  std::array<double, std::size_t{data_grid_most} * data_grid_most> values;

  double at(int row, int column) const {
    return values[static_cast<std::size_t>(row) * columns + column];
  }
};

// What one read works in: the values of the file being read, so that only a
// whole good file reaches the caller's grid, and the block of bytes read at a
// time. Its contents mean nothing between reads.
struct DataGridScratch : LargeBlockStorage {
  DataGrid grid;
  std::array<char, std::size_t{1} << 16> block;
};

// Reads the data grid file at path (a regular file; a UTF-8 byte-order mark
// at its start is skipped) into grid, working in scratch (which must
// not be grid). Returns 0 on success; returns -1 and writes a message naming
// the file (and the line and the value's column where one is at fault) on
// failure, leaving grid unchanged.
int read_data_grid(const char* path, DataGrid& grid, DataGridScratch& scratch,
                   std::span<char> message);

// Fills both grids from the data grid as a mesh over the rectangle of the
// domain: column k of n at x = minx + k (maxx - minx) / (n - 1), row j
// likewise along y, z the value times exag. At most lines mesh lines are
// taken each way, evenly, both edges always; the returned number of samples
// per side is the larger of the two counts, and the rows or columns beyond
// the smaller one are not finite, so that they are left out as a function's
// non-finite values are. x_lines[r][c] is row r at column c, y_lines its
// transpose, as for functions.
int sample_data_grid(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag,
                     GridSize lines, double minx, double maxx, double miny,
                     double maxy, const DataGrid& grid);
