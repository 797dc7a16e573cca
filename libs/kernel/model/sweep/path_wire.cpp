/*
 * Links path curves into wires and gives the sweeps and lofts their common follow-up steps: face
 * histories, independent copies, orientation and side tests. History routines number faces by the
 * result's face map, so the result must be final before they run. Origins are looked up through
 * the builder, which must still be alive at that point.
 */
#include "kernel/model/sweep/path_wire.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Dir.hxx>

#include <utility>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

// The wire grows greedily, so its edges may be linked in another order than the stream's. With A
// from 0 to 1, C from 2 to 3 and B from 1 to 2, the first pass rejects C and takes B, and the
// second takes C. The records keep stream order.
TopoDS_Wire build_path_wire(CurveStreamReader& stream, std::vector<ProfileEdgeRecord>* records,
                            std::int32_t* serial) {
  const std::int32_t count = next_stream_count(stream);
  if (count < 1) throw Standard_Failure("empty path");
  std::vector<TopoDS_Edge> edges;
  edges.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TopoDS_Edge edge = decode_curve_stream(stream);
    if (records != nullptr && serial != nullptr) {
      // The counter continues from the caller's value: starting at 5, three curves are numbered 5,
      // 6, 7 and leave it at 8.
      records->push_back({edge, edge_midpoint(edge), *serial});
      ++*serial;
    }
    edges.push_back(std::move(edge));
  }
  BRepBuilderAPI_MakeWire wire;
  std::vector<bool> used(edges.size(), false);
  wire.Add(edges[0]);
  used[0] = true;
  // Each pass takes the first unused edge that the builder can attach to the wire built so far.
  for (std::int32_t pass = 1; pass < count; ++pass) {
    bool accepted = false;
    for (std::size_t k = 0; k < edges.size() && !accepted; ++k) {
      if (used[k]) continue;
      wire.Add(edges[k]);
      // A rejected edge shows up in the error status rather than as an exception, and it stays
      // unused so a later pass can try it again.
      if (wire.Error() == BRepBuilderAPI_WireDone) {
        used[k] = true;
        accepted = true;
      }
    }
    if (!accepted) throw Standard_Failure("disconnected path");
  }
  if (!wire.IsDone()) throw Standard_Failure("path wire failed");
  return wire.Wire();
}

void own_face_history(const TopoDS_Shape& shape, FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (int j = 1; j <= faces.Extent(); ++j) set_face_origin(history, j, kGeneratedOrigin, j - 1);
}

// Both end shapes are searched for in the result's own face map, so a builder face that is absent
// from the result has index 0.
void sweep_face_history(BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& first, const TopoDS_Shape& last,
                        const std::vector<ProfileEdgeRecord>& records, const TopoDS_Shape& result,
                        FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (const ProfileEdgeRecord& record : records) {
    for (const TopoDS_Shape& generated : builder.Generated(record.edge)) {
      if (generated.ShapeType() != TopAbs_FACE) continue;
      set_face_origin(history, faces.FindIndex(generated), kGeneratedOrigin, record.curve_index);
    }
  }
  const auto mark_caps = [&](const TopoDS_Shape& cap, std::int32_t which) {
    if (cap.IsNull()) return;
    for (TopExp_Explorer e(cap, TopAbs_FACE); e.More(); e.Next()) {
      set_face_origin(history, faces.FindIndex(e.Current()), kCapOrigin, which);
    }
  };
  // Caps are written after the side faces, so the cap origin is the later write for a face reached
  // both ways.
  mark_caps(first, 0);
  mark_caps(last, 1);
}

void section_sweep_history(BRepPrimAPI_MakeSweep& builder, const TopoDS_Shape& section,
                           const TopoDS_Shape& result, FaceHistory& history) {
  std::vector<ProfileEdgeRecord> records;
  std::int32_t index = 0;
  for (TopExp_Explorer e(section, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    records.push_back({edge, edge_midpoint(edge), index++});
  }
  // The fallback resets the history again, so no half-written origins from the failed attempt
  // remain.
  if (!kernel_guard([&] { sweep_face_history(builder, records, result, history); })) {
    own_face_history(result, history);
  }
}

// Each solid is copied on its own, so a face shared by two solids becomes two faces that both
// inherit the same pair. Faces outside any solid are dropped.
TopoDS_Compound copy_solids_with_history(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& source_faces,
                                         FaceHistory& history) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  std::vector<std::pair<TopoDS_Shape, int>> kept;
  for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
    const TopoDS_Shape& solid = solids.Current();
    BRepBuilderAPI_Copy copy(solid, true, false);
    builder.Add(compound, copy.Shape());
    TopTools_IndexedMapOfShape solid_faces;
    TopExp::MapShapes(solid, TopAbs_FACE, solid_faces);
    for (int f = 1; f <= solid_faces.Extent(); ++f) {
      const TopTools_ListOfShape& modified = copy.Modified(solid_faces(f));
      // The copier lasts for one solid only, so the link from copied face to source position is
      // saved now.
      if (!modified.IsEmpty()) kept.emplace_back(modified.First(), source_faces.FindIndex(solid_faces(f)));
    }
  }
  // The old pairs must be saved before the reset, because the same history object is input and
  // output.
  const FaceHistory snapshot = history;
  TopTools_IndexedMapOfShape copied_faces;
  TopExp::MapShapes(compound, TopAbs_FACE, copied_faces);
  reset_face_history(history, copied_faces.Extent());
  for (const auto& [face, source] : kept) {
    const int w = copied_faces.FindIndex(face);
    // Pairs lie flat, so source position 3 reads entries 4 and 5. For position 0 the unsigned
    // offset wraps, and the test below keeps it from being used.
    const std::size_t at = 2 * (static_cast<std::size_t>(source) - 1);
    if (w >= 1 && source >= 1 && at + 1 < snapshot.size()) {
      set_face_origin(history, w, snapshot[at], snapshot[at + 1]);
    }
  }
  return compound;
}

// Faces pointing inwards make the volume negative: a cube of side 2 turned inside out measures -8
// and is reversed. Zero volume leaves the shape alone. The general volume computation runs only if
// the face-by-face one declines.
TopoDS_Shape orient_solid(const TopoDS_Shape& shape) {
  PropertySums sums;
  double signed_volume = 0;
  if (properties_by_faces(shape, true, false, sums, false)) {
    signed_volume = sums.volume.Mass();
  } else {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, false, false, false);
    signed_volume = props.Mass();
  }
  return signed_volume < 0 ? shape.Reversed() : shape;
}

bool keeps_side(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& direction, std::int32_t side) {
  if (side == 0) return true;
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, false, false, false);
  // Only the sign matters. With the plane through the origin, direction +Z and a centre at z = -3,
  // d is -3: side 1 rejects the solid and side 2 keeps it.
  const double d = gp_Vec(point, props.CentreOfMass()).Dot(gp_Vec(direction));
  return side == 1 ? d > 0 : d < 0;
}

}  // namespace vx::kernel::model
