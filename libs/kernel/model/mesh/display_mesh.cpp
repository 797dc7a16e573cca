#include "kernel/model/mesh/display_mesh_kernel.hpp"

#include "kernel/model/mesh/mesh_refiner_kernel.hpp"
#include "kernel/model/measure/smoothness_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/mesh/remesh_kernel.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <Geom_Plane.hxx>

#include <atomic>
#include <system_error>
#include <thread>
#include <mutex>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx::kernel::model {
namespace {

// Whether the face lies on a plane; the plain surface is answered without building an adaptor.
bool on_plane(const TopoDS_Face& face) {
  TopLoc_Location location;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
  if (!surface.IsNull() && surface->DynamicType() == STANDARD_TYPE(Geom_Plane)) return true;
  return BRepAdaptor_Surface(face, false).GetType() == GeomAbs_Plane;
}

// Nodes, normals and triangles of the face's stored triangulation; empty when it has none.
Handle(Poly_Triangulation) extract_triangles(const TopoDS_Face& face, FaceMeshRecord& record,
                                             TopLoc_Location& location) {
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
  if (tri.IsNull()) return tri;
  const gp_Trsf trsf = location.Transformation();
  const bool moved = !location.IsIdentity();
  const bool forward = face.Orientation() == TopAbs_FORWARD;
  const int nodes = tri->NbNodes();
  const auto put = [](float* to, const gp_XYZ& xyz) {
    to[0] = static_cast<float>(xyz.X());
    to[1] = static_cast<float>(xyz.Y());
    to[2] = static_cast<float>(xyz.Z());
  };
  record.positions.resize(3 * static_cast<std::size_t>(nodes));
  record.normals.resize(3 * static_cast<std::size_t>(nodes));
  float* position = record.positions.data();
  for (int i = 1; i <= nodes; ++i, position += 3) {
    gp_Pnt p = tri->Node(i);
    if (moved) p.Transform(trsf);
    put(position, p.XYZ());
  }
  float* normal = record.normals.data();
  if (tri->HasNormals()) {
    for (int i = 1; i <= nodes; ++i, normal += 3) {
      gp_Dir n = tri->Normal(i);
      if (moved) n.Transform(trsf);
      if (!forward) n.Reverse();
      put(normal, n.XYZ());
    }
  } else {
    for (int i = 1; i <= nodes; ++i, normal += 3) put(normal, gp_XYZ(0.0, 0.0, 1.0));
  }
  const int triangles = tri->NbTriangles();
  record.triangles.resize(3 * static_cast<std::size_t>(triangles));
  std::int32_t* corner = record.triangles.data();
  for (int t = 1; t <= triangles; ++t, corner += 3) {
    int a = 0, b = 0, c = 0;
    tri->Triangle(t).Get(a, b, c);
    if (!forward) std::swap(a, c);
    corner[0] = a - 1;
    corner[1] = b - 1;
    corner[2] = c - 1;
  }
  if (!on_plane(face)) adjacency_quads(record);
  return tri;
}

// Edges of the face worth drawing, as polygon segments; `draw` decides for each edge of the map.
template <class Draw>
void extract_edges(const TopoDS_Face& face, const Handle(Poly_Triangulation)& tri,
                   const TopLoc_Location& location, FaceMeshRecord& record,
                   const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, Draw&& draw) {
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    // Which face draws the edge is the cheapest question, asked first; the seam and smoothness tests only
    // run for the face that draws it.
    const int index = edge_faces.FindIndex(edge);
    if (index != 0 && !draw(edge_faces(index))) continue;
    if (BRep_Tool::IsClosed(edge, face)) continue;
    if (index != 0 && is_smooth_edge(edge, edge_faces(index))) continue;
    const Handle(Poly_PolygonOnTriangulation)& polygon = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
    if (polygon.IsNull()) continue;
    const TColStd_Array1OfInteger& nodes = polygon->Nodes();
    for (int k = nodes.Lower(); k < nodes.Upper(); ++k) {
      record.segments.push_back(nodes(k) - 1);
      record.segments.push_back(nodes(k + 1) - 1);
    }
  }
}

