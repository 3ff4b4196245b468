// The surfaces after the first: what each one is, as an "S" group or a view
// file describes it, and its working room for sampling, projection and
// hiding. The first surface is the function of the "f" group, kept in the
// engine's state as it always was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Further surfaces a picture holds at most, besides the first.
inline constexpr int further_surfaces_most = 7;

// What a further surface is. A kind uses only its own fields: a function
// its text; a parametric surface the texts of x, y and z and the ranges of
// u and v; a data grid its file.
struct SurfaceDescription {
  SurfaceKind kind = SurfaceKind::function;
  TextBuffer<function_capacity> text{};  // the function, or x(u, v)
  TextBuffer<function_capacity> y_text{}, z_text{};
  ParameterRange u{}, v{};
  TextBuffer<file_name_capacity> file{};
  TextBuffer<colour_capacity> colour{};
  int shown = 1;
};

// A further surface with what it works in; about 3.5 MB, made on the heap
// when it is added and never moved, so that its formulas may point into its
// texts.
struct FurtherSurface : LargeBlockStorage {
  SurfaceDescription description;
  Formula formula{};  // a function's
  ParametricSurface parametric{};
  std::unique_ptr<DataGrid> data;  // a data grid's values
  // Samples per side in the grids, from the last sampling.
  int samples = 0;
  SurfaceGrid x_lines{}, y_lines{};
  ProjectedGrid x_projected{}, y_projected{};
  HiddenLineIndex index{};
};

// The list, in drawing order.
struct FurtherSurfaces {
  std::array<std::unique_ptr<FurtherSurface>, further_surfaces_most> slots{};
  int count = 0;
  // A surface let go of (removed, replaced, or made for a request that
  // failed), filled in again by the next request rather than a new one
  // made: megabytes that need not be mapped and zeroed again.
  std::unique_ptr<FurtherSurface> spare;
  FurtherSurface& operator[](int k) { return *slots[k]; }
  const FurtherSurface& operator[](int k) const { return *slots[k]; }
};

// Where the sampling of a pass happens: the view's domain, exaggeration and
// resolution.
struct SamplingFrame {
  double minx, maxx, miny, maxy, exag;
  GridSize grid;
};

// Sets surface number slot (1 for the first further one; one past the last
// adds it) to the description, reading its data file and its texts first.
// A description that cannot be drawn (a slot out of range, a list that is
// full, an empty or unreadable text, an unreadable data file, a colour that
// the canvas refuses) changes nothing: the result is false and message says
// why. scratch is the data reader's working room, made when first needed.
bool set_further_surface(FurtherSurfaces& list, int slot,
                         const SurfaceDescription& description,
                         std::unique_ptr<DataGridScratch>& scratch,
                         std::string& message);

// Removes surface number slot, or swaps it with the one after it; false
// (and no change) when there is no such surface or none after it.
bool remove_further_surface(FurtherSurfaces& list, int slot);
bool move_further_surface(FurtherSurfaces& list, int slot);

// Samples the surface in the frame (its own ranges for a parametric one).
void sample_further_surface(FurtherSurface& surface,
                            const SamplingFrame& frame);

// Projects its samples under the rotation.
void project_further_surface(FurtherSurface& surface,
                             const ViewRotation& rotation);

// The view of the pass with the surface's samples per side.
View surface_view(const View& view, const FurtherSurface& surface);

// The eleven values of each surface as the GUI's list takes them: kind,
// text, y, z, u low, u high, v low, v high, file, colour, shown.
std::vector<std::string> further_surface_values(const FurtherSurfaces& list);
