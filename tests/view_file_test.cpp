/*
 * Checks how view files are read, checked and written. A view is a text of "name value" lines for
 * the main settings, which may be followed by blocks of further surfaces. Each test builds a text
 * from good_view, either edited by changed or extended with block texts. It then passes the text
 * to parse_view directly, or writes it to a temporary folder and reads it through read, which also
 * watches the message buffer's bounds. Expected messages are rebuilt from a line number, the
 * quoted line and a reason, so they pin the exact wording and quoting. The writing tests go the
 * other way, through format_view and write_view_file, and then read the result back and count what
 * is left in the folder.
 */
#include "view_files/view_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Fills the tail of read's buffer. Any other byte found there after the call means the reader
// wrote past view_message_capacity.
constexpr char guard_byte = '#';
// Number of guard bytes after the message area. Only overruns that land within these 32 bytes can
// be seen.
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
  // The search includes the preceding newline and the following blank, so only a whole setting
  // name at a line's start matches. For example, "colour" finds "\ncolour " but not
  // "\npoint_colour " or "\ncolour_by_height ".
  const std::size_t at = text.find("\n" + std::string(name) + " ");
  // A name that is not in good_view records a failure that names it, and the test carries on.
  EXPECT_NE(at, std::string::npos) << name;
  // end is the newline that closes the matched line, so at + 1 to end spans that line's text.
  const std::size_t end = text.find('\n', at + 1);
  if (line.empty()) {
    // Erases the line together with its newline, so no blank line is left and every later line
    // moves up by one.
    text.erase(at + 1, end - at);
  } else {
    // Replaces only the line's text and keeps its newline, so the line numbers of all other lines
    // stay as they were.
    text.replace(at + 1, end - at - 1, line);
  }
  return text;
}

// Result of one read: ok is read_view_file's return value, message is filled only on failure, and
// view holds whatever the reader left in it.
struct Outcome {
  bool ok = false;
  std::string message;
  ViewSettings view;
};

// Calls the reader with a message buffer followed by guard bytes, and checks
// that the message stayed inside its buffer.
Outcome read(const std::string& path) {
  // The span handed to the reader covers only the first view_message_capacity bytes. The guard
  // bytes after it lie outside what the reader may touch.
  std::array<char, view_message_capacity + guard_size> buffer;
  buffer.fill(guard_byte);
  Outcome out;
  out.ok = read_view_file(path.c_str(), out.view,
                          std::span<char, view_message_capacity>(
                              buffer.data(), view_message_capacity));
  // Any guard byte that changed means the reader wrote beyond the span it was given.
  EXPECT_TRUE(std::all_of(buffer.begin() + view_message_capacity, buffer.end(),
                          [](char c) { return c == guard_byte; }))
      << "message written past its buffer";
  // The search is limited to the message area, so a terminator that sits only among the guard
  // bytes counts as missing.
  const void* end = std::memchr(buffer.data(), '\0', view_message_capacity);
  // On success the buffer's content is ignored and message stays empty.
  if (!out.ok) {
    EXPECT_NE(end, nullptr) << "message not terminated inside its buffer";
    // The text is copied only when a terminator was found, so building the string never reads past
    // the buffer.
    if (end != nullptr) out.message = buffer.data();
  }
  return out;
}

// Appends text times times; zero times gives an empty string. It builds expected quotes such as a
// run of escaped NULs.
std::string repeat(std::string_view text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Every call writes to the same name in dir and truncates it, so each row overwrites the previous
// row's file. The name holds a blank, which the expected messages quote as it is.
std::string write_file(const support::TempDir& dir, const std::string& text) {
  const std::string path = dir.file("a view.view");
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // returned and read.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// Each row changes one line of good_view and checks the value read back in canonical form: leading
// zeros and signs dropped, blanks trimmed, and exponents written out. It also checks that
// background keeps its default unless that row changed it, so a change cannot leak into another
// setting.
TEST(ViewFileTest, GoodFilesReadIntoCanonicalValues) {
  struct Row {
    std::string_view name;  // the line changed ("": a note added)
    std::string line;
    ViewName setting;
    std::string value;  // as read
  };
  // An underflowing number is accepted as 0, as the "exaggeration 1e-400" row shows. An
  // overflowing one such as "maxy 1e999" is refused in the bad-files test. The last row, with an
  // empty name, appends a note, an empty line and a line of blanks, none of which may change a
  // setting.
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
    // Labels any failure in this iteration with the row's line text.
    SCOPED_TRACE(row.line);
    const Outcome out = read(write_file(dir, changed(row.name, row.line)));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.view[row.setting], row.value);
    // background is only changed by its own rows. Every other row must see good_view's "dark slate
    // gray" unchanged.
    EXPECT_EQ(
        out.view[ViewName::background],
        row.setting == ViewName::background ? row.value : "dark slate gray");
  }
}

