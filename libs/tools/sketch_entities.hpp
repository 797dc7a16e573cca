#pragma once
// The drawn elements of create_sketch and add_to_sketch (points, lines, circles, arcs, polygons,
// rectangles, slots, splines, polylines) added to a sketch under construction. Texts are French only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sketch/records/sketch_records.hpp"
#include "tools/args.hpp"

namespace vx::tools {

// More sides than this would only stall the solver.
inline constexpr std::uint64_t kMaxPolygonSides = 1000;

// The number of entities, or "element <i> : <message>" for the first that fails; what the entities
// before it added stays in the sketch, which the caller drops.
Read<std::size_t> add_sketch_entities(sketch::Sketch& sketch, std::span<const Json> entities);

}  // namespace vx::tools
