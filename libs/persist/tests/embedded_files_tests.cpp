/*
 * Follows imported files through a save and a later open: they are embedded as text or base64
 * within a byte budget, then found again or written back from those copies. The two halves share a
 * record of noted imports: embed_files takes only files that are in it, and resolve_imported_paths
 * adds those whose bytes match the embedded copy. The paths that changed come back as pairs, which
 * replace_paths applies to the JSON of a document. Files are made in temporary folders, and the
 * Restoring fixture points XDG_RUNTIME_DIR there so that restored copies land inside.
 */
#include "persist/embedded_files.hpp"

#include <fmt/format.h>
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

TEST(EmbeddedFiles, DisplayNameAndContentHash) {
  // Paths that end in a folder, "." or "..", and the empty path, have no file name and get the
  // fallback "fichier". The lone byte e9 is not valid UTF-8 and becomes the replacement character,
  // bytes ef bf bd, so the name can go into JSON.
  const std::pair<const char*, const char*> names[] = {
      {"/m/bracket.step", "bracket.step"}, {"rel/a b.stl", "a b.stl"}, {"/m/dir/", "fichier"},
      {"", "fichier"}, {"/m/..", "fichier"}, {".", "fichier"}, {"/m/r\xe9.igs", "r\xef\xbf\xbd.igs"},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(file_display_name(path), name) << path;
  // With no byte to mix in, FNV-1a returns its starting value.
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
}

TEST(EmbeddedFiles, BudgetSkipsOnlyTheFilesThatDoNotFit) {
  TempFolder tmp;
  auto file = [&](const char* name, std::string bytes) {
    write_all(tmp.path() / name, bytes);
    return (tmp.path() / name).string();
  };
  std::string a = file("a.step", std::string(15, 'a'));
  std::string b = file("b.step", std::string(10, 'b'));
  // The length is given because the first byte is zero and would otherwise end the string at once.
  // The byte ff is not valid UTF-8, which forces base64 for this file.
  std::string c = file("c.stl", std::string("\x00\x01\x02\xff", 4));
  std::string d = file("d.step", "d");  // exactly the remaining budget
  std::string missing = (tmp.path() / "gone.step").string();
  // The missing file and the folder are not noted, yet they are expected as unreadable and not as
  // not_imported: whether a path is a readable file is settled first.
  for (const std::string& p : {a, b, c, d}) note_imported_file(p);
  // Of the 20 bytes a takes 15 and leaves 5; b needs 10 and is skipped; c takes 4 and d the last
  // one. The budget counts the bytes of the file, not the stored text: c is 8 characters long in
  // base64 and would not have fitted.
  EmbeddingResult r = embed_files({a, missing, b, tmp.path().string(), c, d}, 20);
  EXPECT_EQ(r.embedded, (Strings{a, c, d}));
  EXPECT_EQ(r.too_large, Strings{b});
  EXPECT_EQ(r.unreadable, (Strings{missing, tmp.path().string()}));
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_EQ(r.files[0], (EmbeddedFile{a, "a.step", 15, Encoding::Text, std::string(15, 'a')}));
  EXPECT_EQ(r.files[1], (EmbeddedFile{c, "c.stl", 4, Encoding::Base64, "AAEC/w=="}));
  EXPECT_EQ(r.files[2].size, 1u);
}

TEST(EmbeddedFiles, OnlyFilesTheDocumentImportedAreRead) {
  i18n::LanguageScope en(true);
  TempFolder tmp;
  // The key file exists and can be read; it is left out only because nothing noted it as an
  // import.
  const std::string key = (tmp.path() / "id_rsa").string(), part = (tmp.path() / "part.step").string();
  write_all(key, "PRIVATE");
  write_all(part, "STEP");
  note_imported_file(part);
  const std::string fifo = (tmp.path() / "pipe.step").string();
  // Opening a pipe for reading waits for a writer, and there is none: a version that opened the
  // file before looking at its type would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EmbeddingResult r = embed_files({key, part, fifo}, 1 << 20);
  EXPECT_EQ(r.embedded, Strings{part});
  EXPECT_EQ(r.not_imported, Strings{key});
  EXPECT_EQ(r.unreadable, Strings{fifo});  // never opened, so never waited on
  EXPECT_EQ(not_imported_warning(key), "id_rsa: file kept as a reference, it was not imported by this document");
  // The noted path must still name the file that was imported, not another one put in its place.
  write_all(part + ".new", "OTHER");
  // The rename puts a different file under the same name, so a record that kept only the path text
  // would still accept it.
  fs::rename(part + ".new", part);
  EXPECT_FALSE(is_noted_import(part));
  EXPECT_EQ(embed_files({part}, 1 << 20).not_imported, Strings{part});
}

TEST(EmbeddedFiles, Sha256Names) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The order of the members matters: the environment variable and the document folder are built
// from the path of tmp, which must exist before them and outlive them.
class Restoring : public ::testing::Test {
 protected:
  TempFolder tmp;
  EnvScope runtime{"XDG_RUNTIME_DIR", (tmp.path() / "run").string()};
  fs::path docs = tmp.path() / "docs";
  std::vector<std::string> warnings;
  void SetUp() override {
    fs::create_directories(tmp.path() / "run");
    fs::create_directories(docs);
  }
  // The size is that of the raw bytes, before encoding. Tests that need a damaged copy change the
  // result afterwards.
  static EmbeddedFile copy_of(std::string path, std::string name, std::string bytes) {
    auto [enc, content] = encode_content(bytes);
    return {std::move(path), std::move(name), bytes.size(), enc, std::move(content)};
  }
};

TEST_F(Restoring, ExistingBesideEmbeddedAndMissing) {
  i18n::LanguageScope en(true);
  std::string here = (tmp.path() / "here.step").string();
  write_all(here, "H");
  write_all(docs / "beside.step", "B");
  // The embedded copy of beside.step has other bytes than the file in docs, so the result shows
  // which one wins: the file next to the document, and the copy is not restored.
  std::vector<EmbeddedFile> files = {copy_of("/gone/beside.step", "beside.step", "embedded"),
                                     copy_of("/gone/part.stl", "part.stl", std::string("\x00\xff", 2))};
  // The four paths take four ways: the first exists and needs neither replacement nor warning, the
  // second is found by name in docs, the third is restored, and the last has no source left.
  auto repl = resolve_imported_paths({here, "/gone/beside.step", "/gone/part.stl", "/gone/none.igs"}, files, docs,
                                     warnings);
  std::string beside = (docs / "beside.step").string();
  // The folder is named after the hash of the content, so two files with the same name but other
  // bytes do not overwrite each other.
  fs::path restored = tmp.path() / "run" / "vextrel" / "fichiers" /
                      sha256_hex(std::string("\x00\xff", 2)) / "part.stl";
  EXPECT_EQ(repl, (std::vector<PathReplacement>{{"/gone/beside.step", beside}, {"/gone/part.stl", restored.string()}}));
  EXPECT_EQ(warnings, (Strings{"beside.step: file found next to the document (" + beside + ")",
                               "part.stl: restored from the copy embedded in the document",
                               "none.igs: imported file not found (/gone/none.igs)"}));
  EXPECT_EQ(read_all(restored), std::string("\x00\xff", 2));
  struct stat file {};
  ASSERT_EQ(::stat(restored.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  // Restored copies may go into the next save; the file found beside the document holds other bytes.
  EXPECT_TRUE(is_noted_import(restored.string()));
  EXPECT_FALSE(is_noted_import(beside));
  // Every level of the restore folder is private to the user.
  for (fs::path p = restored.parent_path(); p != tmp.path() / "run"; p = p.parent_path()) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
}

TEST_F(Restoring, SecondOpenReusesTheRestoredFileAndNamesStayInside) {
  // The stored name tries to climb out of the restore folder. Only its last component, x.step, may
  // be used, directly below the hash folder.
  std::vector<EmbeddedFile> files = {copy_of("/gone/x.step", "../../../etc/x.step", "STEP")};
  auto first = resolve_imported_paths({"/gone/x.step"}, files, std::nullopt, warnings);
  ASSERT_EQ(first.size(), 1u);
  fs::path target = first[0].second;
  EXPECT_EQ(target.filename(), "x.step");
  EXPECT_EQ(target.parent_path().parent_path(), tmp.path() / "run" / "vextrel" / "fichiers");
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  auto second = resolve_imported_paths({"/gone/x.step"}, files, std::nullopt, warnings);
  EXPECT_EQ(second, first);
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  // A rewrite through a new file would show as another inode number.
  EXPECT_EQ(before.st_ino, after.st_ino);  // not written again
  // A copy of the same size but other bytes is not the embedded file: it is written again.
  write_all(target, "ST0P");
  resolve_imported_paths({"/gone/x.step"}, files, std::nullopt, warnings);
  EXPECT_EQ(read_all(target), "STEP");
  // An existing file with the copy's very bytes may be embedded again; one with other bytes may not.
  const std::string same = (tmp.path() / "same.step").string(), other = (tmp.path() / "other.step").string();
  write_all(same, "SAME");
  write_all(other, "OTHER");
  resolve_imported_paths({same, other}, {copy_of(same, "same.step", "SAME"), copy_of(other, "other.step", "NOT")},
                         std::nullopt, warnings);
  EXPECT_TRUE(is_noted_import(same));
  EXPECT_FALSE(is_noted_import(other));
}

TEST_F(Restoring, DamagedCopiesAndUnsafeFoldersGiveWarnings) {
  i18n::LanguageScope fr(false);
  fs::create_directories(docs / "folder.step");  // a folder counts as missing
  // The character * is outside the base64 alphabet, so decoding fails.
  EmbeddedFile bad_base64{"/g/a.step", "a.step", 1, Encoding::Base64, "***"};
  EmbeddedFile wrong_size = copy_of("/g/b.step", "b.step", "abc");
  // The content decodes well but gives 3 bytes where 4 are recorded, which is refused as well.
  wrong_size.size = 4;
  auto repl = resolve_imported_paths({"/g/a.step", "/g/b.step", (docs / "folder.step").string()},
                                     {bad_base64, wrong_size}, std::nullopt, warnings);
  EXPECT_TRUE(repl.empty());
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "a.step : document incoherent : fichier integre /g/a.step illisible");
  EXPECT_EQ(warnings[1], "b.step : document incoherent : fichier integre /g/b.step illisible");
  EXPECT_EQ(warnings[2].rfind("folder.step : fichier importe introuvable", 0), 0u);
  // The copy is checked before anything is created, so a refused one leaves no folder behind.
  EXPECT_FALSE(fs::exists(tmp.path() / "run" / "vextrel" / "fichiers" / sha256_hex("abc")));

  // A link planted where the private folder goes is not followed.
  warnings.clear();
  fs::create_directories(tmp.path() / "elsewhere");
  // If the link were followed, the restored file would land in "elsewhere", which must still be
  // empty at the end.
  fs::create_directory_symlink(tmp.path() / "elsewhere", tmp.path() / "run" / "vextrel");
  repl = resolve_imported_paths({"/g/c.step"}, {copy_of("/g/c.step", "c.step", "c")}, std::nullopt, warnings);
  EXPECT_TRUE(repl.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("c.step : acces au fichier impossible : ", 0), 0u) << warnings[0];
  EXPECT_TRUE(fs::is_empty(tmp.path() / "elsewhere"));
}

TEST_F(Restoring, WithoutRuntimeFolderUsesTheConfigurationFolder) {
  // With the runtime folder and APPDATA both unset, HOME alone decides where the restore folder
  // goes.
  EnvScope no_runtime("XDG_RUNTIME_DIR", std::nullopt);
  EnvScope a("APPDATA", std::nullopt);
  EnvScope h("HOME", (tmp.path() / "home").string());
  auto root = restore_root();
  ASSERT_TRUE(root);
  EXPECT_EQ(*root, tmp.path() / "home" / ".config" / "vextrel" / "fichiers");
  // The environment is read again at each call: with HOME gone too there is no place left, and the
  // result is empty, not some default path.
  EnvScope no_home("HOME", std::nullopt);
  EXPECT_FALSE(restore_root().has_value());
}

TEST(EmbeddedFiles, ReplacePathsWalksDocumentAndHistory) {
  // The value "/a.step" appears under "path" at two depths and once under "name", and Sweep has a
  // "path" that is an object. Only strings under a "path" key may change, wherever they are in the
  // tree.
  auto v = nlohmann::json::parse(R"({
    "document": {"parts": [{"features": [{"kind": {"Import": {"source": {"path": "/a.step"}}}},
                                         {"kind": {"Sweep": {"path": {"Sketch": 3}}}}]}]},
    "history": {"done": [{"step": {"path": "/b.stl", "other": {"path": "/a.step"}}}]},
    "name": "/a.step"})");
  // /a.step is listed twice with different targets, and the first pair wins.
  replace_paths(v, {{"/a.step", "/r/a.step"}, {"/a.step", "/second"}, {"/b.stl", "/r/b.stl"}});
  EXPECT_EQ(v["document"]["parts"][0]["features"][0]["kind"]["Import"]["source"]["path"], "/r/a.step");
  EXPECT_EQ(v["document"]["parts"][0]["features"][1]["kind"]["Sweep"]["path"]["Sketch"], 3);
  EXPECT_EQ(v["history"]["done"][0]["step"]["path"], "/r/b.stl");
  EXPECT_EQ(v["history"]["done"][0]["step"]["other"]["path"], "/r/a.step");
  EXPECT_EQ(v["name"], "/a.step");
}

}  // namespace
}  // namespace vx::persist
