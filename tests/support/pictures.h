// Pictures of the screen or of a file, three bytes a pixel, and the inks the
// program draws with.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int center_x() const { return x + width / 2; }
  int center_y() const { return y + height / 2; }
};

using Rgb = std::array<std::uint8_t, 3>;

// The colours the program draws with: the surface "blue", the point markers
// "red" and the joining lines "grey", which Tk's colour tables give as
// #bebebe or #808080 by version; so any neutral middle grey counts.
enum class Ink { blue, red, grey };
bool is(Ink ink, const Rgb& pixel);

// A picture, rows top to bottom; empty (no pixels) when none could be had.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  bool operator==(const Image&) const = default;
  bool empty() const { return rgb.empty(); }
  Rgb at(int x, int y) const;
  Image crop(const Rect& area) const;
  int count(Ink ink) const;
  // The smallest box holding every pixel of the ink; none when there is none.
  std::optional<Rect> bounds(Ink ink) const;
  bool write_ppm(const std::filesystem::path& file) const;
};

// A binary PPM of depth 8, as import and convert write it; an empty image
// when the data is no such picture or is cut short.
Image parse_ppm(const std::string& data);
Image read_ppm(const std::filesystem::path& file);

// The whole screen of the display that env names, through import; an empty
// image when import fails.
Image screenshot(const std::vector<std::string>& env);
// A picture file as ImageMagick reads it; an empty image when it cannot.
Image read_picture(const std::filesystem::path& file,
                   const std::vector<std::string>& env);

}  // namespace support
