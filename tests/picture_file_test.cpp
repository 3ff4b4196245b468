#include "render/picture_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/view_pass.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/environment.h"
#include "support/loop_run.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A small picture with every kind of item.
const std::string small_items =
    ".canvas delete all\n"
    ".canvas create line 10.000000 10.000000 90.250000 70.500000 -fill red\n"
    ".canvas create rectangle 40.000000 40.000000 46.000000 46.000000 -fill "
    "blue\n"
    ".canvas create text 50.000000 20.000000 -text 1.5 -fill white\n";
const Picture small{small_items, 100, 80, "black"};

// What a folder holds, by name.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(PictureFile, TheExtensionNamesTheFormatInAnyCase) {
  const std::pair<const char*, PictureFormat> rows[] = {
      {"a.png", PictureFormat::png},      {"a.PNG", PictureFormat::png},
      {"/x.y/a.svg", PictureFormat::svg}, {"a.Pdf", PictureFormat::pdf},
      {"a.eps", PictureFormat::eps},      {"a.ps", PictureFormat::ps},
      {"a.tar.ps", PictureFormat::ps},    {"a", PictureFormat::none},
      {"a.", PictureFormat::none},        {"a.bmp", PictureFormat::none},
      {"x.png/a", PictureFormat::none},   {".png", PictureFormat::png},
      {"a.pngx", PictureFormat::none},    {"", PictureFormat::none},
  };
  for (const auto& [path, format] : rows) {
    SCOPED_TRACE(path);
    EXPECT_EQ(picture_format(path), format);
  }
}

struct SaveRow {
  std::string name;  // in the scratch folder
  // Empty: saved; else the message's reason.
  std::string why;
};

const std::string wrong_ending =
    "the name must end in .png, .svg, .pdf, .eps or .ps";

// Names that must work as given, and names and places that must fail with
// their reason, leaving nothing behind.
TEST(PictureFile, SavesAsNamedOrSaysWhyAndLeavesNothing) {
  const support::TempDir dir("save");
  fs::create_directory(dir.path() / "folder.png");
  const SaveRow rows[] = {
      {"picture.png", ""},
      {"PICTURE.PNG", ""},
      {"with blanks [and] $brackets.svg", ""},
      {"|pipe.pdf", ""},
      {"-dash.eps", ""},
      {" leading blank.ps", ""},
      {"picture", wrong_ending},
      {"picture.bmp", wrong_ending},
      {"picture.png.", wrong_ending},
      {"no/such/folder/picture.png", std::strerror(ENOENT)},
      {"folder.png", std::strerror(EISDIR)},
  };
  std::set<std::string> expected = {"folder.png"};
  for (const SaveRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.file(row.name);
    std::array<char, message_capacity> message{};
    const bool saved = save_picture(small, path.c_str(), message);
    if (row.why.empty()) {
      EXPECT_TRUE(saved) << message.data();
      expected.insert(row.name);
      EXPECT_GT(fs::file_size(path), 100u);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(std::string(message.data()), "Cannot save the picture as \"" +
                                                 path + "\": " + row.why + ".");
    }
    EXPECT_EQ(names_in(dir.path()), expected);
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "folder.png"));
}

