// Speed of each stage of a redraw pass and of a whole resample pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/file_stream.h"
#include "draw/graph.h"
#include "engine/child.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "engine/give_way.h"
#include "engine/redraw.h"
#include "protocol/fixed6.h"
#include "protocol/protocol_table.h"
#include "sink.h"
#include "surface/calc.h"
#include "surface/formula.h"
#include "surface/function.h"
#include "surface/parametric.h"
#include "view/trans.h"
#include "view/view.h"

namespace {

constexpr std::array function_texts = {"xy+s", "x2^y2^+q", "xeye*s",
                                       "x2^y2^+l"};

// The view a pass makes of the state.
View view_of(const EngineState& state) {
  return make_view(state.xrot, state.yrot, state.zrot, state.zoom,
                   state.center_x, state.center_y, state.res);
}

// A state sampled and projected at the given resolution, ready to draw.
std::unique_ptr<EngineState> prepared_state(int res) {
  auto state = std::make_unique<EngineState>();
  state->res = res;
  prepare_formula(state->function_text.data(), state->formula);
  const View view = view_of(*state);
  calculate(state->x_lines, state->y_lines, state->exag, view.grid, state->minx,
            state->maxx, state->miny, state->maxy, state->formula);
  // Sampled here rather than by a pass: the surface is told its size.
  state->first.samples = view.grid.samples();
  transform(state->x_lines, state->x_projected, state->y_lines,
            state->y_projected, view.rotation, view.grid);
  return state;
}

// One evaluation; the point moves so that no two calls are the same.
void BM_f(benchmark::State& bench) {
  const char* text = function_texts[static_cast<std::size_t>(bench.range(0))];
  bench.SetLabel(text);
  double x = -3.14;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(f(x, 0.5 * x, text));
    x = x < 3.14 ? x + 0.0634 : -3.14;
  }
}
BENCHMARK(BM_f)->DenseRange(0, function_texts.size() - 1);

// Times sampling the state's prepared formula over its grid, once an
// iteration.
void time_sampling(benchmark::State& bench, EngineState& state) {
  const GridSize grid = view_of(state).grid;
  for (auto _ : bench) {
    calculate(state.x_lines, state.y_lines, state.exag, grid, state.minx,
              state.maxx, state.miny, state.maxy, state.formula);
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * 2 * state.res * state.res);
}

// Both grids, 2 * res * res evaluations of the default function.
void BM_calculate(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  state->res = static_cast<int>(bench.range(0));
  prepare_formula(state->function_text.data(), state->formula);
  time_sampling(bench, *state);
}
BENCHMARK(BM_calculate)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Each postfix text beside the same function typed infix: sampling at res
// 100 from the infix program must cost no more than from the postfix text.
constexpr std::array postfix_and_infix = {
    "xy+s",   "sin(x+y)",           "x2^y2^+q", "sqrt(x^2+y^2)",
    "xeye*s", "sin(exp(x)*exp(y))", "x2^y2^+l", "ln(x^2 + y^2)",
};

void BM_calculate_text(benchmark::State& bench) {
  const char* text =
      postfix_and_infix[static_cast<std::size_t>(bench.range(0))];
  bench.SetLabel(text);
  auto state = std::make_unique<EngineState>();
  state->res = 100;
  prepare_formula(text, state->formula);
  if (state->formula.error.problem != InfixProblem::none) {
    bench.SkipWithError("the text reads neither way");
    return;
  }
  time_sampling(bench, *state);
}
BENCHMARK(BM_calculate_text)
    ->DenseRange(0, postfix_and_infix.size() - 1)
    ->Unit(benchmark::kMicrosecond);

// The longest sum the engine holds, 2,048 terms in 4,095 bytes, written
// postfix (0), postfix with blanks between the tokens (1; the infix reading
// fails, so it is drawn as postfix with an error) and infix (2), sampled at
// res 100: the cost of a long text per token in each reading.
std::string long_sum(int form) {
  constexpr int terms = 2048;
  const char* next_term = form == 0 ? "x+" : form == 1 ? " x +" : "+x";
  std::string text = "x";
  for (int term = 2; term <= terms; ++term) text += next_term;
  return text;
}

