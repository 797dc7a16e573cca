// Surface edits that rework the faces of a body: trim by a plane (code 3), split by a plane (11), and
// face by face untrim (4), extend (5) and reverse normal (8).
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <optional>
#include <vector>

#include "kernel/model/profile/curve_stream.hpp"
#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/surface/surface_edit_kernel.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {
namespace {

struct CutPlane {
  gp_Pnt point;
  gp_Dir normal;

  // Signed length, positive on the side the normal points to, since a gp_Dir has unit length. For
  // point (0,0,5) and normal (0,0,2), the position (1,1,3) gives -2.
  double distance(const gp_Pnt& x) const { return gp_Vec(point, x).Dot(gp_Vec(normal)); }
};

CutPlane read_plane(const TrimInput& in) {
  const gp_Pnt point(in.number(0), in.number(1), in.number(2));
  // A zero normal raises the kernel's own failure.
  const gp_Dir normal(in.number(3), in.number(4), in.number(5));
  return {point, normal};
}

// A square on the plane, far larger than the shape it cuts.
TopoDS_Face cutting_face(const CutPlane& plane, const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box, true);
  const double diagonal = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
  // Half the side of the square, which is centred on the plane's point. A diagonal of 13 gives
  // 131, and the added 1 keeps the square from collapsing when the box is empty or a single point.
  const double s = 10 * diagonal + 1;
  BRepBuilderAPI_MakeFace make(gp_Pln(plane.point, plane.normal), -s, s, -s, s);
  if (!make.IsDone()) edit_failure("cutting face failed");
  return make.Face();
}

// The splitter belongs to the caller, which afterwards asks it for the result and for what became
// of each face.
void split(BRepAlgoAPI_Splitter& splitter, const TopoDS_Shape& shape, const TopoDS_Face& tool) {
  TopTools_ListOfShape arguments;
  arguments.Append(shape);
  TopTools_ListOfShape tools;
  tools.Append(tool);
  splitter.SetArguments(arguments);
  splitter.SetTools(tools);
  splitter.Build(Message_ProgressRange());
  if (!splitter.IsDone() || splitter.HasErrors()) edit_failure("split failed");
}

// The area centre, taken from the exact surface and not from a mesh. It may lie off a curved face,
// but for a face wholly on one side of a plane it lies on that side too, which is what makes it
// usable for sorting split faces.
gp_Pnt face_centre(const TopoDS_Shape& face) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face, props, false, false);
  return props.CentreOfMass();
}

// Cuts the whole body by the plane and keeps the faces on the wanted side. The result is a
// compound of single faces; the shells of the body are not rebuilt.
TopoDS_Shape trim_by_plane(const TrimInput& in, FaceHistory& history) {
  const CutPlane plane = read_plane(in);
  const std::int32_t side = stream_count(in.number(6));
  BRepAlgoAPI_Splitter splitter;
  split(splitter, in.body, cutting_face(plane, in.body));
  TopTools_IndexedMapOfShape split_faces;
  TopExp::MapShapes(splitter.Shape(), TopAbs_FACE, split_faces);
  std::vector<TopoDS_Shape> taken;
  for (int i = 1; i <= split_faces.Extent(); ++i) {
    const double d = plane.distance(face_centre(split_faces(i)));
    // With the plane z = 5 and its normal up, a face centred at z = 8 has d = 3 and is kept for
    // sides 0 and 1. A face lying in the plane has d = 0 and is kept only for side 0.
    if (side == 0 || (side == 1 && d > 0) || (side == 2 && d < 0)) taken.push_back(split_faces(i));
  }
  if (taken.empty()) edit_failure("nothing kept");
  const TopoDS_Shape result = compound_of(taken);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  // The default origin is written first so that the mapping from the body, which runs next, has
  // the last word.
  for (int k = 1; k <= result_faces.Extent(); ++k) set_face_origin(history, k, kGeneratedOrigin, 0);
  map_face_history(splitter, in.body, 0, result_faces, history);
  return result;
}

