/*
 * Builds curl command lines and runs them as child processes. Both request functions check the
 * address first, add their own time limit and options, and pass the tail to run_curl, which puts
 * the common arguments in front and sorts the outcome into not started, failed or output.
 */
#include "jobs/curl.hpp"

#include <cstdlib>

#include "jobs/child_process.hpp"
#include "jobs/version.hpp"

namespace vx::jobs {
namespace {

std::expected<std::string, CurlError> run_curl(const CurlClient& client, std::vector<std::string> tail) {
  std::vector<std::string> argv = curl_command(client);
  argv.insert(argv.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
  auto result = run_child(argv);
  if (!result) return std::unexpected(CurlError{CurlNotStarted{result.error()}});
  // With --fail an HTTP error status also ends curl with a nonzero code, so it arrives here rather
  // than as a page.
  if (result->status != 0) return std::unexpected(CurlError{CurlFailed{std::move(result->error_output)}});
  return std::move(result->output);
}

}  // namespace

std::optional<std::string> curl_override() {
  if (const char* curl = std::getenv("VEXTREL_CURL"); curl && *curl) return std::string(curl);
  return std::nullopt;
}

bool is_web_address(std::string_view url, WebSchemes schemes) {
  const bool https = url.starts_with("https://") && url.size() > 8;
  const bool http = schemes == WebSchemes::HttpOrHttps && url.starts_with("http://") && url.size() > 7;
  if (!https && !http) return false;
  // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<std::string> curl_command(const CurlClient& client) {
  // The leading "=" permits just the listed protocols instead of adding to curl's defaults.
  const std::string protocols = client.schemes == WebSchemes::HttpsOnly ? "=https" : "=http,https";
  // The protocols hold for the request and for every redirect.
  return {client.program, "--silent",     "--show-error",
          "--location",   "--fail",       "--connect-timeout",
          "15",           "--user-agent", "Vextrel/" + std::string(kVersion),
          "--proto",      protocols,      "--proto-redir",
          protocols};
}

std::expected<std::string, CurlError> curl_get(const CurlClient& client, std::optional<std::string_view> extra,
                                               std::string_view url) {
  // An accepted address starts with its scheme, so curl cannot read it as an option.
  if (!is_web_address(url, client.schemes)) return std::unexpected(CurlError{CurlRefused{}});
  std::vector<std::string> tail{"--max-time", "30"};
  if (extra) tail.emplace_back(*extra);
  tail.emplace_back(url);
  return run_curl(client, std::move(tail));
}

std::expected<void, CurlError> curl_download(const CurlClient& client, std::string_view url,
                                             const std::filesystem::path& path,
                                             std::optional<std::uint64_t> max_bytes) {
  if (!is_web_address(url, client.schemes)) return std::unexpected(CurlError{CurlRefused{}});
  std::vector<std::string> tail{"--max-time", "900"};
  if (max_bytes) tail.insert(tail.end(), {"--max-filesize", std::to_string(*max_bytes)});
  tail.insert(tail.end(), {"--output", path.string(), std::string(url)});
  // The body goes to the file, so the captured standard output is dropped.
  auto ran = run_curl(client, std::move(tail));
  if (!ran) return std::unexpected(std::move(ran.error()));
  return {};
}

}  // namespace vx::jobs
