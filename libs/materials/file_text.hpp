#pragma once
// File reading and the path-first error texts of the materials code: the path as the system shows it,
// " : ", then the message.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx::materials {

std::string path_message(const std::filesystem::path& path, std::string_view message);

// The whole file, or the path and the system's text for the failure.
std::expected<std::vector<std::uint8_t>, std::string> read_file_bytes(const std::filesystem::path& path);

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Writes the bytes to a file, replacing it; a target that is not a regular file is refused before
// anything is written. The error names the path and the failure (posix::write_error_text).
std::expected<void, std::string> write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vx::materials
