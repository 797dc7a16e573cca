/*
 * Checks that replacing a file leaves either the old content or the new one in place, without a
 * temporary file beside it. Each test works in a temporary folder of its own and then looks at
 * what the target or the folder holds. Failures come from two sources: a variant of the call that
 * is told which step fails and with which error, and real conditions of the file system.
 */
#include "persist/atomic_write.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "persist/tests/temp_folder.hpp"

namespace vx::persist {
namespace {

using testing::read_all;
using testing::TempFolder;
using testing::write_all;
namespace fs = std::filesystem;

// Looks only at the folder's direct entries and only at the ".tmp" extension; a leftover under
// another ending or in a subfolder would not be noticed.
bool has_tmp_file(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".tmp") return true;
  return false;
}

TEST(AtomicWrite, CreatesAndReplacesWithoutLeavingTemporary) {
  TempFolder dir;
  fs::path target = dir.path() / "doc.vxtl";
  ASSERT_TRUE(write_file_atomically("first", target));
  EXPECT_EQ(read_all(target), "first");
  ASSERT_TRUE(write_file_atomically("", target));
  EXPECT_EQ(read_all(target), "");
  // 1 << 20 is 1048576 bytes, so comparing the sizes shows whether a large content arrived whole.
  ASSERT_TRUE(write_file_atomically(std::string(1 << 20, 'x'), target));
  EXPECT_EQ(read_all(target).size(), std::size_t{1} << 20);
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

TEST(AtomicWrite, RelativeTargetInWorkingFolder) {
  TempFolder dir;
  fs::path old = fs::current_path();
  fs::current_path(dir.path());
  auto r = write_file_atomically("here", "rel.json");
  // The working folder belongs to the whole process. It is put back before the assertion, because
  // a failed ASSERT leaves the test at once and later tests would run in the wrong folder.
  fs::current_path(old);
  ASSERT_TRUE(r);
  EXPECT_EQ(read_all(dir.path() / "rel.json"), "here");
}

// Every step that fails before the rename keeps the old content and removes the temporary file.
TEST(AtomicWrite, InjectedFailuresKeepOldFile) {
  const std::error_code disk_full(ENOSPC, std::generic_category());
  for (AtomicWriteStep step : {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync,
                               AtomicWriteStep::Rename}) {
    // A fresh folder for each step keeps one step's result from hiding or causing another's.
    TempFolder dir;
    fs::path target = dir.path() / "prefs.json";
    write_all(target, "old");
    auto r = write_file_atomically_failing("new", target, step, disk_full);
    ASSERT_FALSE(r) << static_cast<int>(step);
    EXPECT_EQ(r.error(), disk_full);
    EXPECT_EQ(read_all(target), "old") << static_cast<int>(step);
    EXPECT_FALSE(has_tmp_file(dir.path())) << static_cast<int>(step);
  }
}

// The folder is synced after the rename, so this error comes with the new content already in
// place: a failed result does not mean that the old file survived.
TEST(AtomicWrite, FailedFolderSyncIsReportedAfterReplacing) {
  TempFolder dir;
  fs::path target = dir.path() / "a.json";
  write_all(target, "old");
  std::error_code io(EIO, std::generic_category());
  auto r = write_file_atomically_failing("new", target, AtomicWriteStep::SyncFolder, io);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), io);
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
  EXPECT_EQ(r.error(), std::errc::not_a_directory);

  // A target that is a non-empty folder: the rename fails, the temporary file goes away.
  fs::path folder = dir.path() / "busy";
  fs::create_directories(folder / "inside");
  r = write_file_atomically("t", folder);
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

TEST(AtomicWrite, ReadOnlyFolderKeepsOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempFolder dir;
  fs::path target = dir.path() / "doc.vxtl";
  write_all(target, "old");
  // Without the write permission the folder can still be listed and entered, but no entry can be
  // created in it. The permission comes back before the checks, so a failing one does not leave
  // the folder locked.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  auto r = write_file_atomically("new", target);
  fs::permissions(dir.path(), fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::permission_denied);
  EXPECT_EQ(read_all(target), "old");
  EXPECT_FALSE(has_tmp_file(dir.path()));
}

}  // namespace
}  // namespace vx::persist