// A tmpfs of 64 KiB mounted at where (made), filled up when asked, or
// mounted read-only; unmounted with its holder. Only a process that may
// mount gets one.
class Tmpfs {
 public:
  enum class Kind { full, read_only };
  Tmpfs(const fs::path& where, Kind kind) : where_(where) {
    fs::create_directory(where);
    const unsigned long flags = kind == Kind::read_only ? MS_RDONLY : 0;
    if (::mount("tmpfs", where.c_str(), "tmpfs", flags, "size=64k") != 0) {
      return;
    }
    mounted_ = true;
    if (kind == Kind::read_only) return;
    std::ofstream filler(where / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// Why the system refuses to make a file in folder and write a block into
// it, as the save does, tried there and undone; 0 when it does not.
int refusal_in(const fs::path& folder) {
  std::string name = (folder / ".probe-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  const std::string block(4096, 'x');
  const int error = ::write(fd, block.data(), block.size()) < 0 ? errno : 0;
  ::close(fd);
  ::unlink(name.c_str());
  return error;
}

// "Cannot save ... as "PATH": REASON" as the picture's or the view's save
// words it, which the view's gives in Tcl's way, in lower case.
std::string refusal_message(const std::string& path, int error) {
  std::string reason = std::strerror(error);
  if (path.ends_with(".view")) {
    reason[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return "Cannot save the view as \"" + path + "\": " + reason;
  }
  return "Cannot save the picture as \"" + path + "\": " + reason + ".";
}

// Saves the picture, or the start-up view for a name ending in ".view";
// the message, empty when it was saved.
std::string save_named(const std::string& path) {
  if (path.ends_with(".view")) {
    const auto state = std::make_unique<EngineState>();
    std::array<char, view_message_capacity> message{};
    return write_view_file(path.c_str(), view_of_state(*state), message)
               ? ""
               : message.data();
  }
  std::array<char, message_capacity> message{};
  return save_picture(small, path.c_str(), message) ? "" : message.data();
}

const char* const every_kind[] = {"picture.png", "picture.svg", "picture.pdf",
                                  "picture.eps", "picture.ps",  "saved.view"};

// Places where the system refuses to write (a read-only folder, a
// read-only file system, a full one): every kind of save gives the reason
// the system gives for that place and leaves nothing. The place is the
// first candidate that this machine refuses (root writes into a folder of
// mode 0555); places it cannot set up are reported as skipped after the
// others have run.
TEST(PictureFile, WhereTheSystemRefusesNothingIsLeft) {
  const support::TempDir dir("refused");
  std::vector<std::string> not_run;

  const fs::path read_only = dir.path() / "read-only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  const Tmpfs read_only_tmpfs(dir.path() / "read-only-tmpfs",
                              Tmpfs::Kind::read_only);
  const Tmpfs full(dir.path() / "full", Tmpfs::Kind::full);
  struct Place {
    const char* label;
    std::vector<fs::path> candidates;
  };
  const Place places[] = {
      {"a read-only folder",
       {read_only, dir.path() / "read-only-tmpfs", "/sys"}},
      {"a full disk", {dir.path() / "full"}},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.label);
    const auto refusing = std::find_if(
        place.candidates.begin(), place.candidates.end(),
        [](const fs::path& folder) { return refusal_in(folder) != 0; });
    if (refusing == place.candidates.end()) {
      not_run.push_back(std::string(place.label) + " (none here)");
      continue;
    }
    const int error = refusal_in(*refusing);
    const std::set<std::string> before = names_in(*refusing);
    for (const char* name : every_kind) {
      SCOPED_TRACE(name);
      const std::string path = (*refusing / name).string();
      EXPECT_EQ(save_named(path), refusal_message(path, error));
      EXPECT_EQ(names_in(*refusing), before);
    }
  }
  fs::permissions(read_only, fs::perms::owner_all);
  std::string skipped;
  for (const std::string& row : not_run) skipped += row + "; ";
  if (!skipped.empty()) GTEST_SKIP() << "not run here: " << skipped;
}

// Where render_picture's bytes go in a test: a descriptor, and the error
// of the write that failed.
struct DescriptorWriter {
  int fd = -1;
  int error = 0;
  ~DescriptorWriter() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_to_descriptor(void* context, const unsigned char* data,
                         unsigned int size, std::string& reason) {
  auto* writer = static_cast<DescriptorWriter*>(context);
  while (size > 0) {
    const ssize_t written = ::write(writer->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      writer->error = errno;
      reason = std::strerror(errno);
      return false;
    }
    data += written;
    size -= static_cast<unsigned int>(written);
  }
  return true;
}

// A write that fails ends the drawing with the writer's reason, in every
// format; /dev/full refuses every write as a full disk does.
TEST(PictureFile, AFailedWriteGivesItsReasonInEveryFormat) {
  for (const char* name : every_kind) {
    const PictureFormat format = picture_format(name);
    if (format == PictureFormat::none) continue;  // the view
    SCOPED_TRACE(name);
    DescriptorWriter writer{::open("/dev/full", O_WRONLY | O_CLOEXEC)};
    if (writer.fd < 0) GTEST_SKIP() << "no /dev/full here";
    std::string reason;
    EXPECT_FALSE(render_picture(small, format, DrawStyle{}, write_to_descriptor,
                                &writer, reason));
    ASSERT_NE(writer.error, 0);
    EXPECT_EQ(reason, std::strerror(writer.error));
  }
}

// The mode of the file at path, permission bits only.
mode_t mode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// An existing file keeps its permissions; a new one gets 0666 less the
// umask, as any program's new file does.
TEST(PictureFile, PermissionsAreKeptOrComeFromTheUmask) {
  const support::TempDir dir("modes");
  const std::string kept = dir.file("kept.png");
  std::ofstream(kept) << "old";
  fs::permissions(kept, static_cast<fs::perms>(0640));
  std::array<char, message_capacity> message{};
  ASSERT_TRUE(save_picture(small, kept.c_str(), message)) << message.data();
  EXPECT_EQ(mode_of(kept), 0640u);
  EXPECT_NE(support::read_file(kept), "old");

  const mode_t old_mask = ::umask(027);
  const std::string fresh = dir.file("fresh.svg");
  const bool saved = save_picture(small, fresh.c_str(), message);
  ::umask(old_mask);
  ASSERT_TRUE(saved) << message.data();
  EXPECT_EQ(mode_of(fresh), 0640u);
}

// A colour the canvas refuses fails the save with the canvas's words, and
// the file that was there stays as it was.
TEST(PictureFile, RefusedColourLeavesTheOldFile) {
  const support::TempDir dir("colour");
  const std::string path = dir.file("picture.pdf");
  std::ofstream(path) << "old";
  std::array<char, message_capacity> message{};
  EXPECT_FALSE(
      save_picture({small_items, 100, 80, "no such"}, path.c_str(), message));
  EXPECT_EQ(std::string(message.data()),
            "Cannot save the picture as \"" + path +
                "\": unknown color name \"no such\".");
  EXPECT_EQ(support::read_file(path), "old");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"picture.pdf"});
}

// A name longer than the engine holds is shown by its start.
TEST(PictureFile, LongNamesAreShownCut) {
  const std::string path = "/no/such/" + std::string(5000, 'a') + ".png";
  std::array<char, message_capacity> message{};
  EXPECT_FALSE(save_picture(small, path.c_str(), message));
  const std::string text = message.data();
  EXPECT_EQ(text.substr(0, 37), "Cannot save the picture as \"/no/such/");
  EXPECT_NE(text.find("aaa...\": "), std::string::npos);
  EXPECT_LT(text.size(), message_capacity);
}

// A picture read back from a PNG file, 0xRRGGBB a pixel.
struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
};

Pixels pixels_of(cairo_surface_t* surface) {
  Pixels pixels;
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    pixels.width = cairo_image_surface_get_width(surface);
    pixels.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + x * 4, 4);
        pixels.rgb.push_back(pixel & 0xffffff);
      }
    }
  }
  cairo_surface_destroy(surface);
  return pixels;
}

