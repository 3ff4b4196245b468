// Linked into every test program that runs the engine's code in its own
// process: the fonts that drawing picture files caches are handed back at
// exit, before the sanitizers' leak check runs.
#include "render/draw_picture.h"

namespace {

struct DrawingCachesReleased {
  DrawingCachesReleased() = default;
  DrawingCachesReleased(const DrawingCachesReleased&) = delete;
  DrawingCachesReleased& operator=(const DrawingCachesReleased&) = delete;
  ~DrawingCachesReleased() { release_drawing_caches(); }
};

const DrawingCachesReleased release_at_exit;

}  // namespace
