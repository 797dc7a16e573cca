/*
 * Works out which bodies the active study covers and converts between global face indices, stored
 * face references and the gapless numbering of the mesh and result views. The edit mode picks the
 * source: the components of the active assembly, or the evaluated bodies of the active part.
 * current_study_scope puts a key together from revisions, counters and record addresses, and
 * rebuilds the list when that key differs from the cached one. The cache also holds the records
 * whose addresses are in the key, so key and records must be replaced together. face_segments
 * prepares the table that remap_face_index searches.
 */
#include "app/simulation/study_scope.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/document/in_place_edges.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// False in the assembly workspace too when the active index is out of range. active_study then
// falls back to the part's study, while current_study_scope gives an empty list.
bool assembly_study(const AppState& app) {
  return app.edit_mode == EditMode::Assembly && app.active_assembly < app.document->assemblies.size();
}

// The pointer is borrowed from the evaluation's snapshot and is valid only while that snapshot
// lives. In the assembly workspace it is null, so face lookups there never use the part's
// numbering by mistake.
const features::BodyTopology* part_naming(const AppState& app) {
  if (app.edit_mode == EditMode::Assembly || !app.evaluation || !app.evaluation->snapshot) return nullptr;
  return &app.evaluation->snapshot->topology;
}

std::uint64_t identity(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }


std::array<double, 12> placement_of(const SceneInstance& instance) {
  auto [x, y, z, w] = instance.rotation;
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  // The matrix below is a rotation only for a unit quaternion. An all-zero one is left as it is
  // and gives the identity rotation. Example: (0, 0, 1, 1) becomes (0, 0, 0.707, 0.707), whose
  // first two rows are 0 -1 0 and 1 0 0, a quarter turn about z.
  if (length > 0) {
    x /= length;
    y /= length;
    z /= length;
    w /= length;
  }
  const auto& t = instance.translation;
  return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),     t[0],
          2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),     t[1],
          2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y), t[2]};
}

// The faces [first, end) of every evaluated body of a part, in the part's own numbering.
std::vector<std::pair<std::uint64_t, std::uint64_t>> body_face_ranges(const features::BodyList& bodies) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t first = 0;
  for (const features::EvaluatedBody& body : bodies) {
    // A body without data gets an empty range instead of being skipped, so ranges[n] still belongs
    // to bodies[n]. Bodies of 6 faces, no data and 4 faces give [0, 6), [6, 6) and [6, 10).
    const std::uint64_t count = body.data ? body.data->topology.names.size() : 0;
    ranges.emplace_back(first, first + count);
    first += count;
  }
  return ranges;
}

StudyScope assembly_study_scope(const AppState& app) {
  auto scope = std::make_shared<std::vector<ScopeBody>>();
  const AssemblyState& assembly = *app.assembly;
  const std::vector<SceneInstance>& instances = assembly.instances;
  std::vector<std::optional<std::uint64_t>> offsets(instances.size());
  const auto& faces = assembly.scene.face_map;
  for (std::size_t g = 0; g < faces.size(); ++g) {
    const auto [component, face] = faces[g];
    // The entry for a component's face 0 marks where its faces start in the global list. Adding
    // part face numbers to that offset relies on the component's faces following one another there
    // in part order.
    if (face == 0 && component < instances.size() && !offsets[component]) offsets[component] = g;
  }
  const doc::Document& document = *app.document;
  ComponentPathNamer namer(document.assemblies);
  for (std::size_t c = 0; c < instances.size(); ++c) {
    // A component with no face 0 in the list has no global faces to refer to and is left out.
    if (!offsets[c]) continue;
    const SceneInstance& instance = instances[c];
    const std::size_t part = instance.part;
    if (part >= assembly.part_topologies.size() || !assembly.part_topologies[part] || part >= assembly.part_bodies.size())
      continue;
    const features::BodyList& bodies = assembly.part_bodies[part];
    const auto ranges = body_face_ranges(bodies);
    const std::string path_text = namer.text(app.active_assembly, instance.path);
    for (std::size_t n = 0; n < bodies.size(); ++n) {
      ScopeBody entry;
      entry.ordinal = n;
      entry.placement = placement_of(instance);
      entry.path = instance.path;
      if (bodies.size() <= 1) {
        entry.name = path_text;
      } else {
        std::string fallback = fmt::format("{}{}", i18n::ui("Corps", "Body"), n + 1);
        const std::string body = part < document.parts.size()
                                     ? doc::body_display_name(document.parts[part], bodies[n].id, fallback)
                                     : fallback;
        entry.name = path_text + " / " + body;
      }
      // Each body of a component carries the naming of the whole part, not its own record. A face
      // found in it is numbered within the part, so it must be added to face_offset, not to
      // face_start.
      entry.shared = assembly.part_topologies[part];
      entry.body = bodies[n].id;
      // With the component's face 0 at global index 10, a second body with part range [6, 10)
      // covers the global faces [16, 20), and its face_offset stays 10.
      entry.face_start = *offsets[c] + ranges[n].first;
      entry.face_end = *offsets[c] + ranges[n].second;
      entry.face_offset = *offsets[c];
      scope->push_back(std::move(entry));
    }
  }
  return scope;
}

}  // namespace

