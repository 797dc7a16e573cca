#include "pennox/file_dialog/platform/remote_client.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "pennox/file_dialog/platform/secret_store.hpp"
#include "pennox/file_dialog/store.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::file_dialog {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FileTime ticks_of_unix(std::time_t t) { return static_cast<FileTime>(t) * 10000000 + kUnixEpochTicks; }

std::string unpadded_base64(std::string_view bytes) {
  std::string b = base64_encode(bytes);
  while (!b.empty() && b.back() == '=') b.pop_back();
  return b;
}

// The key type an SSH public key blob names in its first field ("ssh-ed25519", "ecdsa-sha2-nistp256", ...).
std::string blob_key_type(std::string_view blob) {
  if (blob.size() < 4) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
  const std::size_t n = (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
  if (n == 0 || n > 64 || blob.size() < 4 + n) return {};
  return std::string(blob.substr(4, n));
}

std::string key_blob(const curl_khkey& key) {
  if (key.len > 0) return std::string(key.key, key.len);
  return base64_decode(key.key ? std::string_view(key.key) : std::string_view()).value_or(std::string());
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string hex(text.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string trim_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string_view local_name(const char* name) {
  std::string_view n(name);
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child_named(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c : node.children())
    if (local_name(c.name()) == name) return c;
  return {};
}

std::string quoted_sftp_path(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string login_failed_text() {
  return std::string(i18n::ui("L'identification a échoué : utilisateur ou mot de passe refusé.",
                              "Login failed: the user name or password was refused."));
}

std::string exists_text() {
  return std::string(i18n::ui("Un élément de ce nom existe déjà.", "An item with this name already exists."));
}

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

size_t append_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

size_t write_file(char* data, size_t size, size_t count, void* user) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

// A read error ends the transfer as failed: taken for the end of the file it would send the file cut short.
size_t read_file(char* data, size_t size, size_t count, void* user) {
  auto* f = static_cast<std::FILE*>(user);
  const size_t n = std::fread(data, size, count, f);
  return n == 0 && std::ferror(f) ? CURL_READFUNC_ABORT : n * size;
}

// A name beside `path` for a file in passing, hidden, unlike any the user gives.
std::string passing_name(const std::string& path, std::string_view kind) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string tag;
  for (int i = 0; i < 12; ++i) tag.push_back(kDigits[random() % 16]);
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return fmt::format("{}.{}.{}-{}", folder, name, kind, tag);
}

struct CurlList {
  curl_slist* list = nullptr;
  CurlList() = default;
  CurlList(const CurlList&) = delete;
  CurlList& operator=(const CurlList&) = delete;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

struct RemoteSession::Impl {
  RemoteEndpoint ep;
  AskHostKey ask;
  CURL* curl = nullptr;
  std::array<char, CURL_ERROR_SIZE> error{};
  std::optional<RemoteError> key_error;
  std::set<std::string> trusted;  // keys trusted in this session, when known_hosts could not keep them

  std::string host_field() const {
    return ep.port == 22 || ep.port == 0 ? ep.host : fmt::format("[{}]:{}", ep.host, ep.port);
  }

  std::filesystem::path known_hosts() const {
    if (!ep.known_hosts.empty()) return ep.known_hosts;
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) / ".ssh" / "known_hosts" : std::filesystem::path();
  }

  std::string base_url() const {
    std::string_view scheme = ep.protocol == RemoteProtocol::Ftp    ? "ftp"
                              : ep.protocol == RemoteProtocol::Sftp ? "sftp"
                              : ep.insecure_http                    ? "http"
                                                                    : "https";
    const std::string host = ep.host.find(':') != std::string::npos ? "[" + ep.host + "]" : ep.host;
    const std::uint16_t port = ep.port ? ep.port : default_port(ep.protocol);
    return fmt::format("{}://{}:{}", scheme, host, port);
  }

  std::string url(const std::string& path, bool folder = false) const {
    std::string out = base_url();
    std::size_t i = 0;
    while (i < path.size()) {
      std::size_t next = path.find('/', i);
      if (next == std::string::npos) next = path.size();
      if (next > i) {
        char* e = curl_easy_escape(curl, path.data() + i, static_cast<int>(next - i));
        out += "/";
        out += e ? e : "";
        curl_free(e);
      }
      i = next + 1;
    }
    if (out.size() == base_url().size() || folder) out += "/";
    return out;
  }

  static int on_key(CURL*, const curl_khkey* known, const curl_khkey* found, curl_khmatch match, void* data) {
    auto& self = *static_cast<Impl*>(data);
    if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
    const std::string blob = found ? key_blob(*found) : std::string();
    HostKeyState state;
    state.key_kind = blob_key_type(blob);
    state.fingerprint = key_fingerprint(blob);
    if (self.trusted.contains(blob)) return CURLKHSTAT_FINE;
    if (match == CURLKHMATCH_MISMATCH && known) state.old_fingerprint = key_fingerprint(key_blob(*known));
    const bool trust = !blob.empty() && !state.key_kind.empty() && self.ask && self.ask(state);
    if (!trust) {
      self.key_error = RemoteError{
          RemoteFault::HostKey,
          std::string(state.old_fingerprint
                          ? i18n::ui("La clé du serveur a changé et n'a pas été acceptée : connexion refusée.",
                                     "The server key has changed and was not accepted: connection refused.")
                          : i18n::ui("La clé du serveur n'a pas été acceptée : connexion refusée.",
                                     "The server key was not accepted: connection refused."))};
      return CURLKHSTAT_REJECT;
    }
    self.trusted.insert(blob);
    const auto file = self.known_hosts();
    if (!file.empty()) (void)write_known_host(file, self.host_field(), state.key_kind, blob);
    return CURLKHSTAT_FINE;
  }

  // A fresh request on the session's handle (its open connection stays).
  void prepare(const std::string& target) {
    curl_easy_reset(curl);
    error[0] = '\0';
    key_error.reset();
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
    if (!ep.username.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, ep.username.c_str());
    if (!ep.password.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, ep.password.c_str());
    switch (ep.protocol) {
      case RemoteProtocol::Sftp: {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "sftp");
        const std::string kh = known_hosts().string();
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, kh.c_str());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &Impl::on_key);
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
        // libcurl looks for id_rsa and id_dsa only; today's keys come first.
        if (const char* home = std::getenv("HOME"); home && *home) {
          for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
            const std::string key = std::string(home) + "/.ssh/" + name;
            if (::access(key.c_str(), R_OK) != 0) continue;
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, key.c_str());
            break;
          }
        }
        break;
      }
      case RemoteProtocol::Ftp:
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
      case RemoteProtocol::WebDav:
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, ep.insecure_http ? "http" : "https");
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        break;
    }
  }

  std::expected<void, RemoteError> perform() {
    const CURLcode rc = curl_easy_perform(curl);
    if (key_error) return std::unexpected(*key_error);
    if (rc == CURLE_LOGIN_DENIED) return std::unexpected(RemoteError{RemoteFault::Login, login_failed_text()});
    if (rc != CURLE_OK) {
      const std::string text = error[0] ? std::string(error.data()) : std::string(curl_easy_strerror(rc));
      return std::unexpected(RemoteError{RemoteFault::Other, text});
    }
    if (ep.protocol == RemoteProtocol::WebDav) {
      long code = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
      if (code == 401) return std::unexpected(RemoteError{RemoteFault::Login, login_failed_text()});
      if (code == 412) return std::unexpected(RemoteError{RemoteFault::Other, exists_text()});
      if (code < 200 || code >= 300)
        return std::unexpected(RemoteError{
            RemoteFault::Other, i18n::ui_english() ? fmt::format("The server answered {}.", code)
                                                   : fmt::format("Le serveur a répondu {}.", code)});
    }
    return {};
  }

  std::expected<void, RemoteError> quote(const std::vector<std::string>& commands) {
    for (const auto& c : commands)
      if (has_line_break(c))
        return std::unexpected(RemoteError{RemoteFault::Other, std::string(i18n::ui("Nom invalide.", "Invalid name."))});
    prepare(url("/"));
    CurlList list;
    for (const auto& c : commands) list.add(c);
    curl_easy_setopt(curl, CURLOPT_QUOTE, list.list);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return perform();
  }

  std::expected<void, RemoteError> webdav(const char* method, const std::string& target,
                                          const std::vector<std::string>& headers = {}) {
    prepare(target);
    CurlList list;
    for (const auto& h : headers) list.add(h);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    if (list.list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.list);
    return perform();
  }
};

