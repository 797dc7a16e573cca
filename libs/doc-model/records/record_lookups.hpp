#pragma once
// Small orderings and lookups other subsystems share: the material library's sort, the freeform
// symmetry's vertex order, the loft dialog's chain size, the thicken evaluation's edge lookup and face
// distance, and the view-dependent tolerance of the fine curve sampling.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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

// What the fine sampling needs of the viewport camera.
struct SamplingCamera {
  float distance = 0.0f;
  float fov_y = 0.0f;  // vertical, radians
  float near = 0.0f;
  bool orthographic = false;
};

struct SamplingView {
  std::array<std::array<float, 4>, 4> view_projection{};  // four columns of four
  std::array<float, 3> eye{};
  float viewport_height = 0.0f;  // pixels
  SamplingCamera camera;
};

// A sketch plane in the world: origin and two axes.
struct PlaneFrame {
  Vec3 origin{};
  Vec3 u{};
  Vec3 v{};
};

// A quarter of a pixel's world size at the box's distance from the eye, or nothing when the box is off
// screen.
std::optional<double> view_tolerance_of_plane_box(const SamplingView& view, const PlaneFrame& plane, double ua,
                                                  double va, double ub, double vb);
std::optional<double> view_tolerance_of_mapped_box(const SamplingView& view,
                                                   const std::function<Vec3(const Vec3&)>& to_world, const Vec3& lo,
                                                   const Vec3& hi);

}  // namespace vx::doc
