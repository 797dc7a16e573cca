#include "kernel/model/solid/shell.hpp"

#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "kernel/model/base/face_history.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/solid/offset_reach_kernel.hpp"

namespace vx::kernel::model {

namespace {

struct Attempt {
  bool intersection;
  GeomAbs_JoinType join;
};

// First the plain call; then with the offset faces intersected with one another, which joins an inner
// wall to the walls of holes and blends it meets; then with walls extended to meet at sharp corners.
constexpr Attempt kAttempts[] = {
    {false, GeomAbs_Arc},
    {true, GeomAbs_Arc},
    {false, GeomAbs_Intersection},
    {true, GeomAbs_Intersection},
};

// Past this many walls, a failed shell is not probed wall by wall for the one that stops it: a refusal
// costs up to four attempts per wall.
constexpr int kMostProbedWalls = 16;

double signed_volume(const TopoDS_Shape& shape) {
  PropertySums sums;
  if (!properties_by_faces(shape, true, false, sums, false)) return 0.0;
  return sums.volume.Mass();
}

struct Input {
  const TopoDS_Shape& shape;
  double volume;  // absolute
  bool valid;
};

// The builder of a shell that passed, kept for the history it holds.
std::unique_ptr<BRepOffsetAPI_MakeThickSolid> try_shell(const Input& input, const TopTools_ListOfShape& openings,
                                                        double thickness, const Attempt& attempt) {
  auto thick = std::make_unique<BRepOffsetAPI_MakeThickSolid>();
  try {
    thick->MakeThickSolidByJoin(input.shape, openings, -thickness, 1e-3, BRepOffset_Skin, attempt.intersection, false,
                                attempt.join, false);
  } catch (...) {
    return nullptr;
  }
  if (!thick->IsDone() || thick->Shape().IsNull()) return nullptr;
  const TopoDS_Shape& result = thick->Shape();
  // Settings the builder does not suit give a body that crosses itself or one of another volume.
  if (input.valid && !BRepCheck_Analyzer(result, true, true).IsValid()) return nullptr;
  const double volume = std::abs(signed_volume(result));
  if (!(volume > 0)) return nullptr;
  if (thickness > 0 && input.volume > 0 && volume > input.volume * (1 + 1e-9)) return nullptr;
  return thick;
}

std::unique_ptr<BRepOffsetAPI_MakeThickSolid> first_shell(const Input& input, const TopTools_ListOfShape& openings,
                                                          double thickness) {
  for (const Attempt& attempt : kAttempts) {
    if (auto thick = try_shell(input, openings, thickness, attempt)) return thick;
  }
  return nullptr;
}

// The faces that hold to no wall once the openings are gone: within each solid, every group of faces
// joined by edges but the largest one.
std::vector<std::int32_t> hanging_faces(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces,
                                        const std::vector<bool>& opened) {
  std::vector<std::int32_t> out;
  std::vector<int> parent(static_cast<std::size_t>(faces.Extent()));
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
      parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
      i = parent[static_cast<std::size_t>(i)];
    }
    return i;
  };
  TopTools_IndexedDataMapOfShapeListOfShape edges;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edges);
  for (int e = 1; e <= edges.Extent(); ++e) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edges.FindKey(e)))) continue;
    int first = -1;
    for (const TopoDS_Shape& face : edges(e)) {
      const int k = faces.FindIndex(face) - 1;
      if (k < 0 || opened[static_cast<std::size_t>(k)]) continue;
      if (first < 0) {
        first = k;
      } else {
        const int a = root(first), b = root(k);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
    }
  }
  for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next()) {
    TopTools_IndexedMapOfShape own;
    TopExp::MapShapes(solid.Current(), TopAbs_FACE, own);
    std::vector<int> members;
    for (int f = 1; f <= own.Extent(); ++f) {
      const int k = faces.FindIndex(own(f)) - 1;
      if (k >= 0 && !opened[static_cast<std::size_t>(k)]) members.push_back(k);
    }
    std::vector<int> roots, sizes;
    for (const int k : members) {
      const int r = root(k);
      const auto it = std::find(roots.begin(), roots.end(), r);
      if (it == roots.end()) {
        roots.push_back(r);
        sizes.push_back(1);
      } else {
        ++sizes[static_cast<std::size_t>(it - roots.begin())];
      }
    }
    if (roots.size() < 2) continue;
    const int kept = roots[static_cast<std::size_t>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin())];
    for (const int k : members)
      if (root(k) != kept) out.push_back(k);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// What stops a shell that no attempt could make: faces left hanging, else the first wall without which
