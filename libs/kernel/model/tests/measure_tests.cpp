#include "kernel/model/measure/measure_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/shape_transform.hpp"
#include "kernel/model/mesh/topology_export_kernel.hpp"
#include "testing/leak_check.hpp"
#include "kernel/model/tests/faulting_surface.hpp"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <OSD.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vx::kernel::model {
namespace {

const std::vector<double> kIdentityAxes{1, 0, 0, 0, 1, 0, 0, 0, 1};

std::vector<double> slice(const std::vector<double>& v, std::size_t from, std::size_t to) {
  return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to)};
}

void expect_near(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                 const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " " << i;
}

TEST(MassProperties, UnitCubeInEveryForm) {
  const Shape cube = make_shape(BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 1.0, 1.0, 1.0).Shape());
  const std::vector<double> box{1, 2, 3, 2, 3, 4};
  std::vector<double> out{7.0};

  ASSERT_TRUE(compute_mass_properties(cube, -1.0, true, out));
  ASSERT_EQ(out.size(), 32u);
  EXPECT_NEAR(out[0], 1.0, 1e-12);
  EXPECT_NEAR(out[1], 6.0, 1e-12);
  expect_near(slice(out, 2, 5), {1.5, 2.5, 3.5}, 1e-12, "centre");
  // Inertia about the centre of mass: 1/6 on the diagonal, nothing off it.
  expect_near(slice(out, 5, 14), {1.0 / 6, 0, 0, 0, 1.0 / 6, 0, 0, 0, 1.0 / 6}, 1e-12, "inertia");
  expect_near(slice(out, 14, 17), {1.0 / 6, 1.0 / 6, 1.0 / 6}, 1e-12, "moments");
  expect_near(slice(out, 26, 32), box, 1e-7, "box");

  ASSERT_TRUE(compute_mass_properties(cube, 5.0, true, out));
  EXPECT_EQ(out[1], 5.0);
  EXPECT_NEAR(out[0], 1.0, 1e-12);

  ASSERT_TRUE(compute_mass_properties(cube, -1.0, false, out));
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_NEAR(out[1], 6.0, 1e-12);
  EXPECT_EQ(slice(out, 2, 17), std::vector<double>(15, 0.0));
  EXPECT_EQ(slice(out, 17, 26), kIdentityAxes);
  expect_near(slice(out, 26, 32), box, 1e-7, "box");

  ASSERT_TRUE(compute_mass_properties(cube, 0.0, false, out));
  EXPECT_EQ(out[1], 0.0);
  expect_near(slice(out, 26, 32), box, 1e-7, "box");
}

