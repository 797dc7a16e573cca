/*
 * Merges, splits and joins the bodies of a part while keeping their face records, face names,
 * edges and solid numbers consistent. Names belong to faces by position and edges refer to faces
 * by index, so joining shifts these numbers and splitting maps them down again. Both merge_bodies
 * and the lazy FeatureSnapshot end in merged_body_data, which clones the shapes into a compound
 * and has join_topologies append the records in the same order. Results are new data put behind
 * shared pointers; the bodies passed in keep theirs. Kernel failures come back as error outcomes
 * or, for face removal, as the list of faces that stayed.
 */
#include "features/bodies.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/bound_ops_surfaces.hpp"
#include "kernel/adapter/messages.hpp"

namespace vx::features {

EvaluatedBody new_evaluated_body(std::uint64_t index, doc::FeatureId feature, SharedBody data,
                                 std::uint64_t& counter) {
  // The number in the name runs over all bodies that use this counter, while the id's index counts
  // within one feature: with the counter at 4 and index 1, the body is called Corps5 and has id
  // {feature, 1}.
  ++counter;
  return EvaluatedBody{fmt::format("Corps{}", counter), {feature}, std::move(data), doc::BodyId{feature, index}};
}

BodyList copy_body_list(const BodyList& bodies) { return bodies; }

namespace {

bool same_faces(const BodyData& a, const BodyData& b) {
  if (a.topology.names != b.topology.names) return false;
  if (a.topology.faces.size() != b.topology.faces.size()) return false;
  for (std::size_t i = 0; i < a.topology.faces.size(); ++i) {
    const double x = a.topology.faces[i].area;
    const double y = b.topology.faces[i].area;
    // The tolerance is relative above an area of 1 and absolute below it: an area of 2000 may
    // differ by 2e-6, one of 0.01 by 1e-9. Written as a negated <= so that a NaN area counts as a
    // difference.
    if (!(std::abs(y - x) <= 1e-9 * std::max(std::abs(x), 1.0))) return false;
  }
  return true;
}

void add_once(std::vector<doc::FeatureId>& list, doc::FeatureId id) {
  // The linear search keeps the list in order of first touch, which sorting would lose.
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

}  // namespace

void mark_changed_bodies(const BodyList& before, BodyList& after, doc::FeatureId feature) {
  for (EvaluatedBody& body : after) {
    const auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.id == body.id; });
    // Equal pointers settle the common case without comparing faces. When just one side has data,
    // the body counts as changed.
    const bool changed =
        old == before.end() || (old->data != body.data && !(old->data && body.data && same_faces(*old->data, *body.data)));
    if (changed) add_once(body.features, feature);
  }
}

void inherit_body_features(BodyList& bodies, std::size_t k, std::span<const doc::BodyId> ids) {
  // Gathered in a list of its own because body k may itself be among the ids, and its history must
  // not grow while it is being read. With {1, 3} in body k and {3, 2} in the one listed body, k
  // ends as {1, 3, 2, 3}.
  std::vector<doc::FeatureId> inherited;
  for (const EvaluatedBody& body : bodies)
    if (std::find(ids.begin(), ids.end(), body.id) != ids.end())
      inherited.insert(inherited.end(), body.features.begin(), body.features.end());
  std::ranges::sort(inherited);
  inherited.erase(std::unique(inherited.begin(), inherited.end()), inherited.end());
  bodies[k].features.insert(bodies[k].features.end(), inherited.begin(), inherited.end());
}

std::vector<doc::BodyId> body_ids_at(const BodyList& bodies, std::span<const std::size_t> positions) {
  std::vector<doc::BodyId> ids;
  ids.reserve(positions.size());
  // Positions are not checked here: each must be below the size of the list.
  for (const std::size_t p : positions) ids.push_back(bodies[p].id);
  return ids;
}

