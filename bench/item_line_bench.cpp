// Speed of the native shell's reading of a redraw: the item line parser
// alone, and the parser with the command splitter and the segment chainer,
// on the 19,800 mesh lines of a resolution 100 pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_splitter.h"
#include "protocol/item_line.h"
#include "segment_chainer.h"

namespace {

// A pass as the engine writes it: the clear, then the mesh of sin(x + y)
// turned and projected onto a 300 x 300 canvas, rows of both grids
// interleaved.
std::string resolution_100_pass() {
  constexpr int n = 100;
  auto point = [](double x, double y) {
    const double z = std::sin(x + y);
    return std::array<double, 2>{150 + 30 * (x * 0.98 - y * 0.19),
                                 150 - 30 * (z * 0.92 + y * 0.37 + x * 0.1)};
  };
  auto at = [](int k) { return -3.14 + 6.28 * k / (n - 1); };
  std::string text = ".canvas delete all\n";
  char line[160];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const auto a = point(at(j), at(i));
      const auto b = point(at(j + 1), at(i));
      const auto c = point(at(i), at(j));
      const auto d = point(at(i), at(j + 1));
      std::snprintf(line, sizeof line,
                    ".canvas create line %lf %lf %lf %lf -fill blue\n"
                    ".canvas create line %lf %lf %lf %lf -fill blue\n",
                    a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]);
      text += line;
    }
  }
  return text;
}

const std::string& pass() {
  static const std::string text = resolution_100_pass();
  return text;
}

class NullSink : public ItemSink {
 public:
  void line(std::string_view, std::span<const double> points) override {
    benchmark::DoNotOptimize(points.data());
  }
  void rectangle(std::string_view, const std::array<double, 4>& c) override {
    benchmark::DoNotOptimize(c.data());
  }
  void segments(std::span<const double> coords,
                std::span<const ColourRun> runs) override {
    benchmark::DoNotOptimize(coords.data());
    benchmark::DoNotOptimize(runs.data());
  }
};

void BM_parse_item_lines(benchmark::State& bench) {
  const std::string_view text = pass();
  for (auto _ : bench) {
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      auto item = parse_item_line(rest.substr(0, end));
      benchmark::DoNotOptimize(item);
      rest.remove_prefix(end + 1);
    }
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_parse_item_lines);

// What the shell does with a pass before Tk: split it into commands, drop
// nothing (one clear), and join the segments into rows.
void BM_split_and_chain(benchmark::State& bench) {
  const std::string& text = pass();
  CommandSplitter splitter;
  std::vector<Command> commands;
  NullSink sink;
  SegmentChainer chainer(sink);
  for (auto _ : bench) {
    commands.clear();
    splitter.split(text, commands);
    drop_hidden_items(commands);
    for (const Command& command : commands) {
      if (command.kind == Command::Kind::item) chainer.add(command.item);
    }
    chainer.flush();
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_split_and_chain);

}  // namespace
BENCHMARK_MAIN();
