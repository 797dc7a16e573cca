#include "app/rebuild/rebuild.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild_progress.hpp"
#include "features/evaluation_stop.hpp"
#include "features/body_rules.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/thread.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/progress_hook.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/shape.hpp"
#include "tessellate/refine.hpp"

namespace vx::app {
namespace {

using Clock = std::chrono::steady_clock;
using tessellate::DisplayMesh;
using tessellate::SharedDisplayMesh;

std::optional<Bounds> mesh_bounds(const DisplayMesh& mesh) {
  if (mesh.positions.empty()) return std::nullopt;
  Bounds b{{mesh.positions[0][0], mesh.positions[0][1], mesh.positions[0][2]},
           {mesh.positions[0][0], mesh.positions[0][1], mesh.positions[0][2]}};
  for (const auto& p : mesh.positions) {
    b.min = {std::min(b.min.x, double(p[0])), std::min(b.min.y, double(p[1])), std::min(b.min.z, double(p[2]))};
    b.max = {std::max(b.max.x, double(p[0])), std::max(b.max.y, double(p[1])), std::max(b.max.z, double(p[2]))};
  }
  return b;
}

void unite(std::optional<Bounds>& into, const std::optional<Bounds>& box) {
  if (!box) return;
  if (!into) {
    into = box;
    return;
  }
  into->min = {std::min(into->min.x, box->min.x), std::min(into->min.y, box->min.y), std::min(into->min.z, box->min.z)};
  into->max = {std::max(into->max.x, box->max.x), std::max(into->max.y, box->max.y), std::max(into->max.z, box->max.z)};
}

std::size_t face_count(const SharedBody& body) { return body->topology.faces.size(); }

// What the scene step decided, with the reuse lists it leaves.
struct SceneResult {
  std::optional<SharedDisplayMesh> mesh;  // uncoloured
  std::optional<std::string> failure;
  RebuildStats stats;
  std::vector<DisplayPiece> kept;
  std::vector<ReleasedPiece> released;
};

// Piece by piece: reused pieces keep their mesh; the others are meshed at one tolerance for the
// whole scene. None when a piece fails to mesh.
std::optional<SceneResult> mesh_pieces(const std::vector<SharedBody>& pieces, const DisplayReuse& reuse) {
  struct Candidate {
    SharedBody body;
    SharedDisplayMesh mesh;
    std::optional<Bounds> bounds;
  };
  std::vector<Candidate> candidates;
  auto is_candidate = [&](const SharedBody& body) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.body == body; });
  };
  for (const DisplayPiece& p : reuse.kept) candidates.push_back({p.body, p.mesh, p.bounds});
  for (const ReleasedPiece& p : reuse.released) {
    if (SharedBody body = p.body.lock(); body && !is_candidate(body)) candidates.push_back({body, p.mesh, p.bounds});
  }
  auto candidate_of = [&](const SharedBody& body) -> const Candidate* {
    for (const Candidate& c : candidates) {
      if (c.body == body) return &c;
    }
    return nullptr;
  };

  std::optional<Bounds> scene_bounds;
  std::uint64_t reused = 0;
  for (const SharedBody& piece : pieces) {
    if (const Candidate* c = candidate_of(piece)) {
      ++reused;
      unite(scene_bounds, c->bounds);
    } else {
      unite(scene_bounds, tessellate::shape_bounds(piece->shape));
    }
  }
  const double tolerance = tessellate::display_deflection(scene_bounds);

  SceneResult out;
  for (const SharedBody& piece : pieces) {
    if (const Candidate* c = candidate_of(piece)) {
      out.kept.push_back({piece, c->mesh, c->bounds});
      continue;
    }
    auto mesh = tessellate::mesh_shape(piece->shape, tolerance);
    if (!mesh) return std::nullopt;
    std::optional<Bounds> bounds = mesh_bounds(*mesh);
    out.kept.push_back({piece, std::make_shared<const DisplayMesh>(std::move(*mesh)), bounds});
  }

  if (out.kept.size() == 1) {
    out.mesh = out.kept[0].mesh;
  } else {
    DisplayMesh scene = *out.kept[0].mesh;
    std::uint32_t offset = static_cast<std::uint32_t>(face_count(out.kept[0].body));
    for (std::size_t i = 1; i < out.kept.size(); ++i) {
      tessellate::append_display_mesh(scene, *out.kept[i].mesh, offset);
      offset += static_cast<std::uint32_t>(face_count(out.kept[i].body));
    }
    out.mesh = std::make_shared<const DisplayMesh>(std::move(scene));
  }

  const std::uint64_t n = pieces.size();
  if (reused == 0) {
    out.stats.reuse = MeshReuse::Whole;
  } else if (reused == n) {
    out.stats.reuse = MeshReuse::Kept;
  } else {
    out.stats.reuse = MeshReuse::Partial;
    out.stats.meshed = n - reused;
    out.stats.total = n;
  }

  // Earlier pieces stay available while their bodies live, within three times this scene's size.
  std::uint64_t budget = 0;
  for (const DisplayPiece& p : out.kept) budget += p.mesh->triangles.size();
  budget *= 3;
  auto in_scene = [&](const SharedBody& body) {
    return std::any_of(out.kept.begin(), out.kept.end(), [&](const DisplayPiece& p) { return p.body == body; });
  };
  auto in_released = [&](const SharedBody& body) {
    return std::any_of(out.released.begin(), out.released.end(),
                       [&](const ReleasedPiece& p) { return p.body.lock() == body; });
  };
  std::uint64_t used = 0;
  auto offer = [&](const SharedBody& body, const SharedDisplayMesh& mesh, const std::optional<Bounds>& bounds) {
    if (!body || in_scene(body) || in_released(body)) return true;
    if (used + mesh->triangles.size() > budget) return false;
    used += mesh->triangles.size();
    out.released.push_back({body, mesh, bounds});
    return true;
  };
  bool open = true;
  for (const DisplayPiece& p : reuse.kept) {
    if (open) open = offer(p.body, p.mesh, p.bounds);
  }
  for (const ReleasedPiece& p : reuse.released) {
    if (open) open = offer(p.body.lock(), p.mesh, p.bounds);
  }
  return out;
}

