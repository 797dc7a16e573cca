/*
 * Turns image bytes into textures and keeps one for each pair of URI and pixel size. A request
 * tries the small table of recent finds first, then the map, and only then rasterises, uploads and
 * evicts. Eviction and clearing must keep three things in step: the entries, the table that points
 * into them, and the epoch that tells callers whether their holds still point at a live entry. The
 * frame counter decides what may be evicted, so next_frame has to run between frames for the
 * budget to be enforced on textures in use.
 */
#include "pennox/core/texture_cache.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace vx::pennox {
namespace {

// At this size one bitmap takes 4096 × 4096 × 4 bytes, 64 MiB, which is the whole default budget.
constexpr int MAX_PX = 4096;

TextureCache* g_installed = nullptr;

// Epochs are counted for the whole program, so that a hold of a cache gone never matches the epoch of
// one made where it lay.
std::uint64_t next_epoch() {
  // The first epoch given out is 1, so a default-made hold, with epoch 0, matches no cache.
  static std::atomic<std::uint64_t> count{0};
  return ++count;
}

// Frees on every way out of a scope, the early error returns included; a null pointer is skipped.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() {
    if (p != nullptr) Free(p);
  }
};
void unref_handle(RsvgHandle* h) { g_object_unref(h); }

}  // namespace

std::expected<Bitmap, std::string> rasterise_svg(std::string_view svg, int px) {
  if (px < 1 || px > MAX_PX) return std::unexpected("pixel size " + std::to_string(px) + " out of range");
  GError* error = nullptr;
  Owned<RsvgHandle, unref_handle> handle{
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error)};
  if (handle.p == nullptr) {
    std::string text = error != nullptr ? error->message : "unreadable SVG";
    if (error != nullptr) g_error_free(error);
    return std::unexpected("SVG: " + text);
  }
  Owned<cairo_surface_t, cairo_surface_destroy> surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px)};
  // Cairo reports a failed creation through the surface's status, not by a null pointer.
  if (cairo_surface_status(surface.p) != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string("no image surface"));
  {
    // The inner block destroys the drawing context before the surface's pixels are read below.
    Owned<cairo_t, cairo_destroy> cr{cairo_create(surface.p)};
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(px), static_cast<double>(px)};
    if (!rsvg_handle_render_document(handle.p, cr.p, &viewport, &error)) {
      std::string text = error != nullptr ? error->message : "unrenderable SVG";
      if (error != nullptr) g_error_free(error);
      return std::unexpected("SVG: " + text);
    }
  }
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(surface.p);
  // Cairo holds premultiplied 32-bit words (alpha in the top byte); the toolkit blends straight alpha.
  Bitmap out{px, px, std::vector<std::uint8_t>(static_cast<std::size_t>(px) * px * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface.p);
  // The stride is in bytes and may exceed px * 4, so each source row is found by it, while the
  // output rows are packed.
  const int stride = cairo_image_surface_get_stride(surface.p);
  for (int y = 0; y < px; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < px; ++x) {
      const std::uint32_t w = row[x];
      const unsigned a = w >> 24;
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * px + x) * 4];
      // Divides the alpha out, rounding to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 =
      // 128. Alpha 0 would divide by zero and gives 0; the cap holds a colour larger than its
      // alpha to 255.
      auto straight = [a](unsigned c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255u + a / 2) / a));
      };
      o[0] = straight((w >> 16) & 0xFF);
      o[1] = straight((w >> 8) & 0xFF);
      o[2] = straight(w & 0xFF);
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

std::expected<Bitmap, std::string> rasterise_by_uri(std::string_view uri, std::string_view bytes, int px) {
  if (uri.ends_with(".svg")) return rasterise_svg(bytes, px);
  return std::unexpected("no image loader for " + std::string(uri));
}

TextureCache::TextureCache(TextureUploader& uploader, std::size_t byte_budget, Rasteriser rasteriser)
    : uploader_(uploader), budget_(byte_budget), rasteriser_(rasteriser), epoch_(next_epoch()) {}

TextureCache::~TextureCache() {
  clear();
  if (g_installed == this) g_installed = nullptr;
}

// Hashes the address of the text, not its letters, so equal text lying elsewhere may land on
// another pair and go through the map. The shift leaves 9 bits, 0 to 511; doubled, the first slot
// is at most 1022 and its partner 1023, the last of the table.
TextureCache::Recent* TextureCache::recent_pair(std::string_view uri, int px) {
  const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(uri.data()));
  const std::uint64_t h = (at ^ (static_cast<std::uint64_t>(px) << 48)) * 0x9E3779B97F4A7C15ull;
  return &recent_[(h >> 55) * 2];
}

