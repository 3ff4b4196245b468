#include "engine/surface_list.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "render/colour_names.h"
#include "view_files/view_file.h"

namespace {

template <std::size_t N>
std::string_view text_of(const TextBuffer<N>& buffer) {
  return {buffer.data(), strnlen(buffer.data(), N)};
}

// Why the surface's texts cannot be drawn; empty when they can. Each text is
// read as it will be drawn, into the surface's own formulas.
std::string check_texts(Surface& surface) {
  const SurfaceDescription& d = surface.description;
  if (d.kind == SurfaceKind::function) {
    if (text_of(d.text).empty()) return "it has no function.";
    prepare_formula(d.text.data(), surface.formula);
    FunctionMessage message{};
    return std::string(function_error_message(surface.formula, message));
  }
  if (text_of(d.text).empty() || text_of(d.y_text).empty() ||
      text_of(d.z_text).empty()) {
    return "it needs the texts of x, y and z.";
  }
  prepare_parametric(d.text.data(), d.y_text.data(), d.z_text.data(),
                     surface.parametric);
  surface.parametric.u = d.u;
  surface.parametric.v = d.v;
  for (const Formula* formula :
       {&surface.parametric.x, &surface.parametric.y, &surface.parametric.z}) {
    FunctionMessage message{};
    const std::string_view why = function_error_message(*formula, message);
    if (!why.empty()) return std::string(why);
  }
  if (!std::isfinite(d.u.low) || !std::isfinite(d.u.high) ||
      !std::isfinite(d.v.low) || !std::isfinite(d.v.high)) {
    return "the ranges of u and v must be finite numbers.";
  }
  return {};
}

// Reads the description into the surface, whatever it held before: a
// data grid's file into its values, or the texts into its formulas. False
// with the message when the surface cannot be drawn.
bool fill_surface(Surface& surface, const SurfaceDescription& description,
                  std::unique_ptr<DataGridScratch>& scratch,
                  const std::string& name, std::string& message) {
  surface.description = description;
  surface.samples = 0;
  if (description.kind != SurfaceKind::data) {
    surface.data.reset();
    const std::string why = check_texts(surface);
    if (!why.empty()) message = name + why;
    return why.empty();
  }
  // Room for the largest grid, left unwritten: only the values a file gives
  // are ever read, and a zeroed 8 MB block costs its pages up front.
  if (!scratch) scratch = std::make_unique_for_overwrite<DataGridScratch>();
  if (!surface.data) surface.data = std::make_unique_for_overwrite<DataGrid>();
  std::array<char, data_grid_message_capacity> why{};
  if (read_data_grid(description.file.data(), *surface.data, *scratch, why) !=
      0) {
    message = why.data();
    return false;
  }
  return true;
}

}  // namespace

bool set_further_surface(FurtherSurfaces& list, int slot,
                         const SurfaceDescription& description,
                         std::unique_ptr<DataGridScratch>& scratch,
                         std::string& message) {
  const std::string name = "Cannot draw surface " + std::to_string(slot) + ": ";
  if (slot < 1 || slot > list.count + 1) {
    message = name + "there are only " + std::to_string(list.count) +
              " further surfaces.";
    return false;
  }
  if (slot > further_surfaces_most) {
    message = name + "a picture holds at most " +
              std::to_string(further_surfaces_most + 1) + " surfaces.";
    return false;
  }
  const std::string_view colour = text_of(description.colour);
  Rgb rgb{};
  if (const ColourRead read = read_colour(colour, rgb);
      read != ColourRead::ok) {
    message = name + colour_message(read, colour) + ".";
    return false;
  }
  // Everything is read into a surface of its own; only a whole good one
  // replaces the old. The list's spare is used again when it has one.
  std::unique_ptr<Surface> surface = std::move(list.spare);
  if (!surface) surface = std::make_unique<Surface>();
  if (!fill_surface(*surface, description, scratch, name, message)) {
    list.spare = std::move(surface);
    return false;
  }
  const auto k = static_cast<std::size_t>(slot - 1);
  list.spare = std::exchange(list.slots[k], std::move(surface));
  if (slot > list.count) list.count = slot;
  return true;
}

bool remove_further_surface(FurtherSurfaces& list, int slot) {
  if (slot < 1 || slot > list.count) return false;
  for (int k = slot - 1; k + 1 < list.count; ++k) {
    std::swap(list.slots[static_cast<std::size_t>(k)],
              list.slots[static_cast<std::size_t>(k + 1)]);
  }
  list.spare = std::move(list.slots[static_cast<std::size_t>(--list.count)]);
  return true;
}

bool move_further_surface(FurtherSurfaces& list, int slot) {
  if (slot < 1 || slot >= list.count) return false;
  std::swap(list.slots[static_cast<std::size_t>(slot - 1)],
            list.slots[static_cast<std::size_t>(slot)]);
  return true;
}

std::vector<std::string> further_surface_values(const FurtherSurfaces& list) {
  std::vector<std::string> values;
  for (int k = 0; k < list.count; ++k) {
    const SurfaceDescription& d = list[k].description;
    const bool parametric = d.kind == SurfaceKind::parametric;
    auto number = [&](double value) {
      return parametric ? format_view_number(value) : std::string();
    };
    const bool data = d.kind == SurfaceKind::data;
    values.emplace_back(surface_kind_word(d.kind));
    values.emplace_back(data ? std::string_view() : text_of(d.text));
    values.emplace_back(parametric ? text_of(d.y_text) : std::string_view());
    values.emplace_back(parametric ? text_of(d.z_text) : std::string_view());
    values.push_back(number(d.u.low));
    values.push_back(number(d.u.high));
    values.push_back(number(d.v.low));
    values.push_back(number(d.v.high));
    values.emplace_back(data ? text_of(d.file) : std::string_view());
    values.emplace_back(text_of(d.colour));
    values.emplace_back(d.shown != 0 ? "1" : "0");
  }
  return values;
}
