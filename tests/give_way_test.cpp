// A pass that gives way: told that newer input waits, a drawing stops where
// it is, leaves the state as a whole pass would, and the next pass draws the
// whole picture; the engine's question looks at the upstream descriptor.
#include "engine/give_way.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/redraw.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "view/pass_cancel.h"

namespace {

// Three tangled parametric surfaces (ranges far wider than their periods)
// at a small resolution, with or without hidden lines, and the axes.
std::unique_ptr<EngineState> tangled_state(bool hidden_lines) {
  std::string input = startup_update + protocol::group_text('R', {"12"});
  for (const char* slot : {"1", "2", "3"}) {
    input += protocol::group_text(
        'S', {slot, "parametric", "3*sin(u)*cos(v)", "3*cos(u*2)*sin(v)",
              "sin(u+v)", "0", "1000000", "0", "1000000", "", "yellow", "1"});
  }
  input += protocol::group_text('H', {hidden_lines ? "1" : "0"});
  LoopRun run;
  run.run(input);
  EXPECT_EQ(run.status, 0);
  return std::move(run.state);
}

struct Pass {
  std::string text;
  bool whole = false;
};

// One pass with no work of its own into text.
Pass draw_pass(EngineState& state, PassCancel* cancel) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  Pass pass;
  pass.whole = redraw(state, PassFlags{}, out, cancel);
  std::fclose(out);
  pass.text.assign(buffer, size);
  std::free(buffer);
  return pass;
}

// A cancel that says stop from its stop_at-th question on (never for 0),
// asked after every unit of work, counting the questions.
PassCancel counting_cancel(int stop_at, int& asked) {
  return PassCancel(
      [stop_at, &asked] {
        ++asked;
        return stop_at > 0 && asked >= stop_at;
      },
      1);
}

TEST(GiveWayTest, StoppedPassIsTheStartOfTheWholeOneAndTheNextPassIsWhole) {
  struct Row {
    const char* name;
    bool hidden_lines;
    int stop_at;
  };
  const Row rows[] = {
      {"hidden lines, at the first unit", true, 1},
      {"hidden lines, inside the second surface's mesh", true, 200},
      {"plain drawing, before the first further surface", false, 1},
      {"plain drawing, before the second further surface", false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto state = tangled_state(row.hidden_lines);
    const Pass reference = draw_pass(*state, nullptr);
    ASSERT_TRUE(reference.whole);

    int asked = 0;
    PassCancel cancel = counting_cancel(row.stop_at, asked);
    const Pass stopped = draw_pass(*state, &cancel);
    EXPECT_FALSE(stopped.whole);
    EXPECT_TRUE(cancel.stopped());
    EXPECT_EQ(asked, row.stop_at) << "asked again once it had stopped";
    // What it wrote is what the whole pass writes first, and not all of it.
    EXPECT_LT(stopped.text.size(), reference.text.size());
    EXPECT_EQ(reference.text.compare(0, stopped.text.size(), stopped.text), 0);

    const Pass next = draw_pass(*state, nullptr);
    EXPECT_TRUE(next.whole);
    EXPECT_EQ(next.text, reference.text);
  }
}

TEST(GiveWayTest, CancelThatNeverStopsIsAskedAndChangesNothing) {
  for (const bool hidden_lines : {true, false}) {
    SCOPED_TRACE(hidden_lines ? "hidden lines" : "plain drawing");
    auto state = tangled_state(hidden_lines);
    const Pass reference = draw_pass(*state, nullptr);
    int asked = 0;
    PassCancel cancel = counting_cancel(0, asked);
    const Pass asking = draw_pass(*state, &cancel);
    EXPECT_TRUE(asking.whole);
    EXPECT_FALSE(cancel.stopped());
    EXPECT_GT(asked, 0);
    EXPECT_EQ(asking.text, reference.text);
  }
}

// A pipe whose ends close with it.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    for (int end : ends) {
      if (end >= 0) close(end);
    }
  }
  int read_end() const { return ends[0]; }
  // One byte: the start of a line is input enough.
  void write_byte() const { ASSERT_EQ(::write(ends[1], "x", 1), 1); }
  void close_write_end() {
    close(ends[1]);
    ends[1] = -1;
  }
};

TEST(GiveWayTest, InputWaitsWhenALineHasComeOrTheWriterHasGone) {
  struct Row {
    const char* name;
    bool line_comes, writer_goes, waits;
  };
  const Row rows[] = {
      {"nothing yet", false, false, false},
      {"a line", true, false, true},
      {"the end of input", false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pipe pipe;
    if (row.line_comes) pipe.write_byte();
    if (row.writer_goes) pipe.close_write_end();
    EXPECT_EQ(input_waiting(pipe.read_end()), row.waits);
  }
  EXPECT_FALSE(input_waiting(-1));
}

// The engine's own cancel: looking at once (no time before a pass counts as
// slow), it stops a pass when input waits upstream, and never without a
// descriptor; what the pass has drawn so far is flushed as it looks.
TEST(GiveWayTest, EngineCancelStopsForWaitingInputAndShowsWhatItDrew) {
  struct Row {
    const char* name;
    bool has_descriptor, line_comes, stops;
  };
  const Row rows[] = {
      {"a line waits", true, true, true},
      {"nothing waits", true, false, false},
      {"no descriptor", false, true, false},
  };
  const GiveWayTiming at_once{std::chrono::milliseconds(0),
                              std::chrono::milliseconds(0),
                              std::chrono::milliseconds(0)};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto state = tangled_state(true);
    const Pass reference = draw_pass(*state, nullptr);
    Pipe pipe;
    if (row.line_comes) pipe.write_byte();

    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    PassCancel cancel = give_way_cancel(
        row.has_descriptor ? pipe.read_end() : -1, out, at_once);
    const bool whole = redraw(*state, PassFlags{}, out, &cancel);
    // open_memstream's size tells what reached it before the close.
    const std::size_t flushed = size;
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);

    EXPECT_EQ(whole, !row.stops);
    if (row.stops) {
      EXPECT_LT(text.size(), reference.text.size());
      EXPECT_GT(flushed, 0u) << "nothing drawn was shown before it stopped";
    } else {
      EXPECT_EQ(text, reference.text);
    }
  }
}

}  // namespace
