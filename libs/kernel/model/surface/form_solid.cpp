/*
 * Turns a stream of point grids into faces, sews them and sorts the result into solids, voids and
 * open remains. The stream is read in full first, then the patches are fitted in parallel, and
 * sewing starts once all of them have succeeded. Closed shells become solids that are nested by
 * size, and what stayed open is put behind them. Face k keeps the number of patch k throughout,
 * which is how the history is traced back after sewing. A failure at any patch fails the whole
 * call.
 */
#include "kernel/model/surface/form_solid.hpp"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/sweep/path_wire.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {
namespace {

// Group j of the stream is array column j; its i-th point is the array point (i, j).
std::vector<TColgp_Array2OfPnt> read_patches(std::span<const double> stream) {
  CurveStreamReader reader{stream};
  const std::int32_t n = next_stream_count(reader);
  if (n < 1) throw Standard_Failure("no patch");
  std::vector<TColgp_Array2OfPnt> patches;
  for (std::int32_t k = 0; k < n; ++k) {
    // Both counts are checked before the grid is allocated, so a bad count cannot ask for a huge
    // array. The product is taken in double because two 32-bit counts can overflow it: 70000 x
    // 70000 is 4.9e9.
    const std::int32_t a = next_stream_count(reader);
    const std::int32_t b = next_stream_count(reader);
    if (a < 2 || b < 2) throw Standard_Failure("patch too small");
    // Every point takes three values: a grid larger than the rest of the stream cannot be read.
    if (static_cast<double>(a) * b * 3 > static_cast<double>(reader.remaining())) {
      throw Standard_Failure("profile data truncated");
    }
    // Rows are points, columns are groups. With a = 2 and b = 3 the patch takes 18 values: the
    // first 9 fill column 1 from row 1 to row 3, the next 9 fill column 2.
    TColgp_Array2OfPnt points(1, b, 1, a);
    for (std::int32_t j = 1; j <= a; ++j) {
      for (std::int32_t i = 1; i <= b; ++i) {
        const double x = next_stream_value(reader);
        const double y = next_stream_value(reader);
        const double z = next_stream_value(reader);
        points(i, j) = gp_Pnt(x, y, z);
      }
    }
    patches.push_back(std::move(points));
  }
  return patches;
}

// The grid with every side of three points widened to five on the parabola through them (at 0, 1/4,
// 1/2, 3/4 and 1 of even parameters). The kernel's interpolation raises three points to degree 3 with
// extra poles placed from the whole grid, so the border curves of two neighbouring patches differ
// although their border points agree, and a closed cage would not sew shut; from four points on, a
// border curve depends on its border points only. The original points stay on the surface.
TColgp_Array2OfPnt widened_grid(const TColgp_Array2OfPnt& points) {
  const auto on_parabola = [](const gp_Pnt& a, const gp_Pnt& m, const gp_Pnt& b, double t) {
    // Weights of the parabola through a, m and b at 0, 1/2 and 1; they add up to 1. At t = 1/4
    // they are 0.375, 0.75 and -0.125, so heights 0, 1, 0 give 0.75. At t = 0, 1/2 and 1 one
    // weight is 1 and the others 0, which keeps the original points.
    const double wa = 2 * (t - 0.5) * (t - 1), wm = -4 * t * (t - 1), wb = 2 * t * (t - 0.5);
    return gp_Pnt(wa * a.X() + wm * m.X() + wb * b.X(), wa * a.Y() + wm * m.Y() + wb * b.Y(),
                  wa * a.Z() + wm * m.Z() + wb * b.Z());
  };
  // ColLength is the length of a column, hence the number of rows; RowLength is the number of
  // columns.
  const Standard_Integer rows = points.ColLength(), columns = points.RowLength();
  const Standard_Integer wide_rows = rows == 3 ? 5 : rows, wide_columns = columns == 3 ? 5 : columns;
  const Standard_Integer r0 = points.LowerRow(), c0 = points.LowerCol();
  // Two passes, first down the columns, then along the rows of that result: 3 x 3 becomes 5 x 3,
  // then 5 x 5. A side of another length is copied as it is, so 4 x 3 becomes 4 x 5.
  TColgp_Array2OfPnt tall(1, wide_rows, 1, columns);
  for (Standard_Integer j = 0; j < columns; ++j)
    for (Standard_Integer i = 0; i < wide_rows; ++i)
      tall(i + 1, j + 1) = rows == 3 ? on_parabola(points(r0, c0 + j), points(r0 + 1, c0 + j), points(r0 + 2, c0 + j),
                                                   i / 4.0)
                                     : points(r0 + i, c0 + j);
  TColgp_Array2OfPnt wide(1, wide_rows, 1, wide_columns);
  for (Standard_Integer i = 1; i <= wide_rows; ++i)
    for (Standard_Integer j = 0; j < wide_columns; ++j)
      wide(i, j + 1) = columns == 3 ? on_parabola(tall(i, 1), tall(i, 2), tall(i, 3), j / 4.0) : tall(i, j + 1);
  return wide;
}

TopoDS_Shape closed_solid(const TopoDS_Shape& shell) {
  // A shell with a free border gives null, and the caller then keeps it as a surface.
  if (!BRep_Tool::IsClosed(shell)) return {};
  BRepBuilderAPI_MakeSolid make(TopoDS::Shell(shell));
  if (!make.IsDone()) return {};
  return orient_solid(make.Solid());
}

// Face by face on worker threads (the integrals orienting the solid left in the face cache are reused),
// or by the kernel's own volume properties when that cannot run.
double volume_size(const TopoDS_Shape& solid) {
  PropertySums sums;
  if (properties_by_faces(solid, true, false, sums, false)) return std::abs(sums.volume.Mass());
  GProp_GProps props;
  BRepGProp::VolumeProperties(solid, props, false, false, false);
  return std::abs(props.Mass());
}

// Each solid, largest first, becomes a void of the first placed solid holding its first vertex.
std::vector<TopoDS_Shape> nest(std::vector<TopoDS_Shape> solids, double tolerance) {
  if (solids.size() < 2) return solids;
  std::vector<std::pair<double, TopoDS_Shape>> sized;
  for (const TopoDS_Shape& solid : solids) sized.emplace_back(volume_size(solid), solid);
  // A void is smaller than the solid around it, so sorting by falling size places the outer one
  // first. Solids of equal size keep their sewing order.
  std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<TopoDS_Shape> placed;
  BRep_Builder builder;
  for (const auto& [size, solid] : sized) {
    (void)size;
    const TopExp_Explorer vertex(solid, TopAbs_VERTEX);
    bool inside = false;
    if (vertex.More()) {
      const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
      for (TopoDS_Shape& outer : placed) {
        // The classifier sees the voids added so far. Of three nested cubes with sides 10, 6 and
        // 2, the first is placed and the second becomes its void; the third then lies in that
        // void, outside the material, and is placed as a solid of its own.
        BRepClass3d_SolidClassifier classifier(outer, point, tolerance);
        if (classifier.State() != TopAbs_IN) continue;
        const TopExp_Explorer shell(solid, TopAbs_SHELL);
        if (shell.More()) {
          // The builder refuses to add to a shape that is not free. The shell goes in reversed
          // because its faces point out of the inner solid, while the outer solid's material lies
          // on the other side of them.
          outer.Free(true);
          builder.Add(outer, shell.Current().Reversed());
        }
        inside = true;
        break;
      }
    }
    if (!inside) placed.push_back(solid);
  }
  return placed;
}

}  // namespace

