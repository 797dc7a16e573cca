/*
 * Builds open surface bodies from streams of curves: extrusions, revolutions, sweeps, lofts and
 * flat or filled regions, chosen by `kind`. Each builder reads its curves from the stream and its
 * settings by position from `numbers`, makes the shape and fills the history. Failures are thrown
 * as Standard_Failure, and guarded_shape around the switch turns them into a failed result, so a
 * builder has to be called from within it.
 */
#include "kernel/model/surface/surface_body.hpp"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <vector>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/sweep/face_sweep_job_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {
namespace {

// One edge may sweep out several faces; all of them carry the number of that edge.
void tag_faces(const TopoDS_Shape& shape, std::int32_t index, std::vector<TaggedFace>& out) {
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) out.push_back({e.Current(), kGeneratedOrigin, index});
}

// Each edge is swept alone, so the origin of a face is known without asking the kernel, and
// sew_tagged_faces then joins the strips. Revolving reads a point (0 to 2), an axis direction (3
// to 5) and an angle in radians (6); extruding reads a vector (0 to 2), a start (3) and an end
// (4).
TopoDS_Shape extrude_or_revolve(std::int32_t kind, std::span<const double> first, std::span<const double> numbers,
                                FaceHistory& history) {
  CurveStreamReader reader{first};
  const std::vector<TopoDS_Edge> edges = read_edge_list(reader);
  std::vector<TaggedFace> faces;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    TopoDS_Shape swept;
    if (kind == kSurfaceRevolve) {
      const gp_Ax1 axis(gp_Pnt(number_at(numbers, 0), number_at(numbers, 1), number_at(numbers, 2)),
                        gp_Dir(number_at(numbers, 3), number_at(numbers, 4), number_at(numbers, 5)));
      BRepPrimAPI_MakeRevol revol(edges[i], axis, number_at(numbers, 6), true);
      revol.Build(Message_ProgressRange());
      if (!revol.IsDone()) throw Standard_Failure("revolve failed");
      swept = revol.Shape();
    } else {
      const gp_Vec d(number_at(numbers, 0), number_at(numbers, 1), number_at(numbers, 2));
      // Start and end are multiples of the vector, whose length counts. With d = (0, 0, 2), start
      // 1 and end 4, the edge moves up by 2 and is swept by 6, from height 2 to 8. An end below
      // the start sweeps the other way.
      const double start = number_at(numbers, 3);
      const double length = number_at(numbers, 4) - start;
      // Written as a negated comparison so that a NaN length fails too.
      if (!(std::abs(length) >= 1e-7)) throw Standard_Failure("zero length");
      gp_Trsf shift;
      shift.SetTranslation(d * start);
      const TopoDS_Shape moved = BRepBuilderAPI_Transform(edges[i], shift, true).Shape();
      BRepPrimAPI_MakePrism prism(moved, d * length, true, true);
      prism.Build(Message_ProgressRange());
      if (!prism.IsDone()) throw Standard_Failure("prism failed");
      swept = prism.Shape();
    }
    tag_faces(swept, static_cast<std::int32_t>(i), faces);
  }
  return sew_tagged_faces(faces, history);
}

// Sweeps a profile wire (`first`) along a path wire (`second`); the flag in numbers[0] chooses the
// sweep job over the kernel's plain pipe. `records` describes the profile's edges and lets the
// history name the edge behind each face.
TopoDS_Shape sweep(std::span<const double> first, std::span<const double> second, std::span<const double> numbers,
                   FaceHistory& history) {
  CurveStreamReader profile_reader{first};
  CurveStreamReader path_reader{second};
  std::vector<ProfileEdgeRecord> records;
  std::int32_t serial = 0;
  const TopoDS_Wire profile = build_path_wire(profile_reader, &records, &serial);
  const TopoDS_Wire path = build_path_wire(path_reader);
  TopoDS_Shape result;
  if (stream_flag(number_at(numbers, 0))) {
    FaceSweepJob job;
    job.path = path;
    job.wires = {profile};
    // Leaves the swept wire open at its ends instead of capping it into a solid.
    job.solid = false;
    run_face_sweep_job(job);
    if (!job.done) throw Standard_Failure("sweep failed");
    result = job.result;
    // The shape is already made, so a failure while tracing its faces does not lose it: the guard
    // catches it and own_face_history fills in instead. The pipe branch does the same.
    if (!kernel_guard([&] { pipe_shell_face_history(job, records, result, history); })) {
      own_face_history(result, history);
    }
  } else {
    BRepOffsetAPI_MakePipe pipe(path, profile, GeomFill_IsCorrectedFrenet, false);
    pipe.Build(Message_ProgressRange());
    if (!pipe.IsDone()) throw Standard_Failure("sweep failed");
    result = pipe.Shape();
    if (!kernel_guard([&] { sweep_face_history(pipe, records, result, history); })) {
      own_face_history(result, history);
    }
  }
  return result;
}

