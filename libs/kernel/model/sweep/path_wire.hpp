#pragma once
// Private to the kernel libraries' .cpp files: path wires and the shared result helpers of the sweep
// family. Every routine raises kernel failures (Standard_Failure with a short English text) that the
// calling operation's catch-all turns into its own failure.
#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepPrimAPI_MakeSweep.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

#include "kernel/model/profile/curve_stream.hpp"
#include "kernel/model/base/face_history.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"

namespace vx::kernel::model {

// A decoded profile or path edge, its midpoint and the serial number of its curve in the stream (or an
// index of the operation's own): the same record the region faces keep.
using ProfileEdgeRecord = EdgeOrigin;

// Reads a path framing (count, then that many curve records) and links its edges into one wire, whatever
// their order and direction. With `records` (and `serial`, given together) one record per curve is
// appended, numbered by the counter. Raises "empty path", "disconnected path" or "path wire failed".
TopoDS_Wire build_path_wire(CurveStreamReader& stream, std::vector<ProfileEdgeRecord>* records = nullptr,
                            std::int32_t* serial = nullptr);

// Every face of the shape is its own source: pair j - 1 is (2, j - 1).
void own_face_history(const TopoDS_Shape& shape, FaceHistory& history);

// Faces generated from the records' edges get (2, record index), faces of the first and last shapes
// (3, 0) and (3, 1); the rest (-1, 0). Sweeps and lofts share it: both name their end caps.
void sweep_face_history(BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& first, const TopoDS_Shape& last,
                        const std::vector<ProfileEdgeRecord>& records, const TopoDS_Shape& result,
                        FaceHistory& history);
inline void sweep_face_history(BRepPrimAPI_MakeSweep& builder, const std::vector<ProfileEdgeRecord>& records,
                               const TopoDS_Shape& result, FaceHistory& history) {
  sweep_face_history(builder, builder.FirstShape(), builder.LastShape(), records, result, history);
}

// The face history of a section swept into `result`: the section's edges are numbered in explorer order;
// when the builder's history cannot be read, every face becomes its own source.
void section_sweep_history(BRepPrimAPI_MakeSweep& builder, const TopoDS_Shape& section,
                           const TopoDS_Shape& result, FaceHistory& history);

// Deep-copies every solid of the shape into a compound whose solids share nothing, carrying each face's
// pair of `history` (one pair per face of `source_faces`) onto its copy.
TopoDS_Compound copy_solids_with_history(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& source_faces,
                                         FaceHistory& history);

// The shape turned inside out when its signed volume is negative; otherwise the shape itself.
TopoDS_Shape orient_solid(const TopoDS_Shape& shape);

// Side 0 keeps everything; 1 the side the direction points to; any other the opposite side. The test is
// on the solid's centre of mass; a centre exactly on the plane passes neither side.
bool keeps_side(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& direction, std::int32_t side);

}  // namespace vx::kernel::model
