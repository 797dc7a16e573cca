#pragma once
// control.json: how clients find the running window (port, token, MCP address, pid, version), and the
// token itself. The file is private to the user: 0600 in a 0700 folder, replaced by rename, never
// written through a symbolic link.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::control {

struct ConnectionInfo {
  std::optional<std::string> mcp_url;  // "http://127.0.0.1:<port>/mcp", none when the endpoint did not start
  std::uint64_t pid = 0;
  std::uint16_t port = 0;
  std::string token;
  std::string version;
  bool operator==(const ConnectionInfo&) const = default;
};

// The configuration folder joined with "control.json"; none without a configuration folder.
std::optional<std::filesystem::path> control_file_path();

// 32 lowercase hexadecimal digits from the system's random source; an error text when it has none.
std::expected<std::string, std::string> make_control_token();

// The compact JSON text of the file (members in key order, no final line feed).
std::string connection_info_text(const ConnectionInfo& info);
std::expected<ConnectionInfo, std::string> read_connection_info(const std::filesystem::path& path);

// Creates the missing folders (0700) and replaces the file whole; the system's error text on failure.
std::expected<void, std::string> write_connection_file(const std::filesystem::path& path,
                                                       const ConnectionInfo& info);

// Deletes the file when its pid is `pid`; another window that replaced it keeps it. Errors are ignored.
void remove_connection_file_if_owned(const std::filesystem::path& path, std::uint64_t pid);

// Byte comparison whose time does not depend on where the texts first differ.
bool tokens_equal(std::string_view a, std::string_view b);

}  // namespace vx::control