namespace {

// `Source` is a const or a movable topology: its records are copied or moved accordingly.
template <class Source>
void append_topology_from(BodyTopology& into, Source&& source, std::uint64_t& solids_seen) {
  // An lvalue argument deduces Source as a reference type, an rvalue as a plain type, so this
  // tells whether the records may be moved from.
  constexpr bool movable = !std::is_lvalue_reference_v<Source>;
  const auto take = [](auto& item) -> std::remove_cvref_t<decltype(item)> {
    if constexpr (movable) {
      return std::move(item);
    } else {
      return item;
    }
  };
  // Taken before any face is appended: it is the offset by which the source's edges are shifted
  // below.
  const std::uint64_t f0 = into.faces.size();
  // Source solid numbers in the order first met; their place is the new number's offset. A body holds
  // one solid or a few, and a part's snapshot appends every body after every feature: a list scanned
  // costs no node per body, as a map would.
  std::vector<std::uint64_t> renumbered;
  into.faces.reserve(into.faces.size() + source.faces.size());
  for (auto& face : source.faces) {
    TopologyFace copy = take(face);
    if (copy.solid) {
      const auto it = std::find(renumbered.begin(), renumbered.end(), *copy.solid);
      // The place is worked out before push_back, which may invalidate the iterator. With
      // solids_seen at 3, source solids 7, 7, 2 become 3, 3, 4, and solids_seen ends at 5.
      const auto at = static_cast<std::uint64_t>(it - renumbered.begin());
      if (it == renumbered.end()) renumbered.push_back(*copy.solid);
      copy.solid = solids_seen + at;
    }
    into.faces.push_back(std::move(copy));
  }
  if constexpr (movable) {
    into.names.insert(into.names.end(), std::make_move_iterator(source.names.begin()),
                      std::make_move_iterator(source.names.end()));
  } else {
    into.names.insert(into.names.end(), source.names.begin(), source.names.end());
  }
  // Restores one name per face, empty where the source had none, so that the next append puts its
  // first name at its first face.
  into.names.resize(into.faces.size());
  into.edges.reserve(into.edges.size() + source.edges.size());
  for (auto& edge : source.edges) {
    TopologyEdge copy = take(edge);
    // An edge between source faces 0 and 2, appended after six faces, then joins faces 6 and 8. An
    // absent face stays absent.
    if (copy.face_a) *copy.face_a += f0;
    if (copy.face_b) *copy.face_b += f0;
    into.edges.push_back(std::move(copy));
  }
  // Raised only after the loop, since each new number is the old value plus a place in the list.
  solids_seen += renumbered.size();
}

}  // namespace

void append_topology(BodyTopology& into, const BodyTopology& source, std::uint64_t& solids_seen) {
  append_topology_from(into, source, solids_seen);
}

void append_topology(BodyTopology& into, BodyTopology&& source, std::uint64_t& solids_seen) {
  // The parameter is an lvalue inside this function, so without std::move the copying branch would
  // be chosen.
  append_topology_from(into, std::move(source), solids_seen);
}

// Every pointer must be non-null, as it is dereferenced unchecked. Solid numbers start again at 0
// for the joined body.
BodyData join_topologies(std::span<const SharedBody> bodies, ShapeHandle shape) {
  BodyData joined;
  // Room for all at once: growing the lists body by body would move every record made so far each time.
  std::size_t faces = 0, edges = 0;
  for (const SharedBody& body : bodies) {
    faces += body->topology.faces.size();
    edges += body->topology.edges.size();
  }
  joined.topology.faces.reserve(faces);
  joined.topology.names.reserve(faces);
  joined.topology.edges.reserve(edges);
  std::uint64_t solids = 0;
  for (const SharedBody& body : bodies) append_topology(joined.topology, body->topology, solids);
  joined.shape = std::move(shape);
  return joined;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> face_ranges(const BodyList& bodies) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t faces = 0, names = 0;
  for (const EvaluatedBody& body : bodies) {
    const std::uint64_t n = body.data->topology.faces.size();
    // Bodies with 6 and 4 faces give (0, 6) and (6, 10); a body without faces gives an empty
    // range, so ranges and bodies stay in step.
    ranges.emplace_back(faces, faces + n);
    faces += n;
    names += body.data->topology.names.size();
  }
  if (faces != names) ranges.clear();
  return ranges;
}

SharedBody merged_body_data(std::span<const SharedBody> bodies) {
  if (bodies.empty()) return nullptr;
  // The same pointer is handed back, so comparisons by identity still see the body's own data.
  if (bodies.size() == 1) return bodies.front();
  std::vector<ShapeHandle> shapes;
  shapes.reserve(bodies.size());
  for (const SharedBody& body : bodies) shapes.push_back(kernel::bridge::clone_shape_handle(body->shape));
  return share(join_topologies(bodies, kernel::adapter::make_compound(shapes)));
}

