// One drawing routine for every picture file: the items of one pass, as the
// engine wrote them into the shell, drawn onto a cairo surface the way the
// canvas draws them.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "render/canvas_font.h"

// What the canvas showed after one pass.
struct Picture {
  // The pass's lines as written to the shell, each ending in a newline:
  // items, the clear and error calls (which draw nothing).
  std::string_view items;
  int width = 0;  // the canvas's size in pixels
  int height = 0;
  std::string_view background;  // a colour word, as the canvas takes it
  // The text font's size in pixels: a screen of other dots an inch gives
  // the canvas's text another size.
  double text_size = text_size_px;
};

struct DrawStyle {
  // Pixels: each point rounded to the screen's pixel as the canvas rounds
  // it, lines 1 px wide across whole pixels. Vector files keep every
  // coordinate exactly as the item has it.
  bool on_pixels = false;
  // Smooth edges; off, every pixel takes one colour as on the screen.
  bool antialias = true;
};

// A text block's size and where it is put.
struct TextBlock {
  double width = 0;   // advance of the whole text
  double ascent = 0;  // font's ascent and descent: the block is their sum
  double descent = 0;
};

struct TextOrigin {
  double x = 0;         // left end of the text
  double baseline = 0;  // its baseline
};

// Where a text item at (x, y) with this anchor puts its text: "n", "ne",
// "e", "se", "s", "sw", "w", "nw" or "center" (also empty, or any other
// word) name the point of the block that lies at (x, y). On pixels the
// canvas's integer steps are kept: the point rounded, half the block's
// whole pixels taken off.
TextOrigin place_text(double x, double y, std::string_view anchor,
                      const TextBlock& box, bool on_pixels);

// Draws the background and every item of picture onto cr, in order. False
// with the reason in error when a colour is one the canvas refuses (with
// the canvas's own words) or a line is none the engine writes; what was
// drawn until then stays.
bool draw_picture(cairo_t* cr, const Picture& picture, const DrawStyle& style,
                  std::string& error);

// Hands back the fonts and font configuration that drawing text loads and
// keeps for the rest of the run. Call it once nothing more is drawn, at the
// end, so that a leak checker sees only real leaks.
void release_drawing_caches();