RemoteSession::RemoteSession(RemoteEndpoint endpoint, AskHostKey ask_host_key) : impl_(std::make_unique<Impl>()) {
  global_init();
  impl_->ep = std::move(endpoint);
  impl_->ask = std::move(ask_host_key);
  impl_->curl = curl_easy_init();
}
RemoteSession::RemoteSession(RemoteSession&&) noexcept = default;
RemoteSession& RemoteSession::operator=(RemoteSession&&) noexcept = default;
RemoteSession::~RemoteSession() {
  if (impl_ && impl_->curl) curl_easy_cleanup(impl_->curl);
}

std::expected<std::vector<ListEntry>, RemoteError> RemoteSession::list(const std::string& folder) {
  Impl& s = *impl_;
  std::string body;
  if (s.ep.protocol == RemoteProtocol::WebDav) {
    s.prepare(s.url(folder, true));
    static const char* request =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/>"
        "<D:getcontentlength/><D:getlastmodified/></D:prop></D:propfind>";
    CurlList headers;
    headers.add("Depth: 1");
    headers.add("Content-Type: application/xml; charset=utf-8");
    curl_easy_setopt(s.curl, CURLOPT_CUSTOMREQUEST, "PROPFIND");
    curl_easy_setopt(s.curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(s.curl, CURLOPT_POSTFIELDS, request);
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &body);
    if (auto done = s.perform(); !done) return std::unexpected(done.error());
    auto parsed = parse_propfind(body, folder);
    if (!parsed) return std::unexpected(RemoteError{RemoteFault::Other, parsed.error()});
    return std::move(*parsed);
  }
  s.prepare(s.url(folder, true));
  curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &body);
  if (s.ep.protocol == RemoteProtocol::Ftp) {
    // MLSD gives types, sizes and times without guessing at a listing's layout.
    curl_easy_setopt(s.curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    auto done = s.perform();
    if (done) return parse_mlsd_listing(body);
    if (done.error().fault != RemoteFault::Other) return std::unexpected(done.error());
    body.clear();
    s.prepare(s.url(folder, true));
    curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, &body);
  }
  if (auto done = s.perform(); !done) return std::unexpected(done.error());
  return parse_long_listing(body);
}

