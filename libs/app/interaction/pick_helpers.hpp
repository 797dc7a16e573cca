#pragma once
// Small rules the part view, the measure tool and the dialogs apply to one pick, polyline or handle axis
// at a time: whether a screen polyline is within reach, the sketch path a pick names, whether a
// translation or position axis may be pulled, the named form of a model pick, and whether a list or the
// selection holds a measure item.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::features {
struct BodyTopology;
}  // namespace vx::features

namespace vx::app {

struct AppState;

using ScreenPoint = std::array<float, 2>;

// The polyline when its distance to the pointer is finite and at most `reach` (a pointer exactly at the
// reach still hits); null otherwise, and for an empty polyline.
const std::vector<ScreenPoint>* polyline_within_reach(ScreenPoint pointer, float reach,
                                                      const std::vector<ScreenPoint>& polyline);

// Whether the axis (0-2) of the feature's translation ("dx", "dy", "dz") or position ("x", "y", "z")
// is free of an expression: a bound axis follows its expression and gets no arrow.
bool translation_axis_free(const AppState& app, doc::FeatureId feature, std::uint32_t axis);
bool position_axis_free(const AppState& app, doc::FeatureId feature, std::uint32_t axis);

// What the view picked: a face or edge of the evaluated model, or a reference it already named.
using ViewPick = std::variant<tessellate::ModelPick, ElementRef>;
using NamedReference = std::variant<doc::FaceRef, doc::EdgeRef, ElementRef>;

// A face by its name with its centre as hint; an edge by its two faces in key order (the one face
// twice for an edge with one) with its mid point as hint; a named reference copied. None for an index
// past the model, a skipped edge, an edge without a first face or whose second face is past the model.
std::optional<NamedReference> named_reference_of_pick(const features::BodyTopology& topology, const ViewPick& pick);

// Whether the lists hold the item: a body by its index, a face or edge pick as itself, a point as the
// reference it stands for.
bool pick_in_list(std::span<const std::uint32_t> bodies, std::span<const tessellate::ModelPick> picks,
                  std::span<const ElementRef> references, const MeasureItem& item);
// The same against the selection: the selected body, the view's picks and the picked references.
bool pick_in_selection(const AppState& app, const MeasureItem& item);

}  // namespace vx::app
