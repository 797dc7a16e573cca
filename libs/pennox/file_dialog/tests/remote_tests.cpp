/*
 * Runs the remote client and the dialog on top of it against FTP, SFTP and WebDAV servers started
 * by the test, then checks the results on the server's own disk. The fixture redirects HOME to a
 * temporary folder, so known_hosts and the dialog's store are written there. A test first calls
 * start() and returns if that skipped or failed; after that it either uses a RemoteSession
 * directly or opens a favourite in a FileDialog and pumps frames until the background work shows.
 * The last tests need no server: they feed fixed text to the listing parsers and rewrite a
 * known_hosts file.
 */
#include "pennox/file_dialog/platform/remote_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "jobs/thread.hpp"
#include "pennox/file_dialog/dialog.hpp"
#include "pennox/file_dialog/platform/secret_store.hpp"
#include "pennox/i18n/text.hpp"
#include "servers.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::write_all;

// Bytes that a text-mode transfer or a truncation would change.
const std::string kDocument = std::string("VXTL\x00\x01\r\n{\"parts\":[]}\n\xff\xfe", 23) + std::string(70000, 'x');

// Folders get a trailing slash so that one string comparison covers name and kind. Sorting removes
// the server's own order; it goes by bytes, so "My notes.txt" comes before "bracket.vxtl".
std::vector<std::string> names_of(const std::vector<ListEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.name + (e.is_dir ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

// Shared by the tests that need a running server. Members are built in declaration order, so home_
// must stay above env_home_, whose value is taken from its path; it also outlives the environment
// scopes on destruction.
class RemoteServerTest : public ::testing::TestWithParam<RemoteProtocol> {
 protected:
  RemoteServerTest() : env_home_("HOME", home_.path().string()), env_config_("XDG_CONFIG_HOME", std::nullopt) {}
  // The dialogs' connections close their sessions while the server still runs, before the program ends.
  void TearDown() override { EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30))); }

  // Starts the server of the test's protocol; skips the test when its program is not installed.
  void start(RemoteProtocol protocol) {
    switch (protocol) {
      case RemoteProtocol::Ftp: servers::start_ftp(server_); break;
      case RemoteProtocol::WebDav: servers::start_webdav(server_); break;
      case RemoteProtocol::Sftp: servers::start_sftp(server_, home_.path()); break;
    }
    // The skip, like the assertion below, returns from start() only. The test body goes on, which
    // is why callers check IsSkipped() and HasFatalFailure() right after.
    if (!server_.missing.empty()) GTEST_SKIP() << server_.missing;
    ASSERT_TRUE(server_.failed.empty()) << server_.failed;
    // Written straight to the server's disk, not through the client, so the listings and downloads
    // under test have an independent starting point.
    fs::create_directories(server_.files / "parts" / "sub");
    write_all(server_.files / "parts" / "bracket.vxtl", kDocument);
    write_all(server_.files / "parts" / "My notes.txt", "hello");
    write_all(server_.files / "parts" / "sub" / "inside.txt", "x");
  }

  // SFTP keys are trusted here; the host key tests below ask on their own.
  RemoteSession session(RemoteEndpoint ep) {
    return RemoteSession(std::move(ep), [](const HostKeyState&) { return true; });
  }

  // Drives the dialog as a window would, one frame every 5 ms, until the condition holds or 20
  // seconds pass. The condition is called repeatedly, and once more in the final assertion, so a
  // condition with side effects must bear being repeated. A timeout ends this helper but not the
  // calling test.
  static void pump_until(FileDialog& d, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    (void)begin_frame(d);
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      (void)begin_frame(d);
    }
    ASSERT_TRUE(done()) << d.message.value_or("") << d.listing_error.value_or("");
  }

  // Places, start folder and store file are redirected before the first frame, so the dialog does
  // not work from the real user's settings.
  FileDialog dialog(FileDialogMode mode) {
    FileDialog d = new_file_dialog(mode);
    d.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
    d.initial_folder = home_.path().string();
    d.store_file = (home_.path() / "file-dialog.json").string();
    (void)begin_frame(d);
    return d;
  }

  testing::TempFolder home_;
  testing::EnvScope env_home_;
  testing::EnvScope env_config_;
  servers::Server server_;
  i18n::LanguageScope english_{true};
};

