/*
 * Builds a child's environment from this process's own, applying each setting in order, so a later
 * setting for a name overrides an earlier one.
 */
#include "support/environment.h"

extern char** environ;

namespace support {

std::vector<std::string> environment_with(
    const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) env.emplace_back(*var);
  for (const std::string& setting : settings) {
    // Both "PATH=/x" and "PATH" give the prefix "PATH=", so either drops every PATH entry first.
    const std::string name = setting.substr(0, setting.find('=')) + "=";
    std::erase_if(
        env, [&](const std::string& var) { return var.starts_with(name); });
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  return env;
}

}  // namespace support
