// The surfaces after the first as a user meets them: the Surfaces window and
// its dialog, the examples of several surfaces, and a picture of several
// surfaces saved as a view and opened again; the engine with each windowing
// shell, on a private X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/protocol_table.h"
#include "support/gui_session.h"
#include "support/temp_folder.h"

namespace {

using gui::GuiSession;
using support::TempDir;
using Lines = std::vector<std::string>;

const std::string terrain_file = std::string(DATA_DIR) + "/terrain.grid";

Lines sent(char letter, const std::vector<std::string>& values = {}) {
  return protocol::group(letter, values);
}

// The "S" group of a further surface: its slot, then its values in the
// group's order (kind, text, y, z, u and v ranges, file, colour, shown).
Lines surface(const std::string& slot, const std::vector<std::string>& values) {
  std::vector<std::string> all{slot};
  all.insert(all.end(), values.begin(), values.end());
  return sent('S', all);
}

// The lines that command makes the shell print, once the queue that they go
// through has let them all out and the engine has answered them.
Lines sent_by(GuiSession& session, const std::string& command) {
  const std::size_t before = session.upstream().size();
  session.eval(command);
  EXPECT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  EXPECT_TRUE(session.settle());
  const Lines after = session.upstream();
  return Lines(after.begin() + static_cast<std::ptrdiff_t>(before),
               after.end());
}

// Answers the about box and opens the Surfaces window from its menu.
void open_surfaces(GuiSession& session) {
  ASSERT_EQ(session.wait_for("winfo exists .about", "1"), "1");
  ASSERT_TRUE(session.settle());
  session.eval(".about.ok invoke");
  session.eval(".controls.mbar.surface.menu invoke Surfaces...");
  ASSERT_EQ(session.eval("winfo exists .surfaces"), "1");
}

// The list as the window shows it: a row's values a line.
std::string listed(GuiSession& session) {
  return session.eval(
      "join [lmap row [.surfaces.table.list children {}] "
      "{.surfaces.table.list item $row -values}] \\n");
}

// Which of the window's buttons take a click, in their order.
std::string buttons_on(GuiSession& session) {
  return session.eval(
      "lmap name {add edit remove up down} "
      "{expr {[.surfaces.buttons.$name cget -state] eq {normal}}}");
}

class SurfacesWindowTest : public testing::TestWithParam<gui::Shell> {};

INSTANTIATE_TEST_SUITE_P(Shells, SurfacesWindowTest,
                         testing::Values(gui::Shell::wish, gui::Shell::native),
                         [](const testing::TestParamInfo<gui::Shell>& info) {
                           return gui::shell_name(info.param);
                         });

// Each button sends its group, and the list shows what the engine answers;
// the selection follows the surface it added or moved.
TEST_P(SurfacesWindowTest, ButtonsSendTheirGroupsAndTheListFollowsTheEngine) {
  struct Row {
    const char* action;
    std::string command;
    Lines sent;
    std::string listed;   // the rows after the engine's answer
    const char* buttons;  // add edit remove up down
  };
  const std::string function_row = "function x*y red yes";
  const std::string sphere_row =
      "parametric {x = cos(u)*sin(v), y = sin(u)*sin(v), z = cos(v); u 0 to "
      "6.283185, v 0 to 3.141593} green no";
  const std::string terrain_row = "data " + terrain_file + " yellow yes";
  const Row rows[] = {
      {"add a function",
       ".surfaces.buttons.add invoke; set surfaces::form(function) { x*y }; "
       ".surface_edit.action.ok invoke",
       surface("1",
               {"function", "x*y", "", "", "", "", "", "", "", "red", "1"}),
       function_row, "1 1 1 0 0"},
      {"add the dialog's sphere, hidden",
       ".surfaces.buttons.add invoke; "
       ".surface_edit.kind.parametric invoke; "
       ".surface_edit.rows.shown invoke; .surface_edit.action.ok invoke",
       surface("2", {"parametric", "cos(u)*sin(v)", "sin(u)*sin(v)", "cos(v)",
                     "0", "6.283185", "0", "3.141593", "", "green", "0"}),
       function_row + "\n" + sphere_row, "1 1 1 1 0"},
      {"add a data grid",
       ".surfaces.buttons.add invoke; .surface_edit.kind.data invoke; "
       "set surfaces::form(file) {" +
           terrain_file + "}; .surface_edit.action.ok invoke",
       surface("3", {"data", "", "", "", "", "", "", "", terrain_file, "yellow",
                     "1"}),
       function_row + "\n" + sphere_row + "\n" + terrain_row, "1 1 1 1 0"},
      {"move the sphere up",
       ".surfaces.table.list selection set 2; update; "
       ".surfaces.buttons.up invoke",
       sent('M', {"1"}), sphere_row + "\n" + function_row + "\n" + terrain_row,
       "1 1 1 0 1"},
      {"move it down again", ".surfaces.buttons.down invoke", sent('M', {"1"}),
       function_row + "\n" + sphere_row + "\n" + terrain_row, "1 1 1 1 1"},
      {"edit the function",
       ".surfaces.table.list selection set 1; update; "
       ".surfaces.buttons.edit invoke; set surfaces::form(function) x-y; "
       "set surfaces::form(colour) orange; .surface_edit.action.ok invoke",
       surface("1",
               {"function", "x-y", "", "", "", "", "", "", "", "orange", "1"}),
       "function x-y orange yes\n" + sphere_row + "\n" + terrain_row,
       "1 1 1 0 1"},
      {"remove the grid",
       ".surfaces.table.list selection set 3; update; "
       ".surfaces.buttons.remove invoke",
       sent('X', {"3"}), "function x-y orange yes\n" + sphere_row, "1 1 1 1 0"},
  };
  GuiSession session(GetParam());
  open_surfaces(session);
  EXPECT_EQ(session.eval("wm title .surfaces"), "Vistrel-3D surfaces");
  EXPECT_EQ(session.eval("wm transient .surfaces"), ".");
  EXPECT_EQ(buttons_on(session), "1 0 0 0 0");
  // Cancel sends nothing.
  session.eval(".surfaces.buttons.add invoke");
  EXPECT_EQ(session.eval("wm title .surface_edit"), "Add surface");
  EXPECT_EQ(session.eval("wm transient .surface_edit"), ".");
  EXPECT_EQ(sent_by(session, ".surface_edit.action.cancel invoke"), Lines{});
  EXPECT_EQ(session.eval("winfo exists .surface_edit"), "0");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    EXPECT_EQ(sent_by(session, row.command), row.sent);
    EXPECT_EQ(session.eval("winfo exists .surface_edit"), "0");
    EXPECT_EQ(listed(session), row.listed);
    EXPECT_EQ(buttons_on(session), row.buttons);
  }

