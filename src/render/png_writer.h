// PNG files from cairo's pixels, through libpng, tuned for speed: the
// pictures are line drawings on one colour, which the fastest compression
// level already packs well.
#pragma once

#include <cairo.h>

#include <string>

// Writes the RGB24 image surface (flushed) as an 8-bit RGB PNG through
// write, which returns false to stop with its reason (such as the system's
// "No space left on device"). On failure reason says why: write's words,
// or libpng's.
bool write_png(cairo_surface_t* image,
               bool (*write)(void* context, const unsigned char* data,
                             unsigned int size, std::string& reason),
               void* context, std::string& reason);
