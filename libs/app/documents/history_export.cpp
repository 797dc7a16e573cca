#include "app/documents/history_export.hpp"

#include <map>
#include <memory>
#include <optional>

#include "app/base/status.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/references.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

io::Vec3d vec(const features::Point3& p) { return {p.x, p.y, p.z}; }

// The queries of the script export answered from one evaluation of the part.
class EvaluatedPart final : public io::CadEvaluation {
 public:
  EvaluatedPart(const doc::Part& part, const features::PartEvaluation& evaluation)
      : part_(part), evaluation_(evaluation) {}

  std::optional<io::Placement3> sketch_placement(doc::FeatureId sketch) const override {
    auto it = evaluation_.sketch_frames.find(sketch);
    if (it == evaluation_.sketch_frames.end()) return std::nullopt;
    return io::Placement3{vec(it->second.origin), vec(it->second.x_axis), vec(it->second.y_axis)};
  }

  std::optional<doc::SketchData> solved_sketch(doc::FeatureId sketch) const override {
    if (auto it = evaluation_.linked_sketches.find(sketch); it != evaluation_.linked_sketches.end() && it->second)
      return it->second->sketch;
    const doc::Feature* f = doc::find_feature(part_, sketch);
    const auto* s = f ? std::get_if<doc::feature_kind::Sketch>(&f->kind) : nullptr;
    if (!s) return std::nullopt;
    return s->value.sketch;
  }

  std::optional<io::SpaceAxis> construction_axis(doc::FeatureId feature) const override {
    const auto* g = features::construction_geometry(&evaluation_.construction, feature);
    const auto* axis = g ? std::get_if<features::construction_value::Axis>(g) : nullptr;
    if (!axis) return std::nullopt;
    return io::SpaceAxis{vec(axis->origin), vec(axis->direction)};
  }

  const io::BodySnapshot* snapshot(doc::FeatureId feature) const override {
    if (auto kept = snapshots_.find(feature.value); kept != snapshots_.end()) return kept->second.get();
    auto it = evaluation_.snapshots.find(feature);
    if (it == evaluation_.snapshots.end() || !it->second) return nullptr;
    const features::BodyTopology& t = it->second->topology;
    auto made = std::make_unique<io::BodySnapshot>();
    made->face_names = t.names;
    for (const auto& f : t.faces) made->faces.push_back({f.solid, vec(f.mid_point), f.area, vec(f.centroid)});
    for (std::size_t i = 0; i < t.edges.size(); ++i) {
      io::SnapshotEdge e{{}, vec(t.edges[i].mid_point)};
      if (auto ref = features::edge_ref_of(t, i)) e.faces = ref->faces;
      made->edges.push_back(std::move(e));
    }
    return snapshots_.emplace(feature.value, std::move(made)).first->second.get();
  }

  // A pipe the export reaches has a sketch path: its chosen curves, read as the pipe found them.
  std::optional<io::PathStart> point_along_path(const doc::Part& part, doc::FeatureId feature,
                                                const doc::PipeFeature& pipe, double fraction) const override {
    if (!pipe.edges.empty()) return std::nullopt;
    auto at = features::point_along_path(evaluation_, part, feature, doc::path_ref::Sketch{pipe.path, pipe.path_curves},
                                         fraction);
    if (!at) return std::nullopt;
    return io::PathStart{vec(at->point), vec(at->tangent)};
  }

  std::optional<io::SpaceAxis> axis_at_feature(const doc::Part& part, doc::FeatureId feature,
                                               const doc::AxisRef& axis) const override {
    auto resolved = features::axis_at_feature(evaluation_, part, feature, axis);
    if (!resolved) return std::nullopt;
    return io::SpaceAxis{vec(resolved->origin), vec(resolved->direction)};
  }

  std::optional<io::Placement3> resolve_plane(const doc::PlaneRef& plane) const override {
    features::ReferenceContext context = base_context(part_);
    context.topology = evaluation_.model ? &evaluation_.model->topology : nullptr;
    auto resolved = features::resolve_plane(context, plane);
    if (!resolved) return std::nullopt;
    return io::Placement3{vec(resolved->frame.origin), vec(resolved->frame.x_axis), vec(resolved->frame.y_axis)};
  }

  // Point-to-point and align moves as one rotation about an axis through the origin, then a translation.
  std::optional<io::RigidMove> move_transform(const doc::Part& part, doc::FeatureId feature,
                                              const doc::MoveBodyFeature& move) const override {
    auto t = features::move_axis_angle(evaluation_, part, feature, move);
    if (!t) return std::nullopt;
    return io::RigidMove{vec(t->axis), t->angle, vec(t->origin)};
  }

 private:
  features::ReferenceContext base_context(const doc::Part& part) const {
    features::ReferenceContext c;
    c.constructions = &evaluation_.construction;
    c.part = &part;
    c.sketch_placements = &evaluation_.sketch_frames;
    c.sketches3d = &evaluation_.sketches3d;
    return c;
  }

  const doc::Part& part_;
  const features::PartEvaluation& evaluation_;
  mutable std::map<std::uint32_t, std::unique_ptr<io::BodySnapshot>> snapshots_;
};

StatusKind status_kind(io::ExportStatusKind kind) {
  switch (kind) {
    case io::ExportStatusKind::Ok: return StatusKind::Ok;
    case io::ExportStatusKind::Warn: return StatusKind::Warn;
    case io::ExportStatusKind::Critical: break;
  }
  return StatusKind::Critical;
}

}  // namespace

io::CadScriptExportOutcome export_history_script(AppState& app, bool solidworks, const std::filesystem::path& path) {
  wait_for_rebuild(app);
  const std::size_t part = active_part(app);
  std::optional<EvaluatedPart> evaluated;
  if (app.evaluation && part < app.document->parts.size())
    evaluated.emplace(app.document->parts[part], *app.evaluation);
  io::CadScriptExportOutcome outcome =
      io::export_history_script(*app.document, part, evaluated ? &*evaluated : nullptr, solidworks, path);
  set_status(app.status, i18n::ui(outcome.text.fr, outcome.text.en), status_kind(outcome.kind));
  return outcome;
}

}  // namespace vx::app
