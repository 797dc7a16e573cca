#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "app/view/axis_hover.hpp"
#include "app/view/display_mode.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_names.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "render/camera_ops.hpp"
#include "render/camera_orbit.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

namespace vc = view_command;

render::Viewport with_mesh(std::vector<std::array<float, 3>> positions) {
  render::Viewport v = render::new_viewport();
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  mesh->positions = std::move(positions);
  v.mesh = mesh;
  return v;
}

TEST(ViewCommands, SetViewAndOrbitTurnTheCamera) {
  i18n::LanguageScope english(true);
  render::Viewport v = render::new_viewport();
  v.camera.roll = 0.3f;
  v.camera.target = {1, 2, 3};
  v.camera.distance = 42.0f;
  EXPECT_EQ(apply_view_command(v, vc::SetView{StandardView::Top, standard_view_label(StandardView::Top)}), "Top");
  EXPECT_EQ(v.camera.roll, 0.0f);
  EXPECT_FLOAT_EQ(v.camera.pitch, 1.5707963f);
  EXPECT_FLOAT_EQ(v.camera.yaw, -1.5707963f);
  EXPECT_EQ(v.camera.target, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(v.camera.distance, 42.0f);

  // The orbit turns 0.008 rad per point: from the front view a horizontal drag turns the yaw, a
  // vertical one the pitch.
  apply_view_command(v, vc::SetView{StandardView::Front, standard_view_label(StandardView::Front)});
  const float yaw = v.camera.yaw, pitch = v.camera.pitch;
  EXPECT_FALSE(apply_view_command(v, vc::Orbit{10, 0}));
  EXPECT_NEAR(v.camera.yaw, yaw - 0.08f, 1e-5);
  EXPECT_FALSE(apply_view_command(v, vc::Orbit{0, -5}));
  EXPECT_NEAR(v.camera.pitch, pitch - 0.04f, 1e-5);

  render::Viewport iso = render::new_viewport(), alt = render::new_viewport();
  iso.camera.yaw = alt.camera.yaw = 2.0f;
  apply_view_command(iso, vc::SetView{StandardView::Isometric, "a"});
  apply_view_command(alt, vc::SetView{StandardView::IsometricAlt, "b"});
  EXPECT_EQ(iso.camera, alt.camera);
  EXPECT_EQ(standard_view_label(StandardView::IsometricAlt), "Isometric");

  const StandardView views[] = {StandardView::Front, StandardView::Right, StandardView::Bottom, StandardView::Back,
                                StandardView::Left};
  const char* labels_fr[] = {"Face", "Droite", "Dessous", "Arriere", "Gauche"};
  i18n::LanguageScope french(false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(standard_view_label(views[i]), labels_fr[i]);
  EXPECT_EQ(standard_view_angles(StandardView::Left).yaw, 3.14159265f);
  EXPECT_EQ(standard_view_angles(StandardView::Back).yaw, 1.57079633f);
}

// The title names the view in the language of the moment, not the one it was set in, and no longer once
// an orbit has turned the camera away from it ("Isometrique" stayed over a turned view).
TEST(ViewCommands, TheShownNameFollowsTheLanguageAndLeavesWithAnOrbit) {
  render::Viewport v = render::new_viewport();
  std::string stored;
  {
    i18n::LanguageScope french(false);
    stored = std::string(*apply_view_command(v, vc::Home{}));
    EXPECT_EQ(shown_view_name(stored, v.camera), "Isometrique");
  }
  i18n::LanguageScope english(true);
  EXPECT_EQ(shown_view_name(stored, v.camera), "Isometric");
  stored = std::string(*apply_view_command(v, vc::SetView{StandardView::Top, standard_view_label(StandardView::Top)}));
  EXPECT_EQ(shown_view_name(stored, v.camera), "Top");
  EXPECT_FALSE(apply_view_command(v, vc::Fit{}));  // the direction stays, so does the name
  EXPECT_EQ(shown_view_name(stored, v.camera), "Top");
  (void)apply_view_command(v, vc::Orbit{2, 0});
  EXPECT_EQ(shown_view_name(stored, v.camera), "");
  stored = std::string(*apply_view_command(v, vc::SetView{StandardView::Front, "Front"}));
  render::camera_orbit_z_up(v.camera, 0.0f, 0.01f);
  EXPECT_EQ(shown_view_name(stored, v.camera), "");
  EXPECT_EQ(shown_view_name("Sideways", render::new_viewport().camera), "");
}

// The title is read on every frame while job threads name things in the interface language (a solve's
// load case): reading it never switches the language, even for a moment ("Cas 1" in an English file).
TEST(ViewCommands, ReadingTheShownNameLeavesTheLanguageAlone) {
  i18n::LanguageScope english(true);
  const render::Viewport v = render::new_viewport();
  std::atomic<bool> done = false;
  std::atomic<int> french_seen = 0;
  std::thread watcher([&] {
    while (!done.load())
      if (!i18n::ui_english()) french_seen.fetch_add(1);
  });
  for (int i = 0; i < 20000 && french_seen.load() == 0; ++i) (void)shown_view_name("Isometrique", v.camera);
  done = true;
  watcher.join();
  EXPECT_EQ(french_seen.load(), 0);
  EXPECT_EQ(shown_view_name("Isometrique", v.camera), "Isometric");
}

TEST(ViewCommands, FitAndHome) {
  render::Viewport point = with_mesh({{5, 6, 7}});
  EXPECT_FALSE(apply_view_command(point, vc::Fit{}));
  EXPECT_EQ(point.camera.target, (std::array<float, 3>{5, 6, 7}));
  const double distance = 0.001 / std::sin(point.camera.fov_y / 2.0) * 1.5;
  EXPECT_NEAR(point.camera.distance, distance, 1e-7);
  EXPECT_FLOAT_EQ(point.camera.near, 0.01f);
  EXPECT_NEAR(point.camera.far, distance * 100, 1e-5);

  render::Viewport box = with_mesh({{0, 0, 0}, {100, 100, 100}, {50, std::nanf(""), 20}});
  const float yaw = box.camera.yaw = 1.0f;
  apply_view_command(box, vc::Fit{});
  EXPECT_EQ(box.camera.yaw, yaw);  // the direction stays
  EXPECT_EQ(box.camera.target, (std::array<float, 3>{50, 50, 50}));
  EXPECT_NEAR(box.camera.distance, 339.46, 0.01);
  EXPECT_NEAR(box.camera.near, 0.339, 0.001);
  EXPECT_NEAR(box.camera.far, 33946, 1);

  i18n::LanguageScope french(false);
  render::Viewport empty = render::new_viewport();
  empty.camera.yaw = 2.0f;
  empty.camera.roll = 0.5f;
  const render::Camera before = empty.camera;
  EXPECT_EQ(apply_view_command(empty, vc::Home{}), "Isometrique");
  EXPECT_FLOAT_EQ(empty.camera.yaw, -0.785398163f);
  EXPECT_FLOAT_EQ(empty.camera.pitch, 0.615f);
  EXPECT_EQ(empty.camera.roll, 0.0f);
  EXPECT_EQ(empty.camera.distance, before.distance);  // nothing to fit
  i18n::LanguageScope english(true);
  EXPECT_EQ(apply_view_command(box, vc::Home{}), "Isometric");

  EXPECT_FALSE(apply_view_command(box, vc::SetOrthographic{true}));
  EXPECT_TRUE(box.camera.orthographic);
  const render::Camera kept = box.camera;
  for (const ViewCommand& c :
       {ViewCommand(vc::ToggleMeasure{}), ViewCommand(vc::SectionView{}), ViewCommand(vc::ToggleVisibility{6})}) {
    EXPECT_FALSE(apply_view_command(box, c));
    EXPECT_EQ(box.camera, kept);
  }
}

TEST(CameraOps, RightAxisAndSegmentProjection) {
  render::Camera c = render::new_viewport().camera;
  const auto right = render::camera_view(c);
  EXPECT_NEAR(right[0], -std::sin(c.yaw), 1e-6);
  EXPECT_NEAR(right[1], std::cos(c.yaw), 1e-6);
  EXPECT_NEAR(right[2], 0.0f, 1e-6);
  c.roll = 1.5707963f;  // the right axis turns into the old up direction's opposite plane
  const auto rolled = render::camera_view(c);
  EXPECT_NEAR(std::hypot(rolled[0], rolled[1], rolled[2]), 1.0, 1e-5);
  EXPECT_GT(std::abs(rolled[2]), 0.5f);

  render::Camera front = render::new_viewport().camera;
  front.yaw = -1.5707963f;
  front.pitch = 0.0f;
  const render::ScreenRect rect{100, 50, 400, 200};
  const auto s = render::project_segment(front, rect, {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->first[0], 300.0f, 1e-3);  // the target is the rectangle's centre
  EXPECT_NEAR(s->first[1], 150.0f, 1e-3);
  EXPECT_GT(s->second[0], s->first[0]);  // +X is to the right seen from the front
  const auto up = render::project_segment(front, rect, {0, 0, 0}, {0, 0, 1});
  EXPECT_LT(up->second[1], up->first[1]);  // +Z is up, screen y grows downwards
  // Behind the eye (at y = -60): nothing; across the near plane: clipped, still finite.
  EXPECT_FALSE(render::project_segment(front, rect, {0, -70, 0}, {1, -80, 0}));
  const auto crossing = render::project_segment(front, rect, {0, -100, 0}, {0, 0, 0});
  ASSERT_TRUE(crossing);
  EXPECT_TRUE(std::isfinite(crossing->first[0]) && std::isfinite(crossing->first[1]));
}

TEST(AxisHover, OriginAxesUnderThePointer) {
  render::Camera front = render::new_viewport().camera;
  front.yaw = -1.5707963f;
  front.pitch = 0.0f;
  const render::ScreenRect rect{0, 0, 400, 400};
  const auto x_axis = render::project_segment(front, rect, {0, 0, 0}, {18, 0, 0});
  ASSERT_TRUE(x_axis);
  const auto mid = render::Point2f{(x_axis->first[0] + x_axis->second[0]) / 2, x_axis->first[1] + 14.0f};
  const auto hit = axis_hover_hit(0, front, rect, mid, 14.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first, 0);
  EXPECT_NEAR(hit->second, 14.0f, 1e-3);
  EXPECT_FALSE(axis_hover_hit(0, front, rect, {mid[0], mid[1] + 0.5f}, 14.0f));
  EXPECT_TRUE(axis_hover_hit(0, front, rect, {mid[0], mid[1] + 0.5f}, 15.0f));
  // Y points away from this view: its projection is one point, the origin; any other axis value is Z.
  const auto y = axis_hover_hit(1, front, rect, {200, 203}, 7.0f);
  ASSERT_TRUE(y);
  EXPECT_NEAR(y->second, 3.0f, 1e-2);
  const auto z = axis_hover_hit(9, front, rect, {200, 190}, 7.0f);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->first, 2);
  EXPECT_NEAR(z->second, 0.0f, 1e-3);
  render::Camera away = front;
  away.target = {0, 200, 0};  // the eye at y = 190 looks along +Y: the origin lies behind it
  away.distance = 10.0f;
  EXPECT_FALSE(axis_hover_hit(0, away, rect, {200, 200}, 1000.0f));
}

TEST(DisplayMode, NamesAreTheTextForms) {
  using render::DisplayMode;
  const DisplayMode modes[] = {DisplayMode::Shaded, DisplayMode::ShadedEdges, DisplayMode::Wireframe,
                               DisplayMode::HiddenLine, DisplayMode::Realistic};
  const char* names[] = {"Shaded", "ShadedEdges", "Wireframe", "HiddenLine", "Realistic"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(display_mode_name(modes[i]), names[i]);
    EXPECT_EQ(record::text_form(modes[i]), names[i]);
    EXPECT_EQ(parse_display_mode(names[i]), modes[i]);
  }
  EXPECT_EQ(parse_display_mode("shaded"), std::nullopt);
  EXPECT_EQ(display_mode_name(static_cast<DisplayMode>(9)), "Shaded");
}

}  // namespace
}  // namespace vx::app
