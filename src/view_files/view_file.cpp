/*
 * Reads and writes view files: a line per setting, then blocks for further surfaces, each begun by
 * a "surface KIND" line. parse_view splits the text into lines, skips blank and note lines, and
 * hands the rest to ViewReader. ViewReader checks each value against the settings table or the
 * block-line table, keeps its canonical form and collects every bad line. finish reports the
 * earliest bad line, else the first missing line, and only then fills the view. format_view writes
 * settings in table order and then the blocks; write_view_file runs the same checks before handing
 * that text to an atomic file, so what is written reads back.
 */
#include "view_files/view_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/atomic_file.h"  // the protocol layer's
#include "base/blanks.h"
#include "render/colour_names.h"

namespace {

using enum ViewKind;

// The largest canvas side a view may record: X windows end there.
constexpr int largest_canvas_side = 32767;

// Blanks, as is_space judges them, go from both ends; an all-blank text comes back empty, which is
// how blank lines and empty texts are told.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns 0 when at is at or past the end or on a non-digit, so callers can test for a missing
// part by the count alone.
std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// [+-]? (digits [.] digits* | . digits) ([eE] [+-]? digits)?, whole text:
// decimal only, so 010 is ten and 0x10 no number.
bool is_decimal_number(std::string_view text) {
  // Traced on "-.5e+3": the sign moves at to 1, whole is 0, the fraction is 1 digit, the exponent
  // 1 digit, and at reaches 6, the size, so true; "1e" fails for lack of exponent digits.
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t whole = digits_at(text, at);
  at += whole;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = digits_at(text, at);
    at += fraction;
  }
  // A lone sign or dot has digits on neither side, so "+." is refused here.
  if (whole == 0 && fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = digits_at(text, at);
    if (exponent == 0) return false;
    at += exponent;
  }
  return at == text.size();
}

// A whole decimal number in int's range, leading zeros and a plus allowed.
bool read_whole(std::string_view text, int& value) {
  // from_chars refuses a leading plus, so it is stripped first; "+-5" is refused so that the plus
  // cannot hide a minus that from_chars would then accept.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // A value out of int's range sets ec, and trailing junk leaves ptr short, so both "99999999999"
  // and "12a" fail.
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Returns why value fails its kind, or an empty view when it passes; canonical is written only on
// a pass, and every reason is a literal, so the view stays valid.
std::string_view check_kind(ViewKind kind, std::string_view value,
                            std::string& canonical) {
  const std::string_view bare = trimmed(value);
  switch (kind) {
    case text:
      canonical = bare;
      return {};
    case number: {
      if (!is_decimal_number(bare)) return "must be a number";
      // is_decimal_number passed, yet strtod can still overflow: "1e999" reads as infinity and is
      // refused by the finiteness test below.
      const double parsed = view_number(bare);
      if (!std::isfinite(parsed)) return "must be a number";
      // Stored as the shortest text that reads back to the same double, so "3.140" becomes "3.14".
      canonical = format_view_number(parsed);
      return {};
    }
    case integer: {
      int parsed = 0;
      if (!read_whole(bare, parsed)) return "must be a whole number";
      // Leading zeros and the plus go: "+010" is kept as "10".
      canonical = std::to_string(parsed);
      return {};
    }
    case colour:
    case background: {
      // Read as the canvas reads colours, so that a view never names one
      // the canvas would refuse.
      Rgb rgb;
      if (read_colour(bare, rgb) != ColourRead::ok) {
        return "must be a colour that Tk knows";
      }
      if (kind == colour && std::any_of(bare.begin(), bare.end(),
                                        [](char c) { return is_space(c); })) {
        return "must be one word";
      }
      canonical = bare;
      return {};
    }
    case on_off:
      // Tested on the untrimmed value, so " 1" fails where the other kinds would drop its blanks.
      if (value != "0" && value != "1") return "must be 0 or 1";
      canonical = value;
      return {};
    case size: {
      int width = 0, height = 0;
      if (!read_view_size(bare, width, height)) {
        return "must be a width and a height in pixels, as 600x600";
      }
      // Rebuilt from the numbers, so "0600x600" is kept as "600x600".
      canonical = std::to_string(width) + "x" + std::to_string(height);
      return {};
    }
  }
  return {};
}

// One bad line: its number, its text and the reason without the line prefix; text points into the
// parsed text, so faults must be reported while that text lives.
struct LineFault {
  std::size_t line;
  std::string_view text;
  std::string why;
};

// The next line of text, ending at "\n", "\r\n" or "\r"; text moves past it.
std::string_view next_line(std::string_view& text) {
  // "\r\n" counts as one break, so "a\r\nb" yields "a" then "b" with no empty line between; a lone
  // "\r" ends a line too.
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    const bool pair =
        text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (pair ? 2 : 1));
  }
  return line;
}