SceneResult mesh_scene(const features::PartEvaluation& evaluation, const DisplayReuse& reuse) {
  SceneResult out;
  out.kept = reuse.kept;
  out.released = reuse.released;
  const SharedBody& final_shape = evaluation.snapshot;
  if (!final_shape) {
    out.stats.reuse = MeshReuse::NoMesh;
    return out;
  }
  if (reuse.scene && reuse.scene->final_shape.lock() == final_shape) {
    out.mesh = reuse.scene->mesh;
    out.stats.reuse = MeshReuse::Kept;
    return out;
  }
  if (auto pieces = split_display_pieces(evaluation)) {
    if (auto piecewise = mesh_pieces(*pieces, reuse)) return std::move(*piecewise);
  }
  out.stats.reuse = MeshReuse::Whole;
  auto mesh = tessellate::mesh_shape(final_shape->shape,
                                     tessellate::display_deflection(tessellate::shape_bounds(final_shape->shape)));
  if (mesh) {
    out.mesh = std::make_shared<const DisplayMesh>(std::move(*mesh));
  } else {
    out.failure = std::string(kernel::bridge::binding_error_text(mesh.error()));
  }
  return out;
}

bool any_solid_face(const SharedBody& body) {
  return std::any_of(body->topology.faces.begin(), body->topology.faces.end(),
                     [](const features::TopologyFace& f) { return f.solid.has_value(); });
}

double area_sum(const SharedBody& body) {
  double sum = 0;
  for (const features::TopologyFace& f : body->topology.faces) sum += f.area;
  return sum;
}

