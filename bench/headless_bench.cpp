// The whole headless run, as a user starts it: vistrel3d --output with a
// view of res 100, hidden lines and colour by height, 800x800, to PNG (and
// SVG and PDF for comparison): start, read the view, sample, hide, render,
// write the file, exit. Each iteration spawns the program and waits for it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const view_text =
    "# Vistrel-3D view\nfunction sin(x)*cos(y)\nminx -3.14\nmaxx 3.14\n"
    "miny -3.14\nmaxy 3.14\nxrot 0.392\nyrot 0.196\nzrot 0.196\nzoom 80\n"
    "canvas 800x800\nresolution 100\nexaggeration 3\ncolour blue\n"
    "background black\npoint_colour red\nline_colour grey\nsurface 1\n"
    "axes 1\npoints 0\nhidden_lines 1\nnumbers 0\ncolour_by_height 1\n"
    "point_file \n";

// The scratch folder and its view, made once.
const std::string& scratch() {
  static const std::string folder = [] {
    std::string name = "/tmp/vistrel-bench-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    std::ofstream(name + "/wave.view") << view_text;
    return name;
  }();
  return folder;
}

void headless_run(benchmark::State& bench, const char* extension) {
  const std::string view = scratch() + "/wave.view";
  const std::string out = scratch() + "/wave" + extension;
  std::vector<std::string> args{VISTREL_BINARY, "--output", out, view};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : bench) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) !=
        0) {
      bench.SkipWithError("cannot start vistrel3d");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      bench.SkipWithError("vistrel3d --output failed");
      return;
    }
  }
}

void BM_HeadlessPng(benchmark::State& bench) { headless_run(bench, ".png"); }
void BM_HeadlessSvg(benchmark::State& bench) { headless_run(bench, ".svg"); }
void BM_HeadlessPdf(benchmark::State& bench) { headless_run(bench, ".pdf"); }

BENCHMARK(BM_HeadlessPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessSvg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
