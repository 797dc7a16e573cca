#include "tools/placements.hpp"

#include <cmath>

#include "pennox/i18n/number.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 along(const Vec3& a, const Vec3& d, double t) { return {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t}; }

}  // namespace

std::vector<InversePlacement> inverse_placements(std::span<const ComponentPlacementEntry> entries) {
  std::vector<InversePlacement> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back({e.path, e.key, inverse_placement(e.placement)});
  return out;
}

std::vector<PlacedMatrix> placement_matrices(std::span<const std::optional<doc::Transform>> placements) {
  std::vector<PlacedMatrix> out;
  out.reserve(placements.size());
  for (const auto& p : placements) out.push_back(p ? PlacedMatrix{true, placement_matrix(*p)} : PlacedMatrix{});
  return out;
}

Json interference_json(std::span<const std::string> display_paths, std::span<const Interference> interferences) {
  auto name = [&](std::size_t i) { return i < display_paths.size() ? Json(display_paths[i]) : Json(); };
  Json out = Json::array();
  for (const auto& found : interferences) {
    Json r = Json::object();
    r["a"] = name(found.first);
    r["b"] = name(found.second);
    r["volume_mm3"] = std::isfinite(found.volume) ? record::num_f(found.volume) : Json();
    out.push_back(std::move(r));
  }
  return out;
}

std::string point_text(const Vec3& p) {
  return i18n::format_number(p[0], 3) + " ; " + i18n::format_number(p[1], 3) + " ; " + i18n::format_number(p[2], 3);
}

Vec3 closest_point_on_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = sub(p, b);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return along(a, ab, d1 / (d1 - d3));
  const Vec3 cp = sub(p, c);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return along(a, ac, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double den = 1 / (va + vb + vc);
  const double v = vb * den, w = vc * den;
  return {a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w};
}


}  // namespace vx::tools
