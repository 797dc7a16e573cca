#include "app/simulation/study_scope.hpp"

#include <algorithm>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {

namespace {

bool assembly_study(const AppState& app) {
  return app.edit_mode == EditMode::Assembly && app.active_assembly < app.document->assemblies.size();
}

const features::BodyTopology* part_naming(const AppState& app) {
  if (app.edit_mode == EditMode::Assembly || !app.evaluation || !app.evaluation->snapshot) return nullptr;
  return &app.evaluation->snapshot->topology;
}

std::uint64_t identity(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

doc::Simulation& active_study(AppState& app) {
  if (assembly_study(app)) return app.document->assemblies[app.active_assembly].simulation;
  return app.document->parts[active_part(app)].simulation;
}

const doc::Simulation& active_study(const AppState& app) {
  if (assembly_study(app)) return app.document->assemblies[app.active_assembly].simulation;
  return app.document->parts[active_part(app)].simulation;
}

StudyScope part_study_scope(const doc::Part& part, const features::PartEvaluation* evaluation) {
  auto scope = std::make_shared<std::vector<ScopeBody>>();
  if (!evaluation) return scope;
  const std::size_t n = std::min(evaluation->bodies.size(), evaluation->body_face_ranges.size());
  scope->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const features::EvaluatedBody& body = evaluation->bodies[i];
    ScopeBody entry;
    entry.name = doc::body_display_name(part, body.id, body.name);
    entry.shared = body.data;
    entry.body = body.id;
    entry.face_start = evaluation->body_face_ranges[i].first;
    entry.face_end = evaluation->body_face_ranges[i].second;
    scope->push_back(std::move(entry));
  }
  return scope;
}

std::vector<std::uint64_t> study_scope_key(const AppState& app) {
  // The document key and part index keep two documents (or parts) at the same revision apart. Records
  // are compared by address only while the cache holds them, so no address in a cached key can have been
  // reused; the stored-evaluation counter marks every evaluation the rebuild delivers.
  std::vector<std::uint64_t> key{app.journal->revision, app.document_key, active_part(app)};
  if (assembly_study(app)) {
    key.push_back(app.active_assembly + 1);
    return key;
  }
  key.push_back(0);
  if (app.edit_mode == EditMode::Assembly || !app.evaluation) return key;
  key.push_back(app.evaluations_stored);
  key.push_back(identity(app.evaluation.get()));
  for (const features::EvaluatedBody& body : app.evaluation->bodies) key.push_back(identity(body.data.get()));
  for (const auto& [start, end] : app.evaluation->body_face_ranges) {
    key.push_back(start);
    key.push_back(end);
  }
  return key;
}

StudyScope current_study_scope(const AppState& app, ScopeCache& cache) {
  std::vector<std::uint64_t> key = study_scope_key(app);
  if (cache.scope && cache.key == key) return cache.scope;
  if (app.edit_mode == EditMode::Assembly) {
    cache.scope = std::make_shared<const std::vector<ScopeBody>>();
  } else {
    cache.scope = part_study_scope(app.document->parts[active_part(app)], app.evaluation.get());
  }
  // Held with the key, so that no address in it can be reused while it is cached.
  cache.evaluation = app.edit_mode == EditMode::Assembly ? nullptr : app.evaluation;
  cache.key = std::move(key);
  return cache.scope;
}

std::optional<doc::SimFace> sim_face_at(const AppState& app, std::uint64_t global) {
  const features::BodyTopology* naming = part_naming(app);
  if (!naming) return std::nullopt;
  std::optional<doc::FaceRef> face = features::face_ref_of(*naming, global);
  if (!face) return std::nullopt;
  return doc::SimFace{{}, std::move(*face)};
}

std::optional<std::uint64_t> global_face_index(const AppState& app, const doc::SimFace& face) {
  const features::BodyTopology* naming = part_naming(app);
  if (!naming || !face.path.empty()) return std::nullopt;
  const auto first = std::ranges::find(naming->names, face.face.name);
  if (first == naming->names.end()) return std::nullopt;
  return features::nearest_face_with_name(*naming, static_cast<std::size_t>(first - naming->names.begin()), face.face);
}

std::vector<FaceSegment> face_segments(std::span<const ScopeBody> scope) {
  std::vector<FaceSegment> segments;
  segments.reserve(scope.size());
  std::uint32_t counted = 0;
  for (const ScopeBody& body : scope) {
    segments.push_back({counted, static_cast<std::uint32_t>(body.face_start)});
    if (body.face_end > body.face_start) counted += static_cast<std::uint32_t>(body.face_end - body.face_start);
  }
  return segments;
}

std::uint32_t scope_face_end(std::span<const ScopeBody> scope) {
  std::uint64_t end = 0;
  for (const ScopeBody& body : scope) end = std::max(end, body.face_end);
  return static_cast<std::uint32_t>(end);
}

std::uint32_t remap_face_index(std::span<const FaceSegment> segments, std::uint32_t fallback, std::uint32_t index) {
  const FaceSegment* found = nullptr;
  for (const FaceSegment& segment : segments)
    if (segment.counted <= index) found = &segment;
  if (!found) return fallback;
  return index + found->face_start - found->counted;
}

}  // namespace vx::app
