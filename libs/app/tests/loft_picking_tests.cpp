// A loft's sections built by clicks in the part view: closed profiles clicked inside, the list toggled,
// an open contour refused for a solid loft, a sketch after the loft moved before it; model faces and
// edges picked into profiles, rails and centerline, and a sketch of the tree taken whole; the contour and
// chain walks over a body's edges; and the closed-chain test behind the sections' "open" mark.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/base/status.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/state/dialog_session.hpp"
#include "app/dialogs/dialog_geometry.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "doc-model/document/document.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "app/selection/picked_indices.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "features/topology.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;
using P = features::Point3;

TEST(IsClosedChain, EveryEndMeetsExactlyOneOther) {
  struct Case {
    const char* name;
    std::vector<std::pair<P, P>> ends;
    bool closed;
  };
  const std::vector<Case> cases{
      {"nothing", {}, false},
      {"a circle, its ends together", {{{5, 0, 0}, {5, 0, 0.00005}}}, true},
      {"one open line", {{{0, 0, 0}, {1, 0, 0}}}, false},
      {"a triangle", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}}}, true},
      {"an open chain", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}, false},
      {"a T-junction", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_closed_chain(c.ends), c.closed) << c.name;
}

// A 20 x 20 square at z 0 (1), a circle of radius 5 at z 30 above it (2), an empty loft (3) with its
// dialog open, and an open line at z 0 beside them (4). `base` and `radius` widen the square about its
// centre and the circle.
struct LoftScene {
  AppState app;
  render::ScreenRect rect{0, 0, 900, 700};
  explicit LoftScene(bool line_after_loft = false, double base = 20, double radius = 5)
      : app(test::state_of(part(line_after_loft, base, radius))) {
    app.viewport.camera.target = {10, 10, 15};
    app.viewport.camera.pitch = 0.5f;
    app.viewport.camera.distance = 150.0f;
    app.selected_feature = doc::FeatureId{3};
    EXPECT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  }
  static doc::Part part(bool line_after_loft, double base, double radius) {
    sketch::Sketch line = sketch::empty_sketch();
    sketch::add_line(line, sketch::add_point(line, 40, 0), sketch::add_point(line, 40, 20));
    doc::Feature open = sketch_feature(4, std::move(line));
    std::vector<doc::Feature> features{
        sketch_feature(1, rectangle(10 - base / 2, 10 - base / 2, base, base)),
        sketch_feature(2, circle(10, 10, radius), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
        doc::Feature{doc::FeatureId{3}, "Loft3", false, fk::Loft{doc::LoftFeature{}}, std::nullopt}};
    features.insert(line_after_loft ? features.end() : features.begin() + 2, std::move(open));
    return part_of(std::move(features));
  }
  render::Point2f at(float x, float y, float z) { return render::project_point(app.viewport.camera, rect, {x, y, z}); }
  bool click(render::Point2f p, LoftClick c = {}) { return loft_section_click(app, rect, p[0], p[1], c); }
  const doc::LoftFeature& loft() {
    return std::get<fk::Loft>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value;
  }
  std::size_t index_of(std::uint32_t id) {
    const auto& features = app.document->parts[0].features;
    for (std::size_t i = 0; i < features.size(); ++i)
      if (features[i].id.value == id) return i;
    return features.size();
  }
};

TEST(LoftSectionClick, ClicksInsideClosedProfilesAddTheirContoursAndASecondClickTakesOneAway) {
  LoftScene s;
  const std::size_t steps = s.app.journal->done.size();
  ASSERT_TRUE(s.click(s.at(10, 10, 0)));
  ASSERT_EQ(s.loft().sections.size(), 1u);
  const auto& square = std::get<doc::loft_section::Curves>(s.loft().sections[0]);
  EXPECT_EQ(square.sketch, doc::FeatureId{1});
  EXPECT_EQ(square.curves.size(), 4u) << "the square's outer contour";
  EXPECT_EQ(profile_closed_state(s.app, s.loft().sections[0]), ClosedState::Closed);
  ASSERT_TRUE(s.click(s.at(10, 10, 30)));
  ASSERT_EQ(s.loft().sections.size(), 2u);
  EXPECT_EQ(std::get<doc::loft_section::Curves>(s.loft().sections[1]).sketch, doc::FeatureId{2});
  EXPECT_EQ(profile_closed_state(s.app, s.loft().sections[1]), ClosedState::Closed) << "a lone circle";
  EXPECT_EQ(s.app.journal->done.size(), steps + 2) << "a step per click";
  ASSERT_TRUE(s.click(s.at(10, 10, 30)));
  EXPECT_EQ(s.loft().sections.size(), 1u) << "the circle's section goes again";
  EXPECT_EQ(profile_closed_state(s.app, doc::loft_section::Sketch{doc::FeatureId{1}}), ClosedState::Undetermined);
  EXPECT_FALSE(s.click(s.at(100, -60, 0))) << "nothing there";
  wait_for_rebuild(s.app);
}

// A wide base under a circle, seen from above at a slant: the ray through the circle's inside goes on to
// meet the base's inside too. The click takes the profile the pointer shows, the circle in front, and
// the base where the circle is not in front of it.
TEST(LoftSectionClick, AClickInsideTakesTheProfileInFrontAndNotOneBehindIt) {
  LoftScene s(false, 160, 20);
  ASSERT_TRUE(s.click(s.at(10, 10, 30)));
  ASSERT_EQ(s.loft().sections.size(), 1u);
  EXPECT_EQ(std::get<doc::loft_section::Curves>(s.loft().sections[0]).sketch, doc::FeatureId{2}) << "the circle";
  ASSERT_TRUE(s.click(s.at(-30, -30, 0)));
  ASSERT_EQ(s.loft().sections.size(), 2u);
  EXPECT_EQ(std::get<doc::loft_section::Curves>(s.loft().sections[1]).sketch, doc::FeatureId{1}) << "the base";
  wait_for_rebuild(s.app);
}

TEST(LoftSectionClick, AProfileTakenOffTheListComesBackWithAClickInsideIt) {
  LoftScene s;
  {
    doc::Feature loft = *doc::find_feature(s.app.document->parts[0], doc::FeatureId{3});
    std::get<fk::Loft>(loft.kind).value.sections = {doc::loft_section::Sketch{doc::FeatureId{2}}};
    commit_feature_edit(s.app, loft, false);
    wait_for_rebuild(s.app);
  }
  ASSERT_TRUE(s.click(s.at(10, 10, 0)));
  ASSERT_EQ(s.loft().sections.size(), 2u);
  wait_for_rebuild(s.app);
  doc::Feature loft = *doc::find_feature(s.app.document->parts[0], doc::FeatureId{3});
  auto& sections = std::get<fk::Loft>(loft.kind).value.sections;
  ASSERT_TRUE(apply_list_action(sections, ListAction::Remove, 0, 0).changed);
  commit_feature_edit(s.app, loft, false);
  wait_for_rebuild(s.app);
  ASSERT_EQ(s.loft().sections.size(), 1u);
  ASSERT_TRUE(s.click(s.at(10, 10, 30))) << "the circle, no longer a section";
  ASSERT_EQ(s.loft().sections.size(), 2u);
  EXPECT_EQ(std::get<doc::loft_section::Curves>(s.loft().sections[1]).sketch, doc::FeatureId{2});
  wait_for_rebuild(s.app);
}

TEST(LoftSectionClick, AnOpenContourTakenWholeIsRefusedForASolidLoftButBuiltSegmentBySegment) {
  i18n::LanguageScope english(true);
  LoftScene s;
  const render::Point2f line = s.at(40, 10, 0);
  ASSERT_TRUE(s.click(line, {.double_click = true}));
  EXPECT_TRUE(s.loft().sections.empty());
  ASSERT_TRUE(s.app.status.current);
  EXPECT_EQ(s.app.status.current->text, "Open contour: a solid loft needs closed profiles");
  EXPECT_EQ(s.app.status.current->kind, StatusKind::Warn);
  ASSERT_TRUE(s.click(line));  // one segment: the contour is being built
  ASSERT_EQ(s.loft().sections.size(), 1u);
  EXPECT_EQ(profile_closed_state(s.app, s.loft().sections[0]), ClosedState::Open);
  ASSERT_TRUE(s.click(line));  // the same segment again: out, and the section with it
  EXPECT_TRUE(s.loft().sections.empty());
  wait_for_rebuild(s.app);
}

TEST(LoftSectionClick, ASketchAfterTheLoftMovesBeforeIt) {
  LoftScene s(true);
  ASSERT_GT(s.index_of(4), s.index_of(3));
  const std::size_t steps = s.app.journal->done.size();
  ASSERT_TRUE(s.click(s.at(40, 10, 0)));
  EXPECT_LT(s.index_of(4), s.index_of(3));
  EXPECT_EQ(s.loft().sections.size(), 1u);
  EXPECT_EQ(s.app.journal->done.size(), steps + 2) << "the move, then the loft's edit";
  wait_for_rebuild(s.app);
}

TEST(LoftPanelState, OpeningADialogResetsAllButTheChainChoice) {
  LoftScene s;
  LoftPanelState& panel = loft_panel(s.app);
  panel = {LoftPickTarget::Rails, LoftGuideType::Centerline, true, LoftListFocus::Profiles, 3};
  s.app.dialog->feature.reset();
  ASSERT_TRUE(open_feature_dialog(s.app, doc::FeatureId{1}));
  EXPECT_EQ(loft_panel(s.app), (LoftPanelState{.chain = true}));
}

// Edges as polylines; `faces` the edge's one or two faces.
features::TopologyEdge edge_of(std::vector<P> points, std::optional<std::uint64_t> a = 0,
                               std::optional<std::uint64_t> b = 1) {
  features::TopologyEdge e;
  e.points = std::move(points);
  e.face_a = a;
  e.face_b = b;
  return e;
}

TEST(FaceOuterContour, TheChainSpanningTheLargestBoxBoundsTheFace) {
  features::BodyTopology t;
  t.faces.resize(3);
  t.names = {"F0", "F1", "F2"};
  std::vector<P> ring;
  for (int i = 0; i <= 16; ++i) ring.push_back({5 + 2 * std::cos(i * 0.3926990817), 5 + 2 * std::sin(i * 0.3926990817), 0});
  t.edges = {edge_of(ring, 0, 2),                              // 0: the hole
             edge_of({{0, 0, 0}, {10, 0, 0}}, 0, 1),           // 1
             edge_of({{10, 0, 0}, {10, 10, 0}}, 1, 0),         // 2
             edge_of({{7, 7, 0}}, 0, 1),                       // 3: a single point bounds nothing
             edge_of({{10, 10, 0}, {0, 10, 0}}, 0, 1),         // 4
             edge_of({{0, 10, 0}, {0, 0, 0}}, 0, 1),           // 5
             edge_of({{20, 0, 0}, {30, 0, 0}}, 1, 2)};         // 6: another face's
  EXPECT_EQ(face_edge_indices(t, 0), (std::vector<std::size_t>{0, 1, 2, 4, 5}));
  std::vector<std::size_t> outer = face_outer_contour(t, 0);
  std::ranges::sort(outer);
  EXPECT_EQ(outer, (std::vector<std::size_t>{1, 2, 4, 5})) << "the square, not the hole";
  EXPECT_EQ(face_outer_contour(t, 2), (std::vector<std::size_t>{6})) << "the longer of two chains";
  EXPECT_TRUE(face_outer_contour(t, 9).empty());
}

// The edges whose first or last point lies within 1e-4 of a point, within a range, the left-out one never.
TEST(EdgesTouchingPoint, EitherEndWithinTheToleranceInTheRangeButTheLeftOutOne) {
  const std::vector<features::TopologyEdge> edges = {
      edge_of({{0, 0, 0}, {1, 0, 0}}),           // 0: the left-out one, its end at the point
      edge_of({{1, 0, 0}, {1, 1, 0}}),           // 1: starts there
      edge_of({{2, 2, 0}, {1, 0, 5e-5}}),        // 2: ends within the tolerance
      edge_of({{1, 0, 2e-4}, {3, 0, 0}}),        // 3: too far
      edge_of({}),                               // 4: no polyline
      edge_of({{1, 0, 0}, {1, 0, 0}})};          // 5: outside the range below
  const P at{1, 0, 0};
  EXPECT_EQ(edges_touching_point(edges, 0, edges.size(), 0, at), (std::vector<std::size_t>{1, 2, 5}));
  EXPECT_EQ(edges_touching_point(edges, 0, 5, 0, at), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(edges_touching_point(edges, 2, 99, 5, at), (std::vector<std::size_t>{2}));
}

// Face and edge picks by their kind, in selection order, repeats kept, stale indices and other kinds left out.
TEST(PickedIndices, FacesAndEdgesBelowTheirCounts) {
  const std::vector<tessellate::ModelPick> picks = {{tessellate::kFacePick, 4}, {tessellate::kEdgePick, 2},
                                                    {tessellate::kFacePick, 6}, {7, 1},
                                                    {tessellate::kFacePick, 4}, {tessellate::kEdgePick, 9},
                                                    {tessellate::kFacePick, 1}};
  EXPECT_EQ(picked_face_indices(picks, 6), (std::vector<std::size_t>{4, 4, 1}));
  EXPECT_EQ(picked_edge_indices(picks, 9), (std::vector<std::size_t>{2}));
  EXPECT_TRUE(picked_face_indices({}, 6).empty());
}

TEST(EdgeChain, TangentEdgesContinueAndBoundariesFollowBoundaries) {
  features::BodyTopology t;
  t.edges = {edge_of({{0, 0, 0}, {1, 0, 0}}),              // 0
             edge_of({{1, 0, 0}, {2, 0, 0}}),              // 1: runs on from 0
             edge_of({{1, 0, 0}, {1, 1, 0}}),              // 2: a corner at 0's end
             edge_of({{2, 0, 0}, {2.5, 0.9, 0}}),          // 3: turns off 1
             edge_of({{5, 0, 0}, {6, 0, 0}}, 0, std::nullopt),  // 4: a boundary
             edge_of({{6, 0, 0}, {6, 1, 0}}, 0, std::nullopt),  // 5: the boundary goes on round a corner
             edge_of({{6, 0, 0}, {7, 0, 0}}),              // 6: an inner edge at that corner
             edge_of({{9, 0, 0}})};                        // 7: too short to have a direction
  EXPECT_EQ(edge_chain(t, 0), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(edge_chain(t, 2), (std::vector<std::size_t>{2})) << "no edge runs on from a corner";
  EXPECT_EQ(edge_chain(t, 4), (std::vector<std::size_t>{4, 5}));
  EXPECT_EQ(edge_chain(t, 7), (std::vector<std::size_t>{7}));
  EXPECT_TRUE(edge_chain(t, 8).empty());
}

// The drilled plate (1 to 4) and an empty loft (5) with its dialog open, or a surface loft.
struct ModelLoft {
  AppState app;
  explicit ModelLoft(bool solid = true) : app(test::state_of(part(solid))) {
    app.selected_feature = doc::FeatureId{5};
    EXPECT_TRUE(open_feature_dialog(app, doc::FeatureId{5}));
  }
  static doc::Part part(bool solid) {
    doc::Part p = drilled_plate();
    if (solid) p.features.push_back(doc::Feature{doc::FeatureId{5}, "Loft5", false, fk::Loft{doc::LoftFeature{}}, std::nullopt});
    else
      p.features.push_back(doc::Feature{doc::FeatureId{5}, "Surface5", false,
                                        fk::Surface{doc::SurfaceOp{doc::surface_op::Loft{}}}, std::nullopt});
    p.next_id = 6;
    return p;
  }
  const features::BodyTopology& topology() { return *topology_of(app); }
  // The top face, its four outer edges in polyline order, and the hole's rim on it.
  std::uint32_t top() {
    for (std::size_t i = 0; i < topology().faces.size(); ++i)
      if (topology().faces[i].kind == 0 && std::abs(topology().faces[i].mid_point.z - 10) < 1e-6) return std::uint32_t(i);
    ADD_FAILURE() << "no top face";
    return 0;
  }
  std::vector<std::uint32_t> top_square() {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < topology().edges.size(); ++i) {
      const features::TopologyEdge& e = topology().edges[i];
      if (!e.circle && !e.points.empty() && std::ranges::all_of(e.points, [](const P& p) { return std::abs(p.z - 10) < 1e-6; }))
        out.push_back(std::uint32_t(i));
    }
    return out;
  }
  std::uint32_t top_rim() {
    for (std::size_t i = 0; i < topology().edges.size(); ++i)
      if (topology().edges[i].circle && std::abs(topology().edges[i].points.front().z - 10) < 1e-6) return std::uint32_t(i);
    ADD_FAILURE() << "no rim";
    return 0;
  }
  // The view's selection grows by `picks` and the frame's feed runs.
  bool pick(std::vector<tessellate::ModelPick> picks) {
    const std::vector<tessellate::ModelPick> before = app.viewport.selection.picks;
    std::vector<tessellate::ModelPick> now = before;
    now.insert(now.end(), picks.begin(), picks.end());
    app.viewport.selection.picks = now;
    return feed_loft_model_picks(app, doc::FeatureId{5}, before, now);
  }
  bool face(std::uint32_t f) { return pick({{tessellate::kFacePick, f}}); }
  bool edge(std::uint32_t e) { return pick({{tessellate::kEdgePick, e}}); }
  doc::Feature& stored() { return *doc::find_feature(app.document->parts[0], doc::FeatureId{5}); }
  std::vector<doc::LoftSection>& sections() {
    if (auto* l = std::get_if<fk::Loft>(&stored().kind)) return l->value.sections;
    return std::get<doc::surface_op::Loft>(std::get<fk::Surface>(stored().kind).value).sections;
  }
  std::size_t edges_in(std::size_t section) { return std::get<doc::loft_section::Edges>(sections()[section]).value.size(); }
};

TEST(LoftModelPicks, AFaceGivesItsOuterContourOnceAndASecondPickTakesItAway) {
  ModelLoft s;
  const std::size_t steps = s.app.journal->done.size();
  ASSERT_TRUE(s.face(s.top()));
  EXPECT_TRUE(s.app.viewport.selection.picks.empty()) << "the pick is consumed";
  ASSERT_EQ(s.sections().size(), 1u);
  EXPECT_EQ(s.edges_in(0), 4u) << "the outer square, not the hole";
  EXPECT_EQ(profile_closed_state(s.app, s.sections()[0]), ClosedState::Closed);
  loft_panel(s.app).chain = true;
  ASSERT_TRUE(s.edge(s.top_rim()));
  ASSERT_EQ(s.sections().size(), 2u);
  EXPECT_EQ(s.edges_in(1), 1u) << "the rim is a closed chain of its own";
  ASSERT_TRUE(s.face(s.top()));
  ASSERT_EQ(s.sections().size(), 1u) << "the square chosen again goes";
  EXPECT_EQ(s.edges_in(0), 1u);
  EXPECT_EQ(s.app.journal->done.size(), steps + 1) << "consecutive picks merge into one step";
  EXPECT_FALSE(s.pick({})) << "nothing new";
  wait_for_rebuild(s.app);
}

TEST(LoftModelPicks, LooseSegmentsExtendShrinkOrStartTheLastContour) {
  ModelLoft s;
  const std::vector<std::uint32_t> square = s.top_square();
  ASSERT_EQ(square.size(), 4u);
  // Two edges of the square that meet, and the one opposite the first.
  const features::BodyTopology& t = s.topology();
  const auto meet = [&](std::uint32_t a, std::uint32_t b) {
    return edges_share_end(t, *features::edge_ref_of(t, a), *features::edge_ref_of(t, b));
  };
  const std::uint32_t a = square[0];
  std::uint32_t b = a;
  for (const std::uint32_t e : square)
    if (e != a && meet(a, e)) b = e;
  ASSERT_NE(b, a);
  ASSERT_TRUE(s.edge(a));
  ASSERT_EQ(s.sections().size(), 1u) << "an open segment is a contour being built";
  ASSERT_TRUE(s.edge(b));
  ASSERT_EQ(s.sections().size(), 1u);
  EXPECT_EQ(s.edges_in(0), 2u) << "a touching segment extends it";
  ASSERT_TRUE(s.edge(s.top_rim()));
  EXPECT_EQ(s.sections().size(), 2u) << "a distant one starts another";
  ASSERT_TRUE(s.edge(s.top_rim()));
  EXPECT_EQ(s.sections().size(), 1u) << "picked again, it goes with its contour";
  // The segment the last contour holds is taken first, though picked second: b leaves it, then the rim
  // starts a contour of its own.
  ASSERT_TRUE(s.pick({{tessellate::kEdgePick, s.top_rim()}, {tessellate::kEdgePick, b}}));
  ASSERT_EQ(s.sections().size(), 2u);
  EXPECT_EQ(s.edges_in(0), 1u);
  EXPECT_EQ(s.edges_in(1), 1u);
  wait_for_rebuild(s.app);
}

TEST(LoftModelPicks, AnOpenChainIsRefusedForASolidLoftOnly) {
  i18n::LanguageScope english(true);
  for (const bool solid : {true, false}) {
    ModelLoft s(solid);
    loft_panel(s.app).chain = true;
    ASSERT_TRUE(s.edge(s.top_square().front()));
    if (solid) {
      EXPECT_TRUE(s.sections().empty());
      ASSERT_TRUE(s.app.status.current);
      EXPECT_EQ(s.app.status.current->text, "Open contour: a solid loft needs closed profiles");
    } else {
      EXPECT_EQ(s.sections().size(), 1u) << "a surface loft takes it";
      EXPECT_FALSE(s.app.status.current && s.app.status.current->kind == StatusKind::Warn);
    }
    wait_for_rebuild(s.app);
  }
}

TEST(LoftModelPicks, RailsToggleEachEdgeAndTheCenterlineTakesTheLast) {
  ModelLoft s;
  const std::vector<std::uint32_t> square = s.top_square();
  const auto lists = [&] { return std::get<fk::Loft>(s.stored().kind).value; };
  loft_panel(s.app).target = LoftPickTarget::Rails;
  ASSERT_TRUE(s.pick({{tessellate::kEdgePick, square[0]}, {tessellate::kEdgePick, square[1]}, {tessellate::kFacePick, s.top()}}));
  EXPECT_EQ(lists().rails.size(), 2u) << "faces are no rails";
  ASSERT_TRUE(s.edge(square[0]));
  ASSERT_EQ(lists().rails.size(), 1u);
  EXPECT_EQ(lists().rails[0], doc::PathRef{doc::path_ref::Edge{*features::edge_ref_of(s.topology(), square[1])}});
  loft_panel(s.app).target = LoftPickTarget::Centerline;
  ASSERT_TRUE(s.pick({{tessellate::kEdgePick, square[2]}, {tessellate::kEdgePick, square[3]}}));
  EXPECT_EQ(lists().centerline, doc::PathRef{doc::path_ref::Edge{*features::edge_ref_of(s.topology(), square[3])}});
  ASSERT_TRUE(s.edge(square[3]));
  EXPECT_FALSE(lists().centerline) << "the same edge again clears it";
  EXPECT_TRUE(lists().sections.empty());
  wait_for_rebuild(s.app);
}

// Beside "open", a solid loft's profile row says why the loft could not take its section as a profile,
// as the section check says it: six edges round the plate's right end close but lie in no one plane, an
// open sketch has no closed region. The top's square and a closed sketch pass; a surface loft, chosen
// curves (lofted through their points) and a 3D sketch are not asked.
TEST(LoftSectionNotes, AProfileRowSaysWhyItsSectionMakesNoProfile) {
  i18n::LanguageScope english(true);
  ModelLoft s;
  const features::BodyTopology& t = s.topology();
  const auto edge_between = [&](P a, P b) {
    for (std::size_t i = 0; i < t.edges.size(); ++i) {
      const auto& points = t.edges[i].points;
      if (points.size() < 2) continue;
      const P first = points.front(), last = points.back();
      if ((features::distance(first, a) < 1e-6 && features::distance(last, b) < 1e-6) ||
          (features::distance(first, b) < 1e-6 && features::distance(last, a) < 1e-6))
        return *features::edge_ref_of(t, std::uint32_t(i));
    }
    ADD_FAILURE() << "no edge between the two points";
    return doc::EdgeRef{};
  };
  const doc::loft_section::Edges saddle{{edge_between({0, 0, 10}, {40, 0, 10}), edge_between({40, 0, 10}, {40, 0, 0}),
                                         edge_between({40, 0, 0}, {40, 30, 0}), edge_between({40, 30, 0}, {40, 30, 10}),
                                         edge_between({40, 30, 10}, {0, 30, 10}), edge_between({0, 30, 10}, {0, 0, 10})}};
  doc::loft_section::Edges square;
  for (const std::uint32_t e : s.top_square()) square.value.push_back(*features::edge_ref_of(t, e));
  ASSERT_EQ(profile_closed_state(s.app, saddle), ClosedState::Closed);
  const std::string one_plane = "the edges of a section must lie in one plane";
  const auto note = [](AppState& app, const doc::LoftSection& section, bool solid) {
    return section_row_labels(app, {section}, {}, solid).front().detail;
  };
  EXPECT_EQ(note(s.app, saddle, true), one_plane);
  EXPECT_EQ(note(s.app, saddle, false), std::nullopt) << "a surface loft takes edges in any plane";
  EXPECT_EQ(note(s.app, square, true), std::nullopt);
  EXPECT_EQ(note(s.app, doc::loft_section::Sketch{doc::FeatureId{1}}, true), std::nullopt);
  const std::vector<doc::LoftSection> both{square, saddle};
  const std::vector<LoftRow> rows = section_row_labels(s.app, both, {}, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].detail, std::nullopt);
  EXPECT_EQ(rows[1].detail, one_plane) << "each row its own";
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(section_row_labels(s.app, both, {}, true)[1].detail,
              "les aretes d'une section doivent etre dans un meme plan") << "in the session's language";
  }

