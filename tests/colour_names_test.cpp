/*
 * Checks read_colour, which turns a colour word into 8-bit red, green and blue, and
 * colour_message, which words a refusal the way Tk does. Fixed tables of accepted and refused
 * words come first, then a pass over every name in colour_table. Last, Tk itself is run through
 * wish on a private X server as the reference for every table name and several other words.
 */
#include "render/colour_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "render/colour_table.h"
#include "support/display.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// An accepted word and the 8-bit colour expected for it.
struct Good {
  const char* word;
  Rgb colour;
};

// Values as the canvas shows them on a 24-bit screen (winfo rgb, top byte).
TEST(ColourNames, WordsTheCanvasTakes) {
  // Hex forms split their 3, 6, 9 or 12 digits evenly among the channels and keep each channel's
  // top byte: "#123456789" gives 0x12, 0x45, 0x78. "#123" repeats each digit, giving 0x11, 0x22,
  // 0x33. In the rgb: rows, a one-digit field is repeated ("8" gives 0x88), and longer fields give
  // their first two digits ("800" gives 0x80).
  const Good rows[] = {
      {"red", {255, 0, 0}},
      {"RED", {255, 0, 0}},
      {"black", {0, 0, 0}},
      {"light blue", {173, 216, 230}},
      {"LightBlue", {173, 216, 230}},
      {"LIGHT BLUE", {173, 216, 230}},
      {"navy Blue", {0, 0, 128}},
      {"gray50", {127, 127, 127}},
      // Tk gives these four their web values, not the X11 ones.
      {"gray", {128, 128, 128}},
      {"Green", {0, 128, 0}},
      {"x11 gray", {190, 190, 190}},
      {"crimson", {220, 20, 60}},
      {"grey50", {127, 127, 127}},
      {"dark slate gray", {47, 79, 79}},
      {"white", {255, 255, 255}},
      {"#f00", {255, 0, 0}},
      {"#123", {0x11, 0x22, 0x33}},
      {"#FfF", {255, 255, 255}},
      {"#808080", {128, 128, 128}},
      {"#123456789", {0x12, 0x45, 0x78}},
      {"#801802803", {0x80, 0x80, 0x80}},
      {"#123456789abc", {0x12, 0x56, 0x9a}},
      {"rgb:f/0/0", {255, 0, 0}},
      {"RGB:1/22/333", {0x11, 0x22, 0x33}},
      {"rgb:8/80/800", {0x88, 0x80, 0x80}},
      {"rgb:ffff/8000/0", {255, 128, 0}},
  };
  for (const Good& row : rows) {
    SCOPED_TRACE(row.word);
    // Starting from {1, 2, 3} shows that a success overwrites all three channels.
    Rgb colour{1, 2, 3};
    EXPECT_EQ(read_colour(row.word, colour), ColourRead::ok);
    EXPECT_EQ(colour, row.colour);
  }
}

// A refused word and Tk's message for it.
struct Bad {
  const char* word;
  const char* message;
};

TEST(ColourNames, WordsTheCanvasRefusesWithItsMessage) {
  // Words starting with "#" are called invalid, and all others unknown. Refused here are hex
  // lengths other than 3, 6, 9 or 12 digits, and blanks or signs among the digits. Also refused
  // are rgb: forms without exactly three fields, a five-digit field, non-hex digits, and names
  // with doubled, leading or trailing blanks.
  const Bad rows[] = {
      {"nosuch", "unknown color name \"nosuch\""},
      {"", "unknown color name \"\""},
      {"light  blue", "unknown color name \"light  blue\""},
      {"lightBlue ", "unknown color name \"lightBlue \""},
      {" red", "unknown color name \" red\""},
      {"grey 50", "unknown color name \"grey 50\""},
      {"DebianRed", "unknown color name \"DebianRed\""},
      {"averyveryverylongcolournamethatisnone",
       "unknown color name \"averyveryverylongcolournamethatisnone\""},
      {"rgb:", "unknown color name \"rgb:\""},
      {"rgb:1/2", "unknown color name \"rgb:1/2\""},
      {"rgb:1/2/3/4", "unknown color name \"rgb:1/2/3/4\""},
      {"rgb:12345/0/0", "unknown color name \"rgb:12345/0/0\""},
      {"rgb:g/0/0", "unknown color name \"rgb:g/0/0\""},
      {"#", "invalid color name \"#\""},
      {"#12", "invalid color name \"#12\""},
      {"#8001", "invalid color name \"#8001\""},
      {"#12345", "invalid color name \"#12345\""},
      {"#12 34 5", "invalid color name \"#12 34 5\""},
      {"#+1+2+3", "invalid color name \"#+1+2+3\""},
      {"#1234567890abc", "invalid color name \"#1234567890abc\""},
      {"#ggg", "invalid color name \"#ggg\""},
  };
  for (const Bad& row : rows) {
    SCOPED_TRACE(row.word);
    Rgb colour{1, 2, 3};
    const ColourRead result = read_colour(row.word, colour);
    EXPECT_NE(result, ColourRead::ok);
    EXPECT_EQ(colour_message(result, row.word), row.message);
    // A refusal leaves the colour as it was.
    EXPECT_EQ(colour, (Rgb{1, 2, 3}));
  }
}

