#pragma once
// Checks of what comes from outside (a stored feature, a control tool) before a cage operation runs:
// the operations themselves take valid indices only, so a bad index is refused here, never read.
#include <cstdint>
#include <expected>
#include <span>

#include "freeform/cage.hpp"
#include "freeform/primitives.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::freeform {

enum class CageFaultKind : std::uint8_t {
  FaceVertex,      // a face names a vertex past the list
  EmptyFace,       // a face without vertices
  CreaseVertex,    // a crease pair names a vertex past the list
  FrozenVertex,    // a frozen vertex past the list
  IsolatedVertex,  // an isolated vertex past the list
  Vertex,          // a vertex given to an operation is past the list
  Face,            // a face given to an operation is past the list
  NotAnEdge,       // a vertex pair given to an operation is no edge of the cage
  CountTooLarge,   // a count (faces, levels, iterations, segments) past what the tools offer
};

struct CageFault {
  CageFaultKind kind = CageFaultKind::Vertex;
  std::uint64_t index = 0;  // the offending index (a face or crease position for the record's lists)
  std::uint64_t limit = 0;  // the count it must stay below (NotAnEdge: the pair's second vertex)
  i18n::TextPair text() const;
  bool operator==(const CageFault&) const = default;
};

// Every index of the record below the vertex count and no empty face.
std::expected<void, CageFault> check_cage(const Cage& cage);
std::expected<void, CageFault> check_vertex_indices(const Cage& cage, std::span<const std::uint32_t> vertices);
std::expected<void, CageFault> check_face_indices(const Cage& cage, std::span<const std::uint32_t> faces);
// Both ends in range and the pair an edge of some face loop.
std::expected<void, CageFault> check_edge_pairs(const Cage& cage, std::span<const VertexPair> edges);

// A count within `limit` (limits.hpp); the operations cut larger ones down, a tool refuses them.
std::expected<void, CageFault> check_count(std::uint64_t count, std::uint32_t limit);
// Every face count of the primitive within the panels' ranges.
std::expected<void, CageFault> check_primitive(const CagePrimitive& primitive);

}  // namespace vx::freeform
