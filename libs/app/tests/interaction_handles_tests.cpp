#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>

#include "app/edit/edits.hpp"
#include "app/interaction/drag_handles.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/tests/modify_fixtures.hpp"
#include "features/topology.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

const render::ScreenRect kRect{0, 0, 800, 600};

TEST(DragHandles, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  const std::pair<double, double> cases[] = {{20, 0.2}, {4, 1}, {1, 5}, {100, 0.05}, {0, 5e6}, {std::nan(""), 0.01}};
  for (const auto& [pixels, step] : cases) EXPECT_NEAR(handle_step(pixels), step, step * 1e-9) << pixels;
}

// The plate (sketch 1, extrusion 2 of 10 mm) with its extrusion selected.
struct Plate {
  AppState app;
  explicit Plate(doc::Extent extent = doc::Extent::OneSide) {
    doc::Document d = doc::new_document();
    d.parts[0] = plate();
    auto& e = std::get<doc::feature_kind::Extrude>(d.parts[0].features[1].kind).value;
    e.extent = extent;
    e.depth2 = 4;
    app = init_app_state(doc::Settings{}, std::move(d));
    app.viewport.camera.target = {20, 15, 5};
    app.selected_feature = doc::FeatureId{2};
  }
  doc::ExtrudeFeature& extrusion() {
    return std::get<doc::feature_kind::Extrude>(app.document->parts[0].features[1].kind).value;
  }
  ScreenPoint along(const DragHandle& h, float points) {
    const auto p = project_handle(app, h, kRect);
    return {p->anchor[0] + points * p->direction[0], p->anchor[1] + points * p->direction[1]};
  }
};

TEST(DragHandles, ExtrusionArrowsByExtentAndBinding) {
  {
    Plate p;
    const auto handles = feature_handles(p.app);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0].kind, HandleKind::ExtrudeDepth);
    EXPECT_EQ(handles[0].anchor, (HandleVec{20, 15, 10}));
    EXPECT_EQ(handles[0].direction, (HandleVec{0, 0, 1}));
    EXPECT_TRUE(handles[0].captures_side);
    p.extrusion().limit = doc::extrude_limit::All{};
    EXPECT_TRUE(feature_handles(p.app).empty());
  }
  {
    Plate p(doc::Extent::Symmetric);
    const auto handles = feature_handles(p.app);
    ASSERT_EQ(handles.size(), 1u);
    EXPECT_EQ(handles[0].anchor, (HandleVec{20, 15, 5}));
    EXPECT_EQ(handles[0].scale, 0.5);
    EXPECT_FALSE(handles[0].captures_side);
  }
  Plate p(doc::Extent::TwoSides);
  ASSERT_EQ(feature_handles(p.app).size(), 2u);
  p.app.document->parts[0].bindings.push_back({doc::FeatureId{2}, "depth", "12"});
  const auto handles = feature_handles(p.app);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].kind, HandleKind::ExtrudeDepth2);
  EXPECT_EQ(handles[0].anchor, (HandleVec{20, 15, -4}));
  // Off the part workspace, or while a sketch plane is awaited: none.
  p.app.commands.plane_pick = true;
  EXPECT_TRUE(feature_handles(p.app).empty());
}

// The arrow stands over the middle of the drawn profile: the sketch's origin and axis points, away from a
// rectangle from (10, 10) to (40, 30), do not pull it to (20, 15).
TEST(DragHandles, ExtrusionArrowStandsOverTheDrawnProfile) {
  Plate p;
  std::get<doc::feature_kind::Sketch>(p.app.document->parts[0].features[0].kind).value.sketch = rectangle(10, 10, 30, 20);
  const auto handles = feature_handles(p.app);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].anchor, (HandleVec{25, 20, 10}));
}

