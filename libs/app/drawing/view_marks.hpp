#pragma once
// The lines a view shows besides its projected edges: centre marks on holes and bosses seen end-on, axis
// lines on cylinders seen from the side, and cosmetic thread symbols. The model's axes and threads are
// gathered once per model; each view turns them into 2D geometry of its own plane.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/records/drawing_records.hpp"

namespace vx::features {
struct BodyTopology;
}

namespace vx::app {

using doc::Vec2;
using doc::Vec3;
// p maps to R p + t; each row of R followed by t's entry.
using Placement34 = std::array<std::array<double, 4>, 3>;

// The axis of one cylindrical face that goes round its axis (more than half a turn), placed.
struct ModelAxis {
  std::vector<Vec3> points;  // the face's edge points
  std::optional<doc::DimRef> reference;
  Vec3 start{}, end{};
  Vec3 direction{};
  double radius = 0.0;
  bool operator==(const ModelAxis&) const = default;
};

// One cosmetic thread of the placed model: the threaded length on its axis.
struct ThreadRecord {
  Vec3 start{}, end{};
  double line_radius = 0.0;   // of the side lines and of the end-on circle
  double outer_radius = 0.0;  // half an end line
  std::array<bool, 2> end_marks{};  // an end line at start, at end
  bool hidden = false;
  bool operator==(const ThreadRecord&) const = default;
};

// Keys of the automatic marks: a value × 1e6, rounded half away from zero, saturated, NaN 0.
std::int64_t mark_key(double value);

namespace auto_center {
struct Mark {
  double radius = 0.0;
  Vec2 center{};
  std::array<std::int64_t, 2> key{};
  bool operator==(const Mark&) const = default;
};
struct Line {
  Vec2 from{}, to{};
  std::array<std::int64_t, 2> key{};
  bool operator==(const Line&) const = default;
};
}  // namespace auto_center
using AutoCenter = std::variant<auto_center::Mark, auto_center::Line>;

namespace thread_mark {
struct EndCircle {
  Vec2 center{};
  double radius = 0.0;
  bool operator==(const EndCircle&) const = default;
};
struct SideLines {
  bool hidden = false;
  Vec2 a1{}, b1{}, a2{}, b2{};
  bool operator==(const SideLines&) const = default;
};
struct EndLine {
  bool hidden = false;
  Vec2 a{}, b{};
  bool operator==(const EndLine&) const = default;
};
}  // namespace thread_mark
using ThreadMark = std::variant<thread_mark::EndCircle, thread_mark::SideLines, thread_mark::EndLine>;

// The side of a section view's plane that is kept: where (p − origin) · normal ≥ 0.
struct CuttingPlane {
  Vec3 origin{};
  Vec3 normal{};
};

std::vector<ModelAxis> collect_model_axes(const features::BodyTopology& body, const std::optional<Placement34>& placement,
                                          const std::vector<doc::ComponentId>& path);

struct AutoCenters {
  std::vector<AutoCenter> marks;
  std::vector<std::optional<doc::DimRef>> references;  // one per mark, same order
};
AutoCenters build_auto_centers(const std::vector<ModelAxis>& axes, const doc::Frame& frame,
                               const std::optional<CuttingPlane>& plane);

std::vector<ThreadMark> build_thread_marks(const std::vector<ThreadRecord>& threads, const doc::Frame& frame,
                                           const std::optional<CuttingPlane>& plane);

}  // namespace vx::app

namespace vx::app {

struct ProjectedLine;

// The model element a projected line comes from: an edge (a circle when seen end-on) or one side of a
// cylinder's outline, named by faces so that it survives a new projection.
enum class LineShape : std::uint8_t { Polyline = 0, Circle = 1, Unmatched = 2 };
struct LineReference {
  LineShape shape = LineShape::Unmatched;
  Vec2 center{};
  double radius = 0.0;
  doc::DimRef reference;
  Vec2 start{}, end{};
  bool straight = false;
  bool operator==(const LineReference&) const = default;
};

// One body of the projected model: its naming, its placement and its component path.
struct ReferencedBody {
  const features::BodyTopology* topology = nullptr;
  std::optional<Placement34> placement;
  std::vector<doc::ComponentId> path;
};

// One reference per line, in order: the nearest edge or cylinder outline within the model's tolerance
// (its diagonal × 0.0002), a visible line taking the nearer of two as close, a hidden one the farther.
// Past 4000 lines the matching runs in chunks over the processors.
std::vector<LineReference> reference_projected_lines(const std::vector<ProjectedLine>& lines,
                                                     const std::vector<ReferencedBody>& bodies, double diagonal,
                                                     const doc::Frame& frame);
// How many chunks `reference_projected_lines` cuts `lines` lines into on `processors` processors (0 read
// as 4): one per 2000 lines, at most one per processor, 1 below two.
std::size_t reference_chunks(std::size_t lines, unsigned processors);

// What a dimension reference names in the model, placed with its body (model space): an edge by its
// ends (straight when it is one segment) and its circle when it has one, a cylindrical face by its axis
// over the face's length, or nothing once the model no longer has it. A view turns it into what it
// shows of it.
namespace ref_model {
struct Curve {
  Vec3 start{}, end{};
  bool straight = false;
  bool operator==(const Curve&) const = default;
};
struct Circle {
  Vec3 center{};
  Vec3 normal{0, 0, 1};  // unit
  double radius = 0.0;
  Vec3 start{}, end{};
  bool straight = false;
  bool operator==(const Circle&) const = default;
};
// The axis segment runs from origin + min * direction to origin + max * direction.
struct Axis {
  Vec3 origin{};
  Vec3 direction{0, 0, 1};  // unit
  double radius = 0.0;
  double min = 0.0, max = 0.0;
  bool operator==(const Axis&) const = default;
};
struct Unresolved {
  bool operator==(const Unresolved&) const = default;
};
}  // namespace ref_model
using RefGeometry = std::variant<ref_model::Curve, ref_model::Circle, ref_model::Axis, ref_model::Unresolved>;

// The reference against the projected model's bodies: the first body of the reference's component path.
RefGeometry resolve_dim_ref(std::span<const ReferencedBody> model, const doc::DimRef& ref);
// The point moved by the placement; the point itself without one.
Vec3 place_point(const std::optional<Placement34>& placement, const Vec3& p);

}  // namespace vx::app
