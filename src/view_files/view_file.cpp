#include "view_file.h"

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

#include "atomic_file.h"  // the protocol layer's
#include "colour_names.h"

namespace {

using enum ViewKind;

constexpr std::array<ViewSetting, view_name_count> settings{{
    {"function", text, false},
    {"minx", number, false},
    {"maxx", number, false},
    {"miny", number, false},
    {"maxy", number, false},
    {"xrot", number, false},
    {"yrot", number, false},
    {"zrot", number, false},
    {"zoom", number, false},
    // Files written before views knew their canvas lack it.
    {"canvas", size, true},
    {"resolution", integer, false},
    {"exaggeration", number, false},
    {"colour", colour, false},
    {"background", background, false},
    {"point_colour", colour, false},
    {"line_colour", colour, false},
    {"surface", on_off, false},
    {"axes", on_off, false},
    {"points", on_off, false},
    {"hidden_lines", on_off, false},
    {"numbers", on_off, false},
    {"colour_by_height", on_off, false},
    {"point_file", text, false},
}};

// The largest canvas side a view may record: X windows end there.
constexpr int largest_canvas_side = 32767;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// [+-]? (digits [.] digits* | . digits) ([eE] [+-]? digits)?, whole text:
// decimal only, so 010 is ten and 0x10 no number.
bool is_decimal_number(std::string_view text) {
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
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string_view check_kind(ViewKind kind, std::string_view value,
                            std::string& canonical) {
  const std::string_view bare = trimmed(value);
  switch (kind) {
    case text:
      canonical = bare;
      return {};
    case number: {
      if (!is_decimal_number(bare)) return "must be a number";
      const double parsed = view_number(bare);
      if (!std::isfinite(parsed)) return "must be a number";
      canonical = format_view_number(parsed);
      return {};
    }
    case integer: {
      int parsed = 0;
      if (!read_whole(bare, parsed)) return "must be a whole number";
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
                                        [](char c) { return is_blank(c); })) {
        return "must be one word";
      }
      canonical = bare;
      return {};
    }
    case on_off:
      if (value != "0" && value != "1") return "must be 0 or 1";
      canonical = value;
      return {};
    case size: {
      int width = 0, height = 0;
      if (!read_view_size(bare, width, height)) {
        return "must be a width and a height in pixels, as 600x600";
      }
      canonical = std::to_string(width) + "x" + std::to_string(height);
      return {};
    }
  }
  return {};
}

