/*
 * Tests the path of an update from the website page to a verified installer on disk. The first
 * tests feed texts to the parsers for versions, links, digests and headers; the next run the curl
 * client against a loopback server; the last ones download installers and go through the whole
 * check and download. Environment variables choose the page, the client and the folders, so each
 * is set in a scope before the call that reads it. The language is fixed wherever a message is
 * compared.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/tests/loopback_http.hpp"
#include "app/web/curl.hpp"
#include "app/web/update.hpp"
#include "persist/embedded_files.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::LoopbackHttp;
using vx::testing::EnvScope;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
using namespace std::chrono_literals;

TEST(UpdatePage, VersionsInTexts) {
  const struct {
    const char* text;
    std::optional<Version> version;
  } cases[] = {
      {"vextrel-0.3.214-x64-setup.exe", Version{0, 3, 214}},
      {"v1.2.3.4", Version{1, 2, 3}},
      {"1.2.3.", Version{1, 2, 3}},
      {"a1.2b 4.5.6", Version{4, 5, 6}},
      {"1..2.3", std::nullopt},
      {"1.2", std::nullopt},
      {"4294967296.0.0 1.0.0", Version{1, 0, 0}},
      {"4294967295.0.0", Version{4294967295u, 0, 0}},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.version) << c.text;
  // Parts compare as numbers; as text, "10" would sort before "9".
  EXPECT_LT((Version{0, 3, 9}), (Version{0, 3, 10}));
}

TEST(UpdatePage, LinksDigestsAndDescriptions) {
  const struct {
    const char* link;
    const char* page;
    const char* resolved;
  } links[] = {
      {"https://cdn.example/v.exe", "https://site.example/x/vextrel.html", "https://cdn.example/v.exe"},
      {"dl/v.exe", "https://site.example/x/vextrel.html", "https://site.example/x/dl/v.exe"},
      {"/dl/v.exe", "https://site.example/x/vextrel.html", "https://site.example/dl/v.exe"},
      {"v.exe", "https://site.example", "https://site.example/v.exe"},
      {"v.exe", "https://site.example//", "https://site.example//v.exe"},
      {"/v.exe", "https://site.example", "https://site.example/v.exe"},
      {"", "https://site.example/a/", "https://site.example/a/"},
      {"v.exe", "site/page", "site/v.exe"},
      {"v.exe", "/page", "/page/v.exe"},
  };
  for (const auto& c : links) EXPECT_EQ(resolve_link(c.link, c.page), c.resolved) << c.link << " on " << c.page;

  const std::string hex(64, 'a');
  EXPECT_EQ(extract_sha256("SHA-256 : " + hex + "</td>"), hex);
  // C2 A0 is a no-break space in UTF-8, accepted between label and digest. Upper-case digits come
  // back in lower case, so digests can be compared as text.
  EXPECT_EQ(extract_sha256("SHA-256:\xC2\xA0" + std::string(64, 'B')), std::string(64, 'b'));
  EXPECT_EQ(extract_sha256("SHA-256: " + std::string(63, 'a')), std::nullopt);
  // A run of 65 digits is refused rather than cut to its first 64.
  EXPECT_EQ(extract_sha256("SHA-256: " + std::string(65, 'a')), std::nullopt);
  EXPECT_EQ(extract_sha256("sha-256: " + hex), std::nullopt);
  // Entities are decoded first, then each run of blanks, the line break included, becomes one
  // space and the ends are trimmed. C2 B7 is the middle dot in UTF-8.
  EXPECT_EQ(extract_download_meta("<span class=\"dl-meta\">  48 Mo&nbsp;&middot;&nbsp;12\n  mars </span>"),
            "48 Mo \xC2\xB7 12 mars");
  EXPECT_EQ(extract_download_meta("no meta here"), "");
  EXPECT_EQ(extract_download_meta("dl-meta without end"), "");
}

std::string page_with(const std::vector<std::string>& links) {
  std::string page = "<html><body>";
  for (const auto& l : links) page += "<p>" + l + "</p>\n";
  return page + "</body></html>";
}

// The description and digest follow the anchor because the parser reads them from the block
// between one link and the next. An argument left out adds nothing, which gives a link without a
// digest.
std::string link(std::string href, std::string digest = "", std::string meta = "") {
  std::string out = "<a href=\"" + href + "\">x</a>";
  if (!meta.empty()) out += "<span class=\"dl-meta\">" + meta + "</span>";
  if (!digest.empty()) out += " SHA-256: " + digest;
  return out;
}

TEST(UpdatePage, TheNewestInstallerForTheProcessor) {
  const std::string page_url = "https://site.example/vextrel.html";
  const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
  const Version current{0, 3, 213};
  i18n::LanguageScope english(true);

  // Both x64 versions are newer than 0.3.1, so the choice rests on 0.3.10 being above 0.3.9. Names
  // match in either case, but the file name and link keep the page's spelling.
  auto offer = parse_update_page(page_with({link("vextrel-0.3.9-x64-setup.exe", a),
                                            link("dl/Vextrel-0.3.10-X64-Setup.exe", b, "50 MB"),
                                            link("vextrel-0.3.10-arm64-setup.exe", c)}),
                                 page_url, "x64", Version{0, 3, 1});
  ASSERT_TRUE(offer && *offer);
  EXPECT_EQ((*offer)->version, (Version{0, 3, 10}));
  EXPECT_EQ((*offer)->file_name, "Vextrel-0.3.10-X64-Setup.exe");
  EXPECT_EQ((*offer)->link, "https://site.example/dl/Vextrel-0.3.10-X64-Setup.exe");
  EXPECT_EQ((*offer)->digest, b);  // the arm64 link ends the x64 link's block
  EXPECT_EQ((*offer)->description, "50 MB");

  // Equal versions: the later one, with its own block.
  auto later = parse_update_page(page_with({link("vextrel-1.0.0-x64-setup.exe", a), link("vextrel-1.0.0-x64-setup.exe", c)}),
                                 page_url, "x64", current);
  ASSERT_TRUE(later && *later);
  EXPECT_EQ((*later)->digest, c);
  auto no_digest = parse_update_page(page_with({link("vextrel-1.0.0-x64-setup.exe")}), page_url, "x64", current);
  ASSERT_TRUE(no_digest && *no_digest);
  EXPECT_EQ((*no_digest)->digest, std::nullopt);

  // An installer no newer than the current version is a success without an offer, not an error.
  auto same = parse_update_page(page_with({link("vextrel-0.3.213-x64-setup.exe", a)}), page_url, "x64", current);
  ASSERT_TRUE(same);
  EXPECT_EQ(*same, std::nullopt);

  // Two errors are told apart: no link recognised as an installer, and installers found but none
  // usable for this processor. The first row gathers forms that are not recognised: HREF in
  // capitals, single quotes, a query after the name, a backslash and a drive prefix. A two-part
  // version such as 1.0 still counts as an installer, but not as an offer for x64.
  const struct {
    std::string page;
    const char* error;
  } failures[] = {
      {page_with({"<a HREF=\"vextrel-1.0.0-x64-setup.exe\">", "<a href='vextrel-1.0.0-x64-setup.exe'>",
                  link("vextrel-1.0.0-x64-setup.exe?mirror=2"), link("dl\\vextrel-1.0.0-x64-setup.exe"),
                  link("c:vextrel-1.0.0-x64-setup.exe")}),
       "the website page offers no Vextrel installer"},
      {page_with({link("vextrel-1.0.0-arm64-setup.exe", a)}), "the website page does not offer Vextrel for x64"},
      {page_with({link("vextrel-1.0-x64-setup.exe", a)}), "the website page does not offer Vextrel for x64"},
      {"<a href=\"vextrel-1.0.0-x64-setup.exe", "the website page offers no Vextrel installer"},
  };
  for (const auto& f : failures) {
    auto r = parse_update_page(f.page, page_url, "x64", current);
    ASSERT_FALSE(r) << f.page;
    EXPECT_EQ(r.error(), f.error);
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(parse_update_page("", page_url, "arm64", current).error(),
            "la page du site ne propose aucun programme d'installation de Vextrel");
}

TEST(UpdatePage, PageAddressAndInstallerArguments) {
  {
    EnvScope set("VEXTREL_UPDATE_URL", "");
    EXPECT_EQ(update_page_url(), "");
  }
  {
    // Without the variable a built-in address is used; only its scheme and page name are fixed
    // here.
    EnvScope unset("VEXTREL_UPDATE_URL", std::nullopt);
    EXPECT_TRUE(update_page_url().ends_with("/vextrel.html"));
    EXPECT_TRUE(update_page_url().starts_with("https://"));
  }
  EnvScope w6432("ProgramW6432", "/opt/Programs");
  EnvScope files("ProgramFiles", std::nullopt);
  EnvScope x86("ProgramFiles(x86)", "/opt/Programs (x86)");
  // The folder lies under the x86 program folder when case is ignored, so the installation is for
  // all users. One of the variables may be missing, as ProgramFiles is here. The /DIR argument
  // keeps the folder's own spelling.
  EXPECT_EQ(installer_arguments("/OPT/programs (X86)/Vextrel"),
            (std::vector<std::string>{"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS", "/relaunch=1",
                                      "/ALLUSERS", "/DIR=/OPT/programs (X86)/Vextrel"}));
  // Index 5 is the place /ALLUSERS took above; a folder outside the program folders is installed
  // for the current user.
  EXPECT_EQ(installer_arguments("/home/u/.local/Vextrel")[5], "/CURRENTUSER");
  EXPECT_EQ(find_install_folder(), std::nullopt);  // the test program has no uninstaller beside it
}

TEST(WebClient, HeadersGiveTheFirstReadableSize) {
  // The headers of a redirect come before those of the final answer. Its "x" is no number, so the
  // search goes on to the next field, where blanks and a plus sign are accepted.
  EXPECT_EQ(content_length_from_headers("HTTP/1.1 302 Found\r\ncontent-length: x\r\n\r\nHTTP/1.1 200 OK\r\n"
                                        "  Content-Length :  +1234 \r\n"),
            1234u);
  EXPECT_EQ(content_length_from_headers("HTTP/1.1 200 OK\nContent-Type: a\n"), std::nullopt);
  // The negative size is skipped; the next is 2^64 - 1, the largest that fits. One more overflows
  // and gives no size.
  EXPECT_EQ(content_length_from_headers("Content-Length: -5\nCONTENT-LENGTH: 18446744073709551615"),
            18446744073709551615u);
  EXPECT_EQ(content_length_from_headers("Content-Length: 18446744073709551616"), std::nullopt);
}

TEST(WebClient, RequestsOnTheLoopbackServer) {
  LoopbackHttp server;
  server.set("/page", {200, "caf\xC3\xA9 \xFF!"});
  const auto body = curl_get(std::nullopt, server.url("/page"));
  ASSERT_TRUE(body) << body.error();
  // The byte FF is not valid UTF-8 and comes back as the replacement character, EF BF BD.
  EXPECT_EQ(*body, "caf\xC3\xA9 \xEF\xBF\xBD!");
  // The size is that of the bytes sent, 3 + 2 + 1 + 1 + 1 = 8, not of the repaired text, which has
  // 10.
  EXPECT_EQ(curl_content_length(server.url("/page")), 8u);

  const auto missing = curl_get(std::nullopt, server.url("/none"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("404"), std::string::npos) << missing.error();
  EXPECT_FALSE(missing.error().ends_with("\n"));
  EXPECT_EQ(curl_content_length(server.url("/none")), std::nullopt);

  // Addresses that are not http or https never reach the client.
  i18n::LanguageScope english(true);
  // Each address fails in its own way: another scheme, a text curl would take for an option, a
  // blank inside, and no host.
  for (const char* url : {"file:///etc/passwd", "-o/tmp/x", "http://a b", "https://"}) {
    const auto refused = curl_get(std::nullopt, url);
    ASSERT_FALSE(refused) << url;
    EXPECT_TRUE(refused.error().starts_with("address refused")) << refused.error();
  }
  EXPECT_EQ(curl_error_text(" \n\t"), "website unreachable");
  EXPECT_EQ(curl_error_text("curl: (7) Failed to connect\n"), "curl: (7) Failed to connect");
}

// The update check runs the client VEXTREL_CURL names, as the material catalogue does.
TEST(WebClient, TheClientVextrelCurlNamesIsTheOneRun) {
  EnvScope curl("VEXTREL_CURL", "/nonexistent-folder/curl");
  EXPECT_EQ(curl_command().front(), "/nonexistent-folder/curl");
  const auto r = curl_get(std::nullopt, "http://127.0.0.1:9/");
  ASSERT_FALSE(r);
  // "curl : " with a blank before the colon marks a client that could not be started; curl's own
  // messages begin with "curl: ".
  EXPECT_TRUE(r.error().starts_with("curl : ")) << r.error();
}

TEST(WebClient, AMissingClientSaysSo) {
  // With this PATH no client can be found by name.
  EnvScope path("PATH", "/nonexistent-folder");
  const auto r = curl_get(std::nullopt, "http://127.0.0.1:9/");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("curl : ")) << r.error();
}

// Windows executables begin with "MZ". The size is 2 + 5000 = 5002 bytes, the count quoted in the
// incomplete download's message.
std::string installer_bytes() { return "MZ" + std::string(5000, '\x90'); }

// The counters and the flag are passed by reference and must outlive the call. They are atomic
// because another thread may cancel while the download counts.
struct Download {
  std::atomic<std::uint64_t> received{0}, total{0};
  std::atomic<bool> cancel{false};
};

TEST(InstallerDownload, VerifiedOrRefusedAndDeleted) {
  LoopbackHttp server;
  TempFolder dir;
  const fs::path folder = dir.path() / "Vextrel" / "updates";
  const std::string good = installer_bytes();
  server.set("/vextrel-1.0.0-x64-setup.exe", {200, good});
  // The announced length, 99999, is larger than the 5002 bytes of the body.
  server.set("/short.exe", {200, good, "99999"});
  server.set("/text.exe", {200, "<html>not found</html>"});
  UpdateInfo offer{{1, 0, 0}, "vextrel-1.0.0-x64-setup.exe", server.url("/vextrel-1.0.0-x64-setup.exe"),
                   persist::sha256_hex(good), ""};
  i18n::LanguageScope english(true);
  {
    Download d;
    auto path = download_installer(offer, d.received, d.total, d.cancel, folder);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, folder / "vextrel-1.0.0-x64-setup.exe");
    EXPECT_EQ(read_all(*path), good);
    EXPECT_EQ(d.total.load(), good.size());
    EXPECT_EQ(d.received.load(), good.size());
    EXPECT_FALSE(fs::exists(folder / "vextrel-1.0.0-x64-setup.exe.part"));
    // The folder did not exist before; it is created open to its owner alone.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
  }
  // Each row can fail only one check: the first two carry the digest of the very bytes served, and
  // the last serves a whole installer with a digest that does not match.
  const struct {
    const char* path;
    std::optional<std::string> digest;
    const char* error;
  } failures[] = {
      {"/short.exe", persist::sha256_hex(good), "Incomplete download (5002 / 99999 bytes)"},
      {"/text.exe", persist::sha256_hex("<html>not found</html>"), "The received file is not an installer"},
      {"/vextrel-1.0.0-x64-setup.exe", std::string(64, '0'), "The SHA-256 of the received file differs from the website's"},
  };
  for (const auto& f : failures) {
    Download d;
    // The copy keeps the file name of the good offer, so every failure aims at the file already
    // downloaded.
    UpdateInfo bad = offer;
    bad.link = server.url(f.path);
    bad.digest = f.digest;
    auto r = download_installer(bad, d.received, d.total, d.cancel, folder);
    ASSERT_FALSE(r) << f.path;
    EXPECT_EQ(r.error(), f.error);
    EXPECT_FALSE(fs::exists(folder / "vextrel-1.0.0-x64-setup.exe.part"));
    // The installer of the earlier download stays as it was.
    EXPECT_EQ(read_all(folder / "vextrel-1.0.0-x64-setup.exe"), good);
  }
  {
    Download d;
    UpdateInfo bare = offer;
    // Without a digest nothing could be verified, so the offer is refused before any request is
    // made or folder created.
    bare.digest.reset();
    const int before = server.requests();
    EXPECT_FALSE(download_installer(bare, d.received, d.total, d.cancel, dir.path() / "other"));
    EXPECT_EQ(server.requests(), before);
    EXPECT_FALSE(fs::exists(dir.path() / "other"));
  }
  {
    Download d;
    UpdateInfo gone = offer;
    gone.link = server.url("/gone.exe");
    auto r = download_installer(gone, d.received, d.total, d.cancel, folder);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("404"), std::string::npos) << r.error();
  }
}

TEST(InstallerDownload, CancelStopsTheClient) {
  LoopbackHttp server;
  TempFolder dir;
  server.set("/slow.exe", {200, installer_bytes(), "", true});
  // The digest does not match the body, so a download that ran to its end would report a different
  // error from the one expected.
  UpdateInfo offer{{1, 0, 0}, "slow.exe", server.url("/slow.exe"), std::string(64, 'a'), ""};
  Download d;
  // download_installer blocks its caller, so the flag has to be set from a second thread.
  std::thread canceller([&] {
    std::this_thread::sleep_for(300ms);
    d.cancel = true;
  });
  i18n::LanguageScope english(true);
  auto r = download_installer(offer, d.received, d.total, d.cancel, dir.path() / "updates");
  // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the program.
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Download cancelled");
}

TEST(UpdateCheck, FindsAndDownloadsTheNewestInstallerWithoutRunningIt) {
  LoopbackHttp server;
  const std::string good = installer_bytes();
  // 0.4.0 must win over 0.3.300 although its last number is smaller, and the higher 0.9.0 is
  // passed over because it is for arm64.
  const std::string page =
      page_with({link("vextrel-0.3.300-x64-setup.exe", persist::sha256_hex("old")),
                 link("files/vextrel-0.4.0-x64-setup.exe", persist::sha256_hex(good), "5 kB"),
                 link("vextrel-0.9.0-arm64-setup.exe", std::string(64, 'f'))});
  server.set("/vextrel.html", {200, page});
  server.set("/files/vextrel-0.4.0-x64-setup.exe", {200, good});
  EnvScope url("VEXTREL_UPDATE_URL", server.url("/vextrel.html"));
  // The download folder is under the temporary folder: a private one keeps concurrent runs apart.
  TempFolder temp;
  EnvScope tmpdir("TMPDIR", temp.path().string());
  // The result has three layers: whether an answer came in time, whether the check succeeded, and
  // whether there is an offer. Each is asserted before the next is opened.
  auto outcome = start_update_check().recv_for(30s);
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(*outcome) << outcome->error();
  ASSERT_TRUE(**outcome);
  const UpdateInfo offer = ***outcome;
  EXPECT_EQ(offer.version, (Version{0, 4, 0}));
  EXPECT_EQ(offer.description, "5 kB");
  auto download = start_installer_download(offer);
  auto done = download.outcome.recv_for(30s);
  ASSERT_TRUE(done);
  ASSERT_TRUE(*done) << done->error();
  EXPECT_EQ(read_all(**done), good);
  EXPECT_EQ(download.total->load(), good.size());
  // The file stays where it was verified, with its mode as written: nothing made it executable.
  EXPECT_EQ(fs::status(**done).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The folder follows TMPDIR, so the file lands in this test's own temporary folder.
  EXPECT_EQ(done->value().parent_path(), temp.path() / "Vextrel" / "updates");
}

}  // namespace
}  // namespace vx::app
