#pragma once
// One rebuild per part, off the UI thread. `launch_rebuild` moves a resolved copy of the part, the
// feature cache and what the last rebuild left for reuse into a request for the part state's rebuild
// thread, which waits for requests between rebuilds; the worker evaluates, meshes for display and sends
// `Evaluated`, then measures and prepares the refiner seed and sends `Finished`. A request made while a rebuild runs only raises `rebuild_again`: any number of edits
// during a rebuild cost one more rebuild. Reuse is by identity of the evaluated bodies.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/rebuild/display_colors.hpp"
#include "app/rebuild/mass_totals.hpp"
#include "app/rebuild/rebuild_stats.hpp"
#include "app/rebuild/refinement.hpp"
#include "doc-model/records/part_records.hpp"
#include "features/evaluate.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

using features::SharedBody;
using WeakBody = std::weak_ptr<const features::BodyData>;
using tessellate::Bounds;

// One display piece of the last scene: a body and its mesh, at the scene's tolerance.
struct DisplayPiece {
  SharedBody body;
  tessellate::SharedDisplayMesh mesh;
  std::optional<Bounds> bounds;
};

// A piece of an earlier scene, kept only while something else keeps its body alive.
struct ReleasedPiece {
  WeakBody body;
  tessellate::SharedDisplayMesh mesh;
  std::optional<Bounds> bounds;
};

struct SceneReuse {
  WeakBody final_shape;
  tessellate::SharedDisplayMesh mesh;  // uncoloured
};

struct DisplayReuse {
  std::vector<DisplayPiece> kept;
  std::vector<ReleasedPiece> released;
  std::vector<SharedBody> seeded;  // the pieces of the last refiner seed
  std::optional<SceneReuse> scene;
};

enum class AnalysisStatus : std::uint8_t { Unmeasured = 0, Measured = 1, NoBody = 2 };

struct BodyMassEntry {
  WeakBody body;
  BodyMass mass;
  bool solid = true;  // measured by volume; else by area
};

struct RebuildAnalysis {
  AnalysisStatus status = AnalysisStatus::NoBody;
  MassTotals totals;
  // In the analysis kept for the next rebuild:
  WeakBody final_shape;
  std::vector<BodyMassEntry> bodies;
  // In the analysis for display:
  RefinerSeed seed;
  std::vector<SharedBody> seed_pieces;
};

namespace scene_outcome {
struct Meshed {
  tessellate::DisplayMesh mesh;  // coloured
};
struct MeshFailed {
  std::string text;
};
struct NoScene {};
}  // namespace scene_outcome
using SceneOutcome = std::variant<scene_outcome::Meshed, scene_outcome::MeshFailed, scene_outcome::NoScene>;

struct RebuildEvaluated {
  RebuildStats stats;  // mass and seed durations still zero
  features::PartEvaluation evaluation;
  SceneOutcome scene;
  tessellate::SharedDisplayMesh preview;
};

struct RebuildFinished {
  RebuildAnalysis display;
  RebuildAnalysis keep;
  features::EvaluationCache cache;
  DisplayReuse reuse;
  RebuildStats stats;
};

using RebuildMessage = std::variant<RebuildEvaluated, RebuildFinished>;

struct RebuildRequest {
  jobs::Sender<RebuildMessage> sender;
  RebuildAnalysis previous_analysis;
  features::EvaluationCache cache;
  doc::Part part;  // parameters evaluated, bindings written
  DisplayReuse reuse;
  std::optional<SrgbColor> part_colour;
  bool preview = false;
  doc::FeatureId edited_feature{};
  jobs::JobProgressHandle progress;
  SharedBody previous_final_shape;
  // Set by the window's Stop: the features not evaluated yet are left for the next rebuild.
  jobs::CancelFlag cancel;
};

// The thread that runs the rebuilds of the part states holding it, started by the first one. When the
// last holder lets it go, its channel closes and the holder waits until the thread has ended its
// rebuild and let go of everything, so none is left in the kernel after its owners.
class RebuildWorker;

