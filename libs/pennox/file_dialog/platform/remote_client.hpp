#pragma once
// A session with one saved server over libcurl: SFTP, FTP (with TLS when the server offers it) and WebDAV.
// Every call blocks on the network: the dialog makes them on a connection thread, never on the UI thread.
// The password goes to libcurl in memory only. An SFTP server's key is checked against the user's
// known_hosts; a new or changed key is put to `ask_host_key`, and a trusted one is written back there.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pennox/file_dialog/entry.hpp"
#include "pennox/file_dialog/store.hpp"

namespace vx::file_dialog {

struct RemoteEndpoint {
  RemoteProtocol protocol = RemoteProtocol::Sftp;
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string password;
  bool insecure_http = false;
  // The known_hosts file SFTP keys are checked against; empty: ~/.ssh/known_hosts.
  std::filesystem::path known_hosts;
};

// A key the server showed that known_hosts does not vouch for: new (no old fingerprint) or changed.
struct HostKeyState {
  std::string key_kind;
  std::string fingerprint;  // "SHA256:" and the unpadded base64 of the key's hash, as OpenSSH shows it
  std::optional<std::string> old_fingerprint;
};

enum class RemoteFault : std::uint8_t { Other, Login, HostKey };
struct RemoteError {
  RemoteFault fault = RemoteFault::Other;
  std::string text;
};

class RemoteSession {
 public:
  // Answers whether to trust the key; called on the calling thread, in the middle of a call below.
  using AskHostKey = std::function<bool(const HostKeyState&)>;
  RemoteSession(RemoteEndpoint endpoint, AskHostKey ask_host_key);
  RemoteSession(RemoteSession&&) noexcept;
  RemoteSession& operator=(RemoteSession&&) noexcept;
  ~RemoteSession();

  // Remote paths are absolute, "/" separated.
  std::expected<std::vector<ListEntry>, RemoteError> list(const std::string& folder);
  std::expected<void, RemoteError> download(const std::string& path, const std::filesystem::path& to);
  std::expected<void, RemoteError> upload(const std::filesystem::path& from, const std::string& path);
  std::expected<void, RemoteError> make_folder(const std::string& path);
  std::expected<void, RemoteError> rename(const std::string& from, const std::string& to);
  std::expected<void, RemoteError> remove(const std::string& path, bool is_dir);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The server, user and password of a favourite: the password typed in this run, else the remembered one.
RemoteEndpoint endpoint_of(const RemoteFavorite& favourite);

// A file picked on a server, copied into a fresh private folder under the temporary folder: the copy's
// path. The server key must already be trusted (browsing the server asked for it). Blocks.
std::expected<std::filesystem::path, std::string> fetch_remote_file(const RemoteFavorite& favourite,
                                                                    const std::string& path);
// A local file written to the server at `path` (an existing file is replaced). Blocks.
std::expected<void, std::string> send_remote_file(const std::filesystem::path& local, const RemoteFavorite& favourite,
                                                  const std::string& path);

// The fingerprint text of a raw public key blob.
std::string key_fingerprint(std::string_view blob);
// Lines of an `ls -l` listing (as SFTP servers send them) and of an MLSD listing, "." and ".." left out.
std::vector<ListEntry> parse_long_listing(std::string_view text);
std::vector<ListEntry> parse_mlsd_listing(std::string_view text);
// A WebDAV multistatus answer to a Depth 1 PROPFIND of `folder`; the folder itself left out.
std::expected<std::vector<ListEntry>, std::string> parse_propfind(std::string_view xml, std::string_view folder);
// Adds or replaces the key of "host" (port 22) or "[host]:port" in a known_hosts file, keeping every
// other line as it was.
bool write_known_host(const std::filesystem::path& file, const std::string& host_field, const std::string& key_type,
                      std::string_view key_blob);

}  // namespace vx::file_dialog
