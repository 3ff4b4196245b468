# Writes the Tcl files INPUTS ("|"-separated, in order) as one C++ character
# array, gui_script_text, in OUTPUT. An array rather than a string literal:
# the script is longer than the longest literal a compiler must take.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(hex "")
foreach(input ${inputs})
  file(READ ${input} part HEX)
  string(APPEND hex "${part}")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from src/gui/*.tcl by cmake/embed_tcl.cmake; edit the Tcl files.\n"
  "#include \"gui/gui_script.h\"\n\n"
  "namespace {\n"
  "constexpr char script[] = {\n${bytes}};\n"
  "}  // namespace\n\n"
  "const std::string_view gui_script_text(script, sizeof script);\n")
