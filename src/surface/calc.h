// Sampling of the function into the two surface grids.
#pragma once

#include "formula.h"
#include "geometry.h"

// Fills rows and columns 0..res-1 of both grids with (x, y, exag * f(x, y)),
// f read as the formula was prepared: rows of x_lines at fixed y, rows of
// y_lines at fixed x. A res above the grid side samples grid_side per side;
// res <= 0 writes nothing.
void calculate(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag, int res,
               double minx, double maxx, double miny, double maxy,
               const Formula& formula);
