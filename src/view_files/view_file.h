// View files: every setting that makes a picture, one line each, its name,
// one blank and its value; blank lines and lines that begin with "#" are
// notes. After the settings come up to seven blocks, each a further surface:
// a "surface KIND" line, then that surface's own lines. The reader checks
// every line and names the first bad one; values are kept in one canonical
// form (numbers decimal, shortest that reads back the same double), so that
// whoever reads them next reads the same values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_reading.h"  // the protocol layer's
#include "view_files/settings_table.h"

// A value longer than this many bytes could not be held by the engine.
inline constexpr std::size_t longest_view_value = 4095;
// A view is a few hundred bytes; anything larger than this is no view.
inline constexpr std::size_t largest_view_file = 1 * mebibyte;
// Room for any message of this module: a path, a quoted line and the reason
// (which may quote a name or a value as long as a line).
inline constexpr std::size_t view_message_capacity =
    4096 + longest_quoted_line + 512;

// How many surfaces a view holds besides the first (the settings' own).
inline constexpr std::size_t further_surface_capacity = 7;

// A further surface, as its block in a view file describes it. Texts, so
// that view files stay independent of the engine that samples them.
struct SurfaceBlock {
  std::string kind;      // "function", "parametric" or "data"
  std::string function;  // function: z = f(x, y) over the view's domain
  std::string x, y, z;   // parametric: x(u, v), y(u, v) and z(u, v)
  double u_low = 0, u_high = 1, v_low = 0, v_high = 1;  // parametric
  std::string file;  // data: a data grid file
  std::string colour;
  bool shown = true;

  bool operator==(const SurfaceBlock&) const = default;
};

// The kinds of further surface, as a block's "surface" line names them.
inline constexpr std::array<std::string_view, 3> surface_kinds{
    "function", "parametric", "data"};

// Why block is no surface a view may hold, as "the colour (\"bleu\") must be
// a colour that Tk knows"; empty when it is one. Only the lines of its kind
// count: a data surface's function may be anything.
std::string check_surface_block(const SurfaceBlock& block);

// The settings of one view, each value in canonical form.
struct ViewSettings {
  std::array<std::string, view_name_count> values;
  std::array<bool, view_name_count> given{};
  // The further surfaces in file order, at most further_surface_capacity.
  std::vector<SurfaceBlock> surfaces;

  const std::string& operator[](ViewName name) const {
    return values[static_cast<std::size_t>(name)];
  }
  bool has(ViewName name) const {
    return given[static_cast<std::size_t>(name)];
  }
  void set(ViewName name, std::string value) {
    values[static_cast<std::size_t>(name)] = std::move(value);
    given[static_cast<std::size_t>(name)] = true;
  }
};

// Why value is no value of the setting ("must be a number", ...; empty when
// it is one); when it is, canonical holds its canonical form.
std::string_view check_view_value(ViewName name, std::string_view value,
                                  std::string& canonical);

// A canvas size "WxH" as the file holds it, read back.
bool read_view_size(std::string_view value, int& width, int& height);

// The number in a checked value (canonical or not).
double view_number(std::string_view value);

// A number in canonical form: the shortest decimal that reads back as the
// same double ("inf" or "nan" for those, which no view holds).
std::string format_view_number(double value);

// Reads a view from text (a UTF-8 byte-order mark at its start skipped). Lines
// and names are quoted in messages as quoted_line shows them. On a fault, why
// holds the reason ("line 3,
// \"zom 30\": unknown name \"zom\"." or "it has no \"axes\" line.") and
// line the number of the first bad line (0: the view as a whole). A line
// missing from a block names the block's "surface" line. Missing lines are
// named only when no line is bad.
struct ViewFault {
  std::size_t line = 0;
  std::string why;
};
bool parse_view(std::string_view text, ViewSettings& view, ViewFault& fault);

// Reads the view file at path. On a fault, message holds "Cannot open the
// view \"PATH\": WHY" (no such file, not a file, too large, unreadable, or
// the first bad line) and the result is false.
bool read_view_file(const char* path, ViewSettings& view,
                    std::span<char, view_message_capacity> message);

// The text of a view file holding the view's given settings, in file order,
// then its further surfaces, each a block of its kind's lines.
std::string format_view(const ViewSettings& view);

// Writes the view into path, atomically. Every required setting must be
// given and valid, and every further surface too (at most seven): otherwise,
// or when writing fails, message holds "Cannot save the view as \"PATH\":
// ..." and nothing is written.
bool write_view_file(const char* path, const ViewSettings& view,
                     std::span<char, view_message_capacity> message);