BodyMass mass_of(const kernel::adapter::MassProperties& v) {
  BodyMass m;
  m.mass = v[0];
  m.precision = v[1];
  m.centre = {v[2], v[3], v[4]};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.inertia[r][c] = v[5 + 3 * r + c];
  }
  const bool void_box = v[26] == 0 && v[27] == 0 && v[28] == 0 && v[29] == 0 && v[30] == 0 && v[31] == 0;
  if (!void_box) m.bounds = Box3{{v[26], v[27], v[28]}, {v[29], v[30], v[31]}};
  return m;
}

// Volume properties when a face belongs to a solid, else area properties.
std::optional<std::pair<BodyMass, bool>> measure_body(const SharedBody& body) {
  const bool solid = any_solid_face(body);
  auto v = solid ? kernel::adapter::mass_properties(body->shape, area_sum(body))
                 : kernel::adapter::surface_mass_properties(body->shape, area_sum(body));
  if (!v) return std::nullopt;
  return std::make_pair(mass_of(*v), solid);
}

// The whole final shape at once, with the volume fallback of the kernel.
void measure_whole(const SharedBody& final_shape, RebuildAnalysis& keep) {
  keep.bodies.clear();
  const bool solid = any_solid_face(final_shape);
  auto v = solid ? kernel::adapter::mass_properties(final_shape->shape, area_sum(final_shape))
                 : kernel::adapter::surface_mass_properties(final_shape->shape, area_sum(final_shape));
  if (v && (!solid || (*v)[0] > 0)) {
    const BodyMass whole = mass_of(*v);
    keep.totals = combine_body_masses(std::span(&whole, 1), {});
    keep.status = AnalysisStatus::Measured;
    return;
  }
  if (solid) {
    const kernel::adapter::ShapeMeasure measure = kernel::adapter::measure_volume(final_shape->shape);
    if (measure.volume > 0) {
      keep.totals = MassTotals{};
      keep.totals.mass = measure.volume;
      // The kernel's centre; the mesh fallback gives none, and the middle of the box stands in for it.
      keep.totals.centre = measure.centre.value_or(Point3{(measure.min.x + measure.max.x) / 2,
                                                         (measure.min.y + measure.max.y) / 2,
                                                         (measure.min.z + measure.max.z) / 2});
      keep.totals.bounds = Box3{measure.min, measure.max};
      keep.status = AnalysisStatus::Measured;
      return;
    }
  }
  keep.totals = MassTotals{};
  keep.status = AnalysisStatus::Unmeasured;
}

// The analysis to keep: measured body by body, reusing the previous entries of the same bodies.
RebuildAnalysis measure(const SharedBody& final_shape, const std::optional<std::vector<SharedBody>>& pieces,
                        const RebuildAnalysis& previous) {
  RebuildAnalysis keep;
  if (!final_shape) return keep;
  keep.final_shape = final_shape;
  if (previous.status != AnalysisStatus::NoBody && previous.final_shape.lock() == final_shape) {
    keep.status = previous.status;
    keep.totals = previous.totals;
    keep.bodies = previous.bodies;
    return keep;
  }
  std::vector<BodyMass> solids, surfaces;
  bool whole = !pieces.has_value();
  if (pieces) {
    for (const SharedBody& piece : *pieces) {
      std::optional<std::pair<BodyMass, bool>> measured;
      for (const BodyMassEntry& e : previous.bodies) {
        if (e.body.lock() == piece) {
          measured = std::make_pair(e.mass, e.solid);
          break;
        }
      }
      if (!measured) measured = measure_body(piece);
      if (!measured || (measured->second && !(measured->first.mass > 0))) {
        whole = true;
        break;
      }
      (measured->second ? solids : surfaces).push_back(measured->first);
      keep.bodies.push_back({piece, measured->first, measured->second});
    }
  }
  if (whole || solids.empty()) {
    measure_whole(final_shape, keep);
    return keep;
  }
  keep.totals = combine_body_masses(solids, surfaces);
  keep.status = AnalysisStatus::Measured;
  return keep;
}

