// The GUI script writer: the embedded script goes out whole, with the
// project's version in place of every marker.
#include "gui/widgets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/gui_script.h"

namespace {

TEST(WidgetsTest, WritesTheScriptWithTheVersionFilledIn) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(widgets(out), 0);
  // widgets flushes, so the text is there before the stream is closed.
  std::string script(text, size);
  std::fclose(out);
  std::free(text);

  EXPECT_EQ(script.find(gui_version_marker), std::string::npos);
  const std::string title =
      std::string("Vistrel-3D, Version ") + vistrel_version;
  std::size_t titles = 0;
  for (auto at = script.find(title); at != std::string::npos;
       at = script.find(title, at + 1)) {
    ++titles;
  }
  EXPECT_EQ(titles, 2u) << "the about box and the help text";
  EXPECT_EQ(script.size() + titles * gui_version_marker.size(),
            gui_script_text.size() + titles * std::strlen(vistrel_version));
  EXPECT_TRUE(script.ends_with("\nabout\napply\n"));
}

}  // namespace
