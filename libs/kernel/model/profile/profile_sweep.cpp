/*
 * Turns a region-list curve stream into swept solids and records where each resulting face came
 * from. Extrusion and revolution differ only in the sweep form they pass on; both then take one
 * path. Regions are decoded one after another into planar faces, swept in parallel, and gathered
 * in stream order. The face history comes last, because it needs the finished face numbering and
 * the builders that still know what each edge generated.
 */
#include "kernel/model/profile/profile_sweep.hpp"

#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <memory>
#include <optional>
#include <variant>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/profile/profile_sweep_kernel.hpp"

namespace vx::kernel::model {

void sweep_face_history(BRepPrimAPI_MakeSweep& builder, const TopoDS_Face& region_face,
                        const std::vector<EdgeOrigin>& origins,
                        const TopTools_IndexedMapOfShape& result_faces, FaceHistory& history) {
  const OriginGrid grid(origins);
  for (TopExp_Explorer ex(region_face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    // The edge is matched by its midpoint, within 1e-4, not by identity. A closed B-spline split
    // into quarters therefore yields four edges with one curve index, and all their side faces
    // carry it. With no match the result is -1 and the edge is skipped.
    const std::int32_t d = grid.edge_curve_index(edge);
    if (d < 0) continue;
    for (const TopoDS_Shape& generated : builder.Generated(edge)) {
      if (generated.ShapeType() != TopAbs_FACE) continue;
      set_face_origin(history, result_faces.FindIndex(generated), kGeneratedOrigin, d);
    }
  }
  for (TopExp_Explorer ex(builder.FirstShape(), TopAbs_FACE); ex.More(); ex.Next()) {
    set_face_origin(history, result_faces.FindIndex(ex.Current()), kCapOrigin, 0);
  }
  for (TopExp_Explorer ex(builder.LastShape(), TopAbs_FACE); ex.More(); ex.Next()) {
    set_face_origin(history, result_faces.FindIndex(ex.Current()), kCapOrigin, 1);
  }
}

namespace {

struct PrismSweep {
  gp_Vec vector;
};
struct RevolSweep {
  gp_Ax1 axis;
  double angle;
};
using SweepForm = std::variant<PrismSweep, RevolSweep>;

// Each call writes only its own slot of the two vectors, so the tasks need no lock. The status is
// a byte per region because vector<bool> packs neighbours into shared words, which parallel writes
// would race on.
struct RegionTask {
  const std::vector<TopoDS_Face>& faces;
  const SweepForm& form;
  std::vector<std::unique_ptr<BRepPrimAPI_MakeSweep>>& builders;
  std::vector<unsigned char>& status;

  void operator()(std::int32_t pos) const {
    const auto at = static_cast<std::size_t>(pos);
    const bool ok = kernel_guard([&] {
      if (const auto* prism = std::get_if<PrismSweep>(&form)) {
        // The flags are copy (off) and canonize (on); the single flag of the revolution below is
        // copy (on).
        builders[at] = std::make_unique<BRepPrimAPI_MakePrism>(faces[at], prism->vector, false, true);
      } else {
        const auto& revol = std::get<RevolSweep>(form);
        builders[at] = std::make_unique<BRepPrimAPI_MakeRevol>(faces[at], revol.axis, revol.angle, true);
      }
      builders[at]->Build();
      status[at] = builders[at]->IsDone() ? 1 : 0;
      // Each region's solid shares no edge with another's, so its curves are stored here in parallel.
      if (status[at] != 0) store_plane_pcurves(builders[at]->Shape());
    });
    // Also undoes a status already set to 1 when storing the curves raised afterwards.
    if (!ok) status[at] = 0;
  }
};

// Any failed region fails the whole call. The history is reset only once every region has been
// swept, so earlier failures leave it as it was.
std::optional<TopoDS_Shape> sweep_regions_unguarded(std::span<const double> stream, FaceHistory& history,
                                                    const SweepForm& form) {
  CurveStreamReader reader{stream};
  const std::int32_t regions = next_stream_count(reader);
  // Also catches the -1 that an unreadable count gives.
  if (regions < 1) return std::nullopt;
  // Regions are decoded before anything is sized by their count, so a corrupt count fails on the
  // stream's end instead of allocating.
  std::vector<TopoDS_Face> faces;
  std::vector<std::vector<EdgeOrigin>> origins;
  // Runs on across regions: after a first region of 4 curves, the second region's first curve has
  // index 4.
  std::int32_t curve_counter = 0;
  for (std::int32_t r = 0; r < regions; ++r) {
    origins.emplace_back();
    faces.push_back(build_region_faces(reader, origins.back(), curve_counter));
  }
  std::vector<std::unique_ptr<BRepPrimAPI_MakeSweep>> builders(faces.size());
  std::vector<unsigned char> status(faces.size(), 0);
  if (!parallel_for(0, regions, RegionTask{faces, form, builders, status}, 4)) return std::nullopt;

  BRep_Builder assembler;
  TopoDS_Compound compound;
  assembler.MakeCompound(compound);
  for (std::size_t r = 0; r < faces.size(); ++r) {
    if (status[r] == 0) return std::nullopt;
    assembler.Add(compound, builders[r]->Shape());
  }
  const TopoDS_Shape result = regions == 1 ? builders[0]->Shape() : TopoDS_Shape(compound);

  // Numbered from the final result, so indices run through all regions together, starting at 1.
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (std::size_t r = 0; r < faces.size(); ++r) {
    sweep_face_history(*builders[r], faces[r], origins[r], result_faces, history);
  }
  return result;
}

Shape sweep_regions(std::span<const double> stream, FaceHistory& history, bool& success,
                    const SweepForm& form) noexcept {
  success = false;
  Shape shape;
  kernel_guard([&] {
    if (auto result = sweep_regions_unguarded(stream, history, form)) {
      // Success is set after this, so a failure while wrapping the shape still reports false.
      shape = make_shape(*result);
      success = true;
    }
  });
  return shape;
}

}  // namespace

Shape extrude_profile(std::span<const double> stream, double x, double y, double z,
                      FaceHistory& history, bool& success) noexcept {
  return sweep_regions(stream, history, success, PrismSweep{gp_Vec(x, y, z)});
}

Shape revolve_profile(std::span<const double> stream, double axis_x, double axis_y, double axis_z,
                      double dir_x, double dir_y, double dir_z, double angle, FaceHistory& history,
                      bool& success) noexcept {
  success = false;
  // Filled inside the guard because gp_Dir raises on a zero-length direction, which must not
  // escape a noexcept function.
  std::optional<SweepForm> form;
  if (!kernel_guard([&] {
        form = RevolSweep{gp_Ax1(gp_Pnt(axis_x, axis_y, axis_z), gp_Dir(dir_x, dir_y, dir_z)), angle};
      })) {
    return nullptr;
  }
  return sweep_regions(stream, history, success, *form);
}

}  // namespace vx::kernel::model