  sketch::Sketch line = sketch::empty_sketch();
  sketch::add_line(line, sketch::add_point(line, 0, 0), sketch::add_point(line, 20, 10));
  AppState app = test::state_of(part_of(
      {sketch_feature(1, rectangle(0, 0, 20, 20)), sketch_feature(2, std::move(line)),
       doc::Feature{doc::FeatureId{3}, "Sketch3D3", false, fk::Sketch3d{doc::Sketch3dFeature{}}, std::nullopt},
       doc::Feature{doc::FeatureId{4}, "Loft4", false, fk::Loft{doc::LoftFeature{}}, std::nullopt}}));
  wait_for_rebuild(app);
  app.selected_feature = doc::FeatureId{4};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{4}));
  EXPECT_EQ(note(app, doc::loft_section::Sketch{doc::FeatureId{2}}, true), "open profile in the sketch");
  EXPECT_EQ(note(app, doc::loft_section::Sketch{doc::FeatureId{2}}, false), std::nullopt);
  EXPECT_EQ(note(app, doc::loft_section::Sketch{doc::FeatureId{1}}, true), std::nullopt);
  EXPECT_EQ(note(app, doc::loft_section::Sketch{doc::FeatureId{3}}, true), std::nullopt) << "a 3D sketch";
  wait_for_rebuild(s.app);
}

