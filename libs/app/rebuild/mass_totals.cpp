#include "app/rebuild/mass_totals.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numeric>

namespace vx::app {
namespace {

constexpr double kTiny = 2.2250738585072014e-308;

Box3 unite(const Box3& a, const Box3& b) {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
          {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

void add_bounds(std::optional<Box3>& into, const std::optional<Box3>& box) {
  if (!box) return;
  into = into ? unite(*into, *box) : *box;
}

}  // namespace

PrincipalAxes principal_axes(const Matrix3& inertia) {
  Matrix3 a = inertia;
  Matrix3 v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = std::abs(a[0][1]) + std::abs(a[0][2]) + std::abs(a[1][2]);
    const double diagonal = std::abs(a[0][0]) + std::abs(a[1][1]) + std::abs(a[2][2]);
    if (off <= 1e-15 * std::max(diagonal, kTiny)) break;
    for (const auto& [p, q] : pairs) {
      if (std::abs(a[p][q]) <= kTiny) continue;
      const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
      const double sign = theta < 0.0 ? -1.0 : 1.0;
      const double t = sign / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
      const double c = 1.0 / std::sqrt(t * t + 1.0);
      const double s = t * c;
      // A <- Jᵀ A J with J the rotation in the (p, q) plane; V <- V J.
      for (int k = 0; k < 3; ++k) {
        const double akp = a[k][p], akq = a[k][q];
        a[k][p] = c * akp - s * akq;
        a[k][q] = s * akp + c * akq;
      }
      for (int k = 0; k < 3; ++k) {
        const double apk = a[p][k], aqk = a[q][k];
        a[p][k] = c * apk - s * aqk;
        a[q][k] = s * apk + c * aqk;
      }
      for (int k = 0; k < 3; ++k) {
        const double vkp = v[k][p], vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
      }
    }
  }
  std::array<int, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
    return std::strong_order(a[i][i], a[j][j]) == std::strong_ordering::less;
  });
  PrincipalAxes out;
  for (int k = 0; k < 3; ++k) {
    out.moments[k] = a[order[k]][order[k]];
    for (int r = 0; r < 3; ++r) out.axes[r][k] = v[r][order[k]];
  }
  return out;
}

MassTotals combine_body_masses(std::span<const BodyMass> solids, std::span<const BodyMass> surfaces) {
  MassTotals t;
  for (const BodyMass& b : solids) t.mass += b.mass;
  for (const BodyMass& b : solids) {
    t.centre.x += b.mass * b.centre.x;
    t.centre.y += b.mass * b.centre.y;
    t.centre.z += b.mass * b.centre.z;
  }
  t.centre = {t.centre.x / t.mass, t.centre.y / t.mass, t.centre.z / t.mass};
  for (const BodyMass& b : solids) {
    const std::array<double, 3> d{b.centre.x - t.centre.x, b.centre.y - t.centre.y, b.centre.z - t.centre.z};
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        t.inertia[r][c] += b.inertia[r][c] + b.mass * ((r == c ? d2 : 0.0) - d[r] * d[c]);
      }
    }
  }
  for (const auto& list : {solids, surfaces}) {
    for (const BodyMass& b : list) {
      t.precision += b.precision;
      add_bounds(t.bounds, b.bounds);
    }
  }
  t.principal = principal_axes(t.inertia);
  return t;
}

}  // namespace vx::app
