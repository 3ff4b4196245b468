// Runs the command loop on an arbitrary upstream byte stream. Every line the
// loop writes must read back through the engine's one downstream reader as
// one of its shapes: a canvas clear, a line or rectangle item with four
// fixed-point numbers and an escaped colour word, a text item (an axis's
// number or name), an error window call with an escaped message, or an
// opened view's settings, or the list of further surfaces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_stream.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "not_steering.h"
#include "protocol/item_line.h"
#include "surface/geometry.h"

namespace {

// The checker's own branches are not the engine's: left out of the coverage
// that steers the fuzzer, they neither mislead it nor slow every run down.

NOT_STEERING void check_line(std::string_view line) {
  if (!read_downstream_line(line)) {
    std::fprintf(stderr, "bad output line: %.*s\n",
                 static_cast<int>(line.size()), line.data());
    std::abort();
  }
}

// Collects the loop's output into lines and checks each when it is complete.
struct OutputChecker {
  std::string line;
  std::size_t lines = 0;  // complete lines so far

  NOT_STEERING static ssize_t write(void* cookie, const char* bytes,
                                    std::size_t size) {
    auto& self = *static_cast<OutputChecker*>(cookie);
    std::string_view rest(bytes, size);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      ++self.lines;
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

// A pass at the highest resolution writes about two lines a mesh cell
// (grid_side is smaller in the fuzz build, see CMakeLists.txt), and with
// hidden lines or colours by height is the dearest: the input ends for the
// loop once it has written this many lines, as the engine's input ends when
// its shell goes. That is two such passes: one to set the highest
// resolution, one more for any command after it. So every command still
// meets every state: an input that brings in the other settings first, at
// a lower resolution, reaches what a longer one at the highest resolution
// would, without its third and later big passes.
constexpr std::size_t output_budget = std::size_t{4} * grid_side * grid_side;

// The input as the loop reads it: the input's bytes until the loop has
// written output_budget lines, then its end.
struct BudgetedInput {
  std::string_view rest;
  const OutputChecker* output;

  NOT_STEERING static ssize_t read(void* cookie, char* buffer,
                                   std::size_t size) {
    auto& self = *static_cast<BudgetedInput*>(cookie);
    if (self.output->lines >= output_budget) return 0;
    const std::size_t n = std::min(size, self.rest.size());
    std::memcpy(buffer, self.rest.data(), n);
    self.rest.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
};

// The length of the input's first lines, each of which the loop reads whole.
NOT_STEERING std::size_t budget_length(const std::uint8_t* data,
                                       std::size_t size) {
  std::size_t reads = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && ++reads == pass_budget) return i + 1;
  }
  return size;
}

// Point and view files are named by the input. Reading a terminal or another
// process's pipe could block the run for good, so names of such places are
// left out; and a view is saved only into the run's own folder (a "W" line
// without a slash), never over a file elsewhere.
bool names_special_file(std::string_view input) {
  if (input.find("dev/") != std::string_view::npos ||
      input.find("proc/") != std::string_view::npos) {
    return true;
  }
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    const std::string_view line = input.substr(at, end - at);
    if (line.starts_with('W') && line.find('/') != std::string_view::npos) {
      return true;
    }
    at = end + 1;
  }
  return false;
}

// A line beginning with "P" may ask for the picture to be saved under a
// name from the input, anywhere: such inputs are left out, so that the
// fuzzer writes no files (the saves have tests of their own).
bool may_save(std::string_view input) {
  return input.starts_with('P') || input.find("\nP") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  size = budget_length(data, size);
  const std::string_view input_view(
      size == 0 ? "" : reinterpret_cast<const char*>(data), size);
  if (names_special_file(input_view) || may_save(input_view)) return -1;

  OutputChecker checker;
  const cookie_io_functions_t io{nullptr, &OutputChecker::write, nullptr,
                                 nullptr};
  FileStream out(fopencookie(&checker, "w", io));
  BudgetedInput input{input_view, &checker};
  const cookie_io_functions_t input_io{&BudgetedInput::read, nullptr, nullptr,
                                       nullptr};
  const FileStream in(fopencookie(&input, "r", input_io));
  if (!in || !out) std::abort();
  // Unbuffered, the budget is looked at before every byte the loop reads,
  // so no line read ahead slips past it.
  std::setvbuf(in.get(), nullptr, _IONBF, 0);

  // A new 1.6 MB state per input would spend most of each run faulting in
  // fresh pages; starting over in storage kept across runs does not.
  static const auto state = std::make_unique<EngineState>();
  start_over(*state);
  if (command_loop(*state, in.get(), out.get()) != 0) std::abort();
  out.reset();  // flushes what the loop left in the buffer
  if (!checker.line.empty()) {
    std::fprintf(stderr, "no newline at the end: %s\n", checker.line.c_str());
    std::abort();
  }
  return 0;
}
