/*
 * Drives the program end to end from outside. run_command starts a helper with its output on
 * pipes, reads both pipes until they close or a deadline passes, then reaps the helper or kills
 * its group. Desktop builds on it: its constructor checks the tools, starts the X server and then
 * the engine, with the engine's output logged to a scratch file, and every xdotool, import or
 * probe run gets environment() so it reaches that display. Most queries poll through wait_until
 * until the screen agrees. The pids come from scanning /proc, and import's PPM output is parsed
 * into Image.
 */
#include "e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

using x_display::Descriptor;
using x_display::Pipe;

// Clamped at zero, so poll is never handed a negative timeout once the deadline has passed; a
// negative timeout would make it wait with no limit.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// Blank lines are dropped, so "1\n2\n" gives {"1", "2"} with no empty last entry.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Fields 3 (state), 4 (parent) and 5 (group) of /proc/PID/stat.
struct ProcStat {
  char state = '?';
  pid_t parent = 0;
  pid_t group = 0;
};

// For "123 (a b) S 1 123 ..." the text after the last ')' yields state 'S', parent 1 and group
// 123; text with no ')', or too few fields after it, gives none.
std::optional<ProcStat> proc_stat(pid_t pid) {
  const std::string text =
      x_display::read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name may hold blanks and parentheses; it ends at the last ')'.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(name_end + 1));
  ProcStat stat;
  if (!(rest >> stat.state >> stat.parent >> stat.group)) return std::nullopt;
  return stat;
}

std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  // Only names that are wholly a number count: "self" fails because strtol stops at once, and
  // "12x" fails the end check. A listed process may be gone before its stat is read.
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0')
      pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return pids;
}

// Parses the binary PPM that import writes.
Image parse_ppm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, max_value = 0;
  in >> magic >> width >> height >> max_value;
  // Any other magic, a non-positive size or a maximum other than 255 gives an empty image.
  if (magic != "P6" || width <= 0 || height <= 0 || max_value != 255) return {};
  // The header ends in one whitespace byte, and the pixel bytes start right after it.
  in.get();  // the single blank after the header
  const auto start = static_cast<std::size_t>(in.tellg());
  const auto size = static_cast<std::size_t>(width) * height * 3;
  // Too few bytes for width * height * 3 also gives an empty image, so the copy below stays inside
  // data.
  if (data.size() < start + size) return {};
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
  return image;
}

// Four whole numbers, then a fifth one for viewable when it is asked for; a missing field gives
// none.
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

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          std::chrono::milliseconds timeout) {
  Pipe out;
  Pipe err;
  const pid_t pid = x_display::spawn(
      argv, env, {{1, out.write_end.get()}, {2, err.write_end.get()}});
  // The parent's copies of the write ends are closed so that read returns 0 once the child side
  // closes them; while they stay open, neither pipe would ever reach end of file.
  out.write_end.reset();
  err.write_end.reset();

  CommandResult result;
  const auto deadline = Clock::now() + timeout;
  bool out_open = true, err_open = true;
  // Reading and the reaping below share one deadline.
  while ((out_open || err_open) && Clock::now() < deadline) {
    pollfd fds[2] = {{out.read_end.get(), POLLIN, 0},
                     {err.read_end.get(), POLLIN, 0}};
    const int ready = poll(fds, 2, milliseconds_left(deadline));
    // After EINTR the loop just polls again; any other poll error stops the reading.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read as well, because that read returning 0 or an error is how a
      // closed pipe is found.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err)
            .append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        (i == 0 ? out_open : err_open) = false;
        fds[i].fd = -1;
      }
    }
  }
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // Only a normal exit counts as finished; a child ended by a signal leaves finished false and
      // status -1.
      result.finished = WIFEXITED(status);
      if (result.finished) result.status = WEXITSTATUS(status);
      break;
    }
    if (Clock::now() >= deadline) {
      // A negative pid sends the signal to the whole process group of that id. The blocking
      // waitpid then reaps the child so that no zombie is left.
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.finished = false;
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  return result;
}

