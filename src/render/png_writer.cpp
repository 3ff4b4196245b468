/*
 * Writes an RGB24 cairo image surface as an 8-bit RGB PNG, handing every byte to a caller's write
 * function. write_png checks the surface, creates libpng's structs with one PngSink as both the
 * I/O and the error pointer, and write_rows sets the header, compression and pixel layout and then
 * writes each row. A stop by the writer or a libpng error longjmps back to the setjmp in
 * write_rows. The sink records which of the two happened, so write_png can build the reason after
 * the structs are destroyed.
 */
#include "render/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>

namespace {

// Reached from the callbacks through libpng's I/O and error pointers; refused tells a stop by the
// caller's writer apart from a libpng error.
struct PngSink {
  bool (*write)(void*, const unsigned char*, unsigned int, std::string&);
  void* context;
  bool refused = false;
  std::string refusal{};          // the writer's reason, when refused
  const char* failure = nullptr;  // libpng's message
};

void write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->write(sink->context, data, static_cast<unsigned int>(length),
                   sink->refusal)) {
    sink->refused = true;
    png_longjmp(png, 1);
  }
}

void flush_data(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // The first cause is kept: a libpng error that follows a refusal, or a second error, does not
  // replace it.
  if (!sink->refused && sink->failure == nullptr) sink->failure = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The libpng calls, in a function of plain locals only, as its errors jump
// back to the setjmp here.
bool write_rows(png_structp png, png_infop info, cairo_surface_t* image) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  // Runs of one colour are the picture's bulk, which the compressor finds
  // unfiltered: smaller and sooner than with any filter, or a search.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // Cairo keeps each pixel as a native 32-bit 0xXXRRGGBB.
  if constexpr (std::endian::native == std::endian::little) {
    // In memory a little-endian pixel is B, G, R, X, so the bytes are swapped to RGB and the
    // fourth is dropped after them; on big-endian it comes first, as X, R, G, B.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + y * stride);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(cairo_surface_t* image,
               bool (*write)(void*, const unsigned char*, unsigned int,
                             std::string&),
               void* context, std::string& reason) {
  cairo_surface_flush(image);
  if (cairo_image_surface_get_data(image) == nullptr ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) {
    reason = "no pixels to write";
    return false;
  }
  PngSink sink{write, context};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink,
                                            on_error, on_warning);
  // Without a write struct there is no info struct, so nothing is written and written stays false;
  // with no libpng message recorded, the reason becomes "out of memory".
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &sink, write_data, flush_data);
    written = write_rows(png, info, image);
  }
  png_destroy_write_struct(&png, &info);
  if (written) return true;
  if (sink.refused) {
    // A writer that stops without a reason still gets a message.
    reason = sink.refusal.empty() ? "cannot write the file" : sink.refusal;
  } else {
    reason = sink.failure != nullptr ? sink.failure : "out of memory";
  }
  return false;
}
