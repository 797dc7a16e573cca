#pragma once
// What the sketch tools share: the sketch named by `sketch` loaded as a working copy, its solve with the
// options of the sketch workspace, the copy stored back as one undo step and the answer they all give.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sketch/records/sketch_records.hpp"
#include "sketch/solve/solve.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {

struct LoadedSketch {
  doc::FeatureId id;
  sketch::Sketch sketch;
};

// Every changed sketch is solved with the options of the sketch workspace; the positions are kept. A raised
// `stop` ends the solve, the sketch left as it was.
void solve_sketch_copy(sketch::Sketch& s, const std::atomic<bool>* stop = nullptr);
// Leaves any open edit first.
Read<LoadedSketch> load_sketch_arg(app::AppState& app, const Json& args);
// The part with the feature's sketch replaced, as one undo step; bindings "c<N>" follow `map` and
// those whose constraint maps to nothing are dropped.
std::optional<std::string> commit_sketch_edit(app::AppState& app, doc::FeatureId id, sketch::Sketch sketch,
                                              const std::optional<sketch::ConstraintMap>& map, std::string_view label);
// The work of a sketch call that solves a whole sketch, run with the stop it is handed; it returns the rest
// of the call, run on the call's own thread (none once stopped).
using SketchSolveWork = std::function<std::function<ToolResult()>(const std::atomic<bool>* stop)>;
// Answers with `work` and the rest it returns. A sketch of `constraints` past the few a solve meets at once
// is solved as the window's document job: every other call is told that a task runs, and the call's cancel
// or the job card's Stop ends the solve, nothing of the call kept; `work` then reads only what it holds.
ToolResult after_sketch_solve(app::AppState& app, std::size_t constraints, SketchSolveWork work);
// How a sketch call stores its changed sketch once solved.
struct SketchChange {
  doc::FeatureId id;
  sketch::Sketch sketch;                     // changed, not yet solved
  std::optional<sketch::ConstraintMap> map;  // as commit_sketch_edit takes it
  std::string label;
  bool solved = true;  // false: stored as it stands (a reference dimension added moves nothing)
  // How the sketch is solved, when not by one plain solve (a point moved as a drag moves it).
  std::function<sketch::SolveReport(sketch::Sketch& s, const sketch::SolveOptions& options)> solve = nullptr;
  // The refusal of the change, read from the sketch as changed and as solved with the stop handed on.
  std::function<std::optional<std::string>(const sketch::Sketch& changed, const sketch::SolveReport& report,
                                           const std::atomic<bool>* stop)>
      refusal = nullptr;
  // The call's own keys, read from the solved sketch.
  std::function<void(Json& answer, const sketch::Sketch& solved)> keys = nullptr;
};
// The change solved (through after_sketch_solve), refused or stored as one step by commit_sketch_edit, and
// answered with the feature status report, the solve status of a fresh solve of a copy under "sketch",
// then the call's keys.
ToolResult store_solved_sketch(app::AppState& app, SketchChange change);

}  // namespace vx::tools
