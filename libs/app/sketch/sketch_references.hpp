#pragma once
// What of the model before a sketch the sketcher offers besides the body's edges, to snap to and to bring
// in: the curves and points of earlier sketches and the construction points, axes and planes, in model
// coordinates, each with the reference that lets what comes from it follow the model.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/reference_records.hpp"

namespace vx::doc {
struct Part;
}
namespace vx::features {
struct PartEvaluation;
}

namespace vx::app {

struct AppState;
struct SketchEditor;

using ModelPoint = std::array<double, 3>;

// A curve of an earlier sketch or 3D sketch; a circle or arc also keeps its centre, normal and radius.
struct ReferenceCurve {
  std::uint32_t id = 0;  // the feature it belongs to
  std::vector<ModelPoint> points;
  std::optional<doc::LinkSource> source;
  std::optional<ModelPoint> centre;
  ModelPoint normal{};
  double radius = 0.0;
  std::string name;  // its sketch's name and its own, as the view labels it
  bool dashed = false;  // a construction curve of its sketch, drawn dashed
  bool operator==(const ReferenceCurve&) const = default;
};

enum class ConstructionKind : std::uint8_t { Point, Axis, Plane };

// Point: `a`. Axis: the segment from `a` to `b`. Plane: the parallelogram of corner `a` and edges `b`
// and `c`.
struct ConstructionElement {
  ConstructionKind kind = ConstructionKind::Point;
  ModelPoint a{}, b{}, c{};
  doc::FeatureId feature{};
  std::optional<doc::LinkSource> source;
  std::string name;
  bool operator==(const ConstructionElement&) const = default;
};

// A model point the sketch may take as a fixed, linked point: an earlier sketch's point.
struct VertexSource {
  ModelPoint at{};
  doc::LinkSource source;
  std::uint32_t id = 0;  // the feature it belongs to
  bool operator==(const VertexSource&) const = default;
};

struct SketchReferences {
  std::vector<ReferenceCurve> curves;
  std::vector<ConstructionElement> construction;
  std::vector<VertexSource> vertices;
  std::vector<std::uint32_t> hidden_curve_ids;  // ascending: sketches and construction the view does not show
  const void* made_from = nullptr;              // the evaluation they were gathered from
  std::uint64_t stamp = 0;                      // and the count of results applied then
  std::uint32_t sketch = 0;                     // the edited sketch's feature
  const void* outside_from = nullptr;           // the editor's outside edges they hold
  bool hidden(std::uint32_t id) const;
  bool operator==(const SketchReferences&) const = default;
};

// From the unsuppressed features before `sketch`, as the evaluation placed them: earlier sketches'
// curves (their construction curves dashed) and points, 3D sketches' curves and points, and the
// construction elements the view shows within the roll-back marker, axes and planes as large as the
// part view draws them (axis_segment, plane_frame).
SketchReferences gather_sketch_references(const AppState& app, const doc::Part& part,
                                          const features::PartEvaluation& evaluation, doc::FeatureId sketch,
                                          std::vector<std::uint32_t> hidden);

// The editor's references gathered again when the evaluation, the edited sketch or its outside edges
// changed, with the sketches and construction features the view does not show as its hidden ones; none
// without an evaluation.
void refresh_sketch_references(const AppState& app, SketchEditor& editor);

}  // namespace vx::app
