#include "render/draw_picture.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "protocol/item_line.h"
#include "render/colour_names.h"
#include "render/pixel_line.h"

namespace {

// The canvas's rounding of a coordinate to a screen pixel: half away from
// zero.
double canvas_round(double value) {
  return value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

// The colours of one drawing, each word read once.
class Colours {
 public:
  // The colour of an escaped word; false with the canvas's message.
  bool find(std::string_view escaped, Rgb& colour, std::string& error) {
    const auto known = read_.find(escaped);
    if (known != read_.end()) {
      colour = known->second;
      return true;
    }
    const std::string word = unescape_tcl(escaped);
    const ColourRead result = read_colour(word, colour);
    if (result != ColourRead::ok) {
      error = colour_message(result, word);
      return false;
    }
    read_.emplace(escaped, colour);
    return true;
  }

 private:
  std::unordered_map<std::string_view, Rgb> read_;
};

void set_colour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0,
                       colour.blue / 255.0);
}

// A point of an item as the surface takes it: on pixels, the centre of the
// pixel the canvas rounds it to. Without smoothing, a pixel whose centre
// lies on a shape's edge is the shape's when the shape lies right of or
// below it, as on the screen: the shape moves up and left by cairo's
// smallest step (1/256 px), which settles those ties and no others.
double pixel_point(double value, const DrawStyle& style) {
  if (!style.on_pixels) return value;
  const double tie_break = style.antialias ? 0.0 : 1.0 / 256;
  return canvas_round(value) + 0.5 - tie_break;
}

// Runs of line items, drawn with one stroke per colour: the canvas draws
// each 1 px wide with flat ends. Stroking segment by segment costs cairo
// far more than the drawing itself, and a coloured mesh changes colour at
// almost every segment; so in smoothed pixels a run between other items is
// drawn colour by colour, in the order the colours first come. Where two
// segments of different colours cross, the later colour may then lie
// under the earlier one: a pixel or two, blended at the edges anyway.
// Without smoothing, where each pixel takes one colour as on the screen,
// and in vector files, which keep every item in its order, only
// neighbouring segments of one colour share a stroke; without smoothing,
// one fill of the pixels that the X server gives them instead.
class LineBatch {
 public:
  LineBatch(cairo_t* cr, const DrawStyle& style, int width, int height)
      : cr_(cr),
        style_(style),
        by_colour_(style.on_pixels && style.antialias),
        by_pixels_(style.on_pixels && !style.antialias &&
                   width <= pixel_line_reach && height <= pixel_line_reach),
        width_(width),
        height_(height) {}

  void add(const std::array<double, 4>& coords, Rgb colour) {
    Group* group = nullptr;
    if (!groups_.empty() && groups_.back().colour == colour) {
      group = &groups_.back();
    } else if (by_colour_) {
      for (Group& known : groups_) {
        if (known.colour == colour) group = &known;
      }
    }
    if (group == nullptr) {
      if (!by_colour_) flush();
      group = &groups_.emplace_back(Group{colour, {}});
    }
    group->segments.push_back(coords);
  }

  void flush() {
    for (const Group& group : groups_) {
      set_colour(cr_, group.colour);
      if (by_pixels_) fill_pixels(group);
      for (const std::array<double, 4>& coords : group.segments) {
        if (by_pixels_ && reaches(coords)) continue;
        cairo_move_to(cr_, pixel_point(coords[0], style_),
                      pixel_point(coords[1], style_));
        cairo_line_to(cr_, pixel_point(coords[2], style_),
                      pixel_point(coords[3], style_));
      }
      cairo_stroke(cr_);
    }
    groups_.clear();
  }

 private:
  struct Group;

  // Whether the segment's rounded points lie where its pixels are found
  // exactly.
  static bool reaches(const std::array<double, 4>& coords) {
    return std::all_of(coords.begin(), coords.end(), [](double value) {
      return std::fabs(value) < static_cast<double>(pixel_line_reach);
    });
  }

  // The group's segments within reach as the X server fills them, pixel
  // by pixel: cairo's stroke without smoothing rounds the slanted edges to
  // its 1/256 px grid and takes or leaves pixels a hair's width from the
  // edge, on about one pixel in twenty of a mesh.
  void fill_pixels(const Group& group) {
    runs_.clear();
    for (const std::array<double, 4>& coords : group.segments) {
      if (!reaches(coords)) continue;
      pixel_line(std::lround(canvas_round(coords[0])),
                 std::lround(canvas_round(coords[1])),
                 std::lround(canvas_round(coords[2])),
                 std::lround(canvas_round(coords[3])), width_, height_, runs_);
    }
    for (const PixelRun& run : runs_) {
      cairo_rectangle(cr_, run.x, run.y, run.length, 1);
    }
    cairo_fill(cr_);
  }

  struct Group {
    Rgb colour;
    std::vector<std::array<double, 4>> segments;
  };
  cairo_t* cr_;
  const DrawStyle& style_;
  const bool by_colour_;
  const bool by_pixels_;
  const int width_;
  const int height_;
  std::vector<Group> groups_;
  std::vector<PixelRun> runs_;
};

