/*
 * Adapts the shared curl functions to the material catalogue. Each request builds a CurlClient
 * limited to https, runs it, and turns a failure into one line of text through error_text. Text
 * bodies are returned in memory, while packages go straight to a file under a size cap.
 */
#include "materials/web_fetch.hpp"

#include <cstdint>
#include <type_traits>
#include <variant>

#include "jobs/curl.hpp"
#include "materials/file_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

// The largest package file accepted; the unpacked size has its own caps.
constexpr std::uint64_t MAX_FILE_BYTES = 1073741824;

// Text made only of blanks comes back empty, which error_text relies on to choose its fallback.
std::string trim(std::string s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Every request and curl_command get their client here, so the https rule is set in one place for
// them.
jobs::CurlClient curl_client(const WebClient& client) { return {client.curl.string(), jobs::WebSchemes::HttpsOnly}; }

std::string refused_address(std::string_view address) {
  return std::string(i18n::model("adresse refusee (https attendu) : ", "address refused (https expected): ")) +
         std::string(address);
}

std::string error_text(const jobs::CurlError& error, std::string_view address) {
  return std::visit(
      [&](const auto& why) -> std::string {
        using Why = std::decay_t<decltype(why)>;
        // The last branch takes any alternative not named before it and needs an `error` member
        // with message(); a new alternative without one fails to compile.
        if constexpr (std::is_same_v<Why, jobs::CurlRefused>) {
          return refused_address(address);
        } else if constexpr (std::is_same_v<Why, jobs::CurlFailed>) {
          // Curl's error output is made valid UTF-8 first, then loses its trailing newline; if
          // nothing remains, a general text stands in.
          std::string err = trim(utf8_lossy(why.error_output));
          if (err.empty()) err = i18n::model("site injoignable", "website unreachable");
          return err;
        } else {
          return "curl : " + why.error.message();
        }
      },
      error.why);
}

}  // namespace

bool is_https_address(std::string_view address) { return jobs::is_web_address(address, jobs::WebSchemes::HttpsOnly); }

std::vector<std::string> curl_command(const WebClient& client) { return jobs::curl_command(curl_client(client)); }

std::expected<std::string, std::string> fetch_text(const WebClient& client, std::string_view address) {
  auto body = jobs::curl_get(curl_client(client), std::nullopt, address);
  if (!body) return std::unexpected(error_text(body.error(), address));
  // Invalid bytes are replaced, so the result can differ from what was sent; binary content
  // belongs in download_file.
  return utf8_lossy(*body);
}

std::expected<void, std::string> download_file(const WebClient& client, std::string_view address,
                                               const std::filesystem::path& path) {
  auto got = jobs::curl_download(curl_client(client), address, path, MAX_FILE_BYTES);
  if (!got) return std::unexpected(error_text(got.error(), address));
  return {};
}

}  // namespace vx::materials
