// Joins the line segments of a run of one colour into polylines: a segment
// that starts where a held chain ends extends that chain. Lines of one colour
// draw the same pixels in any order, so the picture does not change while
// the canvas holds far fewer items (a mesh row becomes one item). Anything
// that is not a line of the run's colour ends the run first, so what is drawn
// over what stays as written.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "item_line.h"

// Where the items go once a run ends.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // A line through the points x0 y0 x1 y1 ... (at least two points).
  virtual void line(std::string_view colour,
                    std::span<const double> points) = 0;
  virtual void rectangle(std::string_view colour,
                         const std::array<double, 4>& coords) = 0;
};

class SegmentChainer {
 public:
  // A chain stops growing at this many segments, so that no single item
  // becomes too large for one drawing request.
  static constexpr std::size_t max_segments = 1024;
  // Only this many of the chains most recently grown are tried for a new
  // segment: enough for a mesh, whose rows come two at a time.
  static constexpr std::size_t tried_chains = 4;

  explicit SegmentChainer(ItemSink& sink) : sink_(sink) {}

  // Holds a line; a rectangle ends the run and goes to the sink at once.
  void add(const ItemLine& item);
  // Gives every held chain to the sink, in the order the chains began.
  void flush();
  bool holding() const { return used_ > 0; }

 private:
  struct Chain {
    std::vector<double> points;  // x0 y0 x1 y1 ...
  };

  void add_segment(const std::array<double, 4>& coords);

  ItemSink& sink_;
  std::string colour_;
  // Chains in the order they began; only the first used_ are live, the rest
  // keep their storage for later runs.
  std::vector<Chain> chains_;
  std::size_t used_ = 0;
  // Indices of the chains most recently grown, the latest first.
  std::array<std::size_t, tried_chains> recent_{};
  std::size_t recent_count_ = 0;
};
