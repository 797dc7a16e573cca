#include "kernel/model/base/face_cache_kernel.hpp"

namespace vx::kernel::model {

namespace {

bool same_placement(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  return a.TShape() == b.TShape() && a.Location().IsEqual(b.Location()) &&
         a.Orientation() == b.Orientation();
}

}  // namespace

FaceCache& face_cache() {
  // Never destroyed: worker jobs may still reach it while the process ends.
  static FaceCache* cache = new FaceCache();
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

FaceCacheEntry& cached_face_entry(const TopoDS_Shape& face) {
  auto& map = face_cache().entries;
  const TopoDS_TShape* key = face.TShape().get();
  if (map.size() > kFaceCacheKeyLimit && !map.contains(key)) map.clear();
  std::vector<FaceCacheEntry>& list = map[key];
  for (FaceCacheEntry& entry : list) {
    if (same_placement(entry.face, face)) return entry;
  }
  if (list.size() >= kFaceCachePlacements) list.erase(list.begin());
  list.push_back(FaceCacheEntry{face, false, GProp_GProps(), {}});
  return list.back();
}

void prune_face_cache() {
  auto& map = face_cache().entries;
  for (auto it = map.begin(); it != map.end();) {
    const auto& list = it->second;
    const bool unused = list.empty() ||
                        static_cast<long>(list.size()) >= list.front().face.TShape()->GetRefCount();
    it = unused ? map.erase(it) : std::next(it);
  }
}

}  // namespace vx::kernel::model
