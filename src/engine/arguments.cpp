/*
 * Reads the command line into an Arguments in two passes. The first looks only for --help, -h or
 * --version ahead of any "--" and settles the mode at once. The second walks every argument: at
 * most one non-empty view file (a bare "-" or anything after "--" counts as one), and --output,
 * --size and --set, whose values option_value takes either after "=" or from the next argument. A
 * --set value is checked against the view file's names and stored in canonical form. --output
 * switches the mode to output, and --size or --set without it is refused.
 */
#include "engine/arguments.h"

#include <string_view>

#include "view_files/view_file.h"

namespace {

// The value of an option: "--name=VALUE" or "--name VALUE". False with the
// reason when the value is missing.
bool option_value(std::span<const char* const> args, std::size_t& at,
                  std::string_view name, std::string& value,
                  std::string& error) {
  // The caller has already matched name through is_option, so arg is either exactly name or name
  // followed by "=".
  const std::string_view arg = args[at];
  // "--size=600x600" gives "600x600"; "--output=" gives an empty value, which the caller then
  // rejects.
  if (arg.size() > name.size() && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  // A bare option as the last argument has nothing after it to take.
  if (at + 1 == args.size()) {
    error = std::string(name) + " needs a value";
    return false;
  }
  // Advances the caller's index, so its loop skips the value instead of reading it as an argument.
  value = args[++at];
  return true;
}

// "NAME=VALUE" with a view file's name and a value it may hold.
bool read_setting(const std::string& text, Arguments& arguments,
                  std::string& error) {
  // Only the first "=" splits, so in "a=b=c" the name is "a" and the value is "b=c".
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = "--set " + text + ": NAME=VALUE expected";
    return false;
  }
  const std::string name = text.substr(0, equals);
  ViewName found{};
  if (!find_view_name(name, found)) {
    error = "--set " + text + ": unknown name \"" + name + "\"";
    return false;
  }
  std::string canonical;
  const std::string_view why = check_view_value(
      found, std::string_view(text).substr(equals + 1), canonical);
  if (!why.empty()) {
    error = "--set " + text + ": the " + name + " " + std::string(why);
    return false;
  }
  // Keeps the order given, with the checked canonical value rather than the typed one.
  arguments.settings.emplace_back(name, canonical);
  return true;
}

// Matching "--output" must not also match "--outputs": only an exact match or the name followed by
// "=" counts.
bool is_option(std::string_view arg, std::string_view name) {
  return arg == name || (arg.starts_with(name) && arg.size() > name.size() &&
                         arg[name.size()] == '=');
}

}  // namespace

bool parse_arguments(std::span<const char* const> args, Arguments& arguments,
                     std::string& error) {
  // --help or --version, whichever comes first, answers whatever else the
  // line holds.
  for (const std::string_view arg : args) {
    // After "--", a "--help" is a view file's name, not a request.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      arguments.mode = Arguments::Mode::help;
      return true;
    }
    if (arg == "--version") {
      arguments.mode = Arguments::Mode::version;
      return true;
    }
  }
  bool options_end = false;
  bool drawing_options = false;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    std::string value;
    // Positional: everything after "--", the single "-", and anything not starting with '-'.
    if (options_end || arg == "-" || !arg.starts_with('-')) {
      if (!arguments.view_file.empty()) {
        error = "more than one view file: \"" + arguments.view_file +
                "\" and \"" + std::string(arg) + "\"";
        return false;
      }
      arguments.view_file = arg;
      if (arguments.view_file.empty()) {
        error = "an empty name for the view file";
        return false;
      }
    } else if (arg == "--") {
      options_end = true;
    } else if (is_option(arg, "--output")) {
      if (!option_value(args, at, "--output", value, error)) return false;
      if (value.empty()) {
        error = "--output needs a file name";
        return false;
      }
      arguments.output = value;
    } else if (is_option(arg, "--size")) {
      if (!option_value(args, at, "--size", value, error)) return false;
      if (!read_view_size(value, arguments.width, arguments.height)) {
        error = "--size " + value +
                ": a width and a height in pixels expected, as 600x600";
        return false;
      }
      drawing_options = true;
    } else if (is_option(arg, "--set")) {
      if (!option_value(args, at, "--set", value, error) ||
          !read_setting(value, arguments, error)) {
        return false;
      }
      drawing_options = true;
    } else {
      error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
  }
  // Output mode is chosen only after every argument is read, so --output may come before or after
  // --size and --set.
  if (!arguments.output.empty()) {
    arguments.mode = Arguments::Mode::output;
  } else if (drawing_options) {
    error = "--size and --set go with --output";
    return false;
  }
  return true;
}
