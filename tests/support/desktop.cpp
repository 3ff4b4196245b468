/*
 * Drives a private X display for end-to-end tests: the constructor checks the needed tools, starts
 * an X server, then starts the engine with its output logged. Windows are found, moved and clicked
 * through xdotool, and widgets are located through a Tk probe script run with wish, all in the
 * engine's environment. Readiness is judged from process state: quiet() asks whether the engine
 * waits to read from the shell with nothing unread and the shell's event loop is idle. wait_canvas
 * takes a screenshot only when that holds on both sides of the shot.
 */
#include "support/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/environment.h"
#include "support/process_state.h"
#include "support/waiting.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

using support::Descriptor;
using support::Ending;
using support::Image;
using support::Pipe;
using support::Process;
using support::Rect;
using support::wait_until;
using support::XServer;

// Clamped at zero so that a passed deadline gives poll a timeout of 0, not a negative one, which
// poll takes as waiting for ever.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Blank lines are dropped, so empty output gives an empty list rather than one empty entry.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Reads x, y, width and height, plus a fifth integer when viewable is given; any missing field
// gives none. E.g. "10 20 300 200 1" gives a 300x200 rect at 10,20 with viewable 1.
std::optional<Rect> parse_rect(const std::string& text, int* viewable) {
  std::istringstream in(text);
  Rect rect;
  if (!(in >> rect.x >> rect.y >> rect.width >> rect.height)) {
    return std::nullopt;
  }
  if (viewable != nullptr && !(in >> *viewable)) return std::nullopt;
  return rect;
}

const std::string probe_script = std::string(TESTS_DIR) + "/xdo_probe.tcl";

// The tools the tests drive the desktop with, and the packages holding them.
void require_tools() {
  const std::pair<const char*, const char*> tools[] = {
      {"Xvfb", "xvfb"},
      {"xdotool", "xdotool"},
      {"import", "imagemagick"},
      {"wish", "tk"}};
  for (const auto& [tool, package] : tools) {
    if (!support::find_program(tool)) {
      throw std::runtime_error(std::string("the end-to-end tests need ") +
                               tool + " (install the " + package + " package)");
    }
  }
}

}  // namespace

