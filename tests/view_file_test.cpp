#include "view_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

constexpr char guard_byte = '#';
constexpr std::size_t guard_size = 32;

// A whole view as the engine writes one, line by line.
const std::string good_view =
    "# Vistrel-3D view\n"
    "function sin(x) * cos(y)\n"
    "minx -3.14\n"
    "maxx 3.14\n"
    "miny -3.14\n"
    "maxy 3.14\n"
    "xrot 0.392\n"
    "yrot 0.196\n"
    "zrot 0.196\n"
    "zoom 30\n"
    "canvas 302x302\n"
    "resolution 10\n"
    "exaggeration 3\n"
    "colour blue\n"
    "background dark slate gray\n"
    "point_colour red\n"
    "line_colour grey\n"
    "surface 1\n"
    "axes 1\n"
    "points 0\n"
    "hidden_lines 0\n"
    "numbers 1\n"
    "colour_by_height 0\n"
    "point_file \n";

// good_view with the line that begins with "name " replaced by line ("": the
// line goes), or with line added at the end when name is empty.
std::string changed(std::string_view name, std::string_view line) {
  std::string text = good_view;
  if (name.empty()) return text + std::string(line) + "\n";
  const std::size_t at = text.find("\n" + std::string(name) + " ");
  EXPECT_NE(at, std::string::npos) << name;
  const std::size_t end = text.find('\n', at + 1);
  if (line.empty()) {
    text.erase(at + 1, end - at);
  } else {
    text.replace(at + 1, end - at - 1, line);
  }
  return text;
}

struct Outcome {
  bool ok = false;
  std::string message;
  ViewSettings view;
};

// Calls the reader with a message buffer followed by guard bytes, and checks
// that the message stayed inside its buffer.
Outcome read(const std::string& path) {
  std::array<char, view_message_capacity + guard_size> buffer;
  buffer.fill(guard_byte);
  Outcome out;
  out.ok = read_view_file(path.c_str(), out.view,
                          std::span<char, view_message_capacity>(
                              buffer.data(), view_message_capacity));
  EXPECT_TRUE(std::all_of(buffer.begin() + view_message_capacity, buffer.end(),
                          [](char c) { return c == guard_byte; }))
      << "message written past its buffer";
  const void* end = std::memchr(buffer.data(), '\0', view_message_capacity);
  if (!out.ok) {
    EXPECT_NE(end, nullptr) << "message not terminated inside its buffer";
    if (end != nullptr) out.message = buffer.data();
  }
  return out;
}

std::string write_file(const support::TempDir& dir, const std::string& text) {
  const std::string path = dir.file("a view.view");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

TEST(ViewFileTest, GoodFilesReadIntoCanonicalValues) {
  struct Row {
    std::string_view name;  // the line changed ("": a note added)
    std::string line;
    ViewName setting;
    std::string value;  // as read
  };
  const Row rows[] = {
      {"zoom", "zoom 30.0", ViewName::zoom, "30"},
      // Decimal whatever the zeros: never octal.
      {"minx", "minx 010", ViewName::minx, "10"},
      {"maxx", "maxx 1e1", ViewName::maxx, "10"},
      {"maxy", "maxy +5", ViewName::maxy, "5"},
      {"miny", "miny  -1e-3 ", ViewName::miny, "-0.001"},
      {"xrot", "xrot .5", ViewName::xrot, "0.5"},
      {"yrot", "yrot 5.", ViewName::yrot, "5"},
      {"zrot", "zrot 0.39269908169872414", ViewName::zrot,
       "0.39269908169872414"},
      {"resolution", "resolution 08", ViewName::resolution, "8"},
      {"resolution", "resolution +012", ViewName::resolution, "12"},
      {"exaggeration", "exaggeration 1e-400", ViewName::exaggeration, "0"},
      {"function", "function \t x y + \t", ViewName::function, "x y +"},
      {"colour", "colour  #00ff00 ", ViewName::colour, "#00ff00"},
      {"background", "background  white ", ViewName::background, "white"},
      {"background", "background LightBlue", ViewName::background, "LightBlue"},
      {"point_colour", "point_colour #fff", ViewName::point_colour, "#fff"},
      {"canvas", "canvas 800x600", ViewName::canvas, "800x600"},
      {"canvas", "canvas 0800x0600", ViewName::canvas, "800x600"},
      {"", "# a note\n\n   \n", ViewName::numbers, "1"},
  };
  support::TempDir dir("good views");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Outcome out = read(write_file(dir, changed(row.name, row.line)));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.view[row.setting], row.value);
    EXPECT_EQ(
        out.view[ViewName::background],
        row.setting == ViewName::background ? row.value : "dark slate gray");
  }
}