TEST(DragHandles, PullingBackPastTheBaseTurnsTheSideAndOneDragIsOneStep) {
  Plate p;
  const DragHandle depth = feature_handles(p.app)[0];
  const auto projected = project_handle(p.app, depth, kRect);
  ASSERT_TRUE(projected);
  const float ppu = projected->pixels_per_unit;
  ASSERT_GT(ppu, 1.0f);
  const double step = handle_step(ppu);
  const ScreenPoint press = p.along(depth, 20.0f);
  EXPECT_FALSE(start_handle_drag(p.app, kRect, {press[0] + 30, press[1] + 30}));  // beside the arrow
  ASSERT_TRUE(start_handle_drag(p.app, kRect, press));
  const std::size_t steps = p.app.journal->done.size();
  // 13 mm back from 10: 3 mm on the other side.
  ASSERT_TRUE(drag_handle_to(p.app, p.along(depth, 20.0f - 13.0f * ppu)));
  EXPECT_EQ(p.extrusion().extent, doc::Extent::Reversed);
  EXPECT_NEAR(p.extrusion().depth, 3.0, step / 2 + 1e-9);
  EXPECT_NEAR(std::remainder(p.extrusion().depth, step), 0.0, 1e-9);
  // At the base: one step, never zero.
  ASSERT_TRUE(drag_handle_to(p.app, p.along(depth, 20.0f - 10.0f * ppu)));
  EXPECT_EQ(p.extrusion().extent, doc::Extent::OneSide);
  EXPECT_NEAR(p.extrusion().depth, step, 1e-9);
  ASSERT_TRUE(drag_handle_to(p.app, p.along(depth, 20.0f + 5.0f * ppu)));
  EXPECT_EQ(p.extrusion().extent, doc::Extent::OneSide);
  EXPECT_NEAR(p.extrusion().depth, 15.0, step / 2 + 1e-9);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1);

  // A degenerate drag never writes a value that is not a number.
  auto broken = std::make_shared<HandleDrag>(*p.app.interaction->handle_drag);
  broken->screen_direction = {std::nanf(""), std::nanf("")};
  p.app.interaction->handle_drag = broken;
  const double before = p.extrusion().depth;
  (void)drag_handle_to(p.app, {400, 300});
  EXPECT_EQ(p.extrusion().depth, before);
  // The arrow gone (the feature deselected): the drag ends.
  p.app.selected_feature.reset();
  EXPECT_FALSE(drag_handle_to(p.app, {400, 300}));
  EXPECT_FALSE(p.app.interaction->handle_drag);
}

// A drag merges its frames, never into the step before it: a value typed in the dialog just before, or an
// earlier drag of the same feature, stays an undo step of its own.
TEST(DragHandles, EachDragIsAnUndoStepOfItsOwn) {
  Plate p;
  const float ppu = project_handle(p.app, feature_handles(p.app)[0], kRect)->pixels_per_unit;
  doc::Feature typed = p.app.document->parts[0].features[1];
  std::get<doc::feature_kind::Extrude>(typed.kind).value.depth = 12;
  commit_feature_edit(p.app, typed, false);
  const std::size_t steps = p.app.journal->done.size();
  // Pulled by `mm` in two moves from a press on the arrow as it stands.
  const auto drag = [&](float mm) {
    const DragHandle h = feature_handles(p.app)[0];
    ASSERT_TRUE(start_handle_drag(p.app, kRect, p.along(h, 20.0f)));
    ASSERT_TRUE(drag_handle_to(p.app, p.along(h, 20.0f + 1.0f * ppu)));
    ASSERT_TRUE(drag_handle_to(p.app, p.along(h, 20.0f + mm * ppu)));
    p.app.interaction->handle_drag.reset();
  };
  drag(5.0f);
  const double first = p.extrusion().depth;
  EXPECT_NE(first, 12.0);
  EXPECT_EQ(p.app.journal->done.size(), steps + 1) << "the drag merged into the typed value";
  drag(3.0f);
  EXPECT_NE(p.extrusion().depth, first);
  EXPECT_EQ(p.app.journal->done.size(), steps + 2) << "the second drag merged into the first";
  undo(p.app);
  EXPECT_EQ(p.extrusion().depth, first);
  undo(p.app);
  EXPECT_EQ(p.extrusion().depth, 12.0);
}

