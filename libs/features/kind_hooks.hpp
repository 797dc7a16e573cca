#pragma once
// The constructions that the evaluation driver and the per-feature dispatch hand to the modules of their
// kinds. Each is declared here once and defined in the file of its kind.
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/feature_context.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::features {

// The fifteen construction kinds, each on its target body (none when the part has none).
Outcome<SharedBody> construct_thread(const FeatureContext& c, doc::FeatureId id, const doc::ThreadFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_rib(const FeatureContext& c, doc::FeatureId id, const doc::RibFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_sweep(const FeatureContext& c, doc::FeatureId id, const doc::SweepFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_loft(const FeatureContext& c, doc::FeatureId id, const doc::LoftFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_pipe(const FeatureContext& c, doc::FeatureId id, const doc::PipeFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_coil(const FeatureContext& c, doc::FeatureId id, const doc::CoilFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_hole(const FeatureContext& c, doc::FeatureId id, const doc::HoleFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_thicken(const FeatureContext& c, doc::FeatureId id, const doc::ThickenFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_press_pull(const FeatureContext& c, doc::FeatureId id, const doc::PressPullFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_draft(const FeatureContext& c, doc::FeatureId id, const doc::DraftFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_split(const FeatureContext& c, doc::FeatureId id, const doc::SplitFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_scale(const FeatureContext& c, doc::FeatureId id, const doc::ScaleFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_move(const FeatureContext& c, doc::FeatureId id, const doc::MoveBodyFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_mirror(const FeatureContext& c, doc::FeatureId id, const doc::MirrorFeature& r, const SharedBody& target);
Outcome<SharedBody> construct_pattern(const FeatureContext& c, doc::FeatureId id, const doc::PatternFeature& r, const SharedBody& target);

// Fillets and chamfers of a body's edges (also of the sheets).
Outcome<SharedBody> blend_edges(const SharedBody& target, doc::FeatureId id, const doc::FinishFeature& r, bool chamfer);
// The shell of a body.
Outcome<SharedBody> shell_body(const SharedBody& target, doc::FeatureId id, const doc::ShellFeature& r);
// After a failed deletion of several faces: the names of those that cannot be deleted alone either.
Outcome<std::vector<std::string>> faces_not_deletable_alone(const BodyData& body, const std::vector<std::uint64_t>& faces);

// Construction planes, axes, points and frames.
Outcome<ConstructionGeometry> evaluate_construction(const doc::Construction& r, const ReferenceContext& context);
// The solved curves of a 3D sketch.
Outcome<SharedSketch3d> solve_sketch3d(const doc::Sketch3dFeature& r, const FeatureContext& context);

// A sketch whose linked points follow the model: the moved sketch and a warning, each optional.
struct SketchLinkUpdate {
  std::optional<sketch::Sketch> sketch;
  std::optional<std::string> text;
};
SketchLinkUpdate update_sketch_links(const doc::SketchFeature& r, const SketchFrame& frame,
                                     const FeatureContext& context);

// A surface feature: the solid for the target's place and the new sheets.
struct SurfaceResult {
  SharedBody solid;
  SharedBody sheets;
};
Outcome<SurfaceResult> evaluate_surface_feature(const FeatureContext& c, doc::FeatureId id, const doc::SurfaceOp& r,
                                                const SharedBody& target, const SharedBody& sheets);

// The patches of a Form cage subdivided at a level from 1 to 4.
Outcome<std::vector<kernel::traits::PatchGrid>> subdivided_form_patches(const doc::Cage& cage, std::uint32_t level);

}  // namespace vx::features
