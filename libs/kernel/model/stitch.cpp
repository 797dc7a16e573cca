/*
 * Applies one edit to a body taken apart into its shells and loose faces. edit_pieces numbers the
 * body's faces, marks the pieces that hold a selected face and calls the routine for the code,
 * which sews, sorts or regroups them. That one numbering serves both the selection and the
 * history, so it is made before anything else. A null shape from a routine means failure, and
 * history and flag are then cleared together.
 */
#include "kernel/model/stitch.hpp"

#include "kernel/model/model_shape_impl.hpp"
#include "kernel/model/path_wire.hpp"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <functional>
#include <vector>

namespace vx::kernel::model {
namespace {

struct Piece {
  TopoDS_Shape shape;
  bool touched = false;
};

// Every shell of the body, then every face in no shell.
std::vector<TopoDS_Shape> shells_and_free_faces(const TopoDS_Shape& body) {
  std::vector<TopoDS_Shape> out;
  TopTools_MapOfShape in_shell;
  for (TopExp_Explorer it(body, TopAbs_SHELL); it.More(); it.Next()) {
    out.push_back(it.Current());
    for (TopExp_Explorer f(it.Current(), TopAbs_FACE); f.More(); f.Next()) in_shell.Add(f.Current());
  }
  // The third argument skips what lies under a shell; the set also drops a face that sits loose
  // here but belongs to a shell elsewhere in the body. It ignores orientation, so a reversed use
  // counts as the same face.
  for (TopExp_Explorer it(body, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) {
    if (!in_shell.Contains(it.Current())) out.push_back(it.Current());
  }
  return out;
}

TopoDS_Shape compound_of(const std::vector<TopoDS_Shape>& shapes) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& s : shapes) builder.Add(compound, s);
  return compound;
}

// An empty list gives an empty compound, which is not null; a caller that must fail on nothing
// checks the list first.
TopoDS_Shape single_or_compound(const std::vector<TopoDS_Shape>& shapes) {
  return shapes.size() == 1 ? shapes.front() : compound_of(shapes);
}

// A closed shell made into an outward solid, or null.
TopoDS_Shape closed_solid(const TopoDS_Shape& shell) {
  if (!BRep_Tool::IsClosed(shell)) return {};
  BRepBuilderAPI_MakeSolid make(TopoDS::Shell(shell));
  if (!make.IsDone()) return {};
  return orient_solid(make.Solid());
}

// (0, body position) on every result face that `image_of` finds among the result's faces.
void body_history(const TopTools_IndexedMapOfShape& body_faces, const TopoDS_Shape& result,
                  const std::function<TopoDS_Shape(const TopoDS_Shape&)>& image_of, FaceHistory& history) {
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  // One pair per result face. All start as (-1, 0), no origin, and the faces found below overwrite
  // theirs: body face 3 found as result face 5 (both counted from 1) sets entries 8 and 9 to 0 and
  // 2.
  history.assign(2 * static_cast<std::size_t>(result_faces.Extent()), 0);
  for (std::size_t i = 0; i < history.size(); i += 2) history[i] = -1;
  for (int i = 1; i <= body_faces.Extent(); ++i) {
    // The lookup ignores orientation, so a face turned over with its solid is still found. If two
    // body faces share an image, the later one stays.
    const int at = result_faces.FindIndex(image_of(body_faces(i)));
    if (at == 0) continue;
    history[2 * static_cast<std::size_t>(at - 1)] = 0;
    history[2 * static_cast<std::size_t>(at - 1) + 1] = i - 1;
  }
}

// `selected` holds one entry per body face in map order; a single selected face marks the whole
// piece.
bool touches(const TopoDS_Shape& piece, const TopTools_IndexedMapOfShape& body_faces,
             const std::vector<bool>& selected) {
  for (TopExp_Explorer it(piece, TopAbs_FACE); it.More(); it.Next()) {
    const int at = body_faces.FindIndex(it.Current());
    if (at > 0 && selected[static_cast<std::size_t>(at - 1)]) return true;
  }
  return false;
}

TopoDS_Shape stitch(const TopoDS_Shape& body, const std::vector<Piece>& pieces, double tolerance,
                    const TopTools_IndexedMapOfShape& body_faces, FaceHistory& history, std::uint8_t& flag) {
  BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
  std::vector<TopoDS_Shape> aside;
  bool any = false;
  for (const Piece& piece : pieces) {
    if (!piece.touched) {
      aside.push_back(piece.shape);
      continue;
    }
    any = true;
    // The faces go in one by one, not as shells, so the sewing decides the new shells and two
    // touched pieces can come out as one.
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next()) sewing.Add(it.Current());
  }
  if (!any) return {};
  sewing.Perform();
  const TopoDS_Shape sewn = sewing.SewedShape();
  std::vector<TopoDS_Shape> out;
  for (const TopoDS_Shape& piece : shells_and_free_faces(sewn)) {
    if (piece.ShapeType() == TopAbs_SHELL) {
      if (TopoDS_Shape solid = closed_solid(piece); !solid.IsNull()) {
        out.push_back(solid);
        flag = 1;
        continue;
      }
    }
    out.push_back(piece);
  }
  // Pieces without a selected face return as they were, behind the sewn ones, even if their edges
  // lie within the tolerance of a sewn face.
  out.insert(out.end(), aside.begin(), aside.end());
  if (out.empty()) return {};
  TopoDS_Shape result = single_or_compound(out);
  // Sewing may replace a face to give it shared edges, so the history asks for the replacement.
  // Faces set aside were not given to the tool and stand for themselves.
  body_history(body_faces, result,
               [&](const TopoDS_Shape& face) { return sewing.IsModified(face) ? sewing.Modified(face) : face; },
               history);
  (void)body;
  return result;
}

