#pragma once
// The texture cache: images the toolkit draws (icons, pictures) rasterised once per URI and pixel size
// and uploaded to the graphics card, held within a byte budget. Rasterising and uploading are separate
// steps so that the cache's keying and bounds can be used and tested without a graphics context.
#include <cstddef>
#include <cstdint>
#include <array>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::pennox {

// A texture as the toolkit draws it: an OpenGL texture name (cast to ImTextureID) and its pixel size.
struct Texture {
  std::uintptr_t id = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Texture&) const = default;
};
using TextureResult = std::expected<Texture, std::string>;

// Straight-alpha RGBA, 8 bits a channel, rows from the top.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Rasterises an SVG document into a px × px square, its aspect ratio kept and centred.
std::expected<Bitmap, std::string> rasterise_svg(std::string_view svg, int px);

// Where bitmaps go: the program's uploads to OpenGL; tests count.
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  virtual TextureResult upload(const Bitmap& bitmap) = 0;
  virtual void release(const Texture& texture) = 0;
};

// Uploads to the OpenGL context current on the calling thread (linear filtering, clamped edges).
std::unique_ptr<TextureUploader> gl_texture_uploader();

// How a cache turns the bytes of a URI into a bitmap at a size: SVG for URIs ending in ".svg".
using Rasteriser = std::expected<Bitmap, std::string> (*)(std::string_view uri, std::string_view bytes,
                                                          int px);
std::expected<Bitmap, std::string> rasterise_by_uri(std::string_view uri, std::string_view bytes, int px);

inline constexpr std::size_t DEFAULT_TEXTURE_BUDGET = std::size_t{64} << 20;

// One texture per (URI, px). Beyond the byte budget the least recently used textures go, but never one
// used in the current frame: its draw commands may still be waiting for the renderer, so the budget may
// be overrun until the next frame. Used from the UI thread only.
class TextureCache {
 public:
  explicit TextureCache(TextureUploader& uploader, std::size_t byte_budget = DEFAULT_TEXTURE_BUDGET,
                        Rasteriser rasteriser = rasterise_by_uri);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of the bytes under uri at px × px; the bytes are read only on the first call for the
  // pair. Fails for px outside 1 to 4096 or bytes that do not load.
  TextureResult texture(std::string_view uri, std::string_view bytes, int px);

  // A texture found with its entry, so that a caller who keeps it (an icon painted every frame) marks
  // the entry used without looking it up again. Every entry that goes, by eviction or clearing, makes
  // every hold of every cache stale: no two caches, nor one cache before and after, share an epoch.
  struct Hold {
    Texture texture{};
    std::uint64_t epoch = 0;
    const void* entry = nullptr;
  };
  std::expected<Hold, std::string> hold(std::string_view uri, std::string_view bytes, int px);
  // The held entry marked used in the current frame, as a lookup marks it; false for a stale hold (or
  // one of another cache), which must be looked up again.
  bool renew(const Hold& hold) {
    if (hold.epoch != epoch_ || hold.entry == nullptr) return false;
    Entry& entry = *static_cast<Entry*>(const_cast<void*>(hold.entry));
    entry.last_use = ++tick_;
    entry.frame = frame_;
    if (tap_ != nullptr) tap_->push_back(hold);
    return true;
  }
  // While set, each hold taken or renewed is appended there too (a region kept to be replayed renews
  // them when it is drawn again); returns the one set before.
  std::vector<Hold>* set_hold_tap(std::vector<Hold>* tap) { return std::exchange(tap_, tap); }
  // Changes whenever an entry goes: the holds taken under one epoch stay good while it lasts.
  std::uint64_t epoch() const { return epoch_; }

  // Called once per frame, after the frame's draw data went to the renderer.
  void next_frame();
  void clear();

  std::size_t byte_budget() const { return budget_; }
  std::size_t bytes_held() const { return held_; }
  std::size_t size() const { return entries_.size(); }
  bool holds(std::string_view uri, int px) const;

 private:
  struct Key {
    std::string uri;
    int px = 0;
  };
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.px != b.px ? a.px < b.px : std::string_view(a.uri) < std::string_view(b.uri);
    }
  };
  struct Entry {
    Texture texture;
    std::size_t bytes = 0;
    std::uint64_t last_use = 0;
    std::uint64_t frame = 0;
  };
  void evict();
  std::expected<Entry*, std::string> entry(std::string_view uri, std::string_view bytes, int px);
  // The last entries found, by where their uri lies: most callers pass the same string every frame (an
  // icon's), so a hit reads one slot and the caller's own text, with the slot's copy of the text to tell
  // a string made where a freed one lay, instead of a walk down the map and its nodes' strings. Two slots
  // a place, the newer first, so that two strings falling on one place keep both. Emptied whenever an
  // entry goes; URIs longer than the copy always take the walk.
  struct Recent {
    const char* data = nullptr;
    std::uint32_t size = 0;
    int px = 0;
    Entry* entry = nullptr;
    std::array<char, 40> text{};
  };
  Recent* recent_pair(std::string_view uri, int px);
  std::array<Recent, 1024> recent_{};

  TextureUploader& uploader_;
  std::size_t budget_;
  Rasteriser rasteriser_;
  std::map<Key, Entry, KeyLess> entries_;
  std::size_t held_ = 0;
  std::uint64_t tick_ = 0;
  std::uint64_t frame_ = 1;
  std::vector<Hold>* tap_ = nullptr;
  std::uint64_t epoch_ = 0;  // a fresh one from the whole program's count whenever an entry goes
};

// The program's cache, installed once at start-up before the first frame; none until then.
void install_texture_cache(TextureCache* cache);
TextureCache* installed_texture_cache();

}  // namespace vx::pennox
