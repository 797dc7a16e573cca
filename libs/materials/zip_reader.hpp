#pragma once
// Unpacking a material package: a ZIP archive held in memory, stored or deflated entries written under
// a target folder with their folder structure, never outside it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace vx::materials {

inline constexpr std::size_t ZIP_EOCD_SEARCH = 66000;
inline constexpr std::uint32_t ZIP_MAX_ENTRIES = 2000;
inline constexpr std::uint64_t ZIP_MAX_ENTRY_BYTES = 536870912;  // 512 MiB
inline constexpr std::uint64_t ZIP_MAX_TOTAL_BYTES = 1073741824;  // 1 GiB over all entries

// The number of files written, or an error text (MODEL_ENGLISH). Nothing is written unless every entry
// reads; a refused name stops the writing at that entry.
std::expected<std::size_t, std::string> read_zip(std::span<const std::uint8_t> archive,
                                                 const std::filesystem::path& target);

}  // namespace vx::materials
