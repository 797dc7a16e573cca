/*
 * These tests pin the flat lists of doubles that the stream encoders make from 2D profile curves,
 * regions and paths laid on a placement in space. Single curves go through a small helper, while
 * regions and paths call their encoders directly and compare both the values and the refusals. A
 * record opens with a number for the curve's kind, so a change of kind numbers or field order
 * shows up here as a mismatch. Refusal texts follow the active language, so the tests that compare
 * them first open a language scope.
 */
#include <gtest/gtest.h>

#include "kernel/adapter/streams.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace kt = kernel::traits;
namespace profile = kt::profile;
using V = std::vector<double>;

// Origin (0, 0, 5) with the world's x and y axes: a profile point (u, v) lands on (u, v, 5), a
// profile vector on (u, v, 0), and the normal is +z.
const kt::Placement kAtZ5{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}};

V encoded(const kt::ProfileCurve& curve, const kt::Placement& placement = kAtZ5) {
  CurveStream s;
  encode_profile_curve(s, curve, placement, placement_normal(placement));
  return s;
}

TEST(CurveRecords, EveryKind) {
  struct Case {
    const char* name;
    kt::ProfileCurve curve;
    V expected;
  };
  // Points gain z = 5, but vectors do not: the ellipse's axis (3, 4) is written as 3, 4, 0,
  // followed by its length 5. A reversed circle or clockwise ellipse differs from its counterpart
  // by a negated normal, not by a flag. Lists are preceded by their length, so a bezier without
  // weights still ends with a 0.
  const Case cases[] = {
      {"line", profile::Line{{0, 0}, {1, 0}}, {0, 0, 0, 5, 1, 0, 5}},
      {"arc", profile::Arc{{1, 0}, {0, 1}, {-1, 0}}, {1, 1, 0, 5, 0, 1, 5, -1, 0, 5}},
      {"circle", profile::Circle{{0, 0}, 2, false}, {2, 0, 0, 5, 0, 0, 1, 2}},
      {"reversed circle", profile::Circle{{0, 0}, 2, true}, {2, 0, 0, 5, 0, 0, -1, 2}},
      {"spline through points", profile::Polyline{{{0, 0}, {1, 1}}}, {3, 2, 0, 0, 5, 1, 1, 5}},
      {"bezier", profile::Bezier{{{0, 0}, {1, 0}}, {1, 2}}, {4, 2, 0, 0, 5, 1, 0, 5, 2, 1, 2}},
      {"polynomial bezier", profile::Bezier{{{0, 0}, {1, 0}}, {}}, {4, 2, 0, 0, 5, 1, 0, 5, 0}},
      {"bspline", profile::Spline{{{0, 0}, {1, 0}}, {0, 0, 1, 1}, 1, true},
       {5, 2, 0, 0, 5, 1, 0, 5, 1, 1, 4, 0, 0, 1, 1}},
      {"ellipse", profile::Ellipse{{0, 0}, {3, 4}, 1, false}, {6, 0, 0, 5, 0, 0, 1, 3, 4, 0, 5, 1}},
      {"clockwise ellipse", profile::Ellipse{{1, 0}, {0, 2}, 1, true}, {6, 1, 0, 5, 0, 0, -1, 0, 2, 0, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(encoded(c.curve), c.expected) << c.name;
}

TEST(CurveRecords, PlacementMapsPointsAndVectors) {
  // A plane x = 2 spanned by y and z: its normal is y × z = +x.
  const kt::Placement side{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A point maps to origin + u·x + v·y, so (1, 2) becomes (2, 0, 0) + 1·(0, 1, 0) + 2·(0, 0, 1) =
  // (2, 1, 2).
  EXPECT_EQ(encoded(profile::Line{{1, 2}, {3, 4}}, side), (V{0, 2, 1, 2, 2, 3, 4}));
  EXPECT_EQ(encoded(profile::Circle{{0, 0}, 1, false}, side), (V{2, 2, 0, 0, 1, 0, 0, 1}));
  // The normal is not normalised.
  const kt::Placement scaled{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  EXPECT_EQ(placement_normal(scaled), (kt::Point3{0, 0, 6}));
}

TEST(RegionStream, LayoutAndRefusals) {
  kt::ProfileRegion square;
  // Three sides, from (0, 0) to (1, 0) to (1, 1) and back, which is where the segment count of 3
  // below comes from.
  square.outer = {profile::Line{{0, 0}, {1, 0}}, profile::Line{{1, 0}, {1, 1}}, profile::Line{{1, 1}, {0, 0}}};
  square.holes = {{profile::Circle{{0.6, 0.3}, 0.1, true}}, {}};
  const std::vector<kt::ProfileRegion> regions{square};
  auto stream = encode_regions(regions, kAtZ5);
  // ASSERT rather than EXPECT, because the next line dereferences the result.
  ASSERT_TRUE(stream.has_value());
  const V& s = *stream;
  // The region count 1, the origin, the normal and the x axis, then 3 contours (the outer one and
  // two holes) and 3 segments in the first of them: 1 + 9 + 2 = 12 values.
  EXPECT_EQ(V(s.begin(), s.begin() + 12), (V{1, 0, 0, 5, 0, 0, 1, 1, 0, 0, 3, 3}));
  // Three segments of 7 values, then the hole of one circle, then the empty hole.
  const std::size_t hole = 12 + 3 * 7;
  EXPECT_EQ(s[hole], 1);
  EXPECT_EQ(s[hole + 1], 2);
  EXPECT_EQ(s.back(), 0);
  // 33 values up to the hole, its curve count, 8 values for the circle and the 0 of the empty hole
  // make 43.
  EXPECT_EQ(s.size(), hole + 1 + 8 + 1);

  i18n::LanguageScope english(true);
  EXPECT_EQ(encode_regions({}, kAtZ5).error(), kt::BuildError::failed("empty profile"));
  // The valid region in front shows that one empty outer contour refuses the whole call, whereas
  // an empty hole was accepted above.
  const std::vector<kt::ProfileRegion> hollow{square, kt::ProfileRegion{}};
  EXPECT_EQ(encode_regions(hollow, kAtZ5).error(), kt::BuildError::failed("empty contour"));
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(encode_regions(hollow, kAtZ5).error(), kt::BuildError::failed("contour vide"));
  }
}

TEST(PathStream, TwoDimensional) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(encode_path_2d({}, kAtZ5).error(), kt::BuildError::failed("empty path"));
  const std::vector<kt::ProfileCurve> path{profile::Line{{0, 0}, {1, 0}}, profile::Circle{{0, 0}, 1, true}};
  // Unlike a region stream, a path has no plane header: the curve count 2 is followed directly by
  // the line's record and the circle's.
  EXPECT_EQ(*encode_path_2d(path, kAtZ5), (V{2, 0, 0, 0, 5, 1, 0, 5, 2, 0, 0, 5, 0, 0, -1, 1}));
}

}  // namespace
}  // namespace vx::kernel::adapter
