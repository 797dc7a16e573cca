/*
 * Checks where the settings folder lies, how paths become text, and how the list of recent files
 * is stored and shown. Calls that find the list by themselves are steered through the APPDATA and
 * HOME variables, while read_recents and add_recent_file are handed the file directly. The stored
 * list has the newest entry first and is cut at eight. The shown list is a filtered view of it,
 * and filtering does not take entries out of the stored file.
 */
#include "persist/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using vx::testing::EnvScope;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(ConfigDir, EnvironmentRules) {
  {
    EnvScope a("APPDATA", "/users/ann/AppData");
    EnvScope h("HOME", "/home/ann");
    // APPDATA wins when both variables are set. The folder is "Vextrel" under it, but
    // ".config/vextrel", in lower case, under HOME.
    EXPECT_EQ(config_dir(), fs::path("/users/ann/AppData/Vextrel"));
    EXPECT_EQ(recents_path(), fs::path("/users/ann/AppData/Vextrel/recents.json"));
  }
  {
    EnvScope a("APPDATA", std::nullopt);
    EnvScope h("HOME", "/home/ann");
    EXPECT_EQ(config_dir(), fs::path("/home/ann/.config/vextrel"));
  }
  {
    // An empty variable must not put the folder relative to the working folder.
    EnvScope a("APPDATA", "");
    EnvScope h("HOME", "");
    EXPECT_EQ(config_dir(), std::nullopt);
  }
  {
    EnvScope a("APPDATA", std::nullopt);
    EnvScope h("HOME", std::nullopt);
    EXPECT_EQ(config_dir(), std::nullopt);
    EXPECT_EQ(recents_path(), std::nullopt);
    // With no settings folder there is nowhere to store the list: noting a file gives an empty
    // list, not an error.
    EXPECT_TRUE(note_recent_file("/x/a.vxtl").empty());
    EXPECT_TRUE(recent_files().empty());
  }
}

TEST(PathText, InvalidBytesBecomeReplacementCharacter) {
  // Valid UTF-8 is kept. The literal is cut after \xA8 because the "c" and "e" of the name would
  // otherwise be read as more hex digits.
  EXPECT_EQ(path_text("/d/pi\xC3\xA8" "ce.vxtl"), "/d/pi\xC3\xA8" "ce.vxtl");
  EXPECT_EQ(path_text("/d/a\xFF" "b"), "/d/a\xEF\xBF\xBD" "b");
  // A lead byte with nothing after it becomes one replacement character; the encoded surrogate
  // below gives three, one per byte.
  EXPECT_EQ(path_text("/d/\xC3"), "/d/\xEF\xBF\xBD");
  EXPECT_EQ(path_text("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(Recents, DamagedFilesReadAsEmpty) {
  TempFolder dir;
  fs::path f = dir.path() / "recents.json";
  EXPECT_TRUE(read_recents(f).empty());
  EXPECT_TRUE(read_recents(dir.path()).empty());  // a folder, not a file
  // Valid JSON of the wrong shape and text that does not parse have the same result, an empty
  // list.
  for (const char* text : {"{\"a\": 1}", "not json", "[\"a\"", "\"a\""}) {
    write_all(f, text);
    EXPECT_TRUE(read_recents(f).empty()) << text;
  }
  write_all(f, " [\"/b\", \"/a\"] ");
  EXPECT_EQ(read_recents(f), (Strings{"/b", "/a"}));
  // An object is replaced by an array holding the new entry.
  write_all(f, "{}");
  EXPECT_EQ(add_recent_file(f, "/x/d.vxtl"), Strings{"/x/d.vxtl"});
  EXPECT_EQ(read_all(f), "[\n  \"/x/d.vxtl\"\n]");
}

TEST(Recents, OrderCaseAndLimit) {
  TempFolder dir;
  fs::path f = dir.path() / "sub" / "deeper" / "recents.json";  // missing folders are created
  // Nine files go in and eight stay: f9 is first, f2 last, and f1 has dropped out.
  for (int i = 1; i <= 9; ++i) add_recent_file(f, "/d/f" + std::to_string(i) + ".vxtl");
  Strings list = read_recents(f);
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), "/d/f9.vxtl");
  EXPECT_EQ(list.back(), "/d/f2.vxtl");

  // Same path in another case, with a non-ASCII letter: one entry, the newer spelling, first.
  add_recent_file(f, "/d/\xC3\x89t\xC3\xA9.vxtl");  // Été
  // The two spellings differ in case in the folder, the extension and the accented letters, so
  // comparing only ASCII letters without case would leave two entries.
  list = add_recent_file(f, "/D/\xC3\xA9T\xC3\x89.VXTL");  // éTÉ
  EXPECT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], "/D/\xC3\xA9T\xC3\x89.VXTL");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/d/\xC3\x89t\xC3\xA9.vxtl"), 0);
  EXPECT_EQ(read_recents(f), list);
  std::string text = read_all(f);
  EXPECT_EQ(text.substr(0, 4), "[\n  ");
  EXPECT_EQ(text.back(), ']');
}

TEST(Recents, FailedWriteStillReturnsNewList) {
  TempFolder dir;
  fs::path blocker = dir.path() / "file";
  write_all(blocker, "x");
  // The parent is a regular file, so nothing can be stored there; the caller still gets the list
  // with the new entry, and the blocking file is untouched.
  EXPECT_EQ(add_recent_file(blocker / "recents.json", "/a.vxtl"), Strings{"/a.vxtl"});
  EXPECT_EQ(read_all(blocker), "x");
}

TEST(Recents, ShownListKeepsExistingFilesOnly) {
  TempFolder dir;
  EnvScope a("APPDATA", std::nullopt);
  EnvScope h("HOME", dir.path().string());
  fs::path docs = dir.path() / "docs";
  // A folder whose name ends like a document's: it is stored when noted but not shown.
  fs::create_directories(docs / "folder.vxtl");
  write_all(docs / "a.vxtl", "{}");
  write_all(docs / "b.vxtl", "{}");

  note_recent_file(docs / "a.vxtl");
  note_recent_file(docs / "folder.vxtl");
  Strings shown = note_recent_file(docs / "b.vxtl");
  EXPECT_EQ(shown, (Strings{(docs / "b.vxtl").string(), (docs / "a.vxtl").string()}));

  fs::remove(docs / "a.vxtl");
  EXPECT_EQ(recent_files(), Strings{(docs / "b.vxtl").string()});
  // The deleted file stays stored until pushed out.
  fs::path stored = dir.path() / ".config" / "vextrel" / "recents.json";
  EXPECT_EQ(read_recents(stored).size(), 3u);

  // Entries that are not texts are passed over and named; the real documents stay.
  const fs::path fifo = dir.path() / "pipe.vxtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  write_all(docs / "a.vxtl", "{}");
  // The device and the pipe exist and have text entries, yet reading them could run on or wait
  // without end. They are left out without being named; only the entries 42, null and the object
  // are reported, as compact JSON.
  write_all(stored, R"([42, null, "/dev/zero", ")" + fifo.string() + R"(", ")" + (docs / "a.vxtl").string() +
                        R"(", ")" + (docs / "b.vxtl").string() + R"(", {"x": 1}])");
  Strings left_out;
  EXPECT_EQ(recent_files(&left_out), (Strings{(docs / "a.vxtl").string(), (docs / "b.vxtl").string()}));
  EXPECT_EQ(left_out, (Strings{"42", "null", R"({"x":1})"}));
}

}  // namespace
}  // namespace vx::persist
