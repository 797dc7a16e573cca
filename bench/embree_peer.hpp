#pragma once
// Embree 3, the peer of our closest-hit walks: one triangle mesh in a committed scene, and the nearest hit
// of one ray in it.
#include <embree3/rtcore.h>

#include <cmath>
#include <cstddef>

namespace vx::bench {

class EmbreeScene {
 public:
  // `positions[i][k]` are the vertices' coordinates, `indices` three vertex numbers per triangle.
  template <class Positions, class Indices>
  EmbreeScene(const Positions& positions, const Indices& indices)
      : device_(rtcNewDevice(nullptr)), scene_(rtcNewScene(device_)) {
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i)
      for (int k = 0; k < 3; ++k) v[3 * i + k] = positions[i][k];
    auto* ix = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                              3 * sizeof(unsigned), indices.size() / 3));
    for (std::size_t i = 0; i < indices.size(); ++i) ix[i] = indices[i];
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene_, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene_);
  }
  ~EmbreeScene() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
  }
  EmbreeScene(const EmbreeScene&) = delete;
  EmbreeScene& operator=(const EmbreeScene&) = delete;

  // The nearest hit of the ray from `origin` along `direction` (any three floats each); geomID is
  // RTC_INVALID_GEOMETRY_ID on a miss.
  template <class Origin, class Direction>
  RTCRayHit nearest(RTCIntersectContext& ctx, const Origin& origin, const Direction& direction) const {
    RTCRayHit rh{};
    rh.ray.org_x = origin[0];
    rh.ray.org_y = origin[1];
    rh.ray.org_z = origin[2];
    rh.ray.dir_x = direction[0];
    rh.ray.dir_y = direction[1];
    rh.ray.dir_z = direction[2];
    rh.ray.tnear = 0;
    rh.ray.tfar = INFINITY;
    rh.ray.mask = 0xffffffffu;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &ctx, &rh);
    return rh;
  }

 private:
  RTCDevice device_;
  RTCScene scene_;
};

}  // namespace vx::bench
