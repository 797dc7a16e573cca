/*
 * Lists materials from a web catalogue and installs a chosen one into a library folder. Listing
 * first fetches the categories, whose labels become group names, then walks the result pages and
 * sorts the offers. Installing compares an offer's packages, downloads the best ranked one to a
 * temporary archive and unpacks it into a folder named after group and title. Network and file
 * failures come back as message strings in std::expected, while odd catalogue entries are skipped.
 */
#include "materials/catalogue.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>

#include "doc-model/records/record_lookups.hpp"
#include "materials/file_text.hpp"
#include "materials/zip_reader.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"

namespace vx::materials {

namespace {

// A missing key and a value of another type both read as an empty string, so optional fields need
// no checks by the caller.
std::string string_member(const record::Json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::vector<CatalogueEntry> catalogue_rows(const record::Json& page, const CategoryTable& categories) {
  std::vector<CatalogueEntry> rows;
  if (!page.is_array()) return rows;
  for (const record::Json& e : page) {
    // This also establishes that the entry is an object, which the member lookups below rely on.
    if (!library_item_has_title(e)) continue;
    CatalogueEntry row;
    row.title = string_member(e, "title");
    std::string category = string_member(e, "category");
    // The group used when the category is absent or not in the table; a match below replaces it.
    row.group = "MaterialX";
    for (const auto& [id, label] : categories)
      if (id == category) {
        row.group = label;
        break;
      }
    row.license = string_member(e, "license");
    auto p = e.find("packages");
    if (p != e.end() && p->is_array())
      for (const record::Json& item : *p)
        if (item.is_string()) row.packages.push_back(item.get<std::string>());
    rows.push_back(std::move(row));
  }
  return rows;
}

bool library_item_has_title(const record::Json& item) {
  if (!item.is_object()) return false;
  auto it = item.find("title");
  return it != item.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// Needs both id and title as strings but accepts empty ones; the category reader adds the
// non-empty title check itself.
std::optional<std::pair<std::string, std::string>> library_item_title(const record::Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto id = item.find("id"), title = item.find("title");
  if (id == item.end() || title == item.end() || !id->is_string() || !title->is_string()) return std::nullopt;
  return std::pair{id->get<std::string>(), title->get<std::string>()};
}

CategoryTable catalogue_categories(const record::Json& answer) {
  CategoryTable table;
  if (!answer.is_object()) return table;
  auto results = answer.find("results");
  if (results == answer.end() || !results->is_array()) return table;
  for (const record::Json& item : *results)
    if (library_item_has_title(item))
      if (auto pair = library_item_title(item)) table.push_back(std::move(*pair));
  return table;
}

// Transport and parse failures share one error channel, so callers just pass the message on.
std::expected<record::Json, std::string> fetch_json(const WebClient& client, const std::string& address) {
  auto text = fetch_text(client, address);
  if (!text) return std::unexpected(text.error());
  auto json = record::parse(*text);
  if (!json) return std::unexpected(json.error().message);
  return std::move(*json);
}

std::expected<std::vector<MaterialOffer>, std::string> query_catalogue(const WebClient& client,
                                                                       const std::string& base) {
  auto cats = fetch_json(client, base + "/categories/?limit=" + std::to_string(CATEGORY_LIMIT));
  if (!cats) return std::unexpected(cats.error());
  CategoryTable categories = catalogue_categories(*cats);
  std::vector<MaterialOffer> offers;
  // The page limit ends the loop even if the server keeps announcing a next page.
  for (std::uint32_t page = 0; page < OFFER_MAX_PAGES; ++page) {
    auto answer = fetch_json(client, base + "/materials/?limit=" + std::to_string(OFFER_PAGE_SIZE) +
                                         "&offset=" + std::to_string(OFFER_PAGE_SIZE * page));
    // One failed page fails the whole query; offers already gathered are dropped, so the caller
    // does not mistake a partial list for a full one.
    if (!answer) return std::unexpected(answer.error());
    if (answer->is_object()) {
      auto results = answer->find("results");
      if (results != answer->end()) {
        std::vector<CatalogueEntry> rows = catalogue_rows(*results, categories);
        offers.insert(offers.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
      }
    }
    bool more = false;
    if (answer->is_object()) {
      auto next = answer->find("next");
      // A missing or null "next" marks the last page, as does an answer that is not an object.
      more = next != answer->end() && !next->is_null();
    }
    if (!more) break;
  }
  // The stable sort leaves offers that compare equal in the order the server sent them.
  std::stable_sort(offers.begin(), offers.end(), [](const MaterialOffer& a, const MaterialOffer& b) {
    return doc::names_less(a.group, a.title, b.group, b.title);
  });
  return offers;
}

// Lower is better. Resolution sets an even rank and a 16b or 32b label adds one, so a smaller size
// wins before bit depth counts: "1K 16b" gives 1, "2K 8b" gives 2, "4K 32b" gives 5. A label
// without a known size starts at 8, behind the sized ones.
int package_rank(const std::string& label) {
  std::string l = ascii_lower(label);
  int rank = 8;
  const char* sizes[] = {"1k", "2k", "4k", "8k"};
  for (int k = 0; k < 4; ++k)
    if (l.find(sizes[k]) != std::string::npos) {
      rank = 2 * k;
      break;
    }
  if (l.find("16b") != std::string::npos || l.find("32b") != std::string::npos) ++rank;
  return rank;
}

// The id is pasted into a request path, so characters that could alter that path, such as slashes,
// dots, percent signs or question marks, are refused.
bool valid_package_id(const std::string& id) {
  if (id.empty() || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Makes one path component from free text. Letters and digits of any script, spaces, hyphens and
// underscores stay; anything else becomes an underscore, so "Wood/Oak 2.0" gives "Wood_Oak 2_0"
// and ".." gives "__". Separators and dots therefore cannot lead out of the library folder.
std::string sanitize_folder_name(const std::string& text) {
  // Code points of the text (invalid bytes become U+FFFD).
  std::vector<UChar32> cps;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    // The macro moves i past the character it read, which is what ends the loop.
    U8_NEXT_OR_FFFD(s, i, n, c);
    cps.push_back(c);
  }
  auto trim = [](std::vector<UChar32>& v) {
    std::size_t b = 0, e = v.size();
    while (b < e && u_isUWhiteSpace(v[b])) ++b;
    while (e > b && u_isUWhiteSpace(v[e - 1])) --e;
    v = std::vector<UChar32>(v.begin() + static_cast<std::ptrdiff_t>(b), v.begin() + static_cast<std::ptrdiff_t>(e));
  };
  trim(cps);
  for (UChar32& c : cps) {
    bool keep = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0 || c == ' ' ||
                c == '-' || c == '_';
    if (!keep) c = '_';
  }
  trim(cps);
  std::string out;
  for (UChar32 c : cps) {
    // Four bytes is the longest UTF-8 sequence, and the append macro does no bounds check of its
    // own.
    char buf[4];
    std::int32_t len = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(buf), len, c);
    out.append(buf, static_cast<std::size_t>(len));
  }
  // An empty component would drop out of the path and merge the folder with its parent, so a fixed
  // name stands in.
  return out.empty() ? std::string("Materiau") : out;
}

std::filesystem::path offer_folder(const std::filesystem::path& library, const MaterialOffer& offer) {
  return library / sanitize_folder_name(offer.group) / sanitize_folder_name(offer.title);
}

std::expected<std::size_t, std::string> download_package(const WebClient& client, const std::string& base,
                                                         const MaterialOffer& offer,
                                                         const std::filesystem::path& library) {
  std::string best_url;
  int best_rank = -1;
  for (const std::string& id : offer.packages) {
    // A package with a bad id, a failed request or an incomplete answer is passed over; the
    // download fails only when none is usable.
    if (!valid_package_id(id)) continue;
    auto answer = fetch_json(client, base + "/packages/" + id + "/");
    if (!answer || !answer->is_object()) continue;
    auto url = answer->find("file_url"), label = answer->find("label");
    if (url == answer->end() || !url->is_string() || label == answer->end() || !label->is_string()) continue;
    if (!is_https_address(url->get<std::string>())) continue;
    int rank = package_rank(label->get<std::string>());
    // The strict comparison keeps the first of equally ranked packages.
    if (best_rank < 0 || rank < best_rank) {
      best_rank = rank;
      best_url = url->get<std::string>();
    }
    // Nothing ranks below 0, so further requests could not improve the choice.
    if (rank == 0) break;
  }
  if (best_rank < 0)
    return std::unexpected(std::string(
        i18n::model("aucun paquet a telecharger pour ce materiau", "no package to download for this material")));
  std::error_code ec;
  std::filesystem::create_directories(library, ec);
  if (ec) return std::unexpected(path_message(library, ec.message()));
  // The process id keeps two running instances from writing to the same temporary archive.
  std::filesystem::path temp = library / (".telechargement-" + std::to_string(::getpid()) + ".zip");
  auto got = download_file(client, best_url, temp);
  std::expected<std::vector<std::uint8_t>, std::string> bytes = std::unexpected(std::string());
  if (got) bytes = read_file_bytes(temp);
  // The archive is already in memory or has failed, so it is removed before either error is
  // reported and no return path leaves it behind.
  std::filesystem::remove(temp, ec);
  if (!got) return std::unexpected(got.error());
  if (!bytes) {
    // The system's text alone: the temporary name means nothing to the user.
    std::string e = bytes.error();
    std::size_t at = e.rfind(" : ");
    return std::unexpected(at == std::string::npos ? e : e.substr(at + 3));
  }
  // Unpacked beside its place and moved in once whole: an archive that stops half-way leaves no folder
  // that would show as installed.
  const std::filesystem::path target = offer_folder(library, offer);
  // Sharing the target's parent keeps the final rename within one directory, so it moves the
  // folder without copying files.
  const std::filesystem::path partial =
      target.parent_path() / (".partiel-" + std::to_string(::getpid()) + "-" + target.filename().string());
  // Clears what an interrupted run with the same process id may have left, so old files do not mix
  // with the new ones.
  std::filesystem::remove_all(partial, ec);
  auto unpacked = read_zip(*bytes, partial);
  if (!unpacked) {
    std::filesystem::remove_all(partial, ec);
    return unpacked;
  }
  // A rename cannot replace a directory that has content, so the earlier install goes first, and
  // only once the new one is fully unpacked. An error here is not checked separately; the rename
  // below sets ec afresh and decides the outcome.
  std::filesystem::remove_all(target, ec);
  std::filesystem::rename(partial, target, ec);
  if (ec) {
    std::filesystem::remove_all(partial, ec);
    return std::unexpected(path_message(target, ec.message()));
  }
  return unpacked;
}

}  // namespace vx::materials