TEST_P(RemoteServerTest, ListsDownloadsUploadsAndEditsTheServersFiles) {
  start(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  // This first connection also matters for SFTP: its callback accepts the server key, and
  // fetch_remote_file and send_remote_file below take no callback to accept one.
  RemoteSession s = session(server_.endpoint());
  const std::string parts = server_.remote("parts");

  auto listed = s.list(parts);
  ASSERT_TRUE(listed) << listed.error().text;
  EXPECT_EQ(names_of(*listed), (std::vector<std::string>{"My notes.txt", "bracket.vxtl", "sub/"}));
  const auto doc = std::find_if(listed->begin(), listed->end(), [](const ListEntry& e) { return e.name == "bracket.vxtl"; });
  ASSERT_NE(doc, listed->end());
  // 70,023 bytes: a 23-byte head with a NUL, a CR LF pair and bytes that are not UTF-8, then
  // 70,000 times "x".
  EXPECT_EQ(doc->size, kDocument.size());
  EXPECT_TRUE(doc->modified);

  auto copy = fetch_remote_file(server_.favourite(1), parts + "/bracket.vxtl");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->filename(), "bracket.vxtl");
  EXPECT_EQ(read_all(*copy), kDocument) << "byte for byte";

  // Saving back: a new file, then over the one opened.
  const std::string changed = kDocument + "changed";
  // The local copy is edited in place and sent to a new name first, so bracket.vxtl is still the
  // original when it is overwritten next.
  write_all(*copy, changed);
  ASSERT_TRUE(send_remote_file(*copy, server_.favourite(1), parts + "/saved.vxtl"));
  EXPECT_EQ(read_all(server_.files / "parts" / "saved.vxtl"), changed);
  // Five bytes over 70,023: writing without truncating would leave the old tail behind.
  write_all(*copy, "short");
  ASSERT_TRUE(send_remote_file(*copy, server_.favourite(1), parts + "/bracket.vxtl"));
  EXPECT_EQ(read_all(server_.files / "parts" / "bracket.vxtl"), "short") << "replaced, not appended";
  // The download is left to the caller to delete, together with the folder it was put in.
  fs::remove_all(copy->parent_path());

  ASSERT_TRUE(s.make_folder(parts + "/New folder"));
  EXPECT_TRUE(fs::is_directory(server_.files / "parts" / "New folder"));
  ASSERT_TRUE(s.rename(parts + "/saved.vxtl", parts + "/renamed.vxtl"));
  EXPECT_TRUE(fs::exists(server_.files / "parts" / "renamed.vxtl"));
  EXPECT_FALSE(fs::exists(server_.files / "parts" / "saved.vxtl"));
  // The flag says the path is a folder. "sub" still holds inside.txt, so a plain remove-directory
  // request on a non-empty folder would not be enough.
  ASSERT_TRUE(s.remove(parts + "/sub", true)) << "a folder goes with its content";
  ASSERT_TRUE(s.remove(parts + "/My notes.txt", false));
  EXPECT_FALSE(fs::exists(server_.files / "parts" / "sub"));
  EXPECT_FALSE(fs::exists(server_.files / "parts" / "My notes.txt"));

  EXPECT_FALSE(s.list(parts + "/missing")) << "a missing folder is an error, not an empty listing";
}

