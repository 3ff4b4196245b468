# Writes the Tcl file INPUT as the C++ raw string gui_script_text in OUTPUT.
file(READ ${INPUT} script)
string(FIND "${script}" ")tcl\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter )tcl\"")
endif()
file(WRITE ${OUTPUT}
  "// Generated from widgets.tcl by cmake/embed_tcl.cmake; edit the Tcl file.\n"
  "#include \"gui_script.h\"\n\n"
  "const std::string_view gui_script_text = R\"tcl(${script})tcl\";\n")