TEST(ViewFileTest, LineEndsOfEveryKindAndNoCanvasLineRead) {
  support::TempDir dir("line ends");
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"crlf",
       [] {
         std::string text;
         for (char c : changed("canvas", "")) {
           if (c == '\n') text += '\r';
           text += c;
         }
         return text;
       }()},
      {"cr",
       [] {
         std::string text = good_view;
         std::replace(text.begin(), text.end(), '\n', '\r');
         return text;
       }()},
      {"no final newline", good_view.substr(0, good_view.size() - 1)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome out = read(write_file(dir, row.text));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.view[ViewName::function], "sin(x) * cos(y)");
    EXPECT_EQ(out.view[ViewName::point_file], "");
    EXPECT_EQ(out.view.has(ViewName::canvas),
              row.text.find("canvas") != std::string::npos);
  }
}

TEST(ViewFileTest, BadFilesNameTheirFirstBadLine) {
  struct Row {
    std::string_view name;  // the line changed ("": a line added at the end)
    std::string line;       // what it becomes ("": it goes)
    std::size_t at;         // the line named (0: none)
    std::string why;
  };
  const std::string long_function = "function " + std::string(4096, 'x');
  // clang-format off
  const Row rows[] = {
      {"zoom", "zom 30.0", 10, "unknown name \"zom\""},
      {"xrot", "xrot 0.3x", 7, "the xrot must be a number"},
      {"zoom", "zoom", 10, "the zoom must be a number"},
      {"maxy", "maxy 1e999", 6, "the maxy must be a number"},
      {"minx", "minx 0x10", 3, "the minx must be a number"},
      {"minx", "minx 1e", 3, "the minx must be a number"},
      {"minx", "minx .", 3, "the minx must be a number"},
      {"minx", "minx ++1", 3, "the minx must be a number"},
      {"minx", "minx nan", 3, "the minx must be a number"},
      {"minx", "minx inf", 3, "the minx must be a number"},
      {"resolution", "resolution 10.5", 12, "the resolution must be a whole number"},
      {"resolution", "resolution 0x10", 12, "the resolution must be a whole number"},
      {"resolution", "resolution 99999999999", 12, "the resolution must be a whole number"},
      {"resolution", "resolution +-1", 12, "the resolution must be a whole number"},
      {"numbers", "numbers 2", 22, "the numbers must be 0 or 1"},
      {"numbers", "numbers 01", 22, "the numbers must be 0 or 1"},
      {"numbers", "numbers 1 ", 22, "the numbers must be 0 or 1"},
      {"colour", "colour ", 14, "the colour must be a colour that Tk knows"},
      {"colour", "colour bleu", 14, "the colour must be a colour that Tk knows"},
      {"point_colour", "point_colour #12345", 16, "the point_colour must be a colour that Tk knows"},
      {"background", "background dark slat gray", 15, "the background must be a colour that Tk knows"},
      {"background", "background  ", 15, "the background must be a colour that Tk knows"},
      {"line_colour", "line_colour light blue", 17, "the line_colour must be one word"},
      {"canvas", "canvas 800", 11, "the canvas must be a width and a height in pixels, as 600x600"},
      {"canvas", "canvas 0x600", 11, "the canvas must be a width and a height in pixels, as 600x600"},
      {"canvas", "canvas 40000x600", 11, "the canvas must be a width and a height in pixels, as 600x600"},
      {"canvas", "canvas -8x600", 11, "the canvas must be a width and a height in pixels, as 600x600"},
      {"function", long_function, 2, "the function is longer than 4095 bytes"},
      {"function", std::string("function x\0y", 12), 2, "the function holds a NUL byte"},
      {"surface", "surface 0", 18, "the surface is shown exactly when there is a function"},
      {"points", "points 1", 20, "the points are shown exactly when there is a point file"},
      {"axes", " axes 1", 19, "the line must begin with a setting's name"},
      {"", "zoom 3", 25, "\"zoom\" is given twice"},
      // The first bad line counts, whatever its fault.
      {"surface", "surface 0", 18, "the surface is shown exactly when there is a function"},
      {"axes", "", 0, "it has no \"axes\" line."},
  };
  // clang-format on
  support::TempDir dir("bad views");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.substr(0, 40));
    std::string text = changed(row.name, row.line);
    // A later fault never hides an earlier one.
    text += "bogus 1\n";
    const std::string path = write_file(dir, text);
    const Outcome out = read(path);
    ASSERT_FALSE(out.ok);
    std::string said = row.why;
    if (row.at != 0) {
      std::string quoted = row.line.size() > quoted_line_length
                               ? row.line.substr(0, 80) + "..."
                               : row.line;
      // A NUL byte is quoted as "\0".
      if (const auto nul = quoted.find('\0'); nul != std::string::npos) {
        quoted.replace(nul, 1, "\\0");
      }
      said = "line " + std::to_string(row.at) + ", \"" + quoted +
             "\": " + row.why + ".";
    } else {
      // Only the unknown name at the end is a line's fault here.
      said = "line 24, \"bogus 1\": unknown name \"bogus\".";
    }
    EXPECT_EQ(out.message, "Cannot open the view \"" + path + "\": " + said);
    ViewSettings view;
    ViewFault fault;
    EXPECT_FALSE(parse_view(text, view, fault));
    EXPECT_EQ(fault.line, row.at == 0 ? 24 : row.at);
  }
}

