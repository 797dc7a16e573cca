#pragma once
// The drawing workspace's state without a window: the shown sheet, the selection, the projected views
// the painters read, the resolved dimension references, the pending arrangement of the standard views,
// and the handle of the projection thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/edits/sheet_edits.hpp"
#include "app/drawing/view_marks.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "io/drawing_view/view_helpers.hpp"

namespace vx::render {
struct ShadedImage;
}
namespace vx::features {
struct BodyData;
}

namespace vx::app {

using doc::Vec2;
using ViewKey = io::ProjectionKey;
using ViewRequest = io::ViewProjectionSetup;

// 0 sharp edge, 1 smooth edge, 2 outline.
struct ProjectedLine {
  std::vector<Vec2> points;  // view coordinates
  bool visible = true;
  std::uint8_t kind = 0;
  bool operator==(const ProjectedLine&) const = default;
};

// One view's 2D geometry: its lines, the outlines of the cut faces of a section, and the box of both;
// the model element each line comes from; the centre marks, axis lines and thread symbols it shows (the
// marks' references in their order).
struct ViewProjection {
  std::vector<ProjectedLine> lines;
  std::vector<LineReference> line_references;  // one per line, same order
  std::vector<AutoCenter> auto_centers;
  std::vector<std::optional<doc::DimRef>> auto_center_refs;
  std::vector<ThreadMark> thread_marks;
  std::vector<std::vector<Vec2>> section_outlines;
  Vec2 min{};
  Vec2 max{};
};
using SharedProjection = std::shared_ptr<const ViewProjection>;
// The picture of a shaded view, over the rectangle of view coordinates it names.
using SharedShadedImage = std::shared_ptr<const render::ShadedImage>;

// What a dimension reference is in its view: a segment (an edge), a circle (a round edge seen face-on)
// or a point.
namespace ref_geometry {
struct Segment {
  Vec2 a{}, b{};
  bool operator==(const Segment&) const = default;
};
struct Circle {
  Vec2 centre{};
  double radius = 0.0;
  bool operator==(const Circle&) const = default;
};
struct Point {
  Vec2 at{};
  bool operator==(const Point&) const = default;
};
}  // namespace ref_geometry
using PickedGeometry = std::variant<ref_geometry::Segment, ref_geometry::Circle, ref_geometry::Point>;

// The model geometry of the sheet's measured references, by the reference's text form.
using ReferenceGeometry = std::map<std::string, RefGeometry, std::less<>>;

// "<view>:<reference in text form>": one reference measured in one view.
std::string dimension_ref_key(std::uint32_t view, const doc::DimRef& ref);

// One part of an assembly drawing as the last projection placed it: its component path, its part, its
// placement (p maps to R p + t, rows of R each followed by t's entry) and its evaluated body.
struct DrawnPart {
  std::vector<std::uint32_t> path;
  std::uint64_t part = 0;
  std::array<std::array<double, 4>, 3> placement{};
  std::shared_ptr<const features::BodyData> body;
};

// One element the dimension tool picked: its model reference and its geometry in its view.
struct DimensionPick {
  doc::DimRef reference;
  PickedGeometry geometry;
  bool operator==(const DimensionPick&) const = default;
};

struct DrawingSelection {
  std::optional<std::uint32_t> view;
  std::optional<std::uint32_t> annotation;
  std::optional<std::uint32_t> dimension;
  std::optional<std::uint32_t> parts_list;
  bool operator==(const DrawingSelection&) const = default;
};

// The running canvas tool with the points it has picked (view coordinates of its view).
namespace drawing_tool {
struct Base {
  bool operator==(const Base&) const = default;
};
struct Projected {
  std::uint32_t parent = 0;
  bool operator==(const Projected&) const = default;
};
struct SectionLine {
  std::uint32_t parent = 0;
  std::optional<Vec2> start;
  bool operator==(const SectionLine&) const = default;
};
struct Section {
  std::uint32_t parent = 0;
  std::array<Vec2, 2> line{};
  bool operator==(const Section&) const = default;
};
struct DetailCenter {
  std::uint32_t parent = 0;
  bool operator==(const DetailCenter&) const = default;
};
struct DetailRadius {
  std::uint32_t parent = 0;
  Vec2 center{};
  bool operator==(const DetailRadius&) const = default;
};
struct Detail {
  std::uint32_t parent = 0;
  Vec2 center{};
  double radius = 0.0;
  bool operator==(const Detail&) const = default;
};
struct Break {
  std::uint32_t view = 0;
  std::optional<Vec2> first;
  bool operator==(const Break&) const = default;
};
// The picks are the state's `dimension_picks`.
struct Dimension {
  bool operator==(const Dimension&) const = default;
};
struct CenterMark {
  bool operator==(const CenterMark&) const = default;
};
// A straight projected edge: its view and its two ends in view coordinates.
struct StraightEdge {
  std::uint32_t view = 0;
  Vec2 a{}, b{};
  bool operator==(const StraightEdge&) const = default;
};
struct CenterLine {
  std::optional<StraightEdge> first;
  bool operator==(const CenterLine&) const = default;
};
// The edge a balloon points at: its view, the point in view coordinates, the part's index.
struct BalloonTarget {
  std::uint32_t view = 0;
  Vec2 at{};
  std::uint64_t part = 0;
  bool operator==(const BalloonTarget&) const = default;
};
struct Balloon {
  std::optional<BalloonTarget> target;
  bool operator==(const Balloon&) const = default;
};
// What a note points at: the view (0 for the sheet itself) and the point in its coordinates.
struct NoteTarget {
  std::uint32_t view = 0;
  Vec2 at{};
  bool operator==(const NoteTarget&) const = default;
};
// `kind`: 0 free text, 1 leader, 2 surface texture, 3 feature control frame, 4 datum.
struct Note {
  std::uint8_t kind = 0;
  std::optional<NoteTarget> target;
  bool operator==(const Note&) const = default;
};
// A click places the sheet's parts list, its top left corner there.
struct PartsList {
  bool operator==(const PartsList&) const = default;
};
}  // namespace drawing_tool
using DrawingTool =
    std::variant<drawing_tool::Base, drawing_tool::Projected, drawing_tool::SectionLine, drawing_tool::Section,
                 drawing_tool::DetailCenter, drawing_tool::DetailRadius, drawing_tool::Detail, drawing_tool::Break,
                 drawing_tool::Dimension, drawing_tool::CenterMark, drawing_tool::CenterLine, drawing_tool::Balloon,
                 drawing_tool::Note, drawing_tool::PartsList>;

enum class SheetElementKind : std::uint8_t { Dimension = 0, Annotation = 1, PartsList = 2, View = 3 };
struct SheetElement {
  SheetElementKind kind = SheetElementKind::View;
  std::uint32_t id = 0;
  bool operator==(const SheetElement&) const = default;
};

// A centre mark's arm end or a centre line's end that a drag stretches: a manual one by its annotation;
// `end` 0 to 3 for the arms left, right, down and up, 0 and 1 for a line's start and finish; `position`
// is where the arm or line is drawn to end, on the sheet.
struct DrawingHandle {
  std::optional<std::array<std::int64_t, 2>> key;  // an automatic mark or line
  std::optional<std::uint32_t> annotation;
  std::uint64_t end = 0;
  Vec2 position{};
  std::uint32_t view = 0;
  bool mark = false;
  bool operator==(const DrawingHandle&) const = default;
};

// What the primary button drags: a handle, or the element, its position when the drag began (sheet mm
// for a view or a parts list, view coordinates for a dimension), the press point and the travel in pixels
// so far.
struct DrawingDrag {
  std::optional<DrawingHandle> handle;
  SheetElement element;
  Vec2 start{};
  Vec2 press{};
  std::array<float, 2> travel{};
  bool first = true;
};

// The drawing, sheet and canvas size the sheet was last fitted for.
struct CanvasFit {
  std::uint64_t drawing = 0;
  std::uint64_t sheet = 0;
  std::array<float, 2> size{};
  bool operator==(const CanvasFit&) const = default;
};

struct ProjectionWorker;
struct HeldProjectionJob;
struct DialogExport;
struct DimensionPaintCache;

struct DrawingUiState {
  DrawingUiState();
  DrawingUiState(DrawingUiState&&) noexcept;
  DrawingUiState& operator=(DrawingUiState&&) noexcept;
  ~DrawingUiState();

