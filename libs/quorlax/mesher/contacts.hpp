#pragma once
// Contact proposals for a study of several bodies: pairs of B-rep faces on two bodies that lie
// against each other, facing, within a small gap, over a significant area. Works on the bodies'
// display meshes, not on the finite-element meshes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/cancel.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::quorlax {

struct ContactBody {
  std::string label;
  const tessellate::DisplayMesh* mesh = nullptr;  // read only; triangles wound outwards
  double deflection = 0;                          // of that display mesh, mm
};

struct ContactTriangle {
  std::array<Point, 3> corners{};
  Point normal{};  // unit
  double area = 0;
};

struct ContactFace {
  std::vector<ContactTriangle> triangles;
  Point min{INFINITY, INFINITY, INFINITY};
  Point max{-INFINITY, -INFINITY, -INFINITY};
  double area = 0;
};

struct ContactPair {
  std::size_t body_a = 0;
  std::uint32_t face_a = 0;
  std::size_t body_b = 0;  // always greater than body_a
  std::uint32_t face_b = 0;
  double area = 0;  // mm2
  bool operator==(const ContactPair&) const = default;
};

// Indexed by B-rep face; zero-area triangles are left out. A triangle naming a vertex the mesh does
// not have makes the mesh unusable: the text says so.
std::expected<std::vector<ContactFace>, i18n::TextPair> contact_faces(const tessellate::DisplayMesh& mesh);

// The area of a within gap of b with opposed normals, estimated by sampling a.
double overlap_area(const ContactFace& a, const ContactFace& b, double gap);

// Pairs in the order found: bodies a < b ascending, then faces in index order. Once `cancel` says yes
// the search ends with the pairs found so far, which a caller that cancelled throws away.
std::expected<std::vector<ContactPair>, i18n::TextPair> find_contact_pairs(std::span<const ContactBody> bodies,
                                                                          double tolerance,
                                                                          const CancelFn& cancel = {});

}  // namespace vx::quorlax