// Splits whole pieces, not single faces: one selected face is enough to cut every face of its
// shell that the plane crosses. Pieces without a selected face pass through unchanged, and each
// touched side becomes its own compound.
TopoDS_Shape split_by_plane(const TrimInput& in, FaceHistory& history) {
  const CutPlane plane = read_plane(in);
  const std::vector<std::uint8_t> selected = in.selected_faces();
  std::vector<TopoDS_Shape> touched;
  std::vector<TopoDS_Shape> aside;
  for (const TopoDS_Shape& piece : shells_and_free_faces(in.body)) {
    (has_flagged_face(piece, in.faces, selected) ? touched : aside).push_back(piece);
  }
  if (touched.empty()) edit_failure("no piece to split");
  const TopoDS_Shape cut = compound_of(touched);
  BRepAlgoAPI_Splitter splitter;
  split(splitter, cut, cutting_face(plane, cut));
  // Maps each face after the split to its position in the body. It is filled before the negative
  // side is copied, so its keys are the splitter's faces and not the final ones.
  TopTools_DataMapOfShapeInteger source_of;
  TopTools_IndexedMapOfShape cut_faces;
  TopExp::MapShapes(cut, TopAbs_FACE, cut_faces);
  for (int f = 1; f <= cut_faces.Extent(); ++f) {
    const std::int32_t source = in.faces.FindIndex(cut_faces(f)) - 1;
    const TopTools_ListOfShape& images = splitter.Modified(cut_faces(f));
    // An empty list means that the splitter did not change the face, which then stands for itself.
    if (images.IsEmpty()) {
      source_of.Bind(cut_faces(f), source);
      continue;
    }
    for (const TopoDS_Shape& image : images) source_of.Bind(image, source);
  }
  // A centre exactly on the plane counts as positive, so every split face lands in exactly one
  // list.
  std::vector<TopoDS_Shape> positive;
  std::vector<TopoDS_Shape> negative;
  TopTools_IndexedMapOfShape split_faces;
  TopExp::MapShapes(splitter.Shape(), TopAbs_FACE, split_faces);
  for (int i = 1; i <= split_faces.Extent(); ++i) {
    (plane.distance(face_centre(split_faces(i))) < 0 ? negative : positive).push_back(split_faces(i));
  }
  std::vector<TopoDS_Shape> pieces = aside;
  pieces.push_back(compound_of(positive));
  // The negative side is copied so that the two sides share no edge.
  std::optional<BRepBuilderAPI_Copy> copy;
  if (!negative.empty()) {
    copy.emplace(compound_of(negative), true, false);
    pieces.push_back(copy->Shape());
  }
  const TopoDS_Shape result = compound_of(pieces);
  // This resets the history and so must come before the loop below. It covers the pieces set
  // aside, which have no entry in source_of.
  body_faces_present(in, result, history);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  for (TopTools_DataMapOfShapeInteger::Iterator it(source_of); it.More(); it.Next()) {
    if (it.Value() < 0) continue;
    int at = result_faces.FindIndex(it.Key());
    // Faces of the negative side are in the result only as copies, so a failed lookup is repeated
    // through the copier.
    if (at == 0 && copy) {
      const TopTools_ListOfShape& copied = copy->Modified(it.Key());
      if (!copied.IsEmpty()) at = result_faces.FindIndex(copied.First());
    }
    set_face_origin(history, at, 0, it.Value());
  }
  return result;
}

// Removes the trimming of a face in one of two ways. A face with two or more wires keeps its outer
// wire and loses its holes; a face with one wire grows to the full bounds of its surface.
TopoDS_Face untrimmed(const TopoDS_Face& face) {
  // Rebuilt in the face's own frame, then put back in place, so that its edges' curves on the surface
  // still apply.
  const TopLoc_Location location = face.Location();
  const TopoDS_Face local = TopoDS::Face(face.Oriented(TopAbs_FORWARD).Located(TopLoc_Location()));
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(local);
  const TopoDS_Wire outer = BRepTools::OuterWire(local);
  int wires = 0;
  for (TopExp_Explorer e(local, TopAbs_WIRE); e.More(); e.Next()) ++wires;
  TopoDS_Face rebuilt;
  if (wires >= 2 && !outer.IsNull()) {
    BRepBuilderAPI_MakeFace make(surface, outer, true);
    if (!make.IsDone()) edit_failure("untrim failed");
    rebuilt = make.Face();
  } else {
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    surface->Bounds(u1, u2, v1, v2);
    for (const double bound : {u1, u2, v1, v2}) {
      // Infinite bounds are 2e100 in the kernel, so a plane or an endless cylinder with a single
      // wire fails here. Written as a negated comparison, the test also rejects NaN.
      if (!(std::abs(bound) < 1e100)) edit_failure("unbounded surface");
    }
    BRepBuilderAPI_MakeFace make(surface, u1, u2, v1, v2, 1e-7);
    if (!make.IsDone()) edit_failure("untrim failed");
    rebuilt = make.Face();
  }
  // The face was rebuilt forward and without location, so both must be put back here or it would
  // jump to the origin or turn inside out.
  return TopoDS::Face(rebuilt.Located(location).Oriented(face.Orientation()));
}

// Puts out one face for each body face, in the body's order and including the unselected ones. The
// history by position depends on this: result face k must come from body face k. The faces come
// back loose in a compound, without their shells.
TopoDS_Shape face_by_face(std::uint32_t code, const TrimInput& in, FaceHistory& history) {
  const std::vector<std::uint8_t> selected = in.selected_faces();
  // Read only for extend, since the other codes carry no numbers and the lookup would fail them.
  const double length = code == 5 ? in.number(0) : 0.0;
  std::vector<TopoDS_Shape> faces;
  for (int i = 1; i <= in.faces.Extent(); ++i) {
    const TopoDS_Face face = TopoDS::Face(in.faces(i));
    if (selected[static_cast<std::size_t>(i - 1)] == 0) {
      faces.push_back(face);
      continue;
    }
    if (code == 8) {
      // Flips only the orientation flag; the surface itself stays shared with the body.
      faces.push_back(face.Reversed());
    } else if (code == 4) {
      faces.push_back(untrimmed(face));
    } else {
      TopoDS_Face extended;
      // The four flags extend the face at both ends of U and of V, each by the same length.
      BRepLib::ExtendFace(face, length, true, true, true, true, extended);
      if (extended.IsNull()) edit_failure("extend failed");
      faces.push_back(extended);
    }
  }
  const TopoDS_Shape result = compound_of(faces);
  history_all_from_body(result, history);
  return result;
}

}  // namespace

TopoDS_Shape rework_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history) {
  switch (code) {
    case 3:
      return trim_by_plane(in, history);
    case 11:
      return split_by_plane(in, history);
    case 4:
    case 5:
    case 8:
      return face_by_face(code, in, history);
    default:
      edit_failure("unknown edit");
  }
}

}  // namespace vx::kernel::model
