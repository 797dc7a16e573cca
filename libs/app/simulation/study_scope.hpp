#pragma once
// The study scope: the bodies a simulation study covers, each with its global face range. The position
// of a body in the scope is the body index of the meshes, snapshots, results, report rows and VTU cells.
// Also the conversions between global face indices and stored face references. UI thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::features {
struct BodyData;
struct PartEvaluation;
}  // namespace vx::features
namespace vx::doc {
struct Part;
}

namespace vx::app {

struct AppState;

struct ScopeBody {
  std::optional<std::uint64_t> ordinal;             // assembly studies: position in its part's body list
  std::optional<std::array<double, 12>> placement;  // assembly studies: row-major [R | t]; none: identity
  doc::ComponentPath path;                          // empty in part studies
  std::string name;
  std::shared_ptr<const features::BodyData> shared;  // part studies: the evaluated body's record
  doc::BodyId body;
  std::uint64_t face_start = 0;  // the global faces [face_start, face_end)
  std::uint64_t face_end = 0;
  std::uint64_t face_offset = 0;  // assembly studies: the first global face of the component
};

// Immutable once built; every holder keeps its own reference, so a list handed out outlives the cache.
using StudyScope = std::shared_ptr<const std::vector<ScopeBody>>;

// The last scope built and the key it was built for.
struct ScopeCache {
  std::vector<std::uint64_t> key;
  StudyScope scope;
  std::shared_ptr<const features::PartEvaluation> evaluation;  // kept alive while its address is in `key`
  std::vector<std::shared_ptr<const features::BodyData>> assembly_naming;  // likewise, in the assembly
};

// The study being edited: the active assembly's in the assembly workspace (when that index is valid),
// else the active part's.
doc::Simulation& active_study(AppState& app);
const doc::Simulation& active_study(const AppState& app);

// The evaluated bodies paired in order with the evaluation's face ranges; empty without an evaluation.
StudyScope part_study_scope(const doc::Part& part, const features::PartEvaluation* evaluation);

// The cached scope while the key is unchanged, else a fresh one that replaces the cache. An assembly
// study covers every body of every placed component with faces in the assembly's face list, placed.
StudyScope current_study_scope(const AppState& app, ScopeCache& cache);

// The face at a global index (of the latest evaluation, or of the assembly's face list), and back (the
// face bearing the name whose centre lies nearest the hint, the earlier one on a tie; in an assembly,
// within the component of the face's path). None without an evaluation.
std::optional<doc::SimFace> sim_face_at(const AppState& app, std::uint64_t global);
std::optional<std::uint64_t> global_face_index(const AppState& app, const doc::SimFace& face);

// The mesh and result views number faces body after body without gaps; one segment per scope body.
struct FaceSegment {
  std::uint32_t counted = 0;  // faces of the bodies before this one
  std::uint32_t face_start = 0;
};
std::vector<FaceSegment> face_segments(std::span<const ScopeBody> scope);
// The largest face end of the scope, 0 for an empty scope: the answer when no segment applies.
std::uint32_t scope_face_end(std::span<const ScopeBody> scope);
// index + face_start - counted of the last segment whose count is not above the index; `fallback`
// when none qualifies.
std::uint32_t remap_face_index(std::span<const FaceSegment> segments, std::uint32_t fallback, std::uint32_t index);

}  // namespace vx::app
