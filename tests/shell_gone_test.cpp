// The shell going away at any moment: the engine ends, promptly, with status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// Rows run this script as the shell, except the first, whose /bin/true exits without reading
// anything.
const std::string standin = std::string(TESTS_DIR) + "/standin_shell.sh";

TEST(ShellGone, EngineEndsWithStatusZero) {
  // What the stand-in sends is read with printf's %b, where a newline is
  // itself.
  const std::string function = group_start('f', {"xy", "0", "1", "0", "1"}, 2);
  const std::string point_file =
      group_start('F', {"/dev/null", "red", "grey", "30"}, 2);
  struct Row {
    const char* moment;
    std::string wish, send, read_bytes;
  };
  // Each row makes the shell go at a different point: before or while the GUI script arrives,
  // mid-pass, between passes, or partway through a group. read_bytes is empty only for /bin/true,
  // and then STANDIN_READ_BYTES is left unset.
  const Row rows[] = {
      {"before the script is written", "/bin/true", "", ""},
      {"while the script is written", standin, "", "100"},
      {"in the middle of a large pass", standin,
       startup_update + protocol::group_text('R', {"100"}), "200000"},
      {"between passes", standin,
       startup_update + protocol::group_text('x', {"1"}), "0"},
      {"inside a group", standin, startup_update + function, "0"},
      {"inside a point file group", standin, point_file, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.moment);
    // A fresh folder per row, passed as STANDIN_DIR, so no row sees another's files.
    support::TempDir dir("shell-gone");
    std::vector<std::string> settings = {"WISH=" + row.wish,
                                         "STANDIN_DIR=" + dir.path().string(),
                                         "STANDIN_SEND=" + row.send};
    if (!row.read_bytes.empty()) {
      settings.push_back("STANDIN_READ_BYTES=" + row.read_bytes);
    }
    const support::Ending result = support::run_engine(settings);
    // Not exiting means a hang or a signal death. Either way it fails the row before the status
    // and standard error checks.
    ASSERT_TRUE(result.exited())
        << "hung, or ended by signal " << result.signal();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
