#include "kernel/model/mesh/topology_export_kernel.hpp"

#include "kernel/model/base/exit_release.hpp"
#include "kernel/model/base/face_cache_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/measure/face_integrals_kernel.hpp"
#include "kernel/model/mesh/display_mesh_kernel.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Sinert.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vx::kernel::model {
namespace {

// Where a face record holds its normal, after the kind and the point: the only values that differ
// between the two orientations of one face.
constexpr std::size_t kFaceNormalAt = 4;

void append_axis(std::vector<double>& out, const gp_Ax3& axis, double radius) {
  out.push_back(1.0);
  append_xyz(out, axis.Location().XYZ());
  append_xyz(out, axis.Direction().XYZ());
  out.push_back(radius);
}

// The shape's edges, each once (both orientations of one placement are one edge), in the order the
// kernel's ancestor map of edges by faces lists them: face by face in face order, each face's edges as it
// holds them, then the edges outside every face. With each edge, the numbers of the first two distinct
// faces holding it (-1 when none). Built without the ancestor lists, which cost a node per edge and face.
struct ShapeEdges {
  std::vector<TopoDS_Edge> edges;
  std::vector<int> faces;  // two per edge

  int size() const { return static_cast<int>(edges.size()); }
};

ShapeEdges shape_edges(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& face_map) {
  ShapeEdges out;
  // Per edge data, the first edge of it met; later placements of the same data chain through `next`.
  std::unordered_map<const TopoDS_TShape*, int> first_of;
  std::vector<int> next;
  const auto add = [&](const TopoDS_Edge& edge, int face) {
    const auto found = first_of.try_emplace(edge.TShape().get(), out.size());
    bool inserted = found.second;
    int at = found.first->second;
    if (!inserted) {
      while (!out.edges[static_cast<std::size_t>(at)].Location().IsEqual(edge.Location()) &&
             next[static_cast<std::size_t>(at)] >= 0) {
        at = next[static_cast<std::size_t>(at)];
      }
      if (!out.edges[static_cast<std::size_t>(at)].Location().IsEqual(edge.Location())) {
        next[static_cast<std::size_t>(at)] = out.size();
        inserted = true;
        at = out.size();
      }
    }
    if (inserted) {
      out.edges.push_back(edge);
      out.faces.push_back(-1);
      out.faces.push_back(-1);
      next.push_back(-1);
    }
    if (face < 0) return;
    int& a = out.faces[2 * static_cast<std::size_t>(at)];
    int& b = out.faces[2 * static_cast<std::size_t>(at) + 1];
    if (a < 0) a = face;
    else if (b < 0 && face != a) b = face;
  };
  first_of.reserve(static_cast<std::size_t>(face_map.Extent()) * 4);
  // One explorer for all the faces: each new one allocates its stack.
  TopExp_Explorer ex;
  for (int f = 1; f <= face_map.Extent(); ++f) {
    for (ex.Init(face_map(f), TopAbs_EDGE); ex.More(); ex.Next()) add(TopoDS::Edge(ex.Current()), f - 1);
  }
  for (ex.Init(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) add(TopoDS::Edge(ex.Current()), -1);
  return out;
}

// What an edge record is computed from: the edge's 3D curve with its location and range, and the curve's
// points at both ends. The handle is held, so that no other curve can take its address while the entry
// lives; the end points catch a curve changed in place.
struct EdgeSource {
  Handle(Geom_Curve) curve;
  TopLoc_Location location;
  double first = 0, last = 0;
  gp_Pnt start, end;

  bool same(const EdgeSource& o) const {
    return curve == o.curve && location.IsEqual(o.location) && first == o.first && last == o.last &&
           start.X() == o.start.X() && start.Y() == o.start.Y() && start.Z() == o.start.Z() && end.X() == o.end.X() &&
           end.Y() == o.end.Y() && end.Z() == o.end.Z();
  }
};

// None for a degenerated edge or one without a 3D curve: those records are computed every time.
std::optional<EdgeSource> edge_source(const TopoDS_Edge& edge) {
  if (BRep_Tool::Degenerated(edge)) return std::nullopt;
  EdgeSource s;
  s.curve = BRep_Tool::Curve(edge, s.location, s.first, s.last);
  if (s.curve.IsNull()) return std::nullopt;
  s.start = s.curve->Value(s.first);
  s.end = s.curve->Value(s.last);
  return s;
}

// The process-wide cache of edge records (face numbers aside), keyed by the edge's kernel data, for
// edges that a later export meets again: the faces and edges a modelling step leaves alone keep theirs.
struct EdgeCacheEntry {
  TopoDS_Shape edge;  // holds a reference to the edge data, which keeps the key alive
  EdgeSource source;
  std::shared_ptr<const std::vector<double>> record;
};

struct EdgeCache {
  std::mutex mutex;
  // Per key at most 4 placements, oldest first.
  std::unordered_map<const TopoDS_TShape*, std::vector<EdgeCacheEntry>> entries;
  std::size_t size_after_prune = 0;
};

constexpr std::size_t kEdgeCacheKeyLimit = 200000;
constexpr std::size_t kEdgeCachePlacements = 4;
constexpr std::size_t kEdgeCachePruneStart = 256;  // low for the reason the face cache's is

EdgeCache& edge_cache() {
  // Never destroyed: worker jobs may still reach it while the process ends.
  static EdgeCache* cache = (empty_at_exit<edge_cache>(), new EdgeCache());
  return *cache;
}

// An edge record does not depend on the edge's orientation (its curve, range and samples are the data's
// own), so both orientations of one placement share it: a cut meets the tool's edges reversed.
bool same_edge_placement(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  return a.TShape() == b.TShape() && a.Location().IsEqual(b.Location());
}

// With the cache's mutex held. Keys whose edges no shape outside the cache uses are dropped once the
// cache has doubled since the last pass, so that a pass costs little per export.
void remember_edge_records(EdgeCache& cache, const ShapeEdges& edge_map,
                           const std::vector<std::optional<EdgeSource>>& sources,
                           const std::vector<std::shared_ptr<const std::vector<double>>>& computed) {
  auto& map = cache.entries;
  if (map.size() >= kEdgeCachePruneStart && map.size() >= 2 * cache.size_after_prune) {
    for (auto it = map.begin(); it != map.end();) {
      const auto& list = it->second;
      const bool unused = list.empty() || static_cast<long>(list.size()) >= list.front().edge.TShape()->GetRefCount();
      it = unused ? map.erase(it) : std::next(it);
    }
    cache.size_after_prune = map.size();
  }
  for (std::size_t i = 0; i < computed.size(); ++i) {
    if (!computed[i] || !sources[i]) continue;
    const TopoDS_Shape& edge = edge_map.edges[i];
    const TopoDS_TShape* key = edge.TShape().get();
    if (map.size() > kEdgeCacheKeyLimit && !map.contains(key)) {
      map.clear();
      cache.size_after_prune = 0;
    }
    std::vector<EdgeCacheEntry>& list = map[key];
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const EdgeCacheEntry& e) { return same_edge_placement(e.edge, edge); });
    if (same != list.end()) list.erase(same);
    if (list.size() >= kEdgeCachePlacements) list.erase(list.begin());
    list.push_back(EdgeCacheEntry{edge, *sources[i], computed[i]});
  }
}

