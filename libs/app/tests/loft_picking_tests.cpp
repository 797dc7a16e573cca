// A loft's sections built by clicks in the part view: closed profiles clicked inside, the list toggled,
// an open contour refused for a solid loft, a sketch after the loft moved before it; and the closed-chain
// test behind the sections' "open" mark.
#include <gtest/gtest.h>

#include "app/base/status.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/state/dialog_session.hpp"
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
// dialog open, and an open line at z 0 beside them (4).
struct LoftScene {
  AppState app;
  render::ScreenRect rect{0, 0, 900, 700};
  explicit LoftScene(bool line_after_loft = false) : app(test::state_of(part(line_after_loft))) {
    app.viewport.camera.target = {10, 10, 15};
    app.viewport.camera.pitch = 0.5f;
    app.viewport.camera.distance = 150.0f;
    app.selected_feature = doc::FeatureId{3};
    EXPECT_TRUE(open_feature_dialog(app, doc::FeatureId{3}));
  }
  static doc::Part part(bool line_after_loft) {
    sketch::Sketch line = sketch::empty_sketch();
    sketch::add_line(line, sketch::add_point(line, 40, 0), sketch::add_point(line, 40, 20));
    doc::Feature open = sketch_feature(4, std::move(line));
    std::vector<doc::Feature> features{
        sketch_feature(1, rectangle(0, 0, 20, 20)),
        sketch_feature(2, circle(10, 10, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 30}),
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

}  // namespace
}  // namespace vx::app