  std::uint64_t active_sheet = 0;
  DrawingSelection selection;
  bool fit_requested = true;  // the canvas fits the sheet on its next frame

  // The canvas: the sheet's origin in pixels from the canvas corner, pixels per millimetre, the fit.
  std::optional<CanvasFit> fitted_for;
  std::array<float, 2> pan{};
  float zoom = 1.0f;
  std::optional<DrawingTool> tool;
  std::vector<DimensionPick> dimension_picks;  // at most two, all in `dimension_view`
  std::optional<std::uint32_t> dimension_view;
  std::optional<SheetElement> hovered;
  std::optional<DrawingDrag> drag;
  doc::ViewOrientation base_orientation = doc::ViewOrientation::Front;
  std::optional<std::uint64_t> document_seen;  // the document these caches belong to

  // The projections of the shown sheet's views by key, the model's box centre they share as anchor,
  // and the model geometry of the references the last result resolved.
  std::map<std::array<std::int64_t, 11>, SharedProjection> projections;
  std::optional<std::array<double, 3>> model_centre;
  ReferenceGeometry reference_geometry;
  std::map<std::array<std::int64_t, 11>, SharedShadedImage> shaded_images;  // by the view key's slot
  std::vector<DrawnPart> placed_parts;  // an assembly drawing's
  std::map<std::uint64_t, double> part_masses;  // kg per part index, for parts with a material
  // How many times the canvas tessellated a view's lines anew (its line cache missed): a pan moves the
  // kept ones.
  std::uint64_t view_line_builds = 0;
  std::optional<std::string> projection_error;

