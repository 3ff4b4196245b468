// The Tcl/Tk script of the interface, embedded from src/gui/*.tcl at build
// time.
#pragma once

#include <string_view>

// The script's text, holding the marker below wherever the version goes.
extern const std::string_view gui_script_text;

inline constexpr std::string_view gui_version_marker = "@VERSION@";
