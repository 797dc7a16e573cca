#pragma once
// Private to the kernel libraries' .cpp files: the fixed-orientation sweep of one face's wires (one pipe
// shell per wire, kept with the cuts' histories until the caller has read the face history), shared by
// the profile sweep and the surface sweep.
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools_History.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include <memory>
#include <vector>

namespace vx::kernel::model {

// The outer wire first, then the face's other wires in exploration order; empty without an outer wire.
std::vector<TopoDS_Wire> face_wires_outer_first(const TopoDS_Face& face);

// With `solid` set each pipe is closed into a solid and the inner ones are cut from the first; with it
// clear the pipes stay sheets and two or more are gathered in a compound.
struct FaceSweepJob {
  TopoDS_Wire path;
  std::vector<TopoDS_Wire> wires;
  bool solid = true;
  // Clear: the wires keep their orientation in space. Set: they turn with the path (corrected Frenet)
  // and meet at the path's sharp corners in mitred joints.
  bool follow_path = false;
  bool done = false;
  TopoDS_Shape result;
  std::vector<std::unique_ptr<BRepOffsetAPI_MakePipeShell>> shells;
  std::vector<Handle(BRepTools_History)> cut_histories;
  std::vector<TopoDS_Shape> images;
};

// Leaves `done` false when a pipe, its closing or a cut fails; kernel failures reach the caller.
void run_face_sweep_job(FaceSweepJob& job);

// What became of `shape` through the job's cuts, appended to `out`.
void sweep_job_images(const FaceSweepJob& job, const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& out);

// The images of the first pipe's first (start) or last (end) section faces as a compound; null without one.
TopoDS_Shape sweep_job_start_cap(const FaceSweepJob& job);
TopoDS_Shape sweep_job_end_cap(const FaceSweepJob& job);

}  // namespace vx::kernel::model