// The table is sorted for its search, and every name is found as it
// stands and in upper case.
TEST(ColourNames, EveryNameOfTheTableIsFound) {
  // Guards against an empty or cut-short table, which would let the loop below pass without
  // checking anything.
  EXPECT_GT(colour_table.size(), 700u);
  for (std::size_t i = 0; i < colour_table.size(); ++i) {
    const NamedColour& row = colour_table[i];
    SCOPED_TRACE(std::string(row.name));
    if (i > 0) {
      // Each name must sort strictly after the one before it, so no name appears twice.
      EXPECT_LT(colour_table[i - 1].name, row.name);
    }
    std::string upper(row.name);
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    for (const std::string& word : {std::string(row.name), upper}) {
      Rgb colour;
      ASSERT_EQ(read_colour(word, colour), ColourRead::ok);
      EXPECT_EQ(colour, (Rgb{row.red, row.green, row.blue}));
    }
  }
}

// The canvas itself is the oracle: Tk on a private X server reads every
// name of the table, and some of the other forms, to the same values.
TEST(ColourNames, TkReadsEveryWordToTheSameColour) {
  const support::XServer x_server;
  // Each word is wrapped in braces inside one Tcl list, so words with blanks, such as "light
  // blue", stay whole.
  std::string script = "foreach word {";
  std::vector<std::string> words;
  for (const NamedColour& row : colour_table) words.emplace_back(row.name);
  for (const char* word :
       {"#123", "#123456789", "#123456789abc", "rgb:8/80/800", "RGB:1/22/333",
        "rgb:ffff/8000/0", "Gray", "DebianRed", "#8001", "#12345",
        "light  blue", "rgb:1/2", "rgb:12345/0/0", "nosuch"}) {
    words.emplace_back(word);
  }
  for (const std::string& word : words) script += " {" + word + "}";
  // One line a word: its colour's top bytes or Tk's message.
  script +=
      "} {if {[catch {winfo rgb . $word} rgb]} {puts $rgb} "
      "else {puts [lmap v $rgb {expr {$v >> 8}}]}}\nexit\n";
  const support::TempDir dir("colours");
  const std::string file = dir.file("colours.tcl");
  std::ofstream(file) << script;
  // wish reads the script file, works on the private display, and must finish within 60 seconds.
  const support::Ending tk = support::run(
      {"wish", file},
      support::environment_with({"DISPLAY=" + x_server.display()}), 60s);
  ASSERT_EQ(tk.status, 0) << tk.err;
  // Tk prints one line per word in list order, so at walks through its output in step with words.
  std::size_t at = 0;
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    const std::size_t end = tk.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string answer = tk.out.substr(at, end - at);
    at = end + 1;
    Rgb colour;
    const ColourRead result = read_colour(word, colour);
    // A word that read_colour accepts must match Tk's 16-bit values shifted down to their top
    // byte. A refused word must match Tk's error text exactly.
    if (result == ColourRead::ok) {
      EXPECT_EQ(answer, std::to_string(colour.red) + " " +
                            std::to_string(colour.green) + " " +
                            std::to_string(colour.blue));
    } else {
      EXPECT_EQ(answer, colour_message(result, word));
    }
  }
}

}  // namespace
