/*
 * Sweeps each wire of a job along one path into its own pipe, then cuts the later pipes from the
 * first or gathers the sheets in a compound. The builders and cut histories stay in the job,
 * because the image and cap queries replay them to find what became of a generated face. Those
 * queries therefore come after the run and before the job is destroyed.
 */
#include "kernel/model/sweep/face_sweep_job_kernel.hpp"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

namespace vx::kernel::model {

// The order matters to a solid sweep, where the first wire's pipe is the body and the others are
// cut from it. IsSame ignores orientation, so the outer wire is not listed twice.
std::vector<TopoDS_Wire> face_wires_outer_first(const TopoDS_Face& face) {
  std::vector<TopoDS_Wire> wires;
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  if (outer.IsNull()) return wires;
  wires.push_back(outer);
  for (TopExp_Explorer e(face, TopAbs_WIRE); e.More(); e.Next()) {
    if (!e.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(e.Current()));
  }
  return wires;
}

// Takes a fresh job, since shells and histories are appended and never cleared. A failed cut can
// leave a partial result behind, so `done` has to be tested before `result` is used.
void run_face_sweep_job(FaceSweepJob& job) {
  if (job.wires.empty()) return;
  const gp_Ax2 fixed(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  std::vector<TopoDS_Shape> shapes;
  for (const TopoDS_Wire& wire : job.wires) {
    auto shell = std::make_unique<BRepOffsetAPI_MakePipeShell>(job.path);
    if (job.follow_path) {
      shell->SetMode(false);
      shell->SetTransitionMode(BRepBuilderAPI_RightCorner);
    } else {
      shell->SetMode(fixed);
    }
    shell->Add(wire, false, false);
    shell->Build(Message_ProgressRange());
    if (!shell->IsDone()) return;
    if (job.solid && !shell->MakeSolid()) return;
    shapes.push_back(shell->Shape());
    job.shells.push_back(std::move(shell));
  }
  job.result = shapes.front();
  if (job.solid) {
    for (std::size_t k = 1; k < shapes.size(); ++k) {
      BRepAlgoAPI_Cut cut(job.result, shapes[k], Message_ProgressRange());
      if (!cut.IsDone() || cut.Shape().IsNull()) return;
      job.cut_histories.push_back(cut.History());
      job.result = cut.Shape();
    }
  } else if (shapes.size() >= 2) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes) builder.Add(compound, shape);
    job.result = compound;
  }
  job.done = true;
}

// Replays the cuts in the order they were made, each working on the survivors of the one before.
// If the first cut splits a face in two and the second removes one half, only the other half is
// appended.
void sweep_job_images(const FaceSweepJob& job, const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& out) {
  std::vector<TopoDS_Shape> current{shape};
  for (const Handle(BRepTools_History)& history : job.cut_histories) {
    if (history.IsNull()) continue;
    std::vector<TopoDS_Shape> next;
    for (const TopoDS_Shape& s : current) {
      if (history->IsRemoved(s)) continue;
      const TopTools_ListOfShape& modified = history->Modified(s);
      // An empty list here means the cut left the shape as it was, since removed shapes were
      // skipped above.
      if (modified.IsEmpty()) {
        next.push_back(s);
      } else {
        for (const TopoDS_Shape& m : modified) next.push_back(m);
      }
    }
    current = std::move(next);
  }
  out.insert(out.end(), current.begin(), current.end());
}

namespace {

// A null cap stays null, but a cap without faces, or whose faces were all cut away, gives an empty
// compound.
TopoDS_Shape cap_images(const FaceSweepJob& job, const TopoDS_Shape& cap) {
  if (cap.IsNull()) return {};
  std::vector<TopoDS_Shape> images;
  for (TopExp_Explorer e(cap, TopAbs_FACE); e.More(); e.Next()) sweep_job_images(job, e.Current(), images);
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& image : images) builder.Add(compound, image);
  return compound;
}

}  // namespace

TopoDS_Shape sweep_job_start_cap(const FaceSweepJob& job) {
  return job.shells.empty() ? TopoDS_Shape() : cap_images(job, job.shells.front()->FirstShape());
}

TopoDS_Shape sweep_job_end_cap(const FaceSweepJob& job) {
  return job.shells.empty() ? TopoDS_Shape() : cap_images(job, job.shells.front()->LastShape());
}

}  // namespace vx::kernel::model
