#pragma once
// The material library's background work: listing the library folder, loading one material's texture
// maps into the shared cache the renderers read, querying the outside catalogue and downloading one
// package. Each runs on a thread of its own and answers over a channel or through the cache, so the
// render panel and the renderers never wait for files or the network.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "jobs/channel.hpp"
#include "jobs/guarded.hpp"
#include "materials/catalogue.hpp"
#include "materials/library.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

// One material of the library: its document (relative to the library folder) and its name there.
struct TextureKey {
  std::string document;
  std::string name;
  auto operator<=>(const TextureKey&) const = default;
};

namespace texture_entry {
struct Pending {};
struct Loaded {
  std::shared_ptr<const MapSet> maps;
};
struct Failed {
  std::string text;
};
}  // namespace texture_entry
using TextureEntry = std::variant<texture_entry::Pending, texture_entry::Loaded, texture_entry::Failed>;

struct TextureLibrary {
  std::map<TextureKey, TextureEntry> entries;
  std::uint64_t generation = 0;   // raised whenever an entry changes
  std::function<void()> repaint;  // set once the window is there
};
using SharedTextureLibrary = std::shared_ptr<jobs::Guarded<TextureLibrary>>;

SharedTextureLibrary new_texture_library();
// The change counter, read under the lock; 0 once the state broke.
std::uint64_t texture_library_generation(const SharedTextureLibrary& library);

// The thread bodies.
// Loads the maps and fills the key's entry, only when it is still pending; repaints when it did.
void texture_library_job(const std::filesystem::path& folder, const TextureKey& key,
                         const SharedTextureLibrary& library);
// Repaints the window, when there is one, once the library has changed.
void repaint_texture_library(const SharedTextureLibrary& library);
// Sends the listing (a LibraryScan with what was passed over), then repaints when the window is there.
template <class Listing>
void library_scan_job(const jobs::Sender<Listing>& sender, const std::filesystem::path& folder,
                      const SharedTextureLibrary& library) {
  Listing listing;
  std::vector<std::string>* passed_over = nullptr;
  if constexpr (requires { listing.passed_over; }) passed_over = &listing.passed_over;
  static_cast<MaterialLibrary&>(listing) = scan_material_library(folder, passed_over);
  (void)sender.send(std::move(listing));
  repaint_texture_library(library);
}

using QueryOutcome = std::expected<std::vector<MaterialOffer>, std::string>;
using DownloadOutcome = std::expected<std::size_t, std::string>;

// The starters: each makes its channel or pending entry and starts the thread; an error when the
// thread cannot start (the entry is then dropped again).
std::expected<jobs::Receiver<LibraryScan>, i18n::TextPair> start_library_scan(std::filesystem::path folder,
                                                                              SharedTextureLibrary library);
// The entry of the key: pending with a load started when there was none.
std::expected<TextureEntry, i18n::TextPair> request_texture_maps(const SharedTextureLibrary& library,
                                                                 std::filesystem::path folder, TextureKey key);
std::expected<jobs::Receiver<QueryOutcome>, i18n::TextPair> start_material_query(WebClient client, std::string base);
std::expected<jobs::Receiver<DownloadOutcome>, i18n::TextPair> start_material_download(WebClient client,
                                                                                       std::string base,
                                                                                       MaterialOffer offer,
                                                                                       std::filesystem::path library);

}  // namespace vx::materials
