// Build-time tool: writes the GUI's settings (the view's list of them and
// each global's start value), made from the settings' table, to the file
// named by its argument.
#include <cstdio>
#include <string>

#include "view_files/settings_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.tcl\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string tcl = tcl_settings();
  const bool written =
      std::fwrite(tcl.data(), 1, tcl.size(), out) == tcl.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
