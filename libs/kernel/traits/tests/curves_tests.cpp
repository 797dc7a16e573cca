/*
 * Checks name-to-format lookup, profile curve reversal and the start point of path curves against
 * hand-worked values. Reversal is tested by comparing whole curve variants, except for the spline,
 * whose mirrored knots need a tolerance. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "kernel/traits/curves.hpp"

namespace vx::kernel::traits {
namespace {

TEST(ExchangeFormat, FromName) {
  struct Case {
    const char* name;
    std::optional<FileFormat> format;
  };
  // The match ignores case and looks at the last extension: "file.step.bak" gives none, while a
  // bare ".stl" counts as a name with an extension.
  const Case cases[] = {
      {"PART.STEP", FileFormat::Step}, {"model.Stp", FileFormat::Step}, {"/d/a.igs", FileFormat::Iges},
      {"x.IGES", FileFormat::Iges},    {".stl", FileFormat::Stl},       {".stp", FileFormat::Step},
      {"stl", std::nullopt},           {"file.step.bak", std::nullopt}, {"x.st", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange_format_from_name(c.name), c.format) << c.name;
}

TEST(ReverseProfileCurve, EveryKind) {
  const profile::Spline spline{{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}},
                               {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, 3, false};
  const auto reversed = std::get<profile::Spline>(reverse_profile_curve(spline));
  // Reversal maps a knot k to 1 - k and reverses the order, so 0.3 becomes 0.7 and the clamped
  // ends stay in place.
  const std::vector<double> mirrored{0, 0, 0, 0, 0.7, 1, 1, 1, 1};
  ASSERT_EQ(reversed.knots.size(), mirrored.size());
  for (std::size_t i = 0; i < mirrored.size(); ++i) EXPECT_NEAR(reversed.knots[i], mirrored[i], 1e-15);
  EXPECT_EQ(reversed.points.front(), (Point2{4, 0}));
  const auto twice = std::get<profile::Spline>(reverse_profile_curve(reversed));
  for (std::size_t i = 0; i < mirrored.size(); ++i) EXPECT_NEAR(twice.knots[i], spline.knots[i], 1e-15);

  EXPECT_EQ(reverse_profile_curve(profile::Line{{0, 0}, {1, 2}}), ProfileCurve(profile::Line{{1, 2}, {0, 0}}));
  EXPECT_EQ(reverse_profile_curve(profile::Arc{{0, 0}, {1, 1}, {2, 0}}),
            ProfileCurve(profile::Arc{{2, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(reverse_profile_curve(profile::Circle{{1, 1}, 2, false}),
            ProfileCurve(profile::Circle{{1, 1}, 2, true}));
  EXPECT_EQ(reverse_profile_curve(profile::Ellipse{{0, 0}, {3, 0}, 1, true}),
            ProfileCurve(profile::Ellipse{{0, 0}, {3, 0}, 1, false}));
  EXPECT_EQ(reverse_profile_curve(profile::Polyline{{{0, 0}, {1, 0}, {1, 1}}}),
            ProfileCurve(profile::Polyline{{{1, 1}, {1, 0}, {0, 0}}}));
  EXPECT_EQ(reverse_profile_curve(profile::Bezier{{{0, 0}, {1, 1}, {2, 0}}, {1, 2}}),
            ProfileCurve(profile::Bezier{{{2, 0}, {1, 1}, {0, 0}}, {2, 1}}));
}

TEST(PathCurveStart, EveryKind) {
  const auto near = [](std::optional<Point3> p, Point3 q) {
    // The fatal assertion leaves just this lambda, which is enough to keep the lines below from
    // dereferencing an empty optional.
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, q.x, 1e-12);
    EXPECT_NEAR(p->y, q.y, 1e-12);
    EXPECT_NEAR(p->z, q.z, 1e-12);
  };
  near(path_curve_start(space::Circle{{1, 2, 3}, {0, 0, 1}, 2}), {3, 2, 3});
  near(path_curve_start(space::Circle{{0, 0, 0}, {1, 0, 0}, 2}), {0, 2, 0});
  // The expected start follows the x axis projected into the circle's plane: (1,0,0) - 0.8
  // (0.8,0.6,0) = (0.36,-0.48,0), which normalises to (0.6,-0.8,0). With the normal along x that
  // projection vanishes, and the case above expects y instead.
  near(path_curve_start(space::Circle{{0, 0, 0}, {0.8, 0.6, 0}, 1}), {0.6, -0.8, 0});
  near(path_curve_start(space::Line{{1, 1, 1}, {2, 2, 2}}), {1, 1, 1});
  near(path_curve_start(space::Arc{{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}}), {5, 0, 0});
  near(path_curve_start(space::Spline{{{7, 8, 9}, {1, 1, 1}}}), {7, 8, 9});
  EXPECT_FALSE(path_curve_start(space::Spline{}).has_value());
}

}  // namespace
}  // namespace vx::kernel::traits
