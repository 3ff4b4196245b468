// Runs the command loop on an arbitrary upstream byte stream. The loop's
// output goes through a checker that aborts on any line the shell could not
// take as one of the engine's commands: a canvas clear, a line or rectangle
// item with four fixed-point numbers and an escaped colour word, or an error
// dialog call whose message is a well-formed double-quoted word.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "command_loop.h"
#include "engine_state.h"
#include "escaping.h"
#include "file_stream.h"

namespace {

// The checker's own branches are not the engine's: left out of the coverage
// that steers the fuzzer, they neither mislead it nor slow every run down.

[[noreturn]] NOT_STEERING void reject(std::string_view why,
                                      std::string_view line) {
  std::fprintf(stderr, "bad output line (%.*s): %.*s\n",
               static_cast<int>(why.size()), why.data(),
               static_cast<int>(line.size()), line.data());
  std::abort();
}

NOT_STEERING bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One "%lf" field of a finite value: -?digits.dddddd, no exponent.
NOT_STEERING std::string_view take_fixed(std::string_view& rest,
                                         std::string_view line) {
  std::size_t n = 0;
  if (n < rest.size() && rest[n] == '-') ++n;
  const std::size_t integer_start = n;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  if (n == integer_start || n >= rest.size() || rest[n] != '.') {
    reject("coordinate", line);
  }
  ++n;
  for (int decimals = 0; decimals < 6; ++decimals, ++n) {
    if (n >= rest.size() || !is_digit(rest[n])) reject("decimals", line);
  }
  const std::string_view number = rest.substr(0, n);
  rest.remove_prefix(n);
  return number;
}

NOT_STEERING bool has_space(std::string_view text) {
  return text.find_first_of(" \t\n\v\f\r") != std::string_view::npos;
}

NOT_STEERING void check_item(std::string_view rest, std::string_view line) {
  for (int i = 0; i < 4; ++i) {
    take_fixed(rest, line);
    if (rest.empty() || rest[0] != ' ') reject("separator", line);
    rest.remove_prefix(1);
  }
  constexpr std::string_view fill = "-fill ";
  if (!rest.starts_with(fill)) reject("fill", line);
  rest.remove_prefix(fill.size());
  if (rest.empty() || has_space(rest) || !escaped(rest, tcl_specials)) {
    reject("colour word", line);
  }
}

NOT_STEERING void check_line(std::string_view line) {
  constexpr std::string_view clear = ".canvas delete all";
  constexpr std::string_view line_item = ".canvas create line ";
  constexpr std::string_view rectangle = ".canvas create rectangle ";
  constexpr std::string_view error = "Error \"";
  if (line == clear) return;
  if (line.starts_with(line_item)) {
    check_item(line.substr(line_item.size()), line);
  } else if (line.starts_with(rectangle)) {
    check_item(line.substr(rectangle.size()), line);
  } else if (line.starts_with(error)) {
    std::string_view message = line.substr(error.size());
    if (!message.ends_with('"')) reject("error dialog", line);
    message.remove_suffix(1);
    if (message.empty() || !escaped(message, tcl_specials)) {
      reject("error message", line);
    }
  } else {
    reject("unknown command", line);
  }
}

// Collects the loop's output into lines and checks each when it is complete.
struct OutputChecker {
  std::string line;

  NOT_STEERING static ssize_t write(void* cookie, const char* bytes,
                                    std::size_t size) {
    auto& self = *static_cast<OutputChecker*>(cookie);
    std::string_view rest(bytes, size);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      if (self.line.empty()) {
        check_line(rest.substr(0, end));
      } else {
        self.line.append(rest.substr(0, end));
        check_line(self.line);
        self.line.clear();
      }
    }
    self.line.append(rest);
    return static_cast<ssize_t>(size);
  }
};

// A pass at the highest resolution takes tens of milliseconds here, and a
// byte can be a pass, so the loop gets only the input's first reads; what
// lies beyond them would only slow the fuzzer down.
constexpr std::size_t pass_budget = 128;

// The length of the input's first lines, each of which the loop reads whole.
NOT_STEERING std::size_t budget_length(const std::uint8_t* data,
                                       std::size_t size) {
  std::size_t reads = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && ++reads == pass_budget) return i + 1;
  }
  return size;
}

// Point files are named by the input. Reading a terminal or another process's
// pipe could block the run for good, so names of such places are left out.
bool names_special_file(std::string_view input) {
  return input.find("dev/") != std::string_view::npos ||
         input.find("proc/") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  size = budget_length(data, size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (names_special_file(input)) return -1;

  // fmemopen only reads through the buffer in "r" mode; an empty input gets
  // a buffer of its own, as the fuzzer's pointer may then be null.
  char empty = '\0';
  void* buffer =
      size == 0 ? static_cast<void*>(&empty) : const_cast<std::uint8_t*>(data);
  const FileStream in(fmemopen(buffer, size, "r"));
  OutputChecker checker;
  const cookie_io_functions_t io{nullptr, &OutputChecker::write, nullptr,
                                 nullptr};
  FileStream out(fopencookie(&checker, "w", io));
  if (!in || !out) std::abort();

  // A new 1.6 MB state per input would spend most of each run faulting in
  // fresh pages; copying a start state into storage kept across runs does not.
  static const auto start = std::make_unique<const EngineState>();
  static const auto state = std::make_unique<EngineState>();
  *state = *start;
  if (command_loop(*state, in.get(), out.get()) != 0) std::abort();
  out.reset();  // flushes what the loop left in the buffer
  if (!checker.line.empty()) reject("no newline at the end", checker.line);
  return 0;
}
