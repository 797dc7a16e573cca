#pragma once
// What the user has shown or hidden in a document and which tree nodes are opened against their
// default; saved with each open document as a `Visibility` record.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::app {

struct BodyIdLess {
  bool operator()(const std::pair<doc::Index, doc::BodyId>& a, const std::pair<doc::Index, doc::BodyId>& b) const {
    return std::tie(a.first, a.second.feature, a.second.index) < std::tie(b.first, b.second.feature, b.second.index);
  }
};

struct DocumentViewState {
  std::vector<doc::BasePlane> planes;                      // hidden base planes, in the order they were hidden
  std::set<doc::ObjectKind> objects;                       // hidden object kinds
  std::set<std::pair<doc::Index, std::uint32_t>> toggled;  // (part, feature) shown against their default
  std::set<std::pair<doc::Index, std::vector<doc::ComponentId>>> components;  // (assembly, path) flipped
  std::set<std::string, std::less<>> flipped;  // tree nodes opened or closed against their default
  std::set<doc::Index> bodies;
  std::set<std::pair<doc::Index, doc::BodyId>, BodyIdLess> solids;
  std::set<std::pair<doc::Index, doc::Index>> surfaces;
  bool operator==(const DocumentViewState&) const = default;
};

// The kind of object a sketch, 3D sketch or construction feature shows as; none for the other kinds.
std::optional<doc::ObjectKind> feature_object_kind(const doc::Feature& feature);

// Base planes count as hidden only when all three are.
bool object_kind_visible(const DocumentViewState& state, doc::ObjectKind kind);
// Base planes: all three hidden, or all three shown when they all were hidden.
void toggle_object_kind(DocumentViewState& state, doc::ObjectKind kind);
// A hidden object kind wins; else the default (a sketch that an extrusion or a revolution uses is
// hidden), inverted when the user toggled the feature. An unknown feature id is visible.
bool feature_visible(const DocumentViewState& state, doc::Index part_index, const doc::Part& part,
                     doc::FeatureId feature);
// The sketches that an extrusion or a revolution of a part uses, gathered once a frame so that each
// tree row tells its visibility without scanning the part again.
struct ProfileSketches {
  std::vector<std::uint32_t> ids;  // sorted, without repeats
  bool contains(doc::FeatureId id) const;
  bool operator==(const ProfileSketches&) const = default;
};
ProfileSketches profile_sketches(const doc::Part& part);
// The same rule for a feature of the part the table was gathered from.
bool feature_visible(const DocumentViewState& state, const ProfileSketches& profiles, doc::Index part_index,
                     const doc::Feature& feature);
void toggle_component_flag(DocumentViewState& state, doc::Index assembly, const std::vector<doc::ComponentId>& path);
void flip_tree_node(DocumentViewState& state, std::string_view key);
// `remove` false puts the key in, true takes it out.
void set_tree_node_flipped(DocumentViewState& state, std::string_view key, bool remove);
// Opens the assembly tree down to the component at `path` in assembly `assembly`.
void reveal_component_node(DocumentViewState& state, doc::Index assembly, const std::vector<doc::ComponentId>& path);

// Sorted lists (numbers by value, pairs element by element, texts by bytes); `planes` keeps its order.
doc::Visibility view_state_to_visibility(const DocumentViewState& state);
void restore_visibility(DocumentViewState& state, const doc::Visibility& visibility);

}  // namespace vx::app
