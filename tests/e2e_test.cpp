// End-to-end tests: the program runs on its own X server as the run script
// starts it, and is driven only from outside, by real clicks and key strokes,
// with the pictures on the screen as the evidence.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "support/desktop.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/waiting.h"

namespace {

using namespace std::chrono_literals;
using e2e::Desktop;
using support::Image;
using support::Ink;
using support::Rect;

// Where the tests put the windows that all open at +0+0 (there is no window
// manager): the main window stays at the top left.
constexpr int panel_x = 620;
// The function dialog goes to x 0, y 520, below the main window; the missing-file test shows its
// reference label at y 440, in the band above the dialog.
constexpr int dialog_y = 520;

// Appended to failure messages so that a failing check shows how much of each colour was drawn,
// for example "blue 250, red 12, grey 40".
std::string describe(const Image& picture) {
  return "blue " + std::to_string(picture.count(Ink::blue)) + ", red " +
         std::to_string(picture.count(Ink::red)) + ", grey " +
         std::to_string(picture.count(Ink::grey));
}

// Whether every pixel has the same colour.
bool plain(const Image& picture) {
  // Every pixel is compared with the top-left one; an image with no rows or columns never enters
  // the loops and counts as plain.
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.at(x, y) != picture.at(0, 0)) return false;
    }
  }
  return true;
}

// Whether needle occurs in haystack, pixel for pixel.
bool contains(const Image& haystack, const Image& needle) {
  // Tries every offset at which the needle fits whole, so the cost grows with both areas; a needle
  // wider or taller than the haystack finds no offset and gives false.
  for (int y = 0; y + needle.height <= haystack.height; ++y) {
    for (int x = 0; x + needle.width <= haystack.width; ++x) {
      if (haystack.crop({x, y, needle.width, needle.height}) == needle)
        return true;
    }
  }
  return false;
}

class E2eTest : public testing::Test {
 protected:
  // Each test gets a fresh Desktop. The main window is found by its title, matched as an anchored
  // pattern, and a missing window ends the test with the program's own output.
  void SetUp() override {
    desktop_ = std::make_unique<Desktop>();
    main_window_ = desktop_->wait_window_named("^Vistrel-3D$");
    ASSERT_FALSE(main_window_.empty()) << "no main window; the program said:\n"
                                       << desktop_->program_output();
  }

  // Runs only after a failure: the screen goes to a PPM file named after the test in the gtest
  // temporary directory, unless the screenshot is empty or the write fails, and the program's
  // output follows.
  void TearDown() override {
    if (HasFailure() && desktop_) {
      const Image screen = desktop_->screenshot();
      const auto saved =
          std::filesystem::path(testing::TempDir()) /
          (std::string(
               testing::UnitTest::GetInstance()->current_test_info()->name()) +
           ".ppm");
      if (screen.width > 0 && screen.write_ppm(saved)) {
        std::cerr << "The screen at the failure: " << saved << "\n";
      }
      std::cerr << "The program's output:\n" << desktop_->program_output();
    }
  }

  // The start-up picture, once drawn.
  Image first_picture() {
    // More than 200 blue pixels is taken as the default surface's mesh being drawn. On a timeout
    // an empty Image comes back, so the caller's counts fail instead of the call throwing.
    auto picture = desktop_->wait_canvas(
        [](const Image& p) { return p.count(Ink::blue) > 200; });
    EXPECT_TRUE(picture) << "the default surface was not drawn";
    return picture.value_or(Image{});
  }

  // Presses OK in the about box and puts the control panel that it opens
  // beside the main window.
  void open_panel() {
    // The about box must exist before OK is clicked. The panel opens at +0+0 over the canvas, so
    // it is moved to x 620.
    ASSERT_FALSE(desktop_->wait_window_of_class("^about$").empty());
    ASSERT_TRUE(desktop_->click_widget(".about.ok"));
    panel_ = desktop_->wait_window_of_class("^controls$");
    ASSERT_FALSE(panel_.empty()) << "OK opened no control panel";
    desktop_->move_window(panel_, panel_x, 0);
  }

  // The next settled picture that differs from before.
  Image picture_after(const Image& before) {
    // Waits for a settled canvas unlike before; on a timeout it returns before itself, so later
    // checks compare against the old picture.
    auto picture =
        desktop_->wait_canvas([&](const Image& p) { return !(p == before); });
    EXPECT_TRUE(picture) << "the picture did not change";
    return picture.value_or(before);
  }

  std::unique_ptr<Desktop> desktop_;
  std::string main_window_;
  // Empty until open_panel finds the control panel.
  std::string panel_;
};

TEST_F(E2eTest, StartUpDrawsTheSurfaceAndOkOpensTheControlPanel) {
  const Image picture = first_picture();
  EXPECT_GT(picture.count(Ink::red), 0)
      << "no axis markers: " << describe(picture);
  EXPECT_GT(picture.count(Ink::grey), 0)
      << "no axis lines: " << describe(picture);
  // Before OK there must be exactly one about box and no control panel.
  EXPECT_EQ(desktop_->windows_of_class("^about$").size(), 1u);
  EXPECT_TRUE(desktop_->windows_of_class("^controls$").empty())
      << "the control panel opened before OK";

  open_panel();
  EXPECT_TRUE(desktop_->wait_no_window_of_class("^about$"))
      << "OK left the about box open";
}