// The lines of a further surface's block, in the order that one is written.
enum class BlockLine : std::uint8_t {
  function,
  x,
  y,
  z,
  u,
  v,
  file,
  colour,
  shown,
};

// How a block's line is checked.
enum class BlockValue : std::uint8_t {
  text,    // not empty once blanks at both ends are dropped
  range,   // two finite numbers, low then high (either may be larger)
  colour,  // as the colour setting is
  on_off,  // exactly 0 or 1
};

struct BlockLineRow {
  std::string_view name;
  BlockValue value;
  unsigned kinds;  // the kinds that have it: a bit each, as kind_bit gives
};

// These must match the bits kind_bit gives, 1 << position in surface_kinds, for function,
// parametric and data; every_surface is all three.
constexpr unsigned function_surface = 1, parametric_surface = 2,
                   data_surface = 4, every_surface = 7;

// Indexed by BlockLine. Inside a block, "function" and "colour" are the
// block's, not the settings'.
constexpr std::array<BlockLineRow, 9> block_lines{{
    {"function", BlockValue::text, function_surface},
    {"x", BlockValue::text, parametric_surface},
    {"y", BlockValue::text, parametric_surface},
    {"z", BlockValue::text, parametric_surface},
    {"u", BlockValue::range, parametric_surface},
    {"v", BlockValue::range, parametric_surface},
    {"file", BlockValue::text, data_surface},
    {"colour", BlockValue::colour, every_surface},
    {"shown", BlockValue::on_off, every_surface},
}};

// The bit of a kind of surface in BlockLineRow::kinds; 0 for no kind.
unsigned kind_bit(std::string_view kind) {
  // The first match gives 1, 2 or 4 for positions 0 to 2; an unknown kind gives 0, which shares a
  // bit with no row.
  for (std::size_t i = 0; i < surface_kinds.size(); ++i) {
    if (surface_kinds[i] == kind) return 1u << i;
  }
  return 0;
}

// "LOW HIGH": two decimal numbers, finite. The sampling runs from the first
// to the second, so either may be the larger.
bool read_range(std::string_view value, double& low, double& high) {
  const std::string_view bare = trimmed(value);
  // Only the first blank splits the value; the rest is trimmed, so "0  6.28" gives 0 and 6.28,
  // while a third word makes the second part fail the decimal test.
  const std::size_t blank = bare.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  const std::string_view first = bare.substr(0, blank);
  const std::string_view second = trimmed(bare.substr(blank));
  if (!is_decimal_number(first) || !is_decimal_number(second)) return false;
  const double read_low = view_number(first);
  const double read_high = view_number(second);
  if (!std::isfinite(read_low) || !std::isfinite(read_high)) return false;
  low = read_low;
  high = read_high;
  return true;
}

std::string format_range(double low, double high) {
  return format_view_number(low) + " " + format_view_number(high);
}

// A block's line's value as a file holds it.
std::string block_value(const SurfaceBlock& block, BlockLine line) {
  switch (line) {
    case BlockLine::function:
      return block.function;
    case BlockLine::x:
      return block.x;
    case BlockLine::y:
      return block.y;
    case BlockLine::z:
      return block.z;
    // Ranges are rebuilt from the stored doubles, so the file holds their canonical text.
    case BlockLine::u:
      return format_range(block.u_low, block.u_high);
    case BlockLine::v:
      return format_range(block.v_low, block.v_high);
    case BlockLine::file:
      return block.file;
    case BlockLine::colour:
      return block.colour;
    case BlockLine::shown:
      return block.shown ? "1" : "0";
  }
  return {};
}