// Reads the same view with CRLF, CR-only and missing-final-newline endings. The CRLF row also
// drops the canvas line, which shows that canvas may be missing while axes may not.
TEST(ViewFileTest, LineEndsOfEveryKindAndNoCanvasLineRead) {
  support::TempDir dir("line ends");
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"crlf",
       [] {
         std::string text;
         // Puts '\r' before every '\n', including the last one, so each line ends in CRLF.
         for (char c : changed("canvas", "")) {
           if (c == '\n') text += '\r';
           text += c;
         }
         return text;
       }()},
      {"cr",
       [] {
         std::string text = good_view;
         // Turns every newline into a lone CR, so the whole file holds no '\n' at all.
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
    // point_file's line in good_view holds the name and a blank only, so its value reads as empty.
    EXPECT_EQ(out.view[ViewName::point_file], "");
    // has(canvas) must be false only in the CRLF row, the one text without a canvas line.
    EXPECT_EQ(out.view.has(ViewName::canvas),
              row.text.find("canvas") != std::string::npos);
  }
}

// Each row breaks one line and gives its line number in good_view's numbering: function 2, minx 3,
// zoom 10, canvas 11, surface 18, numbers 22. An extra bad line is then appended, and the message
// must still name the row's line, since the first bad line is the one reported.
TEST(ViewFileTest, BadFilesNameTheirFirstBadLine) {
  struct Row {
    std::string_view name;  // the line changed ("": a line added at the end)
    std::string line;       // what it becomes ("": it goes)
    std::size_t at;         // the line named (0: none)
    std::string why;
  };
  // The value is 4096 bytes, one more than the 4095 the message allows.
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
    // A row with at 0 has only a missing line. The appended bogus line is the only bad line there,
    // so it is reported instead, which shows a bad line outranks a missing one.
    if (row.at != 0) {
      // Only the long function row exceeds quoted_line_length. It is expected cut to its first 80
      // bytes, followed by "...".
      std::string quoted = row.line.size() > quoted_line_length
                               ? row.line.substr(0, 80) + "..."
                               : row.line;
      // A NUL byte is quoted as "\0".
      if (const auto nul = quoted.find('\0'); nul != std::string::npos) {
        // Only the first NUL is replaced; the one NUL row holds a single NUL.
        quoted.replace(nul, 1, "\\0");
      }
      said = "line " + std::to_string(row.at) + ", \"" + quoted +
             "\": " + row.why + ".";
    } else {
      // Only the unknown name at the end is a line's fault here.
      said = "line 24, \"bogus 1\": unknown name \"bogus\".";
    }
    // The reader prefixes the parser's reason with the quoted path.
    EXPECT_EQ(out.message, "Cannot open the view \"" + path + "\": " + said);
    ViewSettings view;
    ViewFault fault;
    // parse_view on the same text must agree with the file reader on the line. For at-0 rows that
    // line is 24, the bogus one.
    EXPECT_FALSE(parse_view(text, view, fault));
    EXPECT_EQ(fault.line, row.at == 0 ? 24 : row.at);
  }
}

