#pragma once
// A part's feature history evaluated into bodies, feature by feature in history order, with a status per
// feature, a snapshot of the whole part after each one, and the results later features and the
// interface look up by feature id. A cache per part lets a run re-use every leading feature whose
// definition did not change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/bodies.hpp"
#include "features/construction_geometry.hpp"
#include "features/profile_curves.hpp"
#include "features/space_curves.hpp"

namespace vx::features {

namespace feature_status {
struct Ok {
  bool operator==(const Ok&) const = default;
};
struct Suppressed {
  bool operator==(const Suppressed&) const = default;
};
struct Failed {
  std::string text;                    // in the model language of the run
  std::optional<BuildErrorKind> kind;  // when a build step raised it
  bool operator==(const Failed&) const = default;
};
}  // namespace feature_status
using FeatureStatus = std::variant<feature_status::Ok, feature_status::Suppressed, feature_status::Failed>;

using SharedSketchFeature = std::shared_ptr<const doc::SketchFeature>;

// What stands for a feature's definition in the cache: its suppression, target body and kind with every
// value, without its name. A copy compared with ==, not a text form: writing the text of every feature
// on every run cost nearly all of a run that re-uses or suppresses most of the history. The copy is made
// once, when the feature is evaluated afresh, and moves with its entry while the feature stays the same.
// Numbers compare as numbers (0.0 and -0.0 are one value; a NaN matches nothing, so its feature runs again).
struct FeatureFingerprint {
  bool suppressed = false;
  std::optional<doc::BodyId> body;
  doc::FeatureKind kind;
  bool operator==(const FeatureFingerprint&) const = default;
};

struct FeatureCacheEntry {
  doc::FeatureId feature;
  FeatureFingerprint fingerprint;
  FeatureStatus status;
  bool english = false;  // the language its texts were made in
  BodyList bodies;
  std::uint64_t body_counter = 0;
  SharedBody surfaces;
  FeatureSnapshot snapshot;
  std::optional<SketchFrame> sketch_frame;
  std::optional<ConstructionGeometry> construction;
  SharedSketch3d sketch3d;
  SharedSketchFeature linked_sketch;
};

struct EvaluationCache {
  std::vector<FeatureCacheEntry> entries;
};

struct PartEvaluation {
  std::vector<std::pair<doc::FeatureId, FeatureStatus>> statuses;
  BodyList bodies;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> body_face_ranges;
  SharedBody model;     // the final bodies merged, without the sheets
  SharedBody surfaces;  // the sheets
  FeatureSnapshot snapshot;
  FeatureMap<SketchFrame> sketch_frames;
  ConstructionMap construction;
  Sketch3dMap sketches3d;
  FeatureMap<FeatureSnapshot> snapshots;
  FeatureMap<SharedSketchFeature> linked_sketches;
  std::uint64_t recomputed = 0;
};

// Called before each feature evaluated afresh: (index, count, name).
using EvaluationProgress = std::function<void(std::size_t, std::size_t, std::string_view)>;

// The run never fails as a whole: each failure is one feature's status. `part` has its parameters
// evaluated and bound already; it is never changed.
PartEvaluation evaluate_part(EvaluationCache& cache, const doc::Part& part, const EvaluationProgress& progress);

FeatureFingerprint feature_fingerprint(const doc::Feature& feature);
// Whether the feature's definition is still the one the fingerprint was taken of; nothing is copied.
bool same_fingerprint(const FeatureFingerprint& fingerprint, const doc::Feature& feature);

}  // namespace vx::features