TopoDS_Shape loft(std::span<const double> first, std::span<const double> numbers, FaceHistory& history) {
  CurveStreamReader reader{first};
  const std::int32_t n = next_stream_count(reader);
  if (n < 2) throw Standard_Failure("too few sections");
  const bool ruled = stream_flag(number_at(numbers, 0));
  const bool closed = stream_flag(number_at(numbers, 1));
  BRepOffsetAPI_ThruSections builder(false, ruled, 1e-6);
  std::vector<ProfileEdgeRecord> records;
  std::int32_t serial = 0;
  TopoDS_Wire first_wire;
  // All sections lie one after another in the same stream, so they have to be read in order, and
  // `serial` runs on from one section to the next.
  for (std::int32_t i = 0; i < n; ++i) {
    const TopoDS_Wire wire = build_path_wire(reader, &records, &serial);
    if (i == 0) first_wire = wire;
    builder.AddWire(wire);
  }
  // Closing works by passing the first wire once more at the end: sections A, B, C are lofted as
  // A, B, C, A.
  if (closed) builder.AddWire(first_wire);
  // Lets the kernel match the sections to each other, such as wires with different numbers of
  // edges, before the surface is built through them.
  builder.CheckCompatibility(true);
  builder.Build(Message_ProgressRange());
  if (!builder.IsDone()) throw Standard_Failure("loft failed");
  const TopoDS_Shape result = builder.Shape();
  own_face_history(result, history);
  return result;
}

TopoDS_Shape patch(std::span<const double> first, FaceHistory& history) {
  CurveStreamReader reader{first};
  const std::int32_t n = next_stream_count(reader);
  std::vector<TaggedFace> faces;
  std::int32_t serial = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::vector<EdgeOrigin> records;
    faces.push_back({build_region_faces(reader, records, serial), kGeneratedOrigin, i});
  }
  // A single region goes through the sewing step. Several are put side by side in a compound
  // without sewing, so regions that touch stay separate, and their origins are set by looking up
  // each region's shape in the result.
  if (faces.size() == 1) return sew_tagged_faces(faces, history);
  std::vector<TopoDS_Shape> shapes;
  for (const TaggedFace& face : faces) shapes.push_back(face.face);
  const TopoDS_Shape result = compound_of(shapes);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (const TaggedFace& face : faces) {
    set_face_origin(history, result_faces.FindIndex(face.face), face.kind, face.index);
  }
  return result;
}

}  // namespace

// `second` matters to the sweep alone, and a patch reads no `numbers`. An unknown kind throws, so
// it ends as a failure like an error from the kernel.
Shape vextrel_surface(std::int32_t kind, std::span<const double> first, std::span<const double> second,
                      std::span<const double> numbers, FaceHistory& history, bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    switch (kind) {
      case kSurfaceExtrude:
      case kSurfaceRevolve:
        result = extrude_or_revolve(kind, first, numbers, out);
        break;
      case kSurfaceSweep:
        result = sweep(first, second, numbers, out);
        break;
      case kSurfaceLoft:
        result = loft(first, numbers, out);
        break;
      case kSurfacePatch:
        result = patch(first, out);
        break;
      default:
        throw Standard_Failure("unknown surface kind");
    }
  });
}

}  // namespace vx::kernel::model
