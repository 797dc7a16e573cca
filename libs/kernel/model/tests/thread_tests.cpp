/*
 * Checks threads built by vextrel_thread, each run through one helper that fixes the axis and
 * derives the mean radius from the profile. A profile is a flat list of radius and height pairs,
 * and results come back as a shape, a history of number pairs and a success flag. The tests
 * compare volumes and extents with hand-computed values, read face names from the history, and
 * require a false flag and a false shape for arguments that cannot be built.
 */
#include "kernel/model/sweep/thread.hpp"

#include <BRepBndLib.hxx>
#include <gp_Ax3.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

using testing::Origins;
using testing::origins_of;

// The tooth of an M10 x 1.5 external thread: root flat at the minor radius, crest flat at the major
// radius, 60 degree flanks.
const std::vector<double> kM10Tooth = {4.19, 0, 4.19, 1.1225, 5, 0.655, 5, 0.4675};

// Averages the first value of each pair, so kM10Tooth gives (4.19 + 4.19 + 5 + 5) / 4 = 4.595. The
// profile needs at least one pair, since the sum is divided by the pair count.
double mean_radius(const std::vector<double>& points) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < points.size(); k += 2) sum += points[k];
  return sum / static_cast<double>(points.size() / 2);
}

// The axis passes through the origin along +z, so radii show up as x and y extents and the lift as
// z. Both history and ok are outputs.
Shape thread(const std::vector<double>& profile, double pitch, double turns, bool left, FaceHistory& history,
             bool& ok) {
  return vextrel_thread(0, 0, 0, 0, 0, 1, mean_radius(profile), pitch, turns, profile, left, history, ok);
}

int solids_in(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) ++n;
  return n;
}

TEST(Thread, M10FlatCrestToothIsBuiltTurnByTurn) {
  for (const double turns : {3.0, 2.5}) {
    SCOPED_TRACE(turns);
    FaceHistory history;
    bool ok = false;
    const Shape shape = thread(kM10Tooth, 1.5, turns, false, history, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(solids_in(shape_of(shape)), 1);  // the turns are fused
    // The second number of a pair restarts after six: at i = 14 the pair index is 7 and the
    // expected name is 7 % 6 = 1.
    for (std::size_t i = 0; i + 1 < history.size(); i += 2) {
      EXPECT_EQ(history[i], 2);
      EXPECT_EQ(history[i + 1], static_cast<std::int32_t>(i / 2) % 6);
    }
    // Tooth section (trapezoid of flats 1.1225 and 0.1875, height 0.81) swept around its mean radius.
    const double area = (1.1225 + 0.1875) / 2 * 0.81;
    // Centroid radius of the trapezoid, 4.19 + 0.3086 = 4.4986. With the area of 0.53055 the sweep
    // gives about 15.0 per turn, hence about 45.0 for three turns.
    const double centroid = 4.19 + 0.81 * (1.1225 + 2 * 0.1875) / (3 * (1.1225 + 0.1875));
    const double expected = area * 2 * M_PI * centroid * turns;
    EXPECT_NEAR(testing::volume_of(shape_of(shape)), expected, 0.02 * expected);
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape_of(shape), box, false, false);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x1, 5, 1e-3);
    // The top is the lift of the sweep plus the tooth's own height at the root: 4.5 + 1.1225 =
    // 5.6225 for three turns.
    EXPECT_NEAR(z1, 1.5 * turns + 1.1225, 0.02);
  }
}

TEST(Thread, SwappedBandsGiveTheSamePiece) {
  const std::vector<double> swapped = {5, 0.655, 5, 0.4675, 4.19, 0, 4.19, 1.1225};
  FaceHistory a, b;
  bool ok_a = false, ok_b = false;
  const Shape first = thread(kM10Tooth, 1.5, 1, false, a, ok_a);
  const Shape second = thread(swapped, 1.5, 1, false, b, ok_b);
  ASSERT_TRUE(ok_a && ok_b);
  EXPECT_NEAR(testing::volume_of(shape_of(first)), testing::volume_of(shape_of(second)), 1e-6);
  // One turn yields six pairs, hence twelve numbers.
  EXPECT_EQ(a.size(), 12u);
}

TEST(Thread, OtherProfilesAreSweptAlongTheHelix) {
  // A triangle (general sweep): flanks and crest named after the polygon edges, end sections capped.
  const std::vector<double> triangle = {4, 0, 5, 0.4, 4, 0.8};
  FaceHistory history;
  bool ok = false;
  const Shape shape = thread(triangle, 1, 3, false, history, ok);
  ASSERT_TRUE(ok);
  EXPECT_GT(testing::volume_of(shape_of(shape)), 0);
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}}));
  // Four points that are not flat-crest (x1 = 4.6): a closed four-point polygon swept, four walls.
  const std::vector<double> uneven = {4.5, 0, 4.6, 0.2, 5, 0.6, 5, 0.4};
  FaceHistory four;
  ASSERT_TRUE(thread(uneven, 1, 3, false, four, ok));
  EXPECT_EQ(origins_of(four), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}));
}

TEST(Thread, LeftHandTurnsTheOtherWay) {
  const std::vector<double> triangle = {4, 0, 5, 0.4, 4, 0.8};
  double y[2];
  for (const bool left : {false, true}) {
    FaceHistory history;
    bool ok = false;
    // A quarter turn keeps the centre of mass well off the axis, on the side the thread turns to;
    // over a full turn the sides would nearly cancel.
    const Shape shape = thread(triangle, 1, 0.25, left, history, ok);
    ASSERT_TRUE(ok);
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape_of(shape), props);
    EXPECT_GT(props.Mass(), 0);  // outward whichever way it turns
    y[left ? 1 : 0] = gp_Vec(props.CentreOfMass().XYZ()).Dot(gp_Vec(gp_Ax3(gp_Pnt(), gp_Dir(0, 0, 1)).YDirection()));
  }
  EXPECT_GT(y[0], 1);
  EXPECT_LT(y[1], -1);
}

TEST(Thread, RefusedArguments) {
  const std::vector<double> two_points = {4, 0, 5, 0.5};
  // The first two points coincide, which leaves the root flat without length.
  const std::vector<double> degenerate_flat = {4.19, 0, 4.19, 0, 5, 0.655, 5, 0.4675};
  struct Case {
    const char* name;
    std::vector<double> profile;
    double pitch, turns;
  };
  const Case cases[] = {
      {"two points", two_points, 1, 1},
      {"zero pitch", kM10Tooth, 0, 1},
      {"zero turns", kM10Tooth, 1.5, 0},
      {"endless", kM10Tooth, 1.5, std::numeric_limits<double>::infinity()},
      {"flat of zero length", degenerate_flat, 1.5, 1},
  };
  for (const Case& c : cases) {
    FaceHistory history{1};
    // Starts true so that a refusal has to clear the flag itself.
    bool ok = true;
    EXPECT_FALSE(thread(c.profile, c.pitch, c.turns, false, history, ok)) << c.name;
    EXPECT_FALSE(ok) << c.name;
  }
}

}  // namespace
}  // namespace vx::kernel::model
