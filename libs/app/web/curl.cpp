/*
 * Runs the update check's requests through the shared curl client and turns each outcome into text
 * for the user. Page and header requests go through curl_get, which waits for the body; a download
 * is handed back as a running child for the caller to poll. The failure helpers serve both ways,
 * so the same wording appears whichever request failed. The header parser works on text alone and
 * needs no connection.
 */
#include "app/web/curl.hpp"

#include <charconv>
#include <type_traits>
#include <variant>

#include "app/session/crash_report.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the argument, so it lasts only as long as the text behind it.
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

// The update page may come from a local mirror over http; the program is VEXTREL_CURL's when set.
jobs::CurlClient update_client() { return {jobs::curl_override().value_or("curl"), jobs::WebSchemes::HttpOrHttps}; }

}  // namespace

bool is_web_address(std::string_view url) { return jobs::is_web_address(url, jobs::WebSchemes::HttpOrHttps); }

std::vector<std::string> curl_command() { return jobs::curl_command(update_client()); }

std::expected<std::string, std::string> curl_get(std::optional<std::string_view> extra, std::string_view url) {
  auto body = jobs::curl_get(update_client(), extra, url);
  if (body) return persist::utf8_text(*body);
  // Each reason has its own text: a refused address is quoted back, a failed run shows what curl
  // printed, and a client that did not start shows the system's message.
  return std::unexpected(std::visit(
      [&](const auto& why) -> std::string {
        using Why = std::decay_t<decltype(why)>;
        if constexpr (std::is_same_v<Why, jobs::CurlRefused>) return refused(url);
        else if constexpr (std::is_same_v<Why, jobs::CurlFailed>) return curl_error_text(why.error_output);
        else return curl_start_failure(why.error);
      },
      body.error().why));
}

std::optional<std::uint64_t> curl_content_length(std::string_view url) {
  // With --head the response headers arrive as the body, which is what the parser below reads.
  auto headers = curl_get("--head", url);
  if (!headers) return std::nullopt;
  return content_length_from_headers(*headers);
}

std::expected<jobs::ChildProcess, std::error_code> curl_spawn_download(std::string_view url,
                                                                       const std::filesystem::path& path) {
  // curl_command takes no address and so cannot check one; the test has to happen here, before the
  // address becomes an argument.
  if (!is_web_address(url)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::vector<std::string> argv = curl_command();
  argv.insert(argv.end(), {"--output", path.string(), std::string(url)});
  return jobs::ChildProcess::start(argv, jobs::ChildStream::Discard, jobs::ChildStream::Capture);
}

std::string curl_download_failure(jobs::ChildProcess& child) {
  // The exit status itself is not used: the caller already knows the child failed, and only a
  // failed wait changes the answer.
  auto status = child.wait();
  if (!status) return status.error().message();
  return curl_error_text(child.error_output());
}

std::string curl_error_text(std::string_view error_output) {
  // The trimmed view points into the decoded temporary, so it is copied into a string within the
  // same statement.
  const std::string text(trim(persist::utf8_text(error_output)));
  if (text.empty()) return std::string(i18n::model("site injoignable", "website unreachable"));
  return text;
}

std::string curl_start_failure(const std::error_code& error) { return "curl : " + error.message(); }

std::optional<std::uint64_t> content_length_from_headers(std::string_view headers) {
  while (!headers.empty()) {
    const std::size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    // A last line without a newline must empty the view explicitly, since npos + 1 wraps to 0 and
    // would read the same line for ever.
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    constexpr std::string_view wanted = "content-length";
    // Equal lengths are checked first so that wanted[i] stays in range below.
    if (name.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == wanted[i];
    }
    if (!same) continue;
    std::string_view value = trim(line.substr(colon + 1));
    // std::from_chars takes no plus sign, so one is removed: "+42" reads as 42, while "++42" still
    // fails.
    if (value.starts_with('+')) value.remove_prefix(1);
    std::uint64_t n = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be digits and fit 64 bits. "12 bytes" stops short and a longer number
    // sets ec; either way the scan goes on to the next line.
    if (ec == std::errc{} && ptr == value.data() + value.size() && !value.empty()) return n;
  }
  return std::nullopt;
}

}  // namespace vx::app
