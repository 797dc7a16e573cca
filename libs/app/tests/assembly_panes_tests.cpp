#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace testing;

doc::Mate mate_of(std::uint32_t id, doc::MateKind kind, std::optional<doc::Vec2> limits = std::nullopt) {
  return doc::Mate{id, "M" + std::to_string(id), kind, face(1, "a"), face(2, "b"), false, limits};
}

double value_of(const doc::Assembly& a, std::uint32_t id) {
  for (const doc::Mate& m : a.mates)
    if (m.id == id) {
      if (const auto* d = std::get_if<mk::Distance>(&m.kind)) return d->value;
      if (const auto* g = std::get_if<mk::Angle>(&m.kind)) return g->value;
    }
  return NAN;
}

TEST(AssemblyPane, PicksAreReadyOnTwoComponents) {
  const auto at = [](std::vector<std::uint32_t> path) {
    doc::MateRef r = face(1, "f");
    r.path.clear();
    for (std::uint32_t id : path) r.path.push_back(doc::ComponentId{id});
    return r;
  };
  struct Case {
    std::vector<doc::MateRef> refs;
    bool ready;
  };
  const Case cases[] = {
      {{}, false},
      {{at({1})}, false},
      {{at({1}), at({2})}, true},
      {{at({1, 4}), at({1, 5})}, false},  // two parts of one sub-assembly component
      {{at({}), at({2})}, true},          // the assembly's own origin and a component
      {{at({}), at({})}, false},
      {{at({1}), at({2}), at({3})}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(mate_picks_ready(cases[i].refs), cases[i].ready) << i;
}

// The line over the mate kinds names what the two picks are: a click on a hole that went to its
// construction point says so, rather than "Two faces selected.".
TEST(AssemblyPane, TheHintNamesWhatWasPicked) {
  i18n::LanguageScope english(true);
  const auto on = [](std::uint32_t component, doc::MateElement element) {
    doc::MateRef r = face(component, "f");
    r.element = std::move(element);
    return r;
  };
  const doc::MateElement datum = me::Datum{doc::FeatureId{4}};
  const doc::MateElement vertex = me::Vertex{{}, 0};
  struct Case {
    std::vector<doc::MateRef> refs;
    const char* hint;
  };
  const Case cases[] = {
      {{face(1, "f")}, "Select two faces on different components (Ctrl + click)."},
      {{face(1, "f"), face(2, "g")}, "Two faces selected."},
      {{on(1, datum), on(2, datum)}, "Selected: a construction element and a construction element."},
      {{face(1, "f"), on(2, vertex)}, "Selected: a face and a vertex."},
  };
  for (const Case& c : cases) EXPECT_EQ(mate_picks_hint(c.refs), c.hint);
}

TEST(AssemblyPane, MateRowEditsOnACopy) {
  doc::Assembly a;
  a.mates = {mate_of(1, mk::Angle{120}), mate_of(2, mk::Distance{-3}), mate_of(3, mk::Coincident{})};
  // Limits ticked on: around the value.
  EXPECT_EQ(default_mate_limits(a.mates[0]), (doc::Vec2{0, 120}));
  EXPECT_EQ(default_mate_limits(a.mates[1]), (doc::Vec2{-13, 7}));
  EXPECT_EQ(default_mate_limits(mate_of(4, mk::Angle{-30})), (doc::Vec2{-30, 90}));
  EXPECT_FALSE(default_mate_limits(a.mates[2]));

  // Limits typed as (5, 2): kept as typed, the value clamped into [2, 5].
  const doc::Assembly limited = with_mate_limits(a, 2, doc::Vec2{5, 2});
  EXPECT_EQ(limited.mates[1].limits, (doc::Vec2{5, 2}));
  EXPECT_EQ(value_of(limited, 2), 2.0);
  EXPECT_EQ(value_of(with_mate_value(limited, 2, 40), 2), 5.0) << "a value stays within its limits";
  EXPECT_EQ(value_of(with_mate_value(a, 2, 40), 2), 40.0);
  EXPECT_FALSE(with_mate_limits(limited, 2, std::nullopt).mates[1].limits);
  EXPECT_EQ(with_mate_value(a, 3, 7).mates[2], a.mates[2]) << "a Coincident has no value";

  EXPECT_TRUE(with_mate_suppressed_flipped(a, 1).mates[0].suppressed);
  EXPECT_FALSE(with_mate_suppressed_flipped(with_mate_suppressed_flipped(a, 1), 1).mates[0].suppressed);
  const doc::Assembly removed = without_mate(a, 2);
  ASSERT_EQ(removed.mates.size(), 2u);
  EXPECT_EQ(removed.mates[1].id, 3u);
  EXPECT_EQ(a.mates.size(), 3u) << "the assembly itself is untouched";
}

TEST(AssemblyInspector, EulerAnglesBothWays) {
  // Ry 30 from the identity: the quaternion (0, sin 15°, 0, cos 15°), read back as (0, 30, 0).
  const double s15 = std::sin(std::numbers::pi / 12), c15 = std::cos(std::numbers::pi / 12);
  const auto q = rotation_from_euler_xyz_degrees({0, 30, 0});
  const std::array<double, 4> expected{0, s15, 0, c15};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], expected[k], 1e-12) << k;
  const auto back = euler_xyz_degrees(q);
  EXPECT_NEAR(back[0], 0, 1e-9);
  EXPECT_NEAR(back[1], 30, 1e-9);
  EXPECT_NEAR(back[2], 0, 1e-9);

  const std::array<double, 3> cases[] = {{10, 20, 30}, {-45, 60, 170}, {90, -30, -120}, {0, 0, 0}};
  for (const auto& angles : cases) {
    const auto read = euler_xyz_degrees(rotation_from_euler_xyz_degrees(angles));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(read[k], angles[k], 1e-9) << angles[0] << " " << angles[1] << " " << angles[2];
  }
  // A quaternion that is not of unit length is read as its normalised one; a zero one as the identity.
  const auto scaled = euler_xyz_degrees({0, 2 * s15, 0, 2 * c15});
  EXPECT_NEAR(scaled[1], 30, 1e-9);
  EXPECT_EQ(euler_xyz_degrees({0, 0, 0, 0}), (std::array<double, 3>{0, 0, 0}));
  // At Ry 90 the first and third turn about one axis: the angles give the same rotation back.
  const auto locked = rotation_from_euler_xyz_degrees({20, 90, 15});
  const auto again = rotation_from_euler_xyz_degrees(euler_xyz_degrees(locked));
  const double d = std::abs(locked[0] * again[0] + locked[1] * again[1] + locked[2] * again[2] + locked[3] * again[3]);
  EXPECT_NEAR(d, 1.0, 1e-9);
}