std::expected<void, RemoteError> RemoteSession::download(const std::string& path, const std::filesystem::path& to) {
  Impl& s = *impl_;
  std::FILE* f = std::fopen(to.c_str(), "wb");
  if (!f) return std::unexpected(RemoteError{RemoteFault::Other, std::strerror(errno)});
  s.prepare(s.url(path));
  curl_easy_setopt(s.curl, CURLOPT_WRITEFUNCTION, write_file);
  curl_easy_setopt(s.curl, CURLOPT_WRITEDATA, f);
  auto done = s.perform();
  const bool closed = std::fclose(f) == 0;
  if (done && !closed) return std::unexpected(RemoteError{RemoteFault::Other, std::strerror(errno)});
  return done;
}

std::expected<void, RemoteError> RemoteSession::upload(const std::filesystem::path& from, const std::string& path) {
  Impl& s = *impl_;
  std::FILE* f = std::fopen(from.c_str(), "rb");
  if (!f) return std::unexpected(RemoteError{RemoteFault::Other, std::strerror(errno)});
  std::error_code ec;
  const auto size = std::filesystem::file_size(from, ec);
  s.prepare(s.url(path));
  curl_easy_setopt(s.curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(s.curl, CURLOPT_READFUNCTION, read_file);
  curl_easy_setopt(s.curl, CURLOPT_READDATA, f);
  if (!ec) curl_easy_setopt(s.curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  auto done = s.perform();
  std::fclose(f);
  return done;
}

std::expected<void, RemoteError> RemoteSession::make_folder(const std::string& path) {
  Impl& s = *impl_;
  switch (s.ep.protocol) {
    case RemoteProtocol::Sftp: return s.quote({"mkdir " + quoted_sftp_path(path)});
    case RemoteProtocol::Ftp: return s.quote({"MKD " + path});
    case RemoteProtocol::WebDav: break;
  }
  return s.webdav("MKCOL", s.url(path, true));
}

std::expected<void, RemoteError> RemoteSession::rename(const std::string& from, const std::string& to) {
  Impl& s = *impl_;
  switch (s.ep.protocol) {
    case RemoteProtocol::Sftp: return s.quote({"rename " + quoted_sftp_path(from) + " " + quoted_sftp_path(to)});
    case RemoteProtocol::Ftp: return s.quote({"RNFR " + from, "RNTO " + to});
    case RemoteProtocol::WebDav: break;
  }
  // A folder's address ends with "/" for servers that insist on it; MOVE never replaces an item.
  const auto slash = from.rfind('/');
  const std::string parent = slash == 0 || slash == std::string::npos ? "/" : from.substr(0, slash);
  const std::string name = from.substr(slash == std::string::npos ? 0 : slash + 1);
  bool folder = false;
  if (auto listed = list(parent))
    for (const auto& e : *listed)
      if (e.name == name) folder = e.is_dir;
  return s.webdav("MOVE", s.url(from, folder), {"Destination: " + s.url(to, folder), "Overwrite: F"});
}

std::expected<void, RemoteError> RemoteSession::remove(const std::string& path, bool is_dir) {
  Impl& s = *impl_;
  if (s.ep.protocol == RemoteProtocol::WebDav) return s.webdav("DELETE", s.url(path, is_dir));
  if (is_dir) {
    // FTP and SFTP only remove empty folders: their content goes first.
    auto listed = list(path);
    if (!listed) return std::unexpected(listed.error());
    const std::string prefix = path.ends_with('/') ? path : path + "/";
    for (const auto& e : *listed)
      if (auto done = remove(prefix + e.name, e.is_dir); !done) return done;
  }
  if (s.ep.protocol == RemoteProtocol::Sftp)
    return s.quote({std::string(is_dir ? "rmdir " : "rm ") + quoted_sftp_path(path)});
  return s.quote({std::string(is_dir ? "RMD " : "DELE ") + path});
}

RemoteEndpoint endpoint_of(const RemoteFavorite& f) {
  RemoteEndpoint ep;
  ep.protocol = f.protocol;
  ep.host = f.host;
  ep.port = f.port;
  ep.username = f.username;
  ep.insecure_http = f.insecure_http;
  if (f.entered_password) {
    ep.password = *f.entered_password;
  } else if (f.password_protected) {
    if (const auto folder = settings_folder())
      ep.password = open_secret(*f.password_protected, *folder / "secret.key").value_or(std::string());
  }
  return ep;
}

std::expected<std::filesystem::path, std::string> fetch_remote_file(const RemoteFavorite& favourite,
                                                                    const std::string& path) {
  std::string folder = (std::filesystem::temp_directory_path() / "vx-remote-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return std::unexpected(std::string(std::strerror(errno)));
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") name = "file";
  const std::filesystem::path local = std::filesystem::path(folder) / name;
  RemoteSession session(endpoint_of(favourite), nullptr);
  if (auto done = session.download(path, local); !done) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return std::unexpected(std::move(done.error().text));
  }
  return local;
}

std::expected<void, std::string> send_remote_file(const std::filesystem::path& local, const RemoteFavorite& favourite,
                                                  const std::string& path) {
  RemoteSession session(endpoint_of(favourite), nullptr);
  // A WebDAV server stores a PUT whole or not at all: written in place, the file keeps its properties.
  if (favourite.protocol == RemoteProtocol::WebDav) {
    if (auto done = session.upload(local, path); !done) return std::unexpected(std::move(done.error().text));
    return {};
  }
  // FTP and SFTP write where they are told as the bytes come: the file goes up under a name in passing
  // and then takes the target's name, so that a transfer cut short leaves the server's file as it was.
  const std::string passing = passing_name(path, "upload");
  if (auto done = session.upload(local, passing); !done) {
    (void)session.remove(passing, false);
    return std::unexpected(std::move(done.error().text));
  }
  auto moved = session.rename(passing, path);
  if (!moved) {
    // A server that renames onto no existing file (OpenSSH's SFTP): the old file steps aside first, and
    // comes back when the new one cannot take its place.
    const std::string old = passing_name(path, "old");
    if (session.rename(path, old)) {
      moved = session.rename(passing, path);
      if (moved)
        (void)session.remove(old, false);
      else
        (void)session.rename(old, path);
    }
  }
  if (!moved) {
    (void)session.remove(passing, false);
    return std::unexpected(std::move(moved.error().text));
  }
  return {};
}

std::string key_fingerprint(std::string_view blob) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(blob.data()), blob.size(), digest);
  return "SHA256:" + unpadded_base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::vector<ListEntry> parse_long_listing(std::string_view text) {
  static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<ListEntry> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // perms, links, owner, group, size, month, day, time or year, then the name (which may hold spaces)
    std::size_t pos = 0;
    std::array<std::string, 8> f;
    bool ok = true;
    for (auto& field : f) {
      pos = line.find_first_not_of(' ', pos);
      if (pos == std::string::npos) {
        ok = false;
        break;
      }
      const std::size_t end = line.find(' ', pos);
      field = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? line.size() : end + 1;
    }
    if (!ok || pos >= line.size() || f[0].size() < 10) continue;
    std::string name = line.substr(pos);
    if (f[0][0] == 'l')
      if (const auto arrow = name.find(" -> "); arrow != std::string::npos) name.resize(arrow);
    if (name.empty() || name == "." || name == "..") continue;
    ListEntry e;
    e.name = name;
    e.is_dir = f[0][0] == 'd';
    e.hidden = name.front() == '.';
    if (!e.is_dir) e.size = std::strtoull(f[4].c_str(), nullptr, 10);
    int month = -1;
    for (std::size_t m = 0; m < months.size(); ++m)
      if (f[5] == months[m]) month = static_cast<int>(m);
    if (month >= 0) {
      std::tm tm{};
      tm.tm_mon = month;
      tm.tm_mday = std::atoi(f[6].c_str());
      const std::time_t now = std::time(nullptr);
      std::tm today{};
      gmtime_r(&now, &today);
      if (const auto colon = f[7].find(':'); colon != std::string::npos) {
        tm.tm_hour = std::atoi(f[7].c_str());
        tm.tm_min = std::atoi(f[7].c_str() + colon + 1);
        tm.tm_year = today.tm_year;
        // A time instead of a year is within the last six months: a date ahead is last year's.
        if (timegm(&tm) > now + 86400) --tm.tm_year;
      } else {
        tm.tm_year = std::atoi(f[7].c_str()) - 1900;
      }
      e.modified = ticks_of_unix(timegm(&tm));
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<ListEntry> parse_mlsd_listing(std::string_view text) {
  std::vector<ListEntry> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string name = line.substr(space + 1);
    if (name.empty() || name == "." || name == "..") continue;
    ListEntry e;
    e.name = name;
    e.hidden = name.front() == '.';
    bool skip = false;
    std::istringstream facts(line.substr(0, space));
    std::string fact;
    while (std::getline(facts, fact, ';')) {
      const auto eq = fact.find('=');
      if (eq == std::string::npos) continue;
      std::string key = lower_text(fact.substr(0, eq));
      const std::string value = fact.substr(eq + 1);
      if (key == "type") {
        const std::string t = lower_text(value);
        if (t == "cdir" || t == "pdir") skip = true;
        e.is_dir = t == "dir";
      } else if (key == "size") {
        e.size = std::strtoull(value.c_str(), nullptr, 10);
      } else if (key == "modify" && value.size() >= 14) {
        std::tm tm{};
        tm.tm_year = std::atoi(value.substr(0, 4).c_str()) - 1900;
        tm.tm_mon = std::atoi(value.substr(4, 2).c_str()) - 1;
        tm.tm_mday = std::atoi(value.substr(6, 2).c_str());
        tm.tm_hour = std::atoi(value.substr(8, 2).c_str());
        tm.tm_min = std::atoi(value.substr(10, 2).c_str());
        tm.tm_sec = std::atoi(value.substr(12, 2).c_str());
        e.modified = ticks_of_unix(timegm(&tm));
      }
    }
    if (skip) continue;
    if (e.is_dir) e.size.reset();
    out.push_back(std::move(e));
  }
  return out;
}

std::expected<std::vector<ListEntry>, std::string> parse_propfind(std::string_view xml, std::string_view folder) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size()))
    return std::unexpected(std::string(i18n::ui("Réponse illisible du serveur.", "The server's answer is unreadable.")));
  const std::string self = trim_trailing_slashes(percent_decode(folder).empty() ? "/" : std::string(folder));
  std::vector<ListEntry> out;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node response : root.children()) {
    if (local_name(response.name()) != "response") continue;
    std::string href = percent_decode(child_named(response, "href").text().as_string());
    if (const auto scheme = href.find("://"); scheme != std::string::npos) {
      const auto path = href.find('/', scheme + 3);
      href = path == std::string::npos ? "/" : href.substr(path);
    }
    const std::string path = trim_trailing_slashes(href);
    if (path == self || path.empty()) continue;
    ListEntry e;
    e.name = path.substr(path.rfind('/') + 1);
    if (e.name.empty()) continue;
    e.hidden = e.name.front() == '.';
    for (pugi::xml_node propstat : response.children()) {
      if (local_name(propstat.name()) != "propstat") continue;
      const std::string status = child_named(propstat, "status").text().as_string();
      if (!status.empty() && status.find(" 200") == std::string::npos) continue;
      pugi::xml_node prop = child_named(propstat, "prop");
      if (pugi::xml_node type = child_named(prop, "resourcetype"); type && child_named(type, "collection"))
        e.is_dir = true;
      if (pugi::xml_node len = child_named(prop, "getcontentlength"); len && *len.text().as_string())
        e.size = len.text().as_ullong();
      if (pugi::xml_node mod = child_named(prop, "getlastmodified"); mod) {
        std::tm tm{};
        if (strptime(mod.text().as_string(), "%a, %d %b %Y %H:%M:%S", &tm)) e.modified = ticks_of_unix(timegm(&tm));
      }
    }
    if (e.is_dir) e.size.reset();
    out.push_back(std::move(e));
  }
  return out;
}

