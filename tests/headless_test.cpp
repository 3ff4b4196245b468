// The program as a command: --output draws a view without a display and
// without a shell, writes the picture and ends; any error is said on
// standard error, with status 1 and no file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

using support::Ending;
using support::TempDir;

// No DISPLAY and no shell to find: the run needs neither.
const std::vector<std::string> bare_environment{"PATH=/nonexistent",
                                                "WISH=/nonexistent/wish"};

Ending vistrel3d(const std::vector<std::string>& args) {
  std::vector<std::string> argv{VISTREL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return support::run(argv, bare_environment);
}

// Every file in the folder, by name.
std::vector<std::string> files_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::string saved_view =
    "# Vistrel-3D view\nfunction sin(x)*cos(y)\nminx -3\nmaxx 3\nminy -3\n"
    "maxy 3\nxrot 0.4\nyrot 0.2\nzrot 0.2\nzoom 60\ncanvas 640x480\n"
    "resolution 30\nexaggeration 2\ncolour blue\nbackground white\n"
    "point_colour red\nline_colour grey\nsurface 1\naxes 1\npoints 0\n"
    "hidden_lines 1\nnumbers 1\ncolour_by_height 1\npoint_file \n";

// Further surfaces are drawn too: a torus block adds its items, in its
// colour, to the SVG.
TEST(Headless, ViewBlocksAreDrawn) {
  TempDir dir("headless blocks");
  const std::string view = dir.file("torus.view");
  std::ofstream(view) << saved_view
                      << "surface parametric\nx (2+cos(v))*cos(u)\n"
                         "y (2+cos(v))*sin(u)\nz sin(v)\nu 0 6.3\nv 0 6.3\n"
                         "colour #ff8000\nshown 1\n";
  const std::string out = dir.file("torus.svg");
  const Ending result =
      vistrel3d({"--output", out, view, "--set", "colour_by_height=0"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(support::read_file(out).find("rgb(100%,50.196078%,0%)"),
            std::string::npos);
}

TEST(Headless, EveryFormatIsWrittenWithItsMagicBytes) {
  const struct {
    const char* name;
    std::string magic;
  } rows[] = {
      {"p.png", "\x89PNG\r\n\x1a\n"},
      {"p.svg", "<?xml"},
      {"p.pdf", "%PDF-"},
      {"p.eps", "%!PS-Adobe-3.0 EPSF"},
      {"p.ps", "%!PS-Adobe-3.0\n"},
      {"P.PNG", "\x89PNG"},
  };
  TempDir dir("headless");
  const std::string view = dir.file("saved.view");
  std::ofstream(view) << saved_view;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = dir.file(row.name);
    const Ending result =
        vistrel3d({"--output", out, view, "--set", "resolution=50"});
    ASSERT_TRUE(result.exited());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(support::read_file(out).substr(0, row.magic.size()), row.magic);
  }
}

// The size: --size, else the view's canvas, else 600x600 (a PNG says its
// width and height in its header).
TEST(Headless, ThePictureHasTheSizeAskedForOrTheViews) {
  TempDir dir("headless sizes");
  const std::string view = dir.file("saved.view");
  std::ofstream(view) << saved_view;
  const struct {
    std::vector<std::string> args;
    int width, height;
  } rows[] = {
      {{"--size", "200x100", view}, 200, 100},
      {{view}, 640, 480},
      {{}, 600, 600},
      {{"--set", "function=x*y", "--size=33x44"}, 33, 44},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const std::string out = dir.file("sized.png");
    std::vector<std::string> args{"--output", out};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const Ending result = vistrel3d(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string png = support::read_file(out);
    ASSERT_GE(png.size(), 24u);
    const auto big_endian = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(big_endian(16), row.width);
    EXPECT_EQ(big_endian(20), row.height);
  }
}

// The smallest box holding every pixel unlike the top left one (the
// background): the drawn picture, axes and all; none when it is blank.
std::optional<support::Rect> drawn_bounds(const std::string& png) {
  const support::Image image = support::read_picture(png, {});
  if (image.empty()) return std::nullopt;
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == image.at(0, 0)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return support::Rect{left, top, right - left + 1, bottom - top + 1};
}

// The start-up view belongs to the 300 x 300 start canvas: at another size
// the surface keeps its share of the smaller side, as in a resized window.
TEST(Headless, TheStartUpViewGrowsWithThePicture) {
  TempDir dir("headless scaled");
  const auto drawn_box = [&](const std::string& size) {
    const std::string out = dir.file("start-" + size + ".png");
    const Ending result = vistrel3d({"--output", out, "--size", size});
    EXPECT_EQ(result.status, 0) << result.err;
    return drawn_bounds(out);
  };
  const auto start = drawn_box("300x300");
  ASSERT_TRUE(start.has_value());
  const struct {
    std::string size;
    double scale;  // the smaller side over 300
  } rows[] = {{"300x300", 1.0}, {"800x800", 800.0 / 300}, {"1600x900", 3.0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    const auto box = drawn_box(row.size);
    ASSERT_TRUE(box.has_value());
    // Within a pixel's rounding at each end, scaled.
    EXPECT_NEAR(box->width, start->width * row.scale, 2 + 2 * row.scale);
    EXPECT_NEAR(box->height, start->height * row.scale, 2 + 2 * row.scale);
  }
}

// A zoom given with --set is drawn as it is; a canvas given with --set is
// the one the view is scaled from.
TEST(Headless, AGivenZoomOrCanvasKeepsItsMeaning) {
  TempDir dir("headless zoom");
  const auto drawn_width = [&](std::vector<std::string> sets) {
    const std::string out = dir.file("zoomed.png");
    std::vector<std::string> args{"--output", out, "--size", "800x800"};
    for (const auto& set : sets) args.insert(args.end(), {"--set", set});
    const Ending result = vistrel3d(args);
    EXPECT_EQ(result.status, 0) << result.err;
    const auto box = drawn_bounds(out);
    return box ? box->width : 0;
  };
  const int start_zoom = drawn_width({"zoom=30"});  // the start-up zoom
  ASSERT_GT(start_zoom, 0);
  const struct {
    std::vector<std::string> sets;
    double scale;  // against the start-up zoom unscaled
  } rows[] = {
      {{"zoom=60"}, 2.0},
      {{"canvas=800x800"}, 1.0},
      {{"canvas=400x400"}, 2.0},
      {{"canvas=400x400", "zoom=15"}, 1.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.sets));
    EXPECT_NEAR(drawn_width(row.sets), start_zoom * row.scale,
                2 + 2 * row.scale);
  }
}

TEST(Headless, ErrorsSayWhatWasWrongAndWriteNothing) {
  TempDir dir("headless errors");
  const std::string view = dir.file("saved.view");
  std::ofstream(view) << saved_view;
  const std::string bad_view = dir.file("bad.view");
  std::ofstream(bad_view) << saved_view << "zoom 3\n";
  const std::string out = dir.file("out.png");
  const std::string missing = dir.file("no such.view");
  const std::string no_folder = dir.file("none/out.png");
  const std::string no_grid = dir.file("gone.grid");
  const std::string gone_grid_view = dir.file("grid.view");
  std::ofstream(gone_grid_view) << saved_view << "surface data\nfile "
                                << no_grid << "\ncolour brown\nshown 1\n";
  const struct {
    std::vector<std::string> args;
    std::string said;
  } rows[] = {
      {{"--output", out, "--bogus"}, "unknown option \"--bogus\""},
      {{"--output", out, "--set", "zom=3"},
       "--set zom=3: unknown name \"zom\""},
      {{"--output", out, "--set", "resolution=1.5"},
       "--set resolution=1.5: the resolution must be a whole number"},
      {{"--output", out, "--size", "big"},
       "--size big: a width and a height in pixels expected, as 600x600"},
      {{"--output", out, missing},
       "Cannot open the view \"" + missing + "\": no such file."},
      {{"--output", out, gone_grid_view},
       "Cannot open the view \"" + gone_grid_view + "\": Error reading \"" +
           no_grid + "\": cannot be opened."},
      {{"--output", out, bad_view},
       "Cannot open the view \"" + bad_view +
           "\": line 25, \"zoom 3\": \"zoom\" is given twice."},
      {{"--output", out, "--set", "points=1"}, "points=1 needs a point_file"},
      {{"--output", out, "--set", "function=sin(x"},
       "Function \"sin(x\": \")\" expected at character 6."},
      {{"--output", out, "--set", "point_file=" + missing, "--set", "points=1"},
       "Error opening \"" + missing + "\""},
      {{"--output", dir.file("out.txt"), view},
       "Cannot save the picture as \"" + dir.file("out.txt") +
           "\": the name must end in .png, .svg, .pdf, .eps or .ps."},
      {{"--output", no_folder, view},
       "Cannot save the picture as \"" + no_folder +
           "\": No such file or directory."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.said);
    const Ending result = vistrel3d(row.args);
    ASSERT_TRUE(result.exited());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Options are told apart from the rest by a hint at --help.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
              "vistrel3d: " + row.said);
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"bad.view", "grid.view",
                                                       "saved.view"}));
  }
}

}  // namespace
