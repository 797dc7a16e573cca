/*
 * Finds a newer installer on the update page, downloads it, checks it and builds the arguments to
 * run it with. A check fetches the page, lists its installer links, keeps those for this
 * architecture and compares the newest with the running version. A download goes to a ".part" file
 * that takes its final name only after its size, first bytes and SHA-256 have passed. Both jobs
 * run on their own thread and answer through a channel, while shared atomics carry the download's
 * progress and cancellation.
 */
#include "app/web/update.hpp"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "app/session/crash_report.hpp"
#include "app/web/curl.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kBuiltInPage = "https://vextrel.com/vextrel.html";

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The byte length of the Unicode white space character at the start of `s`, 0 for anything else.
std::size_t white_space_at(std::string_view s) {
  if (s.empty()) return 0;
  // The unsigned value matters: where char is signed, bytes from 0x80 up would be negative and the
  // range tests below would miss them.
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto is = [&](std::string_view seq) { return s.starts_with(seq) ? seq.size() : std::size_t{0}; };
  for (std::string_view seq : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                               "\xE2\x81\x9F", "\xE3\x80\x80"})
    if (std::size_t n = is(seq)) return n;
  // U+2000 .. U+200A
  if (s.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(s[1]) == 0x80 &&
      static_cast<unsigned char>(s[2]) >= 0x80 && static_cast<unsigned char>(s[2]) <= 0x8A)
    return 3;
  return 0;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string file_name_of(std::string_view link) {
  const std::size_t slash = link.rfind('/');
  return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

// A name such as vextrel-1.4.0-x64-setup.exe suits the tag x64. The version test is part of the
// answer because choice_of relies on it.
bool suits(const InstallerLink& link, std::string_view tag) {
  return ascii_lower(link.file_name).ends_with("-" + std::string(tag) + "-setup.exe") &&
         parse_version(link.file_name).has_value();
}

// Call this only for a link that suits has accepted: the version is dereferenced without a test.
InstallerChoice choice_of(std::string_view page, std::string_view page_address, std::span<const InstallerLink> links,
                          std::size_t i) {
  // The block runs from this link to the next installer link of any architecture, or to the page's
  // end, so the details and digest found in it are those that follow this link and not the next
  // one's.
  const std::size_t end = i + 1 < links.size() ? links[i + 1].position : page.size();
  const std::string_view block = page.substr(links[i].position, end - links[i].position);
  return {*parse_version(links[i].file_name), links[i].file_name, extract_download_meta(block),
          resolve_link(links[i].href, page_address), extract_sha256(block)};
}

// A folder of ours: made private when new; an existing one must be a real folder of this user.
std::expected<void, std::string> private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (made == made.root_path()) continue;
    // The mode applies only to folders created here; one that exists already is accepted at this
    // point and examined below if it is one of the last two.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      return std::unexpected(std::error_code(errno, std::generic_category()).message());
  }
  struct stat st {};
  // Only the last two levels are the program's own. Those above, such as the system's temporary
  // folder, may belong to another user.
  for (const std::filesystem::path& own : {folder.parent_path(), folder}) {
    // lstat looks at the entry itself, so a symbolic link to a folder fails the directory test
    // instead of being followed.
    if (::lstat(own.c_str(), &st) != 0)
      return std::unexpected(std::error_code(errno, std::generic_category()).message());
    // 022 are the write bits of group and others: a folder with mode 0755 passes, one with 0775 is
    // refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022))
      return std::unexpected(
          std::string(i18n::model("dossier de telechargement non sur : ", "unsafe download folder: ")) +
          persist::path_text(own));
  }
  return {};
}

}  // namespace

std::string update_page_url() {
  if (const char* value = std::getenv("VEXTREL_UPDATE_URL"); value && persist::is_valid_utf8(value)) return value;
  return std::string(kBuiltInPage);
}

std::optional<Version> parse_version(std::string_view text) {
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = i;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
    const std::string_view run = text.substr(i, end - i);
    std::uint32_t parts[3];
    int count = 0;
    bool ok = true;
    std::size_t at = 0;
    while (count < 3 && ok) {
      const std::size_t dot = run.find('.', at);
      const std::string_view part = run.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
      const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
      // An empty part, as in "1..2", or a number beyond 32 bits rejects the whole run.
      ok = !part.empty() && ec == std::errc{} && ptr == part.data() + part.size();
      if (ok) ++count;
      if (dot == std::string_view::npos) break;
      at = dot + 1;
    }
    if (ok && count == 3) return Version{parts[0], parts[1], parts[2]};
    // The character at end is known to be neither digit nor dot, so it is skipped. At the end of
    // the text this makes i exceed the size, which ends the loop.
    i = end + 1;
  }
  return std::nullopt;
}

