// Drives the list of further surfaces through the command loop with groups
// made from the fuzzer's bytes: "S" groups of every kind with texts, ranges,
// data files, colours and slots good and bad, "X" and "M" groups, and the
// switches and turns that change how the surfaces are drawn (hidden lines,
// resolution, colours by height, the first surface off and on). After every
// command: the loop succeeded, the list holds at most seven surfaces, each
// slot in use holds one and no other does, every line written reads back
// (the list's call as eleven escaped values a surface, the rest through the
// engine's one downstream reader).
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_stream.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "engine/surface_list.h"
#include "not_steering.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "scratch_file.h"

namespace {

[[noreturn]] NOT_STEERING void fail(const char* why, std::string_view line) {
  std::fprintf(stderr, "%s: %.*s\n", why, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

// How many double-quoted values an escaped list holds: each opens and
// closes with a quote that no backslash escapes.
NOT_STEERING long quoted_values(std::string_view word) {
  long quotes = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\\') {
      ++i;
    } else if (word[i] == '"') {
      ++quotes;
    }
  }
  return quotes / 2;
}

// What one command wrote: every line checked, the values of the last list
// call kept.
struct Output {
  std::string text;
  std::size_t lines = 0;
  long list_values = -1;  // none written

  NOT_STEERING void check() {
    std::string_view rest(text);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      const std::string_view line = rest.substr(0, end);
      ++lines;
      const auto read = read_downstream_line(line);
      if (!read) fail("bad output line", line);
      if (read->kind == DownstreamKind::surfaces_call) {
        list_values = quoted_values(read->word);
      }
    }
    if (!rest.empty()) fail("no newline at the end", rest);
  }
};

// Runs the loop on one command's lines and checks what it wrote.
NOT_STEERING Output run(EngineState& state, std::string input) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FileStream out(open_memstream(&buffer, &size));
  FileStream in(fmemopen(input.data(), input.size(), "r"));
  if (!in || !out) std::abort();
  if (command_loop(state, in.get(), out.get()) != 0) fail("loop failed", input);
  out.reset();
  Output output{std::string(buffer, size)};
  std::free(buffer);
  output.check();
  return output;
}

NOT_STEERING void check_list(const FurtherSurfaces& list) {
  if (list.count < 0 || list.count > further_surfaces_most) {
    fail("list out of bounds", std::to_string(list.count));
  }
  for (int k = 0; k < further_surfaces_most; ++k) {
    if ((list.slots[static_cast<std::size_t>(k)] != nullptr) !=
        (k < list.count)) {
      fail("slot in use wrongly", std::to_string(k));
    }
  }
}

// Texts of every sort: good ones of each kind, ones that read neither way,
// and empty.
constexpr std::array<const char*, 10> texts{
    "x", "sin(x)*cos(y)", "xy+s",  "1/(x-y)",    "sqrt(-1)", "x+*",
    "",  "ln(0)",         "0.5*x", "exp(1000*x)"};
// Texts in u and v, good ones mostly: a parametric surface needs three.
constexpr std::array<const char*, 8> uv_texts{"(2+cos(v))*cos(u)",
                                              "(2+cos(v))*sin(u)",
                                              "sin(v)",
                                              "u*v",
                                              "u^v",
                                              "u",
                                              "1/(u-v)",
                                              "x"};
constexpr std::array<const char*, 7> kinds{
    "function", "function", "parametric", "parametric", "data", "cone", ""};
constexpr std::array<const char*, 9> numbers{
    "0", "1", "6.283185307179586", "-3", "nan", "inf", "1e308", "-1e-308", "x"};
// Good ones mostly, so that surfaces are added.
constexpr std::array<const char*, 8> colours{
    "red", "#00ff00", "green", "orange", "brown", "nocolour", "", "a\"b[c]"};

std::string pick(FuzzedDataProvider& bytes, const auto& table) {
  return table[bytes.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)];
}

// A text from the table, or the fuzzer's own on one line: a line break
// would start a command of its own, which might save a file anywhere.
std::string text(FuzzedDataProvider& bytes, bool in_u_and_v = false) {
  if (bytes.ConsumeIntegralInRange<int>(0, 3) != 0) {
    return in_u_and_v ? pick(bytes, uv_texts) : pick(bytes, texts);
  }
  std::string own = bytes.ConsumeRandomLengthString(48);
  std::erase(own, '\n');
  return own;
}

std::string number(FuzzedDataProvider& bytes) {
  if (bytes.ConsumeBool()) return pick(bytes, numbers);
  return std::to_string(bytes.ConsumeFloatingPoint<double>());
}

// Mostly a slot the list has or the one after its last, so that surfaces
// are added; else any, good or bad.
std::string slot(FuzzedDataProvider& bytes, int count) {
  if (bytes.ConsumeIntegralInRange<int>(0, 3) != 0) {
    return std::to_string(bytes.ConsumeIntegralInRange<int>(1, count + 1));
  }
  return std::to_string(bytes.ConsumeIntegralInRange<int>(-1, 9));
}