// What the server's folder holds, hidden names too, as the server's own disk shows it.
std::vector<std::string> on_disk(const fs::path& folder) {
  // Comparing these lists before and after a save reveals a leftover temporary file under whatever
  // name; sorting is needed because directory iteration has no fixed order.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A save that fails in the middle of its transfer (the local file cannot be read: here a folder) leaves the
// server's file whole and nothing in passing beside it; a save that succeeds replaces the file and leaves
// nothing either.
TEST_P(RemoteServerTest, AFailedSaveLeavesTheServersFileAsItWas) {
  start(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  // The session accepts the SFTP key and gets it recorded, so the saves below get past the key
  // check and reach the transfer.
  ASSERT_TRUE(session(server_.endpoint()).list(server_.remote("parts"))) << "browsed first, its key trusted";
  const fs::path folder = server_.files / "parts";
  const std::vector<std::string> before = on_disk(folder);
  const fs::path unreadable = home_.path() / "unreadable";
  // A folder cannot be read as a file even by root, whereas removed permission bits would not stop
  // root.
  fs::create_directories(unreadable);
  const auto failed = send_remote_file(unreadable, server_.favourite(1), server_.remote("parts") + "/bracket.vxtl");
  ASSERT_FALSE(failed);
  // An error about the server key would mean the save stopped before its transfer, and the checks
  // below would then prove nothing.
  EXPECT_EQ(failed.error().find("key"), std::string::npos) << failed.error();
  EXPECT_EQ(read_all(folder / "bracket.vxtl"), kDocument);
  // Same names as before: the failed transfer neither removed the target nor left a partial file.
  EXPECT_EQ(on_disk(folder), before);

  write_all(home_.path() / "new.vxtl", "new");
  const auto replaced = send_remote_file(home_.path() / "new.vxtl", server_.favourite(1), server_.remote("parts") + "/bracket.vxtl");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_all(folder / "bracket.vxtl"), "new");
  EXPECT_EQ(on_disk(folder), before);
}

TEST_P(RemoteServerTest, DialogBrowsesOpensAndSavesOnTheServer) {
  start(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string parts = server_.remote("parts");
  {
    FileDialog d = dialog(FileDialogMode::Open);
    // The list is replaced, so the favourite is at index 0, while the dialog addresses it by its
    // id, 1.
    d.store.remotes = {server_.favourite(1)};
    // With a root path the dialog opens in "parts" directly instead of at the server's top folder.
    d.store.remotes[0].root_path = parts;
    open_remote_favorite(d, 1);
    if (d.host_key_question) answer_host_key(d, true);
    pump_until(d, [&] {
      // The key question can also turn up while frames are running. It has to be answered inside
      // the condition, since the connection waits for it and the listing would never arrive.
      if (d.host_key_question) answer_host_key(d, true);
      return as_remote(d.place) && !d.loading;
    });
    ASSERT_FALSE(d.listing_error) << *d.listing_error;
    EXPECT_EQ(names_of(d.entries), (std::vector<std::string>{"My notes.txt", "bracket.vxtl", "sub/"}));

    // A new folder and a rename go through the same connection.
    start_new_folder(d);
    // The dialog starts renaming the new folder once the server has made it, so a pending rename
    // is the sign of completion, and old_name is the name the folder got.
    pump_until(d, [&] { return d.rename.has_value(); });
    EXPECT_TRUE(fs::is_directory(server_.files / "parts" / d.rename->old_name));
    // Drops the pending rename so that the selection below starts from a dialog with no edit open.
    d.rename.reset();

    // The three calls build on each other: the selection fills the name field, and confirming
    // reads that field.
    select_only(d, "bracket.vxtl");
    sync_name_text(d);
    confirm_name(d);
    ASSERT_TRUE(d.response);
    const auto& picked = std::get<response::Picked>(*d.response);
    ASSERT_EQ(picked.items.size(), 1u);
    // The answer names a favourite and a path on the server; nothing has been downloaded yet, so
    // the caller fetches the file itself.
    const auto& item = std::get<picked::RemotePath>(picked.items[0]);
    EXPECT_EQ(item.path, parts + "/bracket.vxtl");
    auto copy = fetch_remote_file(item.favourite, item.path);
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(read_all(*copy), kDocument);
    fs::remove_all(copy->parent_path());
  }
  {
    FileDialog d = dialog(FileDialogMode::SaveAs);
    d.default_name = "part.vxtl";
    d.store.remotes = {server_.favourite(1)};
    d.store.remotes[0].root_path = parts;
    open_remote_favorite(d, 1);
    // No key question is handled this time: the key accepted in the first block is already in
    // known_hosts under the same home folder.
    pump_until(d, [&] { return as_remote(d.place) && !d.loading; });
    // The typed name takes the place of the default "part.vxtl".
    d.name_text = "written.vxtl";
    confirm_name(d);
    ASSERT_TRUE(d.response);
    // Confirming a save only yields the destination. The file appears on the server when
    // send_remote_file is called with it.
    const auto& item = std::get<picked::RemotePath>(std::get<response::Picked>(*d.response).items.at(0));
    EXPECT_EQ(item.path, parts + "/written.vxtl");
    write_all(home_.path() / "local.vxtl", kDocument + "saved");
    ASSERT_TRUE(send_remote_file(home_.path() / "local.vxtl", item.favourite, item.path));
    EXPECT_EQ(read_all(server_.files / "parts" / "written.vxtl"), kDocument + "saved");
  }
}

// The last argument names each case after its protocol, so a failure shows which server it
// concerns.
INSTANTIATE_TEST_SUITE_P(Servers, RemoteServerTest,
                         ::testing::Values(RemoteProtocol::Ftp, RemoteProtocol::Sftp, RemoteProtocol::WebDav),
                         [](const auto& info) { return std::string(protocol_scheme(info.param, true)); });

// A wrong password is refused as such (not as a lost connection), and the dialog asks for it again.
class RemotePasswordTest : public RemoteServerTest {};

TEST_P(RemotePasswordTest, WrongPasswordAsksAgain) {
  start(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  RemoteEndpoint wrong = server_.endpoint();
  wrong.password = "not-the-password";
  // A direct session first, to check the kind of fault apart from what the dialog makes of it.
  auto refused = session(wrong).list("/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fault, RemoteFault::Login) << refused.error().text;

  FileDialog d = dialog(FileDialogMode::Open);
  RemoteFavorite f = server_.favourite(1);
  f.entered_password = "not-the-password";
  d.store.remotes.push_back(f);
  open_remote_favorite(d, 1);
  // The wrong password leads to a new question, not to a listing, so that is what ends the wait.
  pump_until(d, [&] { return d.question.has_value(); });
  ASSERT_TRUE(std::holds_alternative<question::Password>(*d.question));
  EXPECT_EQ(std::get<question::Password>(*d.question).favourite, 1u);
  EXPECT_FALSE(d.store.remotes[0].entered_password) << "the refused password is not tried again";
  ASSERT_TRUE(d.message);
  EXPECT_NE(d.message->find("Login failed"), std::string::npos) << *d.message;
  // The dialog must not have moved to the server's place after the refusal.
  EXPECT_TRUE(is_computer(d.place) || as_local(d.place));

  // The right one connects and lists.
  d.question.reset();
  // The question is cleared first, then answered by favourite id with the real password; the same
  // dialog must recover without being reopened.
  answer_password(d, question::Password{1, server_.password, false});
  pump_until(d, [&] { return as_remote(d.place) && !d.loading; });
  ASSERT_FALSE(d.listing_error) << *d.listing_error;
  EXPECT_EQ(names_of(d.entries), (std::vector<std::string>{"parts/"}));
}

// A separate suite lets this test run for FTP and WebDAV only; the tests of the base class are not
// run again for it.
INSTANTIATE_TEST_SUITE_P(Servers, RemotePasswordTest, ::testing::Values(RemoteProtocol::Ftp, RemoteProtocol::WebDav),
                         [](const auto& info) { return std::string(protocol_scheme(info.param, true)); });

// The SFTP server's key: asked for when new (and then kept in known_hosts), refused when changed.
class SftpHostKeyTest : public RemoteServerTest {
 protected:
  std::string known_hosts() { return read_all(home_.path() / ".ssh" / "known_hosts"); }
  // The fingerprint OpenSSH itself shows for the server's key.
  std::string openssh_fingerprint() {
    const fs::path out = home_.path() / "fingerprint.txt";
    // The tool prints a line such as "256 SHA256:abc name (ED25519)", from which "SHA256:abc" is
    // cut out. If the marker is absent the whole text is returned, so the failed comparison shows
    // what the tool said.
    servers::run({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", (server_.dir.path() / "host_key.pub").string()}, out);
    const std::string text = read_all(out);
    const auto from = text.find("SHA256:");
    return from == std::string::npos ? text : text.substr(from, text.find(' ', from) - from);
  }
};

TEST_F(SftpHostKeyTest, NewKeyIsAskedOnceAndKept) {
  start(RemoteProtocol::Sftp);
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<HostKeyState> asked;
  // The callback records what it was asked, so the number of questions can be checked as well as
  // their content.
  RemoteSession s(server_.endpoint(), [&](const HostKeyState& k) {
    asked.push_back(k);
    return true;
  });
  ASSERT_TRUE(s.list("/")) << "trusted";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].key_kind, "ssh-ed25519");
  EXPECT_EQ(asked[0].fingerprint, openssh_fingerprint());
  // An old fingerprint would mean a changed key; a server seen for the first time has none.
  EXPECT_FALSE(asked[0].old_fingerprint);
  // A port other than 22 is written as [host]:port. The search at position 0 only tests whether
  // the file starts with this text; the key itself follows.
  const std::string line = fmt::format("[127.0.0.1]:{} ssh-ed25519 ", server_.port);
  EXPECT_EQ(known_hosts().rfind(line, 0), 0u) << known_hosts();

  // This callback refuses and records, so the listing can succeed only if the stored key matches
  // and nothing is asked.
  RemoteSession again(server_.endpoint(), [&](const HostKeyState& k) {
    asked.push_back(k);
    return false;
  });
  EXPECT_TRUE(again.list("/")) << "known now";
  EXPECT_EQ(asked.size(), 1u);

  // A refused new key ends the connection and keeps known_hosts as it was.
  fs::remove(home_.path() / ".ssh" / "known_hosts");
  // With the file gone the key counts as new again, and this time the answer is no.
  auto refused = RemoteSession(server_.endpoint(), [](const HostKeyState&) { return false; }).list("/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fault, RemoteFault::HostKey);
  EXPECT_EQ(refused.error().text, "The server key was not accepted: connection refused.");
  EXPECT_FALSE(fs::exists(home_.path() / ".ssh" / "known_hosts"));
}

TEST_F(SftpHostKeyTest, ChangedKeyIsShownAndRefused) {
  start(RemoteProtocol::Sftp);
  if (IsSkipped() || HasFatalFailure()) return;
  // known_hosts holds another key for this server, beside an unrelated host's line that must stay.
  const std::string other = servers::make_key(server_.dir.path() / "other_key", server_.dir.path() / "keygen.log");
  // The public key line reads "type blob comment"; this takes what lies between the first and last
  // space. For "ssh-ed25519 AAAA me" the spaces are at 11 and 16, so 4 characters from position
  // 12: "AAAA".
  const std::string other_blob = other.substr(other.find(' ') + 1, other.rfind(' ') - other.find(' ') - 1);
  // The second line carries the server's exact host and port with the other key, without its
  // comment, so the real key conflicts with it.
  const std::string before = "example.org ssh-ed25519 " + other_blob + "\n" +
                             fmt::format("[127.0.0.1]:{} ", server_.port) + other.substr(0, other.rfind(' ')) + "\n";
  write_all(home_.path() / ".ssh" / "known_hosts", before);

  FileDialog d = dialog(FileDialogMode::Open);
  d.store.remotes.push_back(server_.favourite(1));
  open_remote_favorite(d, 1);
  pump_until(d, [&] { return d.host_key_question.has_value(); });
  // Copied, because Escape clears the question before the checks are finished.
  const message::HostKeyQuestion q = *d.host_key_question;
  EXPECT_EQ(q.favourite, 1u);
  EXPECT_EQ(q.key_kind, "ssh-ed25519");
  EXPECT_EQ(q.fingerprint, openssh_fingerprint());
  ASSERT_TRUE(q.old_fingerprint);
  // Computed from the stored key, so this proves the dialog shows the fingerprint from known_hosts
  // and not the server's current one twice.
  EXPECT_EQ(*q.old_fingerprint, key_fingerprint(*base64_decode(other_blob)));

  escape_pressed(d);  // Escape rejects
  EXPECT_FALSE(d.host_key_question);
  // The refusal reaches the dialog only after further frames.
  pump_until(d, [&] { return d.message.has_value(); });
  EXPECT_EQ(*d.message, fmt::format("sftp://127.0.0.1:{} : The server key has changed and was not accepted: "
                                    "connection refused.",
                                    server_.port));
  EXPECT_FALSE(as_remote(d.place));
  EXPECT_EQ(known_hosts(), before) << "the old key stays";
}

TEST(RemoteListings, ServerListingFormats) {
  const auto ls = parse_long_listing(
      "drwxr-xr-x    3 ana      staff        4096 Dec 30 04:41 parts\n"
      "-rw-r--r--    1 ana      staff       70023 Mar  4  2024 My  notes.vxtl\r\n"
      "lrwxrwxrwx    1 ana      staff           7 Jan  2 10:00 latest -> parts/a\n"
      "drwxr-xr-x    2 ana      staff        4096 Dec 30 04:41 .\n"
      "-rw-------    1 ana      staff          10 Jan  2  2020 .profile\n");
  // Five lines give four entries, because "." is left out.
  ASSERT_EQ(ls.size(), 4u);
  EXPECT_TRUE(ls[0].is_dir);
  EXPECT_FALSE(ls[0].size);
  // Both spaces inside the name survive and the carriage return at the end does not, so the line
  // cannot simply be split on blanks.
  EXPECT_EQ(ls[1].name, "My  notes.vxtl");
  EXPECT_EQ(ls[1].size, 70023u);
  // 1709510400 is 4 March 2024, 00:00 UTC. The other two formats below use the same moment, so all
  // three must agree. Times listed without a year are not compared, as their year would have to be
  // worked out.
  EXPECT_EQ(ls[1].modified, 1709510400LL * 10000000 + kUnixEpochTicks);
  // The part from " -> " on is the link's target, not its name.
  EXPECT_EQ(ls[2].name, "latest");
  EXPECT_TRUE(ls[3].hidden);

  const auto mlsd = parse_mlsd_listing(
      "type=cdir;modify=20261230044100; .\r\ntype=dir;modify=20261230044100; sub dir\r\n"
      "type=file;size=12;modify=20240304000000;perm=r; a;b.vxtl\r\n");
  // The "cdir" row describes the listed folder itself and is dropped.
  ASSERT_EQ(mlsd.size(), 2u);
  EXPECT_EQ(mlsd[0].name, "sub dir");
  EXPECT_TRUE(mlsd[0].is_dir);
  // The name starts after the first space that follows the facts, so a semicolon inside it does
  // not split it.
  EXPECT_EQ(mlsd[1].name, "a;b.vxtl");
  EXPECT_EQ(mlsd[1].size, 12u);
  EXPECT_EQ(mlsd[1].modified, 1709510400LL * 10000000 + kUnixEpochTicks);

  const auto dav = parse_propfind(
      "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">"
      "<d:response><d:href>/a%20b/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype>"
      "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
      "<d:response><d:href>http://h:8080/a%20b/x%C3%A9.vxtl</d:href><d:propstat><d:prop><d:resourcetype/>"
      "<d:getcontentlength>5</d:getcontentlength><d:getlastmodified>Mon, 04 Mar 2024 00:00:00 GMT"
      "</d:getlastmodified></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
      "<d:response><d:href>/a%20b/sub/</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
      "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>",
      "/a b");
  ASSERT_TRUE(dav);
  // The first response is the requested folder: "/a%20b/" decoded and without its slash equals "/a
  // b". Only its two children remain.
  ASSERT_EQ(dav->size(), 2u);
  // This href is a full URL; only its last part, percent-decoded to UTF-8, becomes the name.
  EXPECT_EQ((*dav)[0].name, "x\xc3\xa9.vxtl");
  EXPECT_EQ((*dav)[0].size, 5u);
  EXPECT_EQ((*dav)[0].modified, 1709510400LL * 10000000 + kUnixEpochTicks);
  EXPECT_EQ((*dav)[1].name, "sub");
  EXPECT_TRUE((*dav)[1].is_dir);
  // Malformed XML is a failure, so that it cannot pass for an empty folder.
  EXPECT_FALSE(parse_propfind("<not xml", "/"));
}

TEST(RemoteKnownHosts, ReplacingAKeyKeepsEveryOtherLine) {
  testing::TempFolder dir;
  const fs::path file = dir.path() / "ssh" / "known_hosts";
  // The length is given because the bytes begin with NULs, where a plain C string would end: 4
  // length bytes, 11 for "ssh-ed25519" and 8 for the rest make 23.
  const std::string blob("\x00\x00\x00\x0bssh-ed25519 new key", 23);
  ASSERT_TRUE(write_known_host(file, "[h]:2222", "ssh-ed25519", blob)) << "the folder is made";
  // The new folder is open to its owner only.
  EXPECT_EQ((fs::status(file.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
  // Each line tests one rule: comments and marker lines stay, a line shared by several hosts loses
  // just this one, a key of another type for the same host stays, and so does another host.
  write_all(file, "# mine\n@cert-authority *.example.org ssh-ed25519 AAAA\nh,[h]:2222 ssh-ed25519 OLD\n"
                  "[h]:2222 ssh-rsa RSAKEY\nother ssh-ed25519 KEEP\n");
  ASSERT_TRUE(write_known_host(file, "[h]:2222", "ssh-ed25519", blob));
  // "h,[h]:2222" has become "h", still with its old key, and the new key is added at the end.
  EXPECT_EQ(read_all(file), "# mine\n@cert-authority *.example.org ssh-ed25519 AAAA\nh ssh-ed25519 OLD\n"
                            "[h]:2222 ssh-rsa RSAKEY\nother ssh-ed25519 KEEP\n[h]:2222 ssh-ed25519 " +
                                base64_encode(blob) + "\n");
  // Checked after the rewrite of an existing file, so the owner-only mode must hold there too, not
  // just on creation.
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace vx::file_dialog
