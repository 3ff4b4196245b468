/*
 * Makes and removes scratch folders, builds long relative file names, and reads whole files.
 * TempDir lets mkdtemp fill in the six X's with a unique suffix and removes the whole tree when
 * destroyed, ignoring errors.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace support {

TempDir::TempDir(std::string_view label) {
  std::string pattern = (std::filesystem::temp_directory_path() /
                         ("vistrel-" + std::string(label) + "-XXXXXX"))
                            .string();
  // mkdtemp rewrites the X's in place, so pattern holds the created path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return (path_ / name).string();
}

std::string longest_name(std::size_t length, char tag) {
  std::string folders;
  // Adds folders while one more would still leave 30 characters for the file; the fixed part of
  // the file name is 14 characters. For length 300: one folder of 201, then 14, then 85 n's.
  while (folders.size() + 201 + 30 < length) {
    folders += std::string(200, 'd') + "/";
  }
  std::filesystem::create_directories(folders);
  std::string name = folders + "My \"[$x]\" {" + tag + "};";
  name += std::string(length - name.size(), 'n');
  return name;
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace support
