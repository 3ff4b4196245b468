// The settings' table: the engine's start state, its view and the GUI's
// globals all start at each row's start value, and a value stored through a
// row reads back through it.
#include "view_files/settings_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine_state.h"
#include "engine/settings_view.h"
#include "engine/view_pass.h"
#include "gui/gui_script.h"
#include "view_files/view_file.h"

namespace {

// The canonical form of a row's start value.
std::string canonical_start(ViewName name) {
  // check_view_value fills canonical and returns an empty reason on success. A nonempty reason
  // fails the calling test, but whatever canonical holds is still returned.
  std::string canonical;
  const std::string_view why =
      check_view_value(name, view_setting(name).start, canonical);
  EXPECT_TRUE(why.empty()) << why;
  return canonical;
}

// Walks every index below view_name_count. Both the view and setting_value must give the canonical
// form of the start value, not its raw text.
TEST(SettingsTable, TheEngineStartsAtEveryRowsStartValue) {
  const auto state = std::make_unique<EngineState>();
  const ViewSettings view = view_of_state(*state);
  for (std::size_t i = 0; i < view_name_count; ++i) {
    const auto name = static_cast<ViewName>(i);
    SCOPED_TRACE(std::string(view_setting(name).name));
    EXPECT_TRUE(view.has(name));
    EXPECT_EQ(view[name], canonical_start(name));
    EXPECT_EQ(setting_value(*state, name), canonical_start(name));
  }
}

TEST(SettingsTable, TheGuiStartsEachGlobalAtItsRowsStartValue) {
  for (const ViewSetting& row : view_settings()) {
    SCOPED_TRACE(std::string(row.name));
    // Each row must appear in the GUI script's list as a line indented eight spaces: its name, its
    // Tcl global (or "-" when it has none), then a space.
    const std::string in_list =
        "\n        " + std::string(row.name) + " " +
        std::string(row.tcl_global.empty() ? "-" : row.tcl_global) + " ";
    EXPECT_NE(gui_script_text.find(in_list), std::string_view::npos);
    if (row.tcl_global.empty()) continue;
    // A row with a global must also set it on a line of its own to the raw start text in braces,
    // not the canonical form.
    const std::string start = "\nset " + std::string(row.tcl_global) + " {" +
                              std::string(row.start) + "}\n";
    EXPECT_NE(gui_script_text.find(start), std::string_view::npos);
  }
}

TEST(SettingsTable, AValueStoredThroughARowReadsBackThroughIt) {
  struct Row {
    ViewName name;
    std::string value;
  };
  const Row rows[] = {
      {ViewName::function, "sin(x)*y"},
      {ViewName::minx, "-0.5"},
      {ViewName::zoom, "12.25"},
      {ViewName::canvas, "640x480"},
      {ViewName::resolution, "37"},
      {ViewName::colour, "orange"},
      {ViewName::background, "dark slate gray"},
      {ViewName::axes, "0"},
      {ViewName::hidden_lines, "1"},
      {ViewName::colour_by_height, "1"},
      {ViewName::point_file, "/p q.data"},
  };
  const auto state = std::make_unique<EngineState>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // Each value must differ from the start value, or reading it back would prove nothing about
    // the store.
    ASSERT_NE(row.value, canonical_start(row.name));
    store_setting(*state, row.name, row.value);
    EXPECT_EQ(setting_value(*state, row.name), row.value);
  }
}

}  // namespace
