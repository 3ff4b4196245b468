// Reads arbitrary text as the native shell's input lines: each line goes
// through the item line parser, and the items it accepts through the segment
// chainer; each line goes through the downstream reader too. Besides the
// sanitizers, every input checks the contracts: an accepted line is exactly
// the engine's form, its numbers are what a correctly rounding reader makes
// of them, a text item read back is made again word for word from what was
// read (its anchor, when it has one, among Tk's nine), and the chainer gives
// out every segment it was given, once, in an order that draws the same
// picture.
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

#include "not_steering.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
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

// A text item read back: its numbers, text, colour and anchor make the very
// line again.
NOT_STEERING void check_text_item(std::string_view line,
                                  const DownstreamLine& read) {
  const std::string_view rest = line.substr(protocol::text_item_prefix.size());
  const std::size_t first = rest.find(' ');
  const std::size_t second = rest.find(' ', first + 1);
  if (!line.starts_with(protocol::text_item_prefix) ||
      second == std::string_view::npos ||
      !number_matches(rest.substr(0, first), read.coords[0]) ||
      !number_matches(rest.substr(first + 1, second - first - 1),
                      read.coords[1])) {
    fail("text item read at a wrong place");
  }
  const std::string tail(rest.substr(second + 1));
  std::string expected =
      std::string(protocol::text_option) + std::string(read.text) + " " +
      std::string(protocol::fill_option) + std::string(read.word);
  if (!read.anchor.empty()) {
    bool known = false;
    for (std::string_view name : protocol::text_anchor_names) {
      known = known || name == read.anchor;
    }
    if (!known) fail("unknown anchor");
    expected +=
        " " + std::string(protocol::anchor_option) + std::string(read.anchor);
  }
  if (tail != expected) fail("text item read differs from its line");
  if (read.text.empty() || read.word.empty()) fail("empty text or colour");
}

// One item as written or as given out: its kind, colour and corners, and
// where it stood in the input.
struct Drawn {
  ItemKind kind = ItemKind::line;
  std::string colour;
  std::array<double, 4> coords{};
  std::size_t written = 0;
};

NOT_STEERING bool same_bits(const std::array<double, 4>& a,
                            const std::array<double, 4>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Whether two segments may touch on the screen, as the chainer judges it.
NOT_STEERING bool near(const Drawn& a, const Drawn& b) {
  auto low = [](double p, double q) { return p < q ? p : q; };
  auto high = [](double p, double q) { return p < q ? q : p; };
  const double gap = SegmentChainer::near;
  return !(
      high(a.coords[0], a.coords[2]) + gap < low(b.coords[0], b.coords[2]) ||
      high(b.coords[0], b.coords[2]) + gap < low(a.coords[0], a.coords[2]) ||
      high(a.coords[1], a.coords[3]) + gap < low(b.coords[1], b.coords[3]) ||
      high(b.coords[1], b.coords[3]) + gap < low(a.coords[1], a.coords[3]));
}

// Gives each item given out the place of the earliest written item like it
// not yet given out.
NOT_STEERING void place_given(const std::vector<Drawn>& written,
                              std::vector<Drawn>& given) {
  std::vector<bool> taken(written.size(), false);
  for (Drawn& item : given) {
    bool found = false;
    for (std::size_t k = 0; k < written.size() && !found; ++k) {
      if (!taken[k] && written[k].kind == item.kind &&
          written[k].colour == item.colour &&
          same_bits(written[k].coords, item.coords)) {
        taken[k] = true;
        item.written = k;
        found = true;
      }
    }
    if (!found) fail("an item given out was never written");
  }
}

// What the picture depends on: a rectangle stays between what was written
// before and after it, and of two items of different colours that may
// touch, the one written later is given out later.
NOT_STEERING void check_order(const std::vector<Drawn>& given) {
  for (std::size_t i = 0; i < given.size(); ++i) {
    for (std::size_t j = i + 1; j < given.size(); ++j) {
      if (given[i].written < given[j].written) continue;
      if (given[i].kind == ItemKind::rectangle ||
          given[j].kind == ItemKind::rectangle) {
        fail("an item crossed a rectangle");
      }
      if (given[i].colour != given[j].colour && near(given[i], given[j])) {
        fail("lines of two colours that meet changed places");
      }
    }
  }
}

// Takes what the chainer gives out apart into its segments, and checks that
// each line is a path of whole segments.
class CollectingSink : public ItemSink {
 public:
  void line(std::string_view colour, std::span<const double> points) override {
    if (points.size() < 4 || points.size() % 2 != 0) fail("bad line points");
    if (points.size() / 2 - 1 > SegmentChainer::max_segments) {
      fail("chain too long");
    }
    for (std::size_t k = 0; k + 3 < points.size(); k += 2) {
      given.push_back(
          {ItemKind::line,
           std::string(colour),
           {points[k], points[k + 1], points[k + 2], points[k + 3]}});
    }
  }
  void rectangle(std::string_view colour,
                 const std::array<double, 4>& coords) override {
    given.push_back({ItemKind::rectangle, std::string(colour), coords});
  }
  void segments(std::span<const double> coords,
                std::span<const ColourRun> runs) override {
    if (coords.empty() || coords.size() % 4 != 0) fail("bad segment coords");
    std::size_t k = 0;
    for (const ColourRun& run : runs) {
      if (run.count == 0) fail("empty colour run");
      for (std::size_t i = 0; i < run.count; ++i, k += 4) {
        if (k + 3 >= coords.size()) fail("runs past the segments");
        given.push_back(
            {ItemKind::line,
             std::string(run.colour),
             {coords[k], coords[k + 1], coords[k + 2], coords[k + 3]}});
      }
    }
    if (k != coords.size()) fail("segments without a colour");
  }
  std::vector<Drawn> given;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CollectingSink sink;
  SegmentChainer chainer(sink);
  std::vector<Drawn> written;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (const auto read = read_downstream_line(line);
        read && read->kind == DownstreamKind::text_item) {
      check_text_item(line, *read);
    }
    const auto item = parse_item_line(line);
    if (!item) continue;
    check_accepted(line, *item);
    written.push_back(
        {item->kind, std::string(item->colour), item->coords, written.size()});
    chainer.add(*item);
  }
  chainer.flush();
  if (chainer.holding()) fail("held after flush");
  if (sink.given.size() != written.size()) fail("items lost or repeated");
  place_given(written, sink.given);
  check_order(sink.given);
  return 0;
}