// The placement rows edit a copy; solving it records one step under the component's name.
TEST(AssemblyInspector, PlacementRowsPlaceTheComponent) {
  AppState app = assembly_state(two_copies(plate(), {60, 0, 0}));
  const auto copy = with_component_placement(app, doc::ComponentId{2}, {62, 1, 3, 0, 30, 0});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->components[1].transform.translation, (doc::Vec3{62, 1, 3}));
  EXPECT_NEAR(copy->components[1].transform.rotation[1], std::sin(std::numbers::pi / 12), 1e-12);
  EXPECT_FALSE(with_component_placement(app, doc::ComponentId{9}, {}));
  const std::size_t steps = app.journal->done.size();
  solve_active_assembly(app, *copy, "C2", false);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "C2");
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{62, 1, 3}));
}

// The probed point reads in the chosen frame: the assembly's, or a placed component's origin.
TEST(AssemblyInspector, ProbeFramesOfTheAssembly) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  d.assemblies[0].components[1].transform.rotation = rotation_from_euler_xyz_degrees({0, 0, 90});
  AppState app = assembly_state(std::move(d));
  update_assembly_scene(app, false);
  const std::vector<PointTarget> targets = assembly_point_targets(app);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].label, "Assembly origin");
  EXPECT_EQ(targets[2].label, "C2 : origin");
  EXPECT_EQ(targets[2].key, (PointTargetKey{point_target_key::Component{{2}}}));

  EXPECT_FALSE(probe_point_in_frame(app));
  app.assembly->probe_point = ProbePoint{"C2 : vertex", {60, 10, 5}};
  EXPECT_EQ(probe_point_in_frame(app), (std::array<double, 3>{60, 10, 5}));
  // In C2's own frame, turned a quarter about Z: 10 along its X, 0 along its Y.
  app.assembly->panes->probe_frame = targets[2].key;
  const auto local = probe_point_in_frame(app);
  ASSERT_TRUE(local);
  EXPECT_NEAR((*local)[0], 10, 1e-9);
  EXPECT_NEAR((*local)[1], 0, 1e-9);
  EXPECT_NEAR((*local)[2], 5, 1e-9);
  // A frame that went away reads as the assembly's.
  app.assembly->panes->probe_frame = point_target_key::Component{{7}};
  EXPECT_EQ(probe_point_in_frame(app), (std::array<double, 3>{60, 10, 5}));
}

// The components' labels, made for all of them at once, follow the tree: a rename and its undo show in
// the next label asked for, without a new scene.
TEST(AssemblyInspector, InstanceLabelsFollowTheTree) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_copies(plate(), {60, 0, 0}));
  update_assembly_scene(app, false);
  EXPECT_EQ(instance_label(app, 1), "C2");
  EXPECT_EQ(instance_label(app, 2), "");
  doc::Assembly renamed = app.document->assemblies[0];
  renamed.components[1].name = "Bracket";
  ASSERT_TRUE(doc::edit_assembly(*app.journal, *app.document, 0, renamed, "Rename", false));
  EXPECT_EQ(instance_label(app, 1), "Bracket");
  EXPECT_EQ(assembly_point_targets(app)[2].label, "Bracket : origin");
  ASSERT_TRUE(doc::undo_history_step(*app.journal, *app.document));
  EXPECT_EQ(instance_label(app, 1), "C2");
  EXPECT_EQ(instance_label(app, 0), "C1");
}

}  // namespace
}  // namespace vx::app
