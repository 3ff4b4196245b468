// Where the benchmarks' passes draw: /dev/null, through the buffer that the
// engine writes into the shell with.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/file_stream.h"
#include "engine/child.h"

inline FileStream open_sink(benchmark::State& bench) {
  FileStream sink(std::fopen("/dev/null", "w"));
  if (sink) {
    give_write_buffer(sink);
  } else {
    bench.SkipWithError("cannot open /dev/null");
  }
  return sink;
}
