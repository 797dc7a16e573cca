/*
 * Reads the settings file into a Preferences record and writes it back, and derives from the
 * record the values the program uses. Reading first tries the whole text strictly and falls back
 * to one member at a time, so a single bad value does not cost the others. Changes go through
 * update_preferences, which reads the file afresh, sets aside what it could not read, applies the
 * change and saves. No lock is held between that read and the write. Without a configuration
 * folder, loading gives the defaults and saving does nothing.
 */
#include "persist/preferences.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/document_file.hpp"
#include "record/by_member.hpp"
#include "record/record.hpp"

namespace vx::persist {
namespace {

// A JSON object whose values are lists of texts.
struct NamedListsCodec {
  using V = NamedLists;
  using List = std::vector<std::string>;
  static void expected(std::string& out) { out += "a map"; }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() != record::Kind::Object) return s.fail_type("a map");
    // Entries already in the target would otherwise mix with those of the file.
    out.clear();
    typename Src::ObjectCursor o;
    s.begin_object(o);
    for (;;) {
      std::string_view k;
      record::Step st = s.next_key(o, k);
      if (st == record::Step::End) break;
      if (st == record::Step::Error) return false;
      // The key is copied before the list is read, so the name does not depend on what the view
      // points to once the reader has moved on.
      std::string name(k);
      List items;
      if (!record::Codec<List>::read(s, items)) return false;
      out[std::move(name)] = std::move(items);
    }
    return s.end_object(o);
  }
  static void write(const V& v, record::Json& out) {
    // Starting from an object makes an empty map come out as {} and not as null.
    out = record::Json::object();
    for (const auto& [k, items] : v) record::Codec<List>::write(items, out[k]);
  }
  static void text(const V& v, record::TextOut& o) {
    o.put("{");
    bool first = true;
    for (const auto& [k, items] : v) {
      if (!first) o.put(", ");
      first = false;
      record::put_quoted(o, k);
      o.put(": ");
      record::Codec<List>::text(items, o);
    }
    o.put("}");
  }
  static void stream(const V& v, record::PrettyWriter& w) {
    w.begin_object();
    for (const auto& [k, items] : v) {
      w.key(k);
      record::Codec<List>::stream(items, w);
    }
    w.end_object();
  }
};

// The shortest decimal that reads back as the same single-precision value (1.1 stays 1.1, not the
// widened 1.100000023841858), always with a fraction; null when absent or not finite.
struct ScaleCodec {
  using V = std::optional<float>;
  static void expected(std::string& out) { out += "f32"; }
  template <class Src>
  static bool read(Src& s, V& out) {
    if (s.kind() == record::Kind::Null) {
      out.reset();
      return true;
    }
    float f = 0;
    if (!record::Codec<float>::read(s, f)) return false;
    out = f;
    return true;
  }
  // Goes through text: to_chars without a format gives the shortest digits that identify the
  // float, and these are parsed again as a double. 0.1f thus becomes the double 0.1, where a plain
  // cast would give 0.10000000149011612.
  static double widened_shortest(float f) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
  }
  static void write(const V& v, record::Json& out) {
    out = v ? record::num_f(widened_shortest(*v)) : record::Json(nullptr);
  }
  static void text(const V& v, record::TextOut& o) { record::Codec<V>::text(v, o); }
  static void stream(const V& v, record::PrettyWriter& w) {
    // JSON has no form for infinity or NaN, hence the test before the number is written.
    if (v && std::isfinite(*v)) w.value_f64(widened_shortest(*v));
    else w.value_null();
  }
};

}  // namespace
}  // namespace vx::persist

using vx::record::def;
using vx::record::skip_if_none;
using vx::record::via;
// With def() on each member of both records, a file holding only {"language": "en"} reads, and the
// rest keep their defaults. A new member needs def() too, or files written before it would fail
// the strict read. The skip_if_none() members leave their key out while unset; other unset
// optionals are still written.
VX_RECORD(vx::persist::SpaceMouseAxes, VX_F(pan_x, def()), VX_F(pan_y, def()), VX_F(zoom, def()),
          VX_F(tilt, def()), VX_F(spin, def()), VX_F(roll, def()))
VX_RECORD(vx::persist::Preferences, VX_F(orthographic, def()), VX_F(appearance, def()), VX_F(language, def()),
          VX_F(realistic_quality, def()), VX_F(materials_dir, def()), VX_F(frame_rate, def()),
          VX_F(tablet, def()), VX_F(tablet_pins, def(), via<vx::persist::NamedListsCodec>()),
          VX_F(spacemouse, def()), VX_F(control, def()),
          VX_F(ribbon_scale, def(), via<vx::persist::ScaleCodec>()),
          VX_F(ribbon_order, def(), via<vx::persist::NamedListsCodec>()), VX_F(update_check, def()),
          VX_F(update_checked, def()), VX_F(update_skipped, def()), VX_F(log_panel, def()),
          VX_F(mcp_http_open, def(), skip_if_none()), VX_F(document_size_limit, def(), skip_if_none()),
          VX_F(model_file_size_limit, def(), skip_if_none()))
VX_RECORD_EXTERN(vx::persist::SpaceMouseAxes)
VX_RECORD_EXTERN(vx::persist::Preferences)
VX_RECORD_INSTANTIATE(vx::persist::SpaceMouseAxes)
VX_RECORD_INSTANTIATE(vx::persist::Preferences)