TEST(ViewFileTest, AMissingLineIsNamedWhenNoLineIsBad) {
  ViewSettings view;
  ViewFault fault;
  EXPECT_FALSE(parse_view(changed("axes", ""), view, fault));
  // A missing line has no line number, so fault.line is 0 and the reason ends in a period without
  // a quote.
  EXPECT_EQ(fault.line, 0u);
  EXPECT_EQ(fault.why, "it has no \"axes\" line.");
  // For an empty text, the missing line named is function's.
  EXPECT_FALSE(parse_view("", view, fault));
  EXPECT_EQ(fault.why, "it has no \"function\" line.");
}

TEST(ViewFileTest, QuotesALongLineByItsFirstEightyCharacters) {
  // Two bytes a character: the cut falls on a character's end.
  const std::string line = "function " + std::string(200, 'x') + "\u00e9\u00e9";
  // The name is "f", then the two-byte é, then 100 'e': 103 bytes but 102 characters.
  const std::string name = "f\u00e9" + std::string(100, 'e');
  ViewSettings view;
  ViewFault fault;
  EXPECT_FALSE(parse_view(good_view + name + " 1\n", view, fault));
  // The name is quoted as the line is.
  const std::string quoted = name.substr(0, 81) + "...";
  EXPECT_EQ(fault.why, "line 25, \"" + quoted + "\": " + "unknown name \"" +
                           quoted + "\".");
}

// A message quotes a line's control bytes escaped, so that a NUL cannot end
// it early nor a line break split it; a name or line however long is cut,
// so that the message ends whole.
TEST(ViewFileTest, QuotesOddBytesEscaped) {
  struct Row {
    const char* what;
    std::string line;    // added at the end, as line 25
    std::string quoted;  // the line as the message quotes it
    std::string name;    // the unknown name, as quoted
  };
  // 5000 bytes, each a continuation byte with no lead byte. The expected quote keeps
  // quoted_line_length of them, so each lone byte counts as one character toward the cut.
  const std::string stray(5000, '\x80');
  // Expected escapes: a NUL as \0, bytes below 0x20 and 0x7F as \x with two uppercase hex digits,
  // while a tab and a backslash stay as they are. With 5000 NULs the cut keeps quoted_line_length
  // characters before escaping, so the quote holds twice that many bytes before "...". A
  // byte-order mark that is not at the file's start is kept as part of the name.
  const Row rows[] = {
      {"a NUL in the name", std::string("zz\0 1", 5), "zz\\0 1", "zz\\0"},
      {"NULs only", std::string(3, '\0'), "\\0\\0\\0", "\\0\\0\\0"},
      {"control bytes", "a\x01\x1b[1m\x7f\tb 1", "a\\x01\\x1B[1m\\x7F\tb 1",
       "a\\x01\\x1B[1m\\x7F"},
      {"a backslash as it is", "a\\0 1", "a\\0 1", "a\\0"},
      {"a name of 5000 NUL bytes", std::string(5000, '\0'),
       repeat("\\0", quoted_line_length) + "...",
       repeat("\\0", quoted_line_length) + "..."},
      {"stray continuation bytes, one character each", stray,
       stray.substr(0, quoted_line_length) + "...",
       stray.substr(0, quoted_line_length) + "..."},
      {"a byte-order mark past the start", "\xEF\xBB\xBFzoom 30",
       "\xEF\xBB\xBFzoom 30", "\xEF\xBB\xBFzoom"},
  };
  support::TempDir dir("odd bytes");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write_file(dir, good_view + row.line + "\n");
    const Outcome out = read(path);
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.message, "Cannot open the view \"" + path +
                               "\": line 25, \"" + row.quoted +
                               "\": unknown name \"" + row.name + "\".");
  }
}

TEST(ViewFileTest, SkipsAByteOrderMarkAtTheStart) {
  support::TempDir dir("marked views");
  // byte_order_mark comes from the header under test. The second text puts an empty CRLF line
  // after the mark, which must read like any empty line.
  const std::string texts[] = {
      std::string(byte_order_mark) + good_view,
      std::string(byte_order_mark) + "\r\n" + good_view};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const Outcome out = read(write_file(dir, text));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.view[ViewName::function], "sin(x) * cos(y)");
  }
}

