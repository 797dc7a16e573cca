#pragma once
// Copies of imported model files inside a document: choosing and encoding them at save, finding or
// restoring the files at open, and pointing the document at the restored copies.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "persist/document_file.hpp"

namespace vx::persist {

// The final component of a path; "fichier" when it has none (or it is "." or "..", which would name
// a folder rather than a file in it). Bytes that are not UTF-8 become U+FFFD.
std::string file_display_name(std::string_view path);

// 64-bit FNV-1a over all bytes.
std::uint64_t fnv1a_64(std::string_view bytes);

// SHA-256 of the bytes in lower-case hex (64 characters): the name of a restored copy's folder.
std::string sha256_hex(std::string_view bytes);

// The files a save may embed: those the user imported in this process, and those that open found to
// be a document's own embedded copies (restored, or already there with the same content). A save
// embeds a path only while it still names the very file that was noted (same device and inode), so a
// document cannot have any other file of the user's copied into its next save. Thread-safe.
void note_imported_file(const std::string& path);
bool is_noted_import(const std::string& path);

// The user's own folder for restored files: $XDG_RUNTIME_DIR/vextrel/fichiers when that variable names an
// absolute folder, else the configuration folder's "fichiers". Each level this creates is private (0700);
// a level that is not a real folder of this user is refused (EPERM) rather than written into.
std::expected<std::filesystem::path, std::error_code> restore_root();

struct EmbeddingResult {
  std::vector<EmbeddedFile> files;
  std::vector<std::string> embedded;
  std::vector<std::string> unreadable;
  std::vector<std::string> too_large;
  std::vector<std::string> not_imported;  // kept as references: not a noted import
};

// The warning of a file that a save keeps as a reference because it was not imported by the document.
std::string not_imported_warning(std::string_view path);

// Embeds each noted import (note_imported_file) in order while the running total stays within `limit`:
// its size is checked before it is read, and only a regular file is read. A file over the budget is
// skipped, so a later smaller one can still go in.
EmbeddingResult embed_files(const std::vector<std::string>& paths, std::uint64_t limit);

// The bytes of an embedded copy; the error is the Inconsistent text naming the file.
std::expected<std::string, PersistError> decode_embedded_file(const EmbeddedFile& file);

using PathReplacement = std::pair<std::string, std::string>;  // old path text, new path text

// For each imported path that names no existing file (a relative path is taken from the document's
// folder, becomes its full path there, and names nothing without a folder): a file of that name next to the document, else the
// embedded copy restored into its content folder under restore_root(), else a warning. Returns the
// replacements and appends warnings in the current language (MODEL_ENGLISH).
std::vector<PathReplacement> resolve_imported_paths(const std::vector<std::string>& paths,
                                                    const std::vector<EmbeddedFile>& files,
                                                    const std::optional<std::filesystem::path>& base_folder,
                                                    std::vector<std::string>& warnings);

// Every member named "path" holding an old path anywhere in the value gets its new path (the first match).
void replace_paths(nlohmann::json& value, const std::vector<PathReplacement>& replacements);

}  // namespace vx::persist