// The seed for the refinement worker and the seeded pieces that go with it.
RefinerSeed make_seed(const SharedBody& final_shape, const std::optional<std::vector<SharedBody>>& pieces,
                      const RebuildRequest& request, std::vector<SharedBody>& seeded) {
  if (final_shape && final_shape == request.previous_final_shape) {
    seeded = request.reuse.seeded;
    return std::nullopt;
  }
  if (!final_shape) {
    seeded.clear();
    return std::nullopt;
  }
  const std::vector<SharedBody> fresh = pieces.value_or(std::vector<SharedBody>{});
  const std::vector<SharedBody>& before = request.reuse.seeded;
  std::size_t prefix = 0;
  while (prefix < fresh.size() && prefix < before.size() && fresh[prefix] == before[prefix]) ++prefix;
  seeded = fresh;
  if (prefix == 0) {
    auto seed = tessellate::prepare_display_mesh(final_shape->shape);
    if (!seed) return std::nullopt;
    return std::move(*seed);
  }
  tessellate::UpdateSeed update;
  for (std::size_t i = 0; i < prefix; ++i) update.kept_faces += face_count(fresh[i]);
  if (fresh.size() - prefix == 1) {
    auto refiner = tessellate::kernel_refiner(fresh[prefix]->shape);
    if (!refiner) return std::nullopt;
    update.added = std::move(*refiner);
  } else if (fresh.size() - prefix > 1) {
    kernel::bridge::CompoundHandle compound = kernel::bridge::new_compound();
    for (std::size_t i = prefix; i < fresh.size(); ++i) kernel::bridge::compound_add(compound, fresh[i]->shape);
    kernel::bridge::ShapeHandle rest = kernel::bridge::compound_to_shape(std::move(compound));
    auto refiner = tessellate::kernel_refiner(rest);
    if (!refiner) return std::nullopt;
    update.added = std::move(*refiner);
  }
  return tessellate::RefineSeed(std::move(update));
}

// The running rebuild's job card goes with it.
void end_rebuild_job(RebuildState& state) {
  state.rebuild_progress.reset();
  state.rebuild_cancel.reset();
}

void reset_after_loss(RebuildState& state) {
  end_rebuild_job(state);
  state.rebuild_receiver.reset();
  state.feature_cache = features::EvaluationCache{};
  state.last_final_shape.reset();
  state.kept_analysis = RebuildAnalysis{};
  state.display_reuse = DisplayReuse{};
}

// One request on its way to the rebuild thread, counted as live work until its rebuild has let go of
// everything it held. It writes no file: the program's end may leave it inside a kernel call.
struct QueuedRebuild {
  jobs::LiveWork live;
  RebuildRequest request;
};

// The rebuild thread's body. `ended` is declared first so that it goes last: its receiver learns that
// the thread holds nothing any more.
struct RebuildLoop {
  jobs::Sender<std::monostate> ended;
  jobs::Receiver<QueuedRebuild> requests;

  void operator()() {
    kernel::bridge::init_kernel_thread();
    for (;;) {
      std::optional<jobs::LiveWork> live;
      {
        auto next = requests.recv();
        if (!next) return;
        live.emplace(std::move(next->live));
        rebuild_worker(std::move(next->request));
      }
    }
  }
};

}  // namespace

class RebuildWorker {
 public:
  RebuildWorker(jobs::Sender<QueuedRebuild> requests, jobs::Receiver<std::monostate> ended)
      : requests_(std::move(requests)), ended_(std::move(ended)) {}
  RebuildWorker(const RebuildWorker&) = delete;
  RebuildWorker& operator=(const RebuildWorker&) = delete;
  ~RebuildWorker() {
    { jobs::Sender<QueuedRebuild> closing = std::move(requests_); }
    (void)ended_.recv();
  }