TEST(DragHandles, TheSectionArrowStaysWithinTheModelAndFlips) {
  Plate p;
  p.app.selected_feature.reset();
  p.app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}};
  const auto extent = section_extent(p.app);
  ASSERT_TRUE(extent);
  EXPECT_NEAR(extent->first, 0, 1e-6);
  EXPECT_NEAR(extent->second, 10, 1e-6);
  auto handles = feature_handles(p.app);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].kind, HandleKind::SectionOffset);
  ASSERT_TRUE(start_handle_drag(p.app, kRect, p.along(handles[0], 20)));
  const float ppu = project_handle(p.app, handles[0], kRect)->pixels_per_unit;
  ASSERT_TRUE(drag_handle_to(p.app, p.along(handles[0], 20 + 4 * ppu)));
  EXPECT_NEAR(p.app.section.offset, 4, handle_step(ppu) / 2 + 1e-9);
  ASSERT_TRUE(drag_handle_to(p.app, p.along(handles[0], 20 + 400 * ppu)));
  EXPECT_EQ(p.app.section.offset, 10);  // no further than the model
  p.app.interaction->handle_drag.reset();

  p.app.section.flip = true;
  handles = feature_handles(p.app);
  EXPECT_EQ(handles[0].direction, (HandleVec{0, 0, -1}));
  EXPECT_EQ(handles[0].value, -10);
  EXPECT_EQ(handles[0].range, (std::pair<double, double>{-10, 0}));
  // While the section plane is picked again only its arrow shows.
  p.app.selected_feature = doc::FeatureId{2};
  p.app.commands.plane_pick = p.app.commands.plane_pick_for_section = true;
  ASSERT_EQ(feature_handles(p.app).size(), 1u);
}

TEST(DragHandles, ReachDoublesWithTouch) {
  Plate p;
  const auto handles = feature_handles(p.app);
  const auto projected = project_handle(p.app, handles[0], kRect);
  const ScreenPoint mid = p.along(handles[0], 28);
  const ScreenPoint off{mid[0] - 12 * projected->direction[1], mid[1] + 12 * projected->direction[0]};
  EXPECT_FALSE(hit_test_handles(p.app, handles, kRect, off));
  EXPECT_EQ(hit_test_handles(p.app, handles, kRect, {mid[0] - 8 * projected->direction[1], mid[1] + 8 * projected->direction[0]}), 0u);
  p.app.interaction->touch_seen = true;
  EXPECT_EQ(hit_test_handles(p.app, handles, kRect, off), 0u);
}

// The plate with a third feature after its extrusion, that feature selected.
AppState plate_with(doc::FeatureKind kind, std::optional<doc::BodyId> body = std::nullopt) {
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts[0].features.push_back(features::testing::feature(3, std::move(kind)));
  d.parts[0].features.back().body = body;
  d.parts[0].next_id = 4;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.viewport.camera.target = {20, 15, 5};
  app.selected_feature = doc::FeatureId{3};
  return app;
}

// The top edge along X at y = 0, between the top and the front face.
doc::EdgeRef front_top_edge() {
  const features::PartEvaluation e = evaluate_ok(plate());
  const auto& t = e.model->topology;
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const auto& m = t.edges[i].mid_point;
    if (std::abs(m.x - 20) < 1e-6 && std::abs(m.y) < 1e-6 && std::abs(m.z - 10) < 1e-6) return *features::edge_ref_of(t, i);
  }
  ADD_FAILURE() << "no front top edge";
  return {};
}

HandleVec rounded(HandleVec v) {
  for (double& c : v) c = std::round(c * 1e6) / 1e6 + 0.0;
  return v;
}