// The reference leads straight into the document: a write through it takes effect at once and
// records no undo step.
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
  // The shorter list limits the pairing, so a body without a face range, or a range without a
  // body, is dropped.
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

namespace {
// The fourth number separates the two kinds of study: the assembly index plus one, or 0 for none,
// so assembly 0 cannot be taken for a part study.
void write_study_scope_key(const AppState& app, std::vector<std::uint64_t>& key) {
  // The document key and part index keep two documents (or parts) at the same revision apart. Records
  // are compared by address only while the cache holds them, so no address in a cached key can have been
  // reused; the stored-evaluation counter marks every evaluation the rebuild delivers.
  key.assign({app.journal->revision, app.document_key, active_part(app)});
  if (assembly_study(app)) {
    const AssemblyState& assembly = *app.assembly;
    key.push_back(app.active_assembly + 1);
    // The scene's update count marks every new face list and component list.
    key.push_back(assembly.scene_updates);
    key.push_back(assembly.scene.face_map.size());
    key.push_back(assembly.instances.size());
    for (const features::SharedBody& naming : assembly.part_topologies) key.push_back(identity(naming.get()));
    for (const features::BodyList& bodies : assembly.part_bodies)
      for (const features::EvaluatedBody& body : bodies) key.push_back(identity(body.data.get()));
    return;
  }
  key.push_back(0);
  // The key ends here both for an assembly workspace without a valid assembly and for a part
  // without an evaluation. They may share a key because both give an empty scope.
  if (app.edit_mode == EditMode::Assembly || !app.evaluation) return;
  key.push_back(app.evaluations_stored);
  key.push_back(identity(app.evaluation.get()));
  for (const features::EvaluatedBody& body : app.evaluation->bodies) key.push_back(identity(body.data.get()));
  for (const auto& [start, end] : app.evaluation->body_face_ranges) {
    key.push_back(start);
    key.push_back(end);
  }
}
}  // namespace

StudyScope current_study_scope(const AppState& app, ScopeCache& cache) {
  // Built in a buffer kept from call to call (swapped with the cached key on a change): a frame that
  // finds the scope unchanged allocates nothing.
  thread_local std::vector<std::uint64_t> key;
  write_study_scope_key(app, key);
  // The scope is tested as well because a new cache holds none yet.
  if (cache.scope && cache.key == key) return cache.scope;
  if (assembly_study(app)) {
    cache.scope = assembly_study_scope(app);
  } else if (app.edit_mode == EditMode::Assembly) {
    // An empty list, not a null pointer, so callers can dereference the scope without a test.
    cache.scope = std::make_shared<const std::vector<ScopeBody>>();
  } else {
    cache.scope = part_study_scope(app.document->parts[active_part(app)], app.evaluation.get());
  }
  // Held with the key, so that no address in it can be reused while it is cached.
  cache.evaluation = app.edit_mode == EditMode::Assembly ? nullptr : app.evaluation;
  cache.assembly_naming.clear();
  if (app.edit_mode == EditMode::Assembly) {
    for (const features::SharedBody& naming : app.assembly->part_topologies) cache.assembly_naming.push_back(naming);
    for (const features::BodyList& bodies : app.assembly->part_bodies)
      for (const features::EvaluatedBody& body : bodies) cache.assembly_naming.push_back(body.data);
  }
  // The old key moves into the buffer, where the next call overwrites it but reuses its memory.
  cache.key.swap(key);
  return cache.scope;
}

