#include "picture_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

#include "item_line.h"
#include "protocol_table.h"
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
  // Empty: saved; else a part of the message.
  std::string why;
};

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
      {"picture", "the name must end in .png, .svg, .pdf, .eps or .ps"},
      {"picture.bmp", "the name must end in .png, .svg, .pdf, .eps or .ps"},
      {"picture.png.", "the name must end in .png, .svg, .pdf, .eps or .ps"},
      {"no/such/folder/picture.png", "No such file or directory"},
      {"folder.png", "Is a directory"},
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

// A tmpfs of 64 KiB, filled up; unmounted with its holder.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& where) : where_(where) {
    fs::create_directory(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    mounted_ = true;
    std::ofstream filler(where / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  ~FullDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// Places that the system refuses to write: each gives the system's reason
// and leaves nothing. Rows that this machine cannot set up are reported as
// skipped after the others have run.
TEST(PictureFile, WhereTheSystemRefusesNothingIsLeft) {
  const support::TempDir dir("refused");
  std::vector<std::string> not_run;

  // A read-only folder. Root writes into any folder of a normal file
  // system; /sys is one that even root cannot create files in.
  fs::path read_only = dir.path() / "read-only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0) read_only = "/sys";
  {
    SCOPED_TRACE(read_only.string());
    const std::set<std::string> before = names_in(read_only);
    const std::string path = (read_only / "picture.png").string();
    std::array<char, message_capacity> message{};
    EXPECT_FALSE(save_picture(small, path.c_str(), message));
    EXPECT_EQ(std::string(message.data()), "Cannot save the picture as \"" +
                                               path + "\": Permission denied.");
    EXPECT_EQ(names_in(read_only), before);
  }
  fs::permissions(dir.path() / "read-only", fs::perms::owner_all);

  const FullDisk full(dir.path() / "full");
  if (full.mounted()) {
    SCOPED_TRACE("full disk");
    const std::string path = (dir.path() / "full" / "picture.svg").string();
    std::array<char, message_capacity> message{};
    EXPECT_FALSE(save_picture(small, path.c_str(), message));
    EXPECT_EQ(std::string(message.data()), "Cannot save the picture as \"" +
                                               path +
                                               "\": No space left on device.");
    EXPECT_EQ(names_in(dir.path() / "full"), std::set<std::string>{"filler"});
  } else {
    not_run.push_back("full disk (no tmpfs can be mounted here)");
  }
  for (const std::string& row : not_run) GTEST_SKIP() << row;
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