TEST(DragHandles, AnUnequalChamferPullsAcrossEachFaceAndFlipExchangesThem) {
  doc::FinishFeature chamfer;
  chamfer.edges = {front_top_edge()};
  chamfer.value = 2;
  chamfer.value2 = 3;
  chamfer.style = doc::BlendStyle::TwoDistances;
  const auto directions = [](const std::vector<DragHandle>& handles) {
    std::map<HandleKind, HandleVec> out;
    for (const DragHandle& h : handles) out[h.kind] = rounded(h.direction);
    return out;
  };
  AppState app = plate_with(doc::feature_kind::Chamfer{chamfer});
  auto handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 2u);
  const auto plain = directions(handles);
  // Into the top face (+Y) and down the front face (-Z), whichever the edge names first.
  const std::set<HandleVec> expected{{0, 1, 0}, {0, 0, -1}};
  EXPECT_EQ((std::set<HandleVec>{plain.at(HandleKind::EdgeSize), plain.at(HandleKind::EdgeSize2)}), expected);
  for (const DragHandle& h : handles) {
    const double value = h.kind == HandleKind::EdgeSize ? 2 : 3;
    EXPECT_EQ(rounded(h.anchor), rounded({20 + value * h.direction[0], value * h.direction[1], 10 + value * h.direction[2]}));
  }

  // The second arrow's drag writes the second distance alone.
  const DragHandle second = *std::ranges::find_if(handles, [](const DragHandle& h) { return h.kind == HandleKind::EdgeSize2; });
  const auto projected = project_handle(app, second, kRect);
  ASSERT_TRUE(projected);
  const ScreenPoint press{projected->anchor[0] + 20 * projected->direction[0], projected->anchor[1] + 20 * projected->direction[1]};
  ASSERT_TRUE(start_handle_drag(app, kRect, press));
  EXPECT_EQ(app.interaction->handle_drag->kind, HandleKind::EdgeSize2);
  const float ppu = projected->pixels_per_unit;
  ASSERT_TRUE(drag_handle_to(app, {press[0] + 2 * ppu * projected->direction[0], press[1] + 2 * ppu * projected->direction[1]}));
  const auto& stored = std::get<doc::feature_kind::Chamfer>(app.document->parts[0].features[2].kind).value;
  EXPECT_NEAR(stored.value2, 5, handle_step(ppu) / 2 + 1e-9);
  EXPECT_EQ(stored.value, 2);

  chamfer.flip = true;
  const auto flipped = directions(feature_handles(plate_with(doc::feature_kind::Chamfer{chamfer})));
  EXPECT_EQ(flipped.at(HandleKind::EdgeSize), plain.at(HandleKind::EdgeSize2));
  EXPECT_EQ(flipped.at(HandleKind::EdgeSize2), plain.at(HandleKind::EdgeSize));
  chamfer.style = doc::BlendStyle::DistanceAngle;
  handles = feature_handles(plate_with(doc::feature_kind::Chamfer{chamfer}));
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].kind, HandleKind::EdgeSize);
}

TEST(DragHandles, ScaleGrowsFromItsCentreTowardTheModelWithinItsRange) {
  doc::ScaleFeature scale;
  scale.factor = 2;
  AppState app = plate_with(doc::feature_kind::Scale{scale});
  auto handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 1u);
  const DragHandle& h = handles[0];
  EXPECT_EQ(h.kind, HandleKind::ScaleFactor);
  // Centroid (20, 15, 5); the side faces' centres lie 20 mm from it, the farthest.
  const double g = std::sqrt(20.0 * 20 + 15 * 15 + 5 * 5);
  EXPECT_NEAR(h.scale, 20, 1e-6);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(h.direction[k], (HandleVec{20, 15, 5})[k] / g, 1e-6);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(h.anchor[k], 40 * h.direction[k], 1e-5);
  EXPECT_EQ(h.range, (std::pair<double, double>{0.001, 1000000}));
  EXPECT_TRUE(h.positive_only);
  scale.non_uniform = true;
  EXPECT_TRUE(feature_handles(plate_with(doc::feature_kind::Scale{scale})).empty());
}

