// Surface edits that make new surfaces from a body: patch from edges (code 0), ruled surface (1),
// offset surface (2) and extraction (13).
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <numeric>
#include <unordered_map>
#include <vector>

#include "kernel/model/surface/surface_edit_kernel.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {
namespace {

// Fits one surface through the picked edges, each added as a C0 boundary: the patch meets them in
// position only. No single body face is its source, so every result face gets the generated kind
// with index 0.
TopoDS_Shape patch_from_edges(const TrimInput& in, FaceHistory& history) {
  if (in.indices.empty()) edit_failure("no edge");
  BRepFill_Filling filling(3, 15, 2, false, 1e-5, 1e-4, 0.01, 0.1, 8, 9);
  for (const std::int32_t index : in.indices) {
    const TopoDS_Edge edge = in.edge_at_index(index);
    const TopTools_ListOfShape& faces = in.edges.FindFromKey(edge);
    // A wire edge has no neighbouring face to lean on and is added alone; any other edge brings
    // the first face that holds it as its support.
    if (faces.IsEmpty()) {
      filling.Add(edge, GeomAbs_C0, true);
    } else {
      filling.Add(edge, TopoDS::Face(faces.First()), GeomAbs_C0, true);
    }
  }
  filling.Build();
  if (!filling.IsDone()) edit_failure("filling failed");
  // The geometry is copied too, so later changes to the patch cannot reach the curves of the body.
  const TopoDS_Shape result = BRepBuilderAPI_Copy(filling.Face(), true, false).Shape();
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (int k = 1; k <= result_faces.Extent(); ++k) set_face_origin(history, k, kGeneratedOrigin, 0);
  return result;
}

// Sweeps each picked edge along one straight direction and sews the strips together. The direction
// is the face normal at the edge's midpoint, or the in-face direction across the edge when the
// tangent flag is set, then turned by the angle.
TopoDS_Shape ruled_surface(const TrimInput& in, FaceHistory& history) {
  const double length = in.number(0);
  const double angle = in.number(1);
  const bool tangent = in.number(2) > 0.5;
  std::vector<TaggedFace> tagged;
  for (std::size_t p = 0; p < in.indices.size(); ++p) {
    const TopoDS_Edge edge = in.edge_at_index(in.indices[p]);
    const BRepAdaptor_Curve curve(edge);
    gp_Pnt point;
    gp_Vec derivative;
    // One sample in the middle of the parameter range fixes the direction for the whole edge: a
    // range of 2 to 6 is sampled at 4.
    curve.D1((curve.FirstParameter() + curve.LastParameter()) * 0.5, point, derivative);
    if (derivative.Magnitude() < 1e-7) edit_failure("degenerate edge");
    const gp_Dir along(derivative);
    // World Z stands in when the edge has no face or the face gives no normal at that point.
    gp_Dir normal(0, 0, 1);
    const TopTools_ListOfShape& faces = in.edges.FindFromKey(edge);
    if (!faces.IsEmpty()) {
      gp_Dir on_face;
      if (face_normal_near_point(TopoDS::Face(faces.First()), point, on_face)) normal = on_face;
    }
    gp_Vec direction(normal);
    if (tangent) {
      // The cross product lies in the face and across the edge: normal (0,0,1) and edge direction
      // (1,0,0) give (0,1,0). It vanishes only when both are parallel, which the Z fallback can
      // cause on a vertical edge.
      direction = gp_Vec(normal).Crossed(gp_Vec(along));
      if (direction.Magnitude() < 1e-7) edit_failure("normal along the edge");
    }
    direction.Normalize();
    // Turns about the edge's own tangent, so the direction stays square to it. Normal (0,0,1)
    // turned by a quarter about (1,0,0) becomes (0,-1,0).
    direction.Rotate(gp_Ax1(point, along), angle);
    BRepPrimAPI_MakePrism prism(edge, direction * length, true, true);
    for (TopExp_Explorer e(prism.Shape(), TopAbs_FACE); e.More(); e.Next()) {
      // The tag is the position in the pick list, not the edge's index in the body: picks 7 and 3
      // give 0 and 1.
      tagged.push_back({e.Current(), kGeneratedOrigin, static_cast<std::int32_t>(p)});
    }
  }
  return sew_tagged_faces(tagged, history);
}

// Copies the chosen faces one by one, sews the copies so that neighbours join again, and offsets
// the sewn shape as a whole. The history follows each face through three stages: copy, sewn image,
// offset image.
TopoDS_Shape offset_surface(const TrimInput& in, FaceHistory& history) {
  struct Record {
    TopoDS_Shape copy;
    std::int32_t face = 0;
  };
  std::vector<Record> records;
  BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, false);
  for (const std::int32_t index : indices_or_all(in.indices, in.face_count())) {
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(in.face_at_index(index), true, false).Shape();
    records.push_back({copy, index});
    sewing.Add(copy);
  }
  const double distance = in.number(0);
  sewing.Perform(Message_ProgressRange());
  const TopoDS_Shape sewn = sewing.SewedShape();
  BRepOffsetAPI_MakeOffsetShape offset;
  offset.PerformBySimple(sewn, distance);
  if (!offset.IsDone()) edit_failure("offset failed");
  const TopoDS_Shape result = offset.Shape();
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (const Record& record : records) {
    // The offset knows only the sewn shape, so a copy that sewing replaced must be looked up by
    // its replacement.
    const TopoDS_Shape image = sewing.IsModified(record.copy) ? sewing.Modified(record.copy) : record.copy;
    // The builder answers both queries in one list of its own: copy the first answer out.
    TopTools_ListOfShape images = offset.Generated(image);
    TopTools_ListOfShape modified = offset.Modified(image);
    images.Append(modified);
    for (const TopoDS_Shape& shape : images) {
      if (shape.ShapeType() == TopAbs_FACE) {
        set_face_origin(history, result_faces.FindIndex(shape), kGeneratedOrigin, record.face);
      }
    }
  }
  bool unmapped = false;
  // The history is a flat list of (kind, index) pairs, so every second entry is a kind.
  for (std::size_t i = 0; i < history.size(); i += 2) unmapped = unmapped || history[i] == kNoOrigin;
  // If a face stayed without origin but the counts agree, all faces are paired by order instead,
  // also those already mapped: with three records, result face 2 gets the body face of the second
  // record.
  if (unmapped && static_cast<std::size_t>(result_faces.Extent()) == records.size()) {
    for (std::size_t k = 0; k < records.size(); ++k) {
      set_face_origin(history, static_cast<std::int32_t>(k + 1), kGeneratedOrigin, records[k].face);
    }
  }
  return result;
}