// E, then the E edge records, faces numbered as in `face_map`. A record cached for the same edge data,
// placement and curve is reused, with this shape's face numbers.
// Per edge: the record cached for its key with what that came from (the item checks it against the
// edge's own), the record computed when there is none or it is stale, and the two face numbers. Held by
// the caller outside its guard, as a kernel fault jumps back to the guard past every frame in between.
struct EdgeRecordLists {
  ShapeEdges edge_map;
  std::vector<std::shared_ptr<const std::vector<double>>> cached, computed;
  std::vector<EdgeSource> cached_sources;
  std::vector<std::optional<EdgeSource>> sources;
  std::vector<int> faces;
  std::vector<std::uint8_t> edge_failed;
};

void append_edge_records(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& face_map,
                         EdgeRecordLists& lists, std::vector<double>& out) {
  lists.edge_map = shape_edges(shape, face_map);
  const ShapeEdges& edge_map = lists.edge_map;
  const int edge_count = edge_map.size();
  out.push_back(edge_count);
  const auto n = static_cast<std::size_t>(edge_count);
  auto& cached = lists.cached;
  auto& computed = lists.computed;
  auto& cached_sources = lists.cached_sources;
  auto& sources = lists.sources;
  auto& faces = lists.faces;
  cached.assign(n, nullptr);
  computed.assign(n, nullptr);
  cached_sources.assign(n, EdgeSource{});
  sources.assign(n, std::nullopt);
  faces.assign(2 * n, -1);
  EdgeCache& cache = edge_cache();
  {
    const std::lock_guard lock(cache.mutex);
    for (std::size_t i = 0; i < n; ++i) {
      const TopoDS_Shape& edge = edge_map.edges[i];
      const auto it = cache.entries.find(edge.TShape().get());
      if (it == cache.entries.end()) continue;
      for (const EdgeCacheEntry& entry : it->second) {
        if (!same_edge_placement(entry.edge, edge)) continue;
        cached[i] = entry.record;
        cached_sources[i] = entry.source;
        break;
      }
    }
  }
  auto& edge_failed = lists.edge_failed;
  edge_failed.assign(n, 0);
  auto edge_record_item = [&](std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    const bool done = kernel_guard([&] {
      const TopoDS_Edge& edge = edge_map.edges[i];
      faces[2 * i] = edge_map.faces[2 * i];
      faces[2 * i + 1] = edge_map.faces[2 * i + 1];
      sources[i] = edge_source(edge);
      if (cached[i] && sources[i] && sources[i]->same(cached_sources[i])) return;
      cached[i].reset();
      auto record = std::make_shared<std::vector<double>>();
      write_edge_record(edge, faces[2 * i], faces[2 * i + 1], *record);
      computed[i] = std::move(record);
    });
    if (!done) edge_failed[i] = 1;
  };
  if (!parallel_for(0, edge_count, edge_record_item, 16)) Standard_Failure::Raise("worker start failed");
  for (std::size_t i = 0; i < n; ++i)
    if (edge_failed[i]) Standard_Failure::Raise("edge record failed");
  {
    const std::lock_guard lock(cache.mutex);
    remember_edge_records(cache, edge_map, sources, computed);
  }
  std::size_t values = 0;
  for (std::size_t i = 0; i < n; ++i) values += computed[i] ? computed[i]->size() : cached[i]->size();
  // Room for the edges and the faces' solid numbers that follow them.
  out.reserve(out.size() + values + static_cast<std::size_t>(face_map.Extent()));
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = out.size();
    if (computed[i]) {
      out.insert(out.end(), computed[i]->begin(), computed[i]->end());
    } else {
      // Both face numbers follow the kind, the mid point and the length, in every record.
      out.insert(out.end(), cached[i]->begin(), cached[i]->end());
      out[at + 5] = faces[2 * i];
      out[at + 6] = faces[2 * i + 1];
    }
  }
}

}  // namespace