MergedBodies merge_bodies(const BodyList& bodies) {
  MergedBodies merged;
  if (bodies.empty()) return merged;
  merged.face_ranges = face_ranges(bodies);
  std::vector<SharedBody> datas;
  datas.reserve(bodies.size());
  for (const EvaluatedBody& body : bodies) datas.push_back(body.data);
  merged.model = merged_body_data(datas);
  return merged;
}

// Copies of a snapshot share this state, so one merge serves them all. The merged body is written
// only under the once flag.
struct FeatureSnapshot::Pending {
  std::vector<SharedBody> bodies;
  std::once_flag once;
  SharedBody merged;
};

FeatureSnapshot FeatureSnapshot::merge_of(std::vector<SharedBody> bodies) {
  // Pending state exists only for two bodies or more, whose merge is never null. The snapshot's
  // bool conversion relies on this to answer without merging.
  if (bodies.size() < 2) return FeatureSnapshot(merged_body_data(bodies));
  FeatureSnapshot snapshot;
  snapshot.pending_ = std::make_shared<Pending>();
  snapshot.pending_->bodies = std::move(bodies);
  return snapshot;
}

// The reference points into the snapshot or its pending state, so it must not outlive them. If the
// merge throws, call_once leaves the flag unset and the next read tries again.
const SharedBody& FeatureSnapshot::body() const {
  if (!pending_) return ready_;
  Pending& p = *pending_;
  // The bodies are kept after the merge: their data is shared with the part's body lists anyway.
  std::call_once(p.once, [&] { p.merged = merged_body_data(p.bodies); });
  return p.merged;
}

Outcome<BodyList> split_into_solids(doc::FeatureId feature, const BodyList& bodies, std::uint64_t& counter) {
  // New ids start after the highest index this feature already has in the list: with indices 1 and
  // 4 present, the first extra body gets 5.
  std::uint64_t next = 1;
  for (const EvaluatedBody& body : bodies) {
    if (body.id.feature == feature) next = std::max<std::uint64_t>(next, body.id.index + 1);
  }
  BodyList result;
  result.reserve(bodies.size());
  for (const EvaluatedBody& body : bodies) {
    const BodyTopology& topology = body.data->topology;
    // Nearly every body is one solid: found so without a list, as this runs over every body per feature.
    const auto numbered = std::find_if(topology.faces.begin(), topology.faces.end(),
                                       [](const TopologyFace& f) { return f.solid.has_value(); });
    // When no face has a solid number, the range is empty and all_of is true without dereferencing
    // the end iterator, so such a body is kept whole.
    const bool one_solid = std::all_of(numbered, topology.faces.end(), [&](const TopologyFace& f) {
      return !f.solid || *f.solid == *numbered->solid;
    });
    if (one_solid) {
      result.push_back(body);
      continue;
    }
    std::vector<std::uint64_t> solids;
    for (const TopologyFace& face : topology.faces) {
      if (face.solid) solids.push_back(*face.solid);
    }
    std::sort(solids.begin(), solids.end());
    solids.erase(std::unique(solids.begin(), solids.end()), solids.end());
    if (solids.size() <= 1) {
      result.push_back(body);
      continue;
    }
    for (std::size_t p = 0; p < solids.size(); ++p) {
      const std::uint64_t s = solids[p];
      auto shape = kernel::bridge::nth_solid(body.data->shape, static_cast<std::int32_t>(s));
      if (!shape) return failure(kernel::adapter::failed(kernel::adapter::msg::solid_not_found));
      BodyData piece;
      // The face count serves as the mark for a face outside this piece. For faces in solids 0, 1,
      // 0, 1, the piece of solid 1 gets {4, 0, 4, 1}.
      std::vector<std::uint64_t> new_index(topology.faces.size(), topology.faces.size());
      for (std::size_t f = 0; f < topology.faces.size(); ++f) {
        // A face without a solid number compares unequal to every number and so goes into no
        // piece.
        if (topology.faces[f].solid != s) continue;
        new_index[f] = piece.topology.faces.size();
        TopologyFace face = topology.faces[f];
        // The piece's shape holds a single solid, so its numbering starts over at 0.
        face.solid = 0;
        piece.topology.faces.push_back(std::move(face));
        piece.topology.names.push_back(f < topology.names.size() ? topology.names[f] : std::string());
      }
      const auto mapped = [&](std::optional<std::uint64_t> f) -> std::optional<std::uint64_t> {
        if (!f || *f >= new_index.size() || new_index[*f] == topology.faces.size()) return std::nullopt;
        return new_index[*f];
      };
      for (const TopologyEdge& edge : topology.edges) {
        const auto a = mapped(edge.face_a);
        // An edge follows its first face. If only the second face lies elsewhere, the edge stays
        // with that side left empty.
        if (!a) continue;
        TopologyEdge copy = edge;
        copy.face_a = a;
        copy.face_b = mapped(edge.face_b);
        piece.topology.edges.push_back(std::move(copy));
      }
      piece.shape = std::move(*shape);
      // The piece with the lowest solid number keeps the name, history and id, so whatever refers
      // to the body by id still finds it.
      if (p == 0) {
        result.push_back(EvaluatedBody{body.name, body.features, share(std::move(piece)), body.id});
        continue;
      }
      EvaluatedBody extra = new_evaluated_body(next++, feature, share(std::move(piece)), counter);
      // Replaces the history that new_evaluated_body set, so the extra body carries the source's
      // features first and the splitting feature last, unless already listed.
      extra.features = body.features;
      add_once(extra.features, feature);
      result.push_back(std::move(extra));
    }
  }
  return result;
}

