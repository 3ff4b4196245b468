// The engine binary with a stand-in shell: how the shell is started and what
// it receives.
#include "engine/child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine_state.h"
#include "engine/redraw.h"
#include "gui/gui_script.h"
#include "protocol/protocol_table.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

const std::string standin = std::string(TESTS_DIR) + "/standin_shell.sh";

using namespace std::chrono_literals;
using support::read_file;
using support::run_engine;
using support::TempDir;

// Waits for the stand-in to record everything it received.
bool wait_for_standin(const TempDir& dir) {
  return support::wait_until(
      [&] {
        struct stat info;
        return stat(dir.file("done").c_str(), &info) == 0;
      },
      10s, 10ms);
}

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++n;
  }
  return n;
}

// Lines for the stand-in shell to send, in printf's %b form.
std::string standin_sends(const std::string& lines) {
  std::string escaped;
  for (char c : lines)
    escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

TEST(Child, ScriptArrivesFirstThenOneClearPerPass) {
  TempDir dir("child");
  const std::string sends =
      protocol::group_text('x', {"1"}) + protocol::group_text('b', {}) +
      protocol::group_text('q', {}) + protocol::group_text('x', {"2"});
  const support::Ending result =
      run_engine({"WISH=" + standin, "STANDIN_DIR=" + dir.path().string(),
                  "STANDIN_SEND=" + standin_sends(sends)});
  ASSERT_TRUE(result.exited());
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(wait_for_standin(dir));

  const std::string received = read_file(dir.file("received"));
  const auto script_head = gui_script_text.substr(0, 40);
  EXPECT_EQ(received.compare(0, script_head.size(), script_head), 0);
  // Three passes: "x1", "b" and the last one, "q"; "x2" is never read.
  const std::string clear = std::string(protocol::clear_line) + "\n";
  EXPECT_EQ(count(received, clear), 3u);
  const auto first_clear = received.find(clear);
  EXPECT_NE(received.rfind("\napply\n", first_clear), std::string::npos);
}

TEST(Child, ShellGetsOnlyItsOwnNameAndIsFoundAlongPath) {
  TempDir dir("child");
  const std::string bin = dir.file("bin");
  mkdir(bin.c_str(), 0700);
  ASSERT_EQ(symlink(standin.c_str(), (bin + "/standin-shell").c_str()), 0);
  const std::string path = bin + ":" + std::getenv("PATH");
  const support::Ending result =
      run_engine({"WISH=standin-shell", "PATH=" + path,
                  "STANDIN_DIR=" + dir.path().string(), "STANDIN_SEND=q\\n"});
  ASSERT_TRUE(result.exited());
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(wait_for_standin(dir));
  // The script sees where it was found and no arguments.
  EXPECT_EQ(read_file(dir.file("args")), bin + "/standin-shell\n0\n");
}

TEST(Child, ShellWithASlashIsRunAsThatPath) {
  TempDir dir("child");
  const support::Ending result =
      run_engine({"WISH=" + standin, "PATH=/nonexistent",
                  "STANDIN_DIR=" + dir.path().string(), "STANDIN_SEND=q\\n"});
  ASSERT_TRUE(result.exited());
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(wait_for_standin(dir));
  EXPECT_EQ(read_file(dir.file("args")), standin + "\n0\n");
}

TEST(Child, MissingShellIsReportedAndTheEngineEnds) {
  const char* names[] = {"vistrel-no-such-shell", "/nonexistent/wish", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A search path of one empty folder: no folder the caller's PATH names
    // (one this user may not search, say) changes the reason.
    TempDir empty("child path");
    const support::Ending result = run_engine(
        {std::string("WISH=") + name, "PATH=" + empty.path().string()});
    ASSERT_TRUE(result.exited())
        << "the engine hung or was killed by signal " << result.signal();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, std::string(name) + ": No such file or directory\n");
  }
}

// Counts the writes that reach the descriptor's side of a stream.
struct WriteCounter {
  std::size_t writes = 0, bytes = 0;
  static ssize_t write(void* cookie, const char*, std::size_t size) {
    auto& self = *static_cast<WriteCounter*>(cookie);
    ++self.writes;
    self.bytes += size;
    return static_cast<ssize_t>(size);
  }
};

// Through the buffer the shell's stream is given, a whole pass at the
// largest resolution reaches the pipe in one write, so the shell never runs
// part of a picture.
TEST(Child, WriteBufferHoldsAWholePassAtTheLargestResolution) {
  WriteCounter counter;
  const cookie_io_functions_t io{nullptr, &WriteCounter::write, nullptr,
                                 nullptr};
  FileStream out(fopencookie(&counter, "w", io));
  ASSERT_NE(out, nullptr);
  give_write_buffer(out);
  auto state = std::make_unique<EngineState>();
  state->res = 100;
  redraw(*state, PassFlags{.resample = true}, out.get());
  EXPECT_EQ(counter.writes, 0u) << "written before the pass's flush";
  std::fflush(out.get());
  EXPECT_EQ(counter.writes, 1u);
  EXPECT_GT(counter.bytes, 1'400'000u);
}

}  // namespace
