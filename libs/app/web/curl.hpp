#pragma once
// The update check's web requests, through the program's one curl builder (jobs/curl.hpp): the client
// VEXTREL_CURL names or curl on PATH, started without a shell. The program opens no connection itself.
// Only http and https addresses are passed, and curl is told to follow no other protocol, so a page or
// a redirect can never make it read or write a local file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "jobs/child_process.hpp"
#include "jobs/curl.hpp"

namespace vx::app {

// The client and the arguments every request starts with.
std::vector<std::string> curl_command();

// The body as text (invalid UTF-8 replaced), or an error text; 30 s at most. `extra` goes before the URL.
std::expected<std::string, std::string> curl_get(std::optional<std::string_view> extra, std::string_view url);
// The size a HEAD request announces; none on any failure.
std::optional<std::uint64_t> curl_content_length(std::string_view url);
// A download started in the background, without a time limit: standard output discarded, standard
// error kept for curl_download_failure. The caller owns the child.
std::expected<jobs::ChildProcess, std::error_code> curl_spawn_download(std::string_view url,
                                                                       const std::filesystem::path& path);
// After such a child ended with an error: waits for it and gives curl_error_text of its error output.
std::string curl_download_failure(jobs::ChildProcess& child);

// The error output decoded and trimmed; "site injoignable" / "website unreachable" when empty.
std::string curl_error_text(std::string_view error_output);
// "curl : " and the system's text, for a client that cannot be started.
std::string curl_start_failure(const std::error_code& error);

// The first Content-Length header (name in any case, value a decimal number, one "+" allowed) of a
// header text, through every header block; none when no line reads.
std::optional<std::uint64_t> content_length_from_headers(std::string_view headers);

// True for an absolute "http://" or "https://" address without blanks or control characters.
bool is_web_address(std::string_view url);

}  // namespace vx::app
