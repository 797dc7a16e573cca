#pragma once
// Small fixtures shared by the modelling unit's tests.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "kernel/model/profile/curve_stream.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::model::testing {

// Face origins as (kind, index) pairs, order ignored.
using Origins = std::multiset<std::pair<std::int32_t, std::int32_t>>;

inline Origins origins_of(const FaceHistory& h) {
  Origins out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.insert({h[i], h[i + 1]});
  return out;
}

inline int face_count(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

inline double volume_of(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// An axis-aligned rectangle loop in the plane z = z0, counter-clockwise seen from +z.
inline void rectangle_loop(CurveStreamWriter& w, double x0, double y0, double x1, double y1, double z0 = 0) {
  w.loop(4)
      .segment({x0, y0, z0}, {x1, y0, z0})
      .segment({x1, y0, z0}, {x1, y1, z0})
      .segment({x1, y1, z0}, {x0, y1, z0})
      .segment({x0, y1, z0}, {x0, y0, z0});
}

// A region list holding one rectangle region in the xy plane.
inline std::vector<double> rectangle_stream(double x0, double y0, double x1, double y1) {
  CurveStreamWriter w;
  w.count(1).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  rectangle_loop(w, x0, y0, x1, y1);
  return w.values;
}

}  // namespace vx::kernel::model::testing
