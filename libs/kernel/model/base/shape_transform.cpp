#include "kernel/model/base/shape_transform.hpp"

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRep_Builder.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopLoc_Location.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Mat.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <cmath>
#include <optional>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 linear_part(std::span<const double> m) {
  Mat3 l{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) l[i][j] = m[4 * i + j];
  }
  return l;
}

double determinant(const Mat3& l) {
  return l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) -
         l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
         l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
}

// G = L^T L compared with diag(expected) within tol.
bool gram_is(const Mat3& l, double expected, double tol) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double g = 0.0;
      for (int k = 0; k < 3; ++k) g += l[k][i] * l[k][j];
      if (std::abs(g - (i == j ? expected : 0.0)) > tol) return false;
    }
  }
  return true;
}

gp_Trsf trsf_from(const Mat3& r, std::span<const double> m) {
  gp_Trsf trsf;
  // A plain shift, the commonest placement (patterns), skips the kernel's orthogonalisation of the matrix.
  if (r == Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}) {
    trsf.SetTranslation(gp_Vec(m[3], m[7], m[11]));
    return trsf;
  }
  trsf.SetValues(r[0][0], r[0][1], r[0][2], m[3], r[1][0], r[1][1], r[1][2], m[7], r[2][0], r[2][1],
                 r[2][2], m[11]);
  return trsf;
}

// The linear part of a rigid motion; none for a matrix of another length or any other motion.
std::optional<Mat3> rigid_part(std::span<const double> matrix) {
  if (matrix.size() != 12) return std::nullopt;
  const Mat3 l = linear_part(matrix);
  if (!(std::abs(determinant(l) - 1.0) <= 1e-9)) return std::nullopt;
  if (!gram_is(l, 1.0, 1e-9)) return std::nullopt;
  return l;
}

// The location of a rigid motion (`r` from rigid_part). The kernel derives a scale from the matrix's
// determinant and refuses a location whose scale is off 1 by more than 1e-14, while a rotation rounded
// to 1e-9 is rigid: the scale is set to exactly 1, so moving a shape by it never raises.
TopLoc_Location rigid_location(const Mat3& r, std::span<const double> m) {
  gp_Trsf trsf = trsf_from(r, m);
  if (trsf.ScaleFactor() != 1.0) trsf.SetScaleFactor(1.0);
  return TopLoc_Location(trsf);
}

}  // namespace

Shape vextrel_transform(const Shape& shape, std::span<const double> matrix, bool& ok) {
  ok = false;
  if (matrix.size() != 12) return nullptr;
  TopoDS_Shape result;
  const bool finished = kernel_guard([&] {
    const Mat3 l = linear_part(matrix);
    const double det = determinant(l);
    if (!(std::abs(det) >= 1e-12)) return;
    const double s = std::cbrt(std::abs(det));
    if (gram_is(l, s * s, (s * s + 1.0) * 1e-9)) {
      Mat3 r = l;
      for (auto& row : r) {
        for (double& v : row) v /= s;
      }
      gp_Trsf trsf = trsf_from(r, matrix);
      if (std::abs(s - 1.0) > 1e-12) {
        // Scale first, then rotate and translate: together L.p + t.
        gp_Trsf scale;
        scale.SetScale(gp_Pnt(0, 0, 0), s);
        trsf.Multiply(scale);
      }
      BRepBuilderAPI_Transform builder(shape_of(shape), trsf, true);  // 7.6 has no mesh-copy switch
      if (builder.IsDone()) result = builder.Shape();
      return;
    }
    gp_GTrsf general;
    general.SetVectorialPart(gp_Mat(l[0][0], l[0][1], l[0][2], l[1][0], l[1][1], l[1][2], l[2][0],
                                    l[2][1], l[2][2]));
    general.SetTranslationPart(gp_XYZ(matrix[3], matrix[7], matrix[11]));
    BRepBuilderAPI_GTransform builder(shape_of(shape), general, true);
    if (builder.IsDone()) result = builder.Shape();
  });
  if (!finished || result.IsNull()) return nullptr;
  ok = true;
  return make_shape(result);
}

Shape vextrel_place(const Shape& shape, std::span<const double> matrix, bool& ok) {
  ok = false;
  const std::optional<Mat3> l = rigid_part(matrix);
  if (!l) return nullptr;
  TopoDS_Shape result;
  const bool finished = kernel_guard([&] { result = shape_of(shape).Moved(rigid_location(*l, matrix), true); });
  if (!finished) return nullptr;
  ok = true;
  return make_shape(result);
}

bool vextrel_add_placed(Shape& compound, const Shape& shape, std::span<const double> matrix) {
  const std::optional<Mat3> l = rigid_part(matrix);
  if (!l || !compound) return false;
  // A rigid motion's location has a scale of exactly 1, so the kernel raises nothing here: it runs
  // without the guard's error frame, whose set-up and removal each take a process-wide lock, once per
  // copy of a pattern.
  try {
    const TopoDS_Shape moved = shape_of(shape).Moved(rigid_location(*l, matrix), true);
    compound->measures.has_box = false;
    compound->measures.has_box_and_volume = false;
    if (!moved.IsNull()) BRep_Builder().Add(compound->shape, moved);  // the builder refuses a null shape
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vx::kernel::model
