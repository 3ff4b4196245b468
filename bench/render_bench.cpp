// Speed of the renderer: the items of a resolution-100 pass with hidden
// lines and colours by height, on a canvas of 800x800, drawn into each
// format's bytes (thrown away: the disk is not measured).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "base/file_stream.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "protocol/protocol_table.h"
#include "render/picture_file.h"

namespace {

// The lines of one such pass, as the engine keeps them for a save.
const std::string& pass_items() {
  static const std::string items = [] {
    auto state = std::make_unique<EngineState>();
    std::string lines =
        protocol::group_text('a', {}) + protocol::group_text('G', {}) +
        protocol::group_text(
            'f', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "blue", "100",
                  "3.0", "100.0", "0.392", "0.196", "0.196", "800x800+0+0"}) +
        "H1\nN1\nC1\n";
    FileStream in(fmemopen(lines.data(), lines.size(), "r"));
    FileStream out(std::fopen("/dev/null", "w"));
    command_loop(*state, in.get(), out.get());
    return state->picture;
  }();
  return items;
}

bool count_bytes(void* context, const unsigned char*, unsigned int size,
                 std::string&) {
  *static_cast<std::size_t*>(context) += size;
  return true;
}

void render(benchmark::State& bench, PictureFormat format) {
  const std::string& items = pass_items();
  const Picture picture{items, 800, 800, "black"};
  std::size_t bytes = 0;
  std::string reason;
  for (auto _ : bench) {
    bytes = 0;
    if (!render_picture(picture, format, DrawStyle{}, count_bytes, &bytes,
                        reason)) {
      bench.SkipWithError(reason.c_str());
      break;
    }
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.counters["lines"] =
      static_cast<double>(std::count(items.begin(), items.end(), '\n'));
}

void BM_render_png(benchmark::State& bench) {
  render(bench, PictureFormat::png);
}
void BM_render_svg(benchmark::State& bench) {
  render(bench, PictureFormat::svg);
}
void BM_render_pdf(benchmark::State& bench) {
  render(bench, PictureFormat::pdf);
}
void BM_render_eps(benchmark::State& bench) {
  render(bench, PictureFormat::eps);
}
BENCHMARK(BM_render_png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_render_svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_render_pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_render_eps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
