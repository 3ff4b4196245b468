/*
 * Tests how the engine reads the shell's upstream text. It covers the single-value readers, the
 * LineReader that yields whole lines from a stdio stream, and read_command, which consumes one
 * command group into an EngineState and records in PassFlags the work that the following pass must
 * do. Input comes through fmemopen over a string owned by the Lines helper. Group texts are built
 * from the protocol table, so the tests follow its letters and line kinds, show that a refused
 * value keeps the old field, and show that each group is read in step.
 */
#include "engine/upstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/file_stream.h"
#include "engine/engine_state.h"
#include "protocol/protocol_table.h"

namespace {

// Results follow %lf: leading blanks are skipped, trailing junk is ignored, nothing is stored when
// no number starts the text, and an overflowing exponent gives HUGE_VAL. The field starts at 42 so
// that an untouched field shows.
TEST(ReadNumber, ReadsLikePercentLf) {
  struct Row {
    const char* text;
    bool stored;
    double value;
  };
  const Row rows[] = {
      {"1e-1", true, 0.1}, {".5", true, 0.5},      {"  -2.25xyz", true, -2.25},
      {"", false, 0},      {"abc", false, 0},      {"-", false, 0},
      {"\n", false, 0},    {"3.14\n", true, 3.14}, {"1e999", true, HUGE_VAL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    double field = 42.0;
    EXPECT_EQ(read_number(row.text, field), row.stored);
    EXPECT_EQ(field, row.stored ? row.value : 42.0);
  }
}

// As with %i, the prefix picks the base: a leading 0 means octal, so "010" gives 8, and 0x or 0X
// means hexadecimal. The field starts at 7 so that a refusal shows.
TEST(ReadInteger, ReadsLikePercentI) {
  struct Row {
    const char* text;
    bool stored;
    int value;
  };
  const Row rows[] = {
      {"010", true, 8},
      {"0x1A", true, 26},
      {"0X10", true, 16},
      {"12abc", true, 12},
      {" -5", true, -5},
      {"abc", false, 0},
      {"", false, 0},
      {"0x7fffffff", true, 2147483647},
      {"-0x80000000", true, -2147483647 - 1},
      {"99999999999", true, 2147483647},  // held at the end of the range
      {"-99999999999", true, -2147483647 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int field = 7;
    EXPECT_EQ(read_integer(row.text, field), row.stored);
    EXPECT_EQ(field, row.stored ? row.value : 7);
  }
}

// A word ends at any white space, including \r and \v, so only the first of several words is
// taken; blank or empty input stores nothing and keeps the field.
TEST(ReadWord, ReadsUpToWhiteSpace) {
  struct Row {
    const char* text;
    bool stored;
    const char* word;
  };
  const Row rows[] = {
      {"blue\n", true, "blue"}, {"  dark green\n", true, "dark"},
      {"   \n", false, "keep"}, {"", false, "keep"},
      {"\tx\ry", true, "x"},    {"a\vb", true, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    char field[80] = "keep";
    EXPECT_EQ(read_word(row.text, field), row.stored);
    EXPECT_STREQ(field, row.word);
  }
}

// The field holds five bytes, so four characters and the terminator fit; a fifth character makes
// the whole word refused, with no shortened copy stored.
TEST(ReadWord, RefusesAWordLongerThanTheField) {
  char field[5] = "keep";
  EXPECT_FALSE(read_word("abcde", field));
  EXPECT_STREQ(field, "keep");
  EXPECT_TRUE(read_word("abcd", field));
  EXPECT_STREQ(field, "abcd");
}

// A name keeps inner and trailing spaces, quotes, brackets and a lone \r; only leading blanks and
// the line end (\n or \r\n) are dropped. In the 16-byte field 15 characters fit, while 16 give
// too_long, which is kept apart from missing for a blank line.
TEST(ReadName, TakesTheRestOfTheLine) {
  struct Row {
    const char* text;
    NameRead result;
    const char* name;
  };
  const Row rows[] = {
      {"/tmp/My Doc.txt\n", NameRead::stored, "/tmp/My Doc.txt"},
      {"  \tlead.txt\r\n", NameRead::stored, "lead.txt"},
      {"\"[$x]\" {a};  \n", NameRead::stored, "\"[$x]\" {a};  "},
      {"no newline", NameRead::stored, "no newline"},
      {"a\rb\n", NameRead::stored, "a\rb"},
      {"\n", NameRead::missing, "keep"},
      {"   \r\n", NameRead::missing, "keep"},
      {"", NameRead::missing, "keep"},
      {"1234567890123456\n", NameRead::too_long, "keep"},
      {"123456789012345\n", NameRead::stored, "123456789012345"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    char field[16] = "keep";
    EXPECT_EQ(read_name(row.text, field), row.result);
    EXPECT_STREQ(field, row.name);
  }
}

// Unlike read_name, this trims blanks at both ends while inner \r and tabs stay; the limit applies
// to the trimmed text, so 15 characters padded with spaces still fit the 16-byte field.
TEST(ReadText, TakesTheLineTrimmedAtBothEnds) {
  struct Row {
    const char* text;
    bool stored;
    const char* value;
  };
  const Row rows[] = {
      {"sin(x + y)\n", true, "sin(x + y)"},
      {" \t sqrt(x^2 + y^2) \t\r\n", true, "sqrt(x^2 + y^2)"},
      {"xy+s", true, "xy+s"},
      {"a\rb \tc\n", true, "a\rb \tc"},
      {" \t\r\n", false, "keep"},
      {"", false, "keep"},
      {"123456789012345\n", true, "123456789012345"},
      {"  123456789012345  \n", true, "123456789012345"},
      {"1234567890123456\n", false, "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    char field[16] = "keep";
    EXPECT_EQ(read_text(row.text, field), row.stored);
    EXPECT_STREQ(field, row.value);
  }
}

// Only the leading WIDTHxHEIGHT is read and the offsets are ignored; a height counts only after an
// x that has digits behind it, so "302x" and "302y300" give a width alone.
TEST(ReadGeometry, TakesWidthAndHeight) {
  struct Row {
    const char* text;
    bool has_width, has_height;
    int width, height;
  };
  const Row rows[] = {
      {"640x480+10+20", true, true, 640, 480},
      {"640x480-10-20", true, true, 640, 480},
      {"301x201+0+0", true, true, 301, 201},
      {"302x", true, false, 302, 0},
      {"302y300", true, false, 302, 0},
      {"garbage", false, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Geometry geometry = read_geometry(row.text);
    EXPECT_EQ(geometry.has_width, row.has_width);
    EXPECT_EQ(geometry.has_height, row.has_height);
    if (row.has_width) {
      EXPECT_EQ(geometry.width, row.width);
    }
    if (row.has_height) {
      EXPECT_EQ(geometry.height, row.height);
    }
  }
}

// Reads text through a LineReader, as the engine reads the shell.
struct Lines {
  // Owns the bytes that fmemopen reads, so it is declared first, is built before the stream and
  // outlives it.
  std::string text;
  FileStream in;
  // Declared after in, so the stream is open when the reader is built over it.
  LineReader reader;
  explicit Lines(std::string input)
      : text(std::move(input)),
        in(fmemopen(text.data(), text.size(), "r")),
        reader(in.get()) {}
};

// A line far longer than any small buffer comes back whole with its newline, and a last line
// without a newline is still returned before next() reports the end.
TEST(LineReader, ReadsEveryLineWholeWhateverItsLength) {
  const std::string long_line(100000, 'a');
  Lines lines(long_line + "\nshort\nlast");
  ASSERT_TRUE(lines.reader.next());
  EXPECT_EQ(std::string(lines.reader.text()), long_line + "\n");
  ASSERT_TRUE(lines.reader.next());
  EXPECT_STREQ(lines.reader.text(), "short\n");
  ASSERT_TRUE(lines.reader.next());
  EXPECT_STREQ(lines.reader.text(), "last");
  EXPECT_FALSE(lines.reader.next());
}

// The first line is a NUL byte followed by "0.5\n"; after_letter starts one byte past the line's
// start instead of searching the text, so the NUL does not hide the number. A line holding only
// its newline gives an empty string after it.
TEST(LineReader, ValueAfterTheLetterStartsAtTheSecondByteEvenAfterNul) {
  Lines lines(std::string("\0"
                          "0.5\n",
                          5) +
              "\n");
  ASSERT_TRUE(lines.reader.next());
  double value = 0;
  EXPECT_TRUE(read_number(lines.reader.after_letter(), value));
  EXPECT_EQ(value, 0.5);
  ASSERT_TRUE(lines.reader.next());
  EXPECT_STREQ(lines.reader.after_letter(), "");
}

// Reads one whole command group into a fresh state.
struct Command {
  // Each Command starts from a fresh EngineState, so fields outside the group keep their defaults,
  // which the tests below rely on (function "xy+s", colour "blue", background "black").
  std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
  PassFlags flags;
  bool read = false;
  // The whole group is read inside the constructor; read is false when the input runs out before
  // the group is complete.
  explicit Command(std::string input) {
    Lines lines(std::move(input));
    read = read_command(lines.reader, *state, flags);
  }
};

// Builds an 'f' group; later tests read back res 20, zrot 0.3 and center_x 320 from the 640-wide
// geometry.
std::string function_group(const std::string& text, const std::string& colour) {
  return protocol::group_text(
      'f', {text, "-1", "1", "-2", "2", colour, "20", "2", "40", "0.1", "0.2",
            "0.3", "640x480+0+0"});
}

// A value of each kind that the engine reads.
std::string value_of(protocol::ValueKind kind) {
  // Each value is one that its kind's reader accepts, so that every line of a group is stored;
  // kind none gets an empty line.
  switch (kind) {
    case protocol::ValueKind::number:
      return "1.5";
    case protocol::ValueKind::integer:
      return "7";
    case protocol::ValueKind::word:
      return "green";
    case protocol::ValueKind::text:
      return "sin(x) + 1";
    case protocol::ValueKind::name:
      return "/no/such/file";
    case protocol::ValueKind::geometry:
      return "640x480+0+0";
    case protocol::ValueKind::none:
      break;
  }
  return "";
}

// Every row of the protocol table, as the interface sends it, is read whole
// by the engine, sets the pass's work that the row names, and leaves the
// next line to begin the next command.
TEST(ReadCommand, ReadsEveryGroupOfTheTableWhole) {
  // Each group is followed by an 'x' group holding 9. Reading xrot 9 next shows that the first
  // group took exactly its own lines, and a third read that fails shows that nothing was left
  // over.
  for (const protocol::Command& row : protocol::commands()) {
    SCOPED_TRACE(row.letter);
    std::vector<std::string> values;
    for (const protocol::GroupLine& line : row.lines) {
      values.push_back(value_of(line.kind));
    }
    Lines lines(protocol::group_text(row.letter, values) +
                protocol::group_text('x', {"9"}));
    auto state = std::make_unique<EngineState>();
    PassFlags flags;
    ASSERT_TRUE(read_command(lines.reader, *state, flags));
    // Each row names one kind of work, so exactly the matching flag must be set and the other
    // three clear.
    EXPECT_EQ(flags.reproject, row.work == protocol::PassWork::reproject);
    EXPECT_EQ(flags.resample, row.work == protocol::PassWork::resample);
    EXPECT_EQ(flags.load_points, row.work == protocol::PassWork::load_points);
    EXPECT_EQ(flags.quit, row.work == protocol::PassWork::quit);
    PassFlags next;
    ASSERT_TRUE(read_command(lines.reader, *state, next));
    EXPECT_EQ(state->xrot, 9.0);
    EXPECT_FALSE(read_command(lines.reader, *state, next));
  }
}

TEST(ReadCommand, LongFunctionTextKeepsTheGroupInStep) {
  // A long text must not shift the later lines: colour, res, zrot and the geometry must still land
  // in their own fields.
  const std::string text = std::string(150, 'x') + "y+s";
  Command command(function_group(text, "green"));
  ASSERT_TRUE(command.read);
  EXPECT_STREQ(command.state->function_text.data(), text.c_str());
  EXPECT_TRUE(command.flags.new_function);
  EXPECT_STREQ(command.state->color.data(), "green");
  EXPECT_EQ(command.state->res, 20);
  EXPECT_EQ(command.state->zrot, 0.3);
  EXPECT_EQ(command.state->center_x, 320.0);
  EXPECT_TRUE(command.flags.resample);
}

TEST(ReadCommand, FunctionTextIsTheWholeTrimmedLine) {
  struct Row {
    std::string line;
    std::string text;
  };
  // function_capacity counts the terminator, so capacity - 1 characters is the longest text that
  // fits.
  const std::string longest(function_capacity - 1, 'x');
  const Row rows[] = {
      {"  sin(x + y)\t\r", "sin(x + y)"},
      {"x * y", "x * y"},
      {" \t", "xy+s"},  // empty: the old text stays
      {"", "xy+s"},
      {"  " + longest + "  ", longest},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.substr(0, 20));
    Command command(function_group(row.line, "green"));
    ASSERT_TRUE(command.read);
    EXPECT_EQ(command.state->function_text.data(), row.text);
    EXPECT_EQ(command.state->res, 20);
  }
}

TEST(ReadCommand, ValuesLongerThanTheirFieldsAreRefused) {
  // Exactly capacity characters is one too many. The function and the colour keep their defaults,
  // yet res is still read, so a refusal does not put the rest of the group out of step.
  const std::string too_long(function_capacity, 'x');
  Command command(function_group(too_long, std::string(colour_capacity, 'r')));
  ASSERT_TRUE(command.read);
  EXPECT_STREQ(command.state->function_text.data(), "xy+s");
  EXPECT_STREQ(command.state->color.data(), "blue");
  EXPECT_EQ(command.state->res, 20);  // the rest of the group still counts
}

// The background is the whole trimmed line, as the interface names it; a
// blank or too long one leaves the last, and the pass only redraws.
TEST(ReadCommand, BackgroundIsTheWholeTrimmedLine) {
  struct Row {
    std::string line;
    std::string background;
  };
  const std::string longest(colour_capacity - 1, 'f');
  // "#" plus the longest fitting text is one over the capacity and is refused; brackets, braces
  // and dollar signs are stored unchanged.
  const Row rows[] = {
      {"white", "white"},       {"  dark slate gray \r", "dark slate gray"},
      {"#12a", "#12a"},         {"[exit] {x} $y;", "[exit] {x} $y;"},
      {" \t", "black"},         {"", "black"},
      {"#" + longest, "black"}, {longest, longest},
  };
  // A fresh state starts on black, which every refused row expects to find.
  EXPECT_STREQ(std::make_unique<EngineState>()->background.data(), "black");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.substr(0, 20));
    Command command(protocol::group_text('B', {row.line}));
    ASSERT_TRUE(command.read);
    EXPECT_EQ(command.state->background.data(), row.background);
    EXPECT_FALSE(command.flags.resample || command.flags.reproject ||
                 command.flags.load_points || command.flags.quit);
  }
}

TEST(ReadCommand, FileNameIsTheRestOfTheLine) {
  // A 240-character directory with spaces and brackets is kept whole; the 'F' group then reads
  // point colour, line colour and zoom, and turns show_points on.
  const std::string name = "/tmp/" + std::string(240, 'd') + "/My [$x] file";
  Command command(
      protocol::group_text('F', {"  " + name + "\r", "yellow", "white", "25"}));
  ASSERT_TRUE(command.read);
  EXPECT_STREQ(command.state->data_file.data(), name.c_str());
  EXPECT_STREQ(command.state->point_color.data(), "yellow");
  EXPECT_STREQ(command.state->line_color.data(), "white");
  EXPECT_EQ(command.state->zoom, 25.0);
  EXPECT_TRUE(command.flags.load_points);
  EXPECT_FALSE(command.flags.name_refused);
  EXPECT_EQ(command.state->show_points, 1);
}

TEST(ReadCommand, FileNameTooLongToHoldGetsTheOpeningMessage) {
  // A name of exactly file_name_capacity characters does not fit: data_file stays empty,
  // load_points is still set, and name_refused is raised. The message starts with the quoted name
  // and ends it in "...".
  const std::string name(file_name_capacity, 'n');
  Command command(protocol::group_text('F', {name, "red", "grey", "30"}));
  ASSERT_TRUE(command.read);
  EXPECT_STREQ(command.state->data_file.data(), "");
  EXPECT_TRUE(command.flags.load_points);
  EXPECT_TRUE(command.flags.name_refused);
  const std::string message = command.state->message.data();
  EXPECT_EQ(message.rfind("Error opening \"nnn", 0), 0u);
  EXPECT_EQ(message.substr(message.size() - 5), "n...\"");
}

TEST(ReadCommand, EndOfInputInsideAGroupIsTheEnd) {
  const std::string group = protocol::group_text('D', {"1", "2", "3", "4"});
  // The last line complete without its newline; the last line missing.
  EXPECT_TRUE(Command(group.substr(0, group.size() - 1)).read);
  EXPECT_FALSE(Command(group.substr(0, group.rfind('4'))).read);
  EXPECT_FALSE(Command("").read);
}

// The drawing switches: nonzero is on, an unreadable value keeps the switch,
// and the pass redraws without computing anything again.
TEST(ReadCommand, DrawingSwitchesRecomputeNothing) {
  struct Row {
    const char* line;
    int before, after;
  };
  // Any integer read as with %i other than 0 turns the switch on (7, -1, 0x1); a value that is not
  // a number, or an empty line, keeps the switch as it was.
  const Row rows[] = {
      {"1\n", 0, 1},  {"0\n", 1, 0},   {"7\n", 0, 1},
      {"-1\n", 0, 1}, {"0x1\n", 0, 1}, {"x\n", 1, 1},
      {"x\n", 0, 0},  {"\n", 1, 1},    {"\n", 0, 0},
  };
  const struct {
    char letter;
    // A pointer to member lets one loop drive all three switch fields of EngineState.
    int EngineState::*field;
  } switches[] = {{'H', &EngineState::hidden_lines},
                  {'N', &EngineState::axis_numbers},
                  {'C', &EngineState::height_colours}};
  for (const auto& on_off : switches) {
    EXPECT_EQ(std::make_unique<EngineState>().get()->*on_off.field, 0);
    for (const Row& row : rows) {
      const std::string line = on_off.letter + std::string(row.line);
      SCOPED_TRACE(line);
      Lines lines(line);
      auto state = std::make_unique<EngineState>();
      state.get()->*on_off.field = row.before;
      PassFlags flags;
      ASSERT_TRUE(read_command(lines.reader, *state, flags));
      EXPECT_EQ(state.get()->*on_off.field, row.after);
      EXPECT_FALSE(flags.resample || flags.reproject || flags.load_points ||
                   flags.quit);
    }
    // Only the capital letter at the line's start is the switch.
    for (const std::string& line :
         {" " + std::string(1, on_off.letter) + "1\n",
          std::string(1, on_off.letter + 32) + "1\n"}) {
      SCOPED_TRACE(line);
      Lines lines(line);
      auto state = std::make_unique<EngineState>();
      PassFlags flags;
      ASSERT_TRUE(read_command(lines.reader, *state, flags));
      EXPECT_EQ(state.get()->*on_off.field, 0);
    }
  }
}

TEST(ReadCommand, QuitEndsAfterItsPass) {
  // Only lower-case q sets quit; a line starting with Q leaves it clear.
  Command quit("q\n");
  ASSERT_TRUE(quit.read);
  EXPECT_TRUE(quit.flags.quit);
  EXPECT_FALSE(Command("Q\n").flags.quit);
}

}  // namespace
