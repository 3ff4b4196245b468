// Reads arbitrary text as the native shell's input lines: each line goes
// through the item line parser, and the items it accepts through the segment
// chainer. Besides the sanitizers, every input checks the contracts: an
// accepted line is exactly the engine's form, its numbers are what a
// correctly rounding reader makes of them, and the chainer gives out every
// segment it was given, once, in runs that keep the written order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "item_line.h"
#include "not_steering.h"
#include "protocol_table.h"
#include "segment_chainer.h"

namespace {

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "item line: %s\n", why);
  std::abort();
}

// True when token is "-?D+.DDDDDD" and reads as value.
NOT_STEERING bool number_matches(std::string_view token, double value) {
  std::string text(token);
  const std::size_t point = text.find('.');
  if (point == std::string::npos || text.size() - point != 7) return false;
  char* end = nullptr;
  const double read = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() &&
         std::memcmp(&read, &value, sizeof read) == 0;
}

NOT_STEERING void check_accepted(std::string_view line, const ItemLine& item) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t blank = line.find(' ', start);
    words.push_back(line.substr(start, blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  if (words.size() != 9 || words[0] != ".canvas" || words[1] != "create" ||
      words[7] != "-fill") {
    fail("accepted a line not in the engine's form");
  }
  if (words[2] != (item.kind == ItemKind::line ? "line" : "rectangle")) {
    fail("wrong kind");
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!number_matches(words[3 + i], item.coords[i])) fail("wrong number");
  }
  // The fast path takes only colours that Tcl reads literally.
  if (item.colour != words[8] || item.colour.empty() ||
      item.colour.find_first_of(protocol::tcl_specials) !=
          std::string_view::npos ||
      item.colour.find_first_of(std::string_view("\0\t\r\n\x7f", 5)) !=
          std::string_view::npos) {
    fail("wrong colour");
  }
}

// Adds the item to a list of runs: lines of one colour in a row make one
// run; every rectangle is a run of its own.
NOT_STEERING void add_run(std::vector<std::string>& runs,
                          const ItemLine& item) {
  std::string run =
      (item.kind == ItemKind::line ? "L " : "R ") + std::string(item.colour);
  if (item.kind == ItemKind::line && !runs.empty() && runs.back() == run) {
    return;
  }
  runs.push_back(std::move(run));
}

// Counts what the chainer gives out, and checks that each line is a path of
// whole segments in one colour.
class CountingSink : public ItemSink {
 public:
  void line(std::string_view colour, std::span<const double> points) override {
    if (points.size() < 4 || points.size() % 2 != 0) fail("bad line points");
    if (points.size() / 2 - 1 > SegmentChainer::max_segments) {
      fail("chain too long");
    }
    segments += points.size() / 2 - 1;
    add_run(runs, {ItemKind::line, {}, colour});
  }
  void rectangle(std::string_view colour,
                 const std::array<double, 4>&) override {
    ++rectangles;
    add_run(runs, {ItemKind::rectangle, {}, colour});
  }
  std::size_t segments = 0;
  std::size_t rectangles = 0;
  std::vector<std::string> runs;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CountingSink sink;
  SegmentChainer chainer(sink);
  std::size_t segments = 0;
  std::size_t rectangles = 0;
  std::vector<std::string> runs;  // each run's kind and colour, in order
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const auto item = parse_item_line(line);
    if (!item) continue;
    check_accepted(line, *item);
    add_run(runs, *item);
    chainer.add(*item);
    if (item->kind == ItemKind::line) {
      ++segments;
    } else {
      ++rectangles;
    }
  }
  chainer.flush();
  if (chainer.holding()) fail("held after flush");
  if (sink.segments != segments) fail("segments lost or repeated");
  if (sink.rectangles != rectangles) fail("rectangles lost or repeated");
  if (sink.runs != runs) fail("runs out of order");
  return 0;
}
