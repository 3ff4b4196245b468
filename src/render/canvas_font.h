// The canvas's text font: its default, a sans font of 10 points, which
// fontconfig makes 10/72 of the screen's dots an inch in pixels; on the
// usual 96-dpi screen, 13 1/3 pixels.
#pragma once

inline constexpr const char* text_family = "sans-serif";
inline constexpr double text_size_px = 10.0 * 96.0 / 72.0;
