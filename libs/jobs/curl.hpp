#pragma once
// The one builder of the program's web requests: the system's command-line client, curl, started as a
// child without a shell (jobs::ChildProcess), each argument one argument. Only addresses of the allowed
// schemes are passed, and curl is told to follow no other protocol, so a page or a redirect can never
// make it read or write a local file; a download's size is capped where asked. Answers and error
// texts are the bytes curl wrote: each caller decodes them as its texts are decoded.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace vx::jobs {

enum class WebSchemes : unsigned char {
  HttpOrHttps,  // the update page, which a local mirror may serve
  HttpsOnly,    // the material catalogue and its packages
};

struct CurlClient {
  std::string program = "curl";  // looked up on PATH unless a path
  WebSchemes schemes = WebSchemes::HttpsOnly;
};

// The program VEXTREL_CURL names, when set and not empty.
std::optional<std::string> curl_override();

// True for an absolute address of an allowed scheme without blanks or control characters.
bool is_web_address(std::string_view url, WebSchemes schemes);

// The program and the arguments every request starts with, the protocols of the schemes included.
std::vector<std::string> curl_command(const CurlClient& client);

// Refused before anything runs: the address is not one of the schemes'.
struct CurlRefused {};
struct CurlFailed {
  std::string error_output;  // what curl wrote to its standard error, as it wrote it
};
struct CurlNotStarted {
  std::error_code error;
};
struct CurlError {
  std::variant<CurlRefused, CurlFailed, CurlNotStarted> why;
};

// "--max-time" 30, `extra` before the URL; the standard output as curl wrote it.
std::expected<std::string, CurlError> curl_get(const CurlClient& client, std::optional<std::string_view> extra,
                                               std::string_view url);
// "--max-time" 900 and, with a cap, "--max-filesize"; the file at `path` holds the body on success.
std::expected<void, CurlError> curl_download(const CurlClient& client, std::string_view url,
                                             const std::filesystem::path& path, std::optional<std::uint64_t> max_bytes);

}  // namespace vx::jobs