// the shell is made.
ShellFailure diagnose(const Input& input, const TopTools_IndexedMapOfShape& faces, const std::vector<bool>& opened,
                      const TopTools_ListOfShape& openings, double thickness) {
  ShellFailure failure;
  failure.faces = hanging_faces(input.shape, faces, opened);
  if (!failure.faces.empty()) {
    failure.cause = ShellCause::Hanging;
    return failure;
  }
  const auto walls = std::count(opened.begin(), opened.end(), false);
  if (walls <= kMostProbedWalls) {
    for (int f = 1; f <= faces.Extent(); ++f) {
      if (opened[static_cast<std::size_t>(f - 1)]) continue;
      TopTools_ListOfShape more = openings;
      more.Append(faces(f));
      if (first_shell(input, more, thickness)) {
        failure.cause = ShellCause::Wall;
        failure.faces = {f - 1};
        return failure;
      }
    }
  }
  return failure;
}

bool shell_unguarded(const TopoDS_Shape& shape, std::span<const std::int32_t> positions, double thickness,
                     FaceHistory& history, TopoDS_Shape& result, ShellFailure& failure) {
  if (!std::isfinite(thickness)) return false;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopTools_ListOfShape openings;
  std::vector<bool> opened(static_cast<std::size_t>(faces.Extent()), false);
  for (const std::int32_t index : positions) {
    if (index < 0 || index >= faces.Extent()) return false;
    openings.Append(faces(index + 1));
    opened[static_cast<std::size_t>(index)] = true;
  }
  // A wall grown past the axis or centre of its face comes back from the builder as a wrong body.
  for (int f = 1; f <= faces.Extent(); ++f) {
    if (opened[static_cast<std::size_t>(f - 1)]) continue;
    if (offset_reaches_axis(TopoDS::Face(faces(f)), -thickness, -thickness)) failure.faces.push_back(f - 1);
  }
  if (!failure.faces.empty()) {
    failure.cause = ShellCause::Curvature;
    return false;
  }
  const Input input{shape, std::abs(signed_volume(shape)), BRepCheck_Analyzer(shape, true, true).IsValid()};
  const std::unique_ptr<BRepOffsetAPI_MakeThickSolid> thick = first_shell(input, openings, thickness);
  if (!thick) {
    failure = diagnose(input, faces, opened, openings, thickness);
    return false;
  }
  result = thick->Shape();
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Shape& face = faces(i);
    for (const TopoDS_Shape& s : thick->Generated(face)) {
      set_face_origin(history, result_faces.FindIndex(s), kGeneratedOrigin, i - 1);
    }
    for (const TopoDS_Shape& s : thick->Modified(face)) set_face_origin(history, result_faces.FindIndex(s), 0, i - 1);
    set_face_origin(history, result_faces.FindIndex(face), 0, i - 1);
  }
  return true;
}

}  // namespace

Shape make_shell(const Shape& shape, std::span<const std::int32_t> faces, double thickness, FaceHistory& history,
                 bool& done, ShellFailure& failure) noexcept {
  done = false;
  failure = {};
  if (!shape) return nullptr;
  Shape out;
  kernel_guard([&] {
    TopoDS_Shape result;
    if (shell_unguarded(shape->shape, faces, thickness, history, result, failure)) {
      out = make_shape(result);
      done = true;
    }
  });
  return out;
}

}  // namespace vx::kernel::model
