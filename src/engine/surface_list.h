// The surfaces after the first, as "S", "X" and "M" groups and view files
// add, change, remove and move them. The first is the "f" group's.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/surface.h"
#include "surface/data_grid.h"

// A surface of the list: a surface like any other.
using FurtherSurface = Surface;

// The list, in drawing order.
struct FurtherSurfaces {
  std::array<std::unique_ptr<Surface>, further_surfaces_most> slots{};
  int count = 0;
  // A surface let go of (removed, replaced, or made for a request that
  // failed), filled in again by the next request rather than a new one
  // made: megabytes that need not be mapped and zeroed again.
  std::unique_ptr<Surface> spare;
  Surface& operator[](int k) { return *slots[k]; }
  const Surface& operator[](int k) const { return *slots[k]; }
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

// The eleven values of each surface as the GUI's list takes them: kind,
// text, y, z, u low, u high, v low, v high, file, colour, shown.
std::vector<std::string> further_surface_values(const FurtherSurfaces& list);
