/*
 * Checks volume, area and box sums gathered face by face against known or separately measured
 * values, and checks when the results kept in the shared face cache may be used again. The usual
 * path is to empty the cache, call properties_by_faces, then compare the sums or look into the
 * entries. Some tests plant a wrong value in an entry, an extra box corner or an emptied integral,
 * so that the next result shows whether it came from the cache. The cache outlives a single test
 * and is guarded by a mutex, which is held here only around direct access to entries and released
 * before the next measure.
 */
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string_view>

#include "kernel/model/base/face_cache_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/mesh/topology_export_kernel.hpp"

namespace vx::kernel::model {
namespace {

// Entries survive from one test to the next, so a test that counts them, or that needs a first
// measure to be a real one, has to start here. The lock ends with the function, before the caller
// goes on to measure.
void clear_cache() {
  std::lock_guard lock(face_cache().mutex);
  face_cache().entries.clear();
}

// Looks up each face the explorer meets and counts those whose entry holds a valid volume. It
// takes the cache lock itself, so call it between measures and outside a block that already holds
// the lock.
int cached_volumes(const TopoDS_Shape& shape) {
  std::lock_guard lock(face_cache().mutex);
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const FaceCacheEntry* e = find_cached_face(ex.Current());
    // A face without an entry gives a null pointer and counts 0; otherwise the flag adds 0 or 1.
    n += e && e->volume_valid;
  }
  return n;
}

TEST(FaceMeasure, UnitCubeVolumeAreaAndBox) {
  clear_cache();
  // The cube spans (1, 2, 3) to (2, 3, 4), which puts its centre at (1.5, 2.5, 3.5). Unequal
  // offsets make a mix-up of axes visible in the centre and the box.
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 1, 1, 1).Shape();
  PropertySums sums;
  // The two flags before the sums ask for volume and area, the one after them for the box.
  ASSERT_TRUE(properties_by_faces(cube, true, true, sums, true));
  EXPECT_NEAR(sums.volume.Mass(), 1, 1e-12);
  EXPECT_NEAR(sums.surface.Mass(), 6, 1e-12);
  EXPECT_TRUE(sums.volume.CentreOfMass().IsEqual(gp_Pnt(1.5, 2.5, 3.5), 1e-12));
  double x0, y0, z0, x1, y1, z1;
  sums.box.Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(x0, 1, 1e-9);
  EXPECT_NEAR(y1, 3, 1e-9);
  EXPECT_NEAR(z1, 4, 1e-9);
  // One entry with a valid volume for each of the six faces.
  EXPECT_EQ(cached_volumes(cube), 6);
}

TEST(FaceMeasure, CubeOfSide10MatchesTheWholeShapeAndReusesTheCache) {
  clear_cache();
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(-3, 0, 7), 10, 10, 10).Shape();
  GProp_GProps whole;
  BRepGProp::VolumeProperties(cube, whole);
  // The first pass starts from an empty cache and fills it; the second finds all six volumes there
  // and must reach the same sums, still with six valid entries.
  for (int pass = 0; pass < 2; ++pass) {
    PropertySums sums;
    ASSERT_TRUE(properties_by_faces(cube, true, false, sums, false));
    EXPECT_NEAR(sums.volume.Mass(), 1000, 1e-9);
    EXPECT_TRUE(sums.volume.CentreOfMass().IsEqual(whole.CentreOfMass(), 1e-9));
    // The tolerance is zero on purpose: an area that was not asked for must stay exactly 0, not
    // merely small.
    EXPECT_NEAR(sums.surface.Mass(), 0, 0);
    EXPECT_TRUE(sums.box.IsVoid());
    EXPECT_EQ(cached_volumes(cube), 6);
  }
}