std::optional<doc::SimFace> sim_face_at(const AppState& app, std::uint64_t global) {
  if (assembly_study(app)) {
    const AssemblyState& assembly = *app.assembly;
    // An index past the end of the face list, as one kept from a larger scene may be, yields no
    // face.
    if (global >= assembly.scene.face_map.size()) return std::nullopt;
    const auto [component, face] = assembly.scene.face_map[global];
    if (component >= assembly.instances.size()) return std::nullopt;
    const SceneInstance& instance = assembly.instances[component];
    if (instance.part >= assembly.part_topologies.size() || !assembly.part_topologies[instance.part]) return std::nullopt;
    std::optional<doc::FaceRef> ref = features::face_ref_of(assembly.part_topologies[instance.part]->topology, face);
    if (!ref) return std::nullopt;
    // The instance's path is stored with the face, since two components of the same part have the
    // same face references.
    return doc::SimFace{instance.path, std::move(*ref)};
  }
  const features::BodyTopology* naming = part_naming(app);
  if (!naming) return std::nullopt;
  std::optional<doc::FaceRef> face = features::face_ref_of(*naming, global);
  if (!face) return std::nullopt;
  return doc::SimFace{{}, std::move(*face)};
}

std::optional<std::uint64_t> global_face_index(const AppState& app, const doc::SimFace& face) {
  if (assembly_study(app)) {
    const StudyScope scope = assembly_study_scope(app);
    // The first body with the path is enough even when the component has several, because they
    // share one naming and one face_offset. Part face 7 of a component starting at 10 gives 17,
    // whichever body holds it.
    const auto body = std::ranges::find_if(*scope, [&](const ScopeBody& b) { return b.path == face.path; });
    if (body == scope->end() || !body->shared) return std::nullopt;
    const auto found = features::find_face(body->shared->topology, face.face);
    if (!found) return std::nullopt;
    return body->face_offset + *found;
  }
  const features::BodyTopology* naming = part_naming(app);
  // A face with a component path belongs to an assembly and has no index in a part study.
  if (!naming || !face.path.empty()) return std::nullopt;
  const auto found = features::find_face(*naming, face.face);
  if (!found) return std::nullopt;
  return *found;
}

std::vector<FaceSegment> face_segments(std::span<const ScopeBody> scope) {
  std::vector<FaceSegment> segments;
  segments.reserve(scope.size());
  std::uint32_t counted = 0;
  for (const ScopeBody& body : scope) {
    segments.push_back({counted, static_cast<std::uint32_t>(body.face_start)});
    // A body with no faces still gets its segment but does not advance the count. Bodies at [0, 6)
    // and [8, 12) give the segments {0, 0} and {6, 8}.
    if (body.face_end > body.face_start) counted += static_cast<std::uint32_t>(body.face_end - body.face_start);
  }
  return segments;
}

std::uint32_t scope_face_end(std::span<const ScopeBody> scope) {
  std::uint64_t end = 0;
  // The maximum is taken over the whole scope, so the result does not depend on the order of the
  // bodies.
  for (const ScopeBody& body : scope) end = std::max(end, body.face_end);
  return static_cast<std::uint32_t>(end);
}

std::uint32_t remap_face_index(std::span<const FaceSegment> segments, std::uint32_t fallback, std::uint32_t index) {
  const FaceSegment* found = nullptr;
  for (const FaceSegment& segment : segments)
    if (segment.counted <= index) found = &segment;
  // Since the first segment from face_segments counts 0, the fallback applies to its tables only
  // when they are empty.
  if (!found) return fallback;
  // With the segments {0, 0} and {6, 8}, index 7 falls in the second and gives 7 + 8 - 6 = 9. An
  // index beyond the last body is not clamped.
  return index + found->face_start - found->counted;
}

}  // namespace vx::app
