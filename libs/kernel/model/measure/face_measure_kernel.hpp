#pragma once
// Private to the kernel libraries' .cpp files: volume, area and box of a shape computed face by face in
// parallel, volume integrals reused through the face cache, boxes started from the faces' meshes.
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <vector>

namespace vx::kernel::model {

// The caller's accumulator; properties_by_faces adds into it.
struct PropertySums {
  GProp_GProps volume;   // volume integrals of the faces about the origin
  GProp_GProps surface;  // area properties
  Bnd_Box box;
};

// True when every face was processed; after false the sums are undefined and the cache is unchanged.
// Faces are taken once per occurrence in the shape; when the shape holds solids only their faces count
// for the volume. Raises nothing.
//
// With `plane_volume_from_record`, a plane face whose integrals are not cached adds the volume its face
// record gives (area, centroid and normal; the record is written and cached when missing), equal to
// its integrals but for rounding: for checks within a tolerance, which then need no second integral
// over a face whose record the topology export needs anyway. Such a volume is not cached.
bool properties_by_faces(const TopoDS_Shape& shape, bool with_volume, bool with_area, PropertySums& sums,
                         bool with_box, bool plane_volume_from_record = false) noexcept;

// Per-item routine: the exact box of the faces listed by position, for the faces whose mesh box may
// hold an extreme. Sets value[pos] to -1 when box[pos] is the exact box, failed[pos] to 1 on a kernel
// failure (value[pos] then unchanged).
struct RefitFaceBox {
  const std::vector<std::int32_t>& positions;
  const std::vector<TopoDS_Shape>& faces;
  std::vector<Bnd_Box>& boxes;
  std::vector<double>& values;
  std::vector<unsigned char>& failed;

  void operator()(std::int32_t i) const;
};

}  // namespace vx::kernel::model
