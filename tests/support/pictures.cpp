/*
 * Holds screen pictures as rows of packed 8-bit RGB bytes, read from binary PPM that ImageMagick's
 * import or convert prints. They can be cropped, tested pixel by pixel against fixed ink colours,
 * counted and bounded by ink, and written back as PPM. Every failure to get or parse a picture
 * gives an empty image of width and height 0.
 */
#include "support/pictures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/process.h"
#include "support/temp_folder.h"

namespace support {

Rgb Image::at(int x, int y) const {
  // Three bytes per pixel, row by row: with width 10, pixel (2,1) starts at (1*10+2)*3 = 36.
  const auto i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image Image::crop(const Rect& area) const {
  const int x0 = std::clamp(area.x, 0, width);
  const int y0 = std::clamp(area.y, 0, height);
  // Clamping the far edge to at least the near one keeps sizes from going negative: in a 100-wide
  // image, x=90 and width 20 give a part 10 wide, and x=150 gives one 0 wide.
  const int x1 = std::clamp(area.x + area.width, x0, width);
  const int y1 = std::clamp(area.y + area.height, y0, height);
  Image part;
  part.width = x1 - x0;
  part.height = y1 - y0;
  part.rgb.reserve(static_cast<std::size_t>(part.width) * part.height * 3);
  for (int y = y0; y < y1; ++y) {
    const auto row =
        rgb.begin() + static_cast<std::ptrdiff_t>(
                          (static_cast<std::size_t>(y) * width + x0) * 3);
    part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
  }
  return part;
}

bool is(Ink ink, const Rgb& pixel) {
  const auto [r, g, b] = pixel;
  switch (ink) {
    case Ink::blue:
      return r == 0 && g == 0 && b == 255;
    case Ink::red:
      return r == 255 && g == 0 && b == 0;
    case Ink::grey:
      // Any neutral pixel from 64 to 224 inclusive counts as grey, so black, white and near-black
      // do not.
      return r == g && g == b && r >= 64 && r <= 224;
  }
  return false;
}

int Image::count(Ink ink) const {
  int n = 0;
  // Stops before a trailing partial pixel.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    n += is(ink, {rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  return n;
}

std::optional<Rect> Image::bounds(Ink ink) const {
  // Starting at the far edges and at -1 lets the first match set all four; x1 stays -1 when
  // nothing matches.
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!is(ink, at(x, y))) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool Image::write_ppm(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()),
            static_cast<std::streamsize>(rgb.size()));
  return static_cast<bool>(out);
}

Image parse_ppm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, max_value = 0;
  in >> magic >> width >> height >> max_value;
  if (!in || magic != "P6" || width <= 0 || height <= 0 || max_value != 255) {
    return {};
  }
  // Skips the one whitespace byte that ends the header, so the pixel bytes start at tellg.
  in.get();  // the single blank after the header
  const auto start = static_cast<std::size_t>(in.tellg());
  const auto size = static_cast<std::size_t>(width) * height * 3;
  // Data shorter than width*height*3 after the header gives an empty image.
  if (data.size() < start + size) return {};
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + size));
  return image;
}

Image read_ppm(const std::filesystem::path& file) {
  return parse_ppm(read_file(file));
}

Image screenshot(const std::vector<std::string>& env) {
  const Ending result = run(
      {"import", "-silent", "-window", "root", "-depth", "8", "ppm:-"}, env);
  if (result.status != 0) return {};
  return parse_ppm(result.out);
}

Image read_picture(const std::filesystem::path& file,
                   const std::vector<std::string>& env) {
  const Ending result =
      run({"convert", file.string(), "-depth", "8", "ppm:-"}, env);
  if (result.status != 0) return {};
  return parse_ppm(result.out);
}

}  // namespace support
