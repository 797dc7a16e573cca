#pragma once
// Projecting the shown sheet's views off the UI thread. `poll_drawing_projections` (every frame, and in
// the tools' waits) applies finished results and, when the inputs of the sheet changed, sends one job
// to the projection thread "vextrel-drawing". Each job carries its own copy of the document; a job
// superseded by a newer one stops between views and sends nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/drawing/drawing_state.hpp"
#include "doc-model/document/document.hpp"
#include "jobs/progress.hpp"
#include "render/shade_image.hpp"

namespace vx::features {
struct EvaluationCache;
}
namespace vx::tessellate {
struct DisplayMesh;
}
namespace vx::kernel::adapter {
struct EdgeRecord;
}

namespace vx::app {

struct AppState;

struct ProjectionJob {
  std::uint64_t generation = 0;
  std::shared_ptr<const doc::Document> document;
  doc::DrawingSource source;
  std::vector<std::pair<ViewKey, ViewRequest>> views;  // one per distinct key
  std::vector<doc::DimRef> refs;  // the sheet's measured references, each once
  std::vector<ViewKey> shaded;  // of the views shown shaded, each once
};

struct ProjectionResult {
  std::uint64_t generation = 0;
  std::vector<std::pair<ViewKey, SharedProjection>> views;
  std::vector<std::pair<ViewKey, SharedShadedImage>> images;
  std::vector<DrawnPart> placed;  // an assembly's parts
  std::vector<std::pair<doc::DimRef, RefGeometry>> reference_geometry;  // one per reference of the job
  std::optional<std::array<double, 3>> model_centre;
  std::map<std::uint64_t, double> part_masses;
  std::optional<std::string> error;  // the model could not be evaluated or projected
};

// One drawing view's projection and the key it enters the cache under; the text says why there is none.
struct ViewProjectionResult {
  ViewKey key;
  std::variant<SharedProjection, std::string> projection;
};

// One result per (view, outcome) pair, as many as the shorter list: the outcome's projection, or for a
// worker that failed or gave nothing (a null outcome) "projection impossible" / "projection failed".
std::vector<ViewProjectionResult> view_projection_records(std::span<const ViewRequest> views,
                                                          std::span<const SharedProjection> outcomes);

// The views the thread projected for one state of the drawn part: a superseded job's finished views
// serve the next job of the same model.
struct ViewCache {
  std::uint64_t model = 0;
  std::map<std::array<std::int64_t, 11>, SharedProjection> views;
  // The model's box centre and volume, measured once per state of the model.
  std::optional<std::pair<std::array<double, 3>, double>> measure;
  // The shaded views' pictures, and the model's mesh they are drawn from.
  std::map<std::array<std::int64_t, 11>, SharedShadedImage> images;
  std::vector<render::ShadeBody> meshes;  // one per body, placed and coloured
};

// What evaluate_part keeps between jobs, one cache per part index of the document.
using PartEvaluationCaches = std::vector<features::EvaluationCache>;

// The views of one job projected so far, told to its progress slot as "Vues projetees : k sur n" /
// "Views projected: k of n" with their fraction (the views the cache knows count as projected), and the
// stop heard inside the views: one not begun is never begun, and one whose hidden lines are made is not
// matched to the model's edges.
struct ViewTally {
  jobs::JobProgressHandle progress;
  std::size_t total = 0;
  std::function<bool()> stop;
  std::atomic<std::size_t> done = 0;
  bool stopped() const;
  void add(std::size_t views);
};

// Evaluates the drawn part, projects the job's views and draws its shaded ones (those of `views` reused
// when the model is the same); none when `superseded` answers true between two views. The kernel's per-thread state must be
// set up by the caller's thread.
// With `simplify_threads` every thread of the parts is drawn, not modelled: the orthographic views
// show a thread by its symbols, never by its helix.
std::optional<ProjectionResult> run_projection_job(const ProjectionJob& job, PartEvaluationCaches& caches,
                                                   const std::function<bool()>& superseded, ViewCache* views = nullptr,
                                                   bool simplify_threads = false, ViewTally* tally = nullptr);

// Makes every thread feature and tapped hole of the part drawn instead of modelled; whether any was
// modelled.
bool simplify_part_threads(doc::Part& part);

// The job for the shown sheet, or none outside the Drawing mode or without a valid drawing and sheet.
std::optional<ProjectionJob> shown_sheet_job(const AppState& app);
// What decides whether the sheet must be projected again: the drawn model, the parameters and every
// input of the sheet's views and dimension references.
std::uint64_t projection_fingerprint(const ProjectionJob& job);

// Drops the hidden lines that lie wholly under visible ones (within `tolerance`): an edge seen straight
// on hides the one behind it.
void drop_hidden_under_visible(std::vector<ProjectedLine>& lines, double tolerance);
// Each edge's points as (p . u, p . v) on the view's axes, in edge order; a degenerate edge and one of
// fewer than two points give none.
std::vector<std::vector<Vec2>> section_polylines_2d(std::span<const kernel::adapter::EdgeRecord> edges,
                                                    const doc::Frame& frame);
// The cut faces' edges joined end to end into loops (an edge may run either way); a chain that does not
// close stays open.
std::vector<std::vector<Vec2>> join_outline_edges(std::vector<std::vector<Vec2>> edges, double tolerance);

void poll_drawing_projections(AppState& app);
// True while a projection is awaited or an arrangement pending.
bool drawing_projections_busy(const AppState& app);
// A tool call's new drawing is being projected as the window's document job (see DrawingUiState::job_call).
bool drawing_job_running(const AppState& app);
// Makes the projection under way for `call` the window's document job, "Projection des vues" /
// "Projecting the views": its card shows the views projected, and its Cancel sets `cancel`, the call's own
// flag, which gives the call up. Nothing when the call has no flag or another document job runs.
void hold_drawing_job(AppState& app, std::weak_ptr<const void> call, jobs::CancelFlag cancel);
// The held job's slot emptied, once its call has answered or been given up.
void end_drawing_job(AppState& app);
// Thrown by a wait inside a parked tool call that has changed nothing yet while projections are under
// way: the call is run again once they have ended.
struct ProjectionsUnderWay {};
// Polls every 10 ms until no projection is awaited and no arrangement pending, at most `limit`. Inside a
// parked tool call it polls once and never sleeps: before the call's first change it throws
// ProjectionsUnderWay while projections are under way, after it the call's answer waits for them.
void wait_for_drawing_projections(AppState& app, std::chrono::milliseconds limit = std::chrono::seconds(120));

// Waits for the part rebuild and the assembly jobs the drawn model comes from, as
// `wait_for_drawing_projections` waits for projections: inside a parked tool call that has changed
// nothing yet, one under way throws ProjectionsUnderWay and the call runs again once it has ended.
void wait_for_drawn_model(AppState& app);

// Shuts the projection thread down (it ends after its current view) and forgets every result.
void reset_drawing_state(AppState& app);

}  // namespace vx::app