TEST(DragHandles, AFreeMoveShowsOneArrowPerWorldAxisFromTheMovedModel) {
  doc::MoveBodyFeature move;
  move.translation = {5, 0, 0};
  AppState app = plate_with(doc::feature_kind::Move{move});
  auto handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(handles[i].kind, HandleKind::AxisOffset);
    EXPECT_EQ(handles[i].sub, i);
    EXPECT_EQ(handles[i].direction[i], 1.0);
    EXPECT_EQ(rounded(handles[i].anchor), (HandleVec{25, 15, 5}));
  }
  EXPECT_EQ(handles[0].value, 5);
  // Pulling the X arrow writes the translation's x: the pointer's ray passing 3.456 further along the
  // arrow's line, whatever the perspective, to the hundredth.
  const auto projected = project_handle(app, handles[0], kRect);
  ASSERT_TRUE(projected);
  const auto screen = [&](double x) {
    return render::project_point(app.viewport.camera, kRect, {float(x), 15.0f, 5.0f});
  };
  const double x0 = 25 + 20 / projected->pixels_per_unit;  // 20 points along the arrow
  ASSERT_TRUE(start_handle_drag(app, kRect, screen(x0)));
  const auto& stored = std::get<doc::feature_kind::Move>(app.document->parts[0].features[2].kind).value;
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(drag_handle_to(app, screen(x0 + 3.456)));
  EXPECT_NEAR(stored.translation[0], 8.46, 1e-9);
  ASSERT_TRUE(drag_handle_to(app, screen(x0 - 7.003)));
  EXPECT_NEAR(stored.translation[0], -2.0, 1e-9);
  EXPECT_EQ(stored.translation[1], 0);
  EXPECT_EQ(app.journal->done.size(), steps + 1) << "one step for the drag";
  app.interaction->handle_drag.reset();

  app.document->parts[0].bindings.push_back({doc::FeatureId{3}, "y", "1"});
  handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[1].sub, 2u);
  move.mode = doc::MoveMode::PointToPoint;
  EXPECT_TRUE(feature_handles(plate_with(doc::feature_kind::Move{move})).empty());
}

// A free move about the Z axis gets a ring round that axis at the body's height; turned from a press on
// it, the angle follows the pointer about the axis, to the half degree, across the ±180 line without a
// jump, in one step per drag.
TEST(DragHandles, AFreeMovesRingTurnsItAboutItsMainAxis) {
  doc::MoveBodyFeature move;
  move.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
  move.angle = 10;
  AppState app = plate_with(doc::feature_kind::Move{move});
  const auto ring = move_ring(app, kRect);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->axis, 2);
  EXPECT_EQ(rounded(ring->centre), (HandleVec{0, 0, 5}));
  EXPECT_EQ(ring->angle, 10);
  const std::vector<ScreenPoint> outline = ring_outline(app, *ring, kRect);
  ASSERT_EQ(outline.size(), 49u);
  EXPECT_NEAR(outline.front()[0], outline.back()[0], 1e-3);
  // The point of the ring at an angle, as the pointer's angle reads it.
  const auto at = [&](double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const float r = float(ring->radius);
    return render::project_point(app.viewport.camera, kRect,
                                 {r * float(std::cos(a)), r * float(std::sin(a)), 5.0f});  // from X toward Y
  };
  EXPECT_TRUE(ring_hit(app, kRect, at(45)));
  const ScreenPoint centre = render::project_point(app.viewport.camera, kRect, {0, 0, 5});
  EXPECT_FALSE(ring_hit(app, kRect, centre));

  const auto angle = [&] {
    return std::get<doc::feature_kind::Move>(app.document->parts[0].features[2].kind).value.angle;
  };
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(start_ring_drag(app, kRect, at(45)));
  ASSERT_TRUE(drag_ring_to(app, at(75)));
  EXPECT_NEAR(angle(), 40, 1e-9);
  ASSERT_TRUE(drag_ring_to(app, at(75.1)));
  EXPECT_NEAR(angle(), 40, 1e-9) << "to the half degree";
  ASSERT_TRUE(drag_ring_to(app, at(75.4)));
  EXPECT_NEAR(angle(), 40.5, 1e-9);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  app.interaction->ring_drag.reset();

  ASSERT_TRUE(start_ring_drag(app, kRect, at(170)));
  ASSERT_TRUE(drag_ring_to(app, at(-170)));
  EXPECT_NEAR(angle(), 60.5, 1e-9) << "20 degrees on, not 340 back";
  EXPECT_EQ(app.journal->done.size(), steps + 2) << "the second turn is a step of its own";
  app.interaction->ring_drag.reset();

  // No ring for an axis of the model, a driven angle or another mode.
  const auto without = [](doc::MoveBodyFeature m) { return !move_ring(plate_with(doc::feature_kind::Move{m}), kRect); };
  doc::MoveBodyFeature other = move;
  other.axis = doc::axis_ref::Edge{front_top_edge()};
  EXPECT_TRUE(without(other));
  other = move;
  other.mode = doc::MoveMode::PointToPoint;
  EXPECT_TRUE(without(other));
  app.document->parts[0].bindings.push_back({doc::FeatureId{3}, "angle", "15"});
  EXPECT_FALSE(move_ring(app, kRect));
}