// A spline face's area costs an integration of its own: taken once, with the volume or alone, it is kept
// in the face cache for both placements of the face, and gives the same value again.
TEST(FaceMeasure, SplineFacesKeepTheirBoundedAreaInTheCache) {
  clear_cache();
  // The conversion turns the sphere's single face into a spline face, which is why one cached area
  // is expected below. With radius 5 the volume is 4/3 * pi * 125, about 523.6, and the area 4 *
  // pi * 25, about 314.2.
  const TopoDS_Shape ball = BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(5).Shape()).Shape();
  // Same walk as cached_volumes, but over the area flag, which is set apart from the volume flag.
  const auto cached_areas = [](const TopoDS_Shape& shape) {
    std::lock_guard lock(face_cache().mutex);
    int n = 0;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      const FaceCacheEntry* e = find_cached_face(ex.Current());
      n += e && e->area_valid;
    }
    return n;
  };
  PropertySums first;
  ASSERT_TRUE(properties_by_faces(ball, true, false, first, false));
  EXPECT_NEAR(first.volume.Mass(), 4.0 / 3 * std::numbers::pi * 125, 1e-9);
  EXPECT_EQ(first.surface.Mass(), 0.0);  // not asked for, though kept
  EXPECT_EQ(cached_areas(ball), 1);
  // Only the area is asked for now. It has to come out positive for the reversed ball as well:
  // turning a face changes the sign of its volume integral, not of its area.
  for (const TopoDS_Shape& shape : {ball, ball.Reversed()}) {
    PropertySums again;
    ASSERT_TRUE(properties_by_faces(shape, false, true, again, false));
    EXPECT_NEAR(again.surface.Mass(), 4 * std::numbers::pi * 25, 1e-9);
  }
}

// A face met the other way round takes the cached integrals of the placement the cache holds, negated:
// the very values its own integration gives.
TEST(FaceMeasure, ReversedFacesTakeTheCachedVolumeNegated) {
  // The box has volume 2 * 3 * 4 = 24 and the cylinder pi * 1.5 * 1.5 * 4, about 28.3. Both lie
  // off the origin, so the centre and the inertia terms are not trivially zero.
  const TopoDS_Shape shapes[] = {BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 2, 3, 4).Shape(),
                                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 1, 0)), 1.5, 4).Shape()};
  for (const TopoDS_Shape& shape : shapes) {
    const TopoDS_Shape reversed = shape.Reversed();
    // With nothing cached, the reversed faces must be integrated themselves; this is the reference
    // for the cached route.
    clear_cache();
    PropertySums fresh;
    ASSERT_TRUE(properties_by_faces(reversed, true, false, fresh, false));
    // Emptied again so that the forward faces fill the cache first and the reversed ones then find
    // only those entries.
    clear_cache();
    PropertySums forward, turned;
    ASSERT_TRUE(properties_by_faces(shape, true, false, forward, false));
    ASSERT_TRUE(properties_by_faces(reversed, true, false, turned, false));
    // Equality is exact here and below, since negation loses no digits. For the box the forward
    // sum is about 24 and the turned one about -24.
    EXPECT_EQ(turned.volume.Mass(), fresh.volume.Mass());
    EXPECT_EQ(turned.volume.Mass(), -forward.volume.Mass());
    // The centre is a first moment divided by the mass, so when both change sign the centre stays
    // where it was.
    EXPECT_TRUE(turned.volume.CentreOfMass().IsEqual(fresh.volume.CentreOfMass(), 0));
    const gp_Mat a = turned.volume.MatrixOfInertia(), b = fresh.volume.MatrixOfInertia();
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(a(r, c), b(r, c)) << r << c;
    EXPECT_EQ(cached_volumes(reversed), cached_volumes(shape));

    // Taken from the cache: the forward faces' integrals emptied, the reversed ones sum to nothing.
    clear_cache();
    ASSERT_TRUE(properties_by_faces(shape, true, false, forward, false));
    {
      std::lock_guard lock(face_cache().mutex);
      // Only the integrals are replaced by empty ones; the valid flags stay set, so the entries
      // still look usable. A reversed face that integrated afresh would bring back a sum near -24
      // for the box, while one that reads its entry adds 0.
      for (auto& [key, list] : face_cache().entries)
        for (FaceCacheEntry& entry : list) entry.volume = GProp_GProps();
    }
    PropertySums emptied;
    ASSERT_TRUE(properties_by_faces(reversed, true, false, emptied, false));
    EXPECT_EQ(emptied.volume.Mass(), 0.0);
  }
}