TEST(LoftTreeSketch, AWholeSketchIsASectionOnceAndTheLoftFollowsASketchAfterIt) {
  ModelLoft s;
  ASSERT_TRUE(feed_loft_sketch(s.app, doc::FeatureId{5}, doc::FeatureId{1}));
  ASSERT_TRUE(feed_loft_sketch(s.app, doc::FeatureId{5}, doc::FeatureId{1}));
  EXPECT_EQ(s.sections(), (std::vector<doc::LoftSection>{doc::loft_section::Sketch{doc::FeatureId{1}}}));
  EXPECT_FALSE(feed_loft_sketch(s.app, doc::FeatureId{5}, doc::FeatureId{2})) << "an extrusion is no sketch";
  EXPECT_FALSE(feed_loft_sketch(s.app, doc::FeatureId{2}, doc::FeatureId{1})) << "nor an extrusion a loft";
  loft_panel(s.app).target = LoftPickTarget::Rails;
  ASSERT_TRUE(feed_loft_sketch(s.app, doc::FeatureId{5}, doc::FeatureId{3}));
  const auto& rails = std::get<fk::Loft>(s.stored().kind).value.rails;
  ASSERT_EQ(rails.size(), 1u);
  EXPECT_EQ(std::get<doc::path_ref::Sketch>(rails[0]).sketch, doc::FeatureId{3});
  wait_for_rebuild(s.app);

  // A sketch after the loft: the loft moves after it, a step of its own.
  doc::Part p = ModelLoft::part(true);
  std::rotate(p.features.begin() + 2, p.features.begin() + 4, p.features.end());  // 1, 2, loft, 3, 4
  AppState app = test::state_of(std::move(p));
  app.selected_feature = doc::FeatureId{5};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{5}));
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(feed_loft_sketch(app, doc::FeatureId{5}, doc::FeatureId{3}));
  const auto& features = app.document->parts[0].features;
  const auto at = [&](std::uint32_t id) {
    return std::ranges::find_if(features, [&](const doc::Feature& f) { return f.id.value == id; }) - features.begin();
  };
  EXPECT_GT(at(5), at(3));
  EXPECT_EQ(app.journal->done.size(), steps + 2);
  wait_for_rebuild(app);
}


