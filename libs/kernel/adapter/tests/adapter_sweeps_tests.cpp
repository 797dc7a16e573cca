/*
 * Checks pipes, sweeps, coils, lofts and threads, from the encoded path to the finished solid.
 * Path tests read the number stream directly and compare it with the spline fit it should hold.
 * Solid tests count face origins by tag and index, and measure volumes against hand-computed
 * bounds or against the same call made one level lower. Refusals are compared by text in both
 * languages, and the last test stops a running thread build from a second thread.
 */
#include "kernel/adapter/adapter_sweeps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "kernel/adapter/bound_ops.hpp"
#include "kernel/traits/spline_fit.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "adapter_test_shapes.hpp"

namespace vx::kernel::adapter {
namespace {

namespace kt = kernel::traits;
using T = FaceOriginTag;

// Counts faces per origin, as a new map entry starts at 0. The tests look counts up with at(),
// which throws on an origin that did not occur, so a missing cap or wall fails the test.
std::map<std::pair<T, std::uint64_t>, int> tally(const std::vector<FaceOrigin>& origins) {
  std::map<std::pair<T, std::uint64_t>, int> out;
  for (const FaceOrigin& o : origins) ++out[{o.tag, o.index}];
  return out;
}

std::string error_text(const BuildError& e) { return e.text; }

TEST(AdapterPipe, SectionChecksComeFirst) {
  i18n::LanguageScope english(true);
  const std::vector<kt::SpaceCurve> path{kt::space::Line{{0, 0, 0}, {0, 0, 50}}};
  struct Case {
    PipeSection section;
    const char* text;
  };
  // The second row is bad twice, no size and a wall of 1, and reports the size. The other two have
  // size 10, so a wall of 5 already fills the section: equality is refused, not just 6.
  const Case cases[] = {
      {{0, 0, false, 0}, "zero section size"},
      {{0, 0, true, 1}, "zero section size"},
      {{0, 10, true, 5}, "wall thicker than the section"},
      {{0, 10, true, 6}, "wall thicker than the section"},
  };
  for (const Case& c : cases) {
    auto result = pipe_along_path_3d(path, c.section);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), BuildError::failed(c.text));
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(pipe_along_path_3d(path, {0, 10, true, 5}).error().text, "paroi plus epaisse que la section");
  EXPECT_EQ(pipe_along_path_3d({}, {0, 10, false, 0}).error().text, "trajectoire vide");
}

TEST(AdapterPipe, HollowTubeAlongAThreeDimensionalPath) {
  // Out along x, a spline rising to z = 10, then a quarter circle arc in a vertical plane.
  const std::vector<kt::SpaceCurve> path{
      kt::space::Line{{0, 0, 0}, {20, 0, 0}},
      kt::space::Spline{{{20, 0, 0}, {30, 2, 3}, {40, 4, 8}, {50, 4, 10}}},
  };
  // A wall of 4.9 in a section of 10 leaves a bore of 10 - 2 * 4.9 = 0.2, close to the limit of 5
  // that is refused.
  auto result = pipe_along_path_3d(path, {0, 10, true, 4.9});
  ASSERT_TRUE(result) << error_text(result.error());
  const auto counts = tally(result->origins);
  // Caps carry index 0 at the start and 1 at the end. Wall faces carry the index of the section
  // curve they come from, so one index can occur once per path curve.
  EXPECT_EQ((counts.at({T::StartCap, 0})), 1);
  EXPECT_EQ((counts.at({T::EndCap, 1})), 1);
  EXPECT_GE((counts.at({T::FromProfile, 0})), 2);  // outer wall along each path curve
  EXPECT_GE((counts.at({T::FromProfile, 1})), 2);  // and the 0.2 bore
  // Outer radius 5 and bore radius 0.1 give pi * (25 - 0.01). The path is the 20 of the line plus
  // at least the spline's chord, sqrt(30^2 + 4^2 + 10^2) = 31.9, so its length lies above 50; 60
  // leaves room for the bends.
  const double wall_area = M_PI * (25 - 0.01);
  const double volume = testing_shapes::volume(result->shape);
  EXPECT_GT(volume, wall_area * 50);  // longer than the straight distance
  EXPECT_LT(volume, wall_area * 60);
}

TEST(AdapterPath3d, SplinesAreFittedAsBSplines) {
  const std::vector<kt::SpaceCurve> open{kt::space::Spline{{{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}}}};
  auto stream = encode_path_3d(open);
  ASSERT_TRUE(stream);
  // Guards the reads that follow: curve count, record type and pole count. The poles start at
  // place 3, three values each, so the degree is at 3 + 3 * poles and the periodic flag right
  // after it.
  ASSERT_GE(stream->size(), 3u);
  EXPECT_EQ((*stream)[0], 1);
  EXPECT_EQ((*stream)[1], 5);                 // B-spline record
  const auto poles = static_cast<std::size_t>((*stream)[2]);
  EXPECT_EQ((*stream)[3 + 3 * poles], 3);     // cubic
  EXPECT_EQ((*stream)[4 + 3 * poles], 0);     // never periodic
  // A closed spline ends on its first point.
  const std::vector<kt::SpaceCurve> closed{
      kt::space::Spline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, 5}, {0, 0, 0}}}};
  auto ring = encode_path_3d(closed);
  ASSERT_TRUE(ring);
  const auto n = static_cast<std::size_t>((*ring)[2]);
  // The last pole starts at 3 + 3 * (n - 1). It has to meet the first one, as the record is not
  // marked periodic and nothing else would close the ring.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR((*ring)[3 + k], (*ring)[3 + 3 * (n - 1) + k], 1e-9);
  auto pipe_ring = pipe(*ring, {0, 1, false, 0});
  EXPECT_TRUE(pipe_ring) << error_text(pipe_ring.error());
}