// A scale that differs along the axes turns the faces into rational splines, on which the kernel's fixed
// integration rules miss by several 1e-3 (a scaled cylinder's volume +0.73 %): the measures must converge.
TEST(MassProperties, ShapesScaledUnevenlyMeasureTheirExactQuadrics) {
  constexpr double pi = std::numbers::pi;
  // The ellipse's perimeter, and the ellipsoid's area from Legendre's formula (a >= b >= c).
  const auto perimeter = [](double a, double b) {
    const double e2 = 1 - (b * b) / (a * a);
    return 4 * a * std::comp_ellint_2(std::sqrt(e2));
  };
  const auto ellipsoid_area = [](double a, double b, double c) {
    const double phi = std::acos(c / a);
    const double k = std::sqrt(a * a * (b * b - c * c) / (b * b * (a * a - c * c)));
    const double s = std::sin(phi);
    return 2 * pi * c * c + 2 * pi * a * b / s * (std::ellint_2(k, phi) * s * s + std::ellint_1(k, phi) * (1 - s * s));
  };
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    std::array<double, 3> scale;
    double volume, area;
    std::array<double, 3> centre, moments;  // moments about the centre, along x, y, z
  };
  // An elliptic cylinder of semi-axes 20 and 10, height 40; an ellipsoid of semi-axes 10, 20, 30.
  const double v1 = pi * 20 * 10 * 40, v2 = 4.0 / 3 * pi * 10 * 20 * 30;
  const Case cases[] = {
      {"cylinder", BRepPrimAPI_MakeCylinder(10, 40).Shape(), {2, 1, 1}, v1,
       perimeter(20, 10) * 40 + 2 * pi * 20 * 10, {0, 0, 20},
       {v1 * (100.0 / 4 + 1600.0 / 12), v1 * (400.0 / 4 + 1600.0 / 12), v1 * (400.0 + 100.0) / 4}},
      {"sphere", BRepPrimAPI_MakeSphere(10).Shape(), {1, 2, 3}, v2, ellipsoid_area(30, 20, 10), {0, 0, 0},
       {v2 * (400.0 + 900.0) / 5, v2 * (100.0 + 900.0) / 5, v2 * (100.0 + 400.0) / 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double matrix[] = {c.scale[0], 0, 0, 0, 0, c.scale[1], 0, 0, 0, 0, c.scale[2], 0};
    bool ok = false;
    const Shape scaled = vextrel_transform(make_shape(c.shape), matrix, ok);
    ASSERT_TRUE(ok);
    std::vector<double> out;
    ASSERT_TRUE(compute_mass_properties(scaled, -1.0, true, out));
    EXPECT_NEAR(out[0], c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(out[1], c.area, 1e-6 * c.area);
    const double size = std::cbrt(c.volume);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(out[2 + k], c.centre[k], 1e-6 * size) << "centre " << k;
      EXPECT_NEAR(out[5 + 4 * k], c.moments[k], 1e-6 * c.moments[k]) << "moment " << k;
    }
    // The face records of the topology export carry the same converged areas.
    double record_area = 0;
    for (TopExp_Explorer ex(shape_of(scaled), TopAbs_FACE); ex.More(); ex.Next()) {
      std::vector<double> record;
      write_face_record(TopoDS::Face(ex.Current()), record);
      record_area += record[7];
    }
    EXPECT_NEAR(record_area, c.area, 1e-6 * c.area);
  }
}

TEST(MassProperties, EmptyShapeHasAVoidBox) {
  BRep_Builder builder;
  TopoDS_Compound empty;
  builder.MakeCompound(empty);
  std::vector<double> out;
  ASSERT_TRUE(compute_mass_properties(make_shape(empty), -1.0, false, out));
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(slice(out, 26, 32), std::vector<double>(6, 0.0));
}

TEST(SubshapeDistance, FacesEdgesAndVertices) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape());
  struct Case {
    int kind_a, number_a, kind_b, number_b;
    bool ok;
    double distance;
  };
  // Faces in map order: x = 0, x = 2, y = 0, y = 3, z = 0, z = 4.
  const Case cases[] = {
      {0, 0, 0, 2, true, 0.0},   // adjacent faces share an edge
      {0, 0, 0, 1, true, 2.0},   // opposite faces
      {3, 4, 7, 5, true, 4.0},   // other codes mean faces
      {0, 0, 0, 6, false, 0.0},  // number equal to the face count
      {0, -1, 0, 0, false, 0.0},
      {1, 0, 1, 12, false, 0.0},
      {2, 0, 2, 8, false, 0.0},
  };
  for (const Case& c : cases) {
    std::vector<double> out{1.0};
    EXPECT_EQ(subshape_distance(box, c.kind_a, c.number_a, c.kind_b, c.number_b, out), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 7u);
    EXPECT_NEAR(out[0], c.distance, 1e-9);
  }
  // Vertex to vertex: the distance and both points.
  std::vector<double> out;
  ASSERT_TRUE(subshape_distance(box, 2, 0, 2, 0, out));
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(out[1] - out[4], out[2] - out[5], out[3] - out[6]), 0.0, 1e-12);
}

