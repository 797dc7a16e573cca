/*
 * Exercises the local side of the file dialog against real files: listings, renames, new folders,
 * mounted volumes, sidebar places and the trash. Tests that need files build them in a TempFolder,
 * and the mount, place and trash code is pointed there through a sources struct instead of the
 * usual system paths. Operations that can fail return a result that tests false and may carry a
 * message for the user. Where wording is compared, a LanguageScope fixes the language first: true
 * is English, false is French.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "pennox/file_dialog/platform/known_places.hpp"
#include "pennox/file_dialog/platform/local_fs.hpp"
#include "pennox/file_dialog/platform/mounts.hpp"
#include "pennox/file_dialog/platform/trash.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

using testing::read_all;
using testing::TempFolder;
using testing::write_all;
namespace fs = std::filesystem;

// The pointer refers into the list, so it is valid only while that list lives unchanged; null
// means no entry has the name.
const ListEntry* find(const std::vector<ListEntry>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const ListEntry& e) { return e.name == name; });
  return it == list.end() ? nullptr : &*it;
}

TEST(ListDirectory, FilesFoldersHiddenItemsAndLinksResolvedOnce) {
  TempFolder dir;
  const fs::path d = dir.path();
  write_all(d / "a.txt", "hello");
  fs::create_directory(d / "b");
  write_all(d / ".c", "");
  fs::create_directory_symlink(d / "b", d / "to-b");
  fs::create_symlink(d / "a.txt", d / "to-a");
  fs::create_symlink(d / "missing", d / "dangling");
  // A link to itself can never be resolved, so this covers a different failure from the missing
  // target above.
  fs::create_symlink(d / "loop", d / "loop");
  auto list = list_directory(d.string());
  ASSERT_TRUE(list);
  // Seven items were made, so broken links count and "." and ".." do not.
  EXPECT_EQ(list->size(), 7u);
  struct Case {
    const char* name;
    bool is_dir;
    // No size (folders, unresolvable links) is distinct from a size of 0, which the empty ".c"
    // must report.
    std::optional<std::uint64_t> size;
    bool hidden;
  };
  const Case cases[] = {{"a.txt", false, 5, false},   {"b", true, std::nullopt, false},
                        {".c", false, 0, true},       {"to-b", true, std::nullopt, false},
                        {"to-a", false, 5, false},    {"dangling", false, std::nullopt, false},
                        {"loop", false, std::nullopt, false}};
  for (const auto& c : cases) {
    const ListEntry* e = find(*list, c.name);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->is_dir, c.is_dir) << c.name;
    EXPECT_EQ(e->size, c.size) << c.name;
    EXPECT_EQ(e->hidden, c.hidden) << c.name;
    // Even "dangling" and "loop" need a time, although they have no target to take one from.
    EXPECT_TRUE(e->modified) << c.name;
  }
  // FileTime counts 10,000,000 ticks per second from an earlier origin than Unix time, hence the
  // added offset. The check allows one hour either way, so it catches a wrong unit or origin
  // without depending on the exact moment of writing.
  const auto now_ticks = static_cast<FileTime>(::time(nullptr)) * 10'000'000 + kUnixEpochTicks;
  EXPECT_LT(std::abs(*find(*list, "a.txt")->modified - now_ticks), FileTime{3600} * 10'000'000);
}

TEST(ListDirectory, AMissingFolderIsTheSystemsMessageWithItsNumber) {
  i18n::LanguageScope english(true);
  auto list = list_directory("/nonexistent-vx-folder");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error(), "No such file or directory (os error 2)");
}

TEST(RenameItem, NeverReplacesAnExistingItemNorADanglingLink) {
  TempFolder dir;
  const fs::path d = dir.path();
  write_all(d / "a", "A");
  write_all(d / "b", "B");
  fs::create_symlink(d / "missing", d / "link");
  // The refused renames must leave "a" in place, otherwise the second pass would fail for lack of
  // a source.
  for (bool english : {false, true}) {
    i18n::LanguageScope scope(english);
    auto onto_file = rename_item((d / "a").string(), (d / "b").string());
    ASSERT_FALSE(onto_file);
    EXPECT_EQ(onto_file.error(), english ? "An item with this name already exists." : "Un élément de ce nom existe déjà.");
    // The link's target does not exist, so an existence test that follows links would find the
    // name free, and a plain rename would then replace the link.
    EXPECT_FALSE(rename_item((d / "a").string(), (d / "link").string()));
  }
  EXPECT_EQ(read_all(d / "a"), "A");
  EXPECT_EQ(read_all(d / "b"), "B");
  EXPECT_TRUE(fs::is_symlink(d / "link"));
  // A free name must still work, which shows the refusals above come from the taken names.
  EXPECT_TRUE(rename_item((d / "a").string(), (d / "c").string()));
  EXPECT_EQ(read_all(d / "c"), "A");
}

TEST(CreateFolder, ExactlyThatFolderAndAnExistingOneIsAnError) {
  TempFolder dir;
  EXPECT_TRUE(create_folder((dir.path() / "new").string()));
  EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
  EXPECT_FALSE(create_folder((dir.path() / "new").string()));
  // "x" does not exist: parents are not created on the way, the call fails instead.
  EXPECT_FALSE(create_folder((dir.path() / "x" / "y").string()));
}

// The rows mix real volumes with kernel file systems, a bind mount (row 34 shows a subfolder of
// 8:2, already mounted at /), an octal-escaped space (\040) in a mount point, and a line that does
// not parse.
constexpr const char* kMountinfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw - devtmpfs udev rw\n"
    "26 22 0:23 / /run rw - tmpfs tmpfs rw\n"
    "30 22 8:17 / /media/u/USB\\040KEY rw - vfat /dev/sdb1 rw\n"
    "31 22 8:33 / /data rw - xfs /dev/sdc1 rw\n"
    "32 22 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
    "33 22 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
    "34 22 8:2 /home/u/work /srv/work rw - ext4 /dev/sda2 rw\n"
    "35 22 0:41 / /mnt/ssh rw - fuse.sshfs u@host:/ rw\n"
    "36 22 8:49 / /backup rw - ext4 /dev/sdd1 rw\n"
    "garbage line\n";

TEST(Mounts, MountinfoRowsBecomeVolumesByKind) {
  TempFolder sys;
  // /dev/sdd is a removable disk; its partition carries no flag of its own.
  fs::create_directories(sys.path() / "dev/block/8:48");
  // The partition sits inside its disk's folder and is reached through a link, as in the real
  // sysfs. Row 36 names 8:49, so finding the flag means resolving the link and looking at the
  // parent, 8:48.
  fs::create_directories(sys.path() / "dev/block/8:48/8:49");
  write_all(sys.path() / "dev/block/8:48/removable", "1\n");
  fs::create_directory_symlink(sys.path() / "dev/block/8:48/8:49", sys.path() / "dev/block/8:49");
  MountSources src;
  src.sysfs = sys.path();
  src.labels = sys.path() / "no-labels";
  // The mount points are invented, so there is no free space to ask the system about.
  src.ask_space = false;
  const auto drives = drives_of_rows(parse_mountinfo(kMountinfo), src);
  std::vector<std::pair<std::string, DriveKind>> got;
  for (const auto& d : drives) got.emplace_back(d.root, d.kind);
  // Thirteen lines give seven volumes in row order: proc, sysfs, devtmpfs, tmpfs, the bind mount
  // and the garbage line drop out. Neither 8:17 nor 8:33 has a sysfs entry here, yet the vfat
  // volume under /media counts as removable and /data as a local disk.
  const std::vector<std::pair<std::string, DriveKind>> want = {
      {"/", DriveKind::LocalDisk},          {"/media/u/USB KEY", DriveKind::RemovableDisk},
      {"/data", DriveKind::LocalDisk},      {"/mnt/share", DriveKind::NetworkDrive},
      {"/mnt/cd", DriveKind::OpticalDrive}, {"/mnt/ssh", DriveKind::NetworkDrive},
      {"/backup", DriveKind::RemovableDisk}};
  EXPECT_EQ(got, want);
}

TEST(Mounts, RootIsAlwaysListedAndTheRealSystemAnswers) {
  MountSources src;
  src.ask_space = false;
  // Even with no rows at all, "/" is supplied, so the list is never empty.
  const auto none = drives_of_rows({}, src);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].root, "/");
  const auto real = list_drives();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real[0].root, "/");
  // Called without sources, list_drives does ask for space, so the root has a total.
  EXPECT_TRUE(real[0].total);
}

TEST(DriveText, LabelOrKindThenTheMountPoint) {
  i18n::LanguageScope french(false);
  DriveInfo d;
  d.root = "/";
  // Kind and label are left at their defaults, which read as an unlabelled local disk.
  EXPECT_EQ(drive_text(d), "Disque local (/)");
  d.root = "/media/u/Setup";
  d.label = "Setup";
  d.kind = DriveKind::OpticalDrive;
  EXPECT_EQ(drive_text(d), "Setup (/media/u/Setup)");
  // An empty label falls back to the name of the kind.
  d.label.clear();
  d.kind = DriveKind::NetworkDrive;
  EXPECT_EQ(drive_text(d), "Lecteur réseau (/media/u/Setup)");
  EXPECT_EQ(entry_icon(drive_entry(d)), "globe");
  d.kind = DriveKind::OpticalDrive;
  EXPECT_EQ(entry_icon(drive_entry(d)), "hard-drive");
}

TEST(KnownPlaces, UserDirsAndBookmarksInOrderWithoutRepeats) {
  TempFolder home;
  const fs::path h = home.path();
  for (const char* f : {"Bureau", "Documents", "Projets", "Images"}) fs::create_directory(h / f);
  fs::create_directories(h / ".config/gtk-3.0");
  // The download folder is $HOME itself and Musique was never created, so neither becomes a place.
  // Images is given as an absolute path to cover values without $HOME.
  write_all(h / ".config/user-dirs.dirs",
            "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_PICTURES_DIR=\"" +
                (h / "Images").string() + "\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n");
  // Only Projets adds a place: Documents is already listed (its trailing slash must not hide
  // that), sftp is not a local path, and Gone does not exist.
  write_all(h / ".config/gtk-3.0/bookmarks", "file://" + (h / "Projets").string() + " Mes projets\nfile://" +
                                                  (h / "Documents").string() + "/\nsftp://host/x\nfile://" +
                                                  (h / "Gone").string() + "\n");
  PlaceSources src{h.string(), (h / ".config").string()};
  i18n::LanguageScope french(false);
  const auto places = quick_access_places(src);
  std::vector<std::string> labels;
  for (const auto& p : places) labels.push_back(p.label + "=" + p.icon);
  const std::vector<std::string> want = {"Bureau=app-window", "Documents=file-text", "Images=image",
                                         "Dossier personnel=house", "Mes projets=folder"};
  EXPECT_EQ(labels, want);
  EXPECT_EQ(default_start_folder(src), (h / "Documents").string());
  EXPECT_FALSE(known_folder_path(KnownFolder::Downloads, src));  // equal to $HOME: unset

  PlaceSources bare{h.string(), (h / "none").string()};
  EXPECT_EQ(default_start_folder(bare), (h / "Documents").string());  // usual names without the file
  fs::remove(h / "Documents");
  EXPECT_EQ(default_start_folder(bare), h.string());  // no Documents folder: the home folder
  // With no home known the result depends on the machine, so only its being absolute is checked.
  PlaceSources nohome{"", ""};
  EXPECT_TRUE(fs::path(default_start_folder(nohome)).is_absolute());
}

TEST(KnownPlaces, BookmarksDecodeAndSortByLineThenName) {
  // Three forms: an escaped path whose name comes from its last part, a path followed by its own
  // label, and a URL with localhost as host, which is dropped from the path.
  auto marks = parse_bookmarks("file:///a%20b\nfile:///c Cee\nfile://localhost/d\n");
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].path, "/a b");
  EXPECT_EQ(marks[0].name, "a b");
  EXPECT_EQ(marks[1].name, "Cee");
  EXPECT_EQ(marks[2].path, "/d");
  // The number sorts first, then the name without regard to case: "box" comes before "Drive",
  // though byte order would put the capital D first. 4294967295 is the largest 32-bit value and
  // must sort last; read as signed it would be -1 and come first.
  std::vector<NamespacePlace> places = {{"x", 4294967295u, "/x"}, {"Drive", 5, "/d"}, {"box", 5, "/b"}, {"y", 2, "/y"}};
  sort_namespace_places(places);
  EXPECT_EQ(places[0].name, "y");
  EXPECT_EQ(places[1].name, "box");
  EXPECT_EQ(places[2].name, "Drive");
  EXPECT_EQ(places[3].name, "x");
}

TEST(Trash, MovesIntoTheHomeTrashWithItsInfoAndNeverOverwrites) {
  TempFolder home;
  const fs::path h = home.path();
  write_all(h / "report 1.txt", "first");
  fs::create_directory(h / "sub");
  write_all(h / "sub" / "report 1.txt", "second");
  TrashSources src{(h / ".local/share/Trash").string()};
  ASSERT_TRUE(move_to_trash({(h / "report 1.txt").string()}, src));
  // Order matters in this call: the file goes before the folder that holds it, since its path
  // would no longer exist afterwards.
  ASSERT_TRUE(move_to_trash({(h / "sub" / "report 1.txt").string(), (h / "sub").string()}, src));
  const fs::path t = h / ".local/share/Trash";
  EXPECT_EQ(read_all(t / "files" / "report 1.txt"), "first");
  // A taken name gets a number after the whole name, extension included, and the first file keeps
  // its content.
  EXPECT_EQ(read_all(t / "files" / "report 1.txt.2"), "second");
  EXPECT_TRUE(fs::is_directory(t / "files" / "sub"));
  const std::string info = read_all(t / "info" / "report 1.txt.trashinfo");
  // The path is stored percent-encoded; the date varies, so the comparison stops just before it.
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (h / "report%201.txt").string() + "\nDeletionDate="))
      << info;
  EXPECT_FALSE(fs::exists(h / "report 1.txt"));
  struct stat st {};
  ASSERT_EQ(::stat(t.c_str(), &st), 0);
  // The mask drops the file type bits. The trash did not exist before, so this mode, owner only,
  // is the one it was created with.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto missing = move_to_trash({(h / "nope").string()}, src);
  EXPECT_FALSE(missing);
}

TEST(Trash, PathEncoding) {
  // Slashes stay as separators, "é" becomes its two UTF-8 bytes, and "%" itself is escaped so that
  // decoding gives back the same path.
  EXPECT_EQ(trash_path_encoding("/a b/é%.txt"), "/a%20b/%C3%A9%25.txt");
}

}  // namespace
}  // namespace vx::file_dialog
