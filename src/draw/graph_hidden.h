// Drawing with hidden lines: the mesh and the point chains as the plain
// drawing writes them, less the stretches that the surface lies in front of.
#pragma once

#include <cstdio>
#include <span>

#include "draw/height_colours.h"
#include "hidden/hidden_lines.h"
#include "surface/geometry.h"
#include "view/pass_cancel.h"
#include "view/view.h"

// Another surface that hides a mesh. Sampled at the very same x and y as
// the mesh (functions over one domain at one resolution), each mesh segment
// lies on an edge of the other's sheet, wholly over or under it where their
// heights do not cross at its ends, which spares half the search.
struct OtherSurface {
  const HiddenLineIndex* index;
  bool same_lattice = false;
};

// The mesh in the order and colour of graph(). A segment is not hidden by
// the cells it bounds; a segment that nothing hides is written exactly as
// graph() writes it, and a partly hidden one as its visible pieces, each
// running the segment's way. The index is built from the same pass's grids,
// whose depths it holds. With colours by height, every piece of a segment
// takes the colour that graph_by_height() gives the segment (the heights are
// x_lines's; the y-line grid is its transpose), and color is not used.
// Every other surface hides the mesh too, wherever it lies in front of it.
// Each pair of segments (one along x, one along y) is a unit of the
// cancel's work; once it says stop, the rest of the mesh is left out.
void graph_hidden(const HiddenLineIndex& index, const SurfaceGrid& x_lines,
                  const ProjectedGrid& x_projected,
                  const ProjectedGrid& y_projected, const View& view,
                  std::FILE* out, const char* color,
                  const HeightColouring* by_height = nullptr,
                  std::span<const OtherSurface> others = {},
                  PassCancel* cancel = nullptr);

// A point chain in the order and colours of graph_points(): a marker only
// where its point is not hidden, and the visible pieces of each joining line,
// hidden by every surface given. The depths come from the points under the
// view's rotation. Each point is a unit of the cancel's work.
void graph_points_hidden(HidingSurfaces hiding,
                         std::span<const SamplePoint> points,
                         std::span<const PlanePoint> projected, int count,
                         const View& view, std::FILE* out,
                         const char* point_color, const char* line_color,
                         PassCancel* cancel = nullptr);