// Takes a checked value, in canonical form, into the block.
void set_block_value(SurfaceBlock& block, BlockLine line,
                     std::string canonical) {
  switch (line) {
    case BlockLine::function:
      block.function = std::move(canonical);
      break;
    case BlockLine::x:
      block.x = std::move(canonical);
      break;
    case BlockLine::y:
      block.y = std::move(canonical);
      break;
    case BlockLine::z:
      block.z = std::move(canonical);
      break;
    case BlockLine::u:
      // canonical was built by format_range from finite numbers, so reading it back restores those
      // numbers.
      read_range(canonical, block.u_low, block.u_high);
      break;
    case BlockLine::v:
      read_range(canonical, block.v_low, block.v_high);
      break;
    case BlockLine::file:
      block.file = std::move(canonical);
      break;
    case BlockLine::colour:
      block.colour = std::move(canonical);
      break;
    case BlockLine::shown:
      // check_block_value lets only "0" or "1" through, so anything but "1" here is "0".
      block.shown = canonical == "1";
      break;
  }
}

// Why value is no value of a block's line ("is empty", ...; empty when it is
// one); when it is, canonical holds its canonical form.
std::string check_block_value(BlockLine line, std::string_view value,
                              std::string& canonical) {
  // Length, NUL and line breaks are checked before the kind, so a block built outside a file is
  // refused for them even where its kind would trim the value.
  if (value.size() > longest_view_value) {
    return "is longer than " + std::to_string(longest_view_value) + " bytes";
  }
  if (value.find('\0') != std::string_view::npos) return "holds a NUL byte";
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return "holds a line break";
  }
  // The colour and on_off checks are the settings' own, so block and setting values keep one rule.
  switch (block_lines[static_cast<std::size_t>(line)].value) {
    case BlockValue::text: {
      const std::string_view bare = trimmed(value);
      if (bare.empty()) return "is empty";
      canonical = bare;
      return {};
    }
    case BlockValue::range: {
      double low = 0, high = 0;
      if (!read_range(value, low, high)) {
        return "must be two finite decimal numbers";
      }
      canonical = format_range(low, high);
      return {};
    }
    case BlockValue::colour:
      return std::string(check_kind(ViewKind::colour, value, canonical));
    case BlockValue::on_off:
      return std::string(check_kind(ViewKind::on_off, value, canonical));
  }
  return {};
}

// The reason for a value's line, or "" when the value is good.
std::string check_line_value(ViewName name, std::string_view value,
                             std::string& canonical) {
  const std::string_view spelled =
      view_settings()[static_cast<std::size_t>(name)].name;
  std::string_view why;
  if (value.size() > longest_view_value) {
    return "the " + std::string(spelled) + " is longer than " +
           std::to_string(longest_view_value) + " bytes";
  }
  if (value.find('\0') != std::string_view::npos) {
    why = "holds a NUL byte";
  } else {
    why = check_kind(view_settings()[static_cast<std::size_t>(name)].kind,
                     value, canonical);
  }
  if (why.empty()) return {};
  // The reason is prefixed with the spelled name, as in "the zoom must be a number"; read_setting
  // compares against that exact wording for the surface switch.
  return "the " + std::string(spelled) + " " + std::string(why);
}

void write_message(std::span<char, view_message_capacity> message,
                   const char* opening, const char* path,
                   std::string_view why) {
  // snprintf cuts a message longer than the buffer and always ends it with a NUL; why needs no
  // NUL, as %.*s takes its length.
  std::snprintf(message.data(), message.size(), "%s \"%s\": %.*s", opening,
                path, static_cast<int>(why.size()), why.data());
}