// The top face at z = 10.
doc::FaceRef top_face() {
  const features::PartEvaluation e = evaluate_ok(plate());
  const auto face = plane_face(e.model->topology, {0, 0, 1}, 10);
  if (!face) {
    ADD_FAILURE() << "no top face";
    return {};
  }
  return *features::face_ref_of(e.model->topology, *face);
}

// Positions along a path and the surface operations: one arrow each, where it sits, which way it grows,
// its value and scale; a bound field takes the arrow away.
TEST(DragHandles, PathPositionsAndSurfaceOperations) {
  namespace so = doc::surface_op;
  namespace cn = doc::construction;
  const doc::EdgeRef edge = front_top_edge();  // 40 long along X, mid (20, 0, 10)
  const doc::PathRef path = doc::path_ref::Edge{edge};
  const HandleVec x{1, 0, 0}, minus_x{-1, 0, 0}, up{0, 0, 1}, front{0, -1, 0};
  struct Case {
    const char* name;
    doc::FeatureKind kind;
    std::string_view field;  // the key that binding takes the arrow away
    HandleKind handle;
    std::set<HandleVec> directions;
    HandleVec base;    // the anchor is base + along · direction
    double along;
    double value, scale;
    std::optional<std::pair<double, double>> range;
    bool positive_only;
  };
  const Case cases[] = {
      {"path plane", doc::feature_kind::Construction{cn::PathPlane{path, 0.25}}, "ratio", HandleKind::PathRatio,
       {x, minus_x}, {20, 0, 10}, -0.25 * 40, 0.25, 40, std::pair{0.0, 1.0}, false},
      {"path point", doc::feature_kind::Construction{cn::PathPoint{path, 0.75}}, "ratio", HandleKind::PathRatio,
       {x, minus_x}, {20, 0, 10}, 0.25 * 40, 0.75, 40, std::pair{0.0, 1.0}, false},
      {"surface extrusion", doc::feature_kind::Surface{so::Extrude{doc::FeatureId{1}, 8.0, doc::Extent::OneSide, 0.0, {}}},
       "depth", HandleKind::ExtrudeDepth, {up}, {20, 15, 0}, 8, 8, 1, std::nullopt, true},
      {"surface offset", doc::feature_kind::Surface{so::Offset{{top_face()}, 3.0}}, "distance", HandleKind::OffsetDistance,
       {up}, {20, 15, 10}, 3, 3, 1, std::nullopt, false},
      {"edge extension", doc::feature_kind::Surface{so::ExtendEdges{{edge}, 2.0}}, "distance", HandleKind::OffsetDistance,
       {front, up}, {20, 0, 10}, 2, 2, 1, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = plate_with(c.kind);
    const auto handles = feature_handles(app);
    ASSERT_EQ(handles.size(), 1u);
    const DragHandle& h = handles[0];
    EXPECT_EQ(h.kind, c.handle);
    EXPECT_TRUE(c.directions.contains(rounded(h.direction))) << h.direction[0] << " " << h.direction[1] << " " << h.direction[2];
    const HandleVec expected{c.base[0] + c.along * h.direction[0], c.base[1] + c.along * h.direction[1],
                             c.base[2] + c.along * h.direction[2]};
    EXPECT_EQ(rounded(h.anchor), rounded(expected));
    EXPECT_EQ(h.value, c.value);
    EXPECT_NEAR(h.scale, c.scale, 1e-9);
    EXPECT_EQ(h.range, c.range);
    EXPECT_EQ(h.positive_only, c.positive_only);
    EXPECT_EQ(h.feature, 3);
    app.document->parts[0].bindings.push_back({doc::FeatureId{3}, std::string(c.field), "1"});
    EXPECT_TRUE(feature_handles(app).empty());
  }
}

// The edge extension's arrow on a closed edge (the rim of a shaft's end) leaves the rim's middle beyond the
// edge, away from the rim's first face: up along the side, or outwards in the end's plane. A chord from end to
// end of the closed edge gave it no direction, and no arrow.
TEST(DragHandles, AnEdgeExtensionOnAClosedRimPointsOutOfTheFace) {
  doc::Part part = features::testing::shaft();  // radius 5 along Z, 50 long
  const features::PartEvaluation e = evaluate_ok(part);
  const features::BodyTopology& t = e.model->topology;
  std::optional<doc::EdgeRef> rim;
  for (std::size_t i = 0; i < t.edges.size() && !rim; ++i)
    if (t.edges[i].circle && std::abs(t.edges[i].mid_point.z - 50) < 1e-6) rim = features::edge_ref_of(t, i);
  ASSERT_TRUE(rim);
  part.features.push_back(features::testing::feature(3, doc::feature_kind::Surface{doc::surface_op::ExtendEdges{{*rim}, 2.0}}));
  part.next_id = 4;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.selected_feature = doc::FeatureId{3};
  const auto handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 1u);
  const DragHandle& h = handles[0];
  EXPECT_EQ(h.kind, HandleKind::OffsetDistance);
  const bool up = std::abs(h.direction[2] - 1.0) < 1e-6;
  const bool outwards = std::abs(h.direction[2]) < 1e-6 && std::hypot(h.anchor[0], h.anchor[1]) > 5.0;
  EXPECT_TRUE(up || outwards) << h.direction[0] << " " << h.direction[1] << " " << h.direction[2];
  // Two from the rim: above it, or out of it.
  EXPECT_NEAR(up ? h.anchor[2] - 50.0 : std::hypot(h.anchor[0], h.anchor[1]) - 5.0, 2.0, 1e-3);
}