// Characters, not bytes: a quoted line ends at a character's end. A NUL
// byte, which would end the message, shows as "\0".
std::string quoted_line(std::string_view line) {
  std::string quoted;
  std::size_t characters = 0;
  for (const char c : line) {
    const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continues && characters++ == quoted_line_length) {
      return quoted + "...";
    }
    if (c == '\0') {
      quoted += "\\0";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

struct LineFault {
  std::size_t line;
  std::string_view text;
  std::string why;
};

// The next line of text, ending at "\n", "\r\n" or "\r"; text moves past it.
std::string_view next_line(std::string_view& text) {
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

// The reason for a value's line, or "" when the value is good.
std::string check_line_value(ViewName name, std::string_view value,
                             std::string& canonical) {
  const std::string_view spelled =
      settings[static_cast<std::size_t>(name)].name;
  std::string_view why;
  if (value.size() > longest_view_value) {
    return "the " + std::string(spelled) + " is longer than " +
           std::to_string(longest_view_value) + " bytes";
  }
  if (value.find('\0') != std::string_view::npos) {
    why = "holds a NUL byte";
  } else {
    why = check_kind(settings[static_cast<std::size_t>(name)].kind, value,
                     canonical);
  }
  if (why.empty()) return {};
  return "the " + std::string(spelled) + " " + std::string(why);
}

void write_message(std::span<char, view_message_capacity> message,
                   const char* opening, const char* path,
                   std::string_view why) {
  std::snprintf(message.data(), message.size(), "%s \"%s\": %.*s", opening,
                path, static_cast<int>(why.size()), why.data());
}

// A system error as Tcl words it: the text in lower case at its start.
std::string lower_start(std::string text) {
  if (!text.empty()) {
    text[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

std::string system_error(int error) {
  return lower_start(std::strerror(error));
}

}  // namespace

std::span<const ViewSetting> view_settings() { return settings; }

bool find_view_name(std::string_view name, ViewName& found) {
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (settings[i].name == name) {
      found = static_cast<ViewName>(i);
      return true;
    }
  }
  return false;
}

std::string_view check_view_value(ViewName name, std::string_view value,
                                  std::string& canonical) {
  if (value.size() > longest_view_value) return "is too long";
  if (value.find_first_of(std::string_view("\n\r\0", 3)) !=
      std::string_view::npos) {
    return "holds a line break";
  }
  return check_kind(settings[static_cast<std::size_t>(name)].kind, value,
                    canonical);
}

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
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

double view_number(std::string_view value) {
  const std::string copy(trimmed(value));
  return std::strtod(copy.c_str(), nullptr);
}

bool parse_view(std::string_view text, ViewSettings& view, ViewFault& fault) {
  ViewSettings read;
  std::array<std::size_t, view_name_count> line_of{};
  std::array<std::string_view, view_name_count> text_of{};
  std::vector<LineFault> faults;
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::string_view line = next_line(text);
    if (trimmed(line).empty() || line.front() == '#') continue;
    std::string why;
    ViewName name{};
    if (line.front() == ' ' || line.front() == '\t') {
      why = "the line must begin with a setting's name";
    } else {
      const std::size_t blank = line.find_first_of(" \t");
      const std::string_view spelled = line.substr(0, blank);
      const std::string_view value = blank == std::string_view::npos
                                         ? std::string_view()
                                         : line.substr(blank + 1);
      if (!find_view_name(spelled, name)) {
        why = "unknown name \"" + std::string(spelled) + "\"";
      } else if (read.has(name)) {
        why = "\"" + std::string(spelled) + "\" is given twice";
      } else {
        std::string canonical;
        why = check_line_value(name, value, canonical);
        read.set(name, why.empty() ? canonical : std::string(value));
        line_of[static_cast<std::size_t>(name)] = number;
        text_of[static_cast<std::size_t>(name)] = line;
      }
    }
    if (!why.empty()) faults.push_back({number, line, std::move(why)});
  }
  // The surface is drawn exactly when there is a function, the points
  // exactly when there is a point file.
  const struct {
    ViewName on_off, value;
    const char* why;
  } pairs[] = {
      {ViewName::surface, ViewName::function,
       "the surface is shown exactly when there is a function"},
      {ViewName::points, ViewName::point_file,
       "the points are shown exactly when there is a point file"},
  };
  for (const auto& pair : pairs) {
    if (!read.has(pair.on_off) || !read.has(pair.value)) continue;
    const std::string& on = read[pair.on_off];
    if (on != "0" && on != "1") continue;
    if ((on == "1") != !trimmed(read[pair.value]).empty()) {
      const auto index = static_cast<std::size_t>(pair.on_off);
      faults.push_back({line_of[index], text_of[index], pair.why});
    }
  }
  if (!faults.empty()) {
    const LineFault& first = *std::min_element(
        faults.begin(), faults.end(),
        [](const LineFault& a, const LineFault& b) { return a.line < b.line; });
    fault.line = first.line;
    fault.why = "line " + std::to_string(first.line) + ", \"" +
                quoted_line(first.text) + "\": " + first.why + ".";
    return false;
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!read.given[i] && !settings[i].optional) {
      fault.line = 0;
      fault.why = "it has no \"" + std::string(settings[i].name) + "\" line.";
      return false;
    }
  }
  view = std::move(read);
  return true;
}

bool read_view_file(const char* path, ViewSettings& view,
                    std::span<char, view_message_capacity> message) {
  constexpr const char* opening = "Cannot open the view";
  // Not blocking: a named pipe at path must not hold the engine up.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    write_message(
        message, opening, path,
        error == ENOENT ? "no such file." : system_error(error) + ".");
    return false;
  }
  struct stat status {};
  std::string text;
  std::string why;
  if (fstat(fd, &status) != 0) {
    why = system_error(errno) + ".";
  } else if (!S_ISREG(status.st_mode)) {
    why = "it is not a file.";
  } else {
    // One byte more than a view may hold tells a file that grew meanwhile.
    text.resize(largest_view_file + 1);
    std::size_t length = 0;
    while (length < text.size()) {
      const ssize_t got = read(fd, text.data() + length, text.size() - length);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        why = system_error(errno) + ".";
        break;
      }
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    if (why.empty() && length > largest_view_file) {
      why = "it is too large to be a view.";
    }
  }
  close(fd);
  if (why.empty()) {
    ViewFault fault;
    if (parse_view(text, view, fault)) return true;
    why = fault.why;
  }
  write_message(message, opening, path, why);
  return false;
}

std::string format_view(const ViewSettings& view) {
  std::string text = "# Vistrel-3D view\n";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!view.given[i]) continue;
    text += settings[i].name;
    text += ' ';
    text += view.values[i];
    text += '\n';
  }
  return text;
}

bool write_view_file(const char* path, const ViewSettings& view,
                     std::span<char, view_message_capacity> message) {
  constexpr const char* opening = "Cannot save the view as";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (!view.given[i]) {
      if (settings[i].optional) continue;
      write_message(message, opening, path,
                    "it has no " + std::string(settings[i].name) + ".");
      return false;
    }
    std::string canonical;
    const std::string_view why =
        check_view_value(static_cast<ViewName>(i), view.values[i], canonical);
    if (!why.empty()) {
      const std::string shown = quoted_line(view.values[i]);
      write_message(message, opening, path,
                    "the " + std::string(settings[i].name) + " (\"" + shown +
                        "\") " + std::string(why) + ".");
      return false;
    }
  }
  struct stat status {};
  if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
    write_message(message, opening, path, "that is a folder.");
    return false;
  }
  const std::string text = format_view(view);
  AtomicFile file;
  std::string reason;
  if (file.open(path, reason) && file.write(text.data(), text.size(), reason) &&
      file.commit(reason)) {
    return true;
  }
  write_message(message, opening, path, lower_start(reason));
  return false;
}
