// The engine's command line: --help and --version answer and end before any
// shell is started, as does an option it does not know; a view file starts
// the interface with that view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/gui_script.h"
#include "gui/widgets.h"
#include "protocol/protocol_table.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

using namespace std::chrono_literals;
using support::Ending;
using support::TempDir;

const std::string standin = std::string(TESTS_DIR) + "/standin_shell.sh";
const std::string version_line =
    std::string("Vistrel-3D ") + vistrel_version + "\n";

// The test's own environment, with the stand-in as the shell: it records
// that it was started in dir, and sends "q" so that a started engine ends.
std::vector<std::string> standin_environment(const TempDir& dir) {
  return support::environment_with(
      {"WISH=" + standin, "STANDIN_DIR=" + dir.path().string(),
       "STANDIN_SEND=" + protocol::group_text('q', {})});
}

Ending run_with(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> argv{VISTREL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return support::run(argv, standin_environment(dir));
}

TEST(CommandLine, HelpAndVersionAnswerWithoutStartingTheShell) {
  struct Row {
    std::vector<std::string> args;
    bool help;  // else the version line
  };
  const Row rows[] = {
      {{"--version"}, false},
      {{"--help"}, true},
      {{"--version", "--help"}, false},
      {{"--help", "--version"}, true},
      {{"surface.data", "--version"}, false},
      {{"-x", "--help", "junk"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    TempDir dir("main");
    const Ending result = run_with(row.args, dir);
    ASSERT_TRUE(result.exited());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    if (row.help) {
      EXPECT_EQ(result.out.rfind("Usage: vistrel3d", 0), 0u) << result.out;
      for (const char* named : {"WISH", "CUBE", "TERRAIN", "man vistrel3d"}) {
        EXPECT_NE(result.out.find(named), std::string::npos) << named;
      }
    } else {
      EXPECT_EQ(result.out, version_line);
    }
    // The engine ended without a child, so no stand-in can still appear.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "args"));
  }
}

TEST(CommandLine, UnknownOptionsAreRefusedBeforeAnyShellStarts) {
  const struct {
    std::vector<std::string> args;
    std::string said;
  } rows[] = {
      {{"-v"}, "unknown option \"-v\""},
      {{"--versions"}, "unknown option \"--versions\""},
      {{"--Help"}, "unknown option \"--Help\""},
      {{""}, "an empty name for the view file"},
      {{"a.view", "b.view"},
       "more than one view file: \"a.view\" and \"b.view\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    TempDir dir("main");
    const Ending result = run_with(row.args, dir);
    ASSERT_TRUE(result.exited());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vistrel3d: " + row.said + "\nTry 'vistrel3d --help'.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "args"));
  }
}

// A view named on the command line is opened by the interface, after the
// script, as "Open view..." opens one; the name reaches it literally.
TEST(CommandLine, AViewFileStartsTheInterfaceWithIt) {
  for (const std::string name : {"help", "my $view [1];.view", "-"}) {
    SCOPED_TRACE(name);
    TempDir dir("main");
    const Ending result = run_with({name}, dir);
    ASSERT_TRUE(result.exited());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // The shell ran as always: started by its own name alone, fed the script.
    ASSERT_TRUE(support::wait_until(
        [&] { return std::filesystem::exists(dir.path() / "done"); }, 10s));
    std::ifstream args_file(dir.path() / "args");
    std::string shell_name, shell_argc;
    std::getline(args_file, shell_name);
    std::getline(args_file, shell_argc);
    EXPECT_EQ(shell_name, standin);
    EXPECT_EQ(shell_argc, "0");
    const std::string received = support::read_file(dir.path() / "received");
    EXPECT_EQ(received.substr(0, 40), gui_script_text.substr(0, 40));
    std::string escaped;
    for (char c : name) {
      if (protocol::is_tcl_special(c)) escaped += '\\';
      escaped += c;
    }
    EXPECT_NE(received.find("\nopen_view \"" + escaped + "\"\n"),
              std::string::npos);
  }
}

}  // namespace