// An exact face box is kept in the face cache and reused while the face's geometry is the one it was
// measured from; a curve on the face replaced or a range changed in place, under the same face data,
// measures it again.
TEST(FaceMeasure, ExactBoxesAreReusedOnlyWhileTheFaceGeometryIsUnchanged) {
  // Each case alters the edge in place, so the face keeps the same underlying data and only a
  // comparison of its geometry can tell that the cached box is out of date.
  struct Case {
    const char* change;
    void (*apply)(const TopoDS_Face& face, const TopoDS_Edge& edge);
  };
  const Case cases[] = {
      {"curve on the face replaced",
       [](const TopoDS_Face& face, const TopoDS_Edge& edge) {
         double first = 0, last = 0;
         const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
         // The copy has the same shape but is another object, so the box should come out unchanged
         // although the cached one may no longer be used.
         BRep_Builder().UpdateEdge(edge, Handle(Geom2d_Curve)::DownCast(curve->Copy()), face,
                                   BRep_Tool::Tolerance(edge));
       }},
      {"range changed",
       [](const TopoDS_Face& face, const TopoDS_Edge& edge) {
         double first = 0, last = 0;
         BRep_Tool::Range(edge, face, first, last);
         // Keeps the first half of the edge's range on this face; for a full circle that is 0 to
         // pi instead of 0 to 2 pi.
         BRep_Builder().Range(edge, face, first, first + (last - first) / 2);
       }},
  };
  for (const Case& c : cases) {
    clear_cache();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2, 5).Shape();
    TopoDS_Face side;
    for (TopExp_Explorer ex(cylinder, TopAbs_FACE); ex.More(); ex.Next()) {
      if (BRepAdaptor_Surface(TopoDS::Face(ex.Current())).GetType() == GeomAbs_Cylinder) side = TopoDS::Face(ex.Current());
    }
    ASSERT_FALSE(side.IsNull());
    TopoDS_Edge circle;
    for (TopExp_Explorer ex(side, TopAbs_EDGE); ex.More(); ex.Next()) {
      // The seam counts as closed on the side face because it carries two curves there, one for
      // each border. Skipping it leaves one of the two end circles, which has a single curve to
      // replace.
      if (!BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), side)) circle = TopoDS::Edge(ex.Current());
    }
    ASSERT_FALSE(circle.IsNull());

    PropertySums first;
    ASSERT_TRUE(properties_by_faces(cylinder, false, false, first, true));
    {
      // A corner only the cached box carries.
      std::lock_guard lock(face_cache().mutex);
      FaceCacheEntry* entry = find_cached_face(side);
      ASSERT_TRUE(entry != nullptr && entry->exact_box != nullptr) << c.change;
      // The entry holds its box through a shared pointer, so a copy is marked and swapped in
      // instead of writing to the box already handed out.
      auto marked = std::make_shared<FaceBox>(*entry->exact_box);
      // The cylinder has radius 2 and height 5, so no honest measure reaches x = 100. A total that
      // does must have used this entry.
      marked->box.Add(gp_Pnt(100, 100, 100));
      entry->exact_box = marked;
    }
    PropertySums reused;
    ASSERT_TRUE(properties_by_faces(cylinder, false, false, reused, true));
    EXPECT_GE(reused.box.CornerMax().X(), 100) << c.change;

    c.apply(side, circle);
    PropertySums after;
    ASSERT_TRUE(properties_by_faces(cylinder, false, false, after, true));
    Bnd_Box fresh;
    // The reference is measured after the change, directly from the faces, without triangulation
    // or tolerances. It bypasses the cache, so the exact comparison below holds for the altered
    // geometry.
    for (TopExp_Explorer ex(cylinder, TopAbs_FACE); ex.More(); ex.Next()) {
      Bnd_Box face_box;
      BRepBndLib::AddOptimal(ex.Current(), face_box, false, false);
      fresh.Add(face_box);
    }
    EXPECT_LT(after.box.CornerMax().X(), 100) << c.change;
    EXPECT_TRUE(after.box.CornerMin().IsEqual(fresh.CornerMin(), 0)) << c.change;
    EXPECT_TRUE(after.box.CornerMax().IsEqual(fresh.CornerMax(), 0)) << c.change;
  }
}