  // The request back when the thread is gone.
  std::expected<void, QueuedRebuild> send(QueuedRebuild job) { return requests_.send(std::move(job)); }

 private:
  jobs::Sender<QueuedRebuild> requests_;
  jobs::Receiver<std::monostate> ended_;
};

namespace {

std::expected<std::shared_ptr<RebuildWorker>, i18n::TextPair> start_rebuild_worker() {
  auto requests = jobs::make_channel<QueuedRebuild>();
  auto ended = jobs::make_channel<std::monostate>();
  auto started = jobs::spawn_service_thread(
      jobs::kRebuildThread, RebuildLoop{std::move(ended.sender), std::move(requests.receiver)});
  if (!started) return std::unexpected(std::move(started.error().text));
  return std::make_shared<RebuildWorker>(std::move(requests.sender), std::move(ended.receiver));
}

// Hands the request to the state's thread, starting one when there is none or it was lost; the request
// back with the reason when no thread can take it.
std::expected<void, std::pair<RebuildRequest, i18n::TextPair>> submit_rebuild(RebuildState& state,
                                                                              RebuildRequest request) {
  QueuedRebuild job{jobs::LiveWork{jobs::AtExit::MayBeLeft}, std::move(request)};
  if (state.worker) {
    auto sent = state.worker->send(std::move(job));
    if (sent) return {};
    job = std::move(sent.error());
    state.worker.reset();
  }
  auto worker = start_rebuild_worker();
  if (!worker) return std::unexpected(std::make_pair(std::move(job.request), std::move(worker.error())));
  auto sent = (*worker)->send(std::move(job));
  if (!sent) return std::unexpected(std::make_pair(std::move(sent.error().request), jobs::spawn_failed_text()));
  state.worker = std::move(*worker);
  return {};
}

}  // namespace

std::optional<std::vector<SharedBody>> split_display_pieces(const features::PartEvaluation& evaluation) {
  const SharedBody& final_shape = evaluation.snapshot;
  if (!final_shape) return std::nullopt;
  std::vector<SharedBody> candidates;
  if (!evaluation.model) {
    candidates.push_back(final_shape);
  } else {
    if (evaluation.bodies.size() > 1 && evaluation.body_face_ranges.size() == evaluation.bodies.size()) {
      for (const features::EvaluatedBody& body : evaluation.bodies) candidates.push_back(body.data);
    } else {
      candidates.push_back(evaluation.model);
    }
    if (evaluation.model != final_shape && evaluation.surfaces) candidates.push_back(evaluation.surfaces);
  }
  const std::vector<std::string>& names = final_shape->topology.names;
  const std::size_t faces = final_shape->topology.faces.size();
  std::size_t offset = 0;
  for (const SharedBody& candidate : candidates) {
    if (!candidate) return std::nullopt;
    const std::size_t n = candidate->topology.faces.size();
    if (offset + n > faces) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string* own = i < candidate->topology.names.size() ? &candidate->topology.names[i] : nullptr;
      const std::string* theirs = offset + i < names.size() ? &names[offset + i] : nullptr;
      if ((own == nullptr) != (theirs == nullptr) || (own != nullptr && *own != *theirs)) return std::nullopt;
    }
    offset += n;
  }
  if (offset != faces) return std::nullopt;
  return candidates;
}