std::string_view architecture_word() {
  utsname name{};
  // Any other machine name, or a failed uname, counts as x64.
  if (::uname(&name) == 0 && std::string_view(name.machine) == "aarch64") return "arm64";
  return "x64";
}

// Links come out in page order with rising positions, which choice_of needs to cut the page into
// blocks.
std::vector<InstallerLink> installer_links(std::string_view page) {
  std::vector<InstallerLink> links;
  constexpr std::string_view opener = "href=\"";
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = page.find(opener, from);
    if (at == std::string_view::npos) break;
    const std::size_t start = at + opener.size();
    const std::size_t close = page.find('"', start);
    if (close == std::string_view::npos) break;
    const std::string_view href = page.substr(start, close - start);
    std::string name = file_name_of(href);
    const std::string lower = ascii_lower(name);
    // The name later becomes a file name in the download folder, so one with a backslash or a
    // colon is left out. Version and architecture are judged later, by suits.
    if (lower.starts_with("vextrel-") && lower.ends_with("-setup.exe") && name.find('\\') == std::string::npos &&
        name.find(':') == std::string::npos)
      links.push_back({std::string(href), start, std::move(name)});
    from = close;
  }
  return links;
}

InstallerChoice pick_newest_installer(std::string_view page, std::string_view page_address,
                                      std::span<const InstallerLink> links, std::size_t first, std::string_view tag,
                                      InstallerChoice best) {
  for (std::size_t i = first; i < links.size(); ++i) {
    if (!suits(links[i], tag)) continue;
    InstallerChoice choice = choice_of(page, page_address, links, i);
    // With equal versions the later link on the page wins.
    if (choice.version >= best.version) best = std::move(choice);
  }
  return best;
}

UpdateCheckOutcome parse_update_page(std::string_view page, std::string_view page_address,
                                     std::string_view architecture, Version current) {
  const std::vector<InstallerLink> links = installer_links(page);
  if (links.empty())
    return std::unexpected(
        std::string(i18n::model("la page du site ne propose aucun programme d'installation de Vextrel",
                                "the website page offers no Vextrel installer")));
  // The first suitable link is sought apart from the rest so that a page without installers and a
  // page without this architecture give different messages.
  std::size_t first = 0;
  while (first < links.size() && !suits(links[first], architecture)) ++first;
  if (first == links.size())
    return std::unexpected(fmt::format(fmt::runtime(i18n::model("la page du site ne propose pas Vextrel pour {}",
                                                                "the website page does not offer Vextrel for {}")),
                                       architecture));
  // The first suitable link is the starting best, so the search continues just after it.
  const InstallerChoice best = pick_newest_installer(page, page_address, links, first + 1, architecture,
                                                     choice_of(page, page_address, links, first));
  // An equal or older version is a successful check with nothing to offer, not an error.
  if (!(best.version > current)) return std::optional<UpdateInfo>{};
  return UpdateInfo{best.version, best.file_name, best.url, best.sha256, best.details};
}

std::string extract_download_meta(std::string_view section) {
  const std::size_t mark = section.find("dl-meta");
  if (mark == std::string_view::npos) return {};
  // The details are the text between the end of the marked tag and the next tag, so markup inside
  // them cuts them short.
  const std::size_t gt = section.find('>', mark);
  if (gt == std::string_view::npos) return {};
  const std::size_t lt = section.find('<', gt + 1);
  std::string text(section.substr(gt + 1, lt == std::string_view::npos ? std::string_view::npos : lt - gt - 1));
  // Entities are replaced before the spaces are folded, so that &nbsp; folds like any other space:
  // "12 MB&nbsp;&middot; Windows " becomes "12 MB · Windows".
  text = replace_all(std::move(text), "&middot;", "\xC2\xB7");
  text = replace_all(std::move(text), "&nbsp;", " ");
  std::string out;
  std::string_view rest = text;
  bool pending_space = false;
  while (!rest.empty()) {
    if (const std::size_t n = white_space_at(rest)) {
      // A space is only remembered here and written before the next visible character, so leading
      // and trailing ones vanish and a run becomes one.
      pending_space = !out.empty();
      rest.remove_prefix(n);
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    // Copying byte by byte keeps longer characters whole: the white space sequences begin with a
    // lead byte, which no continuation byte can match.
    out += rest.front();
    rest.remove_prefix(1);
  }
  return out;
}

std::optional<std::string> extract_sha256(std::string_view section) {
  const std::size_t at = section.find("SHA-256");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = section.substr(at + 7);
  for (;;) {
    // Colons and white space may follow the label in any mix; a tag in between stops the loop, and
    // no digest is found.
    if (!rest.empty() && rest.front() == ':') {
      rest.remove_prefix(1);
    } else if (const std::size_t n = white_space_at(rest)) {
      rest.remove_prefix(n);
    } else {
      break;
    }
  }
  std::size_t n = 0;
  while (n < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[n]))) ++n;
  // The whole run of hex digits is counted, so 65 digits are refused rather than cut to 64.
  if (n != 64) return std::nullopt;
  return ascii_lower(rest.substr(0, 64));
}

