#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/interaction/drag_handles.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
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

}  // namespace
}  // namespace vx::app