// The canvas fills the rectangle's corners' span and outlines it in black,
// 1 px wide, centred on its edge.
void draw_rectangle(cairo_t* cr, const std::array<double, 4>& coords, Rgb fill,
                    const DrawStyle& style) {
  double x1 = std::min(coords[0], coords[2]);
  double y1 = std::min(coords[1], coords[3]);
  double x2 = std::max(coords[0], coords[2]);
  double y2 = std::max(coords[1], coords[3]);
  double offset = 0;
  if (style.on_pixels) {
    x1 = canvas_round(x1);
    y1 = canvas_round(y1);
    // At least one pixel either way, as on the screen.
    x2 = std::max(canvas_round(x2), x1 + 1);
    y2 = std::max(canvas_round(y2), y1 + 1);
    offset = 0.5;
  }
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  set_colour(cr, fill);
  cairo_fill(cr);
  cairo_rectangle(cr, x1 + offset, y1 + offset, x2 - x1, y2 - y1);
  set_colour(cr, Rgb{});
  cairo_stroke(cr);
}

void draw_text(cairo_t* cr, const DownstreamLine& item, Rgb colour,
               const DrawStyle& style) {
  const std::string text = unescape_tcl(item.text);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  const TextBlock box{extents.x_advance, font.ascent, font.descent};
  const TextOrigin origin = place_text(item.coords[0], item.coords[1],
                                       item.anchor, box, style.on_pixels);
  set_colour(cr, colour);
  cairo_move_to(cr, origin.x, origin.baseline);
  cairo_show_text(cr, text.c_str());
}

// A font metric rounded up to whole pixels, as the canvas takes it.
long whole_pixels_up(double value) {
  return std::lround(std::ceil(value - 1e-9));
}

// The share of the block's width left of the anchor's point and of its
// height above it.
struct AnchorShares {
  int left_half = 1;  // 0, 1 or 2 halves
  int above_half = 1;
};

AnchorShares anchor_shares(std::string_view anchor) {
  AnchorShares shares;
  if (anchor == "center" || anchor.empty()) return shares;
  if (anchor.starts_with('n')) shares.above_half = 0;
  if (anchor.starts_with('s')) shares.above_half = 2;
  if (anchor.ends_with('w')) shares.left_half = 0;
  if (anchor.ends_with('e')) shares.left_half = 2;
  if (anchor.size() > 2 ||
      (anchor.size() == 2 &&
       (anchor[0] == anchor[1] || anchor[0] == 'e' || anchor[0] == 'w' ||
        anchor[1] == 'n' || anchor[1] == 's'))) {
    return AnchorShares{};
  }
  return shares;
}

}  // namespace

TextOrigin place_text(double x, double y, std::string_view anchor,
                      const TextBlock& box, bool on_pixels) {
  const AnchorShares shares = anchor_shares(anchor);
  if (!on_pixels) {
    const double top = y - shares.above_half * (box.ascent + box.descent) / 2;
    return {x - shares.left_half * box.width / 2, top + box.ascent};
  }
  // The canvas works in whole pixels: its font's metrics, the text's width
  // and the halves of the block are integers. Metrics that are whole
  // already may come back from cairo a rounding error above it (13 as
  // 13.000000000000002 at some sizes), which is no further pixel.
  const long ascent = whole_pixels_up(box.ascent);
  const long height = ascent + whole_pixels_up(box.descent);
  const long width = std::lround(box.width);
  const long left =
      static_cast<long>(canvas_round(x)) - (shares.left_half == 1   ? width / 2
                                            : shares.left_half == 2 ? width
                                                                    : 0);
  const long top =
      static_cast<long>(canvas_round(y)) - (shares.above_half == 1 ? height / 2
                                            : shares.above_half == 2 ? height
                                                                     : 0);
  return {static_cast<double>(left), static_cast<double>(top + ascent)};
}

bool draw_picture(cairo_t* cr, const Picture& picture, const DrawStyle& style,
                  std::string& error) {
  Colours colours;
  Rgb colour;
  if (!colours.find(picture.background, colour, error)) return false;
  set_colour(cr, colour);
  cairo_paint(cr);

  // Smoothed with cairo's fast rasteriser: 1 px lines look as they do with
  // its finest, drawn in little more than half the time.
  cairo_set_antialias(
      cr, style.antialias ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_select_font_face(cr, text_family, CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, picture.text_size);

  LineBatch lines(cr, style, picture.width, picture.height);
  std::string_view rest = picture.items;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view()
                                         : rest.substr(end + 1);
    if (line.empty()) continue;
    const std::optional<DownstreamLine> item = read_downstream_line(line);
    if (!item) {
      lines.flush();
      error = "a line that is no canvas item: " + std::string(line);
      return false;
    }
    if (item->kind == DownstreamKind::clear ||
        item->kind == DownstreamKind::error_call) {
      continue;
    }
    if (!colours.find(item->word, colour, error)) {
      lines.flush();
      return false;
    }
    if (item->kind == DownstreamKind::line_item) {
      lines.add(item->coords, colour);
      continue;
    }
    lines.flush();
    if (item->kind == DownstreamKind::rectangle_item) {
      draw_rectangle(cr, item->coords, colour, style);
    } else {
      draw_text(cr, *item, colour, style);
    }
  }
  lines.flush();
  return true;
}

void release_drawing_caches() {
  // cairo lets go of its fonts first; fontconfig can then free the rest.
  cairo_debug_reset_static_data();
  FcFini();
}