void compute_normals(const TopoDS_Face& face) {
  kernel_guard([&] {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    // OCCT 7.6 has no BRepLib_ToolTriangulatedShape; its presentation tool does the same work.
    if (!tri.IsNull()) StdPrs_ToolTriangulatedShape::ComputeNormals(face, tri);
  });
}

// Normals, extraction and the edge check in one parallel pass, so that it waits once for its slowest
// worker. A face placed more than once shares one triangulation: an item takes a distinct face, computes
// its normals once, then checks and extracts every placement of it. `fits(face)` is false when an edge
// of the face needs mending: the pass then returns false with `buffers` untouched.
template <class Extract, class Fits>
bool assemble(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
              MeshBuffers& buffers, Extract&& extract, Fits&& fits) {
  TopTools_IndexedMapOfShape distinct;
  std::vector<std::int32_t> owner(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i) owner[i] = distinct.Add(faces[i].Located(TopLoc_Location())) - 1;
  const std::int32_t count = distinct.Extent();
  std::vector<std::int32_t> start(static_cast<std::size_t>(count) + 1, 0), placed(faces.size());
  for (const std::int32_t d : owner) ++start[d + 1];
  for (std::int32_t d = 0; d < count; ++d) start[d + 1] += start[d];
  {
    std::vector<std::int32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < faces.size(); ++i) placed[next[owner[i]]++] = static_cast<std::int32_t>(i);
  }
  std::vector<FaceMeshRecord> records(faces.size());
  std::atomic<bool> broken{false};
  auto item = [&](std::int32_t d) {
    compute_normals(TopoDS::Face(distinct(d + 1)));
    for (std::int32_t k = start[d]; k < start[d + 1]; ++k) {
      const std::int32_t i = placed[k];
      if (!broken.load(std::memory_order_relaxed) && !fits(faces[i])) broken.store(true, std::memory_order_relaxed);
      if (!kernel_guard([&] { extract(faces[i], records[i]); })) records[i] = FaceMeshRecord{};
    }
  };
  if (!parallel_for(0, count, item, 16, kShortSerialStart)) Standard_Failure::Raise("worker start failed");
  if (broken.load()) return false;

  std::size_t positions = 0, triangles = 0, segments = 0, quads = 0;
  for (const FaceMeshRecord& r : records) {
    positions += r.positions.size();
    triangles += r.triangles.size();
    segments += r.segments.size();
    quads += r.quads.size();
  }
  buffers.positions.reserve(buffers.positions.size() + positions);
  buffers.normals.reserve(buffers.normals.size() + positions);
  buffers.triangles.reserve(buffers.triangles.size() + triangles);
  buffers.triangle_faces.reserve(buffers.triangle_faces.size() + triangles / 3);
  buffers.edge_segments.reserve(buffers.edge_segments.size() + segments);
  buffers.adjacency_quads.reserve(buffers.adjacency_quads.size() + quads);
  buffers.face_counts.reserve(buffers.face_counts.size() + 4 * records.size());

  auto append_shifted = [](std::vector<std::int32_t>& out, const std::vector<std::int32_t>& in, std::int32_t base) {
    const std::size_t at = out.size();
    out.resize(at + in.size());
    std::int32_t* to = out.data() + at;
    for (std::size_t k = 0; k < in.size(); ++k) to[k] = in[k] + base;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FaceMeshRecord& r = records[i];
    const auto base = static_cast<std::int32_t>(buffers.positions.size() / 3);
    buffers.positions.insert(buffers.positions.end(), r.positions.begin(), r.positions.end());
    buffers.normals.insert(buffers.normals.end(), r.normals.begin(), r.normals.end());
    append_shifted(buffers.triangles, r.triangles, base);
    buffers.triangle_faces.insert(buffers.triangle_faces.end(), r.triangles.size() / 3, numbers[i]);
    append_shifted(buffers.edge_segments, r.segments, base);
    append_shifted(buffers.adjacency_quads, r.quads, base);
    buffers.face_counts.insert(buffers.face_counts.end(),
                               {static_cast<std::int32_t>(r.positions.size() / 3),
                                static_cast<std::int32_t>(r.triangles.size() / 3),
                                static_cast<std::int32_t>(r.segments.size() / 2),
                                static_cast<std::int32_t>(r.quads.size() / 4)});
  }
  return true;
}