// A point of the cubic B-spline record at `at` of the stream (pole count, poles, degree, periodic, knots).
kt::Point3 bspline_point(const std::vector<double>& s, std::size_t at, double u) {
  // The knot count comes after the pole count, the 3n pole values, the degree and the periodic
  // flag; the knots follow it. With at = 2 that is place 5 + 3n.
  const auto n = static_cast<std::size_t>(s[at]);
  const std::size_t knots_at = at + 1 + 3 * n + 2;
  std::vector<double> knot(s.begin() + long(knots_at + 1), s.begin() + long(knots_at + 1 + std::size_t(s[knots_at])));
  // The first span of a cubic starts at knot 3. The search stops at n - 1 at the latest, so the
  // end parameter uses the last real span instead of reading past the poles.
  std::size_t span = 3;
  while (span + 1 < n && knot[span + 1] <= u) ++span;
  // De Boor's scheme: a point of a cubic depends on just four poles, span - 3 to span, which three
  // rounds of blending reduce to one.
  std::vector<kt::Point3> d;
  for (std::size_t j = 0; j <= 3; ++j) {
    const std::size_t i = at + 1 + 3 * (span - 3 + j);
    d.push_back({s[i], s[i + 1], s[i + 2]});
  }
  for (std::size_t r = 1; r <= 3; ++r)
    for (std::size_t j = 3; j >= r; --j) {
      const std::size_t i = span - 3 + j;
      // Repeated knots, as at the ends of the curve, can make this zero. The weight is then set to
      // 0, which avoids dividing zero by zero. The inner loop runs downwards so that d[j - 1]
      // still holds the value of the previous round.
      const double den = knot[i + 4 - r] - knot[i];
      const double a = den > 0 ? (u - knot[i]) / den : 0;
      d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y, (1 - a) * d[j - 1].z + a * d[j].z};
    }
  return d[3];
}