namespace {

// Where the kernel's surface measure integrates about: the mean of the face's vertex points, each counted
// as often as the explorer meets it; without vertices, the first node of its triangulation or the origin.
gp_Pnt integration_point(const TopoDS_Face& face) {
  gp_XYZ sum(0, 0, 0);
  int count = 0;
  for (TopExp_Explorer ex(face, TopAbs_VERTEX); ex.More(); ex.Next(), ++count)
    sum += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  if (count > 0) {
    sum /= count;
    return gp_Pnt(sum);
  }
  TopLoc_Location location;
  const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
  if (!mesh.IsNull() && mesh->NbNodes() > 0) {
    gp_XYZ node = mesh->Node(1).XYZ();
    if (!location.IsIdentity()) location.Transformation().Transforms(node);
    return gp_Pnt(node);
  }
  return gp_Pnt(0, 0, 0);
}

}  // namespace

void write_face_record(const TopoDS_Face& face, std::vector<double>& record) {
  // One restricted surface serves the mid point and the area integrals: its parameter bounds cost a pass
  // over every edge's curve on the face, which the kernel's surface measure would make a second time.
  // The steps are those of BRepGProp::SurfaceProperties for one face, so the values are the same bits.
  BRepGProp_Face restricted(face);
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  restricted.Bounds(umin, umax, vmin, vmax);
  gp_Pnt p;
  gp_Vec n;
  // The surface normal, turned for a reversed face.
  restricted.Normal((umin + umax) / 2.0, (vmin + vmax) / 2.0, p, n);
  if (n.Magnitude() > 1e-12) n.Normalize();

  gp_Pnt origin(0, 0, 0);
  origin.Transform(face.Location());
  GProp_GProps props(origin);
  if (needs_bounded_integration(face)) {
    // As the face-wise measure takes them, so that the records' areas add up to its area.
    props = bounded_face_integrals(face).area;
  } else {
    BRepGProp_Sinert integrals;
    integrals.SetLocation(integration_point(face));
    if (face.NbChildren() == 0) {
      integrals.Perform(restricted);
    } else {
      BRepGProp_Domain domain(face);
      integrals.Perform(restricted, domain);
    }
    props.Add(integrals);
  }

  // The kind and the axis do not depend on the parameter bounds.
  const BRepAdaptor_Surface surface(face, false);
  const GeomAbs_SurfaceType kind = surface.GetType();
  record.push_back(static_cast<double>(kind));
  append_xyz(record, p.XYZ());
  append_xyz(record, n.XYZ());
  record.push_back(props.Mass());
  append_xyz(record, props.CentreOfMass().XYZ());
  switch (kind) {
    case GeomAbs_Cylinder: {
      const gp_Cylinder s = surface.Cylinder();
      append_axis(record, s.Position(), s.Radius());
      break;
    }
    case GeomAbs_Cone: {
      const gp_Cone s = surface.Cone();
      append_axis(record, s.Position(), s.RefRadius());
      break;
    }
    case GeomAbs_Sphere: {
      const gp_Sphere s = surface.Sphere();
      append_axis(record, s.Position(), s.Radius());
      break;
    }
    case GeomAbs_Torus: {
      const gp_Torus s = surface.Torus();
      append_axis(record, s.Position(), s.MajorRadius());
      break;
    }
    default: record.push_back(0.0);
  }
}

