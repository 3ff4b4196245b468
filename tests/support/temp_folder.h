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

// Makes dir the working directory while it lives, then restores the last.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(saved_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A relative name of exactly length characters, made in the working
// directory: folders of 200 characters down to a file name with blanks and
// Tcl specials ("My \"[$x]\" {TAG};" and then n's). The folders are made;
// the file is not.
std::string longest_name(std::size_t length, char tag);

// The whole contents of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace support