namespace vx::persist {

std::optional<std::filesystem::path> preferences_path() {
  auto dir = config_dir();
  if (!dir) return std::nullopt;
  return *dir / "preferences.json";
}

std::expected<Preferences, std::string> read_preferences(std::string_view text) {
  auto r = record::from_text<Preferences>(text);
  if (!r) return std::unexpected(std::move(r.error().message));
  return std::move(*r);
}

std::string preferences_text(const Preferences& prefs) {
  return record::to_pretty_stream(prefs);
}

namespace {

// The record the file holds; none for a file that is missing or is not a JSON object. One preference
// of the wrong type costs itself alone, named in `left_out`.
std::optional<Preferences> stored_preferences(const std::filesystem::path& path, std::vector<std::string>& left_out) {
  auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  // The reader takes texts as they stand, so bytes that are not UTF-8 are refused here.
  if (!is_valid_utf8(*bytes)) return std::nullopt;
  // The strict read comes first and settles the usual case; the text is parsed a second time only
  // when that fails.
  auto r = read_preferences(*bytes);
  if (r) return std::move(*r);
  auto tree = record::parse(*bytes);
  // Text that is not JSON at all has no members to rescue, so it counts as not stored and
  // `left_out` stays as it was.
  if (!tree) return std::nullopt;
  return record::from_value_by_member<Preferences>(std::move(*tree), left_out);
}

}  // namespace

Preferences load_preferences_at(const std::filesystem::path& path, std::vector<std::string>* left_out) {
  // Stands in for the list when the caller passes null, since stored_preferences needs somewhere
  // to put the names.
  std::vector<std::string> ignored;
  return stored_preferences(path, left_out ? *left_out : ignored).value_or(Preferences{});
}

std::string preferences_left_out_text(const std::vector<std::string>& left_out) {
  if (left_out.empty()) return {};
  std::string text(i18n::ui("preferences.json : valeurs par defaut pour ", "preferences.json: defaults taken for "));
  // Each entry after the first is preceded by a separator, so two entries read "a; b".
  for (std::size_t i = 0; i < left_out.size(); ++i) text += (i ? "; " : "") + left_out[i];
  return text;
}

Preferences load_preferences() {
  auto path = preferences_path();
  return path ? load_preferences_at(*path) : Preferences{};
}

void write_preferences(const std::filesystem::path& path, const Preferences& prefs) {
  std::error_code ec;
  // A bare file name has no parent to create. A failure here is not tested: the write below then
  // fails as well, and that result is dropped too.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  (void)write_file_atomically(preferences_text(prefs), path);
}

void save_preferences(const Preferences& prefs) {
  if (auto path = preferences_path()) write_preferences(*path, prefs);
}

// A file that load_preferences_at reads as the defaults is rewritten from the defaults with the change.
void update_preferences(const std::function<void(Preferences&)>& change) {
  // These defaults stay in use when the file is missing or does not read, so `change` always gets
  // a complete record.
  Preferences prefs;
  if (const auto path = preferences_path()) {
    std::error_code ec;
    std::vector<std::string> left_out;
    if (auto stored = stored_preferences(*path, left_out)) {
      prefs = std::move(*stored);
      // The values that did not read are lost to the write: the file as it was stays beside it.
      if (!left_out.empty()) {
        // += extends the file name itself, giving preferences.json.unreadable in the same folder;
        // /= would name an entry below the file.
        std::filesystem::path aside = *path;
        aside += ".unreadable";
        // A copy and not a rename, so the settings file stays in place until the write replaces
        // it. An older copy is overwritten, and a failed copy does not stop the update.
        std::filesystem::copy_file(*path, aside, std::filesystem::copy_options::overwrite_existing, ec);
      }
    } else if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
      // A file that is there but does not read is kept aside for its owner rather than lost to the write;
      // a failed rename leaves it to be replaced.
      std::filesystem::path aside = *path;
      aside += ".unreadable";
      // The test above uses symlink_status, which does not follow links, so a link whose target is
      // gone also counts as present; the rename moves the link itself.
      std::filesystem::rename(*path, aside, ec);
    }
  }
  // Runs after the file was read and before the save, and also when there is no configuration
  // folder; the save then does nothing.
  change(prefs);
  save_preferences(prefs);
}

float normalise_ribbon_scale(std::optional<float> scale) {
  if (!scale || !std::isfinite(*scale)) return 1.0f;
  // 1.1 * 16 is 17.6, which rounds to 18 and gives 1.125. Both bounds below are multiples of 1/16
  // themselves (10/16 and 32/16), so clamping after rounding keeps the result on the grid.
  float v = std::round(*scale * 16.0f) / 16.0f;
  if (v < 0.625f) v = 0.625f;
  if (v > 2.0f) v = 2.0f;
  return v;
}

bool prefers_english(const Preferences& prefs) { return prefs.language && *prefs.language == "en"; }

bool update_check_due(const Preferences& prefs, std::uint64_t now) {
  // Compares an optional with false: only a stored false switches the check off, while an absent
  // value does not equal false and lets it go on.
  if (prefs.update_check == false) return false;
  // Only the variable's presence counts, so setting it to an empty text or to 0 also stops the
  // check.
  if (std::getenv("VEXTREL_NO_UPDATE") != nullptr) return false;
  if (!prefs.update_checked) return true;
  std::uint64_t checked = *prefs.update_checked;
  // Testing for a future time first also keeps the unsigned subtraction from wrapping. With
  // checked at 1000, the check is due from 87400 on and not yet at 87399.
  return checked > now || now - checked >= 86'400;
}

std::uint64_t document_size_limit_from(const Preferences& prefs) {
  // An absent preference counts as 0 and a smaller one loses to the built-in limit, so the setting
  // can raise the limit but not lower it.
  return std::max(kDefaultDocumentSizeLimit, prefs.document_size_limit.value_or(0));
}

// Loading or updating the preferences does not call this, so a changed limit takes effect only
// once the caller applies it.
void apply_document_size_limit(const Preferences& prefs) { set_document_size_limit(document_size_limit_from(prefs)); }

}  // namespace vx::persist
