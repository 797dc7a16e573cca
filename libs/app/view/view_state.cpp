/*
 * Answers whether an object of a document is shown, and records the user's changes to that. The
 * state holds exceptions, not visibilities: hidden kinds and planes, and sets of keys whose
 * members depart from their default, so an empty state means every default applies. A feature's
 * answer combines its object kind, the part's table of profile sketches and its toggle. The last
 * two functions copy the state into a saved record and back.
 */
#include "app/view/view_state.hpp"

#include <algorithm>
#include <type_traits>

#include "doc-model/document/document.hpp"

namespace vx::app {

namespace {

// The planes are a list in hiding order, so each one is looked up rather than the list compared;
// order and repeats make no difference.
bool all_base_planes_hidden(const DocumentViewState& state) {
  const auto has = [&](doc::BasePlane p) {
    return std::find(state.planes.begin(), state.planes.end(), p) != state.planes.end();
  };
  return has(doc::BasePlane::XY) && has(doc::BasePlane::XZ) && has(doc::BasePlane::YZ);
}

// The group a construction of this method belongs to; an outside element counts by its own kind.
doc::ObjectKind construction_kind(const doc::Construction& c) {
  // Without this branch an external axis or point would reach the last else of the visit below and
  // count as a plane.
  if (const auto* external = std::get_if<doc::construction::External>(&c)) {
    return std::visit(
        [](const auto& g) {
          using G = std::decay_t<decltype(g)>;
          if constexpr (std::is_same_v<G, doc::external_geometry::Plane>) return doc::ObjectKind::Planes;
          else if constexpr (std::is_same_v<G, doc::external_geometry::Axis>) return doc::ObjectKind::Axes;
          else return doc::ObjectKind::Points;
        },
        external->value.geometry);
  }
  // A method type not listed here falls to Planes, so a new axis or point method must be added to
  // its list or it will hide with the wrong group.
  return std::visit(
      [](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        namespace k = doc::construction;
        if constexpr (std::is_same_v<M, k::CoordinateSystem>) return doc::ObjectKind::Frames;
        else if constexpr (std::is_same_v<M, k::CylinderAxis> || std::is_same_v<M, k::PerpendicularAxis> ||
                           std::is_same_v<M, k::TwoPlanesAxis> || std::is_same_v<M, k::TwoPointsAxis> ||
                           std::is_same_v<M, k::EdgeAxis>)
          return doc::ObjectKind::Axes;
        else if constexpr (std::is_same_v<M, k::VertexPoint> || std::is_same_v<M, k::TwoEdgesPoint> ||
                           std::is_same_v<M, k::ThreePlanesPoint> || std::is_same_v<M, k::CenterPoint> ||
                           std::is_same_v<M, k::EdgePlanePoint> || std::is_same_v<M, k::PathPoint> ||
                           std::is_same_v<M, k::CoordinatesPoint> || std::is_same_v<M, k::PlanePoint> ||
                           std::is_same_v<M, k::FacePoint>)
          return doc::ObjectKind::Points;
        else return doc::ObjectKind::Planes;
      },
      c);
}

// Membership is the flag, so two calls with the same value leave the set as it was.
template <class S, class T>
void toggle_in(S& set, const T& value) {
  if (auto it = set.find(value); it != set.end()) set.erase(it);
  else set.insert(value);
}

}  // namespace

std::optional<doc::ObjectKind> feature_object_kind(const doc::Feature& feature) {
  if (std::holds_alternative<doc::feature_kind::Sketch>(feature.kind)) return doc::ObjectKind::Sketches;
  if (std::holds_alternative<doc::feature_kind::Sketch3d>(feature.kind)) return doc::ObjectKind::Sketches3d;
  if (const auto* c = std::get_if<doc::feature_kind::Construction>(&feature.kind)) return construction_kind(c->value);
  return std::nullopt;
}

bool object_kind_visible(const DocumentViewState& state, doc::ObjectKind kind) {
  // Base planes are judged from the planes list alone; their kind is not looked up in the objects
  // set.
  if (kind == doc::ObjectKind::BasePlanes) return !all_base_planes_hidden(state);
  return !state.objects.contains(kind);
}

void toggle_object_kind(DocumentViewState& state, doc::ObjectKind kind) {
  if (kind == doc::ObjectKind::BasePlanes) {
    // With one or two planes hidden the test is false, so the first toggle hides all three and the
    // second shows all three.
    if (all_base_planes_hidden(state)) state.planes.clear();
    else state.planes = {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ};
    return;
  }
  toggle_in(state.objects, kind);
}

bool ProfileSketches::contains(doc::FeatureId id) const {
  // The binary search relies on the sorted ids that profile_sketches leaves; a table filled by
  // hand must be sorted too.
  return std::binary_search(ids.begin(), ids.end(), id.value);
}

ProfileSketches profile_sketches(const doc::Part& part) {
  ProfileSketches out;
  for (const doc::Feature& f : part.features) {
    if (const auto* e = std::get_if<doc::feature_kind::Extrude>(&f.kind)) out.ids.push_back(e->value.sketch.value);
    else if (const auto* r = std::get_if<doc::feature_kind::Revolve>(&f.kind)) out.ids.push_back(r->value.sketch.value);
  }
  // The sort must come first, since std::unique drops only neighbouring repeats: 7, 3, 7 becomes
  // 3, 7, 7 and then 3, 7.
  std::sort(out.ids.begin(), out.ids.end());
  out.ids.erase(std::unique(out.ids.begin(), out.ids.end()), out.ids.end());
  return out;
}

bool feature_visible(const DocumentViewState& state, const ProfileSketches& profiles, doc::Index part_index,
                     const doc::Feature& feature) {
  // This returns before the toggle is read, and the toggle stays stored, so showing the kind again
  // brings back each feature's own setting.
  if (const auto kind = feature_object_kind(feature); kind && state.objects.contains(*kind)) return false;
  // Only plain sketches have a hidden default. One used by an extrusion starts false here and a
  // toggle makes it true; a free sketch goes the other way.
  bool visible = !(std::holds_alternative<doc::feature_kind::Sketch>(feature.kind) && profiles.contains(feature.id));
  if (state.toggled.contains({part_index, feature.id.value})) visible = !visible;
  return visible;
}

bool feature_visible(const DocumentViewState& state, doc::Index part_index, const doc::Part& part,
                     doc::FeatureId feature) {
  // The profile table is rebuilt from the whole part on each call, which suits a single question;
  // a loop over features should gather it once and use the other overload.
  if (const doc::Feature* f = doc::find_feature(part, feature))
    return feature_visible(state, profile_sketches(part), part_index, *f);
  // An id the part does not have has no kind and no profile default, so only a stored toggle can
  // hide it.
  return !state.toggled.contains({part_index, feature.value});
}

void toggle_component_flag(DocumentViewState& state, doc::Index assembly, const std::vector<doc::ComponentId>& path) {
  toggle_in(state.components, std::pair{assembly, path});
}

void flip_tree_node(DocumentViewState& state, std::string_view key) {
  // The set's std::less<> lets the lookup take the string view directly; a string is built only
  // when the key is inserted.
  if (auto it = state.flipped.find(key); it != state.flipped.end()) state.flipped.erase(it);
  else state.flipped.emplace(key);
}

void set_tree_node_flipped(DocumentViewState& state, std::string_view key, bool remove) {
  if (remove) {
    if (auto it = state.flipped.find(key); it != state.flipped.end()) state.flipped.erase(it);
  } else if (!state.flipped.contains(key)) {
    state.flipped.emplace(key);
  }
}

void reveal_component_node(DocumentViewState& state, doc::Index assembly, const std::vector<doc::ComponentId>& path) {
  const std::string root = "a" + std::to_string(assembly);
  // The assembly's node and its components node are open by default, so they open by leaving the
  // set; component nodes are closed by default and open by entering it.
  set_tree_node_flipped(state, root, true);
  set_tree_node_flipped(state, root + "/components", true);
  std::string key = root + "/";
  // The last id is left out, as only the ancestors need opening: path 3, 7, 9 in assembly 0 puts
  // in "a0/3" and "a0/3.7". Writing the bound as i + 1 keeps an empty path from wrapping the size
  // below zero.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (i > 0) key += '.';
    key += std::to_string(path[i].value);
    set_tree_node_flipped(state, key, false);
  }
}

