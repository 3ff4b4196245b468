# Writes the Tcl files INPUTS ("|"-separated, in order) as one C++ raw string,
# gui_script_text, in OUTPUT.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(script "")
foreach(input ${inputs})
  file(READ ${input} part)
  string(APPEND script "${part}")
endforeach()
string(FIND "${script}" ")tcl\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "The GUI script holds the raw-string delimiter )tcl\"")
endif()
file(WRITE ${OUTPUT}
  "// Generated from src/gui/*.tcl by cmake/embed_tcl.cmake; edit the Tcl files.\n"
  "#include \"gui_script.h\"\n\n"
  "const std::string_view gui_script_text = R\"tcl(${script})tcl\";\n")
