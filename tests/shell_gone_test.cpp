// The shell going away at any moment: the engine ends, promptly, with status 0.
#include <gtest/gtest.h>

#include <string>

#include "process_fixture.h"

namespace {

const std::string standin = std::string(TESTS_DIR) + "/standin_shell.sh";
const std::string startup =
    "a\\nG\\nfxy+s\\nl-3.14\\nm3.14\\nn-3.14\\no3.14\\ncblue\\n10\\n3.0\\n"
    "30.0\\n0.392\\n0.196\\n0.196\\n302x302+0+0\\n";

TEST(ShellGone, EngineEndsWithStatusZero) {
  struct Row {
    const char* moment;
    std::string wish, send, read_bytes;
  };
  const Row rows[] = {
      {"before the script is written", "/bin/true", "", ""},
      {"while the script is written", standin, "", "100"},
      {"in the middle of a large pass", standin, startup + "R100\\n", "200000"},
      {"between passes", standin, startup + "x1\\n", "0"},
      {"inside a group", standin, startup + "fxy\\nl0\\n", "0"},
      {"inside a point file group", standin, "F/dev/null\\nred\\n", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.moment);
    ScratchDir dir;
    std::vector<std::string> settings = {"WISH=" + row.wish,
                                         "STANDIN_DIR=" + dir.path,
                                         "STANDIN_SEND=" + row.send};
    if (!row.read_bytes.empty()) {
      settings.push_back("STANDIN_READ_BYTES=" + row.read_bytes);
    }
    const EngineResult result = run_engine(settings);
    ASSERT_TRUE(result.exited) << "hung, or ended by signal " << result.signal;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standard_error, "");
  }
}

}  // namespace
