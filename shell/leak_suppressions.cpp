// Built into the sanitized shell only. Tk's text drawing leaves a few
// allocations in fontconfig behind at exit (its font patterns, which Tk
// does not hand back); they are fontconfig's, not the shell's, so the leak
// check passes over them, quietly (the shell's standard error is compared
// with the stock shell's), and still catches every leak of our own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
