#pragma once
// The material catalogue's web requests, through the program's one curl builder (jobs/curl.hpp): https
// addresses only, a package's size capped.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::materials {

struct WebClient {
  std::filesystem::path curl = "/usr/bin/curl";
};

// True for an "https://" address without blanks or control characters.
bool is_https_address(std::string_view address);

// The program and its arguments before the request's own (no shell is involved); the user agent is
// "Vextrel/<version>".
std::vector<std::string> curl_command(const WebClient& client);

// "--max-time" 30; the standard output with invalid UTF-8 replaced, or an error text.
std::expected<std::string, std::string> fetch_text(const WebClient& client, std::string_view address);

// "--max-time" 900, "--output" path; nothing or an error text.
std::expected<void, std::string> download_file(const WebClient& client, std::string_view address,
                                               const std::filesystem::path& path);

}  // namespace vx::materials
