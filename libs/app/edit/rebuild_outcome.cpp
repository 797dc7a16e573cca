#include "app/edit/rebuild_outcome.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "features/import_join.hpp"
#include "features/selection_restore.hpp"
#include "features/topology.hpp"
#include "sketch/edit/trim_queries.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

FrameFirstModel frame_first_model = nullptr;

using Clock = std::chrono::steady_clock;

// The view's picks as names in the model they were made on; read when the result comes in, so that
// a pick made while the rebuild ran is carried over like the others.
std::vector<SelectionRef> selection_refs(const AppState& app) {
  std::vector<SelectionRef> refs;
  if (!app.evaluation || !app.evaluation->snapshot) return refs;
  const features::BodyTopology& topology = app.evaluation->snapshot->topology;
  for (const render::ModelPick& pick : app.viewport.selection.picks) {
    if (pick.kind == render::kFacePick) {
      if (auto ref = features::face_ref_of(topology, pick.index)) refs.emplace_back(std::move(*ref));
    } else if (pick.kind == render::kEdgePick) {
      if (auto ref = features::edge_ref_of(topology, pick.index)) refs.emplace_back(std::move(*ref));
    }
  }
  return refs;
}

std::optional<ModelBox> mesh_box(const tessellate::DisplayMesh& mesh) {
  std::optional<ModelBox> box;
  for (const auto& p : mesh.positions) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    if (!box) {
      box = ModelBox{{p[0], p[1], p[2]}, {p[0], p[1], p[2]}};
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      box->min[i] = std::min(box->min[i], double(p[i]));
      box->max[i] = std::max(box->max[i], double(p[i]));
    }
  }
  return box;
}