namespace {

// Whether a known_hosts host pattern (plain or "|1|salt|hash") names exactly this host.
bool host_pattern_is(std::string_view pattern, const std::string& host) {
  if (!pattern.starts_with("|1|")) return pattern == host;
  const auto bar = pattern.find('|', 3);
  if (bar == std::string_view::npos) return false;
  const auto salt = base64_decode(pattern.substr(3, bar - 3));
  const auto hash = base64_decode(pattern.substr(bar + 1));
  if (!salt || !hash) return false;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha1(), salt->data(), static_cast<int>(salt->size()), reinterpret_cast<const unsigned char*>(host.data()),
       host.size(), mac, &len);
  return std::string_view(reinterpret_cast<const char*>(mac), len) == *hash;
}

}  // namespace

bool write_known_host(const std::filesystem::path& file, const std::string& host_field, const std::string& key_type,
                      std::string_view key_blob) {
  std::error_code ec;
  const auto folder = file.parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    if (::mkdir(folder.c_str(), 0700) != 0) return false;
  }
  std::string kept;
  {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string hosts, type;
      fields >> hosts >> type;
      // Markers (@cert-authority, @revoked), comments and other hosts' or key types' lines stay.
      if (line.empty() || line[0] == '#' || line[0] == '@' || type != key_type) {
        kept += line + "\n";
        continue;
      }
      std::string others;
      bool ours = false;
      std::istringstream names(hosts);
      std::string name;
      while (std::getline(names, name, ',')) {
        if (host_pattern_is(name, host_field)) {
          ours = true;
        } else {
          others += (others.empty() ? "" : ",") + name;
        }
      }
      if (!ours) {
        kept += line + "\n";
      } else if (!others.empty()) {
        kept += others + line.substr(line.find(hosts) + hosts.size()) + "\n";
      }
    }
  }
  kept += host_field + " " + key_type + " " + base64_encode(key_blob) + "\n";
  const auto temp = file.string() + ".vx-tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, kept.data(), kept.size()) == static_cast<ssize_t>(kept.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace vx::file_dialog
