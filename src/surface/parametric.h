// Parametric surfaces: x, y and z each a function of the parameters u and v,
// sampled into the same two grids as a function of the plane.
#pragma once

#include "surface/formula.h"
#include "surface/geometry.h"

// The closed range of a parameter; both ends are sampled, and high may lie
// below low.
struct ParameterRange {
  double low = 0.0, high = 1.0;
};

// About 200 KB: it lives in the engine state.
struct ParametricSurface {
  // Each read with the names u and v.
  Formula x, y, z;
  ParameterRange u, v;
};

// Reads the three texts, which must outlive the surface's use, as function
// texts are read (strict postfix, otherwise infix) but with u and v as their
// variables: x and y are unknown names in them. A text that reads neither way
// keeps its error in its formula, as a function's does.
void prepare_parametric(const char* x_text, const char* y_text,
                        const char* z_text, ParametricSurface& surface);

// Fills the first grid.samples() rows and columns of both grids with
// (x, y, exag * z) at (u, v): rows of u_lines at fixed v with u along them,
// rows of v_lines at fixed u with v along them, so that v_lines[i][j] is
// u_lines[j][i]. They are the engine's x-line and y-line grids. The k-th of
// n values of a parameter lies k/(n - 1) of the way along its range, both
// ends exactly; a single sample lies at the low ends, and a grid of no
// samples writes nothing. A sample with any coordinate not finite has z NaN,
// so that it is left out as a function's non-finite value is.
void sample_parametric(SurfaceGrid& u_lines, SurfaceGrid& v_lines, double exag,
                       GridSize grid, const ParametricSurface& surface);