// Each button's effect is checked against the opposite button's, not against a stored picture.
TEST_F(E2eTest, RotationTurnsThePictureAndTheOppositeButtonRestoresIt) {
  struct Row {
    const char* turn;
    const char* back;
  };
  const Row rows[] = {
      {".controls.frame1.framex.x1", ".controls.frame1.framex.x2"},
      {".controls.frame1.framey.y2", ".controls.frame1.framey.y1"},
      {".controls.frame1.framez.z1", ".controls.frame1.framez.z2"},
  };
  Image before = first_picture();
  open_panel();
  // Since before is never updated, each row must restore the start-up picture pixel for pixel, or
  // the next row's picture_after and restore check compare against the wrong picture.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.turn);
    ASSERT_TRUE(desktop_->click_widget(row.turn));
    const Image turned = picture_after(before);
    EXPECT_GT(turned.count(Ink::blue), 200) << describe(turned);

    ASSERT_TRUE(desktop_->click_widget(row.back));
    const auto restored =
        desktop_->wait_canvas([&](const Image& p) { return p == before; });
    EXPECT_TRUE(restored) << "the opposite button did not restore the picture";
  }
}

TEST_F(E2eTest, ResolutionPlusAddsMeshLines) {
  const Image before = first_picture();
  open_panel();
  Image picture = before;
  // Each press must change the picture, so each wait compares against the picture of the press
  // before.
  for (int press = 0; press < 4; ++press) {
    ASSERT_TRUE(desktop_->click_widget(".controls.frame2.frameres.res1"));
    picture = picture_after(picture);
  }
  // From 10 to 14 lines each way: 180 mesh segments become 364.
  EXPECT_GT(picture.count(Ink::blue), before.count(Ink::blue) * 5 / 4)
      << "before: " << describe(before) << "; after: " << describe(picture);
}

TEST_F(E2eTest, ExamplesShowTheirSurfaceOrThePointsOfTheCube) {
  struct Row {
    const char* label;
    // The cube row expects no blue at all, only its red points and grey axes.
    bool surface;  // blue mesh lines
  };
  const Row rows[] = {
      {"Cube", false},
      {"x*x-y*y = x2^y2^-", true},
  };
  Image picture = first_picture();
  open_panel();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_TRUE(desktop_->choose(".controls.mbar.functions", row.label));
    // Each example is compared with the one shown before it, not with the start-up picture.
    picture = picture_after(picture);
    EXPECT_EQ(picture.count(Ink::blue) > 0, row.surface) << describe(picture);
    EXPECT_GT(picture.count(Ink::red), 0) << describe(picture);
    EXPECT_GT(picture.count(Ink::grey), 0) << describe(picture);
  }
}

TEST_F(E2eTest, FunctionTypedInTheDialogIsDrawnOnUpdate) {
  const Image before = first_picture();
  open_panel();
  ASSERT_TRUE(desktop_->choose(".controls.mbar.surface", "Create"));
  const std::string dialog = desktop_->wait_window_of_class("^param$");
  ASSERT_FALSE(dialog.empty()) << "Create opened no function dialog";
  desktop_->move_window(dialog, 0, dialog_y);

  ASSERT_TRUE(
      desktop_->replace_entry_text(".param.frame1.function.entry", "x2^y2^+q"));
  // The wait succeeds as soon as the canvas still equals the start-up picture, so typing alone
  // must not redraw it.
  EXPECT_TRUE(desktop_->wait_canvas([&](const Image& p) {
    return p == before;
  })) << "the picture changed before update";
  ASSERT_TRUE(desktop_->click_widget(".param.frame2.update"));
  const Image cone = picture_after(before);
  EXPECT_GT(cone.count(Ink::blue), 200) << describe(cone);

  // Typing the first function back draws the first picture again.
  ASSERT_TRUE(
      desktop_->replace_entry_text(".param.frame1.function.entry", "xy+s"));
  ASSERT_TRUE(desktop_->click_widget(".param.frame2.update"));
  EXPECT_TRUE(desktop_->wait_canvas([&](const Image& p) {
    return p == before;
  })) << "the first function did not give the first picture again";
}

