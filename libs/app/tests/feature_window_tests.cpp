#include "app/dialogs/feature_window.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "app/assembly/assembly_view.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

TEST(FeatureWindowPlace, UnderTheBandWhenItFitsElseBesideTheCube) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::array<float, 4> view;
    float height;
    FeatureWindowPlace place;
  } cases[] = {
      {"room for it", {272, 174, 1012, 774}, 300, {1012 - 12 - 300, 174 + 118, 300, true}},
      {"short content counts as 220", {0, 0, 800, 346}, 10, {800 - 12 - 300, 118, 300, true}},
      {"just too little room", {0, 0, 800, 345}, 10, {800 - 146 - 300, 10, 300, false}},
      {"a 300 high view", {272, 174, 1012, 474}, 240, {1012 - 146 - 300, 184, 300, false}},
      {"a narrow view keeps 8 from its left", {100, 0, 400, 900}, 240, {108, 118, 300, true}},
      {"an unmeasured window goes beside", {0, 0, 800, 900}, nan, {800 - 146 - 300, 10, 300, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(feature_window_place(c.view, c.height), c.place) << c.what;
}

TEST(FeatureWindowPlace, TheWidthStaysWithinItsBoundsAndTheBodyEndsAboveTheViewsBottom) {
  EXPECT_EQ(feature_window_place({0, 0, 1200, 900}, 300, 500).width, 420);
  EXPECT_EQ(feature_window_place({0, 0, 1200, 900}, 300, 100).width, 300);
  // 300 high, beside the cube at 10 from the top: what is left under a 40-point title row.
  EXPECT_FLOAT_EQ(feature_window_body_limit({272, 174, 1012, 474}, 184, 40), 474 - 8 - 184 - 40);
  EXPECT_FLOAT_EQ(feature_window_body_limit({0, 0, 800, 100}, 10, 40), 60) << "always some of the body";
  EXPECT_FLOAT_EQ(feature_window_body_limit({0, 0, 800, 900}, 10, std::numeric_limits<float>::quiet_NaN()), 60);
}

// The View band centred at the view's bottom, 300 to 500 across and 860 to 890 down: a window whose span
// meets it ends 8 above its top, one beside it at the view's bottom.
TEST(FeatureWindowPlace, TheBodyEndsAboveTheViewBandWhereTheyMeet) {
  const std::array<float, 4> view{0, 0, 800, 900};
  const std::optional<std::array<float, 4>> band = std::array<float, 4>{300, 860, 500, 890};
  struct Case {
    const char* what;
    std::array<float, 2> x;
    float limit;
  };
  const Case cases[] = {
      {"at the view's left, over the band's left end", {8, 308}, 860 - 8 - 10 - 40},
      {"at the top right, over the band's right end", {488, 788}, 860 - 8 - 10 - 40},
      {"clear of the band at the left", {0, 300}, 900 - 8 - 10 - 40},
      {"clear of the band at the right", {500, 800}, 900 - 8 - 10 - 40},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(feature_window_body_limit(view, 10, 40, band, c.x), c.limit) << c.what;
  EXPECT_FLOAT_EQ(feature_window_body_limit(view, 10, 40, std::nullopt, {8, 308}), 900 - 8 - 10 - 40) << "no band";
  EXPECT_FLOAT_EQ(feature_window_body_limit(view, 870, 0, band, {8, 308}), 60) << "a window below the band's top";
}

TEST(FeatureWindowPlace, HeightsAreKeptWhenTheyMoveByMoreThanHalfAPoint) {
  DialogSession s;
  EXPECT_TRUE(note_feature_window_heights(s, 400, 50));
  EXPECT_FALSE(note_feature_window_heights(s, 400.4f, 50.4f)) << "no new placement, no repaint";
  EXPECT_EQ(s.window_content_height, 400);
  EXPECT_TRUE(note_feature_window_heights(s, 400.6f, 50));
  EXPECT_FLOAT_EQ(s.window_content_height, 400.6f);
  EXPECT_TRUE(note_feature_window_heights(s, 400.6f, -3));
  EXPECT_EQ(s.window_chrome_height, 0) << "never below 0";
  EXPECT_FALSE(note_feature_window_heights(s, std::numeric_limits<float>::quiet_NaN(), 0));
  EXPECT_FLOAT_EQ(s.window_content_height, 400.6f);
}

// The window leaves the view's right for its left only when it covers the model's box (8 around it) there
// and the left covers less than half as much; the camera stays either way.
TEST(FeatureWindowPlace, TheWindowGoesBesideTheModel) {
  const std::array<float, 4> view{272, 174, 1012, 774};
  const std::array<float, 4> window{700, 292, 1000, 700};
  const struct {
    const char* what;
    std::array<float, 4> model;
    bool left;
  } cases[] = {
      {"a model clear of the window", {300, 300, 680, 500}, false},
      {"a model under the window at the right", {650, 300, 900, 500}, true},
      {"a model as wide as the view: covered as much either way", {200, 200, 1100, 700}, false},
      {"more of it at the left", {290, 300, 720, 500}, false},
      {"about the middle, a little less at the left", {530, 300, 760, 500}, false},
      {"a model below the window", {650, 720, 900, 760}, false},
      {"a point of a model under the window", {800, 400, 800, 400}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(feature_window_goes_left(view, window, c.model), c.left) << c.what;
  EXPECT_FALSE(feature_window_goes_left({700, 174, 1012, 774}, window, {650, 300, 900, 500}))
      << "a view no wider than the window: no other side";
  EXPECT_EQ(feature_window_place(view, 300, 300, true), (FeatureWindowPlace{272 + 8, 174 + 118, 300, true}));
  EXPECT_EQ(feature_window_place({272, 174, 1012, 474}, 240, 300, true), (FeatureWindowPlace{280, 184, 300, false}));
}

// The model's box on the screen holds the mesh and the shown sketches' points, without the sketch's axes:
// an extrusion's profile waiting for its click counts as much as a solid.
TEST(FeatureWindowPlace, TheModelsBoxOnTheScreenHoldsTheMeshAndTheShownSketches) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::part_of({features::testing::sketch_feature(1, features::testing::rectangle(10, 5, 40, 30))});
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  const std::array<float, 4> view{272, 174, 1012, 734};
  const render::ScreenRect rect{272, 174, 740, 560};
  EXPECT_FALSE(model_screen_box(init_app_state(doc::Settings{}, doc::new_document()), view)) << "nothing shown";
  (void)request_rebuild(app);
  wait_for_rebuild(app);
  const std::vector<std::array<float, 3>> corners{{10, 5, 0}, {50, 5, 0}, {10, 35, 0}, {50, 35, 0}};
  ASSERT_TRUE(render::fit_camera(app.viewport.camera, corners));
  const auto box = model_screen_box(app, view);
  ASSERT_TRUE(box) << "a sketch alone shows";
  std::array<float, 4> expected{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& p : corners) {
    const auto s = render::project_point(app.viewport.camera, rect, p);
    expected = {std::min(expected[0], s[0]), std::min(expected[1], s[1]), std::max(expected[2], s[0]),
                std::max(expected[3], s[1])};
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR((*box)[k], expected[k], 1e-2f) << "the box is the rectangle's, axes left out";

  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{-60, -40, 0}, {-50, -40, 0}};
  app.viewport.mesh = mesh;
  const auto with_mesh = model_screen_box(app, view);
  ASSERT_TRUE(with_mesh);
  EXPECT_NEAR((*with_mesh)[0], render::project_point(app.viewport.camera, rect, {-60, -40, 0})[0], 1e-2f);
  EXPECT_NEAR((*with_mesh)[2], expected[2], 1e-2f);
  app.viewport.show_model = false;
  const auto hidden = model_screen_box(app, view);
  ASSERT_TRUE(hidden);
  EXPECT_NEAR((*hidden)[0], expected[0], 1e-2f) << "a hidden model leaves the sketch";
}

// A model reaching behind the eye is drawn out to the view's edge on that side: its box reaches that way, so
// a window at the right over its near end keeps its place rather than going left over the rest of it.
TEST(FeatureWindowPlace, AModelReachingBehindTheEyeReachesOutOfTheViewOnItsSide) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.viewport.camera = render::OrbitCamera{};
  app.viewport.camera.yaw = -1.5707963f;  // the eye at (0, -50, 0) looking along +Y
  app.viewport.camera.pitch = 0.0f;
  app.viewport.camera.distance = 50.0f;
  app.viewport.camera.orthographic = false;
  const std::array<float, 4> view{272, 174, 1012, 734};
  const std::array<float, 4> window{700, 292, 1000, 592};
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = {{20, 0, 0}, {30, 0, 5}, {-20, -80, 0}};  // the last 30 behind the eye, at its left
  mesh->triangles = {0, 1, 2};
  app.viewport.mesh = mesh;
  const auto box = model_screen_box(app, view);
  ASSERT_TRUE(box);
  EXPECT_LT((*box)[0], view[0]) << "out of the view at the left";
  EXPECT_GT((*box)[2], window[0]) << "its near end under the window";
  EXPECT_FALSE(feature_window_goes_left(view, window, *box));
}

// A block fitted in the middle of a 1280 x 800 window's view, and the feature window beside the cube over
// its middle: the camera sets the block wholly left of the window, once; a model partly out of the view
// is brought back; a model already whole and clear of the window, a room too narrow or no model leave the
// camera alone.
TEST(FeatureWindowPlace, TheModelUnderTheWindowIsSetBesideIt) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  for (const float x : {-40.0f, 40.0f})
    for (const float y : {-25.0f, 25.0f})
      for (const float z : {0.0f, 30.0f}) mesh->positions.push_back({x, y, z});
  const std::array<float, 4> view{272, 174, 1012, 734};
  const std::array<float, 4> window{566, 184, 866, 620};
  const render::ScreenRect rect{272, 174, 740, 560};
  EXPECT_FALSE(set_model_beside_window(app, view, window)) << "no model";
  render::set_scene_mesh_fitted(app.viewport, mesh);
  const render::Camera fitted = app.viewport.camera;

  EXPECT_FALSE(set_model_beside_window(app, view, {272 + 40, 184, 272 + 700, 700})) << "no room 80 wide and high";
  EXPECT_EQ(app.viewport.camera, fitted);
  ASSERT_TRUE(set_model_beside_window(app, view, window));
  for (const auto& p : mesh->positions) {
    const auto s = render::project_point(app.viewport.camera, rect, p);
    EXPECT_GE(s[0], 272 + 8);
    EXPECT_LE(s[0], 566 - 8);
    EXPECT_GE(s[1], 174 + 8);
    EXPECT_LE(s[1], 734 - 8);
  }
  const render::Camera aside = app.viewport.camera;
  EXPECT_FALSE(set_model_beside_window(app, view, window)) << "already clear of it";
  EXPECT_EQ(app.viewport.camera, aside);

  // A model clear of the window but partly out of the view is brought in.
  app.viewport.camera = aside;
  render::camera_pan(app.viewport.camera, -200, 0, 560);
  ASSERT_TRUE(set_model_beside_window(app, view, window));
  for (const auto& p : mesh->positions) EXPECT_GE(render::project_point(app.viewport.camera, rect, p)[0], 272 + 8);

  // A short window leaves the larger room under it.
  app.viewport.camera = fitted;
  ASSERT_TRUE(set_model_beside_window(app, view, {566, 184, 866, 380}));
  for (const auto& p : mesh->positions) EXPECT_GE(render::project_point(app.viewport.camera, rect, p)[1], 380 + 8);
}

// A short view under a wide band at its bottom and a bar at its right: the model goes into what both
// leave, above the band and left of the bar, each kept 8 points away.
TEST(FeatureWindowPlace, TheModelIsSetClearOfTheBandAndTheBarTogether) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  for (const float x : {-50.0f, 50.0f})
    for (const float y : {-50.0f, 50.0f})
      for (const float z : {-1.0f, 1.0f}) mesh->positions.push_back({x, y, z});
  render::set_scene_mesh_fitted(app.viewport, mesh);
  const std::array<float, 4> view{190, 174, 570, 335};
  const std::array<float, 4> band{220, 255, 540, 317}, bar{500, 180, 560, 250};
  const render::ScreenRect rect{190, 174, 380, 161};
  const std::array<std::array<float, 4>, 2> over{band, bar};
  ASSERT_TRUE(set_model_clear_of(app, view, over));
  for (const auto& p : mesh->positions) {
    const auto s = render::project_point(app.viewport.camera, rect, p);
    EXPECT_GE(s[0], 190 + 8 - 0.01f);
    EXPECT_LE(s[0], 500 - 8 + 0.01f);
    EXPECT_GE(s[1], 174 + 8 - 0.01f);
    EXPECT_LE(s[1], 255 - 8 + 0.01f);
  }
  EXPECT_FALSE(set_model_clear_of(app, view, over)) << "already clear of both";
  // The band alone over a view too short to leave 48 points above it: the camera stays.
  render::set_scene_mesh_fitted(app.viewport, mesh);
  const render::Camera fitted = app.viewport.camera;
  EXPECT_FALSE(set_model_beside_window(app, view, {200, 200, 560, 320}));
  EXPECT_EQ(app.viewport.camera, fitted);
}

// The assembly view's Home and Fit on a standing tablet, the touch bar down the view's right over the middle:
// the assembly goes left of the bar, 8 points clear, rather than under it; without the bar, the plain fit.
TEST(FeatureWindowPlace, TheAssemblysHomeAndFitLeaveItClearOfTheTouchBar) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  for (const float x : {-50.0f, 50.0f})
    for (const float y : {-50.0f, 50.0f})
      for (const float z : {0.0f, 40.0f}) mesh->positions.push_back({x, y, z});
  render::set_scene_mesh_fitted(app.assembly_viewport, mesh);
  const render::Camera fitted = app.assembly_viewport.camera;
  const std::array<float, 4> view{0, 120, 600, 900}, bar{480, 300, 590, 720};
  const render::ScreenRect rect{0, 120, 600, 780};
  const auto box = [&] {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : mesh->positions) {
      const auto s = render::project_point(app.assembly_viewport.camera, rect, p);
      b = {std::min(b[0], s[0]), std::min(b[1], s[1]), std::max(b[2], s[0]), std::max(b[3], s[1])};
    }
    return b;
  };
  ASSERT_GT(box()[2], bar[0]) << "the plain fit reaches under the bar";
  render::camera_pan(app.assembly_viewport.camera, -200, 80, 780);
  (void)apply_assembly_view_command(app, view_command::Fit{});
  EXPECT_EQ(app.assembly_viewport.camera, fitted) << "no bar shown";

  app.menus->touch_bar_shown = InterfaceState::ShownBar{view, bar};
  for (const ViewCommand command : {ViewCommand{view_command::Fit{}}, ViewCommand{view_command::Home{}}}) {
    render::camera_pan(app.assembly_viewport.camera, -200, 80, 780);
    (void)apply_assembly_view_command(app, command);
    const auto b = box();
    EXPECT_GE(b[0], view[0] + 8 - 0.01f) << command.index();
    EXPECT_LE(b[2], bar[0] - 8 + 0.01f) << command.index();
    EXPECT_GE(b[1], view[1] + 8 - 0.01f) << command.index();
    EXPECT_LE(b[3], view[3] - 8 + 0.01f) << command.index();
  }
}

