/*
 * Tests the splitter that cuts canvas output into Command values of three kinds (item, clear and
 * script), plus drop_hidden_items and to_tcl_text. Pieces of complete lines go to split one after
 * another, and each call appends to one shared vector. A command still open at the end of a piece
 * stays inside the splitter until a later piece closes it or finish hands it back with a tail
 * added. describe turns commands into short texts so that whole sequences compare in one check.
 */
#include "command_splitter.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

namespace {

// Each command as a short text: "item COLOUR", "clear" or "script TEXT".
std::vector<std::string> describe(const std::vector<Command>& commands) {
  std::vector<std::string> texts;
  for (const Command& c : commands) {
    // An item is described by its colour alone, so two items of one colour but different shapes
    // look the same here; ItemsKeepTheirText checks the shape.
    switch (c.kind) {
      case Command::Kind::item:
        texts.push_back(std::string("item ") + std::string(c.item.colour));
        break;
      case Command::Kind::clear:
        texts.push_back("clear");
        break;
      case Command::Kind::script:
        texts.push_back("script " + c.script);
        break;
    }
  }
  return texts;
}

// blue and red are the exact lines the downstream tests expect from write_line_item and
// write_rectangle_item, which is why the splitter takes them as items.
const std::string blue =
    ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill blue\n";
const std::string red =
    ".canvas create rectangle 1.000000 2.000000 3.000000 4.000000 -fill red\n";
// The colour here holds a backslash-escaped dollar; the cases below expect such a line to go to
// Tcl as a script, not as an item.
const std::string escaped =
    ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill a\\$b\n";

// One table row: the pieces, the described commands expected after all of them, and what
// finish("") then returns.
struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;  // complete lines, one split call each
  std::vector<std::string> commands;
  std::string at_end;  // what finish gives with no rest
};

class CommandSplitterTest : public testing::Test {
 protected:
  // Tcl's encodings need it once per process.
  static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
};

TEST_F(CommandSplitterTest, SplitsInputIntoCommandsInOrder) {
  const SplitCase rows[] = {
      {"items, the clear and scripts",
       {".canvas delete all\n" + blue + red + "puts a\n"},
       {"clear", "item blue", "item red", "script puts a\n"},
       ""},
      {"an escaped colour goes to Tcl", {escaped}, {"script " + escaped}, ""},
      {"text items, anchored or not, go to Tcl",
       {".canvas create text 1.000000 2.000000 -text -1.5 -fill grey -anchor "
        "ne\n.canvas create text 3.000000 4.000000 -text x -fill grey\n" +
        blue},
       {"script .canvas create text 1.000000 2.000000 -text -1.5 -fill grey "
        "-anchor ne\n",
        "script .canvas create text 3.000000 4.000000 -text x -fill grey\n",
        "item blue"},
       ""},
      {"a clear with more on its line goes to Tcl",
       {".canvas delete all; puts x\n.canvas delete all \n"},
       {"script .canvas delete all; puts x\n", "script .canvas delete all \n"},
       ""},
      {"lines of one command are put together",
       {"proc p {} {\n" + blue + ".canvas delete all\n}\n" + blue},
       {"script proc p {} {\n" + blue + ".canvas delete all\n}\n", "item blue"},
       ""},
      {"a command open across pieces",
       {"proc p {} {\n", "  puts a\n", "}\n", blue},
       {"script proc p {} {\n  puts a\n}\n", "item blue"},
       ""},
      {"a backslash at the end continues the line",
       {"puts \\\n" + blue},
       {"script puts \\\n" + blue},
       ""},
      {"a command never closed is given at the end",
       {"puts a\nproc p {} {\n", blue},
       {"script puts a\n"},
       "proc p {} {\n" + blue},
      {"blank and comment lines are commands of their own",
       {"\n# note\n"},
       {"script \n", "script # note\n"},
       ""},
  };
  for (const SplitCase& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh splitter for each row, so that a command one row leaves open never leaks into the
    // next.
    CommandSplitter splitter;
    std::vector<Command> commands;
    // split appends, so commands from every piece pile up in order; the row with an open proc
    // relies on this to see one script that joins four pieces.
    for (const std::string& piece : row.pieces) splitter.split(piece, commands);
    EXPECT_EQ(describe(commands), row.commands);
    // value_or turns an empty optional into "", so a row with nothing pending compares equal to an
    // empty at_end.
    EXPECT_EQ(splitter.finish("").value_or(""), row.at_end);
  }
}