// Whether the polygons of the edges this face checks match on all their faces: each edge is checked by
// the first face the map gives it, so that the pass looks at every edge once.
bool edges_fit(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  bool fit = true;
  const bool read = kernel_guard([&] {
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More() && fit; it.Next()) {
      const int index = edge_faces.FindIndex(it.Current());
      if (index == 0) continue;
      const TopTools_ListOfShape& ancestors = edge_faces(index);
      if (ancestors.First().IsSame(face)) fit = edge_polygons_match(TopoDS::Edge(edge_faces.FindKey(index)), ancestors);
    }
  });
  return read && fit;
}

void mesh_single_face(const TopoDS_Face& face, double deflection) {
  BRepMesh_IncrementalMesh mesher(face, deflection, false, 0.5, false);
}

}  // namespace

std::shared_mutex& triangulation_mutex() {
  static std::shared_mutex mutex;
  return mutex;
}

namespace {
std::atomic<std::uint64_t> triangulation_writes{0};
}  // namespace

std::unique_lock<std::shared_mutex> lock_triangulations_for_writing() {
  std::unique_lock lock(triangulation_mutex());
  triangulation_writes.fetch_add(1, std::memory_order_relaxed);
  return lock;
}

std::uint64_t triangulation_epoch() { return triangulation_writes.load(std::memory_order_relaxed); }

bool has_triangles(const TopoDS_Face& face) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation)& tri = BRep_Tool::Triangulation(face, location);
  return !tri.IsNull() && tri->NbTriangles() > 0;
}

// Each undirected edge is looked up in an open-addressed table of the half-edges still waiting for their
// partner: a partner found is taken out (its slot marked, so that later probes go past it), which lets a
// third triangle on the edge start anew. No half-edge is inserted twice, so a table of twice the half-edges
// never fills past half and needs no growth.
void adjacency_quads(FaceMeshRecord& record) {
  // The edge's two vertices are the key; of the waiting half-edge only its start and opposite vertex are kept.
  struct Slot {
    std::uint64_t key;
    std::int32_t from, opposite;
  };
  // An edge's key puts the larger end (as unsigned) high, so no key has a high half below its low one:
  // these two do not collide with any pair of vertex numbers, whatever their sign.
  constexpr std::uint64_t kEmpty = 1, kTaken = 2;
  const std::vector<std::int32_t>& t = record.triangles;
  const std::size_t halves = t.size() / 3 * 3;
  if (halves == 0) return;
  int bits = 1;
  while ((std::size_t{1} << bits) < 2 * halves) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<Slot> slots(mask + 1, Slot{kEmpty, 0, 0});
  // At most one quad for every two half-edges; the list is cut to what was found at the end.
  const std::size_t first = record.quads.size();
  record.quads.resize(first + 2 * halves);
  std::int32_t* out = record.quads.data() + first;
  const auto key = [](std::int32_t a, std::int32_t b) {
    const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    const std::uint32_t hi = std::max(ua, ub), lo = std::min(ua, ub);
    return (std::uint64_t{hi} << 32) | lo;
  };
  const auto pair_or_wait = [&](std::int32_t from, std::int32_t to, std::int32_t opposite) {
    const std::uint64_t k = key(from, to);
    std::size_t at = static_cast<std::size_t>((k * 0x9e3779b97f4a7c15ull) >> (64 - bits));
    Slot* free_slot = nullptr;
    for (;; at = (at + 1) & mask) {
      Slot& s = slots[at];
      if (s.key == kEmpty) break;
      if (s.key == kTaken) {
        if (free_slot == nullptr) free_slot = &s;
        continue;
      }
      if (s.key != k) continue;
      // Same key: the waiting half-edge runs the other way exactly when it starts where this one ends.
      if (s.from == to) {
        out[0] = to;
        out[1] = from;
        out[2] = s.opposite;
        out[3] = opposite;
        out += 4;
      }
      s.key = kTaken;
      return;
    }
    *(free_slot != nullptr ? free_slot : &slots[at]) = Slot{k, from, opposite};
  };
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const std::int32_t p = t[i], q = t[i + 1], r = t[i + 2];
    pair_or_wait(p, q, r);
    pair_or_wait(q, r, p);
    pair_or_wait(r, p, q);
  }
  record.quads.resize(static_cast<std::size_t>(out - record.quads.data()));
}

