#pragma once
// The body list of a part: evaluated bodies with their ids, "Corps" names and feature histories, and the
// operations on whole bodies that the evaluation shares: copying the list, recording which features
// touched which body, absorbing histories, splitting multi-solid bodies, merging the list into one
// model, joining two bodies side by side and removing faces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/naming.hpp"
#include "features/topology.hpp"

namespace vx::features {

struct EvaluatedBody {
  std::string name;                        // "Corps{n}", the same in both languages
  std::vector<doc::FeatureId> features;    // the features that created or changed it, first touch first
  SharedBody data;
  doc::BodyId id;
  bool operator==(const EvaluatedBody&) const = default;  // the data by identity
};

using BodyList = std::vector<EvaluatedBody>;

// Raises the counter, then names the body with it.
EvaluatedBody new_evaluated_body(std::uint64_t index, doc::FeatureId feature, SharedBody data,
                                 std::uint64_t& counter);
inline EvaluatedBody new_body_entry(std::uint64_t index, doc::FeatureId feature, SharedBody data,
                                    std::uint64_t& counter) {
  return new_evaluated_body(index, feature, std::move(data), counter);
}

// Names and features copied, the shared data shared.
BodyList copy_body_list(const BodyList& bodies);

// Adds the feature to every body of `after` that is new or whose face names or areas changed.
void mark_changed_bodies(const BodyList& before, BodyList& after, doc::FeatureId feature);

// Appends to body k's history the ids in the histories of the bodies with the given ids, ascending and
// each once, whether or not body k holds them already.
void inherit_body_features(BodyList& bodies, std::size_t k, std::span<const doc::BodyId> ids);

// The positions' ids, in the order given.
std::vector<doc::BodyId> body_ids_at(const BodyList& bodies, std::span<const std::size_t> positions);

// Appends a topology after the faces collected so far: solid numbers of the source renumbered in order
// of first appearance after `solids_seen` (which grows), names padded or cut to the faces, edge faces
// shifted.
void append_topology(BodyTopology& into, const BodyTopology& source, std::uint64_t& solids_seen);
// The same, taking the source's records and names rather than copying them.
void append_topology(BodyTopology& into, BodyTopology&& source, std::uint64_t& solids_seen);

// The topologies one after the other with the given shape (a compound the caller built of theirs).
BodyData join_topologies(std::span<const SharedBody> bodies, ShapeHandle shape);

struct MergedBodies {
  SharedBody model;  // none for no body
  std::vector<std::pair<std::uint64_t, std::uint64_t>> face_ranges;
};
// Per body, the half-open range of its faces in the merged face list; empty when the face and name counts
// of the bodies differ.
std::vector<std::pair<std::uint64_t, std::uint64_t>> face_ranges(const BodyList& bodies);

// One body gives its own data; several the compound of their shapes with the topologies appended.
MergedBodies merge_bodies(const BodyList& bodies);
// The same for the bodies' data alone: none for none.
SharedBody merged_body_data(std::span<const SharedBody> bodies);

// The whole part after one feature: all solids and sheets in one shape and one topology. Several bodies
// are merged the first time something reads the snapshot, once, from any thread: a part of many bodies
// has one snapshot per feature, each a copy of every body's topology, and most are never read. Reads as
// the merged SharedBody; equal when the merged data is the same.
class FeatureSnapshot {
 public:
  FeatureSnapshot() = default;
  FeatureSnapshot(std::nullptr_t) {}
  FeatureSnapshot(SharedBody body) : ready_(std::move(body)) {}
  // The merge of two bodies or more, made when first read.
  static FeatureSnapshot merge_of(std::vector<SharedBody> bodies);

  const SharedBody& body() const;
  operator const SharedBody&() const { return body(); }
  const BodyData* get() const { return body().get(); }
  const BodyData* operator->() const { return get(); }
  const BodyData& operator*() const { return *get(); }
  // Without merging.
  explicit operator bool() const { return pending_ != nullptr || ready_ != nullptr; }

  friend bool operator==(const FeatureSnapshot& a, const FeatureSnapshot& b) {
    return a.pending_ == b.pending_ ? a.pending_ != nullptr || a.ready_ == b.ready_ : a.get() == b.get();
  }
  friend bool operator==(const FeatureSnapshot& a, const SharedBody& b) { return a.get() == b.get(); }
  friend bool operator==(const FeatureSnapshot& a, std::nullptr_t) { return !a; }

 private:
  struct Pending;
  std::shared_ptr<Pending> pending_;  // the bodies still to merge, with their merge once made
  SharedBody ready_;
};
inline MergedBodies part_compound(const BodyList& bodies) { return merge_bodies(bodies); }

// Every body whose faces lie in several solids becomes one body per solid; the first keeps its entry.
Outcome<BodyList> split_into_solids(doc::FeatureId feature, const BodyList& bodies, std::uint64_t& counter);
inline Outcome<BodyList> split_multi_solid_bodies(doc::FeatureId feature, const BodyList& bodies,
                                                  std::uint64_t& counter) {
  return split_into_solids(feature, bodies, counter);
}

// Both bodies side by side in one compound, without a boolean; one body alone is returned as it is.
Outcome<SharedBody> join_bodies(const SharedBody& first, const SharedBody& second);
Outcome<SharedBody> join_owned_body(const SharedBody& first, BodyData second);

namespace face_removal {
struct Removed {
  ShapeWithOrigins result;
};
struct NotRemoved {
  std::vector<std::uint64_t> faces;
};
}  // namespace face_removal
using FaceRemoval = std::variant<face_removal::Removed, face_removal::NotRemoved>;

// The body without the listed faces, the neighbours extended to close it; or the faces that did not go.
FaceRemoval remove_faces(const BodyData& body, std::span<const std::uint64_t> faces);

}  // namespace vx::features
