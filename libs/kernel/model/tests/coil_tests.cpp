/*
 * Sweeps coils around the z axis and compares extents, volumes and face origins with helix
 * arithmetic. CoilArgs starts as a valid spring, radius 10 with a tube of radius 1, and a test
 * overrides the fields it is about before the coil helper passes them on. Sizes are read from a
 * tight bounding box or from mass properties, and the origins from the history that the call
 * fills.
 */
#include "kernel/model/sweep/coil.hpp"

#include <BRepBndLib.hxx>
#include <gp_Ax3.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Bnd_Box.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

using testing::Origins;
using testing::origins_of;

struct Box {
  double x0, y0, z0, x1, y1, z1;
};

Box box_of(const TopoDS_Shape& shape) {
  Bnd_Box box;
  // The two false flags keep triangulation and shape tolerances out of the box, which would
  // otherwise be too loose for checks of 0.02.
  BRepBndLib::AddOptimal(shape, box, false, false);
  Box b{};
  box.Get(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
  return b;
}

struct CoilArgs {
  double diameter = 20, pitch = 5, turns = 3, taper = 0;
  std::int32_t section = 0;
  double size = 2;
  std::int32_t position = 1;
  bool clockwise = false;
};

Shape coil(const CoilArgs& a, FaceHistory& history, bool& ok) {
  return vextrel_coil(0, 0, 0, 0, 0, 1, a.diameter, a.pitch, a.turns, a.taper, a.section, a.size, a.position,
                      a.clockwise, history, ok);
}

TEST(Coil, SpringOnACylinderWithItsPositions) {
  struct Case {
    std::int32_t position;
    double centre_radius;
  };
  // Position 0 puts the tube inside the nominal radius and 2 outside it, a tube radius of 1 either
  // way; 1 centres it, and the code 5 behaves like 1.
  for (const Case c : {Case{1, 10}, Case{0, 9}, Case{2, 11}, Case{5, 10}}) {
    SCOPED_TRACE(c.position);
    CoilArgs args;
    args.position = c.position;
    FaceHistory history;
    bool ok = false;
    const Shape shape = coil(args, history, ok);
    ASSERT_TRUE(ok);
    // One round wall of kind 2 and two end faces of kind 3.
    EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {3, 0}, {3, 1}}));
    const Box b = box_of(shape_of(shape));
    EXPECT_NEAR(b.x1, c.centre_radius + 1, 0.02);
    // Three turns of pitch 5 rise 15, and the tube adds its radius of 1 at both ends.
    EXPECT_NEAR(b.z1 - b.z0, 15 + 2, 0.05);
    // Tube of radius 1 along a helix of length 3 * sqrt((2 pi R)^2 + 25).
    const double length = 3 * std::hypot(2 * M_PI * c.centre_radius, 5);
    // The section area is pi, so at radius 10 the length of about 189.1 gives a volume near 594.
    EXPECT_NEAR(testing::volume_of(shape_of(shape)), M_PI * length, 0.01 * M_PI * length);
  }
}

TEST(Coil, TaperWidensTheCoilOnACone) {
  CoilArgs args;
  args.taper = 0.1;
  args.turns = 4;
  FaceHistory history;
  bool ok = false;
  const Shape shape = coil(args, history, ok);
  ASSERT_TRUE(ok);
  const Box b = box_of(shape_of(shape));
  // Same axial rise per turn; the radius grows by pitch * tan(taper) per turn.
  EXPECT_NEAR(b.z1 - b.z0, 4 * 5 + 2, 0.1);
  // The taper is in radians: 10 + 20 * tan(0.1) is about 12.007, so the tube surface should be
  // about 11.007 from the axis.
  const double top_radius = 10 + 4 * 5 * std::tan(0.1);
  // The probe sits on the axis at z = 20, the height the centreline reaches after 4 turns of pitch
  // 5.
  const TopoDS_Shape probe = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 20)).Shape();
  BRepExtrema_DistShapeShape distance(shape_of(shape), probe);
  ASSERT_TRUE(distance.IsDone());
  EXPECT_NEAR(distance.Value(), top_radius - 1, 0.1);
  EXPECT_GT(distance.Value(), 10.5);  // the untapered coil would be 9 away
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {3, 0}, {3, 1}}));
}

TEST(Coil, SquareSectionHasFourNamedWalls) {
  CoilArgs args;
  args.section = 1;
  FaceHistory history;
  bool ok = false;
  ASSERT_TRUE(coil(args, history, ok));
  EXPECT_EQ(origins_of(history), (Origins{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}}));
}

TEST(Coil, HalfTurnsAndHandedness) {
  // 2.5 turns end half a turn past the start angle: the end section is on the other side of the axis.
  for (const bool clockwise : {false, true}) {
    CoilArgs args;
    args.turns = 2.5;
    args.clockwise = clockwise;
    FaceHistory history;
    bool ok = false;
    const Shape shape = coil(args, history, ok);
    ASSERT_TRUE(ok);
    const Box b = box_of(shape_of(shape));
    EXPECT_NEAR(b.z1 - b.z0, 12.5 + 2, 0.05);
  }
  // The two hands are mirror images: a quarter turn in, they sit on opposite sides of the start plane.
  double y_at_quarter[2];
  for (const bool clockwise : {false, true}) {
    CoilArgs args;
    args.turns = 0.25;
    args.clockwise = clockwise;
    FaceHistory history;
    bool ok = false;
    const Shape shape = coil(args, history, ok);
    ASSERT_TRUE(ok);
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape_of(shape), props);
    const gp_Ax3 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    // Measures along the Y direction of the frame built from the axis alone. A quarter arc of
    // radius 10 has its centroid 10 / (pi / 2), about 6.4, to one side, so the limits of 1 and -1
    // separate the hands clearly.
    y_at_quarter[clockwise ? 1 : 0] = gp_Vec(props.CentreOfMass().XYZ()).Dot(gp_Vec(frame.YDirection()));
  }
  EXPECT_GT(y_at_quarter[0], 1);
  EXPECT_LT(y_at_quarter[1], -1);
}

TEST(Coil, RefusedArguments) {
  CoilArgs zero_pitch, zero_turns, zero_size, too_wide, endless, no_taper;
  zero_pitch.pitch = 0;
  zero_turns.turns = 0;
  zero_size.size = 0;
  too_wide.size = 20;
  // With the tube placed inside, its centre falls at radius 10 - 10 = 0, on the axis itself.
  too_wide.position = 0;
  endless.turns = std::numeric_limits<double>::infinity();
  no_taper.taper = std::numeric_limits<double>::quiet_NaN();
  for (const CoilArgs& args : {zero_pitch, zero_turns, zero_size, too_wide, endless, no_taper}) {
    // The marker value shows that a refused call leaves the caller's history untouched.
    FaceHistory history{3};
    bool ok = true;
    EXPECT_FALSE(coil(args, history, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(history, FaceHistory{3});
  }
  FaceHistory history;
  bool ok = true;
  // An axis of zero length gives no direction to coil around.
  EXPECT_FALSE(vextrel_coil(0, 0, 0, 0, 0, 0, 20, 5, 3, 0, 0, 2, 1, false, history, ok));
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace vx::kernel::model