std::vector<std::optional<doc::Color>> face_body_colors(const doc::Part& part, const features::PartEvaluation& evaluation) {
  if (part.body_colors.empty() || !evaluation.snapshot) return {};
  const std::size_t faces = evaluation.snapshot->topology.faces.size();
  std::vector<std::optional<doc::Color>> colors(faces);
  for (std::size_t b = 0; b < evaluation.bodies.size() && b < evaluation.body_face_ranges.size(); ++b) {
    for (const doc::BodyColor& entry : part.body_colors) {
      const auto* target = std::get_if<doc::color_target::Body>(&entry.target);
      if (target == nullptr || !(target->value == evaluation.bodies[b].id)) continue;
      const auto [start, end] = evaluation.body_face_ranges[b];
      for (std::uint64_t f = start; f < end && f < faces; ++f) colors[f] = entry.color;
      break;
    }
  }
  if (evaluation.surfaces) {
    const features::BodyTopology& topology = evaluation.surfaces->topology;
    const std::size_t base = topology.faces.size() > faces ? 0 : faces - topology.faces.size();
    // Keyed as the surface bodies of the tree and the dialogs are, so that a colour follows its body.
    for (const features::FaceSetKey& set :
         features::face_set_key(features::connected_face_sets(topology), topology.names, base)) {
      for (const doc::BodyColor& entry : part.body_colors) {
        const auto* target = std::get_if<doc::color_target::Surface>(&entry.target);
        if (target == nullptr || target->value != set.key) continue;
        for (std::size_t f : set.faces) {
          if (base + f < faces) colors[base + f] = entry.color;
        }
        break;
      }
    }
  }
  return colors;
}

std::optional<std::vector<FaceColor>> face_display_colors(const doc::Part& part,
                                                          const features::PartEvaluation& evaluation) {
  const std::vector<features::CosmeticThread> threads = features::cosmetic_threads(part, evaluation);
  if ((part.body_colors.empty() && threads.empty() && part.appearances.empty()) || !evaluation.snapshot)
    return std::nullopt;
  const std::vector<std::string>& names = evaluation.snapshot->topology.names;
  const std::size_t faces = evaluation.snapshot->topology.faces.size();
  std::vector<FaceColor> colors = face_body_colors(part, evaluation);
  colors.resize(faces);
  // A body or a face given an appearance of its own wears its colour in every display, as the render
  // shows it: the body's over its body colour, the face's over its body's.
  for (const doc::AppearanceOverride& o : part.appearances)
    if (const auto* body = std::get_if<doc::appearance_target::Body>(&o.target))
      for (std::size_t b = 0; b < evaluation.bodies.size() && b < evaluation.body_face_ranges.size(); ++b) {
        if (!(evaluation.bodies[b].id == body->value)) continue;
        const auto [start, end] = evaluation.body_face_ranges[b];
        for (std::uint64_t f = start; f < end && f < faces; ++f) colors[f] = o.appearance.color;
      }
  for (const doc::AppearanceOverride& o : part.appearances)
    if (const auto* face = std::get_if<doc::appearance_target::Face>(&o.target))
      if (const auto f = features::find_face(evaluation.snapshot->topology, face->value); f && *f < faces)
        colors[*f] = o.appearance.color;
  // A face carrying a cosmetic thread shows the thread colour over any other rule.
  for (const features::CosmeticThread& thread : threads) {
    for (std::size_t f = 0; f < faces && f < names.size(); ++f) {
      if (names[f] == thread.face) colors[f] = kCosmeticThreadColor;
    }
  }
  return colors;
}

std::optional<std::vector<LinearColor>> face_display_colors_linear(const doc::Part& part,
                                                                   const features::PartEvaluation& evaluation) {
  const std::optional<std::vector<FaceColor>> colors = face_display_colors(part, evaluation);
  if (!colors) return std::nullopt;
  auto linear = [](const doc::Color& c) {
    return LinearColor{srgb_to_linear(c[0]), srgb_to_linear(c[1]), srgb_to_linear(c[2]), 1.0f};
  };
  const LinearColor base = part.color ? linear(*part.color) : LinearColor{0, 0, 0, 0};
  std::vector<LinearColor> out;
  out.reserve(colors->size());
  for (const auto& c : *colors) out.push_back(c ? linear(*c) : base);
  return out;
}

