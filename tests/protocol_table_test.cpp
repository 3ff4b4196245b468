// The protocol table: its groups, and the Tcl senders made from it, which
// must print exactly the groups that the table describes.
#include "protocol/protocol_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ProtocolTableTest, EachLetterIsOneCommandWhoseFirstLineCarriesIt) {
  std::set<char> letters;
  for (const protocol::Command& command : protocol::commands()) {
    SCOPED_TRACE(command.letter);
    EXPECT_TRUE(letters.insert(command.letter).second);
    ASSERT_FALSE(command.lines.empty());
    EXPECT_EQ(command.lines.front().prefix, command.letter);
    for (const protocol::GroupLine& line : command.lines) {
      EXPECT_EQ(line.kind == protocol::ValueKind::none, line.tcl_name.empty());
    }
  }
}

TEST(ProtocolTableTest, GroupsAndPasses) {
  const std::pair<char, std::size_t> lengths[] = {{'f', 13}, {'F', 4}, {'D', 4},
                                                  {'x', 1},  {'H', 1}, {'B', 1},
                                                  {'q', 1},  {'?', 1}};
  for (const auto& [letter, length] : lengths) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(protocol::group_length(letter), length);
  }
  EXPECT_EQ(protocol::group_text('D', {"-1", "1", "-2", "2"}),
            "D-1\n1\n-2\n2\n");
  EXPECT_EQ(protocol::group_text('t', {}), "t\n");
  // The background is the rest of its line, blanks and all.
  EXPECT_EQ(protocol::group_text('B', {"dark slate gray"}),
            "Bdark slate gray\n");
  const std::vector<std::string> f =
      protocol::group('f', {"sin(x)", "-1", "1", "-2", "2", "blue", "10", "3",
                            "30", "0.1", "0.2", "0.3", "300x300+0+0"});
  EXPECT_EQ(f, (std::vector<std::string>{"fsin(x)", "l-1", "m1", "n-2", "o2",
                                         "cblue", "10", "3", "30", "0.1", "0.2",
                                         "0.3", "300x300+0+0"}));

  // A start-up: three groups; then a rotation, a file, an unknown letter.
  std::vector<std::string> lines = {"a", "G"};
  lines.insert(lines.end(), f.begin(), f.end());
  lines.push_back("x0.5");
  for (const std::string& line :
       protocol::group('F', {"cube.data", "red", "grey", "30"})) {
    lines.push_back(line);
  }
  lines.push_back("?");
  EXPECT_EQ(protocol::passes_for(lines), 6);
  // A save of the picture is a pass that draws nothing; a colour line that
  // begins with its letter is no save.
  lines.push_back("P/tmp/picture.png");
  for (const std::string& line :
       protocol::group('F', {"cube.data", "Purple", "Pink", "30"})) {
    lines.push_back(line);
  }
  EXPECT_EQ(protocol::passes_for(lines), 8);
  EXPECT_EQ(protocol::drawing_passes_for(lines), 7);
  // A group cut short still begins its pass.
  EXPECT_EQ(protocol::passes_for({"D1", "2"}), 1);
}

// Runs every sender in tclsh with made-up values and compares what it
// prints with the group that the table makes of the same values.
TEST(ProtocolTableTest, TclSendersPrintTheTablesGroups) {
  const std::string dir = ::testing::TempDir();
  const std::string script_path = dir + "/senders_test.tcl";
  std::string expected;
  {
    std::ofstream script(script_path);
    script << protocol::tcl_senders();
    for (const protocol::Command& command : protocol::commands()) {
      std::vector<std::string> values;
      std::string call = std::string("send::") + command.letter;
      for (std::size_t i = 0; i < command.lines.size(); ++i) {
        values.push_back("v" + std::to_string(i) + " w");
        if (command.lines[i].kind != protocol::ValueKind::none) {
          call += " {" + values.back() + "}";
        }
      }
      script << call << "\n";
      expected += protocol::group_text(command.letter, values);
    }
  }
  std::FILE* tclsh = popen(("tclsh " + script_path).c_str(), "r");
  ASSERT_NE(tclsh, nullptr);
  std::string printed;
  std::array<char, 4096> buffer;
  for (std::size_t n;
       (n = std::fread(buffer.data(), 1, buffer.size(), tclsh)) > 0;) {
    printed.append(buffer.data(), n);
  }
  EXPECT_EQ(pclose(tclsh), 0);
  EXPECT_EQ(printed, expected);
  std::remove(script_path.c_str());
}

}  // namespace
