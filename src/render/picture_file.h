// Picture files: the engine's last picture written as PNG, SVG, PDF,
// PostScript or EPS, by the extension of the file's name.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "render/draw_picture.h"

enum class PictureFormat { none, png, svg, pdf, eps, ps };

// The format that the name's extension gives, in any case: ".png", ".svg",
// ".pdf", ".eps" or ".ps"; none for another or no extension.
PictureFormat picture_format(std::string_view path);

// Draws picture in format into the bytes of a file, handed to write in
// pieces (write returns false to stop, with its reason). False with the
// reason: a refused colour, or the failed write's own words in every
// format. PNG is drawn with style's anti-aliasing; the vector formats keep
// every coordinate as the items have it.
bool render_picture(const Picture& picture, PictureFormat format,
                    const DrawStyle& style,
                    bool (*write)(void* context, const unsigned char* data,
                                  unsigned int size, std::string& reason),
                    void* context, std::string& reason);

// Writes picture to path in the format its extension names, atomically;
// false with a message naming the file and the reason, and nothing written.
bool save_picture(const Picture& picture, const char* path,
                  std::array<char, message_capacity>& message);

// "Cannot save the picture as "PATH": REASON.", a path too long to show
// whole shown by its start.
void saving_message(std::string_view path, std::string_view reason,
                    std::array<char, message_capacity>& message);

// The same with the drawing's style chosen (tests switch anti-aliasing off).
bool save_picture(const Picture& picture, const char* path,
                  const DrawStyle& style,
                  std::array<char, message_capacity>& message);
