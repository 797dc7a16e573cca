#include "pennox/file_dialog/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pennox/file_dialog/platform/secret_store.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

using testing::EnvScope;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;
namespace fs = std::filesystem;

RemoteFavorite favourite(std::uint64_t id, RemoteProtocol protocol = RemoteProtocol::Sftp, std::uint16_t port = 22) {
  RemoteFavorite f;
  f.id = id;
  f.protocol = protocol;
  f.host = "srv";
  f.port = port;
  return f;
}

TEST(StoreText, DefaultStoreHasNineMembersInOrderAndReadsBack) {
  const auto text = store_text(Store{});
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n  \"pinned\": [],\n  \"recent\": [],\n  \"remotes\": [],\n  \"view\": \"Details\",\n"
            "  \"sort\": \"Name\",\n  \"sort_descending\": false,\n  \"show_hidden\": false,\n"
            "  \"show_preview\": false,\n  \"last_dirs\": {}\n}");
  auto back = parse_store(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->view, ViewMode::Details);
  EXPECT_TRUE(back->pinned.empty() && back->last_dirs.empty());
}

TEST(StoreText, FullStoreRoundTripsWithoutTheTypedPassword) {
  Store s;
  s.pinned = {local_place("/home/u/parts"), computer_place()};
  s.recent = {place::Remote{3, "/srv"}};
  auto f = favourite(3);
  f.password_protected = "c2VhbGVk";
  f.entered_password = "hunter2";
  s.remotes = {f};
  s.view = ViewMode::LargeIcons;
  s.sort = SortKey::Size;
  s.sort_descending = true;
  s.last_dirs["vextrel-document"] = local_place("/home/u/parts");
  const auto text = store_text(s);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("hunter2"), std::string::npos);
  EXPECT_EQ(text->find("entered_password"), std::string::npos);
  EXPECT_NE(text->find("{\n      \"Local\": \"/home/u/parts\"\n    }"), std::string::npos) << *text;
  EXPECT_NE(text->find("\"Remote\": {\n        \"fav\": 3,\n        \"path\": \"/srv\""), std::string::npos) << *text;
  auto back = parse_store(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->remotes.size(), 1u);
  EXPECT_FALSE(back->remotes[0].entered_password);
  EXPECT_EQ(back->remotes[0].password_protected, "c2VhbGVk");
  EXPECT_EQ(back->view, ViewMode::LargeIcons);
  EXPECT_EQ(back->sort, SortKey::Size);
  ASSERT_EQ(back->pinned.size(), 2u);
  EXPECT_TRUE(places_equal(back->pinned[0], s.pinned[0]));
  EXPECT_TRUE(places_equal(back->last_dirs.at("vextrel-document"), s.pinned[0]));
}

TEST(StoreText, LocalPathThatIsNotUtf8CannotBeWritten) {
  Store s;
  s.recent = {local_place("/home/\xff")};
  EXPECT_FALSE(store_text(s));
}

