#pragma once
// The four sheet painters, always run in this order: the sheet (paper, frame, title block, views and
// their markers), the dimensions, the annotations and the parts lists. `plain` leaves out hover and
// selection highlights, as the export wants.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/drawing/drawing_state.hpp"
#include "app/drawing/drawing_view_rules.hpp"
#include "app/drawing/sheet_shapes.hpp"

namespace vx::app {

struct AppState;
struct DimensionHit;

// Where a view sits on the sheet: the break bands taken out (their far sides moved back, largest start
// first), then sheet point = scale · (view point − anchor) + at. A detail view keeps what its circle holds.
struct ViewMap {
  Vec2 at{};
  double scale = 1.0;
  Vec2 anchor{};
  ViewClip clip;
  bool operator==(const ViewMap&) const = default;
};
std::optional<ViewMap> view_map(const AppState& app, const doc::Drawing& drawing, const doc::Sheet& sheet,
                                std::uint32_t view);
// The view maps of one sheet, each made once: a frame asks for the same view's map once per dimension.
class ViewMaps {
 public:
  ViewMaps(const AppState& app, const doc::Drawing& drawing, const doc::Sheet& sheet)
      : app_(app), drawing_(drawing), sheet_(sheet) {}
  const std::optional<ViewMap>& operator()(std::uint32_t view);

