#pragma once
// The placed part instances of an assembly and the one merged mesh of all of them, moved to their
// placements and coloured, that the assembly view draws in one pass.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "app/rebuild/display_colors.hpp"
#include "doc-model/document/document.hpp"
#include "features/topology.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

struct SceneInstance {
  std::vector<doc::ComponentId> path;  // from the top-level assembly down to the part component
  std::size_t part = 0;
  std::array<double, 4> rotation{0, 0, 0, 1};  // unit quaternion x, y, z, w
  std::array<double, 3> translation{};
  bool operator==(const SceneInstance&) const = default;
};

using LinearRgba = LinearColor;

struct InstanceMesh {
  tessellate::SharedDisplayMesh mesh;
  std::uint32_t scene_index = 0;
  std::array<double, 4> rotation{0, 0, 0, 1};
  std::array<double, 3> translation{};
  LinearRgba base{0.7f, 0.7f, 0.7f, 1.0f};
  std::vector<LinearRgba> face_colors;  // by the mesh's face id; may be empty
};

struct InstanceRange {
  std::uint32_t first_segment = 0, end_segment = 0;
  std::uint32_t first_quad = 0, end_quad = 0;
  std::uint32_t scene_index = 0;
  bool operator==(const InstanceRange&) const = default;
};

struct MergedSceneMesh {
  // Every instance's triangles, edges and silhouette sides moved to its placement and coloured per
  // vertex, as the viewport and the renderers take a mesh; its face ids index `face_map`. The view
  // shares it: the scene's geometry is held once, never copied beside the view's.
  tessellate::SharedDisplayMesh mesh;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> instance_starts;  // first vertex, first face entry
  std::vector<InstanceRange> instance_ranges;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> face_map;  // scene instance, local face id
  bool operator==(const MergedSceneMesh&) const = default;
};

// Appends the part instances under `assembly`, placed by `parent`; nothing below depth 8.
void flatten_instances(const doc::Document& document, std::size_t assembly, const doc::Transform& parent,
                       const std::vector<doc::ComponentId>& parent_path, unsigned depth,
                       std::vector<SceneInstance>& out);
std::vector<SceneInstance> assembly_instances(const doc::Document& document, std::size_t assembly);

// The face of a placed instance as a mate reference: the instance's path and the face's name with its
// centre as the hint. Nothing when the instance, its part's naming data or the face is missing.
std::optional<doc::MateRef> mate_ref_from_pick(const std::vector<SceneInstance>& instances,
                                               const std::vector<std::shared_ptr<const features::BodyData>>& parts,
                                               std::size_t instance, std::size_t face);

// The instance's placement as a column-major 4 × 4 matrix, rotation normalised, rounded to f32 last.
std::optional<std::array<float, 16>> instance_matrix(const std::vector<SceneInstance>& instances, std::size_t instance);

// A part's display mesh with the naming data it was made from, which keys it.
using KeyedMesh = std::optional<std::pair<features::SharedBody, tessellate::SharedDisplayMesh>>;

// The draw item of an instance: nothing when its part has no display mesh. The refined mesh stands in
// for the display one when made from the same naming data. An unset colour gives all zeros; face
// colours only when the list has one entry per face the mesh's triangles use (unset ones take the
// item's colour).
std::optional<InstanceMesh> assembly_draw_item(const SceneInstance& instance, std::uint32_t instance_index,
                                               const KeyedMesh& display, const KeyedMesh& refined,
                                               const std::optional<SrgbColor>& color,
                                               const std::optional<std::vector<std::optional<SrgbColor>>>& face_colors);

// An entry handed to a job with the shared data kept for its key: the first pair with an equal key.
// Without one the entry is dropped, its handles released.
template <class Entry, class Key, class Shared>
struct JoinedEntry {
  Entry entry;
  std::shared_ptr<Shared> shared;
};
template <class Entry, class Key, class Shared>
std::optional<JoinedEntry<Entry, Key, Shared>> join_shared_by_key(
    const std::vector<std::pair<Key, std::shared_ptr<Shared>>>& pairs, Entry entry) {
  for (const auto& [key, shared] : pairs)
    if (key == entry.key) return JoinedEntry<Entry, Key, Shared>{std::move(entry), shared};
  return std::nullopt;
}

