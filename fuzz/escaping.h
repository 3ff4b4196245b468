// Checks shared by the fuzz targets on text escaped for the shell.
#pragma once

#include <string_view>

// Kept out of the fuzzer's coverage, so that checking does not steer it.
#define NOT_STEERING __attribute__((no_sanitize("coverage")))

// What the engine escapes in every text it hands to the shell.
inline constexpr std::string_view tcl_specials = "\\\"$[]{};";

// True when every character of specials in text has a backslash before it
// and every backslash escapes one of them.
NOT_STEERING inline bool escaped(std::string_view text,
                                 std::string_view specials) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (i + 1 == text.size() ||
          specials.find(text[i + 1]) == std::string_view::npos) {
        return false;
      }
      ++i;
    } else if (specials.find(text[i]) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}
