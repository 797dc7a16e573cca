/*
 * Derives stable keys, names and source features for surface bodies, and answers small selection
 * questions for the panels. face_set_key gives each face set a key, and surface_body_rows turns
 * those keys into rows, tracing each face name through its tag to an entry of feature_table. Face
 * indices are local to face_names until the rows add the offset.
 */
#include "features/body_rules.hpp"

#include <algorithm>
#include <compare>

#include "doc-model/edits/part_annotations.hpp"
#include "doc-model/records/record_lookups.hpp"
#include "kernel/bridge/fatal.hpp"

namespace vx::features {

std::vector<FaceSetKey> face_set_key(std::vector<std::vector<std::size_t>> face_sets,
                                     std::span<const std::string> face_names, std::size_t offset) {
  std::vector<FaceSetKey> out;
  out.reserve(face_sets.size());
  for (std::size_t i = 0; i < face_sets.size(); ++i) {
    const std::string* smallest = nullptr;
    for (std::size_t f : face_sets[i]) {
      // Names compare as text, so "F10/a" comes before "F2/a". Indices without a name are skipped,
      // and a set with no named face falls back to its position, which changes if the sets are
      // reordered.
      if (f < face_names.size() && (smallest == nullptr || face_names[f] < *smallest)) smallest = &face_names[f];
    }
    out.push_back({smallest != nullptr ? *smallest : "#" + std::to_string(i), std::move(face_sets[i]), offset});
  }
  return out;
}

std::uint64_t key_hash(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  // The unsigned char matters: a signed one would sign-extend bytes from 0x80 up and change the
  // hash. The multiplication wraps modulo 2^64 by design of the hash.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Returns a view into the argument, so the name must outlive it. Without a slash, find gives npos
// and substr keeps everything.
std::string_view face_feature_tag(std::string_view face_name) {
  return face_name.substr(0, face_name.find('/'));
}

// The whole tag must match, so "F1" is not found for "F12/top". The pointer leads into the table
// and is valid only while that entry exists.
const std::pair<std::size_t, doc::FeatureId>* face_name_prefix_lookup(const FeatureTable& table, std::string_view face_name) {
  const auto found = table.find(face_feature_tag(face_name));
  return found == table.end() ? nullptr : &found->second;
}

FeatureTable feature_table(const doc::Part& part) {
  FeatureTable table;
  for (std::size_t i = 0; i < part.features.size(); ++i) {
    // emplace keeps the first entry if an id occurs twice.
    table.emplace("F" + std::to_string(part.features[i].id.value), std::make_pair(i, part.features[i].id));
  }
  return table;
}

// The number goes up for every row, also one with a name given by the user. With first = 2 and
// three keys the defaults are Surface3 to Surface5, and 5 is returned.
std::pair<std::vector<SurfaceBodyRow>, std::uint64_t> surface_body_rows(std::vector<FaceSetKey> keys,
                                                                         std::span<const std::string> face_names,
                                                                         const FeatureTable& features,
                                                                         const doc::Part& part, std::uint64_t first) {
  std::vector<SurfaceBodyRow> rows;
  rows.reserve(keys.size());
  std::uint64_t n = first;
  for (FaceSetKey& key : keys) {
    SurfaceBodyRow row;
    for (std::size_t f : key.faces) {
      if (f >= face_names.size()) continue;
      if (const auto* source = face_name_prefix_lookup(features, face_names[f])) row.sources.push_back(*source);
    }
    // Sorted by feature position, then id, which puts equal sources side by side as unique
    // requires.
    std::stable_sort(row.sources.begin(), row.sources.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second.value < b.second.value;
    });
    row.sources.erase(std::unique(row.sources.begin(), row.sources.end()), row.sources.end());
    row.key_hash = key_hash(key.key);
    ++n;
    row.name = doc::surface_display_name(part, key.key, "Surface" + std::to_string(n));
    // Local face 3 with an offset of 10 becomes 13. Faces without a name are kept here although
    // they add no source.
    for (std::size_t f : key.faces) row.faces.push_back(f + key.offset);
    // Moved only now, since the hash and the display name above still read the key.
    row.key = std::move(key.key);
    rows.push_back(std::move(row));
  }
  return {std::move(rows), n};
}

// An entry adds its body at most once, however many keys match; an empty selection gives no
// bodies.
std::vector<doc::BodyId> bodies_touching_selection(std::span<const IsolateBodyEntry> entries,
                                                   std::span<const std::uint64_t> selection) {
  std::vector<doc::BodyId> out;
  for (const IsolateBodyEntry& entry : entries) {
    const bool touches = std::any_of(entry.keys.begin(), entry.keys.end(), [&](std::uint64_t k) {
      return std::find(selection.begin(), selection.end(), k) != selection.end();
    });
    if (touches) out.push_back(entry.body);
  }
  return out;
}

std::optional<std::size_t> largest_loft_group(std::span<const std::vector<doc::Vec3>> items,
                                              std::span<const std::vector<std::size_t>> groups) {
  std::optional<std::size_t> kept;
  // Replacing the kept group unless it is strictly greater is what lets the last of equals win.
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (!kept || doc::compare_chain_extent(items, groups[*kept], groups[g]) != std::strong_ordering::greater) kept = g;
  return kept;
}

std::vector<std::string> names_by_index(std::span<const std::size_t> indices, std::span<const std::string> names) {
  std::vector<std::string> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) {
    // Checked before the access and reported as fatal, not as a result the caller could handle.
    if (i >= names.size()) kernel::bridge::fatal_error("curve index outside the profile's names");
    out.push_back(names[i]);
  }
  return out;
}

}  // namespace vx::features
