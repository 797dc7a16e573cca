#pragma once
// What the sketch tools share: the sketch named by `sketch` loaded as a working copy, its solve with the
// options of the sketch workspace, the copy stored back as one undo step and the answer they all give.
#include <optional>
#include <string>
#include <string_view>

#include "sketch/records/sketch_records.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {

struct LoadedSketch {
  doc::FeatureId id;
  sketch::Sketch sketch;
};

// Every changed sketch is solved with the options of the sketch workspace; the positions are kept.
void solve_sketch_copy(sketch::Sketch& s);
// Leaves any open edit first.
Read<LoadedSketch> load_sketch_arg(app::AppState& app, const Json& args);
// The part with the feature's sketch replaced, as one undo step; bindings "c<N>" follow `map` and
// those whose constraint maps to nothing are dropped.
std::optional<std::string> commit_sketch_edit(app::AppState& app, doc::FeatureId id, sketch::Sketch sketch,
                                              const std::optional<sketch::ConstraintMap>& map, std::string_view label);
// The feature status report with the solve status of a fresh solve of a copy under "sketch".
Json sketch_tool_report(app::AppState& app, doc::FeatureId id, const sketch::Sketch& s);

}  // namespace vx::tools