TEST_F(CommandSplitterTest, FinishAddsTheUnfinishedLastLine) {
  CommandSplitter splitter;
  std::vector<Command> commands;
  // With nothing pending and an empty tail, finish gives no value at all, not an empty string.
  EXPECT_FALSE(splitter.finish("").has_value());
  splitter.split("set x {\n", commands);
  // The tail is joined to the pending text as it stands, with no newline added: "set x {\n" and
  // "1}" give "set x {\n1}".
  EXPECT_EQ(splitter.finish("1}").value_or(""), "set x {\n1}");
  // The previous finish emptied the pending text, so this call gives back only its tail, and a
  // non-empty tail yields a value even with nothing pending.
  EXPECT_EQ(splitter.finish("puts a").value_or(""), "puts a");
}

TEST_F(CommandSplitterTest, ItemsKeepTheirText) {
  CommandSplitter splitter;
  std::vector<Command> commands;
  const std::string lines = blue + red;
  splitter.split(lines, commands);
  ASSERT_EQ(commands.size(), 2u);
  // A newline is added before comparing because line holds the command text without its line end.
  EXPECT_EQ(std::string(commands[0].line) + "\n", blue);
  EXPECT_EQ(std::string(commands[1].line) + "\n", red);
  EXPECT_EQ(commands[1].item.kind, ItemKind::rectangle);
}

struct DropCase {
  const char* name;
  std::string input;
  std::vector<std::string> kept;
};

TEST_F(CommandSplitterTest, DropsItemsThatALaterClearRemoves) {
  const DropCase rows[] = {
      {"no clear", blue + red, {"item blue", "item red"}},
      {"items after the only clear stay",
       ".canvas delete all\n" + blue,
       {"clear", "item blue"}},
      {"two redraws: the first one's items go",
       ".canvas delete all\n" + blue + red + ".canvas delete all\n" + blue,
       {"clear", "clear", "item blue"}},
      {"other commands before the clear still run, in order",
       ".canvas delete all\n" + blue + "Error \"x\"\n" + red +
           ".canvas delete all\n" + red,
       {"clear", "script Error \"x\"\n", "clear", "item red"}},
      {"items that Tcl reads are not dropped",
       escaped + ".canvas delete all\n",
       {"script " + escaped, "clear"}},
      {"a clear inside a command does not count",
       blue + "proc p {} {\n.canvas delete all\n}\n",
       {"item blue", "script proc p {} {\n.canvas delete all\n}\n"}},
  };
  for (const DropCase& row : rows) {
    SCOPED_TRACE(row.name);
    CommandSplitter splitter;
    std::vector<Command> commands;
    splitter.split(row.input, commands);
    // After splitting, drop_hidden_items takes out the items that a later top-level clear would
    // erase; clears and scripts stay, in their order.
    drop_hidden_items(commands);
    EXPECT_EQ(describe(commands), row.kept);
  }
}

TEST_F(CommandSplitterTest, ReadsTextInTheSystemEncoding) {
  // ASCII is the same in every encoding; other bytes become Tcl's own form
  // of what the system encoding makes of them.
  EXPECT_EQ(to_tcl_text("puts abc\n"), "puts abc\n");
  Tcl_DString expected;
  const char bytes[] = "puts \xc3\xa9\x80\n";
  // A null encoding makes Tcl use the system encoding, so the expected text holds whatever that
  // encoding is; the length leaves out the array's closing NUL.
  Tcl_ExternalToUtfDString(nullptr, bytes, sizeof bytes - 1, &expected);
  EXPECT_EQ(to_tcl_text(bytes), Tcl_DStringValue(&expected));
  Tcl_DStringFree(&expected);
  // NUL becomes Tcl's two-byte form, so the text stays one C string.
  EXPECT_EQ(to_tcl_text(std::string("a\0b", 3)),
            "a\xc0\x80"
            "b");
}

}  // namespace