// The comma expression runs require_tools before the X server is built, so a missing tool throws
// before any server starts.
Desktop::Desktop() : x_server_((require_tools(), XServer())) {
  Descriptor log(open((dir_.path() / "program.log").c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // The engine's standard output and error both go to the log file that program_output reads back.
  engine_ = Process({VISTREL_BINARY}, environment(),
                    {{1, log.get()}, {2, log.get()}});
}

Desktop::~Desktop() { close_reference_label(); }

std::vector<std::string> Desktop::environment() const {
  // As the run script starts it: the user's environment with DISPLAY set and
  // WISH unset, so that the engine picks its own shell; CUBE unset, so that
  // the Cube example shows the data that ships with the program.
  return support::environment_with(
      {"WISH", "CUBE", "DISPLAY=" + x_server_.display()});
}

pid_t Desktop::shell_pid() {
  // Cached once found; the shell is taken as the engine's first child, polled for up to ten
  // seconds. If none appears, the cached value is returned unchanged.
  if (shell_pid_ > 0) return shell_pid_;
  wait_until(
      [&] {
        const auto children = support::children_of(engine_.pid());
        if (children.empty()) return false;
        shell_pid_ = children.front();
        return true;
      },
      10s);
  return shell_pid_;
}

std::string Desktop::program_output() const {
  return support::read_file(dir_.path() / "program.log");
}

Ending Desktop::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  // xdotool gets the engine's environment, so it acts on the private display.
  return support::run(argv, environment());
}

std::vector<std::string> Desktop::windows_named(const std::string& pattern) {
  return lines_of(xdotool({"search", "--onlyvisible", "--name", pattern}).out);
}

std::vector<std::string> Desktop::windows_of_class(const std::string& pattern) {
  return lines_of(
      xdotool({"search", "--onlyvisible", "--classname", pattern}).out);
}

namespace {

// Polls find until it lists exactly one window; that one, or empty on timeout.
std::string wait_one_window(
    const std::function<std::vector<std::string>()>& find,
    std::chrono::milliseconds timeout) {
  std::string found;
  wait_until(
      [&] {
        const auto windows = find();
        // Several matches count as none, so an ambiguous pattern polls until the timeout and gives
        // empty.
        if (windows.size() == 1) found = windows.front();
        return windows.size() == 1;
      },
      timeout);
  return found;
}

}  // namespace

std::string Desktop::wait_window_named(const std::string& pattern,
                                       std::chrono::milliseconds timeout) {
  return wait_one_window([&] { return windows_named(pattern); }, timeout);
}

std::string Desktop::wait_window_of_class(const std::string& pattern,
                                          std::chrono::milliseconds timeout) {
  return wait_one_window([&] { return windows_of_class(pattern); }, timeout);
}

bool Desktop::wait_no_window_of_class(const std::string& pattern,
                                      std::chrono::milliseconds timeout) {
  return wait_until([&] { return windows_of_class(pattern).empty(); }, timeout);
}

std::optional<Rect> Desktop::window_geometry(const std::string& window) {
  // With --shell the output is NAME=value lines; all four of X, Y, WIDTH and HEIGHT must appear,
  // or the result is none.
  const Ending result = xdotool({"getwindowgeometry", "--shell", window});
  if (result.status != 0) return std::nullopt;
  Rect rect;
  int fields = 0;
  for (const std::string& line : lines_of(result.out)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") rect.x = value, ++fields;
    if (name == "Y") rect.y = value, ++fields;
    if (name == "WIDTH") rect.width = value, ++fields;
    if (name == "HEIGHT") rect.height = value, ++fields;
  }
  if (fields != 4) return std::nullopt;
  return rect;
}

void Desktop::move_window(const std::string& window, int x, int y) {
  // The move is asked for, then polled until the geometry reports it; one that never lands just
  // returns after five seconds.
  xdotool({"windowmove", window, std::to_string(x), std::to_string(y)});
  wait_until(
      [&] {
        const auto at = window_geometry(window);
        return at && at->x == x && at->y == y;
      },
      5s);
}

void Desktop::resize_window(const std::string& window, int width, int height) {
  xdotool(
      {"windowsize", window, std::to_string(width), std::to_string(height)});
  wait_until(
      [&] {
        const auto size = window_geometry(window);
        return size && size->width == width && size->height == height;
      },
      5s);
}

std::optional<Rect> Desktop::widget(const std::string& path,
                                    const std::string& entry,
                                    std::chrono::milliseconds timeout) {
  std::vector<std::string> argv{"wish", probe_script, "where", path};
  if (!entry.empty()) argv.push_back(entry);
  std::optional<Rect> found;
  wait_until(
      [&] {
        const Ending result = support::run(argv, environment());
        if (result.status != 0) return false;
        int viewable = 0;
        found = parse_rect(result.out, &viewable);
        // Only a viewable widget wider and taller than one pixel counts, so one not yet laid out
        // keeps the poll going every 100 ms.
        return found && viewable == 1 && found->width > 1 && found->height > 1;
      },
      timeout, 100ms);
  return found;
}

void Desktop::click(const Rect& area) {
  xdotool({"mousemove", std::to_string(area.center_x()),
           std::to_string(area.center_y()), "click", "1"});
}

bool Desktop::click_widget(const std::string& path, const std::string& entry) {
  const auto area = widget(path, entry);
  if (!area) return false;
  click(*area);
  return true;
}

bool Desktop::choose(const std::string& menubutton, const std::string& label) {
  // The menubutton is clicked first to post its menu, then its entry with label; && stops at the
  // first that cannot be found.
  return click_widget(menubutton) && click_widget(menubutton, label);
}

bool Desktop::replace_entry_text(const std::string& path,
                                 const std::string& text) {
  if (!click_widget(path)) return false;
  // End, then 120 BackSpaces, empties a field of up to 120 characters; a longer text would keep
  // its leading characters.
  const Ending cleared = xdotool(
      {"key", "End", "key", "--delay", "0", "--repeat", "120", "BackSpace"});
  const Ending typed = xdotool({"type", "--delay", "10", text});
  return cleared.status == 0 && typed.status == 0;
}

Image Desktop::screenshot() { return support::screenshot(environment()); }

std::optional<Rect> Desktop::canvas_area() {
  auto area = widget(".canvas");
  if (!area) return std::nullopt;
  // Leave out the canvas's one-pixel highlight ring, with a pixel to spare.
  const int inset = 2;
  // E.g. a 400x300 canvas at 10,10 gives 396x296 at 12,12.
  return Rect{area->x + inset, area->y + inset, area->width - 2 * inset,
              area->height - 2 * inset};
}

bool Desktop::quiet() {
  const pid_t shell = shell_pid();
  if (shell <= 0) return false;
  // The engine's descriptor that shares the shell's descriptor 1, the one whose pending read is
  // checked.
  const auto reads = support::same_descriptor(engine_.pid(), shell, 1);
  // The engine waits for the shell with nothing unread; the shell has read
  // all that the engine wrote and run it, its drawing included.
  return reads && support::waits_to_read(engine_.pid(), *reads) &&
         support::event_loop_waits(shell);
}

std::optional<Image> Desktop::wait_canvas(
    const std::function<bool(const Image&)>& done,
    std::chrono::milliseconds timeout) {
  const auto area = canvas_area();
  if (!area) return std::nullopt;
  std::optional<Image> settled;
  wait_until(
      [&] {
        // quiet and the engine's byte count are taken before the shot, and both again after it.
        // Any change means a pass may have drawn during the screenshot, so the poll retries every
        // 20 ms.
        if (!quiet()) return false;
        const auto moved = support::bytes_moved(engine_.pid());
        Image now = screenshot().crop(*area);
        // Still quiet, and the engine read and wrote nothing meanwhile: no
        // pass was drawn while the picture was taken.
        if (!moved || !quiet() ||
            support::bytes_moved(engine_.pid()) != moved || !done(now)) {
          return false;
        }
        settled = std::move(now);
        return true;
      },
      timeout, 20ms);
  return settled;
}

std::optional<Rect> Desktop::show_reference_label(int x, int y,
                                                  const std::string& text) {
  // Only one reference label exists at a time.
  close_reference_label();
  Pipe input;
  Pipe output;
  reference_ = Process(
      {"wish", probe_script, "reference", std::to_string(x), std::to_string(y),
       text},
      environment(), {{0, input.read_end.get()}, {1, output.write_end.get()}});
  input.read_end.reset();
  output.write_end.reset();
  // The parent keeps the write end of the label's standard input; close_reference_label closes it
  // before waiting for the process.
  reference_input_ = input.write_end.release();

  std::string line;
  const auto deadline = Clock::now() + 15s;
  // Reads until the first newline, within fifteen seconds overall; a timeout, end of file or read
  // error gives none. The line is parsed without a viewable field.
  while (line.find('\n') == std::string::npos) {
    pollfd entry{output.read_end.get(), POLLIN, 0};
    const int left = milliseconds_left(deadline);
    if (left == 0 || poll(&entry, 1, left) == 0) return std::nullopt;
    char buffer[256];
    const ssize_t got = read(output.read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  return parse_rect(line, nullptr);
}

void Desktop::close_reference_label() {
  if (reference_input_ >= 0) {
    close(reference_input_);
    reference_input_ = -1;
    // Up to five seconds for the label to end after its input closes; stop is then called in every
    // case.
    reference_.wait_exit(5s);
  }
  reference_.stop();
}

}  // namespace e2e
