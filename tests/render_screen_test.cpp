// The engine's pictures against the canvas itself: the items of the last
// pass that the engine sent, drawn by the renderer without smoothing, and
// the canvas's own pixels read off a private X server with nothing over
// it, in each shell that users get; and a PNG saved while another window
// covers the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "protocol/protocol_table.h"
#include "render/picture_file.h"
#include "support/environment.h"
#include "support/gui_session.h"
#include "support/pictures.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

using gui::GuiSession;
using support::Image;
using support::Rect;
using namespace std::chrono_literals;

// A pass at resolution 60 with hidden lines takes the stock wish a while
// on a busy machine.
constexpr auto slow = 90s;

class RenderScreenTest : public testing::TestWithParam<gui::Shell> {
 protected:
  void SetUp() override {
    session_ = std::make_unique<GuiSession>(GetParam());
    env_ = support::environment_with({"DISPLAY=" + session_->display()});
    ASSERT_TRUE(session_->settle(slow));
    // Nothing over the canvas: the about box goes.
    session_->eval(".about.ok invoke");
    ASSERT_TRUE(session_->settle(slow));
  }

  GuiSession& session() { return *session_; }

  // Sets the view's switches and resolution as the keys and buttons do,
  // and waits for the passes.
  void show(const std::string& settings) {
    const std::size_t before = session().upstream().size();
    session().eval(settings);
    ASSERT_TRUE(support::wait_until(
        [&] { return session().upstream().size() > before; }, 10s));
    ASSERT_EQ(session().wait_for("view::idle", "1", slow), "1");
    ASSERT_TRUE(session().settle(slow));
  }

  Rect canvas() {
    Rect box;
    const std::string text = session().eval(
        "list [winfo rootx .canvas] [winfo rooty .canvas] "
        "[winfo width .canvas] [winfo height .canvas]");
    EXPECT_EQ(std::sscanf(text.c_str(), "%d %d %d %d", &box.x, &box.y,
                          &box.width, &box.height),
              4);
    return box;
  }

  // The pixel size of the canvas's text, as the interface tells the
  // engine before each save.
  double canvas_text_size() {
    return std::stod(session().eval("view::text_size"));
  }

  // The lines of the engine's last drawing pass, each with its newline.
  std::string last_pass() {
    const std::vector<std::string> down = session().downstream();
    const auto clear = std::find(down.rbegin(), down.rend(),
                                 std::string(protocol::clear_line));
    std::string items;
    for (auto it = clear.base() - 1; it != down.end(); ++it) {
      items += *it + "\n";
    }
    return items;
  }

  std::unique_ptr<GuiSession> session_;
  std::vector<std::string> env_;
};

INSTANTIATE_TEST_SUITE_P(Shells, RenderScreenTest,
                         testing::Values(gui::Shell::wish, gui::Shell::native),
                         [](const testing::TestParamInfo<gui::Shell>& info) {
                           return gui::shell_name(info.param);
                         });

// Pixels of the blue mesh, pure or smoothed against the black background.
int bluish(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const support::Rgb pixel = image.at(x, y);
      n += pixel[2] >= 64 && pixel[0] < 32 && pixel[1] < 32;
    }
  }
  return n;
}

struct View {
  const char* name;
  const char* settings;  // Tcl, at the GUI's global level
};

// For each view, the renderer's PNG without smoothing and the canvas on
// the screen agree, pixel for pixel, inside the canvas's highlight ring
// (the widget's, no part of the picture), the text drawn at the size the
// canvas's font has on this screen. Measured on 302x302 canvases: every
// pixel in the stock wish; in the native shell, which draws a chain of
// segments as one line with joins, all but a pixel at a joint (99.999 %).
// The bound leaves room for a few such joints and nothing more: a line or
// a glyph drawn otherwise than the screen's costs hundreds of pixels.
TEST_P(RenderScreenTest, PngWithoutSmoothingMatchesTheCanvasPixels) {
  const View views[] = {
      {"plain", "set NUMBERS 1; view::want N; set RES 30; view::want R"},
      {"hidden lines", "set HIDDEN 1; view::want H"},
      {"coloured",
       "set HIDDEN 0; view::want H; set BY_HEIGHT 1; "
       "view::want C; set RES 60; view::want R"},
  };
  const support::TempDir dir("screen");
  for (const View& view : views) {
    SCOPED_TRACE(view.name);
    show(view.settings);
    const Rect area = canvas();
    const Image screen = support::screenshot(env_).crop(area);
    ASSERT_EQ(screen.width, area.width);

    const std::string items = last_pass();
    const std::string path = dir.file(std::string(view.name) + ".png");
    std::array<char, message_capacity> message{};
    ASSERT_TRUE(save_picture(
        {items, area.width, area.height, "black", canvas_text_size()},
        path.c_str(), {true, false}, message))
        << message.data();
    const Image drawn = support::read_picture(path, env_);
    ASSERT_EQ(drawn.width, area.width);
    ASSERT_EQ(drawn.height, area.height);

    const int ring =
        std::stoi(session().eval("expr {[.canvas cget -highlightthickness] + "
                                 "[.canvas cget -borderwidth]}"));
    long same = 0, all = 0, inked = 0;
    for (int y = ring; y < area.height - ring; ++y) {
      for (int x = ring; x < area.width - ring; ++x) {
        same += drawn.at(x, y) == screen.at(x, y);
        inked += screen.at(x, y) != support::Rgb{0, 0, 0};
        ++all;
      }
    }
    const double share = static_cast<double>(same) / static_cast<double>(all);
    EXPECT_GE(share, 0.999) << same << " of " << all << " pixels";
    // Not a blank canvas compared with a blank picture.
    EXPECT_GT(inked, all / 50);
    RecordProperty(std::string(view.name) + " agreement",
                   std::to_string(share));
  }
  EXPECT_EQ(session().shell_errors(), std::vector<std::string>{});
}

// A PNG saved while another window lies over the whole canvas shows the
// whole picture: the engine draws it from its items, not off the screen.
TEST_P(RenderScreenTest, PngSavedUnderACoveringWindowShowsThePicture) {
  const Rect area = canvas();
  const Image screen = support::screenshot(env_).crop(area);
  const int shown = screen.count(support::Ink::blue);
  ASSERT_GT(shown, 100);
  session().eval("toplevel .cover -background white; wm geometry .cover " +
                 std::to_string(area.width) + "x" +
                 std::to_string(area.height) + "+" + std::to_string(area.x) +
                 "+" + std::to_string(area.y) + "; update");
  ASSERT_EQ(session().wait_for("winfo ismapped .cover", "1"), "1");
  const Image covered = support::screenshot(env_).crop(area);
  EXPECT_LT(covered.count(support::Ink::blue), shown / 10);

  const support::TempDir dir("covered");
  const auto png = dir.path() / "covered.png";
  session().eval("save_picture " + png.string());
  ASSERT_TRUE(
      support::wait_until([&] { return std::filesystem::exists(png); }, slow));
  const Image saved = support::read_picture(png, env_);
  EXPECT_EQ(saved.width, area.width);
  EXPECT_EQ(saved.height, area.height);
  // Smoothed edges turn much of the pure blue darker.
  EXPECT_GT(bluish(saved), shown / 2);
  EXPECT_EQ(session().shell_errors(), std::vector<std::string>{});
}

}  // namespace