// Finds the representative of a group and shortens the path on the way. With parents {0, 0, 1},
// starting at 2 links 2 straight to 0 and returns 0.
std::size_t group_root(std::vector<std::size_t>& parent, std::size_t k) {
  while (parent[k] != k) {
    parent[k] = parent[parent[k]];
    k = parent[k];
  }
  return k;
}

// Copies the chosen faces and gathers those that share edges into one shell each. Unlike the
// offset, an empty list fails here instead of meaning every face.
TopoDS_Shape extraction(const TrimInput& in, FaceHistory& history) {
  std::vector<TopoDS_Face> chosen;
  std::vector<std::int32_t> sources;
  TopTools_MapOfShape seen;
  for (const std::int32_t index : in.indices) {
    const TopoDS_Face face = in.face_at_index(index);
    // A repeated index is dropped, so chosen and sources stay in step and no face enters a shell
    // twice.
    if (!seen.Add(face)) continue;
    chosen.push_back(face);
    sources.push_back(index);
  }
  if (chosen.empty()) edit_failure("no face");
  std::vector<TopoDS_Shape> as_shapes(chosen.begin(), chosen.end());
  // All faces are copied in one go because only then do neighbours still share an edge in the
  // copy. Copied singly, each face would own its edges and end up in its own shell.
  BRepBuilderAPI_Copy copier(compound_of(as_shapes), true, false);
  std::vector<TopoDS_Shape> copies;
  for (const TopoDS_Face& face : chosen) {
    const TopTools_ListOfShape& modified = copier.Modified(face);
    if (modified.IsEmpty() || modified.First().ShapeType() != TopAbs_FACE) edit_failure("face copy failed");
    copies.push_back(modified.First().Oriented(face.Orientation()));
  }
  // Two copies belong together when they share an edge of the copied topology.
  std::vector<std::size_t> parent(copies.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  TopTools_IndexedMapOfShape edges;
  // Holds, for edge i + 1 of the map, the first copy that contained it; both grow together.
  std::vector<std::size_t> anchor;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    for (TopExp_Explorer e(copies[k], TopAbs_EDGE); e.More(); e.Next()) {
      const int at = edges.FindIndex(e.Current());
      if (at == 0) {
        edges.Add(e.Current());
        anchor.push_back(k);
        continue;
      }
      // A seam edge is met twice within one face; both roots are then equal and nothing is merged.
      const std::size_t a = group_root(parent, anchor[static_cast<std::size_t>(at - 1)]);
      const std::size_t b = group_root(parent, k);
      if (a != b) parent[b] = a;
    }
  }
  BRep_Builder builder;
  std::vector<TopoDS_Shape> shells;
  std::unordered_map<std::size_t, std::size_t> group_shell;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    const std::size_t root = group_root(parent, k);
    // A new root takes the next free shell, so shells follow their first face. If of A, B and C
    // only A and C share an edge, the shells are {A, C} and {B}.
    auto [it, added] = group_shell.try_emplace(root, shells.size());
    if (added) {
      TopoDS_Shell shell;
      builder.MakeShell(shell);
      shells.push_back(shell);
    }
    builder.Add(shells[it->second], copies[k]);
  }
  // The shells must be complete by now, since the kernel freezes a shape once it is added to
  // another.
  const TopoDS_Shape result = compound_of(shells);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  // Grouping may reorder the faces (A, C, B in the case above), so each copy is looked up rather
  // than counted.
  for (std::size_t k = 0; k < copies.size(); ++k) {
    set_face_origin(history, result_faces.FindIndex(copies[k]), kGeneratedOrigin, sources[k]);
  }
  return result;
}

}  // namespace

// No return follows the switch because edit_failure never returns.
TopoDS_Shape new_surface_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history) {
  switch (code) {
    case 0:
      return patch_from_edges(in, history);
    case 1:
      return ruled_surface(in, history);
    case 2:
      return offset_surface(in, history);
    case 13:
      return extraction(in, history);
    default:
      edit_failure("unknown edit");
  }
}

}  // namespace vx::kernel::model