Rgb Image::at(int x, int y) const {
  // Three bytes a pixel, row by row: in an image 10 wide, (2, 1) starts at byte (1 * 10 + 2) * 3 =
  // 36.
  const auto i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image Image::crop(const Rect& area) const {
  // Each edge is clamped into the image, and the far edge is kept no smaller than the near one, so
  // only the overlap is kept. In an image 100 wide, x = -5 with width 20 gives columns 0 to 14. An
  // area wholly outside gives a 0-wide image.
  const int x0 = std::clamp(area.x, 0, width);
  const int y0 = std::clamp(area.y, 0, height);
  const int x1 = std::clamp(area.x + area.width, x0, width);
  const int y1 = std::clamp(area.y + area.height, y0, height);
  Image part;
  part.width = x1 - x0;
  part.height = y1 - y0;
  part.rgb.reserve(static_cast<std::size_t>(part.width) * part.height * 3);
  for (int y = y0; y < y1; ++y) {
    const auto row =
        rgb.begin() + static_cast<std::ptrdiff_t>(
                          (static_cast<std::size_t>(y) * width + x0) * 3);
    part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
  }
  return part;
}

bool is(Ink ink, const Rgb& pixel) {
  const auto [r, g, b] = pixel;
  switch (ink) {
    case Ink::blue:
      return r == 0 && g == 0 && b == 255;
    case Ink::red:
      return r == 255 && g == 0 && b == 0;
    case Ink::grey:
      // Any neutral grey from 64 to 224 counts, so #808080 (128) and #bebebe (190) both match,
      // while black and white never do.
      return r == g && g == b && r >= 64 && r <= 224;
  }
  return false;
}

int Image::count(Ink ink) const {
  int n = 0;
  // The i + 2 test keeps a short trailing pixel from being read.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    n += is(ink, {rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  return n;
}

std::optional<Rect> Image::bounds(Ink ink) const {
  // The box starts inverted, so x1 stays -1 exactly when no pixel matched.
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!is(ink, at(x, y))) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  // The edges are inclusive: pixels at x 3 and 5 give width 5 - 3 + 1 = 3.
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Image::write_ppm(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  // This is the same header parse_ppm accepts.
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()),
            static_cast<std::streamsize>(rgb.size()));
  // The stream state covers the open as well as the writes, so either failing gives false.
  return static_cast<bool>(out);
}

namespace {

// The tools the tests drive the desktop with, and the packages holding them.
void require_tools() {
  const std::pair<const char*, const char*> tools[] = {
      {"Xvfb", "xvfb"},
      {"xdotool", "xdotool"},
      {"import", "imagemagick"},
      {"wish", "tk"}};
  // The first missing program throws, and its message names the package to install.
  for (const auto& [tool, package] : tools) {
    if (!x_display::find_program(tool)) {
      throw std::runtime_error(std::string("the end-to-end tests need ") +
                               tool + " (install the " + package + " package)");
    }
  }
}

}  // namespace

// The comma operator runs require_tools before the XServer is built. dir_ is declared first, so
// the scratch directory already exists when the log is opened.
Desktop::Desktop() : x_server_((require_tools(), XServer())) {
  // The log is opened close-on-exec; the spawn maps it onto descriptors 1 and 2, which is where
  // program_output reads it back from.
  Descriptor log(open((dir_.path() / "program.log").c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  engine_ = Process({VISTREL_BINARY}, environment(),
                    {{1, log.get()}, {2, log.get()}});
}

// After this, the members are destroyed in reverse declaration order: reference_, engine_,
// x_server_, then dir_.
Desktop::~Desktop() { close_reference_label(); }

std::vector<std::string> Desktop::environment() const {
  // As the run script starts it: the user's environment with DISPLAY set and
  // WISH unset, so that the engine picks its own shell; CUBE unset, so that
  // the Cube example shows the data that ships with the program.
  return x_display::environment_with(
      {"WISH", "CUBE", "DISPLAY=" + x_server_.display()});
}

pid_t Desktop::shell_pid() {
  // The pid is cached only once found; after a 10 s search with no child of the engine it stays
  // -1, and the next call searches again.
  if (shell_pid_ > 0) return shell_pid_;
  wait_until(
      [&] {
        for (pid_t pid : all_pids()) {
          auto stat = proc_stat(pid);
          if (stat && stat->parent == engine_.pid()) {
            shell_pid_ = pid;
            return true;
          }
        }
        return false;
      },
      10s);
  return shell_pid_;
}

std::string Desktop::program_output() const {
  return x_display::read_file(dir_.path() / "program.log");
}

CommandResult Desktop::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, environment());
}

std::vector<std::string> Desktop::windows_named(const std::string& pattern) {
  // xdotool prints one window id per line.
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
        // Two or more matches keep the polling going, just as none does.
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
  const CommandResult result =
      xdotool({"getwindowgeometry", "--shell", window});
  if (!result.finished || result.status != 0) return std::nullopt;
  Rect rect;
  int fields = 0;
  for (const std::string& line : lines_of(result.out)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    // atoi gives 0 for a value that is no number.
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") rect.x = value, ++fields;
    if (name == "Y") rect.y = value, ++fields;
    if (name == "WIDTH") rect.width = value, ++fields;
    if (name == "HEIGHT") rect.height = value, ++fields;
  }
  // All four of X, Y, WIDTH and HEIGHT must appear, or the geometry is refused.
  if (fields != 4) return std::nullopt;
  return rect;
}