TEST(AdapterPath3d, SplinePathsAreTheSketchesOwnFit) {
  const std::vector<kt::Point3> pts{{0, 0, 0}, {4, 1, 0}, {8, 0, 2}, {12, 3, 2}};
  auto stream = encode_path_3d(std::vector<kt::SpaceCurve>{kt::space::Spline{pts}});
  ASSERT_TRUE(stream);
  // The expected values come from the fit function itself, not from numbers copied here, so the
  // test follows a change of the fit and fails when the encoding departs from it.
  const kt::SplineFit3 fit = kt::fit_spline_3d(pts, false, {});
  const std::size_t n = fit.control_points.size();
  ASSERT_EQ((*stream)[2], double(n));
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR((*stream)[3 + 3 * i], fit.control_points[i].x, 1e-6);
    EXPECT_NEAR((*stream)[4 + 3 * i], fit.control_points[i].y, 1e-6);
    EXPECT_NEAR((*stream)[5 + 3 * i], fit.control_points[i].z, 1e-6);
  }
  ASSERT_EQ((*stream)[5 + 3 * n], double(fit.knots.size()));
  for (std::size_t i = 0; i < fit.knots.size(); ++i) EXPECT_NEAR((*stream)[6 + 3 * n + i], fit.knots[i], 1e-12);
  // Three points (and a closed-looking three) are a cubic through all three, not the kernel's quadratic.
  auto three = encode_path_3d(std::vector<kt::SpaceCurve>{kt::space::Spline{{{0, 0, 0}, {5, 5, 0}, {0, 0, 0}}}});
  ASSERT_TRUE(three);
  EXPECT_EQ((*three)[3 + 3 * std::size_t((*three)[2])], 3);

  // A closed ring: fitted closed through the first points, so its start and end tangents agree.
  const std::vector<kt::Point3> ring_pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, 5}, {0, 0, 0}};
  auto ring = encode_path_3d(std::vector<kt::SpaceCurve>{kt::space::Spline{ring_pts}});
  ASSERT_TRUE(ring);
  // The repeated last point is left out: closed = true already joins the end to the start, so four
  // points describe this ring.
  const kt::SplineFit3 closed_fit = kt::fit_spline_3d({ring_pts.begin(), ring_pts.end() - 1}, true, {});
  ASSERT_EQ((*ring)[2], double(closed_fit.control_points.size()));
  // A clamped or closed cubic is defined from the fourth knot to the fourth from the end. Tangents
  // are taken as differences over the small step h, inward from each end.
  const double lo = closed_fit.knots[3], hi = closed_fit.knots[closed_fit.knots.size() - 4], h = 1e-6;
  const kt::Point3 a0 = bspline_point(*ring, 2, lo), a1 = bspline_point(*ring, 2, lo + h);
  const kt::Point3 b0 = bspline_point(*ring, 2, hi - h), b1 = bspline_point(*ring, 2, hi);
  EXPECT_NEAR(a0.x, b1.x, 1e-6);
  EXPECT_NEAR(a0.y, b1.y, 1e-6);
  EXPECT_NEAR(a0.z, b1.z, 1e-6);
  const kt::Point3 ta{a1.x - a0.x, a1.y - a0.y, a1.z - a0.z}, tb{b1.x - b0.x, b1.y - b0.y, b1.z - b0.z};
  // The cosine compares directions without regard to speed: 1 means parallel, and a kink would
  // pull it below the bound.
  const double cosine = (ta.x * tb.x + ta.y * tb.y + ta.z * tb.z) /
                        std::sqrt((ta.x * ta.x + ta.y * ta.y + ta.z * ta.z) * (tb.x * tb.x + tb.y * tb.y + tb.z * tb.z));
  EXPECT_GT(cosine, 1 - 1e-6);  // no kink where the ring closes
}

kt::ProfileInput pentagon_profile() {
  kt::ProfileInput input;
  kt::ProfileRegion region;
  std::vector<kt::Point2> p;
  // Five corners on a circle of radius 2. The lines join each corner to the next, and (k + 1) % 5
  // takes the last one back to the first, so the outline is closed.
  for (int k = 0; k < 5; ++k) p.push_back({2 * std::cos(2 * M_PI * k / 5), 2 * std::sin(2 * M_PI * k / 5)});
  for (int k = 0; k < 5; ++k) region.outer.push_back(kt::profile::Line{p[k], p[(k + 1) % 5]});
  input.regions.push_back(region);
  return input;
}

TEST(AdapterSweep, OriginsFollowTheSolidSweepRule) {
  const std::vector<kt::SpaceCurve> path{kt::space::Line{{0, 0, 0}, {0, 0, 10}},
                                         kt::space::Arc{{0, 0, 10}, {3, 0, 17}, {10, 0, 20}}};
  for (const std::uint8_t mode : {0, 1}) {
    auto result = sweep_along_path_3d(pentagon_profile(), path, mode);
    ASSERT_TRUE(result) << error_text(result.error());
    const auto counts = tally(result->origins);
    EXPECT_EQ((counts.at({T::StartCap, 0})), 1);
    EXPECT_EQ((counts.at({T::EndCap, 1})), 1);
    // At least one wall per side, not exactly one, because the path has two curves and each may
    // give its own face.
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_GE((counts.at({T::FromProfile, i})), 1) << i;
  }
  i18n::LanguageScope english(true);
  // The second line starts at (5, 5, 5) while the first ends at (0, 0, 10): with such a gap the
  // sweep fails.
  const std::vector<kt::SpaceCurve> broken{kt::space::Line{{0, 0, 0}, {0, 0, 10}},
                                           kt::space::Line{{5, 5, 5}, {5, 5, 15}}};
  EXPECT_EQ(sweep_along_path_3d(pentagon_profile(), broken, 0).error(), BuildError::failed("sweep failed"));
  const std::vector<kt::ProfileCurve> none;
  EXPECT_EQ(sweep_along_path_2d(pentagon_profile(), none, {}, 0).error(), BuildError::failed("empty path"));
  // The path stream is a valid line from the origin to (0, 0, 5), so the empty profile is what
  // gets refused.
  EXPECT_EQ(sweep(kt::ProfileInput{}, std::vector<double>{1, 0, 0, 0, 0, 0, 0, 5}, 0).error(),
            BuildError::failed("empty profile"));
}

