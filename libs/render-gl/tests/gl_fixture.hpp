#pragma once
// What the GL tests share: a headless context (a failure when `VEXTREL_REQUIRE_GPU` is set, else the
// test is skipped), a unit cube with its edges, a sphere, and pixel helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "egl/headless.hpp"
#include "render/tests/cube_fixture.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render_gl::test {

inline std::shared_ptr<egl::HeadlessContext> context_or_skip(std::string& why) {
  auto c = egl::open_headless_context(3, 3);
  if (!c) {
    why = c.error();
    return nullptr;
  }
  if (!(*c)->make_current()) {
    why = "eglMakeCurrent";
    return nullptr;
  }
  return *c;
}

#define VX_REQUIRE_GL(ctx)                                             \
  std::string why_;                                                    \
  auto ctx = ::vx::render_gl::test::context_or_skip(why_);             \
  if (!ctx) {                                                          \
    if (std::getenv("VEXTREL_REQUIRE_GPU")) FAIL() << why_;            \
    GTEST_SKIP() << why_;                                              \
  }

// The renderer's unit cube with its face sides as segments of the mesh; shared sides twice, which draws
// the same pixels.
inline tessellate::DisplayMesh unit_cube() {
  tessellate::DisplayMesh m = render::test::unit_cube();
  for (std::uint32_t f = 0; f < 6; ++f)
    for (std::uint32_t k = 0; k < 4; ++k) m.edges.push_back({4 * f + k, 4 * f + (k + 1) % 4});
  return m;
}

// A UV sphere of radius 1 about the origin, smooth normals, silhouette candidates on every inner side
// but the seam's.
inline tessellate::DisplayMesh sphere(int rings = 16, int segments = 24) {
  tessellate::DisplayMesh m;
  for (int r = 0; r <= rings; ++r) {
    const float th = float(M_PI) * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      const float ph = 2.0f * float(M_PI) * float(s) / float(segments);
      const std::array<float, 3> p{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      m.positions.push_back(p);
      m.normals.push_back(p);
    }
  }
  const auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const std::uint32_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
      m.triangle_faces.push_back(0);
      m.triangle_faces.push_back(0);
      // The diagonal runs a to c in (a, c, d) and c to a in (a, b, c); the side b-c of the next ring.
      m.silhouettes.push_back({a, c, d, b});
      if (r + 1 < rings) m.silhouettes.push_back({b, c, a, at(r + 2, s + 1)});
      // The meridian side a-b, shared with the previous segment's (a', b, a).
      if (s > 0) m.silhouettes.push_back({a, b, c, at(r, s - 1)});
    }
  return m;
}

}  // namespace vx::render_gl::test
