// Speed of passes that draw several surfaces, with hidden lines beside the
// same passes without.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "base/file_stream.h"
#include "engine/child.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "engine/redraw.h"
#include "protocol/protocol_table.h"
#include "sink.h"

namespace {

// Runs the loop on the lines, drawing into the sink; false when it fails.
bool run_lines(EngineState& state, std::string lines, std::FILE* sink) {
  FileStream in(fmemopen(lines.data(), lines.size(), "r"));
  return in && command_loop(state, in.get(), sink) == 0;
}

// The first surface and its view: the function at the resolution, turned
// so that the surfaces hide one another.
std::string first_surface(const std::string& text, int res) {
  return protocol::group_text(
      'f', {text, "-3.14", "3.14", "-3.14", "3.14", "blue", std::to_string(res),
            "1.0", "30.0", "-1.1", "0.2", "0.6", "302x302+0+0"});
}

std::string further_function(int slot, const std::string& text,
                             const std::string& colour) {
  return protocol::group_text('S', {std::to_string(slot), "function", text, "",
                                    "", "0", "1", "0", "1", "", colour, "1"});
}

// The thread's CPU time in seconds: what the pass costs, not what the
// machine's other work makes it wait.
double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) +
         1e-9 * static_cast<double>(now.tv_nsec);
}

// Two crossing functions at resolution 100, each iteration a rotation pass
// drawn plain and one drawn with hidden lines: the counters are each pass's
// time and how many times the plain one the hidden one takes.
void BM_two_surfaces_hidden_over_plain(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  FileStream sink = open_sink(bench);
  if (!sink) return;
  if (!run_lines(*state,
                 first_surface("sin(x)*cos(y)", 100) +
                     further_function(1, "0.5*x", "red"),
                 sink.get()) ||
      state->further.count != 1) {
    bench.SkipWithError("the surfaces were not set");
    return;
  }
  double plain = 0, hidden = 0;
  for (auto _ : bench) {
    double start = cpu_seconds();
    state->hidden_lines = 0;
    redraw(*state, PassFlags{.reproject = true}, sink.get());
    std::fflush(sink.get());
    const double middle = cpu_seconds();
    state->hidden_lines = 1;
    redraw(*state, PassFlags{.reproject = true}, sink.get());
    std::fflush(sink.get());
    plain += middle - start;
    hidden += cpu_seconds() - middle;
  }
  using benchmark::Counter;
  bench.counters["plain_ms"] = Counter(1e3 * plain, Counter::kAvgIterations);
  bench.counters["hidden_ms"] = Counter(1e3 * hidden, Counter::kAvgIterations);
  bench.counters["hidden/plain"] = plain > 0 ? hidden / plain : 0;
}
BENCHMARK(BM_two_surfaces_hidden_over_plain)->Unit(benchmark::kMillisecond);

// Three surfaces at resolution 50 with hidden lines, turned as a drag turns
// them: one "x" line a pass through the command loop, the angle moving.
void BM_three_surfaces_hidden_drag(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  FileStream sink = open_sink(bench);
  if (!sink) return;
  if (!run_lines(*state,
                 "H1\n" + first_surface("sin(x)*cos(y)", 50) +
                     further_function(1, "0.5*x", "red") +
                     further_function(2, "1-0.1*(x^2+y^2)", "green"),
                 sink.get()) ||
      state->further.count != 2) {
    bench.SkipWithError("the surfaces were not set");
    return;
  }
  double angle = -1.1;
  for (auto _ : bench) {
    angle = angle < 1.1 ? angle + 0.01 : -1.1;
    std::string line = protocol::group_text('x', {std::to_string(angle)});
    if (!run_lines(*state, std::move(line), sink.get())) {
      bench.SkipWithError("the pass failed");
      break;
    }
  }
}
BENCHMARK(BM_three_surfaces_hidden_drag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
