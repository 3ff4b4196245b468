// Driving the program from outside, as a person at the screen would: a private
// X server, the program started as the run script starts it, windows found by
// title or class, real pointer clicks and key strokes through xdotool, and
// screenshots taken with ImageMagick's import. Everything started here is
// ended by its holder, also when a test fails half-way.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "x_display.h"

namespace e2e {

using namespace std::chrono_literals;

using x_display::Process;
using x_display::process_ended;
using x_display::TempDir;
using x_display::XServer;

// What a short helper command printed, and how it ended.
struct CommandResult {
  bool finished = false;  // false: killed at the time limit
  int status = -1;        // exit status when it exited
  std::string out;
  std::string err;
};

// Runs argv with env, reading its output; never waits past timeout.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          std::chrono::milliseconds timeout = 15s);

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int center_x() const { return x + width / 2; }
  int center_y() const { return y + height / 2; }
};

using Rgb = std::array<std::uint8_t, 3>;

// The colours the program draws with: the surface "blue", the point markers
// "red" and the joining lines "grey", which Tk's colour tables give as
// #bebebe or #808080 by version; so any neutral middle grey counts.
enum class Ink { blue, red, grey };
bool is(Ink ink, const Rgb& pixel);

// A picture of part of the screen, three bytes a pixel, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  bool operator==(const Image&) const = default;
  Rgb at(int x, int y) const;
  Image crop(const Rect& area) const;
  int count(Ink ink) const;
  // The smallest box holding every pixel of the ink; none when there is none.
  std::optional<Rect> bounds(Ink ink) const;
  bool write_ppm(const std::filesystem::path& file) const;
};

// The whole screen of the display that env names, through import; an empty
// image when import fails.
Image screenshot(const std::vector<std::string>& env);
// A picture file as ImageMagick reads it; an empty image when it cannot.
Image read_picture(const std::filesystem::path& file,
                   const std::vector<std::string>& env);

// The program under test, started on a fresh X server exactly as the run
// script starts it (WISH unset, DISPLAY set), and the means to act on it.
class Desktop {
 public:
  Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  const std::filesystem::path& scratch() const { return dir_.path(); }
  Process& engine() { return engine_; }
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

  std::optional<Rect> window_geometry(const std::string& window);
  void move_window(const std::string& window, int x, int y);
  void resize_window(const std::string& window, int width, int height);

  // Where a widget of the interface is on the screen (or an entry of a posted
  // menu, by label), once it is shown; none on timeout. Asked of the test-only
  // probe, which reports positions and does nothing else.
  std::optional<Rect> widget(const std::string& path,
                             const std::string& entry = "",
                             std::chrono::milliseconds timeout = 10s);

  // A real pointer click at the middle of the area, or of the widget.
  void click(const Rect& area);
  bool click_widget(const std::string& path, const std::string& entry = "");
  // Clicks the menu button, then the entry of its menu with that label.
  bool choose(const std::string& menubutton, const std::string& label);
  // Clicks an entry, removes what it holds and types text into it.
  bool replace_entry_text(const std::string& path, const std::string& text);

  // The whole screen; an empty image when import fails.
  Image screenshot();
  // The canvas as it is shown, without its border.
  std::optional<Rect> canvas_area();
  // Polls the canvas until done holds for a picture that then stays the
  // same for a moment; none on timeout.
  std::optional<Image> wait_canvas(
      const std::function<bool(const Image&)>& done,
      std::chrono::milliseconds timeout = 15s);

  // Runs the test-only probe's reference mode: text in a plain label at
  // +x+y; returns the label's box on the screen while it is shown.
  std::optional<Rect> show_reference_label(int x, int y,
                                           const std::string& text);
  void close_reference_label();

 private:
  // The environment of everything started on this display.
  std::vector<std::string> environment() const;
  CommandResult xdotool(const std::vector<std::string>& args);

  TempDir dir_{"e2e"};
  XServer x_server_;
  Process engine_;
  Process reference_;
  int reference_input_ = -1;
  pid_t shell_pid_ = -1;
};

// The members of the process group that have not ended.
std::vector<pid_t> group_members(pid_t group);

// Polls done every interval until it holds or timeout passes.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = 50ms);

}  // namespace e2e
