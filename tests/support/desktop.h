// Driving the program from outside, as a person at the screen would: a private
// X server, the program started as the run script starts it, windows found by
// title or class, real pointer clicks and key strokes through xdotool, and
// screenshots taken with ImageMagick's import. Everything started here is
// ended by its holder, also when a test fails half-way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/display.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace e2e {

using namespace std::chrono_literals;

// The program under test, started on a fresh X server exactly as the run
// script starts it (WISH unset, DISPLAY set), and the means to act on it.
class Desktop {
 public:
  Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  const std::filesystem::path& scratch() const { return dir_.path(); }
  support::Process& engine() { return engine_; }
  // The shell that the engine started, once it has started it.
  pid_t shell_pid();
  // What the engine and the shell wrote on standard output and error.
  std::string program_output() const;

  // Visible windows whose title (or class name) matches a regular
  // expression, as xdotool sees them.
  std::vector<std::string> windows_named(const std::string& pattern);
  std::vector<std::string> windows_of_class(const std::string& pattern);
  // Polls until exactly one visible window matches; empty on timeout.
  std::string wait_window_named(const std::string& pattern,
                                std::chrono::milliseconds timeout = 15s);
  std::string wait_window_of_class(const std::string& pattern,
                                   std::chrono::milliseconds timeout = 15s);
  // Polls until no visible window matches; false on timeout.
  bool wait_no_window_of_class(const std::string& pattern,
                               std::chrono::milliseconds timeout = 10s);

  std::optional<support::Rect> window_geometry(const std::string& window);
  void move_window(const std::string& window, int x, int y);
  void resize_window(const std::string& window, int width, int height);

  // Where a widget of the interface is on the screen (or an entry of a posted
  // menu, by label), once it is shown; none on timeout. Asked of the test-only
  // probe, which reports positions and does nothing else.
  std::optional<support::Rect> widget(const std::string& path,
                                      const std::string& entry = "",
                                      std::chrono::milliseconds timeout = 10s);

  // A real pointer click at the middle of the area, or of the widget.
  void click(const support::Rect& area);
  bool click_widget(const std::string& path, const std::string& entry = "");
  // Clicks the menu button, then the entry of its menu with that label.
  bool choose(const std::string& menubutton, const std::string& label);
  // Clicks an entry, removes what it holds and types text into it.
  bool replace_entry_text(const std::string& path, const std::string& text);

  // The whole screen; an empty image when import fails.
  support::Image screenshot();
  // The canvas as it is shown, without its border.
  std::optional<support::Rect> canvas_area();
  // Whether the engine waits for the shell with nothing unread and the
  // shell has read and run all the engine wrote, its drawing done.
  bool quiet();
  // Polls the canvas, each time the program is quiet, until done holds for
  // a picture taken while it stayed so; none on timeout.
  std::optional<support::Image> wait_canvas(
      const std::function<bool(const support::Image&)>& done,
      std::chrono::milliseconds timeout = 15s);

  // Runs the test-only probe's reference mode: text in a plain label at
  // +x+y; returns the label's box on the screen while it is shown.
  std::optional<support::Rect> show_reference_label(int x, int y,
                                                    const std::string& text);
  void close_reference_label();

 private:
  // The environment of everything started on this display.
  std::vector<std::string> environment() const;
  support::Ending xdotool(const std::vector<std::string>& args);

  support::TempDir dir_{"e2e"};
  support::XServer x_server_;
  support::Process engine_;
  support::Process reference_;
  int reference_input_ = -1;
  pid_t shell_pid_ = -1;
};

}  // namespace e2e
