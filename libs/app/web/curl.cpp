#include "app/web/curl.hpp"

#include <charconv>

#include "app/session/crash_report.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string refused(std::string_view url) {
  return std::string(
             i18n::model("adresse refusee (http ou https attendu) : ", "address refused (http or https expected): ")) +
         persist::utf8_text(url);
}

std::expected<std::string, std::string> run_curl(std::vector<std::string> tail) {
  std::vector<std::string> argv = curl_command();
  argv.insert(argv.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
  auto result = jobs::run_child(argv);
  if (!result) return std::unexpected(curl_start_failure(result.error()));
  if (result->status != 0) return std::unexpected(curl_error_text(result->error_output));
  return persist::utf8_text(result->output);
}

}  // namespace

bool is_web_address(std::string_view url) {
  const bool scheme = url.starts_with("https://") ? url.size() > 8 : url.starts_with("http://") && url.size() > 7;
  if (!scheme) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<std::string> curl_command() {
  return {"curl",       "--silent",     "--show-error",
          "--location", "--fail",       "--connect-timeout",
          "15",         "--user-agent", "Vextrel/" + std::string(kVersion),
          "--proto",    "=http,https",  "--proto-redir",
          "=http,https"};
}

std::expected<std::string, std::string> curl_get(std::optional<std::string_view> extra, std::string_view url) {
  if (!is_web_address(url)) return std::unexpected(refused(url));
  std::vector<std::string> tail{"--max-time", "30"};
  if (extra) tail.emplace_back(*extra);
  tail.emplace_back(url);
  return run_curl(std::move(tail));
}

std::optional<std::uint64_t> curl_content_length(std::string_view url) {
  auto headers = curl_get("--head", url);
  if (!headers) return std::nullopt;
  return content_length_from_headers(*headers);
}

std::expected<jobs::ChildProcess, std::error_code> curl_spawn_download(std::string_view url,
                                                                       const std::filesystem::path& path) {
  if (!is_web_address(url)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::vector<std::string> argv = curl_command();
  argv.insert(argv.end(), {"--output", path.string(), std::string(url)});
  return jobs::ChildProcess::start(argv, jobs::ChildStream::Discard, jobs::ChildStream::Capture);
}

std::string curl_download_failure(jobs::ChildProcess& child) {
  auto status = child.wait();
  if (!status) return status.error().message();
  return curl_error_text(child.error_output());
}

std::string curl_error_text(std::string_view error_output) {
  const std::string text(trim(persist::utf8_text(error_output)));
  if (text.empty()) return std::string(i18n::model("site injoignable", "website unreachable"));
  return text;
}

std::string curl_start_failure(const std::error_code& error) { return "curl : " + error.message(); }

std::optional<std::uint64_t> content_length_from_headers(std::string_view headers) {
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    constexpr std::string_view wanted = "content-length";
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == wanted[i];
    }
    if (!same) continue;
    std::string_view value = trim(line.substr(colon + 1));
    if (value.starts_with('+')) value.remove_prefix(1);
    std::uint64_t n = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc{} && ptr == value.data() + value.size() && !value.empty()) return n;
  }
  return std::nullopt;
}

}  // namespace vx::app