TEST(AdapterSweep, PathInASketchPlane) {
  // The path drawn in the xz plane: (u, v) maps to (u, 0, v).
  const kt::Placement xz{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<kt::ProfileCurve> path{kt::profile::Line{{0, 0}, {0, 15}}};
  auto result = sweep_along_path_2d(pentagon_profile(), path, xz, 0);
  ASSERT_TRUE(result) << error_text(result.error());
  // Five triangles with two sides of 2 and an angle of 72 degrees: 5 * 0.5 * 4 * sin(72) = 9.51,
  // so about 142.7 over a path of 15.
  const double area = 2.5 * 4 * std::sin(2 * M_PI / 5);
  EXPECT_NEAR(testing_shapes::volume(result->shape), area * 15, 1e-6);
}

TEST(AdapterCoil, ConeCoilThroughTheAdapter) {
  CoilInput in;
  in.diameter = 20;
  in.pitch = 5;
  in.turns = 3;
  in.taper_degrees = 5;
  in.section = 0;
  in.section_size = 2;
  auto result = coil(in);
  ASSERT_TRUE(result) << error_text(result.error());
  const auto counts = tally(result->origins);
  // Compares the whole map, so an additional face or a split wall would fail as well as a missing
  // one.
  EXPECT_EQ(counts, (std::map<std::pair<T, std::uint64_t>, int>{
                        {{T::FromProfile, 0}, 1}, {{T::StartCap, 0}, 1}, {{T::EndCap, 1}, 1}}));
  // The same coil straight from the bound call with the taper in radians.
  auto direct = bound::coil({0, 0, 0}, {0, 0, 1}, 20, 5, 3, 5 * std::numbers::pi / 180, 0, 2, 1, false);
  ASSERT_TRUE(direct);
  EXPECT_NEAR(testing_shapes::volume(result->shape), testing_shapes::volume(direct->shape), 1e-9);
  i18n::LanguageScope english(true);
  in.pitch = 0;
  // A zero pitch gets the plain text, without the number of turns that the next test expects for
  // sound values.
  EXPECT_EQ(coil(in).error(), BuildError::failed("coil failed"));
}

// A coil of sound values the kernel cannot build, as one of many turns, is refused with its count.
TEST(AdapterCoil, AFailureOfSoundValuesNamesTheTurns) {
  CoilInput in;
  in.diameter = 20;
  in.pitch = 5;
  in.section = 0;
  in.section_size = 2;
  for (const auto& [turns, english, text] : std::initializer_list<std::tuple<double, bool, std::string>>{
           {10000, true, "coil failed with 10000 turns"}, {2500.5, false, "spire impossible avec 2500.5 tours"}}) {
    // A fresh scope in each round, so the language of one row does not reach the next. Whole turns
    // are written without decimals, 10000, and a fraction is kept, 2500.5.
    const i18n::LanguageScope language(english);
    in.turns = turns;
    EXPECT_EQ(coil(in).error(), BuildError::failed(text)) << turns;
  }
}

kt::ProfileCurve circle(double r) { return kt::profile::Circle{{0, 0}, r, false}; }

TEST(AdapterLoft, ThreeSectionsAndRefusals) {
  const auto at = [](double z) { return kt::Placement{{0, 0, z}, {1, 0, 0}, {0, 1, 0}}; };
  const std::vector<LoftProfile> three{{{{circle(5)}}, at(0)}, {{{circle(3)}}, at(5)}, {{{circle(4)}}, at(10)}};
  auto result = loft(three, false, false);
  ASSERT_TRUE(result) << error_text(result.error());
  const auto counts = tally(result->origins);
  EXPECT_EQ((counts.at({T::StartCap, 0})), 1);
  EXPECT_EQ((counts.at({T::EndCap, 1})), 1);
  const double volume = testing_shapes::volume(result->shape);
  // The sections have radii 5, 3 and 4 over a height of 10, so the volume should lie between the
  // cylinders of radius 3 and 5, about 283 and 785.
  EXPECT_GT(volume, M_PI * 9 * 10);
  EXPECT_LT(volume, M_PI * 25 * 10);

  i18n::LanguageScope english(true);
  EXPECT_EQ(loft(std::span(three).first(1), false, false).error(),
            BuildError::failed("a loft needs at least two profiles"));
  // Two sections satisfy the count, so the refusal here is about the second one having no curves.
  const std::vector<LoftProfile> hollow{{{{circle(5)}}, at(0)}, {{}, at(5)}};
  EXPECT_EQ(loft(hollow, false, false).error(), BuildError::failed("empty profile"));
  // Passes both the count and the empty profile check, yet the sections share one plane and one
  // radius is negative, so the general failure text is expected.
  const std::vector<LoftProfile> same_plane{{{{circle(5)}}, at(0)}, {{{circle(-1)}}, at(0)}};
  EXPECT_EQ(loft(same_plane, true, false).error(), BuildError::failed("loft failed"));
}

TEST(AdapterThread, M10ToothAndTheMeanRadius) {
  ThreadInput m10;
  m10.profile = {{4.19, 0}, {4.19, 1.1225}, {5, 0.655}, {5, 0.4675}};
  m10.pitch = 1.5;
  m10.turns = 4;
  auto result = thread(m10);
  ASSERT_TRUE(result) << error_text(result.error());
  for (const FaceOrigin& o : result->origins) {
    EXPECT_EQ(o.tag, T::FromProfile);
    EXPECT_LT(o.index, 6u);
  }
  // A general tooth is swept on the mean radial coordinate: 4, 5, 5, 4 gives 4.5.
  ThreadInput tooth;
  tooth.profile = {{4, 0}, {5, 0.3}, {5, 0.5}, {4, 0.8}};
  tooth.pitch = 1;
  tooth.turns = 2;
  auto swept = thread(tooth);
  ASSERT_TRUE(swept) << error_text(swept.error());
  const std::vector<double> flat{4, 0, 5, 0.3, 5, 0.5, 4, 0.8};
  // The bound call takes the mean radius explicitly and the tooth as one flat list of pairs. Equal
  // volumes show that thread worked out the same 4.5.
  auto at_mean = bound::thread({0, 0, 0}, {0, 0, 1}, 4.5, 1, 2, flat, 0);
  ASSERT_TRUE(at_mean);
  EXPECT_NEAR(testing_shapes::volume(swept->shape), testing_shapes::volume(at_mean->shape), 1e-9);
  i18n::LanguageScope french(false);
  // Two points enclose no area, so no tooth can be made of them.
  tooth.profile.resize(2);
  EXPECT_EQ(thread(tooth).error(), BuildError::failed("filet impossible"));
}

// A modelled thread is built turn by turn, its turns fused at the end: more turns than it is built with
// are refused before the kernel with their count, and the cosmetic thread named.
TEST(AdapterThread, TurnsPastTheBoundAreRefusedWithTheirCount) {
  ThreadInput fine;
  fine.profile = {{4.19, 0}, {4.19, 0.0075}, {5, 0.0044}, {5, 0.0031}};
  fine.pitch = 0.01;
  // A fraction is rounded up in the text: 500.25 is told as 501, since 500 would read as allowed.
  // The stop test below runs with exactly 500 turns, which is within the bound.
  for (const auto& [turns, english, text] : std::initializer_list<std::tuple<double, bool, std::string>>{
           {5002, true, "thread of 5002 turns: a modelled thread has at most 500 (a cosmetic thread has no limit)"},
           {500.25, false,
            "filet de 501 tours : un filet modelise en a au plus 500 (un filet cosmetique n'a pas de limite)"},
       }) {
    const i18n::LanguageScope language(english);
    fine.turns = turns;
    EXPECT_EQ(thread(fine).error(), BuildError::failed(text)) << turns;
  }
}

// The thread's turns hear a stop: set before, nothing is built; set while the turns are made, the work
// ends at the next one, Cancelled, where it went on to fuse them all.
TEST(AdapterThread, AStopEndsTheTurns) {
  ThreadInput m10;
  m10.profile = {{4.19, 0}, {4.19, 1.1225}, {5, 0.655}, {5, 0.4675}};
  m10.pitch = 1.5;
  m10.turns = 500;
  // Atomic because one thread sets it while the build reads it in another; a plain bool would be a
  // data race.
  std::atomic<bool> stop{true};
  EXPECT_EQ(thread(m10, &stop).error(), BuildError::cancelled());
  stop = false;
  // The delay lets the build get under way first, so this covers a stop in the middle of the work,
  // not one set beforehand. It relies on 500 turns taking longer than 200 ms: a build that
  // finished earlier would return a shape and fail the test.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const auto made = thread(m10, &stop);
  // Joined before the assertions: a failing ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the whole program.
  stopper.join();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), BuildError::cancelled());
}

}  // namespace
}  // namespace vx::kernel::adapter
