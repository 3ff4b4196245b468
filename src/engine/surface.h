// One surface of a picture: what it is, as the "f" or "S" group or a view
// file describes it, and its working room for sampling, projection and
// hiding. A picture holds up to eight; every pass step treats them alike.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/large_block.h"
#include "engine/text_buffer.h"
#include "hidden/hidden_lines.h"
#include "surface/data_grid.h"
#include "surface/formula.h"
#include "surface/geometry.h"
#include "surface/parametric.h"
#include "view/view.h"

enum class SurfaceKind : std::uint8_t { function, parametric, data };

// The kind's word as groups and view files spell it; false for no kind.
bool read_surface_kind(std::string_view word, SurfaceKind& kind);
std::string_view surface_kind_word(SurfaceKind kind);

// Surfaces a picture holds at most: the first and seven further ones.
inline constexpr int picture_surfaces_most = 8;
inline constexpr int further_surfaces_most = picture_surfaces_most - 1;

// What a surface is, values alone. A kind uses only its own fields: a
// function its text; a parametric surface the texts of x, y and z and the
// ranges of u and v; a data grid its file.
struct SurfaceDescription {
  SurfaceKind kind = SurfaceKind::function;
  TextBuffer<function_capacity> text{};  // the function, or x(u, v)
  TextBuffer<function_capacity> y_text{}, z_text{};
  ParameterRange u{}, v{};
  TextBuffer<file_name_capacity> file{};
  TextBuffer<colour_capacity> colour{};
  int shown = 1;
};

// A surface with what it works in; about 3.5 MB, so made on the heap (the
// first inside the engine's state) and never moved, so that its formulas
// may point into its texts.
struct Surface : LargeBlockStorage {
  SurfaceDescription description;
  Formula formula{};  // a function's
  ParametricSurface parametric{};
  std::unique_ptr<DataGrid> data;  // a data grid's values
  // Samples per side in the grids, from the last sampling.
  int samples = 0;
  SurfaceGrid x_lines{}, y_lines{};
  ProjectedGrid x_projected{}, y_projected{};
  // Its hiding triangles, rebuilt by every pass that hides lines.
  HiddenLineIndex index{};
};

// Where the sampling of a pass happens: the view's domain, exaggeration and
// resolution.
struct SamplingFrame {
  double minx, maxx, miny, maxy, exag;
  GridSize grid;
};

// Samples the surface in the frame (its own ranges for a parametric one).
void sample_surface(Surface& surface, const SamplingFrame& frame);

// Projects its samples under the rotation.
void project_surface(Surface& surface, const ViewRotation& rotation);

// The view of the pass with the surface's samples per side.
View surface_view(const View& view, const Surface& surface);

// Sampled at the x and y of the view's lattice, as functions are: two such
// surfaces share their lattice when one hides the other.
bool on_view_lattice(const Surface& surface);

// Some of a picture's surfaces, in drawing order.
template <class S>
struct SurfaceSpan {
  std::array<S*, picture_surfaces_most> at{};
  int count = 0;
  void add(S& surface) { at[static_cast<std::size_t>(count++)] = &surface; }
  S* const* begin() const { return at.data(); }
  S* const* end() const { return at.data() + count; }
};
