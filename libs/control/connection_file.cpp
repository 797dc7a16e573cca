/*
 * Manages the file through which a running window announces its port and token. Writing makes the
 * folder private, fills a temporary file and renames it into place, so a reader meets either the
 * old content or the complete new one. Reading checks each field before it is used, and removal
 * first compares the stored pid. The token helpers stand apart from the file: one draws a random
 * token, the other compares two.
 */
#include "control/connection_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "control/mcp.hpp"
#include "control/net.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/fd.hpp"
#include "persist/config.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

// Call it before anything else that may change errno.
std::string errno_text() { return net::error_text(errno); }

using posix::Fd;

// Missing folders are made 0700; an existing folder of ours loses its group and other rights.
std::expected<void, std::string> private_folder(const std::filesystem::path& folder) {
  // Grows one component at a time: for /a/b it tries /, /a and /a/b.
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    // EEXIST is also what a plain file at that name gives, which is why the final path is checked
    // to be a directory below.
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text());
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::unexpected(errno_text());
  if (!S_ISDIR(st.st_mode)) return std::unexpected(net::error_text(ENOTDIR));
  // A folder of 0755 becomes 0700. One that belongs to another user is left as it is.
  if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(folder.c_str(), st.st_mode & 0700);
  return {};
}


// O_NOFOLLOW makes the open fail if the last component is a symbolic link.
std::expected<std::string, std::string> read_small_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return std::unexpected(errno_text());
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_text());
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > (1u << 20)) return std::unexpected(net::error_text(EFBIG));
  }
  return text;
}

}  // namespace

std::optional<std::filesystem::path> control_file_path() {
  auto dir = persist::config_dir();
  if (!dir) return std::nullopt;
  return *dir / "control.json";
}

// Sixteen random bytes become 32 hexadecimal digits.
std::expected<std::string, std::string> make_control_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on from where
  // it stopped.
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text());
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High half first: byte 0xAF gives "af".
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

std::string connection_info_text(const ConnectionInfo& info) {
  Json v = Json::object();
  // The key is written even without a URL, as null, which read_connection_info takes as absent.
  v["mcp_url"] = info.mcp_url ? Json(*info.mcp_url) : Json();
  v["pid"] = record::num_u(info.pid);
  v["port"] = record::num_u(info.port);
  v["token"] = info.token;
  v["version"] = info.version;
  return record::to_compact(v);
}

std::expected<ConnectionInfo, std::string> read_connection_info(const std::filesystem::path& path) {
  auto text = read_small_file(path);
  if (!text) return std::unexpected(std::move(text.error()));
  auto v = record::parse(*text);
  if (!v) return std::unexpected(v.error().message);
  if (!v->is_object())
    return std::unexpected(std::string(i18n::ui("control.json : objet attendu", "control.json : object expected")));
  ConnectionInfo info;
  const Json& o = *v;
  auto url = o.find("mcp_url");
  if (url != o.end() && url->is_string()) info.mcp_url = url->get<std::string>();
  auto pid = o.find("pid");
  // A negative or fractional pid is not an unsigned number and is refused.
  if (pid == o.end() || !pid->is_number_unsigned()) return std::unexpected(std::string("control.json : pid"));
  info.pid = pid->get<std::uint64_t>();
  auto port = o.find("port");
  // The range check must precede the narrowing cast below, which would turn 65536 into 0.
  if (port == o.end() || !port->is_number_unsigned() || port->get<std::uint64_t>() == 0 ||
      port->get<std::uint64_t>() > 65535)
    return std::unexpected(std::string("control.json : port"));
  info.port = static_cast<std::uint16_t>(port->get<std::uint64_t>());
  auto token = o.find("token");
  if (token == o.end() || !token->is_string()) return std::unexpected(std::string("control.json : token"));
  info.token = token->get<std::string>();
  auto version = o.find("version");
  if (version != o.end() && version->is_string()) info.version = version->get<std::string>();
  return info;
}

// The temporary file lies in the target's own folder, since rename cannot cross file systems.
std::expected<void, std::string> write_connection_file(const std::filesystem::path& path,
                                                       const ConnectionInfo& info) {
  std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent, and an empty path could not be opened or created.
  if (folder.empty()) folder = ".";
  if (auto ok = private_folder(folder); !ok) return ok;
  // One format call: g++ 12 at -O2 warns falsely (-Wrestrict) on the chain of string additions.
  std::filesystem::path tmp = fmt::format("{}.{}.tmp", path.native(), ::getpid());
  ::unlink(tmp.c_str());  // a leftover of a crash, or a planted link: removed, never followed
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(errno_text());
  // Receives the error number by value, because unlink may overwrite errno before the text is
  // made.
  auto fail = [&](int err) -> std::expected<void, std::string> {
    ::unlink(tmp.c_str());
    return std::unexpected(net::error_text(err));
  };
  // The mode given to open is reduced by the umask; this sets exactly 0600.
  if (::fchmod(fd.get(), 0600) != 0) return fail(errno);
  if (const int err = posix::write_all(fd.get(), connection_info_text(info))) return fail(err);
  // Flushed before the rename; otherwise a crash could leave the final name on a file whose
  // content never reached the disk.
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (!fd.close()) return fail(errno);
  // rename replaces whatever stands at the name, a link included, without following it.
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  // Syncing the folder makes the rename itself durable. The new file is already in place, so a
  // failure here is not reported.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

// A window that closes must not delete the file a later one has written, so the file goes only if
// it still holds the given pid. An unreadable or malformed file stays.
void remove_connection_file_if_owned(const std::filesystem::path& path, std::uint64_t pid) {
  auto text = read_small_file(path);
  if (!text) return;
  auto v = record::parse(*text);
  if (!v || !v->is_object()) return;
  auto p = v->find("pid");
  if (p != v->end() && p->is_number_unsigned() && p->get<std::uint64_t>() == pid) ::unlink(path.c_str());
}

// Differences are gathered over the full length instead of stopping at the first, so the time
// taken does not tell where two tokens part. "ab" and "ac" leave diff at 1. Unequal lengths return
// at once.
bool tokens_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return diff == 0;
}

}  // namespace vx::control
