#pragma once
// Private to the kernel libraries' .cpp files: the process-wide cache of per-face results, keyed by the
// face's kernel data so that every placement of one kernel face shares a key.
//
// Every function below requires the cache's mutex to be held (lock `face_cache().mutex`). Entries may
// move or vanish with the next insertion or pruning: copy out what you need before unlocking, and never
// hold the lock while computing a face.
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Transient.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vx::kernel::model {

// What a face's exact box is measured from: its surface and, edge by edge, the edge data and placement,
// the 3D curve and the curves on this face with their ranges. Kernel steps may give an edge another
// curve or range in place, under the same face data; a box is reused only while all of these are the
// ones it was measured from. Every object is held, so that no other can take its address meanwhile.
struct FaceBoxSource {
  std::vector<opencascade::handle<Standard_Transient>> objects;
  std::vector<TopLoc_Location> locations;
  std::vector<double> values;
  bool operator==(const FaceBoxSource& other) const;
};
FaceBoxSource face_box_source(const TopoDS_Face& face);
// Whether `face_box_source(face) == source`, found without building the face's source.
bool face_box_source_is(const TopoDS_Face& face, const FaceBoxSource& source);

struct FaceBox {
  Bnd_Box box;  // BRepBndLib::AddOptimal, neither triangulation nor tolerances used
  FaceBoxSource source;
};

struct FaceCacheEntry {
  TopoDS_Shape face;  // holds a reference to the face data, which keeps the key alive
  bool volume_valid = false;
  GProp_GProps volume;
  std::vector<double> export_values;
  std::shared_ptr<const FaceBox> exact_box;
  // A spline face's area properties from the bounded integration, which costs what a volume does.
  bool area_valid = false;
  GProp_GProps area;
};

struct FaceCache {
  std::mutex mutex;
  // Per key at most 4 placements, oldest first.
  std::unordered_map<const TopoDS_TShape*, std::vector<FaceCacheEntry>> entries;
  std::size_t size_after_prune = 0;  // the key count the last pass left
};

inline constexpr std::size_t kFaceCacheKeyLimit = 60000;
inline constexpr std::size_t kFaceCachePlacements = 4;
// Low: an entry whose face no shape uses any more still holds all of that face's geometry (a face a cut
// replaced holds every hole's edges), so that a rebuild's dead faces would stay in the heap until
// thousands had gathered. A pass still waits for the cache to double, which keeps its cost per read small.
inline constexpr std::size_t kFaceCachePruneStart = 256;

// The process-wide cache, created empty on first use and never destroyed.
FaceCache& face_cache();

// The entry matching the face (same face data, equal location, same orientation), or null.
FaceCacheEntry* find_cached_face(const TopoDS_Shape& face);

// The entry of the same face data and location placed the other way round (forward for reversed and
// back), or null. A cut keeps the tool's faces it does not split, reversed: what their records and
// integrals hold is the same but for the normal's sign, exactly.
FaceCacheEntry* find_cached_opposite_face(const TopoDS_Shape& face);

// Finds or adds the face's entry. Past the key limit, a new key first clears the whole map; a fifth
// placement of one key drops the oldest.
FaceCacheEntry& cached_face_entry(const TopoDS_Shape& face);

// Drops the keys whose faces no shape outside the cache still uses.
void prune_face_cache();

// With the mutex held, before a read stores what it computed: prunes once the cache holds
// `kFaceCachePruneStart` keys and has doubled since the last pass, so that a pass, which walks every
// key, costs little per read.
void prune_grown_face_cache();

}  // namespace vx::kernel::model