// F or the view band's Fit while a feature's window stands over the view fits the model beside the window;
// the window of another feature than the open one, or none, leaves the plain fit.
TEST(FeatureWindowPlace, FittingTheViewKeepsTheModelBesideTheWindow) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_FALSE(fit_part_view(app)) << "no model";
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  for (const float x : {-40.0f, 40.0f})
    for (const float y : {-25.0f, 25.0f})
      for (const float z : {0.0f, 30.0f}) mesh->positions.push_back({x, y, z});
  render::set_scene_mesh_fitted(app.viewport, mesh);
  const render::Camera fitted = app.viewport.camera;
  const std::array<float, 4> view{272, 174, 1012, 734};
  const std::array<float, 4> window{566, 184, 866, 620};
  const render::ScreenRect rect{272, 174, 740, 560};
  render::camera_pan(app.viewport.camera, -300, 120, 560);

  ASSERT_TRUE(fit_part_view(app));
  EXPECT_EQ(app.viewport.camera, fitted) << "no window shown";
  app.dialog->window_shown = DialogSession::ShownWindow{doc::FeatureId{4}, view, window};
  app.dialog->feature = doc::FeatureId{3};
  render::camera_pan(app.viewport.camera, -300, 120, 560);
  ASSERT_TRUE(fit_part_view(app));
  EXPECT_EQ(app.viewport.camera, fitted) << "the window drawn was another feature's";

  app.dialog->feature = doc::FeatureId{4};
  render::camera_pan(app.viewport.camera, -300, 120, 560);
  ASSERT_TRUE(fit_part_view(app));
  for (const auto& p : mesh->positions) {
    const auto s = render::project_point(app.viewport.camera, rect, p);
    EXPECT_GE(s[0], 272 + 8);
    EXPECT_LE(s[0], 566 - 8);
    EXPECT_GE(s[1], 174 + 8);
    EXPECT_LE(s[1], 734 - 8);
  }
}