std::vector<render::Polyline> edge_lines(const features::BodyTopology& topology) {
  std::vector<render::Polyline> lines;
  lines.reserve(topology.edges.size());
  for (const auto& edge : topology.edges) {
    render::Polyline line;
    line.reserve(edge.points.size());
    for (const auto& p : edge.points) line.push_back({float(p.x), float(p.y), float(p.z)});
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string feature_name(const doc::Part& part, doc::FeatureId id) {
  if (const doc::Feature* f = doc::find_feature(part, id)) return f->name;
  return doc::feature_id_text(id);
}

// The first unsuppressed Revolve about a centerline of a sketch that has several: its warning.
std::optional<std::string> centerline_warning(const doc::Part& part) {
  for (const doc::Feature& f : part.features) {
    const auto* revolve = std::get_if<doc::feature_kind::Revolve>(&f.kind);
    if (f.suppressed || !revolve || !std::holds_alternative<doc::revolve_axis::Centerline>(revolve->value.axis))
      continue;
    const doc::Feature* s = doc::find_feature(part, revolve->value.sketch);
    const auto* sketch = s ? std::get_if<doc::feature_kind::Sketch>(&s->kind) : nullptr;
    if (!sketch) continue;
    const std::size_t n = sketch::sketch_centerlines(sketch->value.sketch).size();
    if (n < 2) continue;
    return i18n::ui_english() ? fmt::format("{}: sketch {} has {} centerlines, the first one is the revolution axis",
                                            f.name, s->name, n)
                              : fmt::format("{} : l'esquisse {} a {} traits d'axe, le premier sert d'axe de revolution",
                                            f.name, s->name, n);
  }
  return std::nullopt;
}

std::string_view join_switch_text() {
  return i18n::ui("Joindre impossible : la fonction cree un nouveau corps", "Join failed: the feature creates a new body");
}

void show_rebuild_status(AppState& app, const features::PartEvaluation& evaluation) {
  if (!app.binding_messages.empty()) {
    set_status_owned(
        app.status,
        fmt::format("{} {}", app.binding_messages.size(), i18n::ui("erreur(s) d'expression", "expression error(s)")),
        StatusKind::Warn);
    return;
  }
  const bool switch_unsaid = std::exchange(app.auto_operation.unsaid, false);
  static const doc::Part no_part;
  const doc::Part& part =
      active_part(app) < app.document->parts.size() ? app.document->parts[active_part(app)] : no_part;
  std::size_t failed = 0;
  const features::feature_status::Failed* first = nullptr;
  doc::FeatureId first_id{};
  for (const auto& [id, status] : evaluation.statuses) {
    if (const auto* f = std::get_if<features::feature_status::Failed>(&status)) {
      if (!first) {
        first = f;
        first_id = id;
      }
      ++failed;
    }
  }
  if (first) {
    set_status_owned(app.status,
                     fmt::format("{} {} - {} : {}", failed, i18n::ui("fonction(s) en erreur", "feature(s) in error"),
                                 feature_name(part, first_id), first->text),
                     StatusKind::Critical);
    return;
  }
  if (auto warning = centerline_warning(part)) {
    set_status_owned(app.status, std::move(*warning), StatusKind::Warn);
    return;
  }
  if (switch_unsaid) {
    set_status(app.status, join_switch_text(), StatusKind::Warn);
    return;
  }
  // The open, import or export job's own messages are not covered by a routine one.
  if (!document_job_running(app))
    set_status_owned(app.status, part_rebuilt_text(evaluation.recomputed), StatusKind::Neutral);
}

// The Join/New body choice of the kinds that add material; null for the others.
doc::BooleanOp* body_operation(doc::Feature& f) {
  namespace k = doc::feature_kind;
  return std::visit(
      [](auto& kind) -> doc::BooleanOp* {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, k::Extrude> || std::is_same_v<K, k::Revolve> ||
                      std::is_same_v<K, k::Primitive> || std::is_same_v<K, k::Import> || std::is_same_v<K, k::Solid> ||
                      std::is_same_v<K, k::Sweep> || std::is_same_v<K, k::Loft> || std::is_same_v<K, k::Pipe> ||
                      std::is_same_v<K, k::Coil> || std::is_same_v<K, k::Thicken> || std::is_same_v<K, k::Form>)
          return &kind.value.op;
        else return nullptr;
      },
      f.kind);
}

// A newly added feature that cannot join the bodies before it becomes a new body once; if it fails as a
// new body too, it goes back to joining, and stays so.
void switch_join_to_new_body(AppState& app) {
  if (app.part_state->rebuild_again || !app.dialog->is_new || !app.dialog->feature || !app.evaluation) return;
  const doc::FeatureId id = *app.dialog->feature;
  const features::PartEvaluation& evaluation = *app.evaluation;
  const auto status = std::find_if(evaluation.statuses.begin(), evaluation.statuses.end(),
                                   [&](const auto& entry) { return entry.first == id; });
  if (status == evaluation.statuses.end() || !std::holds_alternative<features::feature_status::Failed>(status->second))
    return;
  if (active_part(app) >= app.document->parts.size()) return;
  const doc::Part& part = app.document->parts[active_part(app)];
  const doc::Index at = doc::feature_position(part, id);
  if (at >= part.features.size()) return;
  bool earlier_model = false;
  for (doc::Index i = 0; i < at && !earlier_model; ++i) {
    const auto it = evaluation.snapshots.find(part.features[i].id);
    earlier_model = it != evaluation.snapshots.end() && it->second;
  }
  doc::Feature feature = part.features[at];
  doc::BooleanOp* op = body_operation(feature);
  if (!op) return;
  const bool switched = app.auto_operation.feature == id.value && app.auto_operation.state == 1;
  const bool tried = app.auto_operation.feature == id.value && app.auto_operation.state <= 1;
  // An import refused for the solids it would join is not built as a new body unasked: the refusal
  // names the choice, and a new body of thousands of solids took the window for half a minute.
  const auto& failed = std::get<features::feature_status::Failed>(status->second);
  if (*op == doc::BooleanOp::Union && features::is_import_join_refusal(failed.text)) return;
  if (*op == doc::BooleanOp::Union && earlier_model && !tried) {
    *op = doc::BooleanOp::NewBody;
    app.auto_operation = {id.value, 1, true};
    commit_feature_edit(app, feature, false);
    set_status(app.status, join_switch_text(), StatusKind::Warn);
  } else if (*op == doc::BooleanOp::NewBody && switched) {
    *op = doc::BooleanOp::Union;
    app.auto_operation = {id.value, 0};
    commit_feature_edit(app, feature, false);
  }
}

void apply_evaluated(AppState& app, RebuildEvaluated evaluated) {
  app.cut_preview = CutPreview{app.cut_preview_for ? app.cut_preview_for->value : 0u, std::move(evaluated.preview)};

  const features::SharedBody& model = evaluated.evaluation.snapshot;
  auto* meshed = std::get_if<scene_outcome::Meshed>(&evaluated.scene);
  const bool kept_here = app.kept_pieces && app.kept_pieces->part == active_part(app);
  if (model && meshed) {
    if (kept_here)
      reuse_display_pieces(*app.kept_pieces, meshed->mesh, std::uint32_t(model->topology.faces.size()));
    auto mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(meshed->mesh));
    app.model_bounds = mesh_box(*mesh);
    if (app.viewport.mesh) {
      render::set_scene_mesh(app.viewport, std::move(mesh));
    } else {
      render::set_scene_mesh_fitted(app.viewport, std::move(mesh));
      if (app.pending_camera) {
        app.viewport.camera = *app.pending_camera;
        app.pending_camera.reset();
      } else {
        // A first model is framed clear of the touch bar and the View band, as Fit frames it.
        if (frame_first_model) (void)frame_first_model(app);
        // Only a feature the user just made: a dialog the program opened on its own (a control call's
        // feature, a finished Form kept selected) leaves the view as it framed it.
        if (app.dialog->feature && app.dialog->is_new && !app.dialog->control_added)
          app.dialog->first_fit = app.viewport.camera;
      }
    }
    std::vector<render::Polyline> lines = edge_lines(model->topology);
    if (kept_here) lines.insert(lines.end(), app.kept_pieces->lines.begin(), app.kept_pieces->lines.end());
    render::set_edge_polylines(app.viewport, std::move(lines));
  } else {
    if (const auto* failed = std::get_if<scene_outcome::MeshFailed>(&evaluated.scene))
      set_status(app.status, failed->text, StatusKind::Critical);
    render::clear_scene_mesh(app.viewport);
    // Planes, axes and a new sketch are sized by the model shown; with none they take their own size.
    app.model_bounds.reset();
  }
  // The seed that follows fits the model's own faces only, not merged pieces.
  if (!model || kept_here) display_refiner_stop(*app.display_refiner);
  else display_refiner_restart(*app.display_refiner, app.viewport.mesh);
  ++app.results_applied;

  const std::vector<SelectionRef> saved = selection_refs(app);
  app.viewport.selection.picks =
      model ? features::restore_selection(saved, model->topology) : std::vector<render::ModelPick>{};

  show_rebuild_status(app, evaluated.evaluation);
  app.evaluation = std::make_shared<const features::PartEvaluation>(std::move(evaluated.evaluation));
  ++app.evaluations_stored;
  // A part the shown assembly uses may have changed: its parts are evaluated again.
  if (app.edit_mode == EditMode::Assembly) {
    const auto& key = app.assembly->job_key;
    if (!key || key->second != source_fingerprint(*app.document)) start_assembly_jobs(app);
  }
  switch_join_to_new_body(app);
}