Shape vextrel_form_solid(std::span<const double> patches, double tolerance, FaceHistory& history,
                         std::uint8_t& flag, bool& ok) noexcept {
  // Cleared first, so every way out below leaves them right; `history` is written on success and
  // otherwise left as it came.
  ok = false;
  flag = 0;
  TopoDS_Shape result;
  FaceHistory out;
  bool made_solid = false;
  const bool finished = kernel_guard([&] {
    BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
    const std::vector<TColgp_Array2OfPnt> grids = read_patches(patches);
    std::vector<TopoDS_Shape> faces(grids.size());
    // Starts as failed, so a worker that returns early or throws needs no extra report. Bytes and
    // not vector<bool>, whose packed bits cannot be written from several threads at once.
    std::vector<std::uint8_t> failed(grids.size(), 1);
    const bool started = parallel_for(
        0, static_cast<std::int32_t>(grids.size()),
        [&](std::int32_t i) {
          const auto k = static_cast<std::size_t>(i);
          // The guard sits inside the worker, so a kernel exception stops at its own patch and
          // shows up as a failed mark.
          kernel_guard([&] {
            const bool narrow = grids[k].RowLength() == 3 || grids[k].ColLength() == 3;
            GeomAPI_PointsToBSplineSurface interpolation;
            // Isoparametric fitting spaces the parameters evenly, as the quarter steps of
            // widened_grid assume.
            interpolation.Interpolate(narrow ? widened_grid(grids[k]) : grids[k], Approx_IsoParametric, false);
            if (!interpolation.IsDone()) return;
            BRepBuilderAPI_MakeFace face(interpolation.Surface(), 1e-7);
            if (!face.IsDone()) return;
            faces[k] = face.Face();
            failed[k] = 0;
          });
        },
        1);
    if (!started) throw Standard_Failure("patch workers");
    for (const std::uint8_t f : failed) {
      if (f != 0) throw Standard_Failure("patch failed");
    }
    // Added in patch order from one thread, whatever order the workers finished in.
    for (const TopoDS_Shape& face : faces) sewing.Add(face);
    sewing.Perform(Message_ProgressRange());
    const TopoDS_Shape sewn = sewing.SewedShape();
    std::vector<TopoDS_Shape> solids;
    std::vector<TopoDS_Shape> rest;
    for (const TopoDS_Shape& piece : shells_and_free_faces(sewn)) {
      if (piece.ShapeType() == TopAbs_SHELL) {
        if (TopoDS_Shape solid = closed_solid(piece); !solid.IsNull()) {
          solids.push_back(solid);
          continue;
        }
      }
      rest.push_back(piece);
    }
    // Read before nest, which takes the list over.
    made_solid = !solids.empty();
    std::vector<TopoDS_Shape> pieces = nest(std::move(solids), tolerance);
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    result = pieces.size() == 1 ? pieces.front() : compound_of(pieces);
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(result, TopAbs_FACE, result_faces);
    reset_face_history(out, result_faces.Extent());
    for (std::size_t k = 0; k < faces.size(); ++k) {
      // Sewing may replace a face to share its edges; the replacement is what the result holds, so
      // it is looked up in place of the fitted face.
      const TopoDS_Shape image = sewing.IsModified(faces[k]) ? sewing.Modified(faces[k]) : faces[k];
      set_face_origin(out, result_faces.FindIndex(image), kGeneratedOrigin, static_cast<std::int32_t>(k));
    }
  });
  if (!finished || result.IsNull()) return nullptr;
  history = std::move(out);
  flag = made_solid ? 1 : 0;
  ok = true;
  return make_shape(result);
}

// The two shapes are only grouped, neither joined nor changed. There is no `ok` here: a null
// return is the sign of failure.
Shape vextrel_compound_pair(const Shape& first, const Shape& second) noexcept {
  TopoDS_Shape compound;
  const bool done = kernel_guard([&] {
    const TopoDS_Shape pair[] = {shape_of(first), shape_of(second)};
    compound = compound_of(std::span<const TopoDS_Shape>(pair));
  });
  return done ? make_shape(compound) : nullptr;
}

}  // namespace vx::kernel::model