  // The fingerprint of the inputs last sent, and whether its answer is still awaited.
  std::optional<std::uint64_t> sent_fingerprint;
  bool projection_pending = false;
  std::optional<std::array<std::uint64_t, 6>> inputs_seen;  // revision, document, drawing, sheet, mode, section line
  std::uint64_t sent_generation = 0;

  // The standard views to lay out once they are projected.
  bool arrangement_pending = false;
  std::uint64_t arrangement_drawing = 0;
  std::uint64_t arrangement_sheet = 0;
  doc::StandardViews arrangement_views;

  std::unique_ptr<ProjectionWorker> worker;  // started with the first job

  // Drawing changes stored so far, and while a parked tool call runs, the count when it began: its
  // waits then never hold the frame (see `wait_for_drawing_projections`).
  std::uint64_t changes_stored = 0;
  std::optional<std::uint64_t> parked_call_from;
  // The drawing tool calls not answered yet, in arrival order: each runs only once those before it have
  // answered, so that a later call never acts on a sheet an earlier one is still showing or exporting.
  // A call whose client went away expires.
  std::vector<std::weak_ptr<const void>> queued_calls;
  // A tool call's new drawing while its first projection runs as the window's document job, whose
  // cancel is the call's: the card's Cancel and Escape in the sheet give the call up. Ended with the
  // drawing's state, once the call has expired, or once its cancel is set.
  std::weak_ptr<const void> job_call;
  std::shared_ptr<std::atomic<bool>> job_cancel;
  std::unique_ptr<HeldProjectionJob> job_hold;  // keeps the job slot's channel open

  // The exports chosen in the save dialog, painted between frames, the first one under way.
  std::vector<DialogExport> dialog_exports;

  // The dimensions' shapes of the last paint, which the painters keep through a const state
  // (`painted_dimensions`).
  mutable std::unique_ptr<DimensionPaintCache> dimension_paint;
};

// The projections map's key of a view key.
std::array<std::int64_t, 11> projection_slot(const ViewKey& key);

}  // namespace vx::app