doc::Visibility view_state_to_visibility(const DocumentViewState& state) {
  doc::Visibility v;
  // The sets iterate in order, so the lists come out sorted, and two equal states give the same
  // lists whatever the order of the user's clicks.
  v.toggled.assign(state.toggled.begin(), state.toggled.end());
  v.bodies.assign(state.bodies.begin(), state.bodies.end());
  v.solids.assign(state.solids.begin(), state.solids.end());
  v.surfaces.assign(state.surfaces.begin(), state.surfaces.end());
  v.components.assign(state.components.begin(), state.components.end());
  v.planes = state.planes;
  v.objects.assign(state.objects.begin(), state.objects.end());
  v.flipped.assign(state.flipped.begin(), state.flipped.end());
  return v;
}

void restore_visibility(DocumentViewState& state, const doc::Visibility& v) {
  // Each field is replaced, not merged, so nothing of the earlier state remains. Building sets
  // also accepts lists that are unsorted or hold repeats; only planes is taken over as it stands.
  state.toggled = {v.toggled.begin(), v.toggled.end()};
  state.bodies = {v.bodies.begin(), v.bodies.end()};
  state.solids = {v.solids.begin(), v.solids.end()};
  state.surfaces = {v.surfaces.begin(), v.surfaces.end()};
  state.components = {v.components.begin(), v.components.end()};
  state.planes = v.planes;
  state.objects = {v.objects.begin(), v.objects.end()};
  state.flipped = {v.flipped.begin(), v.flipped.end()};
}

}  // namespace vx::app