// A system error as Tcl words it: the text in lower case at its start.
std::string lower_start(std::string text) {
  // Only the first byte is lowered: "No such file or directory" becomes "no such file or
  // directory".
  if (!text.empty()) {
    text[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

std::string system_error(int error) {
  return lower_start(std::strerror(error));
}

std::string line_message(const LineFault& fault) {
  return "line " + std::to_string(fault.line) + ", \"" +
         quoted_line(fault.text) + "\": " + fault.why + ".";
}

// A further surface as read so far, with its "surface KIND" line.
struct BlockRead {
  // line and text are those of the "surface KIND" line, where a missing block line is reported;
  // given is indexed by BlockLine.
  SurfaceBlock surface;
  unsigned kind = 0;  // kind_bit of its kind
  std::size_t line = 0;
  std::string_view text;
  std::array<bool, block_lines.size()> given{};
};

// Reads a view line by line: the settings, then the blocks of the further
// surfaces, each begun by a "surface KIND" line.
class ViewReader {
 public:
  // Reads one line that is neither blank nor a note.
  void read_line(std::size_t number, std::string_view line);
  // The view read, or the first fault: the first bad line, else the first
  // missing line.
  bool finish(ViewSettings& view, ViewFault& fault);

 private:
  std::string read_setting(std::size_t number, std::string_view line,
                           std::string_view spelled, std::string_view value);
  std::string begin_block(std::size_t number, std::string_view line,
                          std::string_view kind);
  std::string read_block_line(std::string_view spelled, std::string_view value);
  void check_pairs();
  bool lacks_a_line(ViewFault& fault) const;

  ViewSettings read_;
  // Where each setting's line stood, so that a paired switch's fault can name its line.
  std::array<std::size_t, view_name_count> line_of_{};
  std::array<std::string_view, view_name_count> text_of_{};
  std::vector<BlockRead> blocks_;
  std::vector<LineFault> faults_;
};

void ViewReader::read_line(std::size_t number, std::string_view line) {
  std::string why;
  // line must not be empty, as front() is read; parse_view skips blank lines before calling.
  if (line.front() == ' ' || line.front() == '\t') {
    why = "the line must begin with a setting's name";
  } else {
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view spelled = line.substr(0, blank);
    const std::string_view value = blank == std::string_view::npos
                                       ? std::string_view()
                                       : line.substr(blank + 1);
    // A "surface" line whose value is a known kind begins a block; "surface 0" or "1" stays the
    // switch, and after the first block every other line belongs to the last block.
    if (spelled == "surface" && kind_bit(trimmed(value)) != 0) {
      why = begin_block(number, line, trimmed(value));
    } else if (!blocks_.empty()) {
      why = read_block_line(spelled, value);
    } else {
      why = read_setting(number, line, spelled, value);
    }
  }
  // Reading goes on past a fault, so that finish can choose the earliest of all.
  if (!why.empty()) faults_.push_back({number, line, std::move(why)});
}

std::string ViewReader::read_setting(std::size_t number, std::string_view line,
                                     std::string_view spelled,
                                     std::string_view value) {
  ViewName name{};
  if (!find_view_name(spelled, name)) {
    return "unknown name \"" + quoted_line(spelled) + "\"";
  }
  // A repeated name is refused and its first value kept.
  if (read_.has(name)) return "\"" + quoted_line(spelled) + "\" is given twice";
  std::string canonical;
  std::string why = check_line_value(name, value, canonical);
  // In a file, "surface" may also begin a block.
  if (name == ViewName::surface && why == "the surface must be 0 or 1") {
    why += ", or a further surface's kind: function, parametric or data";
  }
  // A bad value is stored as written rather than dropped; its fault is already recorded, and
  // finish reports that before any missing line.
  read_.set(name, why.empty() ? canonical : std::string(value));
  line_of_[static_cast<std::size_t>(name)] = number;
  text_of_[static_cast<std::size_t>(name)] = line;
  return why;
}

std::string ViewReader::begin_block(std::size_t number, std::string_view line,
                                    std::string_view kind) {
  BlockRead block;
  block.surface.kind = kind;
  block.kind = kind_bit(kind);
  block.line = number;
  block.text = line;
  // Blocks past the last one a view holds share one place: the first of
  // them is named anyway.
  if (blocks_.size() > further_surface_capacity) {
    blocks_.back() = std::move(block);
  } else {
    blocks_.push_back(std::move(block));
  }
  if (blocks_.size() > further_surface_capacity) {
    return "a view holds at most " + std::to_string(further_surface_capacity) +
           " further surfaces";
  }
  return {};
}

std::string ViewReader::read_block_line(std::string_view spelled,
                                        std::string_view value) {
  // read_line calls this only when blocks_ is not empty.
  BlockRead& block = blocks_.back();
  const auto row =
      std::find_if(block_lines.begin(), block_lines.end(),
                   [&](const BlockLineRow& r) { return r.name == spelled; });
  const std::string quoted = "\"" + quoted_line(spelled) + "\"";
  if (row == block_lines.end()) {
    ViewName name{};
    if (!find_view_name(spelled, name)) return "unknown name " + quoted;
    // "surface" with a word other than 0, 1 or a kind failed as a block start, so the message
    // names the kinds; any other setting is merely out of place.
    if (name == ViewName::surface && value != "0" && value != "1") {
      return "a further surface's kind must be function, parametric or data";
    }
    return quoted + " must come before the first further surface";
  }
  // For example, a data surface's "x" line is refused, as that row carries only the parametric
  // bit.
  if ((row->kinds & block.kind) == 0) {
    return "a " + block.surface.kind + " surface takes no " + quoted + " line";
  }
  const auto index = static_cast<std::size_t>(row - block_lines.begin());
  if (block.given[index]) return quoted + " is given twice";
  // Marked before the value is checked, so a bad value gets no second, missing-line fault.
  block.given[index] = true;
  std::string canonical;
  const auto line = static_cast<BlockLine>(index);
  const std::string why = check_block_value(line, value, canonical);
  if (!why.empty()) return "the " + std::string(spelled) + " " + why;
  set_block_value(block.surface, line, std::move(canonical));
  return {};
}

// A paired switch is on exactly when its text is given: the surface when
// there is a function, the points when there is a point file.
void ViewReader::check_pairs() {
  for (std::size_t index = 0; index < view_settings().size(); ++index) {
    const ViewSetting& row = view_settings()[index];
    const auto on_off = static_cast<ViewName>(index);
    // Checked only when both values were read and the switch is 0 or 1, since a bad switch already
    // has its fault; "points 1" with an empty point_file is blamed on the points line.
    if (!row.paired || !read_.has(on_off) || !read_.has(row.shown_with)) {
      continue;
    }
    const std::string& on = read_[on_off];
    if (on != "0" && on != "1") continue;
    if ((on == "1") != !trimmed(read_[row.shown_with]).empty()) {
      faults_.push_back(
          {line_of_[index], text_of_[index], std::string(row.pair_rule)});
    }
  }
}

// A setting's missing line names the view as a whole; a block's names the
// block's "surface" line.
bool ViewReader::lacks_a_line(ViewFault& fault) const {
  for (std::size_t i = 0; i < view_settings().size(); ++i) {
    if (!read_.given[i] && !view_settings()[i].optional) {
      fault.line = 0;
      fault.why =
          "it has no \"" + std::string(view_settings()[i].name) + "\" line.";
      return true;
    }
  }
  for (const BlockRead& block : blocks_) {
    for (std::size_t i = 0; i < block_lines.size(); ++i) {
      // Only the lines that the block's kind takes can be missing.
      if ((block_lines[i].kinds & block.kind) == 0 || block.given[i]) continue;
      fault.line = block.line;
      fault.why = line_message(
          {block.line, block.text,
           "it has no \"" + std::string(block_lines[i].name) + "\" line"});
      return true;
    }
  }
  return false;
}

bool ViewReader::finish(ViewSettings& view, ViewFault& fault) {
  // Pairs are checked first so that their faults compete by line number with the rest; view is
  // changed only on success.
  check_pairs();
  if (!faults_.empty()) {
    // min_element keeps the first of equal lines, so of two faults on one line the one recorded
    // first is shown.
    const LineFault& first = *std::min_element(
        faults_.begin(), faults_.end(),
        [](const LineFault& a, const LineFault& b) { return a.line < b.line; });
    fault.line = first.line;
    fault.why = line_message(first);
    return false;
  }
  if (lacks_a_line(fault)) return false;
  for (BlockRead& block : blocks_) {
    read_.surfaces.push_back(std::move(block.surface));
  }
  view = std::move(read_);
  return true;
}

}  // namespace

std::string check_surface_block(const SurfaceBlock& block) {
  // Each line that the block's kind takes is rendered as a file would hold it and put through the
  // reader's check, so a block that passes reads back alike.
  const unsigned kind = kind_bit(block.kind);
  if (kind == 0) {
    return "its kind (\"" + quoted_line(block.kind) +
           "\") must be function, parametric or data";
  }
  for (std::size_t i = 0; i < block_lines.size(); ++i) {
    if ((block_lines[i].kinds & kind) == 0) continue;
    const std::string value = block_value(block, static_cast<BlockLine>(i));
    std::string canonical;
    const std::string why =
        check_block_value(static_cast<BlockLine>(i), value, canonical);
    if (!why.empty()) {
      return "the " + std::string(block_lines[i].name) + " (\"" +
             quoted_line(value) + "\") " + why;
    }
  }
  return {};
}

std::string_view check_view_value(ViewName name, std::string_view value,
                                  std::string& canonical) {
  if (value.size() > longest_view_value) return "is too long";
  // The three-byte view takes in the NUL that the literal would otherwise end at, so NUL and line
  // breaks share one message.
  if (value.find_first_of(std::string_view("\n\r\0", 3)) !=
      std::string_view::npos) {
    return "holds a line break";
  }
  return check_kind(view_settings()[static_cast<std::size_t>(name)].kind, value,
                    canonical);
}

// "600x600" gives 600 and 600; "+600x600" fails the digit test though read_whole would take the
// plus; "0x5" and "40000x1" fail the bounds; a second x spoils the height part.
bool read_view_size(std::string_view value, int& width, int& height) {
  const std::size_t cross = value.find('x');
  if (cross == std::string_view::npos) return false;
  const std::string_view w = value.substr(0, cross);
  const std::string_view h = value.substr(cross + 1);
  const auto digits_only = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), is_digit);
  };
  if (!digits_only(w) || !digits_only(h)) return false;
  int read_w = 0, read_h = 0;
  if (!read_whole(w, read_w) || !read_whole(h, read_h)) return false;
  if (read_w < 1 || read_h < 1 || read_w > largest_canvas_side ||
      read_h > largest_canvas_side) {
    return false;
  }
  width = read_w;
  height = read_h;
  return true;
}