TEST(ParseStore, AcceptedAndRefusedForms) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"{}", true},
      {"{\"view\": \"Icons\", \"other\": [1, {\"a\": null}]}", true},
      {"{\"view\": {\"LargeIcons\": null}}", true},
      {"{\"view\": \"icons\"}", false},
      {"{\"sort\": \"Name\", \"sort\": \"Size\"}", false},
      {"{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"port\": 21, "
       "\"username\": \"\", \"root_path\": \"/\"}]}",
       true},
      {"{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"username\": \"\", "
       "\"root_path\": \"/\"}]}",
       false},
      {"{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"port\": 70000, "
       "\"username\": \"\", \"root_path\": \"/\"}]}",
       false},
      {"{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"port\": 22.0, "
       "\"username\": \"\", \"root_path\": \"/\"}]}",
       false},
      {"{\"pinned\": [\"Computer\", {\"Computer\": null}, {\"Local\": \"/x\"}]}", true},
      {"{\"pinned\": [\"Local\"]}", false},
      {"{\"pinned\": [{\"Local\": 3}]}", false},
      {"{\"pinned\": [{\"Local\": \"/x\", \"Remote\": {\"fav\": 1, \"path\": \"/\"}}]}", false},
      {"{\"recent\": [{\"Remote\": {\"fav\": 9, \"path\": \"/srv\"}}]}", true},
      {"\xef\xbb\xbf{}", false},
      {"{} {}", false},
      {"{}  \r\n", true},
      {"{\"last_dirs\": {\"default\": \"Computer\", \"default\": {\"Local\": \"/b\"}}}", true},
      {"{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"port\": -1, "
       "\"username\": \"\", \"root_path\": \"/\"}]}",
       false},
      // The array forms: a store may end early, a favourite needs its seven required values.
      {"[[], [], [], \"Icons\"]", true},
      {"{\"remotes\": [[1, \"\", \"Sftp\", \"h\", 22, \"\", \"/\"]]}", true},
      {"{\"remotes\": [[1, \"\", \"Sftp\", \"h\", 22, \"\"]]}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_store(c.text).has_value(), c.ok) << c.text;

  auto short_store = parse_store("[[], [], [], \"Icons\"]");
  ASSERT_TRUE(short_store);
  EXPECT_EQ(short_store->view, ViewMode::Icons);
  EXPECT_EQ(short_store->sort, SortKey::Name);
  auto later = parse_store("{\"last_dirs\": {\"default\": \"Computer\", \"default\": {\"Local\": \"/b\"}}}");
  ASSERT_TRUE(later);
  EXPECT_TRUE(places_equal(later->last_dirs.at("default"), local_place("/b")));
  auto loose = parse_store(
      "{\"remotes\": [{\"id\": 1, \"label\": \"\", \"protocol\": \"Ftp\", \"host\": \"h\", \"port\": 21, "
      "\"username\": \"\", \"root_path\": \"/\", \"entered_password\": \"planted\"}]}");
  ASSERT_TRUE(loose);
  EXPECT_FALSE(loose->remotes[0].insecure_http);
  EXPECT_FALSE(loose->remotes[0].password_protected);
  EXPECT_FALSE(loose->remotes[0].entered_password);
}

TEST(StoreFile, LivesUnderHomeAndIsReplacedWholeOrNotAtAll) {
  TempFolder home;
  EnvScope env("HOME", home.path().string());
  const auto path = store_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, home.path() / ".config" / "Pennox" / "file-dialog.json");
  EXPECT_TRUE(fs::is_directory(path->parent_path()));
  EXPECT_EQ(load_store().view, ViewMode::Details);  // no file yet

  Store s;
  s.view = ViewMode::Icons;
  s.pinned = {local_place("/pinned")};
  save_store(s);
  EXPECT_EQ(load_store().view, ViewMode::Icons);
  EXPECT_FALSE(read_all(*path).ends_with("\n"));
  for (const auto& e : fs::directory_iterator(path->parent_path()))
    EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();

  Store bad;
  bad.pinned = {local_place("/\xfe")};
  save_store(bad);  // refused as a whole: the old file stays
  EXPECT_EQ(load_store().view, ViewMode::Icons);

  write_all(*path, "{\"view\": \"Nope\"}");
  EXPECT_EQ(load_store().view, ViewMode::Details);
}

TEST(StoreFile, WithoutHomeTheFolderIsOursAloneUnderTheTemporaryFolder) {
  TempFolder tmp;
  EnvScope home("HOME", std::nullopt);
  EnvScope tmpdir("TMPDIR", tmp.path().string());
  const auto folder = settings_folder();
  ASSERT_TRUE(folder);
  struct stat st {};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(folder->parent_path(), tmp.path());

  // Someone else's folder (here: a link planted at its name) is refused.
  fs::remove_all(*folder);
  fs::create_directory(tmp.path() / "elsewhere");
  fs::create_directory_symlink(tmp.path() / "elsewhere", *folder);
  EXPECT_FALSE(settings_folder());
}

TEST(StoreOps, RecentListKeepsTwelveDistinctPlacesNewestFirst) {
  Store s;
  for (int i = 0; i < 13; ++i) add_recent(s, local_place("/p" + std::to_string(i)));
  ASSERT_EQ(s.recent.size(), 12u);
  EXPECT_TRUE(places_equal(s.recent.front(), local_place("/p12")));
  EXPECT_TRUE(places_equal(s.recent.back(), local_place("/p1")));
  add_recent(s, local_place("/p5/"));
  EXPECT_EQ(s.recent.size(), 12u);
  EXPECT_TRUE(places_equal(s.recent.front(), local_place("/p5")));
  add_recent(s, computer_place());
  EXPECT_TRUE(places_equal(s.recent.front(), local_place("/p5")));
}