void rebuild_worker(RebuildRequest request) {
  jobs::JobProgressHandle progress = request.progress;
  RebuildStats stats;

  // Evaluation, feature by feature.
  auto start = Clock::now();
  FeatureProgress feature_progress(stats.timings, progress.get());
  features::PartEvaluation evaluation;
  {
    std::optional<kernel::adapter::ProgressHookScope> stored_solids;
    if (progress) stored_solids.emplace(stored_solid_progress(*progress));
    const features::EvaluationStopScope stop(request.cancel.get());
    evaluation = features::evaluate_part(request.cache, request.part,
                                         [&](std::size_t i, std::size_t n, std::string_view name) {
                                           feature_progress(i, n, name);
                                         });
  }
  feature_progress.finish();
  stats.evaluation = elapsed(start, Clock::now());

  // Display mesh.
  start = Clock::now();
  if (progress) jobs::report_job_progress(*progress, std::string(i18n::ui("Maillage pour l'affichage", "Meshing for display")), std::nullopt);
  const std::optional<std::vector<LinearColor>> face_colors = face_display_colors_linear(request.part, evaluation);
  SceneResult scene = mesh_scene(evaluation, request.reuse);
  stats.reuse = scene.stats.reuse;
  stats.meshed = scene.stats.meshed;
  stats.total = scene.stats.total;
  const SharedBody final_shape = evaluation.snapshot;
  DisplayReuse reuse;
  reuse.kept = std::move(scene.kept);
  reuse.released = std::move(scene.released);
  if (scene.mesh && final_shape) reuse.scene = SceneReuse{final_shape, *scene.mesh};
  SceneOutcome outcome = scene_outcome::NoScene{};
  if (scene.mesh) {
    DisplayMesh coloured = **scene.mesh;
    apply_display_colors(coloured,
                         face_colors ? std::optional<std::span<const LinearColor>>(*face_colors) : std::nullopt,
                         request.part_colour);
    outcome = scene_outcome::Meshed{std::move(coloured)};
  } else if (scene.failure) {
    outcome = scene_outcome::MeshFailed{std::move(*scene.failure)};
  }
  stats.mesh = elapsed(start, Clock::now());

  // The tool solid of the extrusion being edited, meshed alone; a failure shows no preview.
  SharedDisplayMesh preview;
  if (request.preview) {
    start = Clock::now();
    if (auto tool = features::extrude_preview(request.part, request.edited_feature, evaluation)) {
      auto mesh = tessellate::mesh_shape(tool->shape, tessellate::display_deflection(tessellate::shape_bounds(tool->shape)));
      if (mesh) preview = std::make_shared<const DisplayMesh>(std::move(*mesh));
    }
    stats.preview = elapsed(start, Clock::now());
  }

  const std::optional<std::vector<SharedBody>> pieces = split_display_pieces(evaluation);
  (void)request.sender.send(RebuildEvaluated{stats, std::move(evaluation), std::move(outcome), std::move(preview)});
  // The window sleeps until input or a repaint request: wake it for the new mesh.
  jobs::request_repaint();

  // Mass properties.
  start = Clock::now();
  RebuildAnalysis keep = measure(final_shape, pieces, request.previous_analysis);
  stats.mass = elapsed(start, Clock::now());

  // Refiner seed.
  start = Clock::now();
  RebuildAnalysis display;
  display.status = keep.status;
  display.totals = keep.totals;
  display.seed = make_seed(final_shape, pieces, request, reuse.seeded);
  display.seed_pieces = reuse.seeded;
  stats.seed = elapsed(start, Clock::now());

  (void)request.sender.send(RebuildFinished{std::move(display), std::move(keep), std::move(request.cache),
                                            std::move(reuse), stats});
  jobs::request_repaint();
}

