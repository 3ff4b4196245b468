#include "segment_chainer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// Equal as written, so a chain joins only where the text repeats a point.
bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

void SegmentChainer::add(const ItemLine& item) {
  if (item.kind == ItemKind::rectangle) {
    flush();
    sink_.rectangle(item.colour, item.coords);
    return;
  }
  if (used_ > 0 && item.colour != colour_) flush();
  if (used_ == 0) colour_.assign(item.colour);
  add_segment(item.coords);
}

void SegmentChainer::add_segment(const std::array<double, 4>& coords) {
  for (std::size_t r = 0; r < recent_count_; ++r) {
    const std::size_t index = recent_[r];
    std::vector<double>& points = chains_[index].points;
    const std::size_t n = points.size();
    if (same(points[n - 2], coords[0]) && same(points[n - 1], coords[1]) &&
        n / 2 - 1 < max_segments) {
      points.push_back(coords[2]);
      points.push_back(coords[3]);
      // The grown chain moves to the front of the recent list.
      std::rotate(recent_.begin(), recent_.begin() + r,
                  recent_.begin() + r + 1);
      return;
    }
  }
  if (used_ == chains_.size()) chains_.emplace_back();
  std::vector<double>& points = chains_[used_].points;
  points.assign(coords.begin(), coords.end());
  if (recent_count_ < tried_chains) ++recent_count_;
  std::rotate(recent_.begin(), recent_.begin() + recent_count_ - 1,
              recent_.begin() + recent_count_);
  recent_[0] = used_;
  ++used_;
}

void SegmentChainer::flush() {
  for (std::size_t i = 0; i < used_; ++i) {
    sink_.line(colour_, chains_[i].points);
  }
  used_ = 0;
  recent_count_ = 0;
}