TEST_F(E2eTest, MissingDataFileOpensAnErrorWindowNamingIt) {
  first_picture();
  open_panel();
  ASSERT_TRUE(desktop_->choose(".controls.mbar.surface", "Create"));
  const std::string dialog = desktop_->wait_window_of_class("^param$");
  ASSERT_FALSE(dialog.empty());
  desktop_->move_window(dialog, 0, dialog_y);

  // Characters that Tcl would otherwise take as its own must show as typed.
  const std::string path =
      (desktop_->scratch() / "missing[1]$x\"a\".data").string();
  ASSERT_TRUE(desktop_->replace_entry_text(".param.frame1.points.entry", path));
  ASSERT_TRUE(desktop_->click_widget(".param.frame2.update"));
  const std::string error = desktop_->wait_window_named("^Error$");
  ASSERT_FALSE(error.empty()) << "no window titled Error";
  const auto error_box = desktop_->window_geometry(error);
  ASSERT_TRUE(error_box);

  // The message, as a plain label shows it, must be there pixel for pixel.
  // The reference goes in the free band between the error window and the
  // function dialog.
  const auto label =
      desktop_->show_reference_label(0, 440, "Error opening \"" + path + "\"");
  ASSERT_TRUE(label) << "the reference label did not show";
  // Assumes a screen 1,024 pixels wide; a label running past that would be cropped and could not
  // match.
  ASSERT_LE(label->x + label->width, 1024) << "the reference is cut off";
  const Image screen = desktop_->screenshot();
  const Image expected = screen.crop(*label);
  ASSERT_GT(expected.width, 0);
  ASSERT_FALSE(plain(expected)) << "the reference shows no text";
  EXPECT_TRUE(contains(screen.crop(*error_box), expected))
      << "the error window does not show: Error opening \"" << path << "\"";
}

TEST_F(E2eTest, RefreshAfterResizeCentresThePictureInTheNewCanvas) {
  // The default surface sin(x + y) is symmetric through the origin, so its
  // picture is centred on the point where the engine puts the origin.
  struct Offset {
    // 9999 marks a picture with no blue pixels, which can never count as centred.
    int dx = 9999;
    int dy = 9999;
    // Within 3 pixels on both axes counts as centred.
    bool centred() const { return std::abs(dx) <= 3 && std::abs(dy) <= 3; }
  };
  auto offset_in = [](const Rect& canvas, const Rect& shown,
                      const Image& picture) {
    const auto box = picture.bounds(Ink::blue);
    if (!box) return Offset{};
    // The blue box is measured inside the cropped picture, so the shown area's origin is added
    // before the canvas centre is subtracted. If the canvas centre is (300, 250), the shown area
    // starts at (0, 0) and the box centre is (302, 249), the offset is (2, -1), which counts as
    // centred.
    return Offset{shown.x + box->center_x() - canvas.center_x(),
                  shown.y + box->center_y() - canvas.center_y()};
  };
  const Image first = first_picture();
  auto canvas = desktop_->widget(".canvas");
  auto shown = desktop_->canvas_area();
  ASSERT_TRUE(canvas && shown);
  const Offset at_start = offset_in(*canvas, *shown, first);
  EXPECT_TRUE(at_start.centred()) << at_start.dx << ", " << at_start.dy;
  open_panel();

  // Up to 10 seconds are allowed for the canvas widget to report the new 600 by 500 size. The
  // shown area is read again afterwards, since it changes with the window.
  desktop_->resize_window(main_window_, 600, 500);
  ASSERT_TRUE(support::wait_until(
      [&] {
        canvas = desktop_->widget(".canvas");
        return canvas && canvas->width == 600 && canvas->height == 500;
      },
      10s))
      << "the canvas did not follow the main window";
  shown = desktop_->canvas_area();
  ASSERT_TRUE(shown);
  ASSERT_TRUE(desktop_->click_widget(".controls.action.update"));
  const auto centred = desktop_->wait_canvas(
      [&](const Image& p) { return offset_in(*canvas, *shown, p).centred(); });
  // If no centred picture came, the current screen is cropped only to report by how much the
  // picture is off.
  const Image last = centred ? *centred : desktop_->screenshot().crop(*shown);
  const Offset after = offset_in(*canvas, *shown, last);
  EXPECT_TRUE(centred)
      << "the blue picture's centre is off the canvas centre by " << after.dx
      << ", " << after.dy;
}

TEST_F(E2eTest, QuitEndsTheEngineAndTheShell) {
  first_picture();
  open_panel();
  // The shell's process id comes from the Desktop; zero or less means the engine started none.
  const pid_t shell = desktop_->shell_pid();
  ASSERT_GT(shell, 0) << "the engine started no shell";
  const pid_t engine = desktop_->engine().pid();

  ASSERT_TRUE(desktop_->choose(".controls.mbar.file", "Quit"));
  const auto status = desktop_->engine().wait_exit(10s);
  ASSERT_TRUE(status) << "the engine did not end after Quit";
  // The engine must exit normally with status 0 within 10 seconds.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "wait status " << *status;
  EXPECT_TRUE(
      support::wait_until([&] { return support::process_ended(shell); }, 10s))
      << "the shell is still running";
  // Nothing may be left in the engine's process group, and no main window may remain open.
  EXPECT_TRUE(support::group_members(engine).empty())
      << "a process of the program is left behind";
  EXPECT_TRUE(desktop_->windows_named("^Vistrel-3D$").empty());
}

}  // namespace