TopoDS_Shape shape_to_mesh(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces,
                           double deflection) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  TopTools_MapOfShape added;
  std::size_t needing = 0;
  for (const TopoDS_Face& face : faces) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& tri = BRep_Tool::Triangulation(face, location);
    if (!tri.IsNull() && tri->NbTriangles() > 0 && tri->Deflection() <= 1.1 * deflection) continue;
    ++needing;
    if (added.Add(face)) builder.Add(compound, face);
  }
  if (2 * needing > faces.size()) return shape;
  return compound;
}

void complete_face_meshes(std::vector<TopoDS_Face>& faces, double deflection) {
  for (TopoDS_Face& face : faces) {
    kernel_guard([&] {
      if (has_triangles(face)) return;
      mesh_single_face(face, deflection);
      if (has_triangles(face)) return;
      BRepBuilderAPI_Copy copy(face, true, false);
      ShapeFix_Face fix(TopoDS::Face(copy.Shape()));
      fix.SetPrecision(1e-7);
      fix.Perform();
      const TopoDS_Face repaired = fix.Face();
      ShapeFix_Edge edge_fix;
      for (TopExp_Explorer it(repaired, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        edge_fix.FixAddPCurve(edge, repaired, false, 0.0);
        edge_fix.FixSameParameter(edge, 0.0);
      }
      mesh_single_face(repaired, deflection);
      if (has_triangles(repaired))
        face = TopoDS::Face(repaired.Oriented(face.Orientation()));
    });
  }
}

void extract_face_mesh(const TopoDS_Face& face, FaceMeshRecord& record,
                       const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation) tri = extract_triangles(face, record, location);
  if (tri.IsNull()) return;
  extract_edges(face, tri, location, record, edge_faces,
                [&](const TopTools_ListOfShape& ancestors) { return ancestors.First().IsSame(face); });
}

void extract_refiner_face_mesh(const TopoDS_Face& face, FaceMeshRecord& record,
                               const VextrelRefiner& refiner, const std::vector<std::uint8_t>& selected) {
  TopLoc_Location location;
  const Handle(Poly_Triangulation) tri = extract_triangles(face, record, location);
  if (tri.IsNull()) return;
  extract_edges(face, tri, location, record, refiner.edge_faces, [&](const TopTools_ListOfShape& ancestors) {
    for (const TopoDS_Shape& ancestor : ancestors) {
      const int* number = refiner.face_numbers.Seek(ancestor);
      if (number != nullptr && *number >= 0 && static_cast<std::size_t>(*number) < selected.size() &&
          selected[*number] != 0)
        return ancestor.IsSame(face);
    }
    return true;
  });
}

void assemble_mesh_buffers(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
                           const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, MeshBuffers& buffers) {
  assemble(
      faces, numbers, buffers,
      [&](const TopoDS_Face& face, FaceMeshRecord& record) { extract_face_mesh(face, record, edge_faces); },
      [](const TopoDS_Face&) { return true; });
}

