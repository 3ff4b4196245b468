// A child's environment: the test's own, with changes.
#pragma once

#include <string>
#include <vector>

namespace support {

// This process's environment with settings applied in order: "NAME=value"
// sets NAME, "NAME" alone removes it.
std::vector<std::string> environment_with(
    const std::vector<std::string>& settings);

}  // namespace support
