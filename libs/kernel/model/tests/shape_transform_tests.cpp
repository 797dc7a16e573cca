/*
 * Moves a unit box by 3 x 4 matrices and checks three routes to the result. vextrel_transform
 * builds new geometry and accepts scales, shears and mirrors, while vextrel_place keeps the box's
 * topology and changes its location, so it takes rigid motions alone. vextrel_add_placed puts such
 * a placed copy into a compound and must accept the same matrices as vextrel_place. One table
 * drives all three, so a matrix is judged by each of them on a fresh box.
 */
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/shape_transform.hpp"

namespace vx::kernel::model {
namespace {

Shape unit_box() { return make_shape(BRepPrimAPI_MakeBox(1, 1, 1).Shape()); }

double volume(const Shape& s) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape_of(s), props);
  return props.Mass();
}

Bnd_Box box_of(const Shape& s) {
  Bnd_Box box;
  // The false argument takes the bounds from the geometry and not from a mesh, and the zero gap
  // removes the margin kept around the box, so its corners can be compared with plain numbers.
  BRepBndLib::Add(shape_of(s), box, false);
  box.SetGap(0);
  return box;
}

// The matrix is stored row by row with the shift last in each row, at positions 3, 7 and 11. Two
// separate flags are needed because a matrix can be fit for transforming yet not for placing.
struct TransformCase {
  const char* name;
  std::vector<double> matrix;
  bool transform_ok;
  bool place_ok;
  double volume;          // of the transformed unit box
  double xmin, xmax;      // of the transformed unit box
};

TEST(ShapeTransform, MatrixTable) {
  // Scaling four entries of the rotation by k multiplies the determinant by k squared, which is 1
  // + 1e-12.
  const double c = std::cos(0.3), s = std::sin(0.3), k = 1 + 5e-13;
  // The x bounds follow from the first row: the shear maps x to x + y and so reaches 2, and the
  // rotation maps it to c * x - s * y, from about -0.296 to 0.955. The singular case has a
  // determinant of 1e-13, tiny but not zero.
  const TransformCase cases[] = {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true, true, 1, 0, 1},
      {"translation", {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0}, true, true, 1, 5, 6},
      {"uniform scale 2 then shift", {2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0}, true, false, 8, 1, 3},
      {"scale (2, 1, 1)", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true, false, 2, 0, 2},
      {"shear", {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true, false, 1, 0, 2},
      {"mirror x = 0", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, true, false, 1, -1, 0},
      {"rotation about z", {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0}, true, true, 1, -s, c},
      // Rigid within 1e-9, its determinant 1 + 1e-12: a location the kernel refuses unless its scale is 1.
      {"rounded rotation", {c * k, -s * k, 0, 0, s * k, c * k, 0, 0, 0, 0, 1, 0}, true, true, 1, -s, c},
      {"singular", {1e-5, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, 1e-4, 0}, false, false, 0, 0, 0},
  };
  for (const TransformCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    const Shape input = unit_box();
    bool ok = true;
    const Shape moved = vextrel_transform(input, tc.matrix, ok);
    EXPECT_EQ(ok, tc.transform_ok);
    EXPECT_EQ(static_cast<bool>(moved), tc.transform_ok);
    if (moved) {
      // The sign of a volume depends on which way the faces point, and a mirror can turn them, so
      // the size alone is compared.
      EXPECT_NEAR(std::abs(volume(moved)), tc.volume, 1e-6);
      const Bnd_Box box = box_of(moved);
      EXPECT_NEAR(box.CornerMin().X(), tc.xmin, 1e-6);
      EXPECT_NEAR(box.CornerMax().X(), tc.xmax, 1e-6);
      // A geometric copy: the result shares no topology with the input.
      EXPECT_FALSE(shape_of(moved).IsPartner(shape_of(input)));
    }
    ok = true;
    const Shape placed = vextrel_place(input, tc.matrix, ok);
    EXPECT_EQ(ok, tc.place_ok);
    if (placed) {
      EXPECT_TRUE(shape_of(placed).IsPartner(shape_of(input)));  // the same topology, another location
      EXPECT_NEAR(box_of(placed).CornerMin().X(), tc.xmin, 1e-6);
    }
    // Added to a compound, the copy is the one vextrel_place makes; a refused matrix adds nothing.
    TopoDS_Compound filled;
    // A default compound is null and cannot take parts until the builder has initialised it.
    BRep_Builder().MakeCompound(filled);
    Shape compound = make_shape(filled);
    EXPECT_EQ(vextrel_add_placed(compound, input, tc.matrix), tc.place_ok);
    // A refused matrix must leave the compound empty, so the iterator then has nothing to show.
    TopoDS_Iterator parts(shape_of(compound));
    EXPECT_EQ(parts.More(), tc.place_ok);
    if (placed && parts.More()) {
      EXPECT_TRUE(parts.Value().IsPartner(shape_of(input)));
      // Sharing topology does not show where the part ended up, so its shift is also compared with
      // that of the placed copy.
      EXPECT_TRUE(parts.Value().Location().Transformation().TranslationPart().IsEqual(
          shape_of(placed).Location().Transformation().TranslationPart(), 1e-12));
      EXPECT_NEAR(box_of(compound).CornerMin().X(), tc.xmin, 1e-6);
      EXPECT_NEAR(box_of(compound).CornerMax().X(), tc.xmax, 1e-6);
    }
  }
}

TEST(ShapeTransform, WrongLengthFailsBoth) {
  const Shape input = unit_box();
  // One value too few, one too many, and none at all, against the 12 that a matrix needs.
  for (std::size_t n : {11u, 13u, 0u}) {
    const std::vector<double> m(n, 0.0);
    bool ok = true;
    EXPECT_FALSE(vextrel_transform(input, m, ok));
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_FALSE(vextrel_place(input, m, ok));
    EXPECT_FALSE(ok);
    TopoDS_Compound filled;
    BRep_Builder().MakeCompound(filled);
    Shape compound = make_shape(filled);
    EXPECT_FALSE(vextrel_add_placed(compound, input, m));
  }
}

TEST(ShapeTransform, NoisyRotationStillHandledByTransform) {
  // The first entry is off by 5e-10, so the matrix is not an exact rotation, but a deviation this
  // small must not make the transform fail.
  const double e = 5e-10;
  const std::vector<double> m{1 + e, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const Shape input = unit_box();
  bool ok = false;
  EXPECT_TRUE(vextrel_transform(input, m, ok));
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace vx::kernel::model
