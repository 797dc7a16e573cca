/*
 * Runs the slow library and catalogue work on threads of its own. Scans, queries and downloads
 * each hand their outcome to a receiver returned to the caller. Texture maps go into a shared
 * table instead: a request marks its key as pending, and the job later replaces that mark with the
 * loaded maps or the error. The table is reached through its lock, and its generation grows with
 * each outcome stored.
 */
#include "materials/library_jobs.hpp"

#include "jobs/thread.hpp"

namespace vx::materials {

SharedTextureLibrary new_texture_library() { return std::make_shared<jobs::Guarded<TextureLibrary>>(); }

// Gives 0 when the lock cannot be had, the same as for a generation of 0.
std::uint64_t texture_library_generation(const SharedTextureLibrary& library) {
  auto lock = library->lock();
  return lock ? (*lock)->generation : 0;
}

void texture_library_job(const std::filesystem::path& folder, const TextureKey& key,
                         const SharedTextureLibrary& library) {
  // Loaded before the lock is taken, so that decoding and baking do not keep others from the
  // table.
  auto loaded = load_library_material(folder / key.document, key.name, folder);
  TextureEntry outcome = loaded
                             ? TextureEntry(texture_entry::Loaded{std::make_shared<const MapSet>(std::move(*loaded))})
                             : TextureEntry(texture_entry::Failed{std::move(loaded.error())});
  auto lock = library->lock();
  if (!lock) return;
  TextureLibrary& state = **lock;
  // Looked up with find, because operator[] would bring back an entry removed during the load.
  auto found = state.entries.find(key);
  // A removed entry, or one another load filled first, keeps what it has.
  if (found == state.entries.end() || !std::holds_alternative<texture_entry::Pending>(found->second)) return;
  found->second = std::move(outcome);
  // Raised under the same lock as the entry, so whoever sees the new number under the lock also
  // finds the outcome.
  ++state.generation;
  if (state.repaint) state.repaint();
}

void repaint_texture_library(const SharedTextureLibrary& library) {
  std::function<void()> repaint;
  // The callback is copied under the lock and called once the lock is released, so the table is
  // not held while it runs.
  if (auto lock = library->lock()) repaint = (*lock)->repaint;
  if (repaint) repaint();
}

std::expected<jobs::Receiver<LibraryScan>, i18n::TextPair> start_library_scan(std::filesystem::path folder,
                                                                              SharedTextureLibrary library) {
  auto channel = jobs::make_channel<LibraryScan>();
  auto started = jobs::spawn_thread("", [sender = std::move(channel.sender), folder = std::move(folder),
                                         library = std::move(library)] { library_scan_job(sender, folder, library); });
  if (!started) return std::unexpected(std::move(started.error().text));
  return std::move(channel.receiver);
}

std::expected<TextureEntry, i18n::TextPair> request_texture_maps(const SharedTextureLibrary& library,
                                                                 std::filesystem::path folder, TextureKey key) {
  {
    auto lock = library->lock();
    if (!lock) return texture_entry::Failed{};
    // Check and claim are one step under the lock: of several requests for a key, just the first
    // inserts it and starts a load. The others get the entry as it stands, and a failed one is not
    // tried again while it remains in the table.
    auto [at, added] = (*lock)->entries.try_emplace(key, texture_entry::Pending{});
    if (!added) return at->second;
  }
  // Started after the block above has released the lock, which the job needs to store its outcome.
  // The key is copied, not moved, as the failure branch still uses it.
  auto started =
      jobs::spawn_thread("", [folder = std::move(folder), key, library] { texture_library_job(folder, key, library); });
  if (!started) {
    // Without a thread nothing would ever replace the pending mark; removing it lets a later
    // request try again.
    if (auto lock = library->lock()) (*lock)->entries.erase(key);
    return std::unexpected(std::move(started.error().text));
  }
  return texture_entry::Pending{};
}

std::expected<jobs::Receiver<QueryOutcome>, i18n::TextPair> start_material_query(WebClient client, std::string base) {
  auto channel = jobs::make_channel<QueryOutcome>();
  // Client and base move into the closure, since the thread may run on after this function has
  // returned.
  auto started =
      jobs::spawn_thread("", [sender = std::move(channel.sender), client = std::move(client), base = std::move(base)] {
        (void)sender.send(query_catalogue(client, base));
        // Asked for after the send, so that the redraw can find the answer waiting.
        jobs::request_repaint();
      });
  if (!started) return std::unexpected(std::move(started.error().text));
  return std::move(channel.receiver);
}

std::expected<jobs::Receiver<DownloadOutcome>, i18n::TextPair> start_material_download(WebClient client,
                                                                                       std::string base,
                                                                                       MaterialOffer offer,
                                                                                       std::filesystem::path library) {
  auto channel = jobs::make_channel<DownloadOutcome>();
  // The closure owns its offer and library path too, so the caller may change or drop its own
  // during the download. The number of files written, or the error, arrives through the receiver.
  auto started =
      jobs::spawn_thread("", [sender = std::move(channel.sender), client = std::move(client), base = std::move(base),
                              offer = std::move(offer), library = std::move(library)] {
        (void)sender.send(download_package(client, base, offer, library));
        jobs::request_repaint();
      });
  if (!started) return std::unexpected(std::move(started.error().text));
  return std::move(channel.receiver);
}

}  // namespace vx::materials
