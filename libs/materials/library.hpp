#pragma once
// The material library folder: the scan that lists every MaterialX material in it, and the load of one
// material's texture maps.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "materials/map_set.hpp"
#include "materials/materialx.hpp"

namespace vx::materials {

inline constexpr std::size_t LIBRARY_MAX_DEPTH = 6;
inline constexpr std::size_t LIBRARY_MAX_DOCUMENTS = 4000;
inline constexpr std::uint64_t MATERIALX_MAX_BYTES = 4194304;

struct LibraryEntry {
  std::string name;      // shown to the user
  std::string category;  // first-level folder of documents two or more levels down, else "MaterialX"
  std::string path;      // relative to the library folder, "/"-separated
  LibraryMaterial material;
  bool operator==(const LibraryEntry&) const = default;
};
using MaterialLibrary = std::vector<LibraryEntry>;

struct FolderEntry {
  std::filesystem::path path;
  bool is_folder = false;  // a link to a folder counts as a file and is never followed
};

// Sorted by file name (bytes), then files before folders.
std::expected<std::vector<FolderEntry>, std::string> list_folder(const std::filesystem::path& folder);

// Never fails: whatever cannot be listed or read is left out, and named in `passed_over` ("{path} :
// {why}": a folder, a FIFO or a looping link of a document's name, a document that does not read, a
// link to a document listed already).
MaterialLibrary scan_material_library(const std::filesystem::path& folder,
                                      std::vector<std::string>* passed_over = nullptr);

// A scan's listing as the library job hands it over, with what it passed over.
struct LibraryScan : MaterialLibrary {
  std::vector<std::string> passed_over;
};

std::expected<std::vector<LibraryMaterial>, std::string> read_material_document(const std::filesystem::path& path);

// The material of that name, else the document's first.
std::expected<LibraryMaterial, std::string> find_document_material(const std::filesystem::path& path,
                                                                   const std::string& name);

// An existing file for a texture reference, looked up from `folder` (letters compared without ASCII case
// when the exact name is missing). References that lead out of `root` - absolute names, ".." above it,
// links to elsewhere - find nothing; `root` is `folder` itself or a folder above it (the library's).
std::optional<std::filesystem::path> resolve_texture_path(const std::filesystem::path& folder,
                                                          const std::string& reference,
                                                          std::optional<std::filesystem::path> root = std::nullopt);

// Reads the document again, decodes its pictures and bakes its maps; the textures are looked up
// within `root` (the library folder), by default the document's own folder.
std::expected<MapSet, std::string> load_library_material(const std::filesystem::path& document,
                                                         const std::string& name,
                                                         std::optional<std::filesystem::path> root = std::nullopt);

}  // namespace vx::materials