std::expected<bool, i18n::TextPair> launch_rebuild(RebuildState& state, doc::Part part,
                                                   std::optional<SrgbColor> part_colour,
                                                   jobs::JobProgressHandle progress, bool preview,
                                                   doc::FeatureId edited_feature) {
  if (!state.feature_cache) {
    state.rebuild_again = true;
    return false;  // the part copy and the progress handle go with this frame
  }
  features::EvaluationCache cache = std::move(*state.feature_cache);
  state.feature_cache.reset();
  const bool clear = state.clear_feature_cache;
  if (clear) cache.entries.clear();
  auto channel = jobs::make_channel<RebuildMessage>();
  jobs::JobProgressHandle shown = progress;
  jobs::CancelFlag cancel = jobs::new_cancel_flag();
  RebuildRequest request{std::move(channel.sender), std::move(state.kept_analysis), std::move(cache),
                         std::move(part), std::move(state.display_reuse), part_colour, preview, edited_feature,
                         std::move(progress), state.last_final_shape, cancel};
  state.kept_analysis = RebuildAnalysis{};
  state.display_reuse = DisplayReuse{};
  auto submitted = submit_rebuild(state, std::move(request));
  if (!submitted) {
    // Put back what the request took, so the part state is as it was and no unsaved work is lost.
    RebuildRequest& back = submitted.error().first;
    state.kept_analysis = std::move(back.previous_analysis);
    state.display_reuse = std::move(back.reuse);
    state.feature_cache = std::move(back.cache);
    return std::unexpected(std::move(submitted.error().second));
  }
  state.clear_feature_cache = false;
  state.rebuild_receiver = std::move(channel.receiver);
  state.evaluated_received = false;
  state.rebuild_progress = std::move(shown);
  state.rebuild_cancel = std::move(cancel);
  state.rebuild_started = std::chrono::steady_clock::now();
  return true;
}

i18n::TextPair rebuild_failed_text() {
  return {"La reconstruction a echoue (erreur interne du noyau)", "Rebuild failed (internal kernel error)"};
}

RebuildUpdate rebuild_status_text(RebuildState& state, std::expected<RebuildMessage, jobs::RecvError> received) {
  if (!received) {
    if (received.error() == jobs::RecvError::Empty) return rebuild_update::NoUpdate{};
    const bool shown = state.evaluated_received;
    reset_after_loss(state);
    if (shown) {
      // The model is on screen but its mass properties never came: say so, and show none.
      log_operation(i18n::ui("Calcul", "Computation"),
                    i18n::ui("La reconstruction s'est arretee avant les proprietes de masse",
                             "The rebuild stopped before the mass properties"));
      RebuildAnalysis unmeasured;
      unmeasured.status = AnalysisStatus::Unmeasured;
      return rebuild_update::AnalysisReady{std::move(unmeasured)};
    }
    return rebuild_update::Failure{rebuild_failed_text()};
  }
  if (auto* evaluated = std::get_if<RebuildEvaluated>(&*received)) {
    state.evaluated_received = true;
    state.last_final_shape = evaluated->evaluation.snapshot;
    return rebuild_update::EvaluatedReady{std::move(*evaluated)};
  }
  auto& finished = std::get<RebuildFinished>(*received);
  log_operation(i18n::ui("Calcul", "Computation"), rebuild_status_line(finished.stats));
  state.last_stats = finished.stats;
  end_rebuild_job(state);
  state.rebuild_receiver.reset();
  state.feature_cache = std::move(finished.cache);
  state.kept_analysis = std::move(finished.keep);
  state.display_reuse = std::move(finished.reuse);
  return rebuild_update::AnalysisReady{std::move(finished.display)};
}

std::vector<RebuildUpdate> receive_rebuild(RebuildState& state, bool wait) {
  std::vector<RebuildUpdate> updates;
  while (state.rebuild_receiver) {
    auto received = wait ? state.rebuild_receiver->recv() : state.rebuild_receiver->try_recv();
    if (!received && received.error() == jobs::RecvError::Empty) break;
    RebuildUpdate update = rebuild_status_text(state, std::move(received));
    if (!std::holds_alternative<rebuild_update::NoUpdate>(update)) updates.push_back(std::move(update));
  }
  return updates;
}

}  // namespace vx::app