std::string format_view_number(double value) {
  std::array<char, 32> buffer{};
  // Without a format, to_chars gives the shortest text that reads back to the same double: 30.0
  // becomes "30"; 32 bytes hold any double's shortest form.
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

double view_number(std::string_view value) {
  // strtod needs a NUL-ended string, hence the copy; callers have already checked the text with
  // is_decimal_number.
  const std::string copy(trimmed(value));
  return std::strtod(copy.c_str(), nullptr);
}

bool parse_view(std::string_view text, ViewSettings& view, ViewFault& fault) {
  text = without_byte_order_mark(text);
  ViewReader reader;
  // Blank and note lines are counted too, so numbers match the file's own lines.
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::string_view line = next_line(text);
    // A note begins with # in the first column only; an indented # line reaches read_line and is
    // refused there.
    if (trimmed(line).empty() || line.front() == '#') continue;
    reader.read_line(number, line);
  }
  return reader.finish(view, fault);
}

namespace {

// Reads the open file whole into text; on a fault, why says what it was.
void read_whole_view(const OpenedFile& file, std::string& text,
                     std::string& why) {
  // Room for the size the file has now, and one byte more, which tells a
  // file that grew meanwhile; never more than a view may hold and that
  // byte, however large the file says it is.
  text.resize(std::min(file.size, largest_view_file) + 1);
  // Bytes read so far; the buffer grows only when they fill it.
  std::size_t length = 0;
  for (;;) {
    if (length == text.size()) {
      // A full buffer means the file grew past its stated size: with size 100 the buffer holds
      // 101; if 101 bytes come it grows to 202, but no further than the limit plus one, and
      // filling that stops the reading.
      if (length > largest_view_file) break;
      // Grown since: read on toward the limit.
      text.resize(std::min(2 * length, largest_view_file + 1));
    }
    const ssize_t got =
        read(file.descriptor.get(), text.data() + length, text.size() - length);
    // A read broken by a signal is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = system_error(errno) + ".";
      break;
    }
    // End of file.
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  text.resize(length);
  // So that the count of MiB in the message is exact.
  static_assert(largest_view_file % mebibyte == 0);
  // A read error is reported in place of the size.
  if (why.empty() && length > largest_view_file) {
    why = "it is larger than " + std::to_string(largest_view_file / mebibyte) +
          " MiB.";
  }
}

}  // namespace