Outcome<SharedBody> join_bodies(const SharedBody& first, const SharedBody& second) {
  // With both null, the result is a null body, not an error.
  if (!first) return second;
  if (!second) return first;
  auto compound = kernel::adapter::bound_ops::compound_pair(first->shape, second->shape);
  if (!compound) return failure(kernel::adapter::failed(kernel::adapter::msg::combining_bodies_failed));
  // Existing topologies are appended only when the two shapes share no vertex; otherwise the body
  // is made from the compound and the face names alone.
  if (kernel::adapter::bound_ops::no_shared_vertex(first->shape, second->shape)) {
    const SharedBody both[] = {first, second};
    return share(join_topologies(both, std::move(*compound)));
  }
  std::vector<std::string> names = first->topology.names;
  // Padding keeps the second body's names aligned: with 6 faces but 4 names in the first, two
  // empty names are added and the second's begin at 6.
  names.resize(first->topology.faces.size());
  names.insert(names.end(), second->topology.names.begin(), second->topology.names.end());
  auto body = body_with_names(std::move(*compound), std::move(names));
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

Outcome<SharedBody> join_owned_body(const SharedBody& first, BodyData second) {
  return join_bodies(first, share(std::move(second)));
}

FaceRemoval remove_faces(const BodyData& body, std::span<const std::uint64_t> faces) {
  const std::vector<std::uint64_t> all(faces.begin(), faces.end());
  std::vector<std::int32_t> indices;
  indices.reserve(faces.size());
  for (const std::uint64_t f : faces) {
    // Checked before narrowing, as the kernel call takes 32-bit indices; one index too large
    // refuses the whole request.
    if (f > static_cast<std::uint64_t>(INT32_MAX)) return face_removal::NotRemoved{all};
    indices.push_back(static_cast<std::int32_t>(f));
  }
  auto removed = kernel::adapter::delete_faces(body.shape, indices);
  if (!removed) return face_removal::NotRemoved{all};
  std::vector<std::uint64_t> kept;
  for (const std::uint64_t f : faces) {
    // A successful call is not enough: a requested face counts as gone only if no resulting face
    // names it as its origin.
    const bool still = std::any_of(removed->origins.begin(), removed->origins.end(), [&](const FaceOrigin& o) {
      return o.tag == FaceOriginTag::FromBody && o.index == f;
    });
    if (still) kept.push_back(f);
  }
  // Removal is all or nothing. If faces 2 and 5 were asked for and 5 remains, the new shape is
  // dropped and only 5 is reported.
  if (!kept.empty()) return face_removal::NotRemoved{std::move(kept)};
  return face_removal::Removed{std::move(*removed)};
}

}  // namespace vx::features
