#pragma once
// Contacts between independently meshed bodies by a dual mortar method: the slave surface is
// integrated against the facing master triangles, and every paired slave node gets its master nodes
// and weights, a normal, an initial gap and an area. Bonded and sliding contacts become node
// constraints; unilateral ones are settled by the static solve.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "quorlax/core/study.hpp"
#include "quorlax/solver/types.hpp"

namespace vx::quorlax {

struct FaceTriangle {
  std::array<std::uint32_t, 6> nodes{};  // corners, then mid-sides 0-1, 1-2, 2-0
  std::uint8_t quadratic = 0;
  bool operator==(const FaceTriangle&) const = default;
};

struct MasterGrid {
  std::span<const Vec3> coords;
  std::span<const FaceTriangle> triangles;
  std::map<std::array<std::int64_t, 3>, std::vector<std::uint32_t>> cells;
  double cell_size = 0.0;
};

struct MortarSums {
  std::map<std::uint32_t, double> full_area;
  std::map<std::uint32_t, double> contact_area;
  std::map<std::uint32_t, std::map<std::uint32_t, double>> mortar;
  std::map<std::uint32_t, Vec3> normal_sum;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> mid_edges;
  std::set<std::uint32_t> master_nodes;
};

struct NodeWeight {
  std::uint32_t node = 0;
  double weight = 0.0;
  bool operator==(const NodeWeight&) const = default;
};

struct ContactNode {
  std::vector<NodeWeight> master;
  std::vector<NodeWeight> slave;
  Vec3 normal{};
  double gap = 0.0;
  double area = 0.0;
  std::uint32_t node = 0;
  bool operator==(const ContactNode&) const = default;
};

struct ContactPairing {
  std::vector<ContactNode> nodes;
  std::uint64_t paired = 0;
  std::uint64_t unpaired = 0;
  bool operator==(const ContactPairing&) const = default;
};

MasterGrid build_master_grid(std::span<const Vec3> coords, std::span<const FaceTriangle> masters, double distance);

MortarSums integrate_contact_faces(std::span<const Vec3> coords, std::span<const FaceTriangle> masters,
                                   std::span<const FaceTriangle> slaves, double distance);

ContactPairing pair_contact(std::span<const Vec3> coords, std::span<const FaceTriangle> masters,
                            std::span<const FaceTriangle> slaves, double distance);

std::vector<NodeConstraint> contact_constraints(const ContactPairing& pairing, ContactType kind);

// normal . (u(slave) - sum w u(m)) = -g.
NodeConstraint normal_constraint(const ContactNode& node, double g);

}  // namespace vx::quorlax