bool read_view_file(const char* path, ViewSettings& view,
                    std::span<char, view_message_capacity> message) {
  constexpr const char* opening = "Cannot open the view";
  const OpenedFile file = open_for_reading(path);
  std::string text;
  std::string why;
  switch (file.found) {
    case Opening::failed:
      // ENOENT gets its own short wording.
      why = file.error == ENOENT ? "no such file."
                                 : system_error(file.error) + ".";
      break;
    case Opening::folder:
    case Opening::not_a_file:
      why = "it is not a file.";
      break;
    case Opening::file:
      read_whole_view(file, text, why);
      break;
  }
  // Parsing runs only when the file was read whole.
  if (why.empty()) {
    ViewFault fault;
    if (parse_view(text, view, fault)) return true;
    why = fault.why;
  }
  // As in: Cannot open the view "a.view": no such file.
  write_message(message, opening, path, why);
  return false;
}

std::string format_view(const ViewSettings& view) {
  std::string text = "# Vistrel-3D view\n";
  for (std::size_t i = 0; i < view_settings().size(); ++i) {
    // Settings without a value are left out, as an older view's canvas; each block follows a blank
    // line with its kind's lines in BlockLine order, as parse_view expects.
    if (!view.given[i]) continue;
    text += view_settings()[i].name;
    text += ' ';
    text += view.values[i];
    text += '\n';
  }
  for (const SurfaceBlock& block : view.surfaces) {
    text += "\nsurface " + block.kind + "\n";
    const unsigned kind = kind_bit(block.kind);
    for (std::size_t i = 0; i < block_lines.size(); ++i) {
      if ((block_lines[i].kinds & kind) == 0) continue;
      text += block_lines[i].name;
      text += ' ';
      text += block_value(block, static_cast<BlockLine>(i));
      text += '\n';
    }
  }
  return text;
}