// A component entry kept from the last scene update: its key, its place in that update's draw list
// and what was cached for its display.
template <class Key, class Cached>
struct KeptSceneEntry {
  Key key;
  std::size_t index = 0;
  Cached cached;
};
template <class Key, class Shared, class Cached>
struct PairedSceneEntry {
  std::shared_ptr<Shared> shared;
  Key key;
  std::optional<std::size_t> previous;  // none for a component the last update did not draw
  Cached cached;                        // empty without a previous entry
};
// Each entry of the new scene, in order, with the first kept entry of the same key in `kept`'s order
// taken out of it. What stays in `kept`, in its order, belongs to components that are gone.
template <class Key, class Shared, class Cached>
std::vector<PairedSceneEntry<Key, Shared, Cached>> pair_scene_components(
    const std::vector<std::pair<Key, std::shared_ptr<Shared>>>& entries,
    std::vector<KeptSceneEntry<Key, Cached>>& kept) {
  std::vector<PairedSceneEntry<Key, Shared, Cached>> out;
  out.reserve(entries.size());
  std::vector<bool> taken(kept.size());
  std::size_t next = 0;  // the first kept entry not taken
  // The places of the kept entries not taken by key, made only once an entry does not find its own at
  // `next`: an update whose components stand in the last one's order pairs them without it, and the
  // others find theirs without a look at every kept entry (a large assembly's update was quadratic).
  std::optional<std::map<Key, std::deque<std::size_t>>> places;
  for (const auto& [key, shared] : entries) {
    PairedSceneEntry<Key, Shared, Cached> paired{shared, key, std::nullopt, Cached{}};
    while (next < kept.size() && taken[next]) ++next;
    std::optional<std::size_t> found;
    if (next < kept.size() && kept[next].key == key) {
      found = next;
    } else {
      if (!places) {
        places.emplace();
        for (std::size_t i = next; i < kept.size(); ++i)
          if (!taken[i]) (*places)[kept[i].key].push_back(i);
      }
      if (const auto at = places->find(key); at != places->end()) {
        while (!at->second.empty() && taken[at->second.front()]) at->second.pop_front();
        if (!at->second.empty()) found = at->second.front();
      }
    }
    if (found) {
      taken[*found] = true;
      paired.previous = kept[*found].index;
      paired.cached = std::move(kept[*found].cached);
    }
    out.push_back(std::move(paired));
  }
  std::size_t left = 0;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!taken[i]) {
      if (left != i) kept[left] = std::move(kept[i]);
      ++left;
    }
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(left), kept.end());
  return out;
}

// Image coordinates (x right, y down, in pixels of the visibility image) and depth of a world point;
// none when it does not project.
using ImageProjection = std::function<std::optional<std::array<double, 3>>(const std::array<float, 3>&)>;

// 320 / ratio rounded, within 1..1280: the rows of the visibility image, 320 pixels wide.
std::uint32_t visibility_image_height(double ratio);

// The candidates (scene instance indices) that own at least one pixel of a small depth-tested image
// of the merged mesh, in their order; the faces listed in `excluded` (sorted) neither show nor hide.
std::vector<std::uint32_t> visible_instances(const MergedSceneMesh& mesh, const ImageProjection& project, double ratio,
                                             std::span<const std::uint32_t> excluded,
                                             std::span<const std::uint32_t> candidates);

// A merge's draw items with the scene made of them: what the next merge starts from.
struct MergedItems {
  std::vector<InstanceMesh> items;
  tessellate::SharedDisplayMesh mesh;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> instance_starts;  // the scene's
};

// Every output list allocated once at its final size, the instances copied on worker threads; the
// mesh is never null. An item equal to the one at its place in `last` (the same mesh, placement and
// colours) is taken from `last`'s scene as it stands, its indices shifted by what the items before it
// grew or shrank; only the others are moved to their placement and coloured, and `moved` counts them.
// The result is the same as a merge without `last`.
MergedSceneMesh merge_instance_meshes(const std::vector<InstanceMesh>& instances, const MergedItems& last = {},
                                      std::size_t* moved = nullptr);
// What merging these items would take in all, with the pick index made over the merged triangles.
std::uint64_t merged_scene_bytes(const std::vector<InstanceMesh>& instances);

}  // namespace vx::app