TEST(StoreOps, FavouritesGetIdsAndTakeTheirPlacesAlongWhenRemoved) {
  Store s;
  EXPECT_EQ(upsert_remote(s, favourite(0)), 1u);
  s.remotes.clear();
  s.remotes = {favourite(3), favourite(7)};
  EXPECT_EQ(upsert_remote(s, favourite(0)), 8u);
  s.remotes[1].entered_password = "typed";
  auto edited = favourite(7);
  edited.host = "other";
  EXPECT_EQ(upsert_remote(s, edited), 7u);
  EXPECT_EQ(s.remotes[1].host, "other");
  EXPECT_EQ(s.remotes[1].entered_password, "typed");

  s.pinned = {place::Remote{7, "/a"}, place::Remote{8, "/a"}, local_place("/x")};
  s.recent = {place::Remote{7, "/b"}, local_place("/y")};
  s.last_dirs["a"] = place::Remote{7, "/"};
  s.last_dirs["b"] = place::Remote{8, "/"};
  remove_remote(s, 7);
  EXPECT_EQ(s.remotes.size(), 2u);
  EXPECT_EQ(s.pinned.size(), 2u);
  EXPECT_EQ(s.recent.size(), 1u);
  EXPECT_EQ(s.last_dirs.count("a"), 0u);
  EXPECT_EQ(s.last_dirs.count("b"), 1u);
}

TEST(StoreOps, DisplayNameOfAFavourite) {
  auto f = favourite(1, RemoteProtocol::WebDav, 443);
  f.insecure_http = true;
  EXPECT_EQ(remote_display_name(f), "http://srv");
  EXPECT_EQ(remote_display_name(favourite(1, RemoteProtocol::Sftp, 2222)), "sftp://srv:2222");
  f.label = "  Bureau  ";
  EXPECT_EQ(remote_display_name(f), "  Bureau  ");
}

TEST(SecretStore, SealedPasswordsHoldNoClearTextAndRefuseAlteredBytes) {
  TempFolder home;
  EnvScope env("HOME", home.path().string());
  RemoteFavorite f = favourite(1);
  protect_password(f, std::string("correct horse"));
  ASSERT_TRUE(f.password_protected);
  const fs::path key = home.path() / ".config" / "Pennox" / "secret.key";
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_EQ(open_secret(*f.password_protected, key), "correct horse");

  Store s;
  s.remotes = {f};
  save_store(s);
  for (const auto& e : fs::recursive_directory_iterator(home.path())) {
    if (e.is_regular_file()) {
      EXPECT_EQ(read_all(e.path()).find("correct horse"), std::string::npos) << e.path();
    }
  }

  auto bytes = *base64_decode(*f.password_protected);
  for (std::size_t at : {std::size_t{0}, std::size_t{5}, bytes.size() - 1}) {
    auto altered = bytes;
    altered[at] = static_cast<char>(altered[at] ^ 1);
    EXPECT_FALSE(open_secret(base64_encode(altered), key)) << at;
  }
  protect_password(f, std::string());
  EXPECT_FALSE(f.password_protected);
}

TEST(SecretStore, AKeyFileOthersCanReadRemembersNothing) {
  TempFolder home;
  const fs::path key = home.path() / "secret.key";
  write_all(key, std::string(32, 'k'));
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(seal_secret("pw", key));
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
  const auto sealed = seal_secret("pw", key);
  ASSERT_TRUE(sealed);
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_FALSE(open_secret(*sealed, key));

  const fs::path link = home.path() / "link.key";
  fs::create_symlink(key, link);
  EXPECT_FALSE(seal_secret("pw", link));
}

TEST(Base64, StandardAlphabetWithPadding) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
  EXPECT_EQ(base64_decode("+/8="), "\xfb\xff");
  EXPECT_FALSE(base64_decode("Zg="));
  EXPECT_FALSE(base64_decode("Z!=="));
}

}  // namespace
}  // namespace vx::file_dialog
