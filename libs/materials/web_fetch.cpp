#include "materials/web_fetch.hpp"

#include "jobs/child_process.hpp"
#include "jobs/version.hpp"
#include "materials/file_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

// The largest package file accepted; the unpacked size has its own caps.
constexpr const char* MAX_FILE_BYTES = "1073741824";

std::string trim(std::string s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::expected<std::string, std::string> request(const WebClient& client, std::vector<std::string> args) {
  std::vector<std::string> cmd = curl_command(client);
  cmd.insert(cmd.end(), args.begin(), args.end());
  auto r = jobs::run_child(cmd);
  if (!r) return std::unexpected("curl : " + r.error().message());
  if (r->status != 0) {
    std::string err = trim(utf8_lossy(r->error_output));
    if (err.empty()) err = i18n::model("site injoignable", "website unreachable");
    return std::unexpected(err);
  }
  return utf8_lossy(r->output);
}

std::string refused_address(std::string_view address) {
  return std::string(i18n::model("adresse refusee (https attendu) : ", "address refused (https expected): ")) +
         std::string(address);
}

}  // namespace

bool is_https_address(std::string_view address) {
  if (address.substr(0, 8) != "https://" || address.size() <= 8) return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

std::vector<std::string> curl_command(const WebClient& client) {
  return {client.curl.string(), "--silent", "--show-error", "--location", "--fail", "--connect-timeout", "15",
          "--user-agent", "Vextrel/" + std::string(jobs::kVersion),
          // https for the request and every redirect
          "--proto", "=https", "--proto-redir", "=https"};
}

std::expected<std::string, std::string> fetch_text(const WebClient& client, std::string_view address) {
  if (!is_https_address(address)) return std::unexpected(refused_address(address));
  return request(client, {"--max-time", "30", std::string(address)});
}

std::expected<void, std::string> download_file(const WebClient& client, std::string_view address,
                                               const std::filesystem::path& path) {
  if (!is_https_address(address)) return std::unexpected(refused_address(address));
  auto r = request(client, {"--max-time", "900", "--max-filesize", MAX_FILE_BYTES, "--output", path.string(),
                            std::string(address)});
  if (!r) return std::unexpected(r.error());
  return {};
}

}  // namespace vx::materials
