#include "kernel/model/base/face_cache_kernel.hpp"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include "kernel/model/base/exit_release.hpp"

namespace vx::kernel::model {

namespace {

bool same_placement(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  return a.TShape() == b.TShape() && a.Location().IsEqual(b.Location()) && a.Orientation() == b.Orientation();
}

}  // namespace

bool FaceBoxSource::operator==(const FaceBoxSource& other) const {
  if (objects != other.objects || values != other.values || locations.size() != other.locations.size()) return false;
  for (std::size_t i = 0; i < locations.size(); ++i) {
    if (!locations[i].IsEqual(other.locations[i])) return false;
  }
  return true;
}

namespace {

// The surface, and per edge its data, placement and orientation with the curves it holds that the box
// is measured from: its 3D curve and those on the face's surface, each with its range, read in one pass
// over the edge's curve list. A curve on a plane that the edge does not hold is projected on demand, a new
// object every time: what it is made of is in the source already, and projecting it on every lookup would
// cost more than the box. `sink` takes each object, location and value in that order and may stop the
// walk by returning false.
template <class Sink>
bool walk_face_box_source(const TopoDS_Face& face, Sink& sink) {
  TopLoc_Location location;
  const opencascade::handle<Geom_Surface>& surface = BRep_Tool::Surface(face, location);
  if (!sink.object(surface) || !sink.location(location)) return false;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (!sink.object(edge.TShape()) || !sink.location(edge.Location()) ||
        !sink.value(static_cast<double>(edge.Orientation()))) {
      return false;
    }
    const TopLoc_Location on_face = location.Predivided(edge.Location());
    const auto* data = static_cast<const BRep_TEdge*>(edge.TShape().get());
    for (BRep_ListIteratorOfListOfCurveRepresentation c(data->Curves()); c.More(); c.Next()) {
      const opencascade::handle<BRep_CurveRepresentation>& curve = c.Value();
      const bool on_surface = curve->IsCurveOnSurface(surface, on_face);
      if (!on_surface && !curve->IsCurve3D()) continue;
      if (on_surface) {
        if (!sink.object(curve->PCurve())) return false;
        if (curve->IsCurveOnClosedSurface() && !sink.object(curve->PCurve2())) return false;
      } else if (!sink.object(curve->Curve3D())) {
        return false;
      }
      // Only a 3D curve or a curve on a surface gets here, and both kinds hold a range: the cast needs no
      // run-time check, which cost more than the rest of the walk over an edge.
      const auto* ranged = static_cast<const BRep_GCurve*>(curve.get());
      if (!sink.location(curve->Location()) || !sink.value(ranged->First()) || !sink.value(ranged->Last())) {
        return false;
      }
    }
  }
  return true;
}

struct SourceBuilder {
  FaceBoxSource& s;
  bool object(const opencascade::handle<Standard_Transient>& o) {
    s.objects.push_back(o);
    return true;
  }
  bool location(const TopLoc_Location& l) {
    s.locations.push_back(l);
    return true;
  }
  bool value(double v) {
    s.values.push_back(v);
    return true;
  }
};

// Compares as it walks: no handle is copied and nothing is allocated for a source that still holds.
struct SourceMatcher {
  const FaceBoxSource& s;
  std::size_t objects = 0, locations = 0, values = 0;
  bool object(const opencascade::handle<Standard_Transient>& o) {
    return objects < s.objects.size() && s.objects[objects++] == o;
  }
  bool location(const TopLoc_Location& l) {
    return locations < s.locations.size() && s.locations[locations++].IsEqual(l);
  }
  bool value(double v) { return values < s.values.size() && s.values[values++] == v; }
  bool complete() const {
    return objects == s.objects.size() && locations == s.locations.size() && values == s.values.size();
  }
};

}  // namespace

FaceBoxSource face_box_source(const TopoDS_Face& face) {
  FaceBoxSource s;
  SourceBuilder builder{s};
  walk_face_box_source(face, builder);
  return s;
}

bool face_box_source_is(const TopoDS_Face& face, const FaceBoxSource& source) {
  SourceMatcher matcher{source};
  return walk_face_box_source(face, matcher) && matcher.complete();
}

FaceCache& face_cache() {
  // Never destroyed: worker jobs may still reach it while the process ends.
  static FaceCache* cache = (empty_at_exit<face_cache>(), new FaceCache());
  return *cache;
}

FaceCacheEntry* find_cached_face(const TopoDS_Shape& face) {
  auto& map = face_cache().entries;
  const auto it = map.find(face.TShape().get());
  if (it == map.end()) return nullptr;
  for (FaceCacheEntry& entry : it->second) {
    if (same_placement(entry.face, face)) return &entry;
  }
  return nullptr;
}

FaceCacheEntry* find_cached_opposite_face(const TopoDS_Shape& face) {
  const TopAbs_Orientation o = face.Orientation();
  if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return nullptr;
  auto& map = face_cache().entries;
  const auto it = map.find(face.TShape().get());
  if (it == map.end()) return nullptr;
  const TopAbs_Orientation opposite = o == TopAbs_FORWARD ? TopAbs_REVERSED : TopAbs_FORWARD;
  for (FaceCacheEntry& entry : it->second) {
    if (entry.face.Orientation() == opposite && entry.face.Location().IsEqual(face.Location())) return &entry;
  }
  return nullptr;
}

FaceCacheEntry& cached_face_entry(const TopoDS_Shape& face) {
  auto& map = face_cache().entries;
  const TopoDS_TShape* key = face.TShape().get();
  if (map.size() > kFaceCacheKeyLimit && !map.contains(key)) {
    map.clear();
    face_cache().size_after_prune = 0;
  }
  std::vector<FaceCacheEntry>& list = map[key];
  for (FaceCacheEntry& entry : list) {
    if (same_placement(entry.face, face)) return entry;
  }
  if (list.size() >= kFaceCachePlacements) list.erase(list.begin());
  list.push_back(FaceCacheEntry{face, false, GProp_GProps(), {}, {}, false, GProp_GProps()});
  return list.back();
}

void prune_face_cache() {
  auto& map = face_cache().entries;
  for (auto it = map.begin(); it != map.end();) {
    const auto& list = it->second;
    const bool unused = list.empty() || static_cast<long>(list.size()) >= list.front().face.TShape()->GetRefCount();
    it = unused ? map.erase(it) : std::next(it);
  }
  face_cache().size_after_prune = map.size();
}

void prune_grown_face_cache() {
  const FaceCache& cache = face_cache();
  if (cache.entries.size() >= kFaceCachePruneStart && cache.entries.size() >= 2 * cache.size_after_prune) {
    prune_face_cache();
  }
}

}  // namespace vx::kernel::model