TEST(ViewFileTest, FilesThatAreNoViews) {
  support::TempDir dir("no views");
  const std::string large = dir.file("large.view");
  // The file is good_view followed by largest_view_file '#' bytes, so it exceeds the limit by
  // good_view's size.
  std::ofstream(large) << good_view << std::string(largest_view_file, '#');
  const std::string fifo = dir.file("fifo.view");
  // Creates a named pipe, which must be reported as not a file, just like the folder itself.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = write_file(dir, good_view);
  // Mode 0 takes every permission away. Root reads the file anyway, so for root that row expects
  // success, shown by an empty why.
  chmod(locked.c_str(), 0);
  const struct {
    std::string path;
    std::string why;
  } rows[] = {
      {dir.file("no such.view"), "no such file."},
      {dir.path().string(), "it is not a file."},
      {fifo, "it is not a file."},
      {large, "it is larger than " +
                  std::to_string(largest_view_file / mebibyte) + " MiB."},
      {"", "no such file."},
      // Root reads every file.
      {locked, geteuid() == 0 ? "" : "permission denied."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const Outcome out = read(row.path);
    // ok must be true exactly for the rows whose why is empty.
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
  // format_view of a freshly parsed good_view must give back the same text byte for byte, note
  // line included.
  EXPECT_EQ(format_view(view), good_view);
  const std::string path = dir.file("view.view");
  // Zero-filled, so message.data() prints as empty if the write succeeds without setting it.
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
  // The file that will be replaced gets mode 0640. After the write the same mode must remain, so
  // writing keeps the permissions of the file it replaces.
  chmod(kept.c_str(), 0640);
  ASSERT_TRUE(write_view_file(kept.c_str(), view, message));
  struct stat status {};
  ASSERT_EQ(stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  ViewSettings bad = view;
  // set stores "inf" without checking, so only write_view_file can refuse it.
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
  // Only kept.view may remain, so none of the failed writes leaves a file or a leftover behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Blocks of further surfaces, as a file holds them after good_view's lines
// (the first block begins at line 25).
const std::string torus_block =
    "surface parametric\n"
    "x (2 + cos(v)) * cos(u)\n"
    "y (2 + cos(v)) * sin(u)\n"
    "z sin(v)\n"
    "u 0 6.283185307179586\n"
    "v 0 6.283185307179586\n"
    "colour orange\n"
    "shown 1\n";
const std::string plane_block =
    "surface function\n"
    "function x + y\n"
    "colour green\n"
    "shown 0\n";
// A data block names a file and a hex colour. As in every block, its last line is "shown".
const std::string terrain_block =
    "surface data\n"
    "file terrain.grid\n"
    "colour #a0522d\n"
    "shown 1\n";

// A surface of each kind; the members of the other kinds keep their
// defaults.
SurfaceBlock function_block(std::string function, std::string colour,
                            bool shown = true) {
  // Sets only kind, function, colour and shown. The other kinds' members keep SurfaceBlock's
  // defaults, and the reader must produce those same defaults for block equality to hold.
  SurfaceBlock block;
  block.kind = "function";
  block.function = std::move(function);
  block.colour = std::move(colour);
  block.shown = shown;
  return block;
}
// uv holds u_low, u_high, v_low and v_high, in that order.
SurfaceBlock parametric_block(std::array<std::string, 3> xyz,
                              std::array<double, 4> uv, std::string colour,
                              bool shown = true) {
  SurfaceBlock block;
  block.kind = "parametric";
  block.x = xyz[0];
  block.y = xyz[1];
  block.z = xyz[2];
  block.u_low = uv[0];
  block.u_high = uv[1];
  block.v_low = uv[2];
  block.v_high = uv[3];
  block.colour = std::move(colour);
  block.shown = shown;
  return block;
}
SurfaceBlock data_block(std::string file, std::string colour,
                        bool shown = true) {
  // Sets only kind, file, colour and shown; the function and parametric members keep their
  // defaults.
  SurfaceBlock block;
  block.kind = "data";
  block.file = std::move(file);
  block.colour = std::move(colour);
  block.shown = shown;
  return block;
}

// Has the same digits as the block texts' u and v lines, so the values read must compare equal to
// it exactly.
constexpr double two_pi = 6.283185307179586;
// Matches torus_block field by field, so reading that block must give a value equal to this one.
SurfaceBlock torus() {
  return parametric_block(
      {"(2 + cos(v)) * cos(u)", "(2 + cos(v)) * sin(u)", "sin(v)"},
      {0, two_pi, 0, two_pi}, "orange");
}
// shown false matches plane_block's "shown 0".
SurfaceBlock plane() { return function_block("x + y", "green", false); }
SurfaceBlock terrain() { return data_block("terrain.grid", "#a0522d"); }

// block changed by change.
template <typename Change>
SurfaceBlock with(SurfaceBlock block, Change change) {
  // block was taken by value, so the caller's block is unchanged and the edited copy is returned.
  change(block);
  return block;
}

TEST(ViewFileTest, BlocksReadIntoFurtherSurfaces) {
  struct Row {
    const char* name;
    std::string blocks;  // after good_view
    std::vector<SurfaceBlock> surfaces;
  };
  // Seven blocks, the most a view may hold; the bad-blocks test refuses an eighth.
  const auto seven = [] {
    std::string text;
    for (int i = 0; i < 7; ++i) text += plane_block;
    return text;
  }();
  // A block's lines may come in any order with notes between them. Blanks around a value are
  // trimmed but blanks inside it are kept, as in "my hills.grid". Numbers read to equal doubles,
  // so "+0.0" and "0e5" give 0 and "6.2831853071795860" gives two_pi.
  const Row rows[] = {
      {"none", "", {}},
      {"one of each kind",
       torus_block + plane_block + terrain_block,
       {torus(), plane(), terrain()}},
      {"seven", seven, std::vector<SurfaceBlock>(7, plane())},
      {"lines in any order, notes between",
       "surface  data \n# a note\n\nshown 1\ncolour  #a0522d\n"
       "file \t terrain.grid  \n",
       {terrain()}},
      {"numbers and texts in canonical form",
       "surface parametric\nx  (2 + cos(v)) * cos(u) \n"
       "y (2 + cos(v)) * sin(u)\t\nz sin(v)\nu  +0.0 \t 6.283185307179586 \n"
       "v 0e5 6.2831853071795860\ncolour orange\nshown 1\n",
       {torus()}},
      {"ranges of any sign and size",
       "surface parametric\nx u\ny v\nz 1\nu -1e-3 010\nv -2.5 -.5\n"
       "colour red\nshown 1\n",
       {parametric_block({"u", "v", "1"}, {-0.001, 10, -2.5, -0.5}, "red")}},
      {"a file name with blanks",
       "surface data\nfile  my hills.grid\ncolour red\nshown 1\n",
       {data_block("my hills.grid", "red")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ViewSettings view;
    ViewFault fault;
    ASSERT_TRUE(parse_view(good_view + row.blocks, view, fault)) << fault.why;
    // Compares the whole vector, so the count, the order and every member of each block must
    // match.
    EXPECT_EQ(view.surfaces, row.surfaces);
    // The block's "function" and "colour" leave the settings' alone.
    EXPECT_EQ(view[ViewName::function], "sin(x) * cos(y)");
    EXPECT_EQ(view[ViewName::colour], "blue");
    // Block lines begin with "surface" too, yet the main surface setting stays "1".
    EXPECT_EQ(view[ViewName::surface], "1");
  }
}

TEST(ViewFileTest, BadBlocksNameTheirFirstBadLine) {
  struct Row {
    std::string blocks;  // after good_view, whose last line is 24
    std::size_t at;      // the line named
    std::string why;
  };
  const auto eight = [] {
    std::string text;
    for (int i = 0; i < 8; ++i) text += plane_block;
    return text;
  }();
  const std::string range_why = "the u must be two finite decimal numbers";
  // A torus whose u line (line 29) is the one given.
  const auto torus_u = [](std::string_view u) {
    std::string text = torus_block;
    // The first "u 0" in torus_block is the start of the u line, since the earlier lines hold "u"
    // only just before ")".
    const std::size_t at = text.find("u 0");
    text.replace(at, text.find('\n', at) - at, u);
    return text;
  };
  // clang-format off
  const Row rows[] = {
      {"surface function\nx u\n", 26, "a function surface takes no \"x\" line"},
      {"surface data\nfunction x\n", 26, "a data surface takes no \"function\" line"},
      {"surface parametric\nfile a.grid\n", 26, "a parametric surface takes no \"file\" line"},
      {"surface data\nfile a\nfile b\n", 27, "\"file\" is given twice"},
      {"surface data\nfile a\ncolour red\nshown 1\nshown 1\n", 29, "\"shown\" is given twice"},
      {"surface function\nfunction  \t \n", 26, "the function is empty"},
      {"surface function\nfunction\n", 26, "the function is empty"},
      {"surface data\nfile \n", 26, "the file is empty"},
      {"surface parametric\nz \n", 26, "the z is empty"},
      {"surface function\nfunction " + std::string(4096, 'x') + "\n", 26,
       "the function is longer than 4095 bytes"},
      {std::string("surface parametric\nx u\0v\n", 24), 26, "the x holds a NUL byte"},
      {torus_u("u 0"), 29, range_why},
      {torus_u("u"), 29, range_why},
      {torus_u("u 0 1 2"), 29, range_why},
      {torus_u("u 0 1e999"), 29, range_why},
      {torus_u("u nan 1"), 29, range_why},
      {torus_u("u 0x1 2"), 29, range_why},
      {torus_u("u 0,1"), 29, range_why},
      {torus_u("u one two"), 29, range_why},
      {"surface data\ncolour bleu\n", 26, "the colour must be a colour that Tk knows"},
      {"surface data\ncolour light blue\n", 26, "the colour must be one word"},
      {"surface data\nshown 2\n", 26, "the shown must be 0 or 1"},
      {"surface data\nshown 1 \n", 26, "the shown must be 0 or 1"},
      {eight, 53, "a view holds at most 7 further surfaces"},
      {terrain_block + "zoom 30\n", 29, "\"zoom\" must come before the first further surface"},
      {terrain_block + "surface 1\n", 29, "\"surface\" must come before the first further surface"},
      {terrain_block + "surface torus\n", 29, "a further surface's kind must be function, parametric or data"},
      {terrain_block + "fil a.grid\n", 29, "unknown name \"fil\""},
      {terrain_block + "x u\n", 29, "a data surface takes no \"x\" line"},
      // A missing line names the block's first line.
      {"surface data\ncolour red\nshown 1\n", 25, "it has no \"file\" line"},
      {terrain_block + "surface parametric\nx u\ny v\nz 1\nu 0 1\ncolour red\nshown 1\n",
       29, "it has no \"v\" line"},
      {"surface parametric\nshown 1\n", 25, "it has no \"x\" line"},
      {"surface function\nfunction x\n", 25, "it has no \"colour\" line"},
      // but only when no line is bad.
      {"surface data\ncolour red\nshown 1\nfil a.grid\n", 28, "unknown name \"fil\""},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.blocks.substr(0, 60));
    const std::string text = good_view + row.blocks;
    ViewSettings view;
    ViewFault fault;
    // Every row here must fail; parse_view has no success case in this loop.
    ASSERT_FALSE(parse_view(text, view, fault));
    EXPECT_EQ(fault.line, row.at);
    // The line named, as the file holds it.
    std::string_view rest = text;
    // Skips at - 1 lines, so rest starts at the named line; at is never 0 in these rows.
    for (std::size_t line = 1; line < row.at; ++line) {
      rest.remove_prefix(rest.find('\n') + 1);
    }
    std::string quoted(rest.substr(0, rest.find('\n')));
    // The cut is in bytes, like the reader's; only the 4096-byte function row is long enough for
    // it.
    if (quoted.size() > quoted_line_length) {
      quoted = quoted.substr(0, quoted_line_length) + "...";
    }
    // Only the row with the NUL in x reaches this. Its single NUL is quoted as \0.
    if (const auto nul = quoted.find('\0'); nul != std::string::npos) {
      quoted.replace(nul, 1, "\\0");
    }
    EXPECT_EQ(fault.why, "line " + std::to_string(row.at) + ", \"" + quoted +
                             "\": " + row.why + ".");
    // A failed parse leaves no surfaces behind, even when earlier blocks were good.
    EXPECT_TRUE(view.surfaces.empty());
  }
  // The first surface's switch: 0, 1 or a kind, whose case counts.
  ViewSettings view;
  ViewFault fault;
  // "Data" with a capital D is not a kind, because the kind's case counts.
  EXPECT_FALSE(parse_view(changed("surface", "surface Data"), view, fault));
  EXPECT_EQ(fault.why,
            "line 18, \"surface Data\": the surface must be 0 or 1, or a "
            "further surface's kind: function, parametric or data.");
}

TEST(ViewFileTest, AMissingSettingIsNamedBeforeABlocksMissingLine) {
  ViewSettings view;
  ViewFault fault;
  EXPECT_FALSE(parse_view(changed("axes", "") + "surface data\n", view, fault));
  EXPECT_EQ(fault.line, 0u);
  EXPECT_EQ(fault.why, "it has no \"axes\" line.");
}

TEST(ViewFileTest, ViewsWithBlocksAreWrittenInOrderAndReadBack) {
  ViewSettings view;
  ViewFault fault;
  ASSERT_TRUE(parse_view(good_view, view, fault)) << fault.why;
  // The order differs from the reading test's, so the written text must follow the vector's order.
  view.surfaces = {terrain(), torus(), plane()};
  // Each block after a blank line, its lines in their order.
  const std::string text = good_view + "\n" + terrain_block + "\n" +
                           torus_block + "\n" + plane_block;
  // Blocks come after good_view's 24 lines, each preceded by a blank line.
  EXPECT_EQ(format_view(view), text);

  support::TempDir dir("views with blocks");
  const std::string path = dir.file("blocks.view");
  std::array<char, view_message_capacity> message{};
  ASSERT_TRUE(write_view_file(path.c_str(), view, message)) << message.data();
  EXPECT_EQ(support::read_file(path), text);
  const Outcome out = read(path);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.view.surfaces, view.surfaces);
  // The main settings survive the round trip as well as the surfaces.
  EXPECT_EQ(out.view.values, view.values);

  // Values not in canonical form are written as they are and read back in
  // canonical form; only a surface's own kind's lines are written and checked.
  const struct {
    const char* name;
    SurfaceBlock written;
    SurfaceBlock read;
  } rows[] = {
      {"blanks around texts",
       parametric_block({" u ", "\tv", "u * v "}, {-0.1, 1e300, -0.0, 5e-324},
                        " red ", false),
       parametric_block({"u", "v", "u * v"}, {-0.1, 1e300, 0, 5e-324}, "red",
                        false)},
      {"a data surface with a function",
       with(data_block(" a\tb ", "#abc"),
            [](SurfaceBlock& b) { b.function = "x\ny"; }),
       data_block("a\tb", "#abc")},
      {"a function surface with ranges",
       with(function_block("x", "red"), [](SurfaceBlock& b) { b.u_low = 5; }),
       function_block("x", "red")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ViewSettings one = view;
    one.surfaces = {row.written};
    // Each row overwrites the same path with a view holding one block.
    ASSERT_TRUE(write_view_file(path.c_str(), one, message)) << message.data();
    const Outcome again = read(path);
    ASSERT_TRUE(again.ok) << again.message;
    EXPECT_EQ(again.view.surfaces, std::vector<SurfaceBlock>{row.read});
  }
}

TEST(ViewFileTest, WritingRefusesBadBlocks) {
  support::TempDir dir("bad blocks");
  ViewSettings good;
  ViewFault fault;
  ASSERT_TRUE(parse_view(good_view, good, fault)) << fault.why;
  // Used to build u and v ranges that are not finite.
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    SurfaceBlock block;  // the second of two
    std::string why;
  };
  // Each reason quotes the value with escapes: a newline as \x0A, a NUL as \0, and a tab kept as
  // it is. A long file is quoted by its first 80 bytes followed by "...". The u range is quoted as
  // both numbers, "0 inf".
  const Row rows[] = {
      {"no kind", with(plane(), [](SurfaceBlock& b) { b.kind = "torus"; }),
       "its kind (\"torus\") must be function, parametric or data"},
      {"empty kind", with(plane(), [](SurfaceBlock& b) { b.kind = ""; }),
       "its kind (\"\") must be function, parametric or data"},
      {"empty function",
       with(plane(), [](SurfaceBlock& b) { b.function = " \t"; }),
       "the function (\" \t\") is empty"},
      {"empty x", with(torus(), [](SurfaceBlock& b) { b.x.clear(); }),
       "the x (\"\") is empty"},
      {"x with a line break",
       with(torus(), [](SurfaceBlock& b) { b.x = "u\nzoom 3"; }),
       "the x (\"u\\x0Azoom 3\") holds a line break"},
      {"z with a NUL byte",
       with(torus(), [](SurfaceBlock& b) { b.z = std::string("u\0", 2); }),
       "the z (\"u\\0\") holds a NUL byte"},
      {"long file",
       with(terrain(),
            [](SurfaceBlock& b) { b.file = std::string(4096, 'f'); }),
       "the file (\"" + std::string(80, 'f') +
           "...\") is longer than 4095 bytes"},
      {"u infinite", with(torus(), [](SurfaceBlock& b) { b.u_high = inf; }),
       "the u (\"0 inf\") must be two finite decimal numbers"},
      {"v not a number", with(torus(), [](SurfaceBlock& b) { b.v_low = nan; }),
       "the v (\"nan 6.283185307179586\") must be two finite decimal "
       "numbers"},
      {"colour", with(terrain(), [](SurfaceBlock& b) { b.colour = "bleu"; }),
       "the colour (\"bleu\") must be a colour that Tk knows"},
      {"colour of two words",
       with(terrain(), [](SurfaceBlock& b) { b.colour = "light blue"; }),
       "the colour (\"light blue\") must be one word"},
  };
  std::array<char, view_message_capacity> message{};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // check_surface_block gives the same reason that write_view_file then puts in its message.
    EXPECT_EQ(check_surface_block(row.block), row.why);
    ViewSettings view = good;
    // The bad block is the second, after a good terrain, so the message numbers it as further
    // surface 2, counting from 1.
    view.surfaces = {terrain(), row.block};
    const std::string path = dir.file("bad.view");
    EXPECT_FALSE(write_view_file(path.c_str(), view, message));
    EXPECT_EQ(std::string(message.data()),
              "Cannot save the view as \"" + path +
                  "\": further surface 2: " + row.why + ".");
  }
  ViewSettings crowded = good;
  // Eight blocks, one over the limit of 7.
  crowded.surfaces.assign(8, plane());
  const std::string path = dir.file("crowded.view");
  EXPECT_FALSE(write_view_file(path.c_str(), crowded, message));
  EXPECT_EQ(std::string(message.data()),
            "Cannot save the view as \"" + path +
                "\": it has more than 7 further surfaces.");
  // Nothing was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            0);
  // With seven blocks the same view is written, which shows the limit is 7 inclusive.
  crowded.surfaces.pop_back();
  EXPECT_TRUE(write_view_file(path.c_str(), crowded, message))
      << message.data();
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
    // An empty reason means the value is accepted, and canonical then holds its canonical form, as
    // "1e1" gives "10".
    EXPECT_EQ(check_view_value(row.name, row.value, canonical), row.why);
    // canonical is checked only for accepted values.
    if (*row.why == '\0') {
      EXPECT_EQ(canonical, row.canonical);
    }
  }
  ViewName found{};
  EXPECT_TRUE(find_view_name("colour_by_height", found));
  EXPECT_EQ(found, ViewName::colour_by_height);
  // Names must match whole; a prefix of a real name is not found.
  EXPECT_FALSE(find_view_name("colour_by_heigh", found));
}

}  // namespace