TEST(SectionByPlane, BoxCutThroughItsMiddle) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(2.0, 2.0, 2.0).Shape());
  std::vector<double> out;
  ASSERT_TRUE(section_by_plane(box, {1, 1, 1}, {0, 0, 3}, {}, out));
  ASSERT_EQ(out.size(), 1 + 4 * 15u);
  EXPECT_EQ(out[0], 4.0);
  for (int e = 0; e < 4; ++e) {
    const double* r = &out[1 + 15 * e];
    EXPECT_EQ(r[0], 0.0);
    EXPECT_NEAR(r[4], 2.0, 1e-9);
    EXPECT_EQ(r[5], -1.0);
    EXPECT_EQ(r[6], -1.0);
    EXPECT_EQ(r[7], 0.0);
    EXPECT_EQ(r[8], 2.0);
    EXPECT_NEAR(r[11], 1.0, 1e-9);
  }
}

TEST(SectionByPlane, FaceNumbersAndFailures) {
  const Shape box = make_shape(BRepPrimAPI_MakeBox(2.0, 2.0, 2.0).Shape());
  std::vector<double> out;
  const std::int32_t twice[] = {0, 0};
  ASSERT_TRUE(section_by_plane(box, {1, 1, 1}, {0, 0, 1}, twice, out));
  EXPECT_GE(out.at(0), 1.0);  // face x = 0 cut along one line
  const std::int32_t past_end[] = {0, 6};
  EXPECT_FALSE(section_by_plane(box, {1, 1, 1}, {0, 0, 1}, past_end, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(section_by_plane(box, {1, 1, 1}, {0, 0, 0}, {}, out));
  EXPECT_TRUE(out.empty());
  // A plane that misses the shape cuts nothing, which is a success.
  ASSERT_TRUE(section_by_plane(box, {0, 0, 10}, {0, 0, 1}, {}, out));
  EXPECT_EQ(out, std::vector<double>{0.0});
}

TEST(DuplicateShape, CopiesGeometryWithoutTriangulations) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
  BRepMesh_IncrementalMesh(cylinder, 0.1, false, 0.5, false);
  bool ok = false;
  const Shape copy = duplicate_shape(make_shape(cylinder), ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(shape_of(copy).IsSame(cylinder));
  int faces = 0;
  for (TopExp_Explorer it(shape_of(copy), TopAbs_FACE); it.More(); it.Next(), ++faces) {
    TopLoc_Location location;
    EXPECT_TRUE(BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).IsNull());
  }
  EXPECT_EQ(faces, 3);
  EXPECT_TRUE(vertices_disjoint(make_shape(cylinder), copy));
}

TEST(VerticesDisjoint, SeparateKernelVerticesEvenWhereTheyTouch) {
  const Shape a = make_shape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
  const Shape b = make_shape(BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 1.0, 1.0).Shape());
  EXPECT_TRUE(vertices_disjoint(a, b));
  EXPECT_FALSE(vertices_disjoint(a, a));
  EXPECT_FALSE(vertices_disjoint(a, make_shape(shape_of(a).Reversed())));
}

// The kernel turns a fault into a jump back to the nearest guard past every frame in between: the
// integration's lists of ours must not be left behind, and the measure fails. In a child process with the
// kernel's signal handlers, as the program installs them; the leak checker counts what is unreachable.
TEST(MassPropertiesDeathTest, AKernelFaultFailsTheMeasureAndStrandsNothingOfOurs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool with_volume : {true, false}) {
    EXPECT_EXIT(
        {
          OSD::SetSignal(OSD_SignalMode_Set, false);
          BRep_Builder builder;
          TopoDS_Face faulting;
          builder.MakeFace(faulting, new FaultingSurface(), 1e-7);
          TopoDS_Compound both;
          builder.MakeCompound(both);
          builder.Add(both, BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape());
          builder.Add(both, faulting);
          std::vector<double> out;
          int code = compute_mass_properties(make_shape(both), -1.0, with_volume, out) || !out.empty() ? 1 : 0;
          if (vx::testing::leaks_found()) code |= 2;
          std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "")
        << (with_volume ? "volume and area" : "area alone");
  }
}

}  // namespace
}  // namespace vx::kernel::model