// The rebuild fields of a part state. Idle: the cache is present and there is no receiver.
struct RebuildState {
  std::shared_ptr<RebuildWorker> worker;
  RebuildAnalysis kept_analysis;
  std::optional<jobs::Receiver<RebuildMessage>> rebuild_receiver;
  RebuildStats last_stats;
  DisplayReuse display_reuse;
  std::optional<features::EvaluationCache> feature_cache = features::EvaluationCache{};
  SharedBody last_final_shape;
  bool evaluated_received = false;
  bool rebuild_again = false;
  bool clear_feature_cache = false;
  // The running rebuild's progress, its Stop and when it started (for the window's job card).
  jobs::JobProgressHandle rebuild_progress;
  jobs::CancelFlag rebuild_cancel;
  std::chrono::steady_clock::time_point rebuild_started{};

  bool running() const { return !feature_cache.has_value(); }
};

// True when a rebuild started; false when one runs already (`rebuild_again` is then set). When the
// rebuild thread is not there yet (or was lost) and cannot start, the state is as it was and the error
// says so.
std::expected<bool, i18n::TextPair> launch_rebuild(RebuildState& state, doc::Part part,
                                                   std::optional<SrgbColor> part_colour,
                                                   jobs::JobProgressHandle progress, bool preview,
                                                   doc::FeatureId edited_feature);

// One rebuild on the rebuild thread, set up for the kernel already: two messages, in order, whether or
// not anybody receives them.
void rebuild_worker(RebuildRequest request);

namespace rebuild_update {
struct EvaluatedReady {
  RebuildEvaluated evaluated;
};
struct AnalysisReady {
  RebuildAnalysis analysis;
};
struct NoUpdate {};
struct Failure {
  i18n::TextPair text;
};
}  // namespace rebuild_update
using RebuildUpdate = std::variant<rebuild_update::EvaluatedReady, rebuild_update::AnalysisReady,
                                   rebuild_update::NoUpdate, rebuild_update::Failure>;

// "La reconstruction a echoue (erreur interne du noyau)" / "Rebuild failed (internal kernel error)".
i18n::TextPair rebuild_failed_text();

// Applies one received message, or the news that the worker is gone, to the state; on `Finished`
// writes the timing line to the operation log under "Calcul" / "Computation".
RebuildUpdate rebuild_status_text(RebuildState& state, std::expected<RebuildMessage, jobs::RecvError> received);

// Takes what the running rebuild sent: without waiting, or, with `wait`, until it has ended.
std::vector<RebuildUpdate> receive_rebuild(RebuildState& state, bool wait);

// The shared bodies whose meshes make up the scene, their faces in order exactly the final shape's;
// none when the final shape does not split so.
std::optional<std::vector<SharedBody>> split_display_pieces(const features::PartEvaluation& evaluation);

// The body and surface colours of the part spread over the evaluated faces, sRGB; none where a face has
// none. Empty without colours or a snapshot.
std::vector<std::optional<doc::Color>> face_body_colors(const doc::Part& part, const features::PartEvaluation& evaluation);

// One face's colour, sRGB; none where no rule applies.
using FaceColor = std::optional<doc::Color>;
inline constexpr doc::Color kCosmeticThreadColor{0.86f, 0.62f, 0.18f};

// The per-face colours of the final shape: the body and surface colours, the colour of each face's own
// appearance over them, then the cosmetic-thread colour on every face a cosmetic thread lies on; none
// when the part has no colour entry, no face appearance and no cosmetic thread.
std::optional<std::vector<FaceColor>> face_display_colors(const doc::Part& part,
                                                          const features::PartEvaluation& evaluation);
// The same list in linear light, with the part colour (or transparent black) where no rule applies.
std::optional<std::vector<LinearColor>> face_display_colors_linear(const doc::Part& part,
                                                                   const features::PartEvaluation& evaluation);

}  // namespace vx::app
