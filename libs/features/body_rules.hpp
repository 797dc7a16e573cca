#pragma once
// Rules of the bodies panel, the feature dialogs and the isolate mode over an evaluated part: stable
// keys, names and source features of the surface bodies, the bodies a selection touches, the loft
// dialog's largest group of sections and the names of chosen curves.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/vec.hpp"

namespace vx::features {

struct FaceSetKey {
  std::string key;  // the smallest face name of the set, or "#i"
  std::vector<std::size_t> faces;  // local face indices
  std::size_t offset = 0;          // faces before the surface faces in the part's numbering
  bool operator==(const FaceSetKey&) const = default;
};

std::vector<FaceSetKey> face_set_key(std::vector<std::vector<std::size_t>> face_sets,
                                     std::span<const std::string> face_names, std::size_t offset);

// The features of the part by the tag that begins their face names ("F12"): position and id.
using FeatureTable = std::map<std::string, std::pair<std::size_t, doc::FeatureId>, std::less<>>;

// The table of a part's features: "F{id}" to (position in the feature list, id).
FeatureTable feature_table(const doc::Part& part);

struct SurfaceBodyRow {
  std::string key;
  std::string name;                  // the user's name for the key, else "Surface{n}"
  std::vector<std::size_t> faces;    // in the part's numbering
  std::vector<std::pair<std::size_t, doc::FeatureId>> sources;  // sorted, unique
  std::uint64_t key_hash = 0;        // FNV-1a of the key
  bool operator==(const SurfaceBodyRow&) const = default;
};

// 64-bit FNV-1a.
std::uint64_t key_hash(std::string_view bytes);

// The text before a face name's first "/" (the whole name without one): the tag of its feature.
std::string_view face_feature_tag(std::string_view face_name);

// The table's entry for the face's tag, compared as exact text; null when the table has none.
const std::pair<std::size_t, doc::FeatureId>* face_name_prefix_lookup(const FeatureTable& table, std::string_view face_name);

// One row per key; the number after the last one used comes back with them.
std::pair<std::vector<SurfaceBodyRow>, std::uint64_t> surface_body_rows(std::vector<FaceSetKey> keys,
                                                                         std::span<const std::string> face_names,
                                                                         const FeatureTable& features,
                                                                         const doc::Part& part, std::uint64_t first);

struct IsolateBodyEntry {
  std::vector<std::uint64_t> keys;
  doc::BodyId body;
};

// The bodies of the entries that share a key with the selection, in entry order.
std::vector<doc::BodyId> bodies_touching_selection(std::span<const IsolateBodyEntry> entries,
                                                   std::span<const std::uint64_t> selection);

// The loft dialog's pick among candidate groups (each a list of positions in `items`): the one that
// compare_chain_extent ranks highest, a group without points counting as infinitely large; the last of
// equal ones; none without a group.
std::optional<std::size_t> largest_loft_group(std::span<const std::vector<doc::Vec3>> items,
                                              std::span<const std::vector<std::size_t>> groups);

// names[i] for each index; an index outside the names is a broken invariant.
std::vector<std::string> names_by_index(std::span<const std::size_t> indices, std::span<const std::string> names);

}  // namespace vx::features