// A plane face whose edges hold no curve on it (their curves on the plane are projected on demand, a new
// object every time) keeps its cached box too; storing a curve on it, or moving an edge's range, measures
// it again.
TEST(FaceMeasure, PlaneFacesWithoutStoredCurvesReuseTheirBoxes) {
  const auto make_face = [] {
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0), gp_Pnt(0, 3, 0), true);
    return BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
  };
  // The face is passed in and the edge returned shares its data, so a change made through the edge
  // is seen by the face.
  const auto first_edge = [](const TopoDS_Face& face) { return TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current()); };
  struct Case {
    const char* change;
    void (*apply)(const TopoDS_Face& face, const TopoDS_Edge& edge);
  };
  const Case cases[] = {
      {"nothing", [](const TopoDS_Face&, const TopoDS_Edge&) {}},
      {"curve on the face stored",
       [](const TopoDS_Face& face, const TopoDS_Edge& edge) {
         double first = 0, last = 0;
         const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
         // Stores the very curve that was projected on demand. The outline does not move, but the
         // face now holds a curve it did not hold when the box was measured.
         BRep_Builder().UpdateEdge(edge, curve, face, BRep_Tool::Tolerance(edge));
       }},
      {"range changed",
       [](const TopoDS_Face&, const TopoDS_Edge& edge) {
         double first = 0, last = 0;
         BRep_Tool::Range(edge, first, last);
         // Without a face argument this halves the edge's own range, and the box has to be
         // measured again although no curve object changed.
         BRep_Builder().Range(edge, first, first + (last - first) / 2);
       }},
  };
  for (const Case& c : cases) {
    clear_cache();
    const TopoDS_Face face = make_face();
    const TopoDS_Edge edge = first_edge(face);
    double f = 0, l = 0;
    // Two calls returning different objects show that the curve is made on each call. If the edge
    // stored one, both would return the same handle and the test would not cover the case it is
    // for.
    ASSERT_NE(BRep_Tool::CurveOnSurface(edge, face, f, l), BRep_Tool::CurveOnSurface(edge, face, f, l))
        << "the edge was expected to hold no curve on the plane";
    PropertySums first;
    ASSERT_TRUE(properties_by_faces(face, false, false, first, true));
    {
      std::lock_guard lock(face_cache().mutex);
      FaceCacheEntry* entry = find_cached_face(face);
      ASSERT_TRUE(entry != nullptr && entry->exact_box != nullptr);
      auto marked = std::make_shared<FaceBox>(*entry->exact_box);
      marked->box.Add(gp_Pnt(100, 100, 100));
      entry->exact_box = marked;
    }
    c.apply(face, edge);
    PropertySums after;
    ASSERT_TRUE(properties_by_faces(face, false, false, after, true));
    // Compares the text, not the pointers. Only the untouched face may still show the planted
    // corner at 100; the two altered ones must have lost it.
    const bool changed = std::string_view(c.change) != "nothing";
    EXPECT_EQ(after.box.CornerMax().X() >= 100, !changed) << c.change;
  }
}

