#include "base/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
  int error;         // the system's answer
  bool opens;        // the failure comes at the commit
};

TEST(AtomicFile, FailuresGiveTheSystemsReasonAndLeaveNothing) {
  const support::TempDir dir("atomic-bad");
  fs::create_directory(dir.path() / "folder");
  const Refused rows[] = {
      {"no/such/out.txt", ENOENT, false},
      {"folder/", EISDIR, false},
      {"", EISDIR, false},
      {"folder", EISDIR, true},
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
    EXPECT_EQ(reason, std::strerror(row.error));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
  }
}

// Writes text to path through an AtomicFile; false with the reason.
bool save_text(const std::string& path, const std::string& text,
               std::string& reason) {
  AtomicFile file;
  return file.open(path.c_str(), reason) &&
         file.write(text.data(), text.size(), reason) && file.commit(reason);
}

struct LinkRow {
  const char* label;
  // Links made before the save, as name and what it holds; a name held
  // from "/" is taken from the scratch folder.
  std::vector<std::pair<std::string, std::string>> links;
  std::string saved_as;  // the name given to the save
  std::string receiver;  // the file that gets the bytes; empty: none
  int error;             // when none, the system's answer
};

// What each link holds, read back.
std::vector<std::string> link_texts(const fs::path& dir, const LinkRow& row) {
  std::vector<std::string> texts;
  for (const auto& [name, held] : row.links) {
    std::error_code error;
    texts.push_back(fs::read_symlink(dir / name, error).string());
  }
  return texts;
}

// A save through a symbolic link writes the file that the chain of links
// leads to, made if it does not exist yet, and every link stays as it was.
TEST(AtomicFile, SavesThroughLinksAndKeepsThem) {
  const LinkRow rows[] = {
      {"a link", {{"link.txt", "real.txt"}}, "link.txt", "real.txt", 0},
      {"a link from the root",
       {{"link.txt", "/real.txt"}},
       "link.txt",
       "real.txt",
       0},
      {"a link in another folder",
       {{"sub/link.txt", "../real.txt"}},
       "sub/link.txt",
       "real.txt",
       0},
      {"a chain",
       {{"first.txt", "sub/second.txt"}, {"sub/second.txt", "../real.txt"}},
       "first.txt",
       "real.txt",
       0},
      {"a dangling link",
       {{"link.txt", "sub/new.txt"}},
       "link.txt",
       "sub/new.txt",
       0},
      {"a link into no folder",
       {{"link.txt", "no/new.txt"}},
       "link.txt",
       "",
       ENOENT},
      {"a loop", {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}}, "a.txt", "", ELOOP},
      {"a link to a folder", {{"link.txt", "sub"}}, "link.txt", "", EISDIR},
  };
  for (const LinkRow& row : rows) {
    SCOPED_TRACE(row.label);
    const support::TempDir dir("atomic-links");
    fs::create_directory(dir.path() / "sub");
    std::ofstream(dir.path() / "real.txt") << "old";
    for (const auto& [name, held] : row.links) {
      const std::string target =
          held.front() == '/' ? dir.path().string() + held : held;
      fs::create_symlink(target, dir.path() / name);
    }
    const std::vector<std::string> links_before = link_texts(dir.path(), row);
    const std::set<std::string> top = names_in(dir.path());
    const std::set<std::string> sub = names_in(dir.path() / "sub");

    std::string reason;
    const bool saved = save_text(dir.file(row.saved_as), "new", reason);
    EXPECT_EQ(saved, !row.receiver.empty()) << reason;
    if (saved) {
      EXPECT_EQ(support::read_file(dir.path() / row.receiver), "new");
      EXPECT_TRUE(
          fs::is_regular_file(fs::symlink_status(dir.path() / row.receiver)));
    } else {
      EXPECT_EQ(reason, std::strerror(row.error));
    }
    if (row.receiver != "real.txt") {
      EXPECT_EQ(support::read_file(dir.path() / "real.txt"), "old");
    }
    EXPECT_EQ(link_texts(dir.path(), row), links_before);
    // Only the receiver may be new; no temporary file stays.
    std::set<std::string> expected_sub = sub;
    if (row.receiver == "sub/new.txt") expected_sub.insert("new.txt");
    EXPECT_EQ(names_in(dir.path()), top);
    EXPECT_EQ(names_in(dir.path() / "sub"), expected_sub);
  }
}

// What a save over an existing file did, and what the system said first of
// writing into that file (0: it may be written), tried without changing it.
struct Outcome {
  int writable_error = 0;
  bool saved = false;
  std::string reason;
};

Outcome save_over(const std::string& path) {
  Outcome outcome;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    outcome.writable_error = errno;
  } else {
    ::close(fd);
  }
  outcome.saved = save_text(path, "new", outcome.reason);
  return outcome;
}

