/*
 * Carries out the edits that work on whole pieces of a body: sewing, taking apart into single
 * faces, sorting closed from open shells and removing faces. piece_edit picks the routine;
 * pieces_of splits the body and marks the pieces holding a selected face, and unmarked pieces pass
 * through sewing, unstitching and removal unchanged. Faces that an edit replaces need their
 * history traced by the routine itself, while the other edits leave that to a common step at the
 * end.
 */
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/base/face_cache_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/sweep/path_wire.hpp"
#include "kernel/model/surface/surface_edit_kernel.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {
namespace {

constexpr std::int32_t kUnstitchGrain = 16;

struct Piece {
  TopoDS_Shape shape;
  bool touched = false;
};

// Takes one flag per body face, in the order of `in.faces`. A piece is marked as a whole as soon
// as one of its faces is flagged.
std::vector<Piece> pieces_of(const TrimInput& in, const std::vector<std::uint8_t>& selected) {
  std::vector<Piece> pieces;
  for (const TopoDS_Shape& piece : shells_and_free_faces(in.body))
    pieces.push_back({piece, has_flagged_face(piece, in.faces, selected)});
  return pieces;
}

// With no shapes the result is an empty compound, not a null shape.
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

TopoDS_Shape stitch(const TrimInput& in, FaceHistory& history, std::uint8_t& flag) {
  const std::vector<Piece> pieces = pieces_of(in, in.selected_faces());
  BRepBuilderAPI_Sewing sewing(in.number(0), true, true, true, false);
  std::vector<TopoDS_Shape> aside;
  bool any = false;
  for (const Piece& piece : pieces) {
    if (!piece.touched) {
      aside.push_back(piece.shape);
      continue;
    }
    any = true;
    // Single faces go in, not shells, so faces of different marked pieces can end up in one shell.
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next()) sewing.Add(it.Current());
  }
  if (!any) edit_failure("nothing to stitch");
  sewing.Perform(Message_ProgressRange());
  const TopoDS_Shape sewn = sewing.SewedShape();
  std::vector<TopoDS_Shape> out;
  for (const TopoDS_Shape& piece : shells_and_free_faces(sewn)) {
    if (piece.ShapeType() == TopAbs_SHELL) {
      // A sewn shell that still has a free border stays in the result as a shell; it is no
      // failure.
      if (TopoDS_Shape solid = closed_solid(piece); !solid.IsNull()) {
        out.push_back(solid);
        flag = 1;
        continue;
      }
    }
    out.push_back(piece);
  }
  out.insert(out.end(), aside.begin(), aside.end());
  const TopoDS_Shape result = single_or_compound(out);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  // Runs over all body faces, sewn or set aside. Sewing reports its replacement for a face it
  // changed; a face it did not change, or was never given, is looked up as itself.
  for (int i = 1; i <= in.faces.Extent(); ++i) {
    const TopoDS_Shape& face = in.faces(i);
    const TopoDS_Shape image = sewing.IsModified(face) ? sewing.Modified(face) : face;
    set_face_origin(history, result_faces.FindIndex(image), 0, i - 1);
  }
  return result;
}

