#include "atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The bytes reach the name only on commit, whole; until then the old file
// stays and a hidden temporary file sits beside it.
TEST(AtomicFile, CommitReplacesTheFileWhole) {
  const support::TempDir dir("atomic");
  const std::string path = dir.file("out.txt");
  std::ofstream(path) << "old";
  std::string reason;
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(path.c_str(), reason)) << reason;
    ASSERT_TRUE(file.write("new text", 8, reason)) << reason;
    EXPECT_EQ(support::read_file(path), "old");
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
    ASSERT_TRUE(file.commit(reason)) << reason;
  }
  EXPECT_EQ(support::read_file(path), "new text");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.txt"});
}

// A file given up before its commit leaves nothing behind.
TEST(AtomicFile, NoCommitLeavesNothing) {
  const support::TempDir dir("atomic-none");
  std::string reason;
  {
    AtomicFile file;
    ASSERT_TRUE(file.open(dir.file("out.txt").c_str(), reason)) << reason;
    ASSERT_TRUE(file.write("x", 1, reason));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

struct Refused {
  std::string name;  // in the scratch folder
  const char* reason;
  bool opens;  // the failure comes at the commit
};

TEST(AtomicFile, FailuresGiveTheSystemsReasonAndLeaveNothing) {
  const support::TempDir dir("atomic-bad");
  fs::create_directory(dir.path() / "folder");
  const Refused rows[] = {
      {"no/such/out.txt", "No such file or directory", false},
      {"folder/", "Is a directory", false},
      {"", "Is a directory", false},
      {"folder", "Is a directory", true},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.name.empty() ? "" : dir.file(row.name);
    std::string reason;
    AtomicFile file;
    const bool opened = file.open(path.c_str(), reason);
    EXPECT_EQ(opened, row.opens);
    if (opened) {
      EXPECT_FALSE(file.commit(reason));
    }
    EXPECT_EQ(reason, row.reason);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
  }
}

}  // namespace