void write_edge_record(const TopoDS_Edge& edge, int face_a, int face_b, std::vector<double>& out) {
  if (BRep_Tool::Degenerated(edge)) {
    out.insert(out.end(), {-1.0, 0.0, 0.0, 0.0, 0.0, double(face_a), double(face_b), 0.0, 0.0});
    return;
  }
  BRepAdaptor_Curve curve(edge);
  const double first = curve.FirstParameter();
  const double last = curve.LastParameter();
  const GeomAbs_CurveType kind = curve.GetType();
  out.push_back(static_cast<double>(kind));
  append_xyz(out, curve.Value((first + last) / 2.0).XYZ());
  out.push_back(GCPnts_AbscissaPoint::Length(curve));
  out.push_back(face_a);
  out.push_back(face_b);
  if (kind == GeomAbs_Circle) {
    const gp_Circ circle = curve.Circle();
    out.push_back(1.0);
    append_xyz(out, circle.Location().XYZ());
    append_xyz(out, circle.Axis().Direction().XYZ());
    out.push_back(circle.Radius());
  } else {
    out.push_back(0.0);
  }
  const int n = kind == GeomAbs_Line ? 2 : 33;
  out.push_back(n);
  for (int i = 0; i < n; ++i) append_xyz(out, curve.Value(first + i * (last - first) / (n - 1)).XYZ());
}