  // A file that the engine cannot read opens its error window and leaves
  // the list as it was.
  session.eval(
      ".surfaces.buttons.add invoke; .surface_edit.kind.data invoke; "
      "set surfaces::form(file) /no/such.grid");
  EXPECT_EQ(sent_by(session, ".surface_edit.action.ok invoke"),
            surface("3", {"data", "", "", "", "", "", "", "", "/no/such.grid",
                          "red", "1"}));
  EXPECT_EQ(session.wait_for("winfo exists .error0", "1"), "1");
  EXPECT_EQ(listed(session), "function x-y orange yes\n" + sphere_row);
  session.eval("destroy .error0");

  // A dialog that cannot send says why, sends nothing and stays open.
  const struct {
    const char* values;
    const char* said;
  } refused[] = {
      {"set surfaces::form(function) {  }",
       "A function surface needs its function f(x,y)."},
      {".surface_edit.kind.parametric invoke; set surfaces::form(z) {}",
       "A parametric surface needs x(u,v), y(u,v) and z(u,v)."},
      {".surface_edit.kind.parametric invoke; set surfaces::form(vhigh) pi",
       "The ranges of u and v must be numbers: \"pi\" is not."},
      {".surface_edit.kind.data invoke",
       "A data grid surface needs its data file."},
      {"set surfaces::form(function) x; "
       "set surfaces::form(colour) {dark slate gray}",
       "\"dark slate gray\" is not a colour: give a name of one word that Tk "
       "knows, or #rrggbb."},
      {"set surfaces::form(function) \"x\\ny\"",
       "A surface's value cannot hold a line break."},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.values);
    session.eval(std::string(".surfaces.buttons.add invoke; ") + row.values);
    EXPECT_EQ(sent_by(session, ".surface_edit.action.ok invoke"), Lines{});
    EXPECT_EQ(session.eval(".error0.message cget -text"), row.said);
    EXPECT_EQ(session.eval("winfo exists .surface_edit"), "1");
    session.eval("destroy .error0 .surface_edit");
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Every example clears the list; those of several surfaces set the first
// surface (or switch it off), add theirs and switch hidden lines on. Each
// draws its surfaces in their colours.
TEST_P(SurfacesWindowTest, ExamplesClearTheListAndDrawTheirSurfaces) {
  struct Row {
    const char* label;
    std::string listed;
    const char* colours;  // line colours of the picture, besides the axes'
    bool hidden;          // switches hidden lines on
  };
  const Row rows[] = {
      {"Torus",
       "parametric {x = (2+cos(v))*cos(u), y = (2+cos(v))*sin(u), z = sin(v); "
       "u 0 to 6.283185, v 0 to 6.283185} yellow yes",
       "yellow", true},
      {"Sphere cut by a plane",
       "parametric {x = 2.5*cos(u)*sin(v), y = 2.5*sin(u)*sin(v), z = "
       "2.5*cos(v); u 0 to 6.283185, v 0 to 3.141593} red yes",
       "blue red", true},
      {"Two functions crossing", "function (x*x-y*y)/8 red yes", "blue red",
       true},
      {"Data grid", "data " + terrain_file + " green yes", "green", true},
      {"sin(x+y) = xy+s", "", "blue", false},
  };
  GuiSession session(GetParam(), {"TERRAIN=" + terrain_file});
  open_surfaces(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Two surfaces of the user's, which the example takes away.
    session.eval(
        "view::want {S 1 function x {} {} {} {} {} {} {} cyan 1}; "
        "view::want {S 2 function y {} {} {} {} {} {} {} white 1}");
    ASSERT_EQ(session.wait_for("llength $surfaces::known", "2"), "2");
    const Lines lines =
        sent_by(session, std::string(".controls.mbar.functions.menu invoke {") +
                             row.label + "}");
    Lines removals = sent('X', {"2"});
    const Lines first = sent('X', {"1"});
    removals.insert(removals.end(), first.begin(), first.end());
    const Lines hidden = sent('H', {"1"});
    ASSERT_GE(lines.size(), removals.size() + hidden.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + removals.size()), removals);
    EXPECT_EQ(Lines(lines.end() - hidden.size(), lines.end()) == hidden,
              row.hidden);
    EXPECT_EQ(listed(session), row.listed);
    std::string colours;
    for (const char* colour : {"blue", "red", "yellow", "green"}) {
      if (session.eval("dict exists [gui_hook_items] line/" +
                       std::string(colour)) == "1") {
        colours += (colours.empty() ? "" : " ") + std::string(colour);
      }
    }
    EXPECT_EQ(colours, row.colours);
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Names file in the file dialog that a File menu entry opens, as a user
// types it, and answers it.
void through_file_dialog(GuiSession& session, const std::string& entry,
                         const std::string& file) {
  ASSERT_TRUE(session.open_modal(
      ".controls.mbar.file.menu invoke {" + entry + "}", ".__tk_filedialog"));
  session.eval(
      ".__tk_filedialog.contents.f2.ent delete 0 end; "
      ".__tk_filedialog.contents.f2.ent insert 0 {" +
      file + "}; .__tk_filedialog.contents.f2.ok invoke");
  ASSERT_EQ(session.wait_for("winfo ismapped .__tk_filedialog", "0"), "0");
  ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  ASSERT_TRUE(session.settle());
}

// A user draws a torus cut by a plane, the plane made in "Create" and the
// torus in the Surfaces window, saves it with File, "Save view...", and
// gets the same list and picture back from "Open view..." after changing
// both.
TEST_P(SurfacesWindowTest, TorusAndPlaneFromTheWindowSaveAndOpenAsAView) {
  TempDir dir("surfaces view");
  const std::string file = (dir.path() / "torus and plane.view").string();
  GuiSession session(GetParam());
  open_surfaces(session);
  session.eval(
      ".controls.mbar.surface.menu invoke Create; set f 0.3*x; "
      "set minx -3.5; set maxx 3.5; set miny -3.5; set maxy 3.5; set EXAG 1; "
      "set xrot -0.9; set yrot 0; set zrot 0.3; "
      ".param.frame2.update invoke; .param.frame2.close invoke");
  session.eval(
      ".surfaces.buttons.add invoke; .surface_edit.kind.parametric invoke; "
      "set surfaces::form(x) {(2+cos(v))*cos(u)}; "
      "set surfaces::form(y) {(2+cos(v))*sin(u)}; "
      "set surfaces::form(z) sin(v); set surfaces::form(vhigh) 6.283185; "
      "set surfaces::form(colour) yellow; .surface_edit.action.ok invoke");
  session.eval(".controls.hidden invoke");
  ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  ASSERT_TRUE(session.settle());
  const std::string torus =
      "parametric {x = (2+cos(v))*cos(u), y = (2+cos(v))*sin(u), z = sin(v); "
      "u 0 to 6.283185, v 0 to 6.283185} yellow yes";
  ASSERT_EQ(listed(session), torus);
  const std::string picture = session.eval("gui_hook_segments");
  EXPECT_EQ(session.eval("dict exists [gui_hook_items] line/yellow"), "1");
  through_file_dialog(session, "Save view...", file);
  ASSERT_TRUE(std::filesystem::exists(file));

  session.eval(
      ".surfaces.table.list selection set 1; update; "
      ".surfaces.buttons.remove invoke; set f x; apply");
  ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  ASSERT_TRUE(session.settle());
  ASSERT_EQ(listed(session), "");
  ASSERT_TRUE(session.eval("gui_hook_segments") != picture);

  through_file_dialog(session, "Open view...", file);
  EXPECT_EQ(listed(session), torus);
  EXPECT_EQ(session.eval("set f"), "0.3*x");
  EXPECT_TRUE(session.eval("gui_hook_segments") == picture)
      << "the picture that was saved";
  EXPECT_EQ(session.eval("winfo exists .error0"), "0");
  EXPECT_EQ(session.shell_errors(), Lines{});
}

}  // namespace
