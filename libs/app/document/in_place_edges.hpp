#pragma once
// Components named along their paths, and the outside edges a sketch refers to while its part is edited
// inside an assembly: one external edge reference per picked edge of another component.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "features/topology.hpp"

namespace vx::app {

// The name of the component the path designates, walked id by id through nested assemblies; empty
// when a step is missing.
std::string in_place_component_name(std::span<const doc::Assembly> assemblies, std::size_t assembly,
                                    std::span<const doc::ComponentId> path);

// The names of the components along the path from assembly `top`, joined by " / ": a component that is
// an assembly leads into it; the walk stops at the first id not found or an assembly index out of range.
std::string component_path_text(std::span<const doc::Assembly> assemblies, std::size_t top,
                                std::span<const doc::ComponentId> path);

// `component_path_text` for many paths of one document: each assembly's components are indexed by id
// the first time a path enters it, so naming every component of a large assembly takes time in
// proportion to their number, not its square.
class ComponentPathNamer {
 public:
  explicit ComponentPathNamer(std::span<const doc::Assembly> assemblies);
  std::string text(std::size_t top, std::span<const doc::ComponentId> path);

 private:
  std::span<const doc::Assembly> assemblies_;
  // By assembly, made on first use: the position of each id's first component.
  std::vector<std::optional<std::unordered_map<std::uint32_t, std::size_t>>> ids_;
};

struct PickedEdge {
  std::vector<doc::ComponentId> path;  // of the component holding the edge
  std::size_t feature = 0;             // whose evaluated topology holds it
  std::size_t edge = 0;
};

// An edge as the sketch plane sees it.
struct EdgeProjection {
  std::vector<doc::Vec3> points;
  std::optional<doc::ExternalCircle> circle;
};

struct InPlaceContext {
  std::span<const features::BodyTopology* const> topologies;  // by feature index; null: not evaluated
  std::span<const EdgeProjection> projections;                // by picked edge
  std::span<const doc::ComponentId> edited_path;              // the part edited in place
  std::string_view text;
  std::span<const doc::Assembly> assemblies;
  std::size_t assembly = 0;
};

// One entry per picked edge, in order: none when its feature has no topology, the edge index lies
// past its edges, or the edge takes part in no reference.
std::vector<std::optional<doc::ExternalEdge>> in_place_edge_refs(std::span<const PickedEdge> picks,
                                                                 const InPlaceContext& context);

}  // namespace vx::app
