// Sampling of the function into the two surface grids.
#pragma once

#include "surface/formula.h"
#include "surface/geometry.h"

// Fills the first grid.samples() rows and columns of both grids with
// (x, y, exag * f(x, y)), f read as the formula was prepared: rows of x_lines
// at fixed y, rows of y_lines at fixed x. A grid of no samples writes nothing.
void calculate(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag,
               GridSize grid, double minx, double maxx, double miny,
               double maxy, const Formula& formula);
