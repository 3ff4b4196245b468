// PNG files from cairo's pixels, through libpng, tuned for speed: the
// pictures are line drawings on one colour, which the fastest compression
// level already packs well.
#pragma once

#include <cairo.h>

#include <string>

// Writes the RGB24 image surface (flushed) as an 8-bit RGB PNG through
// write, which returns false to stop. On failure reason says why.
bool write_png(cairo_surface_t* image,
               bool (*write)(void*, const unsigned char*, unsigned int),
               void* context, std::string& reason);
