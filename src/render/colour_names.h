// The colour words that the canvas takes, read as the canvas reads them on
// a 24-bit screen: X11 names (any case; blanks only where the name has
// them), "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb" and
// "rgb:r/g/b" with one to four hex digits a part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// What became of reading a colour word.
enum class ColourRead : std::uint8_t {
  ok,
  unknown_name,  // no name of the table, as the canvas says of such a word
  invalid_hex,   // begins with '#' but has no form that the canvas takes
};

// Reads word (as the canvas receives it: no Tcl escapes) into colour; colour
// is unchanged unless the result is ok.
ColourRead read_colour(std::string_view word, Rgb& colour);

// The canvas's own words for a refused colour: unknown color name "WORD" or
// invalid color name "WORD".
std::string colour_message(ColourRead result, std::string_view word);
