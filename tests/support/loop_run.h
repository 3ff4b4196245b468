// Runs the command loop on a text and keeps what it wrote, through real
// streams.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "protocol/protocol_table.h"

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
      if (line == protocol::clear_line) result.emplace_back();
      if (!result.empty()) result.back().push_back(line);
    }
    return result;
  }
};

// The first `count` lines of a group, each with its newline: a group that
// the input cuts short.
inline std::string group_start(char letter,
                               const std::vector<std::string>& values,
                               std::size_t count) {
  std::string text;
  const std::vector<std::string> lines = protocol::group(letter, values);
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
    text += lines[i] + "\n";
  }
  return text;
}

// The full update the interface sends at start-up, for a window of 302x302.
inline const std::string startup_update =
    protocol::group_text('a', {}) + protocol::group_text('G', {}) +
    protocol::group_text(
        'f', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "blue", "10", "3.0",
              "30.0", "0.392", "0.196", "0.196", "302x302+0+0"});
