// Scratch folders and the files in them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// A fresh folder in the temporary directory, named after label, removed with
// everything in it. Throws when it cannot be made.
class TempDir {
 public:
  explicit TempDir(std::string_view label);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  // The path of a file in the folder.
  std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// The whole contents of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace support