 private:
  const AppState& app_;
  const doc::Drawing& drawing_;
  const doc::Sheet& sheet_;
  std::deque<std::pair<std::uint32_t, std::optional<ViewMap>>> seen_;  // stays put as it grows
};
// The view's projection as the last result gave it; none before it came.
const ViewProjection* projection_of(const AppState& app, const doc::Sheet& sheet, const doc::Drawing& drawing,
                                    std::uint32_t view);
// The same, shared: what a cache of its painting keeps as the projection's identity.
SharedProjection shared_projection_of(const AppState& app, const doc::Sheet& sheet, const doc::Drawing& drawing,
                                      std::uint32_t view);
// A point inside a removed band lands on the band's start.
Vec2 view_to_sheet(const ViewMap& map, Vec2 p);
Vec2 sheet_to_view(const ViewMap& map, Vec2 q);
// One polyline of view coordinates as sheet polylines: cut at the break bands, the far sides moved back,
// clipped to the detail circle.
std::vector<std::vector<Vec2>> map_view_polyline(const ViewMap& map, const std::vector<Vec2>& points);
// Hatching segments at 45 degrees, `spacing` apart, inside the closed loops (even-odd); none past 4000
// scan lines.
std::vector<std::array<Vec2, 2>> hatch_lines(const std::vector<std::vector<Vec2>>& loops, double spacing);

// The pieces a shaded view's picture over [min, max] (view coordinates) is drawn in: the detail circle
// as 48 points, else the rectangle cut by the break bands, each piece moved whole by its breaks.
std::vector<ViewRegion> image_patches(const ViewMap& map, Vec2 min, Vec2 max);

struct PaintTarget {
  const doc::Drawing* drawing = nullptr;
  const doc::Sheet* sheet = nullptr;
  std::uint64_t sheet_index = 0;
  bool plain = false;
  // The views' hatching and projected lines left out of `paint_sheet`, for a caller that paints them
  // from its own cache (`paint_view_lines`).
  bool lines_apart = false;
};

// One view's hatching, cut outlines and projected lines (hidden ones first), as `paint_sheet` paints them.
void paint_view_lines(const doc::DrawingView& view, const ViewMap& map, const ViewProjection& projection, Ink ink,
                      SheetShapes& out);
// The colour a view is painted in: the accent when selected, the hover colour when hovered (neither plain).
Ink view_ink(const AppState& app, const PaintTarget& target, std::uint32_t view);

void paint_sheet(const AppState& app, const PaintTarget& target, SheetShapes& out);
void paint_dimensions(const AppState& app, const PaintTarget& target, SheetShapes& out);
// The same, also noting for each painted dimension what its hit test needs.
void paint_dimensions(const AppState& app, const PaintTarget& target, SheetShapes& out, std::vector<DimensionHit>* hits);
void paint_annotations(const AppState& app, const PaintTarget& target, SheetShapes& out);
void paint_parts_lists(const AppState& app, const PaintTarget& target, SheetShapes& out);
// The topmost annotation of the sheet under a sheet point: centre marks within 1.5 mm of an arm, centre
// lines within 1.5 mm of the line; the other kinds within 1.2 mm of a stroke or circle, or inside their
// text, frame or balloon. An annotation of a view that is gone is never hit.
std::optional<std::uint32_t> hit_annotation(const AppState& app, const PaintTarget& target, Vec2 p);
// The topmost dimension at sheet point p: within 4 mm of its text's place, else within 1.2 mm of one of its
// lines or arcs (an orphan by its text only); from the dimensions as last painted, painted again only when
// an input changed.
std::optional<std::uint32_t> hit_dimension(const AppState& app, const PaintTarget& target, Vec2 p);
// All four, in order.
SheetShapes paint_all(const AppState& app, const PaintTarget& target);

// The two points a linear dimension measures between, in view coordinates: a segment's ends; two points or
// circle centres; a point and its foot on a segment's line; two parallel segments (within 0.02 of a sine)
// the first one's start and its foot on the second's line, so the distance is square to them. A circle alone
// gives its horizontal diameter. None for anything else.
std::optional<std::pair<Vec2, Vec2>> measured_points(const std::vector<PickedGeometry>& g);

// What a view of that frame shows of a reference's model geometry, to measure: an edge's end or centre
// point, a straight edge as its segment, a round edge seen face-on as its circle, a cylinder's axis as
// its point end-on or its line across the line of sight, an outline as that side's silhouette line
// across it. None for anything else (a curve's chord, an axis at a slant, a gone element).
std::optional<PickedGeometry> project_dimension_target(const RefGeometry& geometry, const doc::DimTarget& target,
                                                      const doc::Frame& frame);

// A dimension drawn on the sheet: extension and dimension lines, the arc of an angle, the arrowheads
// (tip on the geometry, head pointing along the unit direction), the middle of the text's bottom edge
// and the text's slant (counter-clockwise, never upside down), with the value it measures (model
// units, degrees for an angle). `at` is the text position in view coordinates; none when the
// geometry cannot be measured that way.
struct DimensionShapes {
  std::vector<std::array<Vec2, 2>> lines;
  std::vector<std::vector<Vec2>> arcs;
  std::vector<std::array<Vec2, 2>> arrows;
  Vec2 text_at{};
  double value = 0.0;
  double text_angle = 0.0;
  bool operator==(const DimensionShapes&) const = default;
};
std::optional<DimensionShapes> dimension_shapes(doc::DimKind kind, const std::vector<PickedGeometry>& g, Vec2 at,
                                                const ViewMap& map);
// A dimension's lines, arcs and arrowheads with its text, in one colour.
void paint_dimension(SheetShapes& out, const DimensionShapes& shapes, const std::string& text, Ink ink);

// A dimension's measured value in model units (degrees for an angle) and its painted text; none while
// a reference is not resolved yet, orphan when one is gone from the model.
struct DimensionValue {
  double value = 0.0;
  bool orphan = false;
};
std::optional<DimensionValue> dimension_value(const AppState& app, const doc::Dimension& dimension);
// The value with that many decimals, its trailing zeros and separator dropped: 12.50 → 12.5, 10,00 → 10.
std::string trimmed_number(double value, int decimals);
// The painted text: the value with the precision's decimals, with R, Ø or ° by kind, put in place of every
// "<>" of the dimension's own text, then its tolerance (± when symmetric) trimmed to one decimal more.
std::string dimension_text(const doc::Dimension& dimension, const DimensionValue& value);

}  // namespace vx::app
