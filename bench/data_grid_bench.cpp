// Speed of reading a data grid file of the largest size, 1000 x 1000 values,
// written once in a scratch folder: with six decimals, and with all 17
// significant digits of a double.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/file_stream.h"
#include "surface/data_grid.h"

namespace {

// A scratch folder, removed with everything in it when the program ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "data-grid-bench.XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the largest grid of a smooth surface with the given format; empty
// when it cannot.
std::string write_grid(const ScratchFolder& folder, const char* name,
                       const char* format) {
  const std::string path = (folder.path() / name).string();
  const FileStream file(std::fopen(path.c_str(), "w"));
  if (folder.path().empty() || !file) return {};
  std::fprintf(file.get(), "# %d x %d heights\n", data_grid_most,
               data_grid_most);
  for (int j = 0; j < data_grid_most; ++j) {
    for (int k = 0; k < data_grid_most; ++k) {
      const double x = -3 + 6.0 * k / (data_grid_most - 1);
      const double y = -3 + 6.0 * j / (data_grid_most - 1);
      std::fprintf(file.get(), format, std::sin(x * y) * std::exp(-0.1 * y));
      std::fputc(k + 1 < data_grid_most ? ' ' : '\n', file.get());
    }
  }
  return std::fflush(file.get()) == 0 ? path : std::string();
}

void BM_read_data_grid(benchmark::State& state) {
  static const ScratchFolder folder;
  static const std::array<std::string, 2> paths = {
      write_grid(folder, "six_decimals.grid", "%.6f"),
      write_grid(folder, "all_digits.grid", "%.17g")};
  const std::string& path = paths[static_cast<std::size_t>(state.range(0))];
  if (path.empty()) {
    state.SkipWithError("cannot write the grid file");
    return;
  }
  const auto grid = std::make_unique<DataGrid>();
  const auto scratch = std::make_unique<DataGridScratch>();
  std::array<char, data_grid_message_capacity> message{};
  for (auto _ : state) {
    if (read_data_grid(path.c_str(), *grid, *scratch, message) != 0) {
      state.SkipWithError(message.data());
      return;
    }
    benchmark::DoNotOptimize(grid->values.data());
  }
  state.SetBytesProcessed(
      state.iterations() *
      static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_read_data_grid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
