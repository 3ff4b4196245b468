/*
 * Writes the last picture as a file whose name's extension picks PNG or one of cairo's vector
 * surfaces. save_picture picks the format, opens an AtomicFile, has render_picture draw and stream
 * the bytes into it through the write callback, and commits only if every step succeeds; any
 * failure goes through saving_message. render_picture routes cairo's stream output through a Sink,
 * so a writer's refusal stops all later writes and its reason is reported in place of cairo's
 * status text. PNG draws pixel-rounded into an image surface held in a LargeBlock, while the
 * vector formats keep coordinates exact.
 */
#include "render/picture_file.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <cstdio>
#include <memory>

#include "base/atomic_file.h"
#include "base/file_reading.h"
#include "base/large_block.h"
#include "render/png_writer.h"

namespace {

// Deleter for unique_ptr, so a surface is destroyed on every early return.
struct SurfaceCloser {
  void operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
  }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceCloser>;

// Deleter for unique_ptr, so a context is destroyed on every early return, before the surface it
// draws on.
struct ContextCloser {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Context = std::unique_ptr<cairo_t, ContextCloser>;

// Only a is folded to lower case; b must already be lower case, as the extensions in the table
// are.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c =
        a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// Where cairo's stream writers send the bytes, and why they stopped.
struct Sink {
  // Returns false to stop, filling its string with the reason.
  bool (*write)(void*, const unsigned char*, unsigned int, std::string&);
  void* context;
  bool failed = false;
  std::string refusal{};  // the writer's reason
};

cairo_status_t write_to_sink(void* closure, const unsigned char* data,
                             unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  // Once failed, later chunks are refused without calling the writer, so the first refusal's
  // reason is the one kept.
  if (sink->failed ||
      !sink->write(sink->context, data, length, sink->refusal)) {
    sink->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

Surface vector_surface(PictureFormat format, Sink& sink, double width,
                       double height) {
  switch (format) {
    case PictureFormat::svg: {
      Surface surface(cairo_svg_surface_create_for_stream(write_to_sink, &sink,
                                                          width, height));
      // One unit a pixel, as the canvas measures.
      cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
      return surface;
    }
    case PictureFormat::pdf:
      return Surface(cairo_pdf_surface_create_for_stream(write_to_sink, &sink,
                                                         width, height));
    case PictureFormat::eps:
    case PictureFormat::ps: {
      Surface surface(cairo_ps_surface_create_for_stream(write_to_sink, &sink,
                                                         width, height));
      // EPS and PS share the PostScript surface; this flag alone tells them apart.
      cairo_ps_surface_set_eps(surface.get(), format == PictureFormat::eps);
      return surface;
    }
    // Only none reaches here, since PNG is handled before the call; the caller turns nullptr into
    // "no such picture format".
    default:
      return nullptr;
  }
}

// True when cairo or the writer failed, with the reason: the writer's own
// words when it refused, else cairo's.
bool failed_status(cairo_status_t status, const Sink& sink,
                   std::string& reason) {
  if (status == CAIRO_STATUS_SUCCESS && !sink.failed) return false;
  // A writer that failed without giving a reason falls back to cairo's text for the status.
  reason = sink.failed && !sink.refusal.empty()
               ? sink.refusal
               : cairo_status_to_string(status);
  return true;
}

bool write_to_file(void* context, const unsigned char* data, unsigned int size,
                   std::string& reason) {
  return static_cast<AtomicFile*>(context)->write(data, size, reason);
}

}  // namespace

PictureFormat picture_format(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return PictureFormat::none;
  const std::string_view extension = name.substr(dot);
  constexpr std::array<std::pair<std::string_view, PictureFormat>, 5> formats{{
      {".png", PictureFormat::png},
      {".svg", PictureFormat::svg},
      {".pdf", PictureFormat::pdf},
      {".eps", PictureFormat::eps},
      {".ps", PictureFormat::ps},
  }};
  for (const auto& [known, format] : formats) {
    if (equal_ignoring_case(extension, known)) return format;
  }
  return PictureFormat::none;
}

bool render_picture(const Picture& picture, PictureFormat format,
                    const DrawStyle& style,
                    bool (*write)(void*, const unsigned char*, unsigned int,
                                  std::string&),
                    void* context, std::string& reason) {
  Sink sink{write, context};
  // A canvas of 0 px or less still gives a picture of at least 1 x 1.
  const int width = std::max(picture.width, 1);
  const int height = std::max(picture.height, 1);
  if (format == PictureFormat::png) {
    // The pixels in a large block: a few page faults for megabytes.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    const LargeBlock pixel_block(static_cast<std::size_t>(stride) *
                                 static_cast<std::size_t>(height));
    if (pixel_block.data() == nullptr) {
      reason = "out of memory";
      return false;
    }
    // pixel_block is declared before surface, so it is destroyed after it and outlives every draw
    // into it.
    Surface surface(cairo_image_surface_create_for_data(
        pixel_block.data(), CAIRO_FORMAT_RGB24, width, height, stride));
    Context cr(cairo_create(surface.get()));
    DrawStyle pixels = style;
    pixels.on_pixels = true;
    if (!draw_picture(cr.get(), picture, pixels, reason)) return false;
    // The PNG path never touches the Sink, so only cairo's own status can fail here; it is checked
    // before encoding.
    if (failed_status(cairo_status(cr.get()), sink, reason)) return false;
    // write_png gets the caller's writer directly, not the Sink.
    return write_png(surface.get(), write, context, reason);
  }
  Surface surface = vector_surface(format, sink, width, height);
  if (!surface) {
    reason = "no such picture format";
    return false;
  }
  {
    // The inner block destroys the context before cairo_surface_finish, so finish sees everything
    // drawn.
    Context cr(cairo_create(surface.get()));
    DrawStyle vector = style;
    vector.on_pixels = false;
    if (!draw_picture(cr.get(), picture, vector, reason)) return false;
    if (failed_status(cairo_status(cr.get()), sink, reason)) return false;
  }
  // Finishing sends the rest of the document through write_to_sink, and any error there shows in
  // the surface's status.
  cairo_surface_finish(surface.get());
  return !failed_status(cairo_surface_status(surface.get()), sink, reason);
}

bool save_picture(const Picture& picture, const char* path,
                  std::array<char, message_capacity>& message) {
  // The default style draws with anti-aliasing.
  return save_picture(picture, path, DrawStyle{}, message);
}

bool save_picture(const Picture& picture, const char* path,
                  const DrawStyle& style,
                  std::array<char, message_capacity>& message) {
  std::string reason;
  const PictureFormat format = picture_format(path);
  bool saved = false;
  // No file is opened for an unknown extension.
  if (format == PictureFormat::none) {
    reason = "the name must end in .png, .svg, .pdf, .eps or .ps";
  } else {
    AtomicFile file;
    // Short-circuits, so commit runs only when open and render have both succeeded.
    saved =
        file.open(path, reason) &&
        render_picture(picture, format, style, write_to_file, &file, reason) &&
        file.commit(reason);
  }
  if (saved) return true;
  saving_message(path, reason, message);
  return false;
}

void saving_message(std::string_view path, std::string_view reason,
                    std::array<char, message_capacity>& message) {
  const ShownPath name = shown_path(path);
  // Prints the part of the path that shown_path returns, then its cut marker; snprintf truncates
  // the whole message to message_capacity.
  std::snprintf(message.data(), message.size(),
                "Cannot save the picture as \"%.*s%s\": %.*s.", name.length,
                name.text, name.cut, static_cast<int>(reason.size()),
                reason.data());
}
