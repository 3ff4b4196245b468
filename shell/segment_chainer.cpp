/*
 * Holds line segments as chains in a reusable vector and tries each new segment only against the
 * few most recently grown chains. A segment either extends one of them, after may_go_under_later
 * checks the chains begun later, or starts a chain of its own. A rectangle or a call to flush
 * hands every held chain to the ItemSink. That is one line per chain, or a single grouped segments
 * item when more than grouped_above chains are held.
 */
#include "segment_chainer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// Equal as written, so a chain joins only where the text repeats a point.
bool same(double a, double b) {
  // Comparing bit patterns keeps -0.0 and 0.0 apart and lets identical NaNs match.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

void SegmentChainer::add(const ItemLine& item) {
  if (item.kind == ItemKind::rectangle) {
    // Flushing first puts every held chain beneath the rectangle.
    flush();
    sink_.rectangle(item.colour, item.coords);
    return;
  }
  add_segment(item.coords, item.colour);
}

bool SegmentChainer::may_go_under_later(std::size_t index, const Box& box,
                                        std::string_view colour) const {
  // With used_ 66, the chain at index 0 has 65 later chains and is refused without walking them.
  if (used_ - index - 1 > looked_past) return false;
  for (std::size_t k = index + 1; k < used_; ++k) {
    const Chain& later = chains_[k];
    // A later chain of the same colour may overlap freely, since its pixels look alike in either
    // order.
    if (later.colour == colour) continue;
    // Written so that a coordinate that is not a number counts as near.
    const bool apart = later.box.right + near < box.left ||
                       box.right + near < later.box.left ||
                       later.box.bottom + near < box.top ||
                       box.bottom + near < later.box.top;
    if (!apart) return false;
  }
  return true;
}

void SegmentChainer::add_segment(const std::array<double, 4>& coords,
                                 std::string_view colour) {
  const Box box{std::min(coords[0], coords[2]), std::min(coords[1], coords[3]),
                std::max(coords[0], coords[2]), std::max(coords[1], coords[3])};
  for (std::size_t r = 0; r < recent_count_; ++r) {
    const std::size_t index = recent_[r];
    Chain& chain = chains_[index];
    std::vector<double>& points = chain.points;
    const std::size_t n = points.size();
    // Joins only when the chain's last point equals the segment's start, the chain holds fewer
    // than 1024 segments, the colours match, and no nearby later chain of another colour would end
    // up beneath it.
    if (same(points[n - 2], coords[0]) && same(points[n - 1], coords[1]) &&
        n / 2 - 1 < max_segments && chain.colour == colour &&
        may_go_under_later(index, box, colour)) {
      points.push_back(coords[2]);
      points.push_back(coords[3]);
      chain.box = {std::min(chain.box.left, box.left),
                   std::min(chain.box.top, box.top),
                   std::max(chain.box.right, box.right),
                   std::max(chain.box.bottom, box.bottom)};
      // The grown chain moves to the front of the recent list.
      std::rotate(recent_.begin(), recent_.begin() + r,
                  recent_.begin() + r + 1);
      return;
    }
  }
  // Slots past used_ keep their storage; a new Chain is appended only when every slot is live.
  if (used_ == chains_.size()) chains_.emplace_back();
  Chain& chain = chains_[used_];
  chain.colour.assign(colour);
  chain.points.assign(coords.begin(), coords.end());
  chain.box = box;
  if (recent_count_ < tried_chains) ++recent_count_;
  // Shifts the recent list right by one, dropping the oldest once four are held: {5,3,2,1} becomes
  // {1,5,3,2}, then index 6 goes in front for {6,5,3,2}.
  std::rotate(recent_.begin(), recent_.begin() + recent_count_ - 1,
              recent_.begin() + recent_count_);
  recent_[0] = used_;
  ++used_;
}

void SegmentChainer::flush() {
  // More than 256 chains go out as one segments item; otherwise each chain becomes its own line.
  if (used_ > grouped_above) {
    flush_grouped();
    return;
  }
  for (std::size_t i = 0; i < used_; ++i) {
    sink_.line(chains_[i].colour, chains_[i].points);
  }
  used_ = 0;
  recent_count_ = 0;
}

void SegmentChainer::flush_grouped() {
  grouped_coords_.clear();
  grouped_runs_.clear();
  for (std::size_t i = 0; i < used_; ++i) {
    const Chain& chain = chains_[i];
    const std::vector<double>& points = chain.points;
    // A chain of n points goes back to n-1 segments of four coordinates: x0 y0 x1 y1 x2 y2 gives
    // x0 y0 x1 y1 and x1 y1 x2 y2.
    for (std::size_t k = 0; k + 3 < points.size(); k += 2) {
      grouped_coords_.insert(grouped_coords_.end(),
                             points.begin() + static_cast<long>(k),
                             points.begin() + static_cast<long>(k) + 4);
    }
    const std::size_t count = points.size() / 2 - 1;
    // Neighbouring chains of one colour share a run: red 3, red 2, blue 1 gives runs red 5 and
    // blue 1.
    if (!grouped_runs_.empty() && grouped_runs_.back().colour == chain.colour) {
      grouped_runs_.back().count += count;
    } else {
      grouped_runs_.push_back({chain.colour, count});
    }
  }
  sink_.segments(grouped_coords_, grouped_runs_);
  used_ = 0;
  recent_count_ = 0;
}