Pixels read_png(const std::string& path) {
  return pixels_of(cairo_image_surface_create_from_png(path.c_str()));
}

// The share of pixels whose channels all lie within tolerance of the
// other picture's.
double agreement(const Pixels& a, const Pixels& b, int tolerance) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    bool close = true;
    for (int shift : {0, 8, 16}) {
      const int p = static_cast<int>((a.rgb[i] >> shift) & 0xff);
      const int q = static_cast<int>((b.rgb[i] >> shift) & 0xff);
      close = close && std::abs(p - q) <= tolerance;
    }
    same += close;
  }
  return static_cast<double>(same) / static_cast<double>(a.rgb.size());
}

// The picture drawn by cairo at the items' own coordinates.
Pixels draw_exact(const Picture& picture) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_RGB24, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  std::string error;
  EXPECT_TRUE(draw_picture(cr, picture, {false, true}, error)) << error;
  cairo_destroy(cr);
  return pixels_of(surface);
}

// The engine's own pass: hidden lines, colours by height and numbers on
// the axes at resolution 40 on a canvas of 300x260.
std::string engine_pass() {
  LoopRun loop;
  loop.run(protocol::group_text('a', {}) + protocol::group_text('G', {}) +
           protocol::group_text(
               'f', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "white", "40",
                     "3.0", "30.0", "0.392", "0.196", "0.196", "300x260+0+0"}) +
           "H1\nN1\nC1\n");
  return loop.state->picture;
}

// The d attributes of the SVG's unfilled paths, in order.
std::vector<std::string> unfilled_paths(const std::string& svg) {
  std::vector<std::string> paths;
  const std::string start = "<path style=\"fill:none;";
  const std::string attribute = "\" d=\"";
  for (std::size_t at = svg.find(start); at != std::string::npos;
       at = svg.find(start, at + 1)) {
    const std::size_t d = svg.find(attribute, at);
    if (d == std::string::npos) break;
    const std::size_t from = d + attribute.size();
    paths.push_back(svg.substr(from, svg.find('"', from) - from));
  }
  return paths;
}

