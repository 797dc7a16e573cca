#pragma once
// The references the modelling and measure tools read against the evaluated active part: a body by its
// name, its position or a point near it; a pattern direction with its count and spacing; a face or edge
// to measure. Texts are French only but for the part without a body and the missing arguments.
#include <optional>

#include "doc-model/records/feature_records_solid.hpp"
#include "features/vec.hpp"
#include "tools/args.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

Read<doc::BodyId> resolve_body_arg(const app::AppState& app, const Json& value);
// `axis` (an edge index, "X"/"Y"/"Z", {"face"} or {"datum"}), `count` (at least 2, else 3) and `spacing`
// (millimetres, or the total angle in degrees when circular).
Read<doc::PatternDirection> parse_pattern_direction(const app::AppState& app, const Json& value, bool circular);

struct MeasureElement {
  enum class Kind { Face, Edge };
  Kind kind = Kind::Face;
  std::size_t index = 0;
  bool operator==(const MeasureElement&) const = default;
};
// {"face": name or index} or {"edge": index}; the face wins when both are given.
Read<MeasureElement> resolve_measure_element(const app::AppState& app, const Json& value);
// {face, surface, area, radius} or {edge, length, radius}; null without a body or past its lists.
Json describe_measure_element(const app::AppState& app, MeasureElement element);
// A plane's normal, the axis of a face of revolution or of a circle, an edge's chord; unit length.
std::optional<features::Point3> element_direction(const app::AppState& app, MeasureElement element);

}  // namespace vx::tools
