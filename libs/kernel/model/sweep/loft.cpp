/*
 * Decodes the sections one by one, feeds their outer wires to a lofting builder and records which
 * curve each wire edge came from. After the build, those records and the builder's end shapes give
 * the face history. Fewer than two sections or an unfinished build leave the result null.
 */
#include "kernel/model/sweep/loft.hpp"

#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <vector>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {

namespace {

// Side faces after the sketch curve whose lofted edge generates them, end faces as the loft's caps.
void loft_face_history(BRepOffsetAPI_ThruSections& builder, const std::vector<ProfileEdgeRecord>& loft_records,
                       const TopoDS_Shape& result, FaceHistory& history) {
  sweep_face_history(builder, builder.FirstShape(), builder.LastShape(), loft_records, result, history);
}

}  // namespace

Shape vextrel_loft(std::span<const double> sections, bool ruled, bool closed, bool solid, FaceHistory& history,
                   bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    CurveStreamReader reader{sections};
    const std::int32_t n = next_stream_count(reader);
    if (n < 2) return;
    BRepOffsetAPI_ThruSections builder(solid, ruled, 1e-6);
    // One counter serves all sections and is not restarted between them.
    std::int32_t serial = 0;
    std::vector<ProfileEdgeRecord> loft_records;
    TopoDS_Wire first;
    for (std::int32_t i = 0; i < n; ++i) {
      std::vector<EdgeOrigin> records;
      const TopoDS_Face face = build_region_faces(reader, records, serial);
      const TopoDS_Wire wire = BRepTools::OuterWire(face);
      if (i == 0) first = wire;
      builder.AddWire(wire);
      const OriginGrid origins(records);
      for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        const std::int32_t index = origins.edge_curve_index(edge);
        // An edge that matches no decoded curve gets no record, so its faces receive no curve
        // index from it.
        if (index >= 0) loft_records.push_back({edge, edge_midpoint(edge), index});
      }
    }
    // Adds the same wire object again, so the loft ends on the section it began with: three
    // sections make four wires.
    if (closed) builder.AddWire(first);
    builder.CheckCompatibility(true);
    builder.Build(Message_ProgressRange());
    if (!builder.IsDone()) return;
    result = builder.Shape();
    // The shape is already stored, so a failure while reading the history costs only the detailed
    // origins, not the loft.
    if (!kernel_guard([&] { loft_face_history(builder, loft_records, result, out); })) {
      own_face_history(result, out);
    }
  });
}

}  // namespace vx::kernel::model
