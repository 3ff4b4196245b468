// The blank characters of the texts that the engine and the shell read, as
// the C locale's isblank() and isspace() take them, whatever locale the
// process runs in (Tk sets the user's).
#pragma once

// A blank within a line: space or tab.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// White space as "%s" and "%lf" skip it: a blank, or one of the line and
// page breaks (line feed, carriage return, vertical tab, form feed).
constexpr bool is_space(char c) {
  return is_blank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
