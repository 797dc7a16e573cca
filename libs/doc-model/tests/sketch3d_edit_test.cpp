#include "doc-model/edits/sketch3d_edit.hpp"

#include <gtest/gtest.h>

namespace vx::doc {
namespace {

// Points 0..3; line 0 = (0, 1), line 1 = (1, 2), line 2 = (2, 3).
Sketch3dFeature chain() {
  Sketch3dFeature s;
  for (int i = 0; i < 4; ++i) add_point3d(s, Vec3{double(i), 0, 0});
  add_curve3d(s, Curve3dKind::Line, {0, 1});
  add_curve3d(s, Curve3dKind::Line, {1, 2});
  add_curve3d(s, Curve3dKind::Line, {2, 3});
  return s;
}

std::vector<double> xs(const Sketch3dFeature& s) {
  std::vector<double> out;
  for (const auto& p : s.points) out.push_back(p.position[0]);
  return out;
}

TEST(Sketch3dQueries, FixedPointsAndTheCurvesThroughPoints) {
  Sketch3dFeature s = chain();
  add_relation3d(s, constraint3d::Fixed{2, {2, 0, 0}});
  add_relation3d(s, constraint3d::Distance{0, 3, 5.0});
  add_relation3d(s, constraint3d::Fixed{0, {0, 0, 0}});
  EXPECT_EQ(fixed_element_ids(std::vector<Index>{3, 2, 1, 0}, s.relations), (std::vector<Index>{2, 0}));
  EXPECT_TRUE(fixed_element_ids(std::vector<Index>{1, 3}, s.relations).empty());
  EXPECT_EQ(items_referencing_ids(s.curves, 0, std::vector<Index>{2}), (std::vector<Index>{1, 2}));
  EXPECT_EQ(items_referencing_ids(s.curves, 2, std::vector<Index>{0, 2}), (std::vector<Index>{2}));
  EXPECT_TRUE(items_referencing_ids(s.curves, 0, std::vector<Index>{}).empty());
}

TEST(Sketch3dAdd, AppendsWithDefaults) {
  Sketch3dFeature s = chain();
  EXPECT_EQ(add_helix3d(s, 0, 3, Helix3d{}), 3u);
  EXPECT_EQ(s.curves[3].kind, Curve3dKind::Helix);
  EXPECT_EQ(s.curves[3].points, (std::vector<Index>{0, 3}));
  EXPECT_EQ(add_relation3d(s, constraint3d::Distance{0, 3, 5.0}), 0u);
  EXPECT_FALSE(s.relations[0].driven);
  EXPECT_EQ(sketch3d_element_refs(constraint3d::Symmetric{4, 5, 6}), (ElementRefs{{4, 5}, {6}}));
  EXPECT_EQ(sketch3d_element_refs(constraint3d::Tangent{1, 2}), (ElementRefs{{}, {1, 2}}));
  EXPECT_EQ(sketch3d_element_refs(constraint3d::AngleTo{2, {}, 1.0}), (ElementRefs{{}, {2}}));
}

TEST(Sketch3dDelete, CurvesTakeTheirOwnPointsOnly) {
  Sketch3dFeature s = chain();
  delete_sketch3d_elements(s, {0}, {}, {});
  EXPECT_EQ(xs(s), (std::vector<double>{1, 2, 3}));  // point 1 stays: line 1 uses it
  ASSERT_EQ(s.curves.size(), 2u);
  EXPECT_EQ(s.curves[0].points, (std::vector<Index>{0, 1}));

  Sketch3dFeature t = chain();
  delete_sketch3d_elements(t, {}, {2}, {});
  EXPECT_EQ(xs(t), (std::vector<double>{0, 1}));  // point 3 had only line 2
  ASSERT_EQ(t.curves.size(), 1u);
}

TEST(Sketch3dDelete, RelationsAndHelixAxes) {
  Sketch3dFeature s = chain();
  add_relation3d(s, constraint3d::Distance{0, 3, 5.0});
  add_relation3d(s, constraint3d::Parallel{0, 2});
  Helix3d h;
  h.along = 1;
  add_helix3d(s, 0, 3, h);
  delete_sketch3d_elements(s, {1}, {}, {});
  ASSERT_EQ(s.relations.size(), 2u);  // every point stays: lines 0 and 2 hold them
  EXPECT_EQ(std::get<constraint3d::Parallel>(s.relations[1].constraint), (constraint3d::Parallel{0, 1}));
  ASSERT_EQ(s.curves.size(), 3u);
  EXPECT_FALSE(s.curves[2].helix->along);

  Sketch3dFeature t = chain();
  add_relation3d(t, constraint3d::Distance{0, 3, 5.0});
  add_curve3d(t, Curve3dKind::Line, {0, 3});
  delete_sketch3d_elements(t, {1, 2}, {}, {});  // point 2 goes with them, point 3 moves up
  ASSERT_EQ(t.relations.size(), 1u);
  EXPECT_EQ(std::get<constraint3d::Distance>(t.relations[0].constraint), (constraint3d::Distance{0, 2, 5.0}));
  delete_sketch3d_elements(t, {}, {0}, {});
  EXPECT_TRUE(t.relations.empty());

  Sketch3dFeature u = chain();
  add_relation3d(u, constraint3d::Fixed{0, {}});
  add_relation3d(u, constraint3d::Fixed{1, {}});
  delete_sketch3d_elements(u, {}, {}, {0, 99});
  ASSERT_EQ(u.relations.size(), 1u);
  EXPECT_EQ(std::get<constraint3d::Fixed>(u.relations[0].constraint).point, 1u);
}

TEST(Sketch3dDelete, LinksFollowTheirCurves) {
  Sketch3dFeature s = chain();
  s.links = {Link3d{link_op3d::Project{}, {0, 1}}, Link3d{link_op3d::Project{}, {2}},
             Link3d{link_op3d::Project{{projected3d::Own{2}}, {}, {}}, {1}}};
  EXPECT_EQ(link_of_curve3d(s, 1), Index{0});
  add_curve3d(s, Curve3dKind::Line, {0, 3});
  EXPECT_EQ(link_of_curve3d(s, 3), std::nullopt);
  delete_sketch3d_elements(s, {0, 2}, {}, {});
  // The first link keeps its second curve, renumbered; the second lost all; the third named a
  // deleted curve of this sketch.
  ASSERT_EQ(s.links.size(), 1u);
  EXPECT_EQ(s.links[0].curves, (std::vector<Index>{0}));
}

TEST(Sketch3dDelete, DamagedPositionsDoNotCrash) {
  Sketch3dFeature s = chain();
  s.curves.push_back(Curve3d{Curve3dKind::Line, {1, 40}, false, std::nullopt});
  add_relation3d(s, constraint3d::Coincident{0, 50});
  delete_sketch3d_elements(s, {0}, {77}, {});
  EXPECT_TRUE(s.relations.empty());
  EXPECT_EQ(s.curves.size(), 3u);
}

}  // namespace
}  // namespace vx::doc