namespace {

// assemble_mesh_buffers with the edge check; false, with `buffers` untouched, when an edge needs mending.
bool assemble_checked_mesh_buffers(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
                                   const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, MeshBuffers& buffers) {
  return assemble(
      faces, numbers, buffers,
      [&](const TopoDS_Face& face, FaceMeshRecord& record) { extract_face_mesh(face, record, edge_faces); },
      [&](const TopoDS_Face& face) { return edges_fit(face, edge_faces); });
}

}  // namespace

void assemble_mesh_buffers(const std::vector<TopoDS_Face>& faces, const std::vector<std::int32_t>& numbers,
                           const VextrelRefiner& refiner, const std::vector<std::uint8_t>& selected,
                           MeshBuffers& buffers) {
  assemble(
      faces, numbers, buffers,
      [&](const TopoDS_Face& face, FaceMeshRecord& record) { extract_refiner_face_mesh(face, record, refiner, selected); },
      [](const TopoDS_Face&) { return true; });
}

MeshBuffersPtr triangulate_for_display(const TopoDS_Shape& shape, double deflection, bool& ok) {
  ok = false;
  auto buffers = std::make_unique<MeshBuffers>();
  // A kernel fault jumps back to the guard past every frame in between: the lists, the edge map and the
  // thread that fills it live out here, so the thread is joined before what it writes goes, whatever
  // the kernel did.
  std::vector<TopoDS_Face> faces;
  std::vector<std::int32_t> numbers;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  bool mapped = false;
  std::jthread mapper;
  // Triangulations are written onto faces that other shapes and jobs share.
  const bool done = kernel_guard_holding([] { return lock_triangulations_for_writing(); }, [&] {
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
      numbers.push_back(static_cast<std::int32_t>(faces.size()));
      faces.push_back(TopoDS::Face(it.Current()));
    }
    // The edge-to-face map is built beside the sorting and meshing of the faces, which only read the
    // topology it walks; it is waited for where it is first needed.
    const auto map_edges = [&] {
      mapped = kernel_guard([&] { TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces); });
    };
    try {
      mapper = std::jthread([&] {
        prepare_kernel_thread();
        map_edges();
      });
    } catch (const std::system_error&) {
      map_edges();
    }
    const auto edge_map = [&]() -> const TopTools_IndexedDataMapOfShapeListOfShape& {
      if (mapper.joinable()) mapper.join();
      if (!mapped) Standard_Failure::Raise("edge map failed");
      return edge_faces;
    };
    bool meshed = mesh_needing_faces(shape, faces, edge_map, deflection);
    edge_map();
    // Usually every face is meshed and every edge matches: the edges are then checked in the pass that
    // extracts the faces, and mended (the pass run again) only when one does not.
    const bool all_meshed = meshed && std::all_of(faces.begin(), faces.end(), [](const TopoDS_Face& f) { return has_triangles(f); });
    if (all_meshed && assemble_checked_mesh_buffers(faces, numbers, edge_faces, *buffers)) return;
    const TopoDS_Shape source = mend_broken_edges(shape, edge_faces, deflection, meshed);
    if (!meshed) Standard_Failure::Raise("mesher not done");
    if (!source.IsSame(shape)) {
      // A copy meshed on its own: same faces in the same order, but its own triangulations and edges.
      faces.clear();
      for (TopExp_Explorer it(source, TopAbs_FACE); it.More(); it.Next()) faces.push_back(TopoDS::Face(it.Current()));
      edge_faces.Clear();
      TopExp::MapShapesAndAncestors(source, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    }
    complete_face_meshes(faces, deflection);
    assemble_mesh_buffers(faces, numbers, edge_faces, *buffers);
  });
  if (!done) *buffers = MeshBuffers{};
  ok = done;
  return buffers;
}

MeshBuffersPtr triangulate_for_display(const Shape& shape, double deflection, bool& ok) {
  return triangulate_for_display(shape_of(shape), deflection, ok);
}

}  // namespace vx::kernel::model
