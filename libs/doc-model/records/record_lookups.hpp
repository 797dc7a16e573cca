#pragma once
// Small orderings and lookups other subsystems share: the material library's sort, the freeform
// symmetry's vertex order, the loft dialog's chain size, and the thicken evaluation's edge lookup and face
// distance.
#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

// Category, then title, both fully lower-cased, compared bytewise; equal entries are not less.
bool names_less(std::string_view a_category, std::string_view a_title, std::string_view b_category,
                std::string_view b_title);

// For any material entry with `title` and `category` texts.
template <class Entry>
bool entry_less_by_names(const Entry& a, const Entry& b) {
  return names_less(a.category, a.title, b.category, b.title);
}

// (vertex of item i is absent from `listed`, vertex number of item i). Sorted by this key, the listed
// vertices come first, each group by ascending number.
std::pair<bool, std::uint32_t> symmetry_vertex_order_key(std::span<const std::uint32_t> item_vertices,
                                                         std::span<const std::uint32_t> listed, std::size_t i);

// Diagonals of the boxes of two chains of polylines in the IEEE total order; an empty chain, or one
// without points, has an infinite diagonal.
std::strong_ordering compare_chain_extent(std::span<const std::vector<Vec3>> items, std::span<const std::size_t> a,
                                          std::span<const std::size_t> b);

// The two faces of a body edge, and whether the edge is flagged (left out of the lookup).
struct EdgeFaces {
  std::optional<std::size_t> first;
  std::optional<std::size_t> second;
  bool flagged = false;
};
// (i, position of the first face, position of the second face) when the edge joins two different
// faces that both have a position.
std::optional<std::array<std::size_t, 3>> edge_between_faces(
    const std::unordered_map<std::size_t, std::size_t>& positions, std::size_t i, const EdgeFaces& edge);

// Distances of face centres a and b from `r` in the IEEE total order.
std::strong_ordering compare_face_distance(std::span<const Vec3> centres, const Vec3& r, std::size_t a, std::size_t b);

// Documents kept "F<n>/new" for every face of a primitive before primitives named their faces apart: such
// a stored name stands for any face the primitive F<n> names by its side.
bool stands_for_primitive_face(std::string_view stored, std::string_view face);

// The face a stored reference names among faces listed by name, `centre(i)` giving face i's centre: the
// face bearing its name nearest its hint, else the face nearest it that an old primitive's name stands
// for; the first of equally near ones; none when no face answers. Every face lookup by reference
// follows these rules, whatever holds the faces.
template <class Centre>
std::optional<std::size_t> find_named_face(std::span<const std::string> names, const FaceRef& ref, Centre centre) {
  const auto farther = [&](std::size_t best, std::size_t i) {
    const std::array<Vec3, 2> centres{centre(best), centre(i)};
    return compare_face_distance(centres, ref.hint, 0, 1) == std::strong_ordering::greater;
  };
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == ref.name && (!best || farther(*best, i))) best = i;
  if (best) return best;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (stands_for_primitive_face(ref.name, names[i]) && (!best || farther(*best, i))) best = i;
  return best;
}

// The edge a stored reference names among `count` edges, `faces(i)` giving edge i's two face names in
// either order (none for an edge that takes part in no reference) and `mid(i)` its middle: the edge
// between the two named faces nearest the hint, else the nearest one between faces that an old
// primitive's names stand for; the first of equally near ones; none when no edge answers. Every edge
// lookup by reference follows these rules, whatever holds the edges.
template <class Faces, class Mid>
std::optional<std::size_t> find_named_edge(std::size_t count, const EdgeRef& ref, Faces faces, Mid mid) {
  const auto sorted = [](std::string_view a, std::string_view b) {
    return b < a ? std::pair{b, a} : std::pair{a, b};
  };
  const auto key = sorted(ref.faces[0], ref.faces[1]);
  const auto nearest = [&](auto matches) {
    std::optional<std::size_t> best;
    double best_distance = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::pair<std::string_view, std::string_view>> named = faces(i);
      if (!named || !matches(sorted(named->first, named->second))) continue;
      const Vec3 m = mid(i);
      const double dx = m[0] - ref.hint[0], dy = m[1] - ref.hint[1], dz = m[2] - ref.hint[2];
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (!best || std::strong_order(d, best_distance) == std::strong_ordering::less) {
        best = i;
        best_distance = d;
      }
    }
    return best;
  };
  if (auto exact = nearest([&](const auto& names) { return names == key; })) return exact;
  const auto side = [](std::string_view stored, std::string_view face) {
    return stored == face || stands_for_primitive_face(stored, face);
  };
  return nearest([&](const auto& names) {
    return (side(key.first, names.first) && side(key.second, names.second)) ||
           (side(key.first, names.second) && side(key.second, names.first));
  });
}

}  // namespace vx::doc
