// Runs the command loop on a text and keeps what it wrote, through real
// streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "command_loop.h"
#include "engine_state.h"

struct LoopRun {
  std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
  std::string output;
  int status = -1;

  // Feeds input to the loop as the shell's output would be.
  void run(const std::string& input) {
    std::FILE* in =
        fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    status = command_loop(*state, in, out);
    std::fclose(out);
    std::fclose(in);
    output.assign(buffer, size);
    std::free(buffer);
  }

  // The written lines, without their newlines.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < output.size()) {
      std::size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      result.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    return result;
  }

  // The lines of each pass, split at the canvas clears that open them.
  std::vector<std::vector<std::string>> passes() const {
    std::vector<std::vector<std::string>> result;
    for (const std::string& line : lines()) {
      if (line == ".canvas delete all") result.emplace_back();
      if (!result.empty()) result.back().push_back(line);
    }
    return result;
  }
};

// The full update the interface sends at start-up, for a window of 302x302.
inline const std::string startup_update =
    "a\nG\nfxy+s\nl-3.14\nm3.14\nn-3.14\no3.14\ncblue\n10\n3.0\n30.0\n"
    "0.392\n0.196\n0.196\n302x302+0+0\n";