TEST(FaceMeasure, LooseFacesCountOnlyWithoutSolids) {
  clear_cache();
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
  // A 1 x 1 plane face at z = 5, belonging to no solid.
  const TopoDS_Shape loose = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face();
  TopoDS_Compound both;
  BRep_Builder b;
  b.MakeCompound(both);
  b.Add(both, cube);
  b.Add(both, loose);
  PropertySums with_solid;
  ASSERT_TRUE(properties_by_faces(both, true, true, with_solid, false));
  // The cube alone gives 8, so the loose face adds nothing to the volume. Its area does count: 6 *
  // 4 + 1 = 25.
  EXPECT_NEAR(with_solid.volume.Mass(), 8, 1e-9);
  EXPECT_NEAR(with_solid.surface.Mass(), 25, 1e-9);

  // Solids alone in a compound: every face counts, those of both solids.
  TopoDS_Compound solids;
  b.MakeCompound(solids);
  b.Add(solids, cube);
  b.Add(solids, BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape());
  PropertySums both_solids;
  ASSERT_TRUE(properties_by_faces(solids, true, true, both_solids, false));
  // Volumes 8 + 1 = 9 and areas 24 + 6 = 30.
  EXPECT_NEAR(both_solids.volume.Mass(), 9, 1e-9);
  EXPECT_NEAR(both_solids.surface.Mass(), 30, 1e-9);

  // An open shell: the five faces of the cube without its top still sum their integrals.
  TopoDS_Compound open;
  b.MakeCompound(open);
  int i = 0;
  for (TopExp_Explorer ex(cube, TopAbs_FACE); ex.More(); ex.Next(), ++i) {
    if (i != 5) b.Add(open, ex.Current());
  }
  PropertySums open_sums;
  ASSERT_TRUE(properties_by_faces(open, true, false, open_sums, false));
  // An open shell encloses nothing, so there is no true volume to compare with; the check is only
  // that the faces were not left out as loose ones.
  EXPECT_GT(std::abs(open_sums.volume.Mass()), 1e-9);
}

TEST(FaceMeasure, MeshedFacesOnlyRefitWhenTheyMayHoldAnExtreme) {
  const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 5).Shape();
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2, 2, 2).Shape();
  for (const TopoDS_Shape& shape : {sphere, cube}) {
    // Drops any triangulation so that the first measure works on the exact geometry.
    BRepTools::Clean(shape);
    PropertySums exact;
    ASSERT_TRUE(properties_by_faces(shape, false, false, exact, true));
    // The mesh is coarse against a radius of 5: a box taken from it may fall short of the sphere
    // by far more than the 1e-6 allowed below.
    BRepMesh_IncrementalMesh(shape, 0.5);
    PropertySums meshed;
    ASSERT_TRUE(properties_by_faces(shape, false, false, meshed, true));
    double a[6], m[6];
    exact.box.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    meshed.box.Get(m[0], m[1], m[2], m[3], m[4], m[5]);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], m[k], 1e-6) << k;
  }
  // Every face of a cube reaches the total box: all are refitted. A face well inside a larger box
  // keeps its mesh box.
  const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(4, 4, 4), 1, 1, 1).Shape();
  const TopoDS_Shape outer = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
  // Only the inner cube is meshed. It spans 4 to 5 within 0 to 10, so its box cannot touch the
  // total.
  BRepMesh_IncrementalMesh(inner, 0.01);
  TopoDS_Compound both;
  BRep_Builder b;
  b.MakeCompound(both);
  b.Add(both, outer);
  b.Add(both, inner);
  PropertySums sums;
  ASSERT_TRUE(properties_by_faces(both, false, false, sums, true));
  double x0, y0, z0, x1, y1, z1;
  sums.box.Get(x0, y0, z0, x1, y1, z1);
  EXPECT_NEAR(x0, 0, 1e-9);
  EXPECT_NEAR(z1, 10, 1e-9);
}

