#pragma once
// Boxes made through the tools, with faces and edges picked by what they are, for the tests of what the
// creation commands take from the selection.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "record/engine.hpp"
#include "tool_test_support.hpp"

namespace vx::tools::selection_testing {

inline const features::BodyTopology& topology(const app::AppState& app) { return app.evaluation->snapshot->topology; }

inline std::size_t face_where(const app::AppState& app,
                              const std::function<bool(const features::TopologyFace&)>& pred) {
  const auto& t = topology(app);
  for (std::size_t i = 0; i < t.faces.size(); ++i)
    if (pred(t.faces[i])) return i;
  ADD_FAILURE() << "no such face";
  return 0;
}

inline std::size_t edge_where(const app::AppState& app,
                              const std::function<bool(const features::TopologyEdge&)>& pred) {
  const auto& t = topology(app);
  for (std::size_t i = 0; i < t.edges.size(); ++i)
    if (!t.edges[i].degenerate && pred(t.edges[i])) return i;
  ADD_FAILURE() << "no such edge";
  return 0;
}

inline features::SurfaceKind kind_of(const features::TopologyFace& f) { return features::surface_kind(f); }

inline void pick(app::AppState& app, std::uint32_t kind, std::size_t index) {
  app.viewport.selection.picks.push_back({kind, static_cast<std::uint32_t>(index)});
}

inline doc::FaceRef face_ref(const app::AppState& app, std::size_t i) {
  return *features::face_ref_of(topology(app), i);
}
inline doc::EdgeRef edge_ref(const app::AppState& app, std::size_t i) {
  return *features::edge_ref_of(topology(app), i);
}

// The rebuilds a test started end before the process does.
inline void settle(app::AppState& app) {
  app::wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

// The status line's current text, empty when there is none.
inline std::string status_text(const app::AppState& app) { return app.status.current ? app.status.current->text : ""; }

inline std::string text(const doc::FeatureKind& kind) { return record::text_form(kind); }

inline app::AppState box_state(const char* box) {
  auto app = fresh_state();
  ok(app, "primitive", box);
  app::wait_for_rebuild(app);
  return app;
}

// A 50 x 20 x 10 box with its top face and one of its 50 mm edges picked.
struct PickedBox {
  app::AppState app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
  std::size_t top =
      face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Plane && f.normal.z > 0.5; });
  std::size_t edge = edge_where(app, [](const auto& e) { return !e.circle && std::abs(e.length - 50.0) < 1e-6; });
  PickedBox() {
    pick(app, render::kFacePick, top);
    pick(app, render::kEdgePick, edge);
  }
};

}  // namespace vx::tools::selection_testing
