/*
 * Tests the names, colours and views that a part keeps beside its features, and their removal when
 * the feature list is cut short. The setters keep one entry per key, so setting a key again
 * replaces its value, and the display functions fall back to other names when a key has no entry.
 * Truncation then drops the entries whose key holds the id of a cut feature, while those tied by a
 * name string stay.
 */
#include "doc-model/edits/part_annotations.hpp"

#include <gtest/gtest.h>

#include "doc-model/tests/doc_fixtures.hpp"

namespace vx::doc {
namespace {

const BodyId BODY0{feature_id(2), 0};

TEST(BodyNames, EntryThenPartNameThenDefault) {
  Part p;
  // A name of blanks counts as none, so the default is shown.
  p.body_name = "  ";
  EXPECT_EQ(body_display_name(p, BODY0, "Corps1"), "Corps1");
  p.body_name = "Bloc";
  EXPECT_EQ(body_display_name(p, BODY0, "Corps1"), "Bloc");
  // The part's name stands in for the default Corps1 only; a second body keeps its own default.
  EXPECT_EQ(body_display_name(p, BODY0, "Corps2"), "Corps2");
  set_body_name(p, BODY0, "");
  // An entry wins even when its text is empty: there is no fall back to Bloc.
  EXPECT_EQ(body_display_name(p, BODY0, "Corps1"), "");
  set_body_name(p, BODY0, "Axe");
  set_body_name(p, BODY0, "Arbre");
  ASSERT_EQ(p.body_names.size(), 1u);
  EXPECT_EQ(body_display_name(p, BODY0, "Corps1"), "Arbre");

  set_surface_name(p, "s1", "Peau");
  set_surface_name(p, "s1", "Coque");
  EXPECT_EQ(p.surface_names.size(), 1u);
  EXPECT_EQ(surface_display_name(p, "s1", "Surface1"), "Coque");
  EXPECT_EQ(surface_display_name(p, "s2", "Surface2"), "Surface2");
}

TEST(BodyColorsAndPlaneViews, OneEntryPerKey) {
  Part p;
  const ColorTarget body = color_target::Body{BODY0};
  // Clearing a colour that was not set must not leave an empty entry behind.
  set_body_color(p, body, std::nullopt);
  EXPECT_TRUE(p.body_colors.empty());
  set_body_color(p, color_target::Surface{"s"}, Color{1, 0, 0});
  set_body_color(p, body, Color{0, 1, 0});
  set_body_color(p, body, Color{0, 0, 1});
  ASSERT_EQ(p.body_colors.size(), 2u);
  // The body is at index 1 because the surface was added first; the second colour replaced the
  // first in place.
  EXPECT_EQ(p.body_colors[1].color, (Color{0, 0, 1}));
  set_body_color(p, body, std::nullopt);
  EXPECT_EQ(p.body_colors.size(), 1u);

  upsert_plane_view(p, PlaneView{feature_id(4), {1, 1}, {2, 2}});
  upsert_plane_view(p, PlaneView{feature_id(5), {0, 0}, {1, 1}});
  upsert_plane_view(p, PlaneView{feature_id(4), {3, 3}, {4, 4}});
  ASSERT_EQ(p.plane_views.size(), 2u);
  // The view of feature 4 is overwritten where it stood, so it is still ahead of that of feature
  // 5.
  EXPECT_EQ(p.plane_views[0].center, (Vec2{3, 3}));
}

TEST(TruncateFeatures, RemovesWhatIsTiedToTheCutFeatures) {
  Part p = test::three_feature_part();
  // Id 0 belongs to none of the three features, so its binding has to outlive the cut.
  p.bindings = {{feature_id(1), "offset", "1"}, {feature_id(2), "depth", "2"}, {feature_id(0), "mesh.size", "3"}};
  p.body_names = {{BodyId{feature_id(1), 0}, "a"}, {BodyId{feature_id(3), 0}, "b"}};
  p.plane_views = {PlaneView{feature_id(2), {}, {}}, PlaneView{feature_id(1), {}, {}}};
  p.body_colors = {{color_target::Body{BodyId{feature_id(2), 1}}, {}}, {color_target::Surface{"F2_s"}, {}}};
  p.appearances = {{appearance_target::Body{BodyId{feature_id(3), 0}}, {}},
                   {appearance_target::Body{BodyId{feature_id(1), 0}}, {}},
                   {appearance_target::Face{FaceRef{"F2_top", {}}}, {}}};
  p.simulation.body_materials = {{{}, BodyId{feature_id(2), 0}, {}}, {{}, BodyId{feature_id(1), 2}, {}}};
  const Part full = p;
  // The number is how many features to keep: 3 or more of three removes nothing and leaves the
  // part equal to its copy.
  EXPECT_TRUE(truncate_features(p, 3).empty());
  EXPECT_TRUE(truncate_features(p, 9).empty());
  EXPECT_EQ(p, full);

  const auto removed = truncate_features(p, 1);
  // Keeping one feature cuts 2 and 3, returned in feature order.
  EXPECT_EQ(removed, (std::vector<FeatureId>{feature_id(2), feature_id(3)}));
  EXPECT_EQ(p.features.size(), 1u);
  EXPECT_EQ(p.bindings, (std::vector<Binding>{{feature_id(1), "offset", "1"}, {feature_id(0), "mesh.size", "3"}}));
  EXPECT_EQ(p.body_names.size(), 1u);
  EXPECT_EQ(p.plane_views, (std::vector<PlaneView>{PlaneView{feature_id(1), {}, {}}}));
  ASSERT_EQ(p.body_colors.size(), 1u);  // surfaces by name stay
  EXPECT_TRUE(std::holds_alternative<color_target::Surface>(p.body_colors[0].target));
  // Body overrides of the cut features go; the face one is tied by name and stays, after the kept body's.
  ASSERT_EQ(p.appearances.size(), 2u);
  EXPECT_EQ(p.appearances[0].target, AppearanceTarget(appearance_target::Body{BodyId{feature_id(1), 0}}));
  EXPECT_TRUE(std::holds_alternative<appearance_target::Face>(p.appearances[1].target));
  ASSERT_EQ(p.simulation.body_materials.size(), 1u);
  // The feature id alone decides: the body with index 2 of the kept feature 1 stays.
  EXPECT_EQ(p.simulation.body_materials[0].body, (BodyId{feature_id(1), 2}));
}

}  // namespace
}  // namespace vx::doc