TEST(DragHandles, APathPositionStaysOnThePathWhateverThePointerDoes) {
  const doc::PathRef path = doc::path_ref::Edge{front_top_edge()};
  AppState app = plate_with(doc::feature_kind::Construction{doc::construction::PathPoint{path, 0.5}});
  const auto handles = feature_handles(app);
  ASSERT_EQ(handles.size(), 1u);
  const auto projected = project_handle(app, handles[0], kRect);
  ASSERT_TRUE(projected);
  const auto ratio = [&] {
    return std::get<doc::construction::PathPoint>(std::get<doc::feature_kind::Construction>(app.document->parts[0].features[2].kind).value)
        .ratio;
  };
  const ScreenPoint press{projected->anchor[0] + 20 * projected->direction[0], projected->anchor[1] + 20 * projected->direction[1]};
  ASSERT_TRUE(start_handle_drag(app, kRect, press));
  const float ppu = projected->pixels_per_unit;  // points per whole path
  ASSERT_TRUE(drag_handle_to(app, {press[0] + 0.1f * ppu * projected->direction[0], press[1] + 0.1f * ppu * projected->direction[1]}));
  EXPECT_NEAR(ratio(), 0.6, handle_step(ppu) / 2 + 1e-9);
  ASSERT_TRUE(drag_handle_to(app, {press[0] + 5 * ppu * projected->direction[0], press[1] + 5 * ppu * projected->direction[1]}));
  EXPECT_EQ(ratio(), 1.0);
  ASSERT_TRUE(drag_handle_to(app, {press[0] - 5 * ppu * projected->direction[0], press[1] - 5 * ppu * projected->direction[1]}));
  EXPECT_EQ(ratio(), 0.0);
}

}  // namespace
}  // namespace vx::app