bool export_topology(const TopoDS_Shape& shape, std::vector<double>& out) {
  out.clear();
  // A kernel fault jumps back to the guard past every frame in between: the lists live out here.
  std::vector<double> cached_records;
  std::vector<std::size_t> cached_at;
  std::vector<std::vector<double>> face_records;
  std::vector<std::uint8_t> face_cached, face_computed, face_failed;
  std::vector<double> solid_of_face;
  EdgeRecordLists edge_lists;
  const bool ok = kernel_guard([&] {
    TopTools_IndexedMapOfShape face_map;
    TopExp::MapShapes(shape, TopAbs_FACE, face_map);
    const int face_count = face_map.Extent();
    out.push_back(face_count);

    // Records found in the cache are copied into one list, in face order, rather than one vector each:
    // after a boolean nearly every face has its record there. Only the others get their own.
    const auto faces = static_cast<std::size_t>(face_count);
    cached_at.assign(faces + 1, 0);
    face_records.resize(faces);
    face_cached.assign(faces, 0);
    face_computed.assign(faces, 0);
    face_failed.assign(faces, 0);
    {
      const std::lock_guard lock(face_cache().mutex);
      for (int i = 0; i < face_count; ++i) {
        cached_at[i] = cached_records.size();
        const TopoDS_Face& face = TopoDS::Face(face_map(i + 1));
        const FaceCacheEntry* entry = find_cached_face(face);
        if (entry != nullptr && !entry->export_values.empty()) {
          if (cached_records.empty()) cached_records.reserve(static_cast<std::size_t>(face_count) * 13);
          cached_records.insert(cached_records.end(), entry->export_values.begin(), entry->export_values.end());
          face_cached[i] = 1;
          continue;
        }
        const FaceCacheEntry* opposite = find_cached_opposite_face(face);
        if (opposite == nullptr || opposite->export_values.size() < kFaceNormalAt + 3) continue;
        face_records[i] = opposite->export_values;
        for (std::size_t k = kFaceNormalAt; k < kFaceNormalAt + 3; ++k) face_records[i][k] = -face_records[i][k];
        face_computed[i] = 1;
      }
      cached_at[face_count] = cached_records.size();
    }

    auto face_record_item = [&](std::int32_t i) {
      if (face_cached[i] || !face_records[i].empty()) return;
      const bool done = kernel_guard([&] { write_face_record(TopoDS::Face(face_map(i + 1)), face_records[i]); });
      if (done) face_computed[i] = 1;
      else face_failed[i] = 1;
    };
    if (!parallel_for(0, face_count, face_record_item, 4)) Standard_Failure::Raise("worker start failed");
    for (int i = 0; i < face_count; ++i)
      if (face_failed[i]) Standard_Failure::Raise("face record failed");

    {
      const std::lock_guard lock(face_cache().mutex);
      prune_grown_face_cache();
      for (int i = 0; i < face_count; ++i)
        if (face_computed[i]) cached_face_entry(TopoDS::Face(face_map(i + 1))).export_values = face_records[i];
    }

    std::size_t face_values = cached_records.size();
    for (const auto& record : face_records) face_values += record.size();
    out.reserve(out.size() + face_values);
    for (int i = 0; i < face_count; ++i) {
      if (face_cached[i]) {
        out.insert(out.end(), cached_records.begin() + static_cast<std::ptrdiff_t>(cached_at[i]),
                   cached_records.begin() + static_cast<std::ptrdiff_t>(cached_at[i + 1]));
      } else {
        out.insert(out.end(), face_records[i].begin(), face_records[i].end());
      }
    }

    append_edge_records(shape, face_map, edge_lists, out);

    solid_of_face.assign(faces, -1.0);
    int solid_number = 0;
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next(), ++solid_number) {
      TopTools_IndexedMapOfShape solid_faces;
      TopExp::MapShapes(solids.Current(), TopAbs_FACE, solid_faces);
      for (int k = 1; k <= solid_faces.Extent(); ++k) {
        const int index = face_map.FindIndex(solid_faces(k)) - 1;
        if (index >= 0 && solid_of_face[index] < 0) solid_of_face[index] = solid_number;
      }
    }
    out.insert(out.end(), solid_of_face.begin(), solid_of_face.end());
  });
  if (!ok) out.clear();
  return ok;
}

bool export_edges(const Shape& shape, std::vector<double>& out) {
  bool ok = false;
  // Outside the guard, for the reason given with its type.
  EdgeRecordLists edge_lists;
  if (!read_shared_shape([&] {
        ok = kernel_guard([&] {
          const TopoDS_Shape& s = shape_of(shape);
          TopTools_IndexedMapOfShape face_map;
          TopExp::MapShapes(s, TopAbs_FACE, face_map);
          out.clear();
          append_edge_records(s, face_map, edge_lists, out);
        });
      })) {
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

bool export_topology(const Shape& shape, std::vector<double>& out) {
  bool ok = false;
  if (!read_shared_shape([&] { ok = export_topology(shape_of(shape), out); })) ok = false;
  if (!ok) out.clear();
  return ok;
}

}  // namespace vx::kernel::model