void BM_calculate_long_text(benchmark::State& bench) {
  const std::string text = long_sum(static_cast<int>(bench.range(0)));
  bench.SetLabel(text.substr(0, 9) + "... (" + std::to_string(text.size()) +
                 " bytes)");
  auto state = std::make_unique<EngineState>();
  state->res = 100;
  prepare_formula(text.c_str(), state->formula);
  time_sampling(bench, *state);
}
BENCHMARK(BM_calculate_long_text)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// Reading a text once for a pass: classifying and compiling.
void BM_prepare_formula(benchmark::State& bench) {
  const char* text =
      postfix_and_infix[static_cast<std::size_t>(bench.range(0))];
  bench.SetLabel(text);
  auto formula = std::make_unique<Formula>();
  for (auto _ : bench) {
    prepare_formula(text, *formula);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_prepare_formula)->DenseRange(0, postfix_and_infix.size() - 1);

// A torus of res * res samples, three evaluations each, written once to each
// grid: its texts infix (0) or postfix (1).
constexpr std::array<std::array<const char*, 3>, 2> torus_texts = {{
    {"(2 + cos(v)) * cos(u)", "(2 + cos(v)) * sin(u)", "sin(v)"},
    {"2vc+uc*", "2vc+us*", "vs"},
}};

void BM_sample_parametric(benchmark::State& bench) {
  const auto& texts = torus_texts[static_cast<std::size_t>(bench.range(0))];
  bench.SetLabel(texts[0]);
  auto state = std::make_unique<EngineState>();
  auto surface = std::make_unique<ParametricSurface>();
  prepare_parametric(texts[0], texts[1], texts[2], *surface);
  surface->u = {0.0, 6.28};
  surface->v = {0.0, 6.28};
  const GridSize grid(100);
  for (auto _ : bench) {
    sample_parametric(state->x_lines, state->y_lines, 1.0, grid, *surface);
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * grid.samples() * grid.samples());
}
BENCHMARK(BM_sample_parametric)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_transform(benchmark::State& bench) {
  auto state = prepared_state(static_cast<int>(bench.range(0)));
  const View view = view_of(*state);
  for (auto _ : bench) {
    transform(state->x_lines, state->x_projected, state->y_lines,
              state->y_projected, view.rotation, view.grid);
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * 2 * state->res * state->res);
}
BENCHMARK(BM_transform)->Arg(100)->Unit(benchmark::kMicrosecond);

// The mesh's line items, 2 * res * (res - 1) of them.
void BM_graph(benchmark::State& bench) {
  auto state = prepared_state(static_cast<int>(bench.range(0)));
  const View view = view_of(*state);
  FileStream sink = open_sink(bench);
  if (!sink) return;
  for (auto _ : bench) {
    graph(state->x_projected, state->y_projected, view.canvas, view.grid,
          sink.get(), state->color.data());
  }
  bench.SetItemsProcessed(bench.iterations() * 2 * state->res *
                          (state->res - 1));
}
BENCHMARK(BM_graph)->Arg(100)->Unit(benchmark::kMillisecond);

// The same items coloured by height: the colouring made as a pass makes it.
void BM_graph_by_height(benchmark::State& bench) {
  auto state = prepared_state(static_cast<int>(bench.range(0)));
  const View view = view_of(*state);
  FileStream sink = open_sink(bench);
  if (!sink) return;
  for (auto _ : bench) {
    const HeightColouring colours(state->height_colour_words, state->x_lines,
                                  view.grid, state->exag);
    graph_by_height(state->x_lines, state->x_projected, state->y_lines,
                    state->y_projected, view.canvas, view.grid, colours,
                    sink.get());
  }
  bench.SetItemsProcessed(bench.iterations() * 2 * state->res *
                          (state->res - 1));
}
BENCHMARK(BM_graph_by_height)->Arg(100)->Unit(benchmark::kMillisecond);

// A resample pass as the loop runs it: sample, project, draw surface and axes.
void BM_redraw_resample(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  state->res = static_cast<int>(bench.range(0));
  FileStream sink = open_sink(bench);
  if (!sink) return;
  for (auto _ : bench) {
    redraw(*state, PassFlags{.resample = true}, sink.get());
    std::fflush(sink.get());
  }
}
BENCHMARK(BM_redraw_resample)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The same pass into a real pipe, made as the engine makes the shell's, with
// a reader at the other end. The engine's CPU time counts; time blocked while
// the reader catches up does not.
void BM_redraw_resample_pipe(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  state->res = static_cast<int>(bench.range(0));
  FileStream from_reader;
  FileStream to_reader;
  child(BENCH_DIR "/drain_shell.sh", from_reader, to_reader);
  for (auto _ : bench) {
    redraw(*state, PassFlags{.resample = true}, to_reader.get());
    std::fflush(to_reader.get());
  }
}
BENCHMARK(BM_redraw_resample_pipe)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

// The same pass driven through the real command loop by an "R" line.
void BM_command_loop_resample(benchmark::State& bench) {
  auto state = std::make_unique<EngineState>();
  std::string line = protocol::group_text('R', {"100"});
  FileStream sink = open_sink(bench);
  if (!sink) return;
  for (auto _ : bench) {
    FileStream in(fmemopen(line.data(), line.size(), "r"));
    if (!in) {
      bench.SkipWithError("fmemopen failed");
      break;
    }
    benchmark::DoNotOptimize(command_loop(*state, in.get(), sink.get()));
  }
  if (state->res != 100) bench.SkipWithError("the R line was not applied");
}
BENCHMARK(BM_command_loop_resample)->Unit(benchmark::kMillisecond);

// A rotation pass at 100: project again and draw, no sampling.
void BM_redraw_reproject(benchmark::State& bench) {
  auto state = prepared_state(static_cast<int>(bench.range(0)));
  FileStream sink = open_sink(bench);
  if (!sink) return;
  for (auto _ : bench) {
    redraw(*state, PassFlags{.reproject = true}, sink.get());
    std::fflush(sink.get());
  }
}
BENCHMARK(BM_redraw_reproject)->Arg(100)->Unit(benchmark::kMillisecond);

// Passes with hidden lines or colours by height beside the same passes
// without, at the start-up view and with the waves turned so that they hide
// one another.
enum class Look { plain, hidden, coloured, hidden_coloured };
enum class Angle { start_up, turned };

// asking: each pass asks the cancel that a pass for the shell asks, on a
// pipe where no line ever waits: the cost of being ready to give way.
void redraw_pass(benchmark::State& bench, PassFlags flags, Look look,
                 Angle angle, bool asking = false) {
  auto state = prepared_state(static_cast<int>(bench.range(0)));
  if (angle == Angle::turned) {
    state->xrot = -1.1;
    state->yrot = 0.2;
    state->zrot = 0.6;
  }
  state->hidden_lines =
      look == Look::hidden || look == Look::hidden_coloured ? 1 : 0;
  state->height_colours =
      look == Look::coloured || look == Look::hidden_coloured ? 1 : 0;
  FileStream sink = open_sink(bench);
  if (!sink) return;
  std::array<int, 2> upstream{-1, -1};
  if (asking && pipe(upstream.data()) != 0) {
    bench.SkipWithError("no pipe");
    return;
  }
  for (auto _ : bench) {
    PassCancel cancel =
        asking ? give_way_cancel(upstream[0], sink.get(), GiveWayTiming{})
               : PassCancel{};
    redraw(*state, flags, sink.get(), asking ? &cancel : nullptr);
    std::fflush(sink.get());
  }
  for (int end : upstream) {
    if (end >= 0) close(end);
  }
}

void BM_redraw_reproject_turned(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::plain, Angle::turned);
}
void BM_redraw_reproject_hidden(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::hidden, Angle::start_up);
}
void BM_redraw_reproject_hidden_turned(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::hidden, Angle::turned);
}
void BM_redraw_reproject_hidden_turned_asking(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::hidden, Angle::turned, true);
}
void BM_redraw_resample_turned(benchmark::State& bench) {
  redraw_pass(bench, {.resample = true}, Look::plain, Angle::turned);
}
void BM_redraw_resample_hidden(benchmark::State& bench) {
  redraw_pass(bench, {.resample = true}, Look::hidden, Angle::start_up);
}
void BM_redraw_resample_hidden_turned(benchmark::State& bench) {
  redraw_pass(bench, {.resample = true}, Look::hidden, Angle::turned);
}
void BM_redraw_reproject_coloured(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::coloured, Angle::start_up);
}
void BM_redraw_resample_coloured(benchmark::State& bench) {
  redraw_pass(bench, {.resample = true}, Look::coloured, Angle::start_up);
}
void BM_redraw_reproject_hidden_coloured(benchmark::State& bench) {
  redraw_pass(bench, {.reproject = true}, Look::hidden_coloured,
              Angle::start_up);
}
BENCHMARK(BM_redraw_reproject_turned)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_reproject_coloured)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_resample_coloured)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_reproject_hidden_coloured)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_reproject_hidden)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_reproject_hidden_turned)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_reproject_hidden_turned_asking)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_resample_turned)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_resample_hidden)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redraw_resample_hidden_turned)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

