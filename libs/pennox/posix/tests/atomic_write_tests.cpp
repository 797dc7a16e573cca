/*
 * Runs the file-replacing writes on real temporary folders and looks at what a caller is left
 * with: the target's content, its permissions, the error returned and any temporary file still
 * lying beside it. Failures come from a forced step, from the system itself (a folder without
 * write permission, a full tmpfs) or from a child process killed in the middle of a write. Where a
 * test changes something that outlasts it, such as the working folder, a mount or a folder's
 * permissions, it puts that back before its assertions can return early.
 */
#include "pennox/posix/atomic_write.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/temp_folder.hpp"

namespace vx::posix {
namespace {

using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
namespace fs = std::filesystem;

// Looks in this one folder only, not below it, and matches ".tmp" anywhere in a name, which covers
// the "<target>.tmp-XXXXXX" pattern of the writes.
bool has_tmp_file(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

// Follows a symbolic link, so for a link this is the mode of the file it names.
fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

TEST(AtomicWrite, CreatesAndReplacesWithoutLeavingTemporary) {
  TempFolder dir;
  fs::path target = dir.path() / "doc.vxtl";
  ASSERT_TRUE(write_file_atomically("first", target));
  EXPECT_EQ(read_all(target), "first");
  // An empty text never enters the write loop, yet the rename must still put a file of no bytes
  // over "first".
  ASSERT_TRUE(write_file_atomically("", target));
  EXPECT_EQ(read_all(target), "");
  ASSERT_TRUE(write_file_atomically(std::string(1 << 20, 'x'), target));
  EXPECT_EQ(read_all(target).size(), std::size_t{1} << 20);
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

// A writer killed mid-write leaves its temporary; the next write of that target removes it, but not one
// that a live writer holds, nor another file's.
TEST(AtomicWrite, TheNextWriteRemovesTheTemporariesOfKilledWriters) {
  TempFolder dir;
  const fs::path target = dir.path() / "doc.vxtl";
  // Three rounds, so that the second and third child each start with a leftover to clear before
  // they create their own temporary.
  for (int kill = 0; kill < 3; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)write_file_atomically_by(target, [](const fs::path& temporary) {
        // SIGKILL can't be caught and runs no destructors, so the half-written file stays under
        // its temporary name. The kernel closes the dead child's descriptors, which frees the lock
        // and marks the file as abandoned.
        write_all(temporary, "half");
        ::raise(SIGKILL);
        return std::error_code{};
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a killed child from one that came back from the write and reached _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // Each killed write removed the one before it: only the last one's temporary is left.
  ASSERT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
  // Both names must survive the cleanup: the first has another target's prefix, the second has
  // seven characters after "tmp-" where the pattern has six.
  write_all(dir.path() / "other.vxtl.tmp-abc123", "another file's");
  write_all(dir.path() / "doc.vxtl.tmp-abc1234", "not the pattern");
  // "live00" is six letters and digits, so this name does fit the pattern, and only the lock taken
  // below keeps the file.
  const fs::path live = dir.path() / "doc.vxtl.tmp-live00";
  write_all(live, "being written");
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A flock lock belongs to one opening of the file, so the cleanup's own open conflicts with it
  // even though both happen in this process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // This write clears the third child's leftover and renames its own temporary away, so neither is
  // in the list below.
  ASSERT_TRUE(write_file_atomically("whole", target));
  EXPECT_EQ(read_all(target), "whole");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // A folder is listed in no particular order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"doc.vxtl", "doc.vxtl.tmp-abc1234", "doc.vxtl.tmp-live00",
                                             "other.vxtl.tmp-abc123"}));
  ::close(held);
  // With the descriptor closed the lock is gone, so the same file now counts as abandoned. This
  // goes through the by-name write, which does the same cleanup.
  ASSERT_TRUE(write_file_atomically_by(target, [](const fs::path& temporary) {
    write_all(temporary, "again");
    return std::error_code{};
  }));
  EXPECT_FALSE(fs::exists(live));
}

TEST(AtomicWrite, RelativeTargetInWorkingFolder) {
  TempFolder dir;
  fs::path old = fs::current_path();
  fs::current_path(dir.path());
  // The parent path of a bare name is empty; the write has to take "." for it, both when it looks
  // for leftovers and when it flushes the folder.
  auto r = write_file_atomically("here", "rel.json");
  // The working folder is shared by the whole process, so it goes back before the assertion, which
  // would leave the test on a failure.
  fs::current_path(old);
  ASSERT_TRUE(r);
  EXPECT_EQ(read_all(dir.path() / "rel.json"), "here");
}

// Every step that fails before the rename keeps the old content and removes the temporary file.
TEST(AtomicWrite, InjectedFailuresKeepOldFile) {
  const std::error_code disk_full(ENOSPC, std::generic_category());
  // SyncFolder is left out because it comes after the rename, when the old content is already
  // gone; the next test covers it.
  for (AtomicWriteStep step : {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync,
                               AtomicWriteStep::Rename}) {
    // A new folder for each step, so one step's leftovers can't show up in another's check.
    TempFolder dir;
    fs::path target = dir.path() / "prefs.json";
    write_all(target, "old");
    auto r = write_file_atomically_failing("new", target, step, disk_full);
    ASSERT_FALSE(r) << static_cast<int>(step);
    // The forced code must come back unchanged, not replaced by an error from the clean-up.
    EXPECT_EQ(r.error(), disk_full);
    EXPECT_EQ(read_all(target), "old") << static_cast<int>(step);
    EXPECT_FALSE(has_tmp_file(dir.path())) << static_cast<int>(step);
  }
}

TEST(AtomicWrite, FailedFolderSyncIsReportedAfterReplacing) {
  TempFolder dir;
  fs::path target = dir.path() / "a.json";
  write_all(target, "old");
  std::error_code io(EIO, std::generic_category());
  auto r = write_file_atomically_failing("new", target, AtomicWriteStep::SyncFolder, io);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), io);
  // The rename has already happened by then, so an error from this step means "replaced, but
  // perhaps not yet durable", not "unchanged".
  EXPECT_EQ(read_all(target), "new");
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

TEST(AtomicWrite, RealSystemFailures) {
  TempFolder dir;
  // A parent that is a regular file: the temporary file cannot be created.
  fs::path blocker = dir.path() / "plain";
  write_all(blocker, "x");
  auto r = write_file_atomically("t", blocker / "doc.vxtl");
  ASSERT_FALSE(r);
  // "plain" is a file, so no path can lead through it, and the system answers ENOTDIR.
  EXPECT_EQ(r.error(), std::errc::not_a_directory);

  // A target that is a non-empty folder: the rename fails, the temporary file goes away.
  fs::path folder = dir.path() / "busy";
  fs::create_directories(folder / "inside");
  r = write_file_atomically("t", folder);
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  // A temporary for the target "busy" would lie beside that folder, not inside it, so the parent
  // is searched.
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

// The superuser passes every permission check, so as root the write runs in a child that has taken the
// rights of the unprivileged "nobody", who owns the folder and cannot write it: the check a user's save meets.
TEST(AtomicWrite, ReadOnlyFolderKeepsOldFile) {
  constexpr uid_t nobody = 65534;
  TempFolder dir;
  fs::path target = dir.path() / "doc.vxtl";
  write_all(target, "old");
  const bool root = geteuid() == 0;
  if (root) {
    // Only an owner's bits are set below, so "nobody" must own the folder for them to apply to the
    // child.
    ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
  }
  // Read and search without write: the old file can still be reached, but no temporary can be
  // created beside it.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  std::error_code error;
  bool written = false;
  if (root) {
    // Giving up root can't be undone within a process, so a child does it and the parent keeps the
    // rights it needs to restore the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first: after setuid the process no longer has the right to change it. The
      // exit codes are 0 for written, 1 for permission denied, 2 for another error and 3 for a
      // failed change of user.
      if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
      auto r = write_file_atomically("new", target);
      ::_exit(r ? 0 : r.error() == std::errc::permission_denied ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not become nobody";
    written = WEXITSTATUS(status) == 0;
    // An exit code of 2 leaves `error` empty, so the comparison with permission_denied below
    // fails, as it should for an unexpected error.
    if (WEXITSTATUS(status) == 1) error = std::make_error_code(std::errc::permission_denied);
  } else {
    auto r = write_file_atomically("new", target);
    written = r.has_value();
    if (!r) error = r.error();
  }
  // Restored before the assertions, so that the folder can be emptied even when one of them fails.
  fs::permissions(dir.path(), fs::perms::owner_all);
  ASSERT_FALSE(written);
  EXPECT_EQ(error, std::errc::permission_denied);
  EXPECT_EQ(read_all(target), "old");
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

TEST(AtomicWrite, ALinkPlantedBesideTheTargetIsNeverFollowed) {
  TempFolder dir;
  const fs::path victim = dir.path() / "victim";
  write_all(victim, "secret");
  const fs::path target = dir.path() / "doc.vxtl";
  // The second name fits the pattern of a leftover, so the cleanup does try it; its open refuses
  // links, and the entry is skipped. mkostemp creates its file exclusively, so it can't open
  // either link.
  for (const char* planted : {"doc.vxtl.tmp", "doc.vxtl.tmp-000000"}) fs::create_symlink(victim, dir.path() / planted);
  ASSERT_TRUE(write_file_atomically("saved", target));
  EXPECT_EQ(read_all(victim), "secret");
  EXPECT_EQ(read_all(target), "saved");
}

TEST(AtomicWrite, KeepsTheOldFilesPermissions) {
  TempFolder dir;
  const fs::path target = dir.path() / "doc.vxtl";
  write_all(target, "old");
  // Owner-only differs from what a new file gets under a common mask of 022, so a kept mode can be
  // told from a default one.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_file_atomically("new", target));
  EXPECT_EQ(mode_of(target), fs::perms::owner_read | fs::perms::owner_write);
  // A new file gets the usual mode less the creation mask, not the private mode of a temporary file.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const fs::path fresh = dir.path() / "fresh.vxtl";
  ASSERT_TRUE(write_file_atomically("new", fresh));
  // With a mask of 022 this is 0644, where mkostemp alone would leave 0600.
  EXPECT_EQ(static_cast<unsigned>(mode_of(fresh)), 0666u & ~static_cast<unsigned>(mask));
}

TEST(AtomicWrite, ASymbolicLinkDocumentReplacesTheFileItNames) {
  TempFolder dir;
  fs::create_directories(dir.path() / "real");
  const fs::path real = dir.path() / "real" / "doc.vxtl";
  write_all(real, "old");
  const fs::path link = dir.path() / "doc.vxtl";
  fs::create_symlink(real, link);
  ASSERT_TRUE(write_file_atomically("new", link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_all(real), "new");
  // The temporary is made beside the file the link names, so both folders are searched.
  EXPECT_FALSE(has_tmp_file(dir.path()));
  EXPECT_FALSE(has_tmp_file(dir.path() / "real"));
}

TEST(AtomicWrite, FullDiskKeepsOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
  TempFolder dir;
  // The tmpfs covers the test's own folder, so the temporary and the target share its 64 KB. The
  // old file fits, and the 1 MB text runs out of space partway.
  const std::string mount = "mount -t tmpfs -o size=64k vx-full " + dir.path().string() + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "this machine refuses to mount a tmpfs here";
  const fs::path target = dir.path() / "doc.vxtl";
  write_all(target, "old");
  auto r = write_file_atomically(std::string(1 << 20, 'x'), target);
  // Read while the tmpfs is still mounted, since its files vanish with it; the assertions wait
  // until after the unmount so that a failure can't leave it mounted.
  const bool kept = read_all(target) == "old", clean = !has_tmp_file(dir.path());
  std::system(("umount " + dir.path().string()).c_str());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_space_on_device);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(clean);
}

}  // namespace
}  // namespace vx::posix

namespace vx::posix {
namespace {

TEST(AtomicWriteBy, WriterFillsATemporaryThatReplacesTheTarget) {
  vx::testing::TempFolder dir;
  const std::filesystem::path target = dir.path() / "part.step";
  vx::testing::write_all(target, "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::path seen;
  ASSERT_TRUE(write_file_atomically_by(target, [&](const std::filesystem::path& temporary) {
    seen = temporary;
    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    vx::testing::write_all(temporary, "new");
    return std::error_code{};
  }));
  EXPECT_NE(seen, target);
  // The rename took the temporary's name away; nothing is left to remove.
  EXPECT_FALSE(std::filesystem::exists(seen));
  EXPECT_EQ(vx::testing::read_all(target), "new");
  // 0640 is neither mkostemp's 0600 nor the usual 0644, so it can only have come from the old
  // file.
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::mask,
            std::filesystem::perms(0640));
}

TEST(AtomicWriteBy, AFailedOrMisbehavingWriterLeavesTheTargetAndNoTemporary) {
  vx::testing::TempFolder dir;
  const std::filesystem::path target = dir.path() / "part.igs";
  vx::testing::write_all(target, "old");
  // The content is half written when the error is returned, so the temporary has to be removed
  // without reaching the rename.
  const auto failed = write_file_atomically_by(target, [](const std::filesystem::path& temporary) {
    vx::testing::write_all(temporary, "half");
    return std::make_error_code(std::errc::no_space_on_device);
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::make_error_code(std::errc::no_space_on_device));
  // A writer that swapped the file for a link to elsewhere is refused rather than renamed into place.
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  vx::testing::write_all(elsewhere, "secret");
  // After the writer returns, the file is opened again without following links, so the link makes
  // that open fail before the rename. The clean-up then removes the link itself, not the file it
  // names.
  const auto swapped = write_file_atomically_by(target, [&](const std::filesystem::path& temporary) {
    std::filesystem::remove(temporary);
    std::filesystem::create_symlink(elsewhere, temporary);
    return std::error_code{};
  });
  EXPECT_FALSE(swapped);
  EXPECT_EQ(vx::testing::read_all(target), "old");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Pieces land in order under the given permissions; a fill that fails half way, on its own or through a
// piece it could not write, leaves the old file and no temporary.
TEST(AtomicWriteStreamed, PiecesReplaceTheTargetOrNothingDoes) {
  vx::testing::TempFolder dir;
  const std::filesystem::path target = dir.path() / "doc-1.vxtl";
  ASSERT_TRUE(write_file_atomically_streamed(target, 0600, [](const PutPiece& put) {
    for (std::string_view piece : {"{\n", "  \"a\": 1\n", "}\n"})
      if (std::error_code ec = put(piece)) return ec;
    return std::error_code{};
  }));
  EXPECT_EQ(vx::testing::read_all(target), "{\n  \"a\": 1\n}\n");
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::mask, std::filesystem::perms(0600));
  // The first piece is already in the temporary when the fill gives up with an error of its own,
  // not one from a write, and that error is the one returned.
  const auto refused = write_file_atomically_streamed(target, 0600, [](const PutPiece& put) {
    if (std::error_code ec = put("{\n")) return ec;
    return std::make_error_code(std::errc::operation_canceled);
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::make_error_code(std::errc::operation_canceled));
  EXPECT_EQ(vx::testing::read_all(target), "{\n  \"a\": 1\n}\n");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace vx::posix

namespace vx::posix {
namespace {

namespace fs = std::filesystem;

// A target that exists and is not a regular file, once links are followed, is refused before anything
// is written, by both writes: the FIFO stays a FIFO and nothing is left beside it. A link to a regular
// file still replaces the file it names.
TEST(WriteTarget, OnlyAbsentOrRegularTargetsAreWritten) {
  vx::testing::TempFolder dir;
  const fs::path fifo = dir.path() / "pipe.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = dir.path() / "folder.vxtl";
  fs::create_directory(folder);
  // The link is no FIFO itself; it has to be refused for what it leads to.
  const fs::path to_fifo = dir.path() / "to-pipe.stl";
  fs::create_symlink(fifo, to_fifo);
  const fs::path real = dir.path() / "real.stl";
  vx::testing::write_all(real, "old");
  const fs::path to_real = dir.path() / "to-real.stl";
  fs::create_symlink(real, to_real);

  bool writer_called = false;
  // The same write through the by-name variant, noting whether the writer was reached at all.
  const auto by = [&](const fs::path& target) {
    return write_file_atomically_by(target, [&](const fs::path& temporary) {
      writer_called = true;
      vx::testing::write_all(temporary, "new");
      return std::error_code{};
    });
  };
  for (const fs::path& refused : {fifo, folder, to_fifo}) {
    EXPECT_EQ(check_write_target(refused).error(), FileError::NotRegularFile) << refused;
    EXPECT_EQ(write_file_atomically("new", refused).error(), FileError::NotRegularFile) << refused;
    EXPECT_EQ(by(refused).error(), FileError::NotRegularFile) << refused;
  }
  // Shows that the refusal comes before the writer gets a path, not after it has filled a file.
  EXPECT_FALSE(writer_called);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(folder));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // Cut at its NUL byte the path would name "real.stl": nothing is written there.
  const fs::path with_nul((dir.path() / "real.stl").native() + std::string("\0.bak", 5));
  EXPECT_EQ(write_file_atomically("new", with_nul).error(), FileError::NulByteInPath);
  EXPECT_EQ(vx::testing::read_all(real), "old");

  // A name that doesn't exist yet passes the check, or no new file could be saved.
  EXPECT_TRUE(check_write_target(dir.path() / "absent.stl"));
  ASSERT_TRUE(write_file_atomically("new", to_real));
  EXPECT_TRUE(fs::is_symlink(to_real));
  EXPECT_EQ(vx::testing::read_all(real), "new");
  // The content is "new" already, so this second write shows that the by-name variant also accepts
  // the link and leaves it in place.
  ASSERT_TRUE(by(to_real));
  EXPECT_TRUE(fs::is_symlink(to_real));
}

}  // namespace
}  // namespace vx::posix