// A sketch clicked in the tree after the loft moves to the loft's place: a sketch lying between them stays
// after the loft.
TEST(LoftTreeSketch, ASketchAfterTheLoftMovesToItsPlaceAndWhatLiesBetweenStaysAfter) {
  sketch::Sketch line = sketch::empty_sketch();
  sketch::add_line(line, sketch::add_point(line, 40, 0), sketch::add_point(line, 40, 20));
  AppState app = test::state_of(part_of(
      {sketch_feature(1, rectangle(0, 0, 20, 20)),
       doc::Feature{doc::FeatureId{3}, "Loft3", false, fk::Loft{doc::LoftFeature{}}, std::nullopt},
       sketch_feature(2, circle(10, 10, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
       sketch_feature(4, std::move(line))}));
  app.selected_feature = doc::FeatureId{3};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  ASSERT_TRUE(feed_loft_sketch(app, doc::FeatureId{3}, doc::FeatureId{4}));
  const auto& features = app.document->parts[0].features;
  const auto at = [&](std::uint32_t id) {
    return std::ranges::find_if(features, [&](const doc::Feature& f) { return f.id.value == id; }) - features.begin();
  };
  EXPECT_LT(at(4), at(3));
  EXPECT_GT(at(2), at(3)) << "the sketch between them keeps its place after the loft";
  EXPECT_EQ(std::get<fk::Loft>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value.sections,
            (std::vector<doc::LoftSection>{doc::loft_section::Sketch{doc::FeatureId{4}}}));
  wait_for_rebuild(app);
}


// A sketch picked as a rail stands for every chained curve of its solved sketch, open ones included and
// the construction axes left out; a 3D sketch for itself whole; nothing before the sketch is evaluated.
TEST(LoftTreeSketch, ARailIsEveryChainedCurveOfTheSolvedSketch) {
  sketch::Sketch square = rectangle(0, 0, 20, 20);
  sketch::add_line(square, sketch::add_point(square, 40, 0), sketch::add_point(square, 40, 20));
  AppState app = test::state_of(part_of(
      {sketch_feature(1, std::move(square)),
       doc::Feature{doc::FeatureId{2}, "Sketch3D2", false, fk::Sketch3d{doc::Sketch3dFeature{}}, std::nullopt},
       doc::Feature{doc::FeatureId{3}, "Loft3", false, fk::Loft{doc::LoftFeature{}}, std::nullopt}}));
  wait_for_rebuild(app);
  const auto rail = feature_profiles(app, doc::FeatureId{1});
  ASSERT_TRUE(rail);
  const auto& keys = std::get<doc::path_ref::Sketch>(*rail).curves;
  EXPECT_EQ(keys.size(), 5u) << "the square's four sides and the open line";
  EXPECT_EQ(std::ranges::count(keys, "L0") + std::ranges::count(keys, "L1"), 0) << "the axes are construction";
  EXPECT_EQ(feature_profiles(app, doc::FeatureId{2}), (doc::PathRef{doc::path_ref::Sketch{doc::FeatureId{2}, {}}}));
  EXPECT_FALSE(feature_profiles(app, doc::FeatureId{3}));

  app.selected_feature = doc::FeatureId{3};
  ASSERT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  loft_panel(app).target = LoftPickTarget::Rails;
  ASSERT_TRUE(feed_loft_sketch(app, doc::FeatureId{3}, doc::FeatureId{1}));
  const auto& rails = std::get<fk::Loft>(doc::find_feature(app.document->parts[0], doc::FeatureId{3})->kind).value.rails;
  ASSERT_EQ(rails.size(), 1u);
  EXPECT_EQ(rails[0], *rail);
  wait_for_rebuild(app);
  app.evaluation.reset();
  EXPECT_FALSE(feature_profiles(app, doc::FeatureId{1})) << "no solved sketch";
}

}  // namespace
}  // namespace vx::app
