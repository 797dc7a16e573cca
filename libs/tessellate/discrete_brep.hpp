#pragma once
// The discrete B-rep that the volume mesher takes: every face of a solid as a triangulated patch with
// its nodes' parameters, normals and curvature and the polylines of its edges, and the solid's edges.
//
// The kernel writes it as one flat list of numbers (counts, indices and flags as whole numbers):
//   F; per face: n, k, m, p; n nodes (x, y, z); when p = 1, n (u, v) and n (nx, ny, nz, curvature);
//   k triangles (three node indices); m polylines (edge index, c, c node indices);
//   E; per edge: degenerate flag, start (x, y, z), end (x, y, z).
// A face without a triangulation is 0, 0, 0, 0.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_display.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::tessellate {

struct EdgePolyline {
  std::uint64_t edge = 0;             // index into DiscreteBrep::edges
  std::vector<std::uint32_t> nodes;   // face nodes from the edge's start
  bool operator==(const EdgePolyline&) const = default;
};

// uvs, normals and curvatures are all empty, or all one per node.
struct DiscreteFace {
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::array<double, 2>> uvs;
  std::vector<std::array<double, 3>> normals;  // out of the oriented face; zero where undefined
  std::vector<double> curvatures;              // larger absolute principal curvature, 0 where undefined
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<EdgePolyline> edge_polylines;
  bool operator==(const DiscreteFace&) const = default;
};

struct DiscreteEdge {
  std::array<double, 3> start{};
  std::array<double, 3> end{};
  bool degenerate = false;
  bool operator==(const DiscreteEdge&) const = default;
};

struct DiscreteBrep {
  std::vector<DiscreteFace> faces;
  std::vector<DiscreteEdge> edges;
  bool operator==(const DiscreteBrep&) const = default;
};

// Why a stream was refused, and the position (from 0) of the value where reading stopped.
struct StreamFault {
  enum class Kind : std::uint8_t {
    EndsEarly,      // the stream stops inside a record
    NotWhole,       // a count, index or flag is negative, NaN or fractional
    CountTooLarge,  // a count announces more values than the stream has left
    NodeOutOfRange, // a triangle or polyline names a node the face does not have
    TrailingValues, // values follow the last edge
  };
  Kind kind = Kind::EndsEarly;
  std::uint64_t position = 0;
  i18n::TextPair text() const;
  bool operator==(const StreamFault&) const = default;
};

// Reads the whole stream or nothing. Every count is checked against what the stream has left before
// anything is reserved for it.
std::expected<DiscreteBrep, StreamFault> read_discrete_brep(std::span<const double> stream);

struct DiscreteBrepFailure {
  kernel::adapter::BindingError error = kernel::adapter::BindingError::TriangulationFailed;
  std::optional<StreamFault> fault;  // set when the kernel's stream did not read
  bool operator==(const DiscreteBrepFailure&) const = default;
};

// Meshes a copy of the shape at `deflection` (model units) and `angle` (radians).
std::expected<DiscreteBrep, DiscreteBrepFailure> discrete_brep(const kernel::adapter::ShapeHandle& shape,
                                                               double deflection, double angle);

}  // namespace vx::tessellate
