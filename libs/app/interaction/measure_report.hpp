#pragma once
// The measurement report: what the picked faces, edges and points measure, as rows of label and value
// texts with their language-free keys, the measured distance as a line for the view, and the centres of
// picked circles. Computed on the UI thread from the last applied rebuild; never starts one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "features/topology.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::app {

struct AppState;

// The straight-line character of one pick; `point` is unused for a direction.
struct MeasureDirection {
  enum class Kind : std::uint8_t { None, Plane, Axis, Direction };
  Kind kind = Kind::None;
  features::Point3 point{};
  features::Point3 direction{};  // unit
};

// A pick whose normal or direction cannot be normalised is None: it has no gap, axis distance or angle.
MeasureDirection measure_direction_of(const features::BodyTopology& topology, std::uint32_t kind, std::uint32_t index);
std::optional<features::Point3> circle_center_of(const features::BodyTopology& topology, std::uint32_t kind,
                                                 std::uint32_t index);
// (point on the plane, unit normal or zero).
std::pair<features::Point3, features::Point3> face_plane(const features::TopologyFace& face);
// The nearest point of the face's display triangles, the earlier triangle on a tie; none when no
// triangle belongs to it.
std::optional<features::Point3> nearest_point_on_mesh_face(const tessellate::DisplayMesh& mesh, std::uint32_t face,
                                                           features::Point3 p);
std::optional<features::Point3> closest_point_on_polyline(features::Point3 p, std::span<const features::Point3> points);
// The angle in degrees: two planes 0 to 180, two axes or directions 0 to 90, a plane and a line 90 minus
// the angle to the normal; none when either side is None.
std::optional<double> measure_angle(const MeasureDirection& a, const MeasureDirection& b);

// "plan" / "plane", "cylindre" / "cylinder", ... "autre" / "other".
// A point's text: three decimals in the interface's number format, "1,000 ; 2,500 ; -3,000" in French;
// a coordinate that is rounding noise below zero reads 0,000.
std::string point_text(const features::Point3& p);
std::string_view surface_kind_name(features::SurfaceKind kind);

using ReportRows = std::vector<std::pair<std::string, std::string>>;
// One row of the measure panel: `key` is its French caption whatever the language (what pinned measures
// tick), `label` the caption shown. Keys and rows grow together. The second form moves owned texts in.
void add_measurement_row(MeasureReport& report, std::string_view key, std::string_view label, std::string value);
void push_measurement_row(MeasureReport& report, std::string key, std::string label, std::string value);

// The inputs of the current measurement: the model selection, the picked references, the frame, the
// model generation and the precision.
MeasureInputs current_measure_inputs(const AppState& app);
// None when there is nothing to show.
std::optional<MeasureReport> measure_report(const AppState& app, const MeasureInputs& inputs);
// The report of the current inputs, computed again only when they changed and no rebuild or assembly
// job runs (the kept one is answered meanwhile).
const MeasureReport* measure_selection(AppState& app);
// A rebuild or an assembly job is running.
bool model_jobs_running(const AppState& app);

}  // namespace vx::app
