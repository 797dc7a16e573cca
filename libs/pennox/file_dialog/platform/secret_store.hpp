#pragma once
// Remembered passwords sealed with AES-256-GCM under a random key of the user's own: 32 bytes in
// ~/.config/Pennox/secret.key (mode 0600, in a 0700 folder). A key file of another owner, of a wider mode
// or of another size is never used: nothing is then remembered.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx::file_dialog {

// base64(version 1, 12-byte nonce, ciphertext, 16-byte tag); none when no key can be had or used.
// A missing key file is created first.
std::optional<std::string> seal_secret(std::string_view clear, const std::filesystem::path& key_file);
// The clear text back; none for a wrong key, altered bytes or a malformed text.
std::optional<std::string> open_secret(std::string_view sealed, const std::filesystem::path& key_file);

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vx::file_dialog
