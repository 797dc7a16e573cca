#pragma once
// The outside MaterialX catalogue: its listing pages turned into offers, and the download of one
// offer's smallest package into the library folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "materials/web_fetch.hpp"
#include "record/json.hpp"

namespace vx::materials {

inline constexpr std::uint32_t CATEGORY_LIMIT = 200;
inline constexpr std::uint32_t OFFER_PAGE_SIZE = 100;
inline constexpr std::uint32_t OFFER_MAX_PAGES = 30;
inline constexpr const char* DEFAULT_CATALOGUE_BASE = "https://api.matlib.gpuopen.com/api";

// One material of the catalogue; `group` is the label of its category ("MaterialX" when none matches).
struct MaterialOffer {
  std::string title;
  std::string group;
  std::string license;
  std::vector<std::string> packages;  // package ids
  bool operator==(const MaterialOffer&) const = default;
};
using CatalogueEntry = MaterialOffer;

// (category id, label) pairs in the order the catalogue listed them.
using CategoryTable = std::vector<std::pair<std::string, std::string>>;

// The rows of one listing page, one per entry that is an object with a non-empty string "title".
std::vector<CatalogueEntry> catalogue_rows(const record::Json& page, const CategoryTable& categories);

// A search result that is an object with a non-empty string "title".
bool library_item_has_title(const record::Json& item);
// A search result's (id, title) when both are strings.
std::optional<std::pair<std::string, std::string>> library_item_title(const record::Json& item);

// The categories of the category answer (its "results" array): those with a title, by id and title.
CategoryTable catalogue_categories(const record::Json& answer);

// One request read as JSON; reader errors carry " at line L column C".
std::expected<record::Json, std::string> fetch_json(const WebClient& client, const std::string& address);

// The whole catalogue, sorted by group and title (lower case).
std::expected<std::vector<MaterialOffer>, std::string> query_catalogue(const WebClient& client,
                                                                       const std::string& base);

// Rank of a package label: 2 k for the first of "1k", "2k", "4k", "8k" it names (8 for none), + 1 for
// a "16b" or "32b" mark.
int package_rank(const std::string& label);

// A package id that may enter a request address: 1 to 128 of A-Z, a-z, 0-9, "-" and "_".
bool valid_package_id(const std::string& id);

std::string sanitize_folder_name(const std::string& text);
std::filesystem::path offer_folder(const std::filesystem::path& library, const MaterialOffer& offer);

// Chooses the offer's smallest package, downloads it and unpacks it into its offer folder; gives the
// number of files written.
std::expected<std::size_t, std::string> download_package(const WebClient& client, const std::string& base,
                                                         const MaterialOffer& offer,
                                                         const std::filesystem::path& library);

}  // namespace vx::materials