void Desktop::move_window(const std::string& window, int x, int y) {
  xdotool({"windowmove", window, std::to_string(x), std::to_string(y)});
  // xdotool's own result is not checked. The wait lasts up to 5 s for the reported place, and the
  // method returns either way.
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
        const CommandResult result = run_command(argv, environment());
        if (!result.finished || result.status != 0) return false;
        int viewable = 0;
        found = parse_rect(result.out, &viewable);
        // A viewable flag of 1 and a box over 1 by 1 are both needed, which screens out a widget
        // that is not yet mapped or laid out. The probe is asked again every 100 ms.
        return found && viewable == 1 && found->width > 1 && found->height > 1;
      },
      timeout, 100ms);
  return found;
}

void Desktop::click(const Rect& area) {
  // The centre uses integer halves: x 10 with width 5 clicks at 12.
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
  // If the menu button is not found, the entry is never looked for; the second lookup waits for
  // the posted menu to show the entry.
  return click_widget(menubutton) && click_widget(menubutton, label);
}

bool Desktop::replace_entry_text(const std::string& path,
                                 const std::string& text) {
  if (!click_widget(path)) return false;
  // End followed by 120 BackSpace strokes clears at most 120 characters before the cursor.
  const CommandResult cleared = xdotool(
      {"key", "End", "key", "--delay", "0", "--repeat", "120", "BackSpace"});
  const CommandResult typed = xdotool({"type", "--delay", "10", text});
  // A helper killed at the time limit keeps status -1, so it counts as failure here too.
  return cleared.status == 0 && typed.status == 0;
}

Image screenshot(const std::vector<std::string>& env) {
  // The root window, at 8 bits a channel, as PPM on standard output.
  const CommandResult result = run_command(
      {"import", "-silent", "-window", "root", "-depth", "8", "ppm:-"}, env);
  if (!result.finished || result.status != 0) return {};
  return parse_ppm(result.out);
}

Image read_picture(const std::filesystem::path& file,
                   const std::vector<std::string>& env) {
  const CommandResult result =
      run_command({"convert", file.string(), "-depth", "8", "ppm:-"}, env);
  if (!result.finished || result.status != 0) return {};
  return parse_ppm(result.out);
}

Image Desktop::screenshot() { return e2e::screenshot(environment()); }

std::optional<Rect> Desktop::canvas_area() {
  auto area = widget(".canvas");
  if (!area) return std::nullopt;
  // Leave out the canvas's one-pixel highlight ring, with a pixel to spare.
  const int inset = 2;
  // For a canvas at (10, 20), 400 by 300, this gives (12, 22), 396 by 296.
  return Rect{area->x + inset, area->y + inset, area->width - 2 * inset,
              area->height - 2 * inset};
}

std::optional<Image> Desktop::wait_canvas(
    const std::function<bool(const Image&)>& done,
    std::chrono::milliseconds timeout) {
  // The area is measured once, before polling starts.
  const auto area = canvas_area();
  if (!area) return std::nullopt;
  std::optional<Image> last;
  std::optional<Image> settled;
  wait_until(
      [&] {
        Image now = screenshot().crop(*area);
        // A shot is taken only when it equals the one 100 ms before and done holds, so a canvas
        // still redrawing is never returned.
        const bool steady = last && *last == now && done(now);
        if (steady) settled = now;
        last = std::move(now);
        return steady;
      },
      timeout, 100ms);
  return settled;
}

std::optional<Rect> Desktop::show_reference_label(int x, int y,
                                                  const std::string& text) {
  close_reference_label();
  Pipe input;
  Pipe output;
  // The probe's standard input is the input pipe, and its standard output is the output pipe.
  reference_ = Process(
      {"wish", probe_script, "reference", std::to_string(x), std::to_string(y),
       text},
      environment(), {{0, input.read_end.get()}, {1, output.write_end.get()}});
  input.read_end.reset();
  output.write_end.reset();
  // Nothing is written to this end; close_reference_label closes it before it waits for the probe
  // to exit.
  reference_input_ = input.write_end.release();

  std::string line;
  const auto deadline = Clock::now() + 15s;
  // Reads until the first newline, within 15 s in all; a timeout, end of file or read error gives
  // none.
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
  // The input is closed first, and the probe gets up to 5 s to exit before stop is called. stop
  // also runs when no label was shown.
  if (reference_input_ >= 0) {
    close(reference_input_);
    reference_input_ = -1;
    reference_.wait_exit(5s);
  }
  reference_.stop();
}

std::vector<pid_t> group_members(pid_t group) {
  std::vector<pid_t> members;
  for (pid_t pid : all_pids()) {
    const auto stat = proc_stat(pid);
    // Zombies are left out: they have ended but are not yet reaped.
    if (stat && stat->group == group && stat->state != 'Z')
      members.push_back(pid);
  }
  return members;
}

bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // done is checked before the deadline is, so it runs at least once, even with a zero timeout.
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

}  // namespace e2e
