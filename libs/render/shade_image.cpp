/*
 * Draws meshes into an RGBA image on the CPU, seen along parallel rays. Each body's vertices go
 * through its optional transform, onto the view axes and into pixel units; its triangles are then
 * filled pixel by pixel and shaded with fixed lights. One depth buffer serves all bodies, so
 * nearer surfaces hide farther ones whatever the order of the list. Pixels that no triangle covers
 * keep zero in all four channels.
 */
#include "render/shade_image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessellate/display_mesh.hpp"

namespace vx::render {

namespace {

using D3 = std::array<double, 3>;

double dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 unit(D3 v) {
  // The floor turns a zero vector into zeros instead of NaN.
  const double n = std::max(std::sqrt(dot(v, v)), 1e-300);
  return {v[0] / n, v[1] / n, v[2] / n};
}

// Holds an image side within 1 to 4096, which also keeps the cast defined.
std::uint32_t side(double pixels) {
  const double c = std::ceil(pixels);
  if (!(c >= 1.0)) return 1;  // NaN and 0 too
  if (c > 4096.0) return 4096;
  return static_cast<std::uint32_t>(c);
}

// A vertex as the view sees it: u and v in pixels with v growing downward, d in model units
// growing toward the viewer, n on the right, up and toward axes.
struct Corner {
  double u, v, d;
  D3 n;
};

}  // namespace

ShadedImage shade_view_image(const std::vector<ShadeBody>& bodies, const ViewAxes& axes, std::array<double, 2> min,
                             std::array<double, 2> max, double target) {
  ShadedImage image;
  image.min = min;
  image.max = max;
  const double w = std::max(max[0] - min[0], 1e-9), h = std::max(max[1] - min[1], 1e-9);
  // One scale for both axes keeps the proportions: an extent of 200 by 50 with target 400 gives
  // scale 2 and 400 by 100 pixels.
  const double scale = target / std::max(w, h);
  image.width = side(w * scale);
  image.height = side(h * scale);
  const std::size_t W = image.width, H = image.height;
  image.pixels.assign(W * H * 4, 0);
  std::vector<float> depth(W * H, -std::numeric_limits<float>::infinity());

  // Unit directions on the right, up and toward axes, so the lights follow the view; HL lies
  // halfway between L2 and the toward axis.
  static constexpr D3 L1{0.5976143046671968, -0.35856858280031806, 0.7171371656006361};
  static constexpr D3 L2{-0.39036002917941326, 0.48795003647426655, 0.7807200583588265};
  static constexpr D3 HL{-0.206848567982296, 0.25856070997786995, 0.9435889089955505};

  std::vector<Corner> corners;
  for (const ShadeBody& body : bodies) {
    if (!body.mesh) continue;
    const auto& mesh = *body.mesh;
    corners.clear();
    corners.reserve(mesh.positions.size());
    const auto* t = body.transform ? &*body.transform : nullptr;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      D3 p{mesh.positions[i][0], mesh.positions[i][1], mesh.positions[i][2]};
      if (t) {
        p = {(*t)[0] * p[0] + (*t)[1] * p[1] + (*t)[2] * p[2] + (*t)[3],
             (*t)[4] * p[0] + (*t)[5] * p[1] + (*t)[6] * p[2] + (*t)[7],
             (*t)[8] * p[0] + (*t)[9] * p[1] + (*t)[10] * p[2] + (*t)[11]};
      }
      Corner c{(dot(axes.right, p) - min[0]) * scale, (max[1] - dot(axes.up, p)) * scale, dot(axes.toward, p), {}};
      if (i < mesh.normals.size()) {
        D3 n{mesh.normals[i][0], mesh.normals[i][1], mesh.normals[i][2]};
        if (t) {
          n = {(*t)[0] * n[0] + (*t)[1] * n[1] + (*t)[2] * n[2], (*t)[4] * n[0] + (*t)[5] * n[1] + (*t)[6] * n[2],
               (*t)[8] * n[0] + (*t)[9] * n[1] + (*t)[10] * n[2]};
        }
        c.n = unit({dot(axes.right, n), dot(axes.up, n), dot(axes.toward, n)});
      }
      corners.push_back(c);
    }
    const bool has_normals = !mesh.normals.empty();
    for (std::size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
      const std::uint32_t ic = mesh.triangles[k], id = mesh.triangles[k + 1], ib = mesh.triangles[k + 2];
      if (ic >= corners.size() || id >= corners.size() || ib >= corners.size()) continue;
      const Corner &C = corners[ic], &D = corners[id], &B = corners[ib];
      // Twice the signed area in pixels. Either sign is drawn, since the weights divide by it; a
      // triangle seen edge-on is skipped.
      const double a = (B.v - C.v) * (D.u - C.u) - (B.u - C.u) * (D.v - C.v);
      if (std::fabs(a) < 1e-12) continue;
      const D3 e1{D.u - C.u, D.v - C.v, D.d - C.d}, e2{B.u - C.u, B.v - C.v, B.d - C.d};
      const D3 face = unit({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]});
      const D3 nC = has_normals && ic < mesh.normals.size() ? C.n : face;
      const D3 nD = has_normals && id < mesh.normals.size() ? D.n : face;
      const D3 nB = has_normals && ib < mesh.normals.size() ? B.n : face;
      const double umin = std::min({C.u, D.u, B.u}), umax = std::max({C.u, D.u, B.u});
      const double vmin = std::min({C.v, D.v, B.v}), vmax = std::max({C.v, D.v, B.v});
      // The ranges stay inside the image, x1 and y1 exclusive: u from 2.3 to 5.1 visits columns 2
      // to 5.
      const auto x0 = static_cast<std::size_t>(std::max(0.0, std::floor(umin)));
      const auto x1 = static_cast<std::size_t>(std::clamp(std::ceil(umax), 0.0, static_cast<double>(W)));
      const auto y0 = static_cast<std::size_t>(std::max(0.0, std::floor(vmin)));
      const auto y1 = static_cast<std::size_t>(std::clamp(std::ceil(vmax), 0.0, static_cast<double>(H)));
      for (std::size_t y = y0; y < y1; ++y) {
        const double py = static_cast<double>(y) + 0.5;
        for (std::size_t x = x0; x < x1; ++x) {
          const double px = static_cast<double>(x) + 0.5;
          // Signed areas opposite each corner, over the whole triangle's.
          const double wC = ((B.v - py) * (D.u - px) - (B.u - px) * (D.v - py)) / a;
          const double wD = ((C.v - py) * (B.u - px) - (C.u - px) * (B.v - py)) / a;
          const double wB = 1.0 - wC - wD;
          // The small tolerance keeps rounding from leaving gaps along an edge two triangles
          // share.
          if (wC < -1e-9 || wD < -1e-9 || wB < -1e-9) continue;
          const float z = static_cast<float>(wC * C.d + wD * D.d + wB * B.d);
          float& slot = depth[y * W + x];
          // On equal depth the surface drawn first stays; a NaN depth is rejected too.
          if (!(z > slot)) continue;
          slot = z;
          D3 n = unit({wC * nC[0] + wD * nD[0] + wB * nB[0], wC * nC[1] + wD * nD[1] + wB * nB[1],
                       wC * nC[2] + wD * nD[2] + wB * nB[2]});
          // Turned toward the viewer, so that a normal and its opposite are lit alike.
          if (n[2] < 0.0) n = {-n[0], -n[1], -n[2]};
          // For n = (0, 0, 1), light is about 0.873 and highlight 0.039, so a colour channel of
          // 0.5 becomes 0.475 and is stored as 121.
          const double light = 0.3 + 0.2 * std::max(0.0, dot(n, L1)) + 0.55 * std::max(0.0, dot(n, L2));
          const double highlight = 0.25 * std::pow(std::max(0.0, dot(n, HL)), 32.0);
          std::uint8_t* px8 = &image.pixels[(y * W + x) * 4];
          for (int c = 0; c < 3; ++c)
            px8[c] = static_cast<std::uint8_t>(std::clamp(body.colour[c] * light + highlight, 0.0, 1.0) * 255.0);
          px8[3] = 255;
        }
      }
    }
  }
  return image;
}

}  // namespace vx::render