// Copies keep the surfaces and curves (shared) and the meshes, so that properties the face cache holds
// for a source face serve its copy as well.
TopoDS_Shape unstitch(const TrimInput& in, FaceHistory& history) {
  const std::vector<Piece> pieces = pieces_of(in, in.selected_faces());
  // One flat list over all marked pieces. The rebuilding loop further down walks the same pieces
  // in the same order, so that copies[next] belongs to the face it meets; a change to one loop has
  // to be made in both.
  std::vector<TopoDS_Shape> sources;
  for (const Piece& piece : pieces) {
    if (!piece.touched) continue;
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next()) sources.push_back(it.Current());
  }
  std::vector<TopoDS_Shape> copies(sources.size());
  {
    // The copies read the faces' meshes, which display meshing may be rewriting.
    const std::shared_lock lock(triangulation_mutex());
    const bool started = parallel_for(
        0, static_cast<std::int32_t>(sources.size()),
        [&](std::int32_t i) {
          const auto k = static_cast<std::size_t>(i);
          // A copy that fails leaves its slot null, which the check after the workers turns into a
          // failure of the whole edit.
          kernel_guard([&] { copies[k] = BRepBuilderAPI_Copy(sources[k], false, true).Shape(); });
        },
        kUnstitchGrain);
    if (!started) edit_failure("unstitch workers");
  }
  for (const TopoDS_Shape& copy : copies) {
    if (copy.IsNull()) edit_failure("face copy failed");
  }
  {
    // The mesh lock was released with the block above, so the two locks are not held together
    // here.
    FaceCache& cache = face_cache();
    const std::lock_guard lock(cache.mutex);
    for (std::size_t k = 0; k < sources.size(); ++k) {
      if (copies[k].ShapeType() != TopAbs_FACE) continue;
      const FaceCacheEntry* found = find_cached_face(sources[k]);
      if (found == nullptr) continue;
      // Taken by value because `found` points into the cache, and the next line asks the same
      // cache for another entry.
      const FaceCacheEntry entry = *found;
      FaceCacheEntry& stored = cached_face_entry(copies[k]);
      stored.volume_valid = entry.volume_valid;
      stored.volume = entry.volume;
      stored.export_values = entry.export_values;
    }
  }
  std::vector<TopoDS_Shape> out;
  std::vector<std::pair<TopoDS_Shape, std::int32_t>> copied;
  std::size_t next = 0;
  for (const Piece& piece : pieces) {
    if (!piece.touched) {
      out.push_back(piece.shape);
      continue;
    }
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next(), ++next) {
      // Copies enter the compound as loose faces and no longer share edges with their neighbours,
      // which is what takes the shell apart.
      out.push_back(copies[next]);
      copied.emplace_back(copies[next], in.faces.FindIndex(sources[next]) - 1);
    }
  }
  const TopoDS_Shape result = compound_of(out);
  // The order matters: this step covers the faces still present in the body, and the copies, being
  // new shapes the body's map does not know, get their origin afterwards. A copy of the body's
  // fourth face reads (0, 3).
  body_faces_present(in, result, history);
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  for (const auto& [copy, source] : copied) set_face_origin(history, result_faces.FindIndex(copy), 0, source);
  return result;
}

TopoDS_Shape sort_shells(const TrimInput& in, bool solids, std::uint8_t& flag) {
  std::vector<TopoDS_Shape> closed;
  std::vector<TopoDS_Shape> open;
  BRep_Builder builder;
  for (const TopoDS_Shape& piece : shells_and_free_faces(in.body)) {
    // A loose face gets a shell of its own for the test, since a face closing on itself, such as a
    // full sphere, can bound a solid. When the test fails the bare face is kept and the wrapper
    // dropped.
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
  // Tells that closed shells were found, also when the open ones were asked for.
  if (!closed.empty()) flag = 1;
  return single_or_compound(solids ? closed : open);
}

TopoDS_Shape remove_faces(const TrimInput& in) {
  if (in.indices.empty()) edit_failure("no face to remove");
  const std::vector<std::uint8_t> selected = in.selected_faces();
  std::vector<TopoDS_Shape> out;
  BRep_Builder builder;
  for (const Piece& piece : pieces_of(in, selected)) {
    if (!piece.touched) {
      out.push_back(piece.shape);
      continue;
    }
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    bool any = false;
    for (TopExp_Explorer it(piece.shape, TopAbs_FACE); it.More(); it.Next()) {
      const int at = in.faces.FindIndex(it.Current());
      // Removed faces are skipped and the others put in a new shell, so a marked solid comes back
      // as a shell. A marked loose face is itself selected, leaves nothing and disappears.
      if (at > 0 && selected[static_cast<std::size_t>(at - 1)] != 0) continue;
      builder.Add(shell, it.Current());
      any = true;
    }
    if (any) out.push_back(shell);
  }
  if (out.empty()) edit_failure("nothing left");
  return compound_of(out);
}

}  // namespace

// Stitching and unstitching return directly because they replace faces and write their own
// history; the other edits reuse the body's faces, so the lookup at the end finds them. `flag` is
// only ever set here, so the caller has to clear it beforehand. Kernel exceptions are not caught
// here and reach the caller.
TopoDS_Shape piece_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history, std::uint8_t& flag) {
  TopoDS_Shape result;
  switch (code) {
    case 6:
      return stitch(in, history, flag);
    case 7:
      return unstitch(in, history);
    case 9:
    case 10:
      result = sort_shells(in, code == 9, flag);
      break;
    case 12:
      result = remove_faces(in);
      break;
    default:
      edit_failure("unknown edit");
  }
  body_faces_present(in, result, history);
  return result;
}

}  // namespace vx::kernel::model