// For the boolean check a plane face takes its volume from its face record, written once for the
// topology export too: within rounding of the integrals, neither cached as them nor changing what the
// export or an exact measure then give, and read from the other orientation's record when only that one
// is cached.
TEST(FaceMeasure, PlaneFacesTakeTheCheckVolumeFromTheirRecords) {
  // The plate measures 20 x 10 x 2 = 400. Each hole of radius 1 runs through the thickness of 2
  // and removes 2 * pi, leaving about 381.15.
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 20, 10, 2).Shape();
  for (int i = 0; i < 3; ++i) {
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 5 * i, 7, 0), gp_Dir(0, 0, 1)), 1, 9).Shape())
                .Shape();
  }
  const auto plane = [](const TopoDS_Shape& f) { return BRepAdaptor_Surface(TopoDS::Face(f)).GetType() == GeomAbs_Plane; };
  clear_cache();
  // Export and exact volume are each taken from an empty cache, as references for the same calls
  // made later over a cache that the check has filled.
  std::vector<double> exported_fresh;
  ASSERT_TRUE(export_topology(plate, exported_fresh));
  PropertySums exact_fresh;
  clear_cache();
  ASSERT_TRUE(properties_by_faces(plate, true, false, exact_fresh, false));
  const double volume = exact_fresh.volume.Mass();
  EXPECT_NEAR(volume, 400 - 3 * 2 * std::numbers::pi, 1e-9);

  for (const bool reversed : {false, true}) {
    clear_cache();
    const TopoDS_Shape shape = reversed ? plate.Reversed() : plate;
    if (reversed) {
      // Only the forward faces' records cached: the reversed faces read them with the normal turned.
      std::vector<double> forward;
      ASSERT_TRUE(export_topology(plate, forward));
    }
    PropertySums check;
    // The last argument asks for the boolean check's volume, the route that reads plane faces from
    // their records.
    ASSERT_TRUE(properties_by_faces(shape, true, false, check, false, true));
    EXPECT_NEAR(check.volume.Mass(), reversed ? -volume : volume, 1e-12 * volume) << reversed;
    {
      std::lock_guard lock(face_cache().mutex);
      for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const FaceCacheEntry* entry = find_cached_face(ex.Current());
        // Hole walls are cylinders and go through the integrals, so their volumes are cached;
        // plane faces must not be marked, or a later exact measure would take the record's value
        // as an integral.
        EXPECT_EQ(entry != nullptr && entry->volume_valid, !plane(ex.Current())) << reversed;
        // In the reversed pass the records were written for the forward faces, so comparing them
        // with a record of the reversed face would be wrong.
        if (!plane(ex.Current()) || reversed) continue;
        ASSERT_TRUE(entry != nullptr);
        std::vector<double> record;
        write_face_record(TopoDS::Face(ex.Current()), record);
        EXPECT_EQ(entry->export_values, record);
      }
    }
    if (reversed) continue;
    std::vector<double> exported;
    ASSERT_TRUE(export_topology(plate, exported));
    // The export now runs over records the check has written and must still match, value for
    // value, the one made from an empty cache.
    EXPECT_EQ(exported, exported_fresh);
    PropertySums exact;
    ASSERT_TRUE(properties_by_faces(plate, true, false, exact, false));
    EXPECT_EQ(exact.volume.Mass(), volume);
  }
}

// With no flag set the call succeeds and leaves the sums at zero and the box void. A null shape is
// no failure either, even with everything asked for.
TEST(FaceMeasure, NothingAskedAddsNothing) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  PropertySums sums;
  EXPECT_TRUE(properties_by_faces(cube, false, false, sums, false));
  EXPECT_EQ(sums.volume.Mass(), 0);
  EXPECT_TRUE(sums.box.IsVoid());
  PropertySums empty;
  EXPECT_TRUE(properties_by_faces(TopoDS_Shape(), true, true, empty, true));
}

TEST(FaceMeasure, RefitTouchesOnlyTheListedFaces) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer ex(cube, TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(ex.Current());
  // The refit is called with an index into this list, not with a face number: refit(0) works on
  // face 4 and refit(1) on face 1.
  std::vector<std::int32_t> positions{4, 1};
  std::vector<Bnd_Box> boxes(faces.size());
  std::vector<double> values(faces.size(), 0.25);
  std::vector<unsigned char> failed(faces.size(), 0);
  const RefitFaceBox refit{positions, faces, boxes, values, failed};
  for (std::int32_t i = 0; i < 2; ++i) refit(i);
  EXPECT_EQ(failed, (std::vector<unsigned char>(6, 0)));
  // A refitted face has its value set to -1, while the others keep 0.25. The results show up in
  // the local vectors, so the refit works on the caller's storage, which must outlive it.
  EXPECT_EQ(values, (std::vector<double>{0.25, -1, 0.25, 0.25, -1, 0.25}));
  EXPECT_FALSE(boxes[4].IsVoid());
  EXPECT_TRUE(boxes[0].IsVoid());
}

}  // namespace
}  // namespace vx::kernel::model