TEST(ViewFileTest, AMissingLineIsNamedWhenNoLineIsBad) {
  ViewSettings view;
  ViewFault fault;
  EXPECT_FALSE(parse_view(changed("axes", ""), view, fault));
  EXPECT_EQ(fault.line, 0u);
  EXPECT_EQ(fault.why, "it has no \"axes\" line.");
  EXPECT_FALSE(parse_view("", view, fault));
  EXPECT_EQ(fault.why, "it has no \"function\" line.");
}

TEST(ViewFileTest, QuotesALongLineByItsFirstEightyCharacters) {
  // Two bytes a character: the cut falls on a character's end.
  const std::string line = "function " + std::string(200, 'x') + "\u00e9\u00e9";
  const std::string name = "f\u00e9" + std::string(100, 'e');
  ViewSettings view;
  ViewFault fault;
  EXPECT_FALSE(parse_view(good_view + name + " 1\n", view, fault));
  EXPECT_EQ(fault.why, "line 25, \"" + name.substr(0, 81) +
                           "...\": " + "unknown name \"" + name + "\".");
}

TEST(ViewFileTest, FilesThatAreNoViews) {
  support::TempDir dir("no views");
  const std::string large = dir.file("large.view");
  std::ofstream(large) << good_view << std::string(1000000, '#');
  const std::string fifo = dir.file("fifo.view");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = write_file(dir, good_view);
  chmod(locked.c_str(), 0);
  const struct {
    std::string path;
    std::string why;
  } rows[] = {
      {dir.file("no such.view"), "no such file."},
      {dir.path().string(), "it is not a file."},
      {fifo, "it is not a file."},
      {large, "it is too large to be a view."},
      {"", "no such file."},
      // Root reads every file.
      {locked, geteuid() == 0 ? "" : "permission denied."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const Outcome out = read(row.path);
    EXPECT_EQ(out.ok, row.why.empty());
    if (!row.why.empty()) {
      EXPECT_EQ(out.message,
                "Cannot open the view \"" + row.path + "\": " + row.why);
    }
  }
}

TEST(ViewFileTest, WrittenViewsReadBackTheSame) {
  support::TempDir dir("written views");
  ViewSettings view;
  ViewFault fault;
  ASSERT_TRUE(parse_view(good_view, view, fault)) << fault.why;
  EXPECT_EQ(format_view(view), good_view);
  const std::string path = dir.file("view.view");
  std::array<char, view_message_capacity> message{};
  ASSERT_TRUE(write_view_file(path.c_str(), view, message)) << message.data();
  EXPECT_EQ(support::read_file(path), good_view);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ViewFileTest, WritingKeepsPermissionsAndFailsCleanly) {
  support::TempDir dir("writing views");
  ViewSettings view;
  ViewFault fault;
  ASSERT_TRUE(parse_view(good_view, view, fault));
  std::array<char, view_message_capacity> message{};

  const std::string kept = dir.file("kept.view");
  std::ofstream(kept) << "old";
  chmod(kept.c_str(), 0640);
  ASSERT_TRUE(write_view_file(kept.c_str(), view, message));
  struct stat status {};
  ASSERT_EQ(stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  ViewSettings bad = view;
  bad.set(ViewName::zoom, "inf");
  const std::string folder = dir.path().string();
  const struct {
    std::string path;
    const ViewSettings* view;
    std::string why;
  } rows[] = {
      {dir.file("missing/v.view"), &view, "no such file or directory"},
      {folder, &view, "that is a folder."},
      {dir.file("bad.view"), &bad, "the zoom (\"inf\") must be a number."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_FALSE(write_view_file(row.path.c_str(), *row.view, message));
    EXPECT_EQ(std::string(message.data()),
              "Cannot save the view as \"" + row.path + "\": " + row.why);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ViewFileTest, CheckedValuesForTheCommandLine) {
  const struct {
    ViewName name;
    const char* value;
    const char* why;
    const char* canonical;
  } rows[] = {
      {ViewName::resolution, "100", "", "100"},
      {ViewName::hidden_lines, "1", "", "1"},
      {ViewName::function, "sin(x)*cos(y)", "", "sin(x)*cos(y)"},
      {ViewName::zoom, "1e1", "", "10"},
      {ViewName::zoom, "ten", "must be a number", ""},
      {ViewName::function, "x\ny", "holds a line break", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    std::string canonical;
    EXPECT_EQ(check_view_value(row.name, row.value, canonical), row.why);
    if (*row.why == '\0') {
      EXPECT_EQ(canonical, row.canonical);
    }
  }
  ViewName found{};
  EXPECT_TRUE(find_view_name("colour_by_height", found));
  EXPECT_EQ(found, ViewName::colour_by_height);
  EXPECT_FALSE(find_view_name("colour_by_heigh", found));
}

}  // namespace
