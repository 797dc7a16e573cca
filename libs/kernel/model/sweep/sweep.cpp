#include "kernel/model/sweep/sweep.hpp"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/sweep/face_sweep_job_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/sweep/path_wire.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"

namespace vx::kernel::model {
namespace {

constexpr std::int32_t kSweepGrain = 4;

void mark_faces(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces, std::int32_t kind,
                std::int32_t index, FaceHistory& history) {
  if (shape.IsNull()) return;
  if (shape.ShapeType() == TopAbs_FACE) {
    set_face_origin(history, faces.FindIndex(shape), kind, index);
    return;
  }
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    set_face_origin(history, faces.FindIndex(e.Current()), kind, index);
  }
}

struct ProfileFaces {
  std::vector<TopoDS_Face> faces;
  std::vector<std::vector<EdgeOrigin>> records;
};

// Reads the region count and the regions; none when the count is not positive.
std::optional<ProfileFaces> read_profile_faces(std::span<const double> profile) {
  CurveStreamReader reader{profile};
  const std::int32_t n = next_stream_count(reader);
  if (n <= 0) return std::nullopt;
  ProfileFaces out;
  out.faces.reserve(static_cast<std::size_t>(n));
  out.records.resize(static_cast<std::size_t>(n));
  std::int32_t serial = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    out.faces.push_back(build_region_faces(reader, out.records[static_cast<std::size_t>(i)], serial));
  }
  return out;
}

TopoDS_Shape gather(const std::vector<TopoDS_Shape>& results) {
  if (results.size() == 1) return results.front();
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& r : results) builder.Add(compound, r);
  return compound;
}

// Runs `sweep(k)` for every profile face k in parallel, each under the kernel guard; true when every one
// ran and answered that it was done.
template <class Sweep>
bool sweep_each_face(const ProfileFaces& profile, Sweep&& sweep) {
  std::vector<unsigned char> flags(profile.faces.size(), 0);
  const bool started = parallel_for(
      0, static_cast<std::int32_t>(profile.faces.size()),
      [&](std::int32_t i) {
        const auto k = static_cast<std::size_t>(i);
        kernel_guard([&] { flags[k] = sweep(k) ? 1 : 0; });
      },
      kSweepGrain);
  return started && std::ranges::all_of(flags, [](unsigned char flag) { return flag != 0; });
}

bool sweep_parallel(const ProfileFaces& profile, const TopoDS_Wire& path, TopoDS_Shape& result, FaceHistory& history) {
  std::vector<FaceSweepJob> jobs(profile.faces.size());
  const bool swept = sweep_each_face(profile, [&](std::size_t k) {
    FaceSweepJob& job = jobs[k];
    job.path = path;
    job.wires = face_wires_outer_first(profile.faces[k]);
    run_face_sweep_job(job);
    return job.done;
  });
  if (!swept) return false;
  std::vector<TopoDS_Shape> results;
  for (const FaceSweepJob& job : jobs) results.push_back(job.result);
  result = gather(results);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    FaceSweepJob& job = jobs[k];
    const OriginGrid origins(profile.records[k]);
    for (TopExp_Explorer e(profile.faces[k], TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      const std::int32_t index = origins.edge_curve_index(edge);
      if (index < 0) continue;
      job.images.clear();
      for (const auto& shell : job.shells) {
        for (const TopoDS_Shape& generated : shell->Generated(edge)) sweep_job_images(job, generated, job.images);
      }
      for (const TopoDS_Shape& image : job.images) mark_faces(image, faces, kGeneratedOrigin, index, history);
    }
    mark_faces(sweep_job_start_cap(job), faces, kCapOrigin, 0, history);
    mark_faces(sweep_job_end_cap(job), faces, kCapOrigin, 1, history);
  }
  return true;
}

bool sweep_perpendicular(const ProfileFaces& profile, const TopoDS_Wire& path, TopoDS_Shape& result,
                         FaceHistory& history) {
  std::vector<std::unique_ptr<BRepOffsetAPI_MakePipe>> pipes(profile.faces.size());
  const bool swept = sweep_each_face(profile, [&](std::size_t k) {
    pipes[k] = std::make_unique<BRepOffsetAPI_MakePipe>(path, profile.faces[k], GeomFill_IsCorrectedFrenet, false);
    pipes[k]->Build(Message_ProgressRange());
    return pipes[k]->IsDone();
  });
  if (!swept) return false;
  std::vector<TopoDS_Shape> results;
  for (const auto& pipe : pipes) results.push_back(pipe->Shape());
  result = gather(results);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (std::size_t k = 0; k < pipes.size(); ++k) {
    BRepOffsetAPI_MakePipe& pipe = *pipes[k];
    const OriginGrid origins(profile.records[k]);
    for (TopExp_Explorer e(profile.faces[k], TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      const std::int32_t index = origins.edge_curve_index(edge);
      if (index < 0) continue;
      for (const TopoDS_Shape& generated : pipe.Generated(edge)) {
        mark_faces(generated, faces, kGeneratedOrigin, index, history);
      }
    }
    mark_faces(pipe.FirstShape(), faces, kCapOrigin, 0, history);
    mark_faces(pipe.LastShape(), faces, kCapOrigin, 1, history);
  }
  return true;
}

}  // namespace

Shape vextrel_sweep(std::span<const double> profile, std::span<const double> path, std::int32_t orientation,
                    FaceHistory& history, bool& ok) noexcept {
  ok = false;
  TopoDS_Shape result;
  FaceHistory out;
  bool built = false;
  const bool finished = kernel_guard([&] {
    CurveStreamReader path_reader{path};
    const TopoDS_Wire wire = build_path_wire(path_reader);
    const std::optional<ProfileFaces> faces = read_profile_faces(profile);
    if (!faces) return;
    built = orientation == kSweepParallel ? sweep_parallel(*faces, wire, result, out)
                                          : sweep_perpendicular(*faces, wire, result, out);
  });
  if (!finished || !built || result.IsNull()) return nullptr;
  history = std::move(out);
  ok = true;
  return make_shape(result);
}

}  // namespace vx::kernel::model