// The "M x y L x y" pieces of a path's d attribute, in order.
std::vector<std::array<double, 4>> move_line_pieces(const std::string& d) {
  std::vector<std::array<double, 4>> pieces;
  for (std::size_t at = d.find('M'); at != std::string::npos;
       at = d.find('M', at + 1)) {
    std::array<double, 4> c{};
    if (std::sscanf(d.c_str() + at, "M %lf %lf L %lf %lf", &c[0], &c[1], &c[2],
                    &c[3]) == 4) {
      pieces.push_back(c);
    }
  }
  return pieces;
}

// Every line item of the SVG is a stroke from (x1, y1) to (x2, y2) of its
// item, within 0.01 px; in order.
TEST(PictureFile, SvgLinesLieOnTheirItems) {
  const std::string items = engine_pass();
  const support::TempDir dir("svg");
  const std::string path = dir.file("picture.svg");
  std::array<char, message_capacity> message{};
  ASSERT_TRUE(save_picture({items, 300, 260, "black"}, path.c_str(), message))
      << message.data();
  // The items' segments.
  std::vector<std::array<double, 4>> segments;
  std::size_t at = 0;
  while (at < items.size()) {
    const std::size_t end = items.find('\n', at);
    const auto item = read_downstream_line(items.substr(at, end - at));
    ASSERT_TRUE(item);
    if (item->kind == DownstreamKind::line_item)
      segments.push_back(item->coords);
    at = end + 1;
  }
  ASSERT_GT(segments.size(), 1000u);
  // cairo writes the line items' strokes as unfilled paths of "M x y L x y"
  // pieces; the rectangles' outlines are closed paths, and the glyphs filled
  // ones.
  const std::string svg = support::read_file(path);
  std::size_t found = 0;
  std::size_t worst = 0;
  double worst_distance = 0;
  for (const std::string& d : unfilled_paths(svg)) {
    if (d.find('Z') != std::string::npos) continue;
    for (const std::array<double, 4>& coords : move_line_pieces(d)) {
      if (found == segments.size()) break;
      for (std::size_t i = 0; i < 4; ++i) {
        const double distance = std::abs(coords[i] - segments[found][i]);
        if (distance > worst_distance) {
          worst_distance = distance;
          worst = found;
        }
      }
      ++found;
    }
  }
  EXPECT_EQ(found, segments.size());
  EXPECT_LE(worst_distance, 0.01) << "segment " << worst;
}

// PDF, EPS and PostScript, rendered back by Ghostscript at one pixel a
// unit, show the picture that cairo draws at the items' coordinates, and
// the one the PNG shows.
TEST(PictureFile, GhostscriptRendersTheVectorFilesAsThePng) {
  if (!support::find_program("gs")) GTEST_SKIP() << "no Ghostscript";
  const std::string items = engine_pass();
  const Picture picture{items, 300, 260, "black"};
  const support::TempDir dir("formats");
  std::array<char, message_capacity> message{};
  const std::string png = dir.file("picture.png");
  ASSERT_TRUE(save_picture(picture, png.c_str(), message)) << message.data();
  const Pixels reference = read_png(png);
  const Pixels exact = draw_exact(picture);
  ASSERT_EQ(reference.width, 300);
  ASSERT_EQ(reference.height, 260);
  for (const char* name : {"picture.pdf", "picture.eps", "picture.ps"}) {
    SCOPED_TRACE(name);
    const std::string file = dir.file(name);
    ASSERT_TRUE(save_picture(picture, file.c_str(), message)) << message.data();
    const std::string back = file + ".png";
    const support::Ending gs =
        support::run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                      "-sDEVICE=png16m", "-r72", "-dTextAlphaBits=4",
                      "-dGraphicsAlphaBits=4", "-dEPSCrop", "-o", back, file},
                     support::environment_with({}), 60s);
    ASSERT_TRUE(gs.status == 0) << gs.err;
    const Pixels rendered = read_png(back);
    EXPECT_EQ(rendered.width, 300);
    EXPECT_EQ(rendered.height, 260);
    // Two rasterisers smooth edges a little differently.
    EXPECT_GE(agreement(exact, rendered, 96), 0.99);
    // The PNG puts each line on whole pixels, up to half a pixel away.
    EXPECT_GE(agreement(reference, rendered, 160), 0.95);
  }
}

}  // namespace