std::expected<TextureCache::Entry*, std::string> TextureCache::entry(std::string_view uri, std::string_view bytes, int px) {
  struct View {
    std::string_view uri;
    int px;
  };
  Recent* const pair = recent_pair(uri, px);
  for (Recent* recent : {pair, pair + 1})
    if (recent->entry != nullptr && recent->data == uri.data() && recent->size == uri.size() && recent->px == px &&
        std::string_view(recent->text.data(), recent->size) == uri) {
      recent->entry->last_use = ++tick_;
      recent->entry->frame = frame_;
      return recent->entry;
    }
  // Moves the newer slot down, dropping the older, and leaves out a URI longer than the slot's
  // text, so the comparison above never reads past that array.
  const auto remember = [&](Entry& entry) {
    if (uri.size() > pair->text.size()) return;
    pair[1] = pair[0];
    *pair = {uri.data(), static_cast<std::uint32_t>(uri.size()), px, &entry, {}};
    std::copy(uri.begin(), uri.end(), pair->text.begin());
  };
  // The view is compared directly with the stored keys, so a lookup builds no string.
  if (auto it = entries_.find(View{uri, px}); it != entries_.end()) {
    it->second.last_use = ++tick_;
    it->second.frame = frame_;
    remember(it->second);
    return &it->second;
  }
  if (px < 1 || px > MAX_PX) return std::unexpected("pixel size " + std::to_string(px) + " out of range");
  auto bitmap = rasteriser_(uri, bytes, px);
  // A failure is not stored: the next request for the pair rasterises again.
  if (!bitmap) return std::unexpected(std::move(bitmap.error()));
  auto texture = uploader_.upload(*bitmap);
  if (!texture) return std::unexpected(std::move(texture.error()));
  const std::size_t size = bitmap->rgba.size();
  // Map nodes stay where they are until erased, so the entry pointers in slots and holds survive
  // later insertions.
  const auto [it, inserted] = entries_.emplace(Key{std::string(uri), px}, Entry{*texture, size, ++tick_, frame_});
  held_ += size;
  evict();
  // Eviction empties the slots; an entry it spared (this one is of the current frame) is remembered after.
  if (inserted) remember(it->second);
  return &it->second;
}

TextureResult TextureCache::texture(std::string_view uri, std::string_view bytes, int px) {
  auto found = entry(uri, bytes, px);
  if (!found) return std::unexpected(std::move(found.error()));
  return (*found)->texture;
}

std::expected<TextureCache::Hold, std::string> TextureCache::hold(std::string_view uri, std::string_view bytes, int px) {
  auto found = entry(uri, bytes, px);
  if (!found) return std::unexpected(std::move(found.error()));
  // The epoch is read after the lookup, which may itself have evicted something and changed it;
  // one read earlier could make the new hold stale at once.
  const Hold out{(*found)->texture, epoch_, *found};
  if (tap_ != nullptr) tap_->push_back(out);
  return out;
}

// Drops the least recently used entry, one at a time, until the rest fits: three entries of 40
// bytes under a budget of 100 lose one and hold 80. When all that remain belong to the current
// frame it stops, still over budget.
void TextureCache::evict() {
  while (held_ > budget_) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.frame == frame_) continue;
      if (victim == entries_.end() || it->second.last_use < victim->second.last_use) victim = it;
    }
    if (victim == entries_.end()) return;
    uploader_.release(victim->second.texture);
    held_ -= victim->second.bytes;
    recent_.fill({});
    epoch_ = next_epoch();
    entries_.erase(victim);
  }
}

void TextureCache::next_frame() {
  // The count goes up first, so that textures of the frame just finished can be evicted.
  ++frame_;
  evict();
}

// Releases every texture, those of the current frame too, through the uploader, which must
// therefore outlive the cache.
void TextureCache::clear() {
  for (auto& [key, entry] : entries_) uploader_.release(entry.texture);
  recent_.fill({});
  epoch_ = next_epoch();
  entries_.clear();
  held_ = 0;
}

// Only looks: the entry is not marked used, so asking does not delay its eviction.
bool TextureCache::holds(std::string_view uri, int px) const {
  struct View {
    std::string_view uri;
    int px;
  };
  return entries_.find(View{uri, px}) != entries_.end();
}

void install_texture_cache(TextureCache* cache) { g_installed = cache; }
TextureCache* installed_texture_cache() { return g_installed; }

}  // namespace vx::pennox
