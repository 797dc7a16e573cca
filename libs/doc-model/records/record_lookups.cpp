#include "doc-model/records/record_lookups.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pennox/i18n/natural_order.hpp"

namespace vx::doc {

namespace {

// An index past its list is the caller's fault.
void check_index(std::size_t i, std::size_t size) {
  if (i >= size) {
    std::fprintf(stderr, "index out of range: the len is %zu but the index is %zu\n", size, i);
    std::abort();
  }
}

std::strong_ordering total_order(double a, double b) { return std::strong_order(a, b); }

}  // namespace

bool names_less(std::string_view a_category, std::string_view a_title, std::string_view b_category,
                std::string_view b_title) {
  const std::string ac = i18n::to_lower_utf8(a_category), bc = i18n::to_lower_utf8(b_category);
  if (ac != bc) return ac < bc;  // std::string compares bytes as unsigned
  return i18n::to_lower_utf8(a_title) < i18n::to_lower_utf8(b_title);
}

std::pair<bool, std::uint32_t> symmetry_vertex_order_key(std::span<const std::uint32_t> item_vertices,
                                                         std::span<const std::uint32_t> listed, std::size_t i) {
  check_index(i, item_vertices.size());
  const std::uint32_t v = item_vertices[i];
  return {std::find(listed.begin(), listed.end(), v) == listed.end(), v};
}

std::strong_ordering compare_chain_extent(std::span<const std::vector<Vec3>> items, std::span<const std::size_t> a,
                                          std::span<const std::size_t> b) {
  auto diagonal = [&](std::span<const std::size_t> chain) {
    if (chain.empty()) return HUGE_VAL;
    Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t idx : chain) {
      check_index(idx, items.size());
      for (const Vec3& p : items[idx])
        for (int k = 0; k < 3; ++k) {
          if (p[k] < lo[k]) lo[k] = p[k];
          if (p[k] > hi[k]) hi[k] = p[k];
        }
    }
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  const double da = diagonal(a);
  return total_order(da, diagonal(b));
}

std::optional<std::array<std::size_t, 3>> edge_between_faces(
    const std::unordered_map<std::size_t, std::size_t>& positions, std::size_t i, const EdgeFaces& edge) {
  if (!edge.first || !edge.second || *edge.first == *edge.second || edge.flagged || positions.empty())
    return std::nullopt;
  auto f = positions.find(*edge.first);
  if (f == positions.end()) return std::nullopt;
  auto s = positions.find(*edge.second);
  if (s == positions.end()) return std::nullopt;
  return std::array<std::size_t, 3>{i, f->second, s->second};
}

bool stands_for_primitive_face(std::string_view stored, std::string_view face) {
  static constexpr std::string_view kPlain = "new";
  if (!stored.ends_with(kPlain) || !stored.starts_with('F')) return false;
  const std::string_view tag = stored.substr(0, stored.size() - kPlain.size());
  if (!tag.ends_with('/') || !face.starts_with(tag)) return false;
  const std::string_view word = face.substr(tag.size());
  for (std::string_view w : {"bottom", "top", "left", "right", "front", "back", "side"})
    if (word == w) return true;
  return false;
}

std::strong_ordering compare_face_distance(std::span<const Vec3> centres, const Vec3& r, std::size_t a, std::size_t b) {
  check_index(a, centres.size());
  check_index(b, centres.size());
  auto dist = [&](const Vec3& c) {
    const double dx = c[0] - r[0], dy = c[1] - r[1], dz = c[2] - r[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  return total_order(dist(centres[a]), dist(centres[b]));
}

}  // namespace vx::doc