// Who saves: this process, or a child of a root process that has given
// root up, so that the refusals a normal user meets are met on any machine.
struct Saver {
  uid_t uid;
  gid_t gid;
  bool in_child;
};

constexpr uid_t nobody = 65534;

bool read_exactly(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_exactly(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// A string through a pipe: its length, then its bytes.
bool send_text(int fd, const std::string& text) {
  const std::size_t size = text.size();
  return write_exactly(fd, &size, sizeof size) &&
         write_exactly(fd, text.data(), size);
}

bool receive_text(int fd, std::string& text) {
  std::size_t size = 0;
  if (!read_exactly(fd, &size, sizeof size) || size > 1 << 20) return false;
  text.resize(size);
  return read_exactly(fd, text.data(), size);
}

// In a child that has become the saver: the outcome down the pipe, and
// exit status 0; status 2 when the user cannot be switched.
[[noreturn]] void save_in_child(const Saver& saver, const std::string& path,
                                int pipe_end) {
  if (::setgroups(0, nullptr) != 0 || ::setgid(saver.gid) != 0 ||
      ::setuid(saver.uid) != 0) {
    ::_exit(2);
  }
  const Outcome outcome = save_over(path);
  const int flags[] = {outcome.writable_error, outcome.saved ? 1 : 0};
  const bool sent = write_exactly(pipe_end, flags, sizeof flags) &&
                    send_text(pipe_end, outcome.reason);
  ::_exit(sent ? 0 : 1);
}

// save_over as the saver; nothing when the system lets no child switch.
std::optional<Outcome> save_over_as(const Saver& saver,
                                    const std::string& path) {
  if (!saver.in_child) return save_over(path);
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    save_in_child(saver, path, ends[1]);
  }
  ::close(ends[1]);
  Outcome outcome;
  int flags[2] = {};
  const bool received = child > 0 &&
                        read_exactly(ends[0], flags, sizeof flags) &&
                        receive_text(ends[0], outcome.reason);
  ::close(ends[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  outcome.writable_error = flags[0];
  outcome.saved = flags[1] != 0;
  return outcome;
}

struct ExistingRow {
  const char* name;
  mode_t mode;
  bool others;  // the file belongs to a user other than the saver
};

// A file that exists is replaced only when the saver may write into it (a
// read-only file, or another user's, is not replaced behind its back
// through the folder's permission), else refused with the system's reason,
// changing nothing; a replaced file keeps its permissions. Whether the
// system lets the saver write it is asked of the system: root may write a
// read-only file. Under root the rows run as root and again as a user who
// is not, in a folder of their own.
TEST(AtomicFile, AFileTheUserMayNotWriteIsRefused) {
  const ExistingRow rows[] = {
      {"own.txt", 0644, false},          {"read-only.txt", 0444, false},
      {"none.txt", 0000, false},         {"others.txt", 0644, true},
      {"others-shared.txt", 0666, true}, {"others-read-only.txt", 0444, true},
  };
  const bool root = ::geteuid() == 0;
  std::vector<Saver> savers = {{::geteuid(), ::getegid(), false}};
  if (root) savers.push_back({nobody, nobody, true});
  std::vector<std::string> not_run;
  for (const Saver& saver : savers) {
    SCOPED_TRACE("user " + std::to_string(saver.uid));
    const support::TempDir dir("atomic-existing");
    if (root) {
      ASSERT_EQ(::chown(dir.path().c_str(), saver.uid, saver.gid), 0);
    }
    std::set<std::string> names;
    for (const ExistingRow& row : rows) {
      SCOPED_TRACE(row.name);
      // Only root can give a file to another user.
      if (row.others && !root) {
        not_run.push_back(row.name);
        continue;
      }
      const std::string path = dir.file(row.name);
      std::ofstream(path) << "old";
      names.insert(row.name);
      const uid_t owner =
          row.others ? (saver.uid == 0 ? nobody : 0) : saver.uid;
      if (root) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
      }
      ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);

      const std::optional<Outcome> outcome = save_over_as(saver, path);
      if (!outcome) {
        not_run.push_back(std::string(row.name) + " (no user to switch to)");
        continue;
      }
      const bool writable = outcome->writable_error == 0;
      EXPECT_EQ(outcome->saved, writable) << outcome->reason;
      if (!writable) {
        EXPECT_EQ(outcome->reason, std::strerror(outcome->writable_error));
      }
      struct stat status {};
      ASSERT_EQ(::stat(path.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, row.mode);
      // Read back by its owner, who may read it once the mode is checked.
      ::chmod(path.c_str(), 0600);
      EXPECT_EQ(support::read_file(path), writable ? "new" : "old");
      EXPECT_EQ(names_in(dir.path()), names);
    }
  }
  std::string skipped;
  for (const std::string& row : not_run) skipped += row + "; ";
  if (!skipped.empty()) GTEST_SKIP() << "not run here: " << skipped;
}

}  // namespace
