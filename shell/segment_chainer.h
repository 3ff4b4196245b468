// Joins line segments into polylines: a segment that starts where a held
// chain of its colour ends extends that chain. Lines of one colour draw the
// same pixels in any order, so the picture does not change while the canvas
// holds far fewer items (a mesh row becomes one item, or one item for each
// stretch of one colour when the mesh is coloured by height).
//
// Chains are given to the canvas in the order they began, so a segment that
// joins a chain goes under every chain begun after it. A segment joins only
// where none of those of another colour comes near it; where lines of two
// colours meet or cross, the one written later stays on top. A rectangle
// ends every chain first, so what is drawn over what stays as written.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/item_line.h"

// Segments of one colour that follow each other.
struct ColourRun {
  std::string_view colour;
  std::size_t count;
};

// Where the items go once the chains end.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // A line through the points x0 y0 x1 y1 ... (at least two points).
  virtual void line(std::string_view colour,
                    std::span<const double> points) = 0;
  virtual void rectangle(std::string_view colour,
                         const std::array<double, 4>& coords) = 0;
  // Separate segments, x0 y0 x1 y1 for each (at least one), drawn in
  // order; the runs give their colours: the first count segments in the
  // first run's colour, and so on.
  virtual void segments(std::span<const double> coords,
                        std::span<const ColourRun> runs) = 0;
};

class SegmentChainer {
 public:
  // A chain stops growing at this many segments, so that no single item
  // becomes too large for one drawing request.
  static constexpr std::size_t max_segments = 1024;
  // Only this many of the chains most recently grown are tried for a new
  // segment: enough for a mesh, whose rows come two at a time.
  static constexpr std::size_t tried_chains = 4;
  // A segment joins a chain only if at most this many chains began after
  // it; otherwise it begins a chain of its own, which is always safe.
  static constexpr std::size_t looked_past = 64;
  // Lines closer than this, in canvas units, may touch on the screen.
  static constexpr double near = 2.0;
  // Above this many chains in one flush (a mesh whose colour changes along
  // its lines, such as one coloured by height), all of them go to the sink
  // as one item of segments with their colours, in the order the chains
  // began: Tk spends about 3 us an item, so thousands of short chains cost
  // more than a redraw may take.
  static constexpr std::size_t grouped_above = 256;

  explicit SegmentChainer(ItemSink& sink) : sink_(sink) {}

  // Holds a line; a rectangle ends every chain and goes to the sink at once.
  void add(const ItemLine& item);
  // Gives every held chain to the sink, in the order the chains began.
  void flush();
  bool holding() const { return used_ > 0; }

 private:
  // The smallest box that holds some points.
  struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
  };

  struct Chain {
    std::string colour;
    std::vector<double> points;  // x0 y0 x1 y1 ...
    Box box;
  };

  // Gives the held chains to the sink as one item of segments.
  void flush_grouped();
  void add_segment(const std::array<double, 4>& coords,
                   std::string_view colour);
  // Whether a segment in the box may go under every chain begun after the
  // one at index.
  bool may_go_under_later(std::size_t index, const Box& box,
                          std::string_view colour) const;

  ItemSink& sink_;
  // Chains in the order they began; only the first used_ are live, the rest
  // keep their storage for later runs.
  std::vector<Chain> chains_;
  std::size_t used_ = 0;
  // Indices of the chains most recently grown, the latest first.
  std::array<std::size_t, tried_chains> recent_{};
  std::size_t recent_count_ = 0;
  // For flush_grouped, kept for their storage.
  std::vector<double> grouped_coords_;
  std::vector<ColourRun> grouped_runs_;
};
