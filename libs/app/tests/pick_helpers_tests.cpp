/*
 * Checks the helpers that turn a click or a picked element into what it names, and those that tell
 * whether an axis is bound or an item already picked. The reach, path, naming and list checks work
 * on hand-built values alone; the binding and selection checks need an application state made from
 * a fixture part. Model picks are plain indices into the faces and edges of small_topology, so the
 * order of its entries and the expected references must change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/interaction/drag_handles.hpp"
#include "app/interaction/pick_helpers.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "render/viewport.hpp"

namespace vx::app {
namespace {

using tessellate::ModelPick;

// A hit returns the address of the line it was given and a miss returns null. The reach is
// inclusive, and only a finite distance can hit.
TEST(PickHelpers, APolylineIsWithinReachUpToItsDistance) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const std::vector<ScreenPoint> segment{{0, 0}, {10, 0}};
  const std::vector<ScreenPoint> doubled{{5, 5}, {5, 5}};  // a zero-length segment measures to its point
  const std::vector<ScreenPoint> single{{3, 4}};
  const std::vector<ScreenPoint> broken{{nan, 0}, {nan, 1}, {0, 0}, {0, 10}};
  const std::vector<ScreenPoint> empty;
  // The line is held by address so that the loop can check which one comes back; the vectors above
  // must outlive the table.
  struct Case {
    const std::vector<ScreenPoint>* line;
    ScreenPoint pointer;
    float reach;
    bool hit;
  };
  // The distances of 5 are 3-4-5 triangles, exact in float: (-3, 4) to the end (0, 0), (8, 9) to
  // (5, 5), and (0, 0) to (3, 4). A reach of 5 therefore hits and 4.9 misses.
  const Case cases[] = {
      {&segment, {5, 4}, 4.0f, true},     // exactly at the reach
      {&segment, {5, 4.1f}, 4.0f, false},
      {&segment, {-3, 4}, 5.0f, true},    // past the end: to the end point, 5
      {&segment, {-3, 4}, 4.9f, false},
      {&doubled, {8, 9}, 5.0f, true},
      {&doubled, {8, 9}, 4.9f, false},
      {&single, {0, 0}, 5.0f, true},
      {&single, {0, 0}, 4.9f, false},
      {&broken, {1, 5}, 1.0f, true},      // the segments that measure NaN are passed over
      {&broken, {nan, 5}, 1e9f, false},   // a NaN distance never hits
      {&segment, {inf, 0}, inf, false},   // nor an infinite one
      {&empty, {0, 0}, 1e9f, false},
  };
  for (const Case& c : cases) {
    const auto* hit = polyline_within_reach(c.pointer, c.reach, *c.line);
    EXPECT_EQ(hit != nullptr, c.hit) << c.pointer[0] << "," << c.pointer[1] << " reach " << c.reach;
    if (hit) {
      EXPECT_EQ(hit, c.line);
    }
  }
}

TEST(PickHelpers, OnlySketchLinesAndCurvesArePaths) {
  const doc::FeatureId sketch{4};
  // A path holds a list of curve keys in one sketch; a single pick gives a list of one.
  const doc::PathRef line = doc::path_ref::Sketch{sketch, {"L2"}}, spline = doc::path_ref::Sketch{sketch, {"S0"}};
  EXPECT_EQ(path_ref_of_pick(element_ref::Axis{doc::axis_ref::SketchLine{sketch, "L2"}}), line);
  EXPECT_EQ(path_ref_of_pick(element_ref::Curve{sketch, "S0"}), spline);
  // A base axis and a sketch point have no curve to follow, so the result is empty.
  EXPECT_FALSE(path_ref_of_pick(element_ref::Axis{doc::axis_ref::Base{doc::BaseAxis::X}}));
  EXPECT_FALSE(path_ref_of_pick(element_ref::Point{doc::point_ref::SketchPoint{sketch, 1}}));
}

TEST(PickHelpers, ABoundAxisIsNotFree) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  const doc::FeatureId f{2};
  // "dy" binds the translation along axis 1 and "z" the position along axis 2. Axis 0 is thus free
  // for both, axis 1 for the position only and axis 2 for the translation only; the "dx" of
  // feature 9 must not count for feature 2.
  app.document->parts[0].bindings.push_back({f, "dy", "3"});
  app.document->parts[0].bindings.push_back({f, "z", "1"});
  app.document->parts[0].bindings.push_back({doc::FeatureId{9}, "dx", "1"});  // another feature's
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(translation_axis_free(app, f, axis), axis != 1) << axis;
    EXPECT_EQ(position_axis_free(app, f, axis), axis != 2) << axis;
  }
  // The axes are 0 to 2; a number past them is not free, even with nothing bound to it.
  EXPECT_FALSE(translation_axis_free(app, f, 3));
  // The field name must match exactly: "d" or "dyy" binds nothing.
  app.document->parts[0].bindings = {{f, "d", "1"}, {f, "dxx", "1"}};
  EXPECT_TRUE(translation_axis_free(app, f, 0));
}

// Three faces; edges: 0 between faces 2 and 0, 1 with one face, 2 skipped, 3 without a first face, 4 whose
// second face is past the faces, 5 between faces 0 and 1.
features::BodyTopology small_topology() {
  features::BodyTopology t;
  t.names = {"F2/b", "F2/c", "F1/a"};
  for (int i = 0; i < 3; ++i) {
    features::TopologyFace face;
    // The x of the centroid is the face's index, so a reference shows which face it was made from.
    face.centroid = {double(i), 1, 2};
    t.faces.push_back(face);
  }
  const auto edge = [&](std::optional<std::uint64_t> a, std::optional<std::uint64_t> b, bool skipped = false) {
    features::TopologyEdge e;
    e.face_a = a;
    e.face_b = b;
    e.degenerate = skipped;
    // The size is read before the edge is added, so x is the edge's own index.
    e.mid_point = {double(t.edges.size()), 0, 0};
    t.edges.push_back(e);
  };
  edge(2, 0);
  edge(1, std::nullopt);
  edge(0, 1, true);
  edge(std::nullopt, 1);
  // There are three faces, so index 7 names none.
  edge(0, 7);
  edge(0, 1);
  return t;
}

TEST(PickHelpers, ModelPicksTakeTheirNamedForm) {
  const features::BodyTopology t = small_topology();
  const auto named = [&](ViewPick p) { return named_reference_of_pick(t, p); };
  // Face 1 is "F2/c" in the names, and its centroid is (1, 1, 2).
  EXPECT_EQ(named(render::face_pick(1)), NamedReference{(doc::FaceRef{"F2/c", {1, 1, 2}})});
  // Edge 0 lies between faces 2 and 0, whose names are "F1/a" and "F2/b"; its middle is at x = 0.
  EXPECT_EQ(named(render::edge_pick(0)), NamedReference{(doc::EdgeRef{{"F1/a", "F2/b"}, {0, 0, 0}})});
  // An edge with one face names that face twice.
  EXPECT_EQ(named(render::edge_pick(1)), NamedReference{(doc::EdgeRef{{"F2/c", "F2/c"}, {1, 0, 0}})});
  EXPECT_EQ(named(render::edge_pick(5)), NamedReference{(doc::EdgeRef{{"F2/b", "F2/c"}, {5, 0, 0}})});
  // In turn: a face past the last, the skipped edge, the one without a first face, the one whose
  // second face does not exist, an edge past the last, and a pick of kind 2. Each must give no
  // reference rather than a partial one.
  for (const ModelPick nothing : {render::face_pick(3), render::edge_pick(2), render::edge_pick(3), render::edge_pick(4),
                                  render::edge_pick(6), ModelPick{2, 0}})
    EXPECT_FALSE(named(nothing)) << nothing.kind << " " << nothing.index;
  // A picked element that is not a model pick already names itself and comes back unchanged.
  const ElementRef point = element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 3}};
  EXPECT_EQ(named(point), NamedReference{point});
}

TEST(PickHelpers, ListsAndTheSelectionHoldItemsByWhatTheyName) {
  const doc::PointRef point = doc::point_ref::SketchPoint{doc::FeatureId{1}, 3};
  // Each kind of item is looked up in its own list: bodies by index, model picks by kind and index
  // together, points among the references.
  const std::vector<std::uint32_t> bodies{1};
  const std::vector<ModelPick> picks{render::face_pick(4), render::edge_pick(2)};
  const std::vector<ElementRef> refs{element_ref::Axis{doc::axis_ref::Base{doc::BaseAxis::Z}}, element_ref::Point{point}};
  struct Case {
    MeasureItem item;
    bool in;
  };
  const Case cases[] = {
      {measure_item::Body{1}, true},
      {measure_item::Body{0}, false},
      {measure_item::Pick{render::face_pick(4)}, true},
      {measure_item::Pick{render::face_pick(2)}, false},  // an edge 2 is not a face 2
      {measure_item::Pick{render::edge_pick(2)}, true},
      {measure_item::Point{point}, true},
      {measure_item::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 4}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_in_list(bodies, picks, refs, c.item), c.in) << c.item.index();

  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::two_blocks();
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  // The bodies' ids are read from the evaluation below, so the test stops here without one.
  ASSERT_TRUE(app.evaluation);
  ASSERT_GE(app.evaluation->bodies.size(), 2u);
  app.viewport.selection.picks = {render::face_pick(4)};
  app.interaction->reference_picks = {element_ref::Point{point}};
  EXPECT_TRUE(pick_in_selection(app, measure_item::Pick{render::face_pick(4)}));
  // The same index 4 as the selected face, but of an edge.
  EXPECT_FALSE(pick_in_selection(app, measure_item::Pick{render::edge_pick(4)}));
  EXPECT_TRUE(pick_in_selection(app, measure_item::Point{point}));
  EXPECT_FALSE(pick_in_selection(app, measure_item::Body{1}));
  // The selection holds the body's id while the item holds its position among the evaluated
  // bodies, so the id of bodies[1] must match item 1 and not item 0.
  app.selected_body = app.evaluation->bodies[1].id;
  EXPECT_TRUE(pick_in_selection(app, measure_item::Body{1}));
  EXPECT_FALSE(pick_in_selection(app, measure_item::Body{0}));
}

}  // namespace
}  // namespace vx::app