bool write_view_file(const char* path, const ViewSettings& view,
                     std::span<char, view_message_capacity> message) {
  constexpr const char* opening = "Cannot save the view as";
  // Every setting that is not optional must be given, and each given value must pass the check a
  // file line would, so what is written reads back.
  for (std::size_t i = 0; i < view_settings().size(); ++i) {
    if (!view.given[i]) {
      if (view_settings()[i].optional) continue;
      write_message(message, opening, path,
                    "it has no " + std::string(view_settings()[i].name) + ".");
      return false;
    }
    std::string canonical;
    const std::string_view why =
        check_view_value(static_cast<ViewName>(i), view.values[i], canonical);
    if (!why.empty()) {
      const std::string shown = quoted_line(view.values[i]);
      write_message(message, opening, path,
                    "the " + std::string(view_settings()[i].name) + " (\"" +
                        shown + "\") " + std::string(why) + ".");
      return false;
    }
  }
  if (view.surfaces.size() > further_surface_capacity) {
    write_message(message, opening, path,
                  "it has more than " +
                      std::to_string(further_surface_capacity) +
                      " further surfaces.");
    return false;
  }
  for (std::size_t i = 0; i < view.surfaces.size(); ++i) {
    const std::string why = check_surface_block(view.surfaces[i]);
    if (!why.empty()) {
      write_message(
          message, opening, path,
          "further surface " + std::to_string(i + 1) + ": " + why + ".");
      return false;
    }
  }
  struct stat status {};
  // Checked here, so a folder gets the view's own wording before the atomic file is tried.
  if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
    write_message(message, opening, path, "that is a folder.");
    return false;
  }
  const std::string text = format_view(view);
  AtomicFile file;
  std::string reason;
  // Open, write and commit run in that order; the first that fails leaves its reason and stops the
  // rest.
  if (file.open(path, reason) && file.write(text.data(), text.size(), reason) &&
      file.commit(reason)) {
    return true;
  }
  // Lowered at its start to fit after the colon, as Tcl words system errors.
  write_message(message, opening, path, lower_start(reason));
  return false;
}