// A part holding only a sketch has no solid to fit: Home and Fit frame the sketch, placed on its plane.
TEST(FeatureWindowPlace, APartHoldingOnlyASketchIsFittedToIt) {
  doc::Document d = doc::new_document();
  d.parts = {features::testing::part_of(
      {features::testing::sketch_feature(1, features::testing::rectangle(100, 50, 20, 10),
                                         doc::sketch_plane::Base{doc::BasePlane::XY, 7})})};
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  ASSERT_FALSE(app.viewport.mesh && !app.viewport.mesh->positions.empty());
  app.viewport.camera.target = {0, 0, 0};
  ASSERT_TRUE(fit_part_view(app));
  EXPECT_NEAR(app.viewport.camera.target[0], 110, 1e-3);
  EXPECT_NEAR(app.viewport.camera.target[1], 55, 1e-3);
  EXPECT_NEAR(app.viewport.camera.target[2], 7, 1e-3);
  EXPECT_NEAR(app.viewport.camera.distance, std::hypot(20.0, 10.0) / 2 / std::sin(app.viewport.camera.fov_y / 2) * 1.5,
              1e-2);
}

// The view frames its first model by itself: centred, a first solid stands under the window at either side.
// For the user's own new feature the window, at its place, sets it beside itself once; a later rebuild (the view
// had a model), a dialog the program opened on a feature it made (not new to the dialog), no dialog, the
// document's own camera, or a camera moved before the window stood leave the view as it is.
TEST(FeatureWindowPlace, AFirstSolidOfTheUsersNewFeatureIsSetBesideTheWindow) {
  doc::Document d = doc::new_document();
  d.parts = {features::testing::plate()};
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  const std::array<float, 4> view{272, 174, 1012, 618};
  const std::array<float, 4> window{280, 184, 580, 610};  // at the left, 300 wide, nearly the view's height
  const render::ScreenRect rect{272, 174, 740, 444};
  const auto first_model = [&](std::optional<doc::FeatureId> dialog, bool is_new) {
    app.dialog->feature = dialog;
    app.dialog->is_new = is_new;
    render::clear_scene_mesh(app.viewport);
    request_rebuild(app);
    wait_for_rebuild(app);
    ASSERT_TRUE(app.viewport.mesh);
  };
  const auto right_of_window = [&] {
    for (const auto& p : app.viewport.mesh->positions)
      if (!(render::project_point(app.viewport.camera, rect, p)[0] >= 580 + 8)) return false;
    return true;
  };

  ASSERT_NO_FATAL_FAILURE(first_model(doc::FeatureId{2}, true));
  ASSERT_FALSE(right_of_window()) << "framed at the view's middle, under the window";
  const render::Camera framed = app.viewport.camera;
  ASSERT_TRUE(set_first_model_beside_window(app, view, window));
  EXPECT_TRUE(right_of_window());
  EXPECT_EQ(app.viewport.camera.yaw, framed.yaw) << "its turn kept";
  EXPECT_EQ(app.viewport.camera.pitch, framed.pitch);
  const render::Camera aside = app.viewport.camera;
  render::camera_pan(app.viewport.camera, -150, 0, 444);
  const render::Camera panned = app.viewport.camera;
  EXPECT_FALSE(set_first_model_beside_window(app, view, window)) << "once";
  EXPECT_EQ(app.viewport.camera, panned) << "the user's own pan after it stays";
  app.viewport.camera = aside;
  request_rebuild(app);
  wait_for_rebuild(app);
  EXPECT_FALSE(set_first_model_beside_window(app, view, window)) << "the view had its model: no framing";
  EXPECT_EQ(app.viewport.camera, aside);

  const struct {
    const char* what;
    std::optional<doc::FeatureId> dialog;
    bool is_new;
    bool document_camera;
    bool turned_before;
  } kept[] = {
      {"a dialog the program opened", doc::FeatureId{2}, false, false, false},
      {"no dialog open", std::nullopt, false, false, false},
      {"the document's own camera", doc::FeatureId{2}, true, true, false},
      {"the camera turned before the window stood", doc::FeatureId{2}, true, false, true},
  };
  for (const auto& c : kept) {
    if (c.document_camera) app.pending_camera = aside;
    ASSERT_NO_FATAL_FAILURE(first_model(c.dialog, c.is_new)) << c.what;
    if (c.turned_before) render::camera_orbit(app.viewport.camera, 0.3f, 0.2f, 0.0f);
    const render::Camera before = app.viewport.camera;
    EXPECT_FALSE(set_first_model_beside_window(app, view, window)) << c.what;
    EXPECT_EQ(app.viewport.camera, before) << c.what;
  }
}

TEST(FeatureWindowTexts, EdgeCounts) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(edge_count_text(0), "no edge");
  EXPECT_EQ(edge_count_text(1), "1 edge");
  EXPECT_EQ(edge_count_text(3), "3 edges");
  i18n::LanguageScope french(false);
  EXPECT_EQ(edge_count_text(2), "2 aretes");
}

}  // namespace
}  // namespace vx::app