// Handles three forms: a full address is kept, a link with a leading slash is joined to the page's
// host, and any other replaces what follows the page's last slash. From a page at /dl/index.html,
// a.exe gives /dl/a.exe and /a.exe stays at the root.
std::string resolve_link(std::string_view link, std::string_view page) {
  if (link.starts_with("http://") || link.starts_with("https://")) return std::string(link);
  const std::size_t scheme = page.find("://");
  if (link.starts_with('/')) {
    std::string_view origin = page;
    if (scheme != std::string_view::npos) {
      // The search starts past "://", so the slash found is the one that ends the host.
      const std::size_t slash = page.find('/', scheme + 3);
      if (slash != std::string_view::npos) origin = page.substr(0, slash);
    }
    return std::string(origin) + "/" + std::string(link.substr(1));
  }
  const std::size_t last = page.rfind('/');
  // The last slash counts only when it lies beyond the scheme's own. For an address that is a bare
  // host, cutting there would lose the host, so the link is appended instead.
  const bool behind =
      last != std::string_view::npos && (scheme != std::string_view::npos ? last >= scheme + 3 : last > 0);
  if (behind) return std::string(page.substr(0, last + 1)) + std::string(link);
  std::string_view base = page;
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + "/" + std::string(link);
}

// Blocks until the page has arrived or failed; start_update_check runs it on a thread for that
// reason.
UpdateCheckOutcome check_for_update() {
  const std::string url = update_page_url();
  auto page = curl_get(std::nullopt, url);
  if (!page) return std::unexpected(page.error());
  return parse_update_page(*page, url, architecture_word(), parse_version(kVersion).value_or(Version{}));
}

jobs::Receiver<UpdateCheckOutcome> start_update_check() {
  auto [sender, receiver] = jobs::make_channel<UpdateCheckOutcome>();
  // The original sender moves into the thread's closure, so this copy is what reports a thread
  // that could not start; the receiver gets an outcome either way.
  const auto copy = sender;
  auto started = jobs::spawn_thread("", [sender = std::move(sender)] {
    (void)sender.send(check_for_update());
    // The repaint is asked for after the send, so the frame it causes can find the result.
    jobs::request_repaint();
  });
  if (!started) (void)copy.send(std::unexpected(std::string(started.error().text.model())));
  return std::move(receiver);
}

std::filesystem::path download_folder() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / "Vextrel" / "updates";
}