// The canvas coordinates of a resolution-100 mesh as the surface is drawn,
// then values written by hand into a point file: short decimals such as
// -12.5 and six-decimal ones such as 150.123456, over 0 to 600 and a little
// beyond on both sides.
const std::vector<double>& canvas_coordinates() {
  static const std::vector<double> values = [] {
    std::vector<double> all;
    const auto state = prepared_state(100);
    for (const auto& row : state->x_projected) {
      for (const PlanePoint& point : row) {
        all.push_back(state->center_x + state->zoom * point.u);
        all.push_back(state->center_y - state->zoom * point.v);
      }
    }
    std::mt19937_64 random(600);
    std::uniform_int_distribution<int> halves(-200, 1400);
    std::uniform_int_distribution<int> millionths(-50'000'000, 650'000'000);
    for (int i = 0; i < 5000; ++i) {
      all.push_back(halves(random) / 2.0);
      all.push_back(millionths(random) / 1e6);
    }
    return all;
  }();
  return values;
}

// Formats every coordinate once per iteration with `format`.
template <typename Format>
void format_coordinates(benchmark::State& bench, Format format) {
  const std::vector<double>& values = canvas_coordinates();
  char text[max_fixed6_length + 1];  // snprintf adds a NUL
  for (auto _ : bench) {
    for (double value : values) {
      benchmark::DoNotOptimize(format(text, value));
      benchmark::ClobberMemory();
    }
  }
  bench.SetItemsProcessed(bench.iterations() *
                          static_cast<std::int64_t>(values.size()));
}

void BM_format_fixed6(benchmark::State& bench) {
  format_coordinates(bench, format_fixed6);
}
BENCHMARK(BM_format_fixed6)->Unit(benchmark::kMicrosecond);

// The library's conversion, which the same text can also come from.
void BM_to_chars_fixed6(benchmark::State& bench) {
  format_coordinates(bench, [](char* out, double value) {
    return std::to_chars(out, out + max_fixed6_length, value,
                         std::chars_format::fixed, 6)
        .ptr;
  });
}
BENCHMARK(BM_to_chars_fixed6)->Unit(benchmark::kMicrosecond);

// printf's own text, which both must match.
void BM_snprintf_fixed6(benchmark::State& bench) {
  format_coordinates(bench, [](char* out, double value) {
    return std::snprintf(out, max_fixed6_length + 1, "%lf", value);
  });
}
BENCHMARK(BM_snprintf_fixed6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