// A data grid of a few rows and columns of the fuzzer's values, some of them
// not finite, now and then with a ragged row or a row or column too few.
std::string grid_text(FuzzedDataProvider& bytes) {
  const int rows = bytes.ConsumeIntegralInRange<int>(1, 12) + 1;
  const int columns = bytes.ConsumeIntegralInRange<int>(1, 12) + 1;
  std::string text;
  for (int r = 0; r < rows; ++r) {
    const int in_row =
        bytes.ConsumeIntegralInRange<int>(0, 15) == 0 ? columns + 1 : columns;
    for (int c = 0; c < in_row; ++c) {
      text += bytes.ConsumeIntegralInRange<int>(0, 20) == 0
                  ? "nan"
                  : std::to_string(bytes.ConsumeFloatingPointInRange<double>(
                        -100.0, 100.0));
      text += c + 1 < in_row ? " " : "\n";
    }
  }
  return text;
}

// One command made from the bytes, with its lines.
std::string command(FuzzedDataProvider& bytes, const char* grid_path,
                    int count) {
  switch (bytes.ConsumeIntegralInRange<int>(0, 12)) {
    case 0:
    case 1:
    case 2: {
      std::string file = bytes.ConsumeIntegralInRange<int>(0, 7) != 0
                             ? grid_path
                             : "no such grid";
      if (bytes.ConsumeIntegralInRange<int>(0, 30) == 0) {
        file.assign(5000, 'g');  // too long to hold
      }
      const std::string kind = pick(bytes, kinds);
      const bool uv = kind == "parametric";
      return protocol::group_text(
          'S', {slot(bytes, count), kind, text(bytes, uv), text(bytes, uv),
                text(bytes, uv), number(bytes), number(bytes), number(bytes),
                number(bytes), file, pick(bytes, colours),
                bytes.ConsumeBool() ? "1" : pick(bytes, numbers)});
    }
    case 3:
      return protocol::group_text('X', {slot(bytes, count)});
    case 4:
      return protocol::group_text('M', {slot(bytes, count)});
    case 5:
      return bytes.ConsumeBool() ? "H1\n" : "H0\n";
    case 6:
      // Mostly small, so that a run stays quick; now and then the most.
      return "R" +
             std::to_string(bytes.ConsumeIntegralInRange<int>(0, 15) == 0
                                ? bytes.ConsumeIntegralInRange<int>(-5, 120)
                                : bytes.ConsumeIntegralInRange<int>(0, 24)) +
             "\n";
    case 7:
      return std::string(1, "xyz"[bytes.ConsumeIntegralInRange<int>(0, 2)]) +
             number(bytes) + "\n";
    case 8:
      return bytes.ConsumeBool() ? "g\n" : "t\n";
    case 9:
      return bytes.ConsumeBool() ? "C1\n" : "C0\n";
    case 10:
      return "E" + number(bytes) + "\n";
    case 11:
      return bytes.ConsumeBool() ? "N1\n" : "b\n";
    default:
      return protocol::group_text(
          'f', {text(bytes), "-3.14", "3.14", "-3.14", "3.14", "blue", "12",
                "3.0", "30.0", "-1.1", "0.2", "0.6", "302x302+0+0"});
  }
}

// Commands one input runs at most, and output lines after which it stops:
// a pass of eight surfaces at the highest resolution writes 160,000.
constexpr int command_budget = 24;
constexpr std::size_t output_budget = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ScratchFile grid_file("fuzz_surface_groups");
  // A new 4 MB state per input would spend most of each run faulting in
  // fresh pages; starting over in storage kept across runs does
  // not, and the pass stream's buffer stays made.
  static const auto state = std::make_unique<EngineState>();
  start_over(*state);
  state->res = 12;

  FuzzedDataProvider bytes(data, size);
  const std::string grid = grid_text(bytes);
  grid_file.rewrite(reinterpret_cast<const std::uint8_t*>(grid.data()),
                    grid.size());
  std::size_t lines = 0;
  for (int k = 0; k < command_budget && bytes.remaining_bytes() > 0 &&
                  lines < output_budget;
       ++k) {
    const std::string input =
        command(bytes, grid_file.path(), state->further.count);
    const Output output = run(*state, input);
    lines += output.lines;
    check_list(state->further);
    // Every change of the list is answered with the list as it now stands.
    const char letter = input[0];
    if (letter == 'S' || letter == 'X' || letter == 'M') {
      if (output.list_values != static_cast<long>(11 * state->further.count)) {
        fail("the list call does not match the list", input);
      }
    }
  }
  // What the input made goes with it: an input that leaves more blocks
  // made than freed is run a second time, to look for a leak.
  state->further = {};
  return 0;
}