std::expected<std::filesystem::path, std::string> download_installer(const UpdateInfo& offer,
                                                                     std::atomic<std::uint64_t>& received,
                                                                     std::atomic<std::uint64_t>& total,
                                                                     const std::atomic<bool>& cancel,
                                                                     const std::filesystem::path& folder) {
  auto fail = [](std::string_view fr, std::string_view en) {
    return std::unexpected(std::string(i18n::model(fr, en)));
  };
  // Without a digest the file could not be checked at the end, so nothing is fetched.
  if (!offer.digest)
    return fail("la page du site ne donne pas l'empreinte SHA-256 du programme d'installation",
                "the website page gives no SHA-256 for the installer");
  if (auto made = private_folder(folder); !made) return std::unexpected(made.error());
  const std::filesystem::path final_path = folder / offer.file_name;
  const std::filesystem::path part = folder / (offer.file_name + ".part");
  std::error_code ignored;
  // A partial file left by an earlier attempt would otherwise show up as progress before curl has
  // written anything.
  std::filesystem::remove(part, ignored);

  // Zero stands for an unknown size and turns off the size comparison after the download.
  total.store(curl_content_length(offer.link).value_or(0));
  auto child = curl_spawn_download(offer.link, part);
  if (!child) return std::unexpected(curl_start_failure(child.error()));
  std::optional<int> status;
  for (;;) {
    if (cancel.load()) {
      child->kill();
      return fail("Telechargement annule", "Download cancelled");
    }
    struct stat st {};
    // Progress is the size of the growing file. Until curl creates it stat fails, and the count
    // keeps its value.
    if (::stat(part.c_str(), &st) == 0) received.store(static_cast<std::uint64_t>(st.st_size));
    auto polled = child->poll();
    if (!polled) return std::unexpected(polled.error().message());
    // This tests whether a status exists, not its value: a poll of a running child gives none,
    // while an exit with 0 still ends the loop.
    if ((status = *polled)) break;
    std::this_thread::sleep_for(100ms);
  }
  if (*status != 0) return std::unexpected(curl_download_failure(*child));

  // The file is read once, and the size, the first bytes and the digest are all taken from these
  // same bytes.
  auto bytes = persist::read_file(part);
  if (!bytes) return std::unexpected(bytes.error().message());
  received.store(bytes->size());
  const std::uint64_t expected_size = total.load();
  if (expected_size != 0 && expected_size != bytes->size()) {
    std::filesystem::remove(part, ignored);
    return std::unexpected(fmt::format("{} ({} / {} {})",
                                       i18n::model("Telechargement incomplet", "Incomplete download"), bytes->size(),
                                       expected_size, i18n::model("octets", "bytes")));
  }
  // Windows executables begin with "MZ". Testing this before the digest gives a web page saved in
  // place of the installer a clearer message.
  if (bytes->size() < 2 || !bytes->starts_with("MZ")) {
    std::filesystem::remove(part, ignored);
    return fail("Le fichier recu n'est pas un programme d'installation", "The received file is not an installer");
  }
  // The page's digest may be in capitals, so it is lowered before the comparison.
  if (persist::sha256_hex(*bytes) != ascii_lower(*offer.digest)) {
    std::filesystem::remove(part, ignored);
    return fail("L'empreinte SHA-256 du fichier recu differe de celle du site",
                "The SHA-256 of the received file differs from the website's");
  }
  // The final name is touched only once the checks have passed. Both names are in the same folder,
  // so the rename moves no data.
  std::filesystem::remove(final_path, ignored);
  std::error_code ec;
  std::filesystem::rename(part, final_path, ec);
  if (ec) return std::unexpected(ec.message());
  return final_path;
}

InstallerDownload start_installer_download(UpdateInfo offer) {
  auto [sender, receiver] = jobs::make_channel<std::expected<std::filesystem::path, std::string>>();
  InstallerDownload download{std::move(receiver), std::make_shared<std::atomic<std::uint64_t>>(0),
                             std::make_shared<std::atomic<std::uint64_t>>(0),
                             std::make_shared<std::atomic<bool>>(false)};
  const auto copy = sender;
  // The thread takes its own shared pointers to the counters and the cancel flag, so they stay
  // alive even if the caller drops its side while the download runs.
  auto started = jobs::spawn_thread(
      "", [sender = std::move(sender), offer = std::move(offer), received = download.received,
                           total = download.total, cancel = download.cancel] {
        (void)sender.send(download_installer(offer, *received, *total, *cancel, download_folder()));
        jobs::request_repaint();
      });
  if (!started) (void)copy.send(std::unexpected(std::string(started.error().text.model())));
  return download;
}

std::optional<std::filesystem::path> find_install_folder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.has_parent_path()) return std::nullopt;
  const std::filesystem::path folder = self.parent_path();
  // The uninstaller beside the program marks an installed copy. A missing file or an error gives
  // false, so a copy run from elsewhere has no install folder.
  if (!std::filesystem::is_regular_file(folder / "unins000.exe", ec)) return std::nullopt;
  return folder;
}

std::vector<std::string> installer_arguments(const std::filesystem::path& folder) {
  const std::string text = persist::path_text(folder);
  const std::string lower = ascii_lower(text);
  bool all_users = false;
  for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
    const char* value = std::getenv(variable);
    // An empty value would match every folder.
    if (!value || !*value || !persist::is_valid_utf8(value)) continue;
    // The comparison ignores ASCII case: with ProgramFiles set to C:\Program Files, a copy in
    // c:\program files\Vextrel is updated for all users. A folder under none of the three is
    // updated for the current user.
    if (lower.starts_with(ascii_lower(value))) {
      all_users = true;
      break;
    }
  }
  // The folder is passed so that the update goes over the copy in use; it forms one argument with
  // its switch, spaces included.
  return {"/SILENT",     "/SUPPRESSMSGBOXES",
          "/NORESTART",  "/CLOSEAPPLICATIONS",
          "/relaunch=1", all_users ? "/ALLUSERS" : "/CURRENTUSER",
          "/DIR=" + text};
}

}  // namespace vx::app