TopoDS_Shape sort_shells(const TopoDS_Shape& body, bool solids, std::uint8_t& flag) {
  std::vector<TopoDS_Shape> closed;
  std::vector<TopoDS_Shape> open;
  BRep_Builder builder;
  for (const TopoDS_Shape& piece : shells_and_free_faces(body)) {
    // A loose face is tried as a shell of its own, since one that closes on itself, such as a full
    // sphere, can bound a solid. If it cannot, the bare face is kept, not the wrapper.
    TopoDS_Shape shell = piece;
    if (piece.ShapeType() == TopAbs_FACE) {
      TopoDS_Shell wrapped;
      builder.MakeShell(wrapped);
      builder.Add(wrapped, piece);
      shell = wrapped;
    }
    if (TopoDS_Shape solid = closed_solid(shell); !solid.IsNull()) {
      closed.push_back(solid);
    } else {
      open.push_back(piece);
    }
  }
  // Set for closed shells even when the open pieces were asked for. If nothing is kept, the result
  // is an empty compound and not null, so edit_pieces still sets ok.
  if (!closed.empty()) flag = 1;
  const std::vector<TopoDS_Shape>& kept = solids ? closed : open;
  return single_or_compound(kept);
}

TopoDS_Shape remove_faces(const std::vector<Piece>& pieces, const TopTools_IndexedMapOfShape& body_faces,
                          const std::vector<bool>& selected) {
  std::vector<TopoDS_Shape> out;
  BRep_Builder builder;
  for (const Piece& piece : pieces) {
    if (!piece.touched) {
      out.push_back(piece.shape);
      continue;
    }
    // What remains goes into a fresh shell; the explorer's Current() carries the orientation and
    // place of each face. A touched loose face is itself the selected one, so nothing remains of
    // it and it drops out.
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    bool any = false;
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next()) {
      const int at = body_faces.FindIndex(it.Current());
      if (at > 0 && selected[static_cast<std::size_t>(at - 1)]) continue;
      builder.Add(shell, it.Current());
      any = true;
    }
    if (any) out.push_back(shell);
  }
  if (out.empty()) return {};
  return compound_of(out);
}

}  // namespace

Shape edit_pieces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> faces,
                  std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok) {
  ok = false;
  flag = 0;
  history.clear();
  TopoDS_Shape result;
  const bool done = kernel_guard([&] {
    const TopoDS_Shape& shape = shape_of(body);
    TopTools_IndexedMapOfShape body_faces;
    TopExp::MapShapes(shape, TopAbs_FACE, body_faces);
    // An empty list starts with everything selected. Numbers out of range are ignored, so a list
    // of nothing else selects no piece: stitch then gives null, while remove_faces hands back all
    // pieces.
    std::vector<bool> selected(static_cast<std::size_t>(body_faces.Extent()), faces.empty());
    for (const std::int32_t f : faces) {
      if (f >= 0 && f < body_faces.Extent()) selected[static_cast<std::size_t>(f)] = true;
    }
    std::vector<Piece> pieces;
    for (const TopoDS_Shape& piece : shells_and_free_faces(shape))
      pieces.push_back({piece, touches(piece, body_faces, selected)});
    const auto same = [](const TopoDS_Shape& face) { return face; };
    switch (code) {
      case kStitch:
        // Leaves before the shared history step below: stitch has already written its history
        // through the sewing images, and a plain lookup would lose the replaced faces.
        result = stitch(shape, pieces, numbers.empty() ? 1e-6 : numbers[0], body_faces, history, flag);
        return;
      case kClosedShells:
      case kOpenShells:
        result = sort_shells(shape, code == kClosedShells, flag);
        break;
      case kRemoveFaces:
        if (faces.empty()) return;
        result = remove_faces(pieces, body_faces, selected);
        break;
      default:
        return;
    }
    if (!result.IsNull()) body_history(body_faces, result, same, history);
  });
  // stitch can have set flag and history before a later step failed, so both are reset here.
  if (!done || result.IsNull()) {
    history.clear();
    flag = 0;
    return nullptr;
  }
  ok = true;
  return make_shape(result);
}

}  // namespace vx::kernel::model