std::uint32_t mesh_face_count(const tessellate::DisplayMesh& mesh) {
  std::uint32_t n = 0;
  for (std::uint32_t f : mesh.triangle_faces) n = std::max(n, f + 1);
  return n;
}

}  // namespace

std::uint32_t reuse_display_pieces(const KeptPieces& pieces, tessellate::DisplayMesh& scene,
                                   std::uint32_t face_offset) {
  for (const auto& piece : pieces.meshes) {
    if (!piece) continue;
    tessellate::append_display_mesh(scene, *piece, face_offset);
    face_offset += mesh_face_count(*piece);
  }
  return face_offset;
}

void apply_rebuild_outcome(AppState& app, RebuildUpdate outcome) {
  const auto start = Clock::now();
  std::string_view label = i18n::ui("affichage du resultat", "showing the result");
  if (auto* failure = std::get_if<rebuild_update::Failure>(&outcome)) {
    set_status(app.status, failure->text.ui(), StatusKind::Critical);
  } else if (auto* ready = std::get_if<rebuild_update::AnalysisReady>(&outcome)) {
    label = i18n::ui("masse et raffineur", "mass and refiner");
    if (ready->analysis.status == AnalysisStatus::Measured) app.mass_properties = ready->analysis.totals;
    else app.mass_properties.reset();
    // What the refiner does not take is dropped here, its kernel object with it.
    if (app.evaluation && app.evaluation->snapshot)
      (void)display_refiner_give(*app.display_refiner, std::move(ready->analysis.seed), app.evaluation->snapshot.body());
    else display_refiner_stop(*app.display_refiner);
  } else if (auto* evaluated = std::get_if<rebuild_update::EvaluatedReady>(&outcome)) {
    apply_evaluated(app, std::move(evaluated->evaluated));
  } else {
    return;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (ms >= 50) log_operation("Interface", fmt::format("{} : {} ms", label, ms));
}

void set_first_model_framing(FrameFirstModel frame) { frame_first_model = frame; }

}  // namespace vx::app
