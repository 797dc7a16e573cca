#pragma once
// Component placements in the forms the assembly tools need: the 3 x 4 matrix, the inverse placement,
// a frame carried into assembly space; the display path of a nested component, the interference
// records, a point's text, the closest point of a triangle and the polygon of a profile chain. Every
// quaternion is normalised before use, so a stored one need not have length 1.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/assembly_scene/frame_in_assembly.hpp"
#include "app/assembly_scene/interference.hpp"
#include "app/document/in_place_edges.hpp"
#include "app/interaction/measure_report.hpp"
#include "doc-model/edits/cage_symmetry.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "features/chain_polygon.hpp"
#include "kernel/traits/curves.hpp"
#include "tools/args.hpp"

namespace vx::tools {

using app::apply_placement;
using app::Interference;
using app::inverse_placement;
using app::placement_matrix;
using app::PlacementMatrix;

struct ComponentPlacementEntry {
  std::vector<doc::ComponentId> path;
  std::string key;
  doc::Transform placement;
};
struct InversePlacement {
  std::vector<doc::ComponentId> path;
  std::string key;
  doc::Transform inverse;
  bool operator==(const InversePlacement&) const = default;
};
std::vector<InversePlacement> inverse_placements(std::span<const ComponentPlacementEntry> entries);

struct PlacedMatrix {
  bool placed = false;  // false for an entry without placement
  PlacementMatrix matrix{};
};
std::vector<PlacedMatrix> placement_matrices(std::span<const std::optional<doc::Transform>> placements);

// {a, b, volume_mm3} per interference: `display_paths` names the components by position; a position past
// it gives null, a volume that is not finite null.
Json interference_json(std::span<const std::string> display_paths, std::span<const Interference> interferences);

using app::component_path_text;

using app::point_text;

namespace reference_frame = app::reference_frame;
using app::frame_in_assembly;
using app::ReferenceFrame;

using doc::closest_point_on_triangle;

using features::chain_polygon;
using features::ChainPolygon;

}  // namespace vx::tools
