/*
 * Turns a drawing sheet into a flat list of shapes in sheet millimetres, for the canvas and for
 * the plain target of the export. `view_map` gives each view its placement, through which its
 * lines pass: breaks first, then the crop circle, then scale and position. Projections, shaded
 * images, masses and resolved references are only looked up in the drawing state; what is absent
 * is left out or drawn as a placeholder. For dimensions and notes the hit tests reuse the painted
 * strokes. `paint_all` sets the stacking order.
 */
#include "app/drawing/sheet_painters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/painted_dimensions.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "render/circle_samples.hpp"
#include "render/shade_image.hpp"
#include "sketch/text/layout.hpp"

namespace vx::app {

// `zoom` is screen pixels per sheet millimetre, so this is a 0.5 mm line held between 1 and 4
// pixels: zoom 1.4 gives 0.7 and is raised to 1, zoom 6 gives 3, zoom 10 gives 5 and is cut to 4.
double heavy_width_px(double zoom) { return std::min(std::max(0.5 * zoom, 1.0), 4.0); }
double light_width_px(double zoom) { return std::min(std::max(0.25 * zoom, 0.6), 2.0); }

double stroke_width_px(Stroke stroke, double zoom) {
  switch (stroke) {
    case Stroke::Heavy: return heavy_width_px(zoom);
    case Stroke::Light: return light_width_px(zoom);
    case Stroke::Frame: return 1.5;
    case Stroke::Hair: return 1.0;
    case Stroke::Bold: return 2.0;
    case Stroke::Hatch: return 0.8 * light_width_px(zoom);
    case Stroke::Marked: return std::max(light_width_px(zoom), 1.5);
  }
  return 1.0;
}

std::array<double, 2> dash_pattern_px(Dash dash, double zoom) {
  switch (dash) {
    case Dash::Short: return {6.0, 4.0};
    case Dash::Long: return {8.0, 3.0};
    // The hidden dash is 3 mm on and 1 mm off; at zoom 2 that is 6 and 2 pixels. Below zoom 1 the
    // dash stays at 3 pixels, and taking the gap from the dash keeps the 3 to 1 ratio there too.
    case Dash::Hidden: {
      const double on = std::max(3.0 * zoom, 3.0);
      return {on, on / 3.0};
    }
    case Dash::Cutting: return {std::max(8.0 * zoom, 6.0), std::max(2.0 * zoom, 2.0)};
  }
  return {6.0, 4.0};
}

double arrow_head_px(double zoom) { return std::max(3.0 * zoom, 5.0); }

// Gives the tip and the two back corners of a triangle as long as `length` and 0.7 of it wide. Tip
// (10, 0), direction (2, 0) and length 5 give back corners (5, 1.75) and (5, -1.75). A zero
// direction is kept as zero, so the three points then coincide at the tip.
std::array<Vec2, 3> arrow_head(Vec2 tip, Vec2 direction, double length) {
  const double l = std::hypot(direction[0], direction[1]);
  const Vec2 u = l > 0.0 ? Vec2{direction[0] / l, direction[1] / l} : direction;
  const Vec2 n{-u[1], u[0]};
  const Vec2 base{tip[0] - length * u[0], tip[1] - length * u[1]};
  const double w = 0.35 * length;
  return {tip, Vec2{base[0] + w * n[0], base[1] + w * n[1]}, Vec2{base[0] - w * n[0], base[1] - w * n[1]}};
}

// Cuts a chain line into dashes and dots laid out from its middle, so that the pattern is the same
// towards both ends. At zoom 1 the dash is 12, the gap 2 and the dot 1, a period of 17: the centre
// dash covers -6 to 6, a dot 8 to 9, the next dash 11 to 23. `piece` trims what sticks out beyond
// the line.
std::vector<std::array<Vec2, 2>> dash_dot_pieces(Vec2 a, Vec2 b, double zoom) {
  const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
  // Written as a negated test so that a NaN length is refused as well as a line under half a
  // pixel.
  if (!(length >= 0.5)) return {};
  const double h = length / 2;
  const double dash = std::max(12 * zoom, 8.0), gap = std::max(1.5 * zoom, 2.0), dot = std::max(0.5 * zoom, 1.0);
  const double period = 2 * gap + dash + dot;
  // A line of more than 1000 periods each side of its middle comes back whole, which bounds the
  // number of pieces.
  if (h / period > 1000) return {{a, b}};
  const Vec2 mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}, d{(b[0] - a[0]) / length, (b[1] - a[1]) / length};
  std::vector<std::array<Vec2, 2>> out;
  const auto piece = [&](double s0, double s1) {
    s0 = std::max(s0, -h);
    s1 = std::min(s1, h);
    if (s1 > s0) out.push_back({Vec2{mid[0] + d[0] * s0, mid[1] + d[1] * s0}, Vec2{mid[0] + d[0] * s1, mid[1] + d[1] * s1}});
  };
  const auto n = static_cast<std::int64_t>(std::ceil(h / period));
  for (std::int64_t k = -(n + 1); k <= n + 1; ++k) {
    const double c = static_cast<double>(k) * period;
    piece(c - dash / 2, c + dash / 2);
    piece(c + dash / 2 + gap, c + dash / 2 + gap + dot);
  }
  return out;
}

// Keeps the parts of a polyline inside a circle. For each segment v + t·w the equation |v + t·w -
// c| = r is solved as a quadratic, whose roots bound the inside part. From (-2, 0) to (2, 0) with
// radius 1 the terms are cc = 16, gg = -16 and ff = 3, so the roots are 0.25 and 0.75 and the
// piece runs from (-1, 0) to (1, 0).
std::vector<std::vector<Vec2>> clip_polyline_to_circle(const std::vector<Vec2>& points, Vec2 c, double r) {
  std::vector<std::vector<Vec2>> out;
  std::vector<Vec2> run;
  const auto end_run = [&] {
    if (run.size() >= 2) out.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 v = points[i - 1];
    const double wx = points[i][0] - v[0], wy = points[i][1] - v[1];
    const double fx = v[0] - c[0], fy = v[1] - c[1];
    const double cc = wx * wx + wy * wy, gg = 2 * (fx * wx + fy * wy), ff = fx * fx + fy * fy - r * r;
    // The part of the segment inside the circle, as parameters g..h along it.
    bool inside = false;
    double g = 0.0, h = 1.0;
    // A segment of no length would divide by zero below, so it only tests its point; when inside,
    // it repeats the point and keeps the run going.
    if (cc < 1e-24) {
      inside = ff <= 0;
    } else if (const double d = gg * gg - 4 * cc * ff; d > 0) {
      g = std::max((-gg - std::sqrt(d)) / (2 * cc), 0.0);
      h = std::min((-gg + std::sqrt(d)) / (2 * cc), 1.0);
      inside = h > g;
    }
    // A segment that only touches the circle adds nothing.
    if (!inside || h <= g + 1e-12) {
      end_run();
      continue;
    }
    const auto at = [&](double t) { return Vec2{v[0] + wx * t, v[1] + wy * t}; };
    // A start parameter above zero means the segment came in from outside, so it cannot continue
    // the run before it.
    if (run.empty() || g > 1e-12) {
      end_run();
      run.push_back(at(g));
    }
    run.push_back(at(h));
    // The segment leaves the circle before its end, so the next one must start a new run even if
    // it comes back in.
    if (h < 0.999999999999) end_run();
  }
  end_run();
  return out;
}

// Finds the two points whose distance a linear dimension measures. One segment gives its ends, one
// circle the ends of its horizontal diameter; two points or circles give themselves or their
// centres. With a segment and a point, the point comes first and its foot on the segment's line
// second, whichever order they were picked in. Other combinations give none, which the callers
// show as an orphan.
std::optional<std::pair<Vec2, Vec2>> measured_points(const std::vector<PickedGeometry>& g) {
  const auto point_of = [](const PickedGeometry& r) -> std::optional<Vec2> {
    if (const auto* c = std::get_if<ref_geometry::Circle>(&r)) return c->centre;
    if (const auto* p = std::get_if<ref_geometry::Point>(&r)) return p->at;
    return std::nullopt;
  };
  // The foot lies on the endless line through the segment, not clamped to its ends: for (5, 3) and
  // the segment from (0, 0) to (2, 0), t is 2.5 and the foot (5, 0).
  const auto foot = [](Vec2 e, const ref_geometry::Segment& s) {
    const Vec2 u{s.b[0] - s.a[0], s.b[1] - s.a[1]};
    const double uu = u[0] * u[0] + u[1] * u[1];
    if (uu < 1e-24) return s.a;
    const double t = ((e[0] - s.a[0]) * u[0] + (e[1] - s.a[1]) * u[1]) / uu;
    return Vec2{s.a[0] + t * u[0], s.a[1] + t * u[1]};
  };
  if (g.size() == 1) {
    if (const auto* s = std::get_if<ref_geometry::Segment>(&g[0])) return std::pair{s->a, s->b};
    if (const auto* c = std::get_if<ref_geometry::Circle>(&g[0]))
      return std::pair{Vec2{c->centre[0] - c->radius, c->centre[1]}, Vec2{c->centre[0] + c->radius, c->centre[1]}};
    return std::nullopt;
  }
  if (g.size() != 2) return std::nullopt;
  const auto* s1 = std::get_if<ref_geometry::Segment>(&g[0]);
  const auto* s2 = std::get_if<ref_geometry::Segment>(&g[1]);
  if (s1 && s2) {
    const auto unit_of = [](const ref_geometry::Segment& s) {
      const Vec2 d{s.b[0] - s.a[0], s.b[1] - s.a[1]};
      const double l = std::max(std::hypot(d[0], d[1]), 1e-300);
      return Vec2{d[0] / l, d[1] / l};
    };
    const Vec2 u1 = unit_of(*s1), u2 = unit_of(*s2);
    // Two segments have a distance only when parallel. The cross product of unit vectors is the
    // sine of their angle, so 0.02 allows about 1.15 degrees; `angle_corner` refuses that same
    // range, so nearly parallel lines are not given an angle.
    if (!(std::abs(u2[0] * u1[1] - u2[1] * u1[0]) < 0.02)) return std::nullopt;
    return std::pair{s1->a, foot(s1->a, *s2)};
  }
  if (s1) {
    const auto p = point_of(g[1]);
    if (!p) return std::nullopt;
    return std::pair{*p, foot(*p, *s1)};
  }
  const auto p = point_of(g[0]);
  if (!p) return std::nullopt;
  if (s2) return std::pair{*p, foot(*p, *s2)};
  const auto q = point_of(g[1]);
  if (!q) return std::nullopt;
  return std::pair{*p, *q};
}

namespace {

constexpr double kPi = std::numbers::pi;

bool third_angle(const doc::Drawing& drawing) { return drawing.standard == doc::DrawingStandard::Asme; }

Vec2 add(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
Vec2 mul(Vec2 a, double s) { return {a[0] * s, a[1] * s}; }
double length(Vec2 a) { return std::hypot(a[0], a[1]); }
Vec2 unit(Vec2 a) {
  const double l = std::max(length(a), 1e-300);
  return {a[0] / l, a[1] / l};
}

// The corner two lines make: their crossing, each segment's end farther from it (the rays the angle
// is measured between, so that an obtuse corner reads obtuse) and the angle in degrees. None when the
// lines are parallel.
struct AngleCorner {
  Vec2 vertex{}, far1{}, far2{};
  double degrees = 0.0;
};
// Crosses the two lines by solving for t, the distance from the start of `s1` along its direction.
// For `s1` from (0, 0) to (8, 0) and `s2` from (5, 4) to (5, -1), t is 5, the vertex (5, 0), the
// far ends (0, 0) and (5, 4), and the angle 90 degrees. The vertex may lie outside both segments.
std::optional<AngleCorner> angle_corner(const ref_geometry::Segment& s1, const ref_geometry::Segment& s2) {
  const Vec2 u1 = unit(sub(s1.b, s1.a)), u2 = unit(sub(s2.b, s2.a));
  const double cross = u1[0] * u2[1] - u1[1] * u2[0];
  if (std::abs(cross) < 0.02) return std::nullopt;
  const Vec2 d = sub(s2.a, s1.a);
  const double t = (d[0] * u2[1] - d[1] * u2[0]) / cross;
  AngleCorner c;
  c.vertex = add(s1.a, mul(u1, t));
  const auto farther = [&](const ref_geometry::Segment& s) {
    return length(sub(s.a, c.vertex)) > length(sub(s.b, c.vertex)) ? s.a : s.b;
  };
  c.far1 = farther(s1);
  c.far2 = farther(s2);
  const Vec2 r1 = unit(sub(c.far1, c.vertex)), r2 = unit(sub(c.far2, c.vertex));
  // Rounding can push the dot product of two unit vectors just past 1, where `acos` returns NaN;
  // the clamp prevents that.
  c.degrees = std::acos(std::clamp(r1[0] * r2[0] + r1[1] * r2[1], -1.0, 1.0)) * 57.29577951308232;
  return c;
}

// A point moved by the bands it lies beyond; inside a band it lands on the band's start.
Vec2 shift_by_breaks(const ViewClip& clip, Vec2 p) {
  // The breaks are applied in list order, each to the coordinate the one before left, and
  // `sheet_to_view` undoes them in reverse. For a band from 10 to 30 with gap 18, 40 becomes 22,
  // 20 becomes 10 and 5 stays.
  for (const PreparedBreak& b : clip.breaks) {
    double& c = p[b.axis];
    if (c >= b.end) c -= b.gap;
    else if (c > b.start) c = b.start;
  }
  return p;
}

Vec2 place(const ViewMap& map, Vec2 p) { return add(mul(sub(p, map.anchor), map.scale), map.at); }

}  // namespace

// Looks up the finished projection under the key its setup produces, so views with equal setups
// share one. Null means the view has no setup, or no projection is held for it yet; `paint_view`
// then works without it.
SharedProjection shared_projection_of(const AppState& app, const doc::Sheet& sheet, const doc::Drawing& drawing,
                                      std::uint32_t view) {
  auto request = io::view_projection_setup(sheet, view, third_angle(drawing));
  if (!request) return nullptr;
  auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
  return found == app.drawing->projections.end() ? nullptr : found->second;
}

const ViewProjection* projection_of(const AppState& app, const doc::Sheet& sheet, const doc::Drawing& drawing,
                                    std::uint32_t view) {
  // The temporary shared pointer ends here; the raw pointer stays good only while the entry in
  // `projections` keeps its own hold on the projection.
  return shared_projection_of(app, sheet, drawing, view).get();
}

namespace {

// Selected in the accent, else hovered in the hover colour; the export paints neither.
Ink element_ink(const AppState& app, const PaintTarget& target, SheetElementKind kind, std::uint32_t id, bool selected) {
  if (target.plain) return Ink::Ink;
  if (selected) return Ink::Accent;
  const auto& hovered = app.drawing->hovered;
  return hovered && hovered->kind == kind && hovered->id == id ? Ink::Hover : Ink::Ink;
}

void arrow(SheetShapes& out, Vec2 tip, Vec2 direction, Ink ink) { out.items.emplace_back(shape::Arrow{tip, direction, ink}); }

void leader(SheetShapes& out, Vec2 from, Vec2 to, Ink ink) {
  io::LineCollection segment;
  io::push_arrow_segment(segment, from, to);
  for (const auto& line : segment.lines) out.line(line, Stroke::Light, ink);
  for (const auto& [tip, direction] : segment.arrowheads) arrow(out, tip, direction, ink);
}

void rect(SheetShapes& out, Vec2 a, Vec2 b, Stroke stroke, Ink ink = Ink::Ink) {
  out.line({a, {b[0], a[1]}, b, {a[0], b[1]}}, stroke, ink, false, true);
}

std::string dash_if_empty(const std::string& text) { return text.empty() ? std::string("-") : text; }

// Draws the 180 by 54 mm block in the lower right corner of the sheet frame; on a sheet 420 wide
// it spans x 230 to 410. The ruling follows 9 mm rows counted from the bottom, the same rows the
// cell table below uses, so the two must change together.
void paint_title_block(const AppState& app, const PaintTarget& target, SheetShapes& out, double W) {
  const double X0 = W - 190;
  rect(out, {X0, 10}, {X0 + 180, 64}, Stroke::Heavy);
  for (double x : {X0 + 60, X0 + 140}) out.line({{x, 10}, {x, 46}}, Stroke::Light);
  out.line({{X0 + 100, 46}, {X0 + 100, 64}}, Stroke::Light);
  for (double y : {46.0, 55.0}) out.line({{X0, y}, {X0 + 180, y}}, Stroke::Light);
  for (double y : {19.0, 28.0, 37.0}) {
    out.line({{X0, y}, {X0 + 60, y}}, Stroke::Light);
    out.line({{X0 + 140, y}, {X0 + 180, y}}, Stroke::Light);
  }
  for (double y : {19.0, 28.0}) out.line({{X0 + 60, y}, {X0 + 140, y}}, Stroke::Light);

  const doc::Drawing& drawing = *target.drawing;
  const doc::Sheet& sheet = *target.sheet;
  const doc::Part* part = nullptr;
  if (const auto* p = std::get_if<doc::drawing_source::Part>(&drawing.source); p && p->value < app.document->parts.size())
    part = &app.document->parts[p->value];
  const std::string designation = part ? dash_if_empty(part->properties.designation) : "-";
  const std::string reference = part ? dash_if_empty(part->properties.reference) : "-";
  const std::string supplier = part ? dash_if_empty(part->properties.supplier) : "-";
  const std::string supplier_ref = part ? dash_if_empty(part->properties.supplier_reference) : "-";
  const std::string material = part && part->material ? part->material->name : "-";
  std::string mass = "-";
  if (const auto* p = std::get_if<doc::drawing_source::Part>(&drawing.source)) {
    if (auto m = app.drawing->part_masses.find(p->value); m != app.drawing->part_masses.end())
      mass = i18n::format_number(m->second, 3) + " kg";
  }
  std::string scale = "-";
  // The block has room for one scale, and the first base view in sheet order gives it.
  for (const auto& v : sheet.views)
    if (std::holds_alternative<doc::view_kind::Base>(v.kind)) {
      scale = doc::format_scale(v.scale);
      break;
    }
  static constexpr const char* formats[] = {"A4", "A3", "A2", "A1", "A0"};
  const std::string position = std::to_string(target.sheet_index + 1) + " / " + std::to_string(drawing.sheets.size());
  struct Cell {
    int row;
    double x;
    std::string_view label;
    std::string value;
    bool title;
  };
  // Each row number is a 9 mm step up from y 10, so row 5 is the top one, from 55 to 64. The title
  // starts in row 2 and takes two rows, 28 to 46, which is why no line was ruled at 37 in the
  // middle column.
  const Cell cells[] = {
      {5, X0, "Designation", designation, false},
      {5, X0 + 100, i18n::ui("Reference", "Part number"), reference, false},
      {4, X0, i18n::ui("Fournisseur", "Supplier"), supplier, false},
      {4, X0 + 100, i18n::ui("Ref. fournisseur", "Supplier part number"), supplier_ref, false},
      {3, X0, i18n::ui("Societe", "Company"), sheet.title.company, false},
      {2, X0, i18n::ui("Auteur", "Author"), sheet.title.author, false},
      {1, X0, "Date", sheet.title.date, false},
      {0, X0, "Revision", sheet.title.revision, false},
      {2, X0 + 60, i18n::ui("Titre", "Title"), sheet.title.title, true},
      {1, X0 + 60, i18n::ui("Matiere", "Material"), material, false},
      {0, X0 + 60, i18n::ui("Masse", "Mass"), mass, false},
      {3, X0 + 140, i18n::ui("Echelle", "Scale"), scale, false},
      {2, X0 + 140, i18n::ui("Format", "Size"), formats[static_cast<std::size_t>(sheet.format) % 5], false},
      {1, X0 + 140, i18n::ui("Feuille", "Sheet"), position, false},
      {0, X0 + 140, i18n::ui("Numero", "Number"), sheet.title.number, false},
  };
  for (const Cell& cell : cells) {
    const double k = cell.title ? 2 : 1;
    // The label's top edge sits 1 mm under the cell's top: its baseline is one label height lower.
    out.text(std::string(cell.label), {cell.x + 1.5, 10 + 9 * (cell.row + k) - 1 - 1.8}, 1.8, TextAnchor::Left,
             Ink::Label);
    const double h = cell.title ? 5.0 : 2.5;
    // The value's middle sits at this share of a row above the cell's bottom: for a common cell in
    // row 0, 10 + 3.6 - 1.25 gives a baseline at 12.35, leaving the upper part to the label.
    const double f = cell.title ? 0.85 : 0.4;
    out.text(cell.value, {cell.x + 3, 10 + 9 * (cell.row + f) - h / 2}, h, TextAnchor::Left, Ink::Ink);
    // The sheet fitted to a common window is at about 1.4 pixels a millimetre, where the 1.8 mm labels fall
    // under the canvas's 4-pixel font: they keep that font down to the zoom where a cell is still 9 pixels
    // high, so that the block shows what the export writes.
    for (std::size_t i = out.items.size() - 2; i < out.items.size(); ++i) {
      // The last two items are the label and value just added. This relies on each `out.text` call
      // adding one item of the text alternative; `std::get` throws on another.
      auto& text = std::get<shape::Text>(out.items[i]);
      text.min_px = 4.0;
      text.min_zoom = kTitleBlockTextZoom;
    }
  }
}

// A centre line in view coordinates, cut by the breaks like the view's own lines.
void centre_line(SheetShapes& out, const ViewMap& map, Vec2 from, Vec2 to, Ink ink, Stroke stroke = Stroke::Light) {
  for (auto& piece : map_view_polyline(map, {from, to})) out.chain_line(std::move(piece), stroke, ink);
}

// The view's automatic centre marks and axis lines, stretched by the view's own adjustments, then its
// thread symbols; marks overhang their circle or axis by 3 mm of the sheet.
void paint_view_marks(const doc::DrawingView& view, const ViewMap& map, const ViewProjection& projection, Ink ink,
                      SheetShapes& out) {
  // The overhang is turned into view units: at scale 0.5, 3 mm on the sheet is 6 units. The floor
  // avoids a division by zero.
  const double o = 3.0 / std::max(map.scale, 1e-12);
  if (view.centers)
    for (const AutoCenter& centre : projection.auto_centers) {
      if (const auto* mark = std::get_if<auto_center::Mark>(&centre)) {
        // Extra lengths for the left, right, lower and upper arm, zero when the mark was not
        // adjusted. A radius of 5 at scale 1 with 2 extra on the left runs from 10 left of the
        // centre to 8 right of it.
        doc::Vec4 e{};
        for (const doc::MarkEnd& end : view.mark_ends)
          if (end.key == mark->key) e = end.extra;
        const double a = mark->radius + o;
        const Vec2 c = mark->center;
        centre_line(out, map, {c[0] - (e[0] + a), c[1]}, {c[0] + (e[1] + a), c[1]}, ink);
        centre_line(out, map, {c[0], c[1] - (e[2] + a)}, {c[0], c[1] + (e[3] + a)}, ink);
      } else {
        const auto& line = std::get<auto_center::Line>(centre);
        if (line.from == line.to) continue;
        Vec2 e{};
        for (const doc::AxisEnd& end : view.axis_ends)
          if (end.key == line.key) e = end.extra;
        const Vec2 d = unit(sub(line.to, line.from));
        centre_line(out, map, sub(line.from, mul(d, e[0] + o)), add(line.to, mul(d, e[1] + o)), ink);
      }
    }
  // A hidden thread line looks like the hidden edges beside it.
  const Ink secondary = ink == Ink::Ink ? Ink::Secondary : ink;
  // Thread lines follow the view's switch for hidden edges; a visible one takes the stroke its
  // caller gives.
  const auto segment = [&](Vec2 a, Vec2 b, bool hidden, Stroke stroke) {
    if (hidden && !view.hidden) return;
    for (auto& piece : map_view_polyline(map, {a, b})) {
      if (hidden) out.dashed_line(std::move(piece), Stroke::Light, secondary, Dash::Hidden);
      else out.line(std::move(piece), stroke, ink);
    }
  };
  for (const ThreadMark& mark : projection.thread_marks) {
    if (const auto* circle = std::get_if<thread_mark::EndCircle>(&mark)) {
      // Three quarters of the thread's circle, open between 0 and 90 degrees.
      std::vector<Vec2> arc;
      // The sweep starts at 90 degrees and covers 270 in 54 steps of 5, ending at 360.
      render::for_arc_samples(std::numbers::pi / 2, 1.5 * std::numbers::pi, 54, 0, 54, [&](double cs, double sn) {
        arc.push_back({circle->center[0] + circle->radius * cs, circle->center[1] + circle->radius * sn});
      });
      for (auto& piece : map_view_polyline(map, arc)) out.line(std::move(piece), Stroke::Light, ink);
    } else if (const auto* sides = std::get_if<thread_mark::SideLines>(&mark)) {
      segment(sides->a1, sides->b1, sides->hidden, Stroke::Light);
      segment(sides->a2, sides->b2, sides->hidden, Stroke::Light);
    } else {
      const auto& end = std::get<thread_mark::EndLine>(mark);
      segment(end.a, end.b, end.hidden, Stroke::Heavy);
    }
  }
}

// The centre marks and centre lines placed on the view, drawn as its automatic ones are; a selected or
// hovered one a little wider than the light stroke, so that it shows.
void paint_placed_centres(const AppState& app, const PaintTarget& target, const doc::DrawingView& view,
                          const ViewMap& map, SheetShapes& out) {
  const double o = 3.0 / std::max(map.scale, 1e-12);
  for (const doc::Annotation& annotation : target.sheet->annotations) {
    if (annotation.view != view.id) continue;
    const auto* mark = std::get_if<doc::annotation_kind::CenterMark>(&annotation.kind);
    const auto* line = std::get_if<doc::annotation_kind::CenterLine>(&annotation.kind);
    if (!mark && !line) continue;
    // Placed centres are annotations, so they are selected and hovered by annotation id; automatic
    // ones take the ink of the view instead.
    const Ink ink = element_ink(app, target, SheetElementKind::Annotation, annotation.id,
                                app.drawing->selection.annotation == annotation.id);
    const Stroke stroke = ink == Ink::Ink ? Stroke::Light : Stroke::Marked;
    if (mark) {
      const double a = mark->radius + o;
      const Vec2 c = mark->center;
      const doc::Vec4& e = mark->extra;
      centre_line(out, map, {c[0] - (e[0] + a), c[1]}, {c[0] + (e[1] + a), c[1]}, ink, stroke);
      centre_line(out, map, {c[0], c[1] - (e[2] + a)}, {c[0], c[1] + (e[3] + a)}, ink, stroke);
    } else if (line->from != line->to) {
      const Vec2 d = unit(sub(line->to, line->from));
      centre_line(out, map, sub(line->from, mul(d, o)), add(line->to, mul(d, o)), ink, stroke);
    }
  }
}

}  // namespace

// Paints the section's hatching and outlines, then the projected edges, in an order where later
// shapes lie over earlier ones. Each polyline goes through `map_view_polyline`, so one edge can
// come out as several pieces where a break or the crop circle cuts it.
void paint_view_lines(const doc::DrawingView& view, const ViewMap& map, const ViewProjection& projection, Ink ink,
                      SheetShapes& out) {
  // Hidden edges and hatching in the secondary line colour, unless the view is highlighted as a whole.
  const Ink secondary = ink == Ink::Ink ? Ink::Secondary : ink;
  if (!projection.section_outlines.empty()) {
    // The spacing is given in view units, so that the lines end up 2.5 mm apart on the sheet at
    // any scale: at scale 2 it is 1.25.
    for (const auto& segment : hatch_lines(projection.section_outlines, 2.5 / map.scale))
      for (auto& piece : map_view_polyline(map, {segment[0], segment[1]}))
        out.line({piece.front(), piece.back()}, Stroke::Hatch, secondary);
    for (const auto& chain : projection.section_outlines) {
      std::vector<Vec2> closed = chain;
      // `map_view_polyline` takes open polylines, so the first point is repeated to draw the
      // closing side.
      if (!closed.empty()) closed.push_back(closed.front());
      for (auto& piece : map_view_polyline(map, closed)) out.line(std::move(piece), Stroke::Heavy, ink);
    }
  }
  // Hidden edges first: where one lies under a visible edge, the visible one stays on top.
  for (const bool visible : {false, true})
    for (const ProjectedLine& line : projection.lines) {
      if (line.visible != visible || (!visible && !view.hidden)) continue;
      // Lines of kind 1 obey the view's `tangent` switch and are drawn light even when visible, so
      // they stay fainter than the other edges.
      if (line.kind == 1 && !view.tangent) continue;
      const Stroke stroke = visible && line.kind != 1 ? Stroke::Heavy : Stroke::Light;
      for (auto& piece : map_view_polyline(map, line.points)) {
        if (visible) out.line(std::move(piece), stroke, ink);
        else out.dashed_line(std::move(piece), Stroke::Light, secondary, Dash::Hidden);
      }
    }
}

Ink view_ink(const AppState& app, const PaintTarget& target, std::uint32_t view) {
  return element_ink(app, target, SheetElementKind::View, view, app.drawing->selection.view == view);
}

namespace {

// The section and detail letters on the parent view stand out from the sheet's 3.5 mm texts.
constexpr double kMarkerLetterHeight = 5.0;

// Paints one view from back to front: shaded picture, edges, centre marks and threads, break
// lines, placed centres, name, then the marker it leaves on its parent. Without a placement
// nothing is drawn; without a projection the picture and the marker can still appear, but edges,
// break lines and name wait for it.
void paint_view(const AppState& app, const PaintTarget& target, const doc::DrawingView& view, SheetShapes& out) {
  const doc::Drawing& drawing = *target.drawing;
  const doc::Sheet& sheet = *target.sheet;
  auto map = view_map(app, drawing, sheet, view.id);
  if (!map) return;
  const Ink ink = element_ink(app, target, SheetElementKind::View, view.id, app.drawing->selection.view == view.id);
  const ViewProjection* projection = projection_of(app, sheet, drawing, view.id);
  const auto* detail = std::get_if<doc::view_kind::Detail>(&view.kind);
  if (view.shaded)
    if (auto request = io::view_projection_setup(sheet, view.id, third_angle(drawing))) {
      const auto slot = projection_slot(io::projection_setup_key(*request));
      if (auto found = app.drawing->shaded_images.find(slot); found != app.drawing->shaded_images.end() && found->second) {
        const render::ShadedImage& image = *found->second;
        for (ViewRegion& region : image_patches(*map, {image.min[0], image.min[1]}, {image.max[0], image.max[1]}))
          out.items.emplace_back(shape::Image{found->second, slot, std::move(region.points), std::move(region.uv),
                                              region.min, region.max});
      }
    }
  // A view not projected yet: a 30 × 20 mm outline in the label colour, its corners rounded, on screen
  // only, then its markers.
  if (!projection && !target.plain) {
    out.line({{map->at[0] - 15, map->at[1] - 10}, {map->at[0] + 15, map->at[1] - 10}, {map->at[0] + 15, map->at[1] + 10},
              {map->at[0] - 15, map->at[1] + 10}},
             Stroke::Hair, Ink::Label, false, true);
    std::get<shape::Line>(out.items.back()).corner_px = 2.0;
  }
  if (projection) {
    if (!target.lines_apart) paint_view_lines(view, *map, *projection, ink, out);
    paint_view_marks(view, *map, *projection, ink, out);
    // Each break's two lines across the view, 3 mm past its box, with a zigzag at their middle.
    const double beyond = 3.0 / map->scale;
    for (const doc::ViewBreak& b : view.breaks) {
      // An empty or reversed break removes nothing, and a detail view shows no break lines.
      if (b.end <= b.start || detail) continue;
      // A vertical break removes a band of y, so its lines run along x, and the other way round;
      // `view_map` uses the same rule for the axis of the band.
      const std::size_t along = b.vertical ? 0 : 1;
      for (const double at : {b.start, b.end}) {
        Vec2 a{}, z{};
        a[along] = projection->min[along] - beyond;
        z[along] = projection->max[along] + beyond;
        a[1 - along] = z[1 - along] = at;
        // Both ends go through the breaks too: for a band from 10 to 30 with gap 18 the two lines
        // are placed at 10 and 12 in view units, either side of the join.
        const Vec2 sa = view_to_sheet(*map, a), sz = view_to_sheet(*map, z);
        const Vec2 m = mul(add(sa, sz), 0.5), u = unit(sub(sz, sa));
        const Vec2 v = mul(Vec2{-u[1], u[0]}, 1.5);
        // The zigzag takes the middle 4 mm of the line and swings 1.5 mm to one side, then to the
        // other.
        out.line({sa, sub(m, mul(u, 2)), add(sub(m, u), v), sub(add(m, u), v), add(m, mul(u, 2)), sz}, Stroke::Light, ink);
      }
    }
  }
  paint_placed_centres(app, target, view, *map, out);
  // The view's name under it: its own label, "A-A" for a section, "B (2:1)" for a detail.
  std::string name = view.label;
  if (const auto* section = std::get_if<doc::view_kind::Section>(&view.kind); section && name.empty())
    name = section->letter + "-" + section->letter;
  if (detail && name.empty()) name = detail->letter + " (" + doc::format_scale(map->scale) + ")";
  // Its top edge 6 mm under the projection's box, 4 mm under a detail's circle: the baseline one text
  // height lower.
  if (!name.empty() && projection) {
    // `top` is the text's upper edge: with the box's lower edge at y 100 it is 94, and the 3.5 mm
    // text has its baseline at 90.5.
    double top = detail ? map->at[1] - detail->radius * map->scale - 4.0 : view_to_sheet(*map, projection->min)[1] - 6.0;
    out.text(name, {map->at[0], top - 3.5}, 3.5, TextAnchor::Centre, ink);
  }
  // Markers on the parent: the cutting line of a section, the circle of a detail.
  std::uint32_t parent = 0;
  if (const auto* section = std::get_if<doc::view_kind::Section>(&view.kind)) parent = section->parent;
  if (detail) parent = detail->parent;
  // Zero stands for no parent: a view that is neither section nor detail leaves no marker.
  if (parent == 0) return;
  auto parent_map = view_map(app, drawing, sheet, parent);
  if (!parent_map) return;
  if (const auto* section = std::get_if<doc::view_kind::Section>(&view.kind)) {
    const Vec2 a = view_to_sheet(*parent_map, section->line[0]);
    const Vec2 b = view_to_sheet(*parent_map, section->line[1]);
    if (length(sub(b, a)) < 1e-9) return;
    out.dashed_line({a, b}, Stroke::Light, ink, Dash::Cutting);
    const Vec2 d = unit(sub(b, a));
    // The cutting line's ends drawn heavy, meeting in the middle of a short line.
    const double m = std::min(length(sub(b, a)) / 2, 6.0);
    out.line({a, add(a, mul(d, m))}, Stroke::Heavy, ink);
    out.line({b, sub(b, mul(d, m))}, Stroke::Heavy, ink);
    // At each end an arrow 9 mm long whose tip rests on the line, pointing the way the section looks,
    // and the letter on the arrow's tail side, 3 mm beyond the end.
    const Vec2 n = mul(Vec2{-d[1], d[0]}, section->look < 0 ? -1.0 : 1.0);
    for (const Vec2& end : {a, b}) {
      leader(out, sub(end, mul(n, 9.0)), end, ink);
      out.text(section->letter, sub(add(end, mul(d, end == a ? -3.0 : 3.0)), mul(n, 7.0)), kMarkerLetterHeight,
               TextAnchor::Centre, ink);
    }
  } else if (detail) {
    const Vec2 c = view_to_sheet(*parent_map, detail->center);
    // The circle appears twice: on the parent at the parent's scale, and round the detail at its
    // own. A radius of 10 with a parent at scale 1 and a detail at scale 2 gives 10 mm here and 20
    // mm there.
    const double r = detail->radius * parent_map->scale;
    out.items.emplace_back(shape::Circle{c, r, Stroke::Light, ink, false});
    // Up and right, 45° outside the circle.
    const double beside = r * std::numbers::sqrt2 / 2 + 3;
    out.text(detail->letter, {c[0] + beside, c[1] + beside}, kMarkerLetterHeight, TextAnchor::Centre, ink);
    out.items.emplace_back(shape::Circle{map->at, r / parent_map->scale * map->scale, Stroke::Light, ink, false});
  }
}

// What the dimension's references are in its view; an annotation reference stands for its point. None
// while the view has no frame or a reference awaits its resolution.
std::optional<std::vector<PickedGeometry>> dimension_geometry(const AppState& app, const doc::Drawing& drawing,
                                                              const doc::Sheet& sheet, const doc::Dimension& dimension,
                                                              bool& orphan) {
  std::vector<PickedGeometry> out;
  // `orphan` and an empty result mean different things: none asks the caller to wait, while
  // `orphan` says a reference leads nowhere any more. A lost reference is skipped, so the list is
  // then shorter than the dimension's own; with one of two lines gone the other would measure its
  // own length, and only the flag tells.
  orphan = false;
  const auto request = io::view_projection_setup(sheet, dimension.view, third_angle(drawing));
  if (!request) return std::nullopt;
  for (const auto& ref : dimension.refs) {
    if (const auto* a = std::get_if<doc::dim_target::Annotation>(&ref.target)) {
      auto found = std::find_if(sheet.annotations.begin(), sheet.annotations.end(),
                                [&](const doc::Annotation& n) { return n.id == a->id; });
      if (found == sheet.annotations.end()) {
        orphan = true;
        continue;
      }
      // A centre mark stands for its centre: no radius or diameter is measured on it.
      if (const auto* mark = std::get_if<doc::annotation_kind::CenterMark>(&found->kind))
        out.push_back(ref_geometry::Point{mark->center});
      else if (const auto* line = std::get_if<doc::annotation_kind::CenterLine>(&found->kind))
        out.push_back(ref_geometry::Segment{line->from, line->to});
      else
        orphan = true;
      continue;
    }
    auto entry = app.drawing->reference_geometry.find(record::text_form(ref));
    if (entry == app.drawing->reference_geometry.end()) return std::nullopt;
    if (auto picked = project_dimension_target(entry->second, ref.target, request->frame.frame))
      out.push_back(*picked);
    else
      orphan = true;
  }
  return out;
}

// Compares addresses, not ids, so it finds only a dimension that is itself an element of the
// active drawing's sheets; a copy gives null.
const doc::Sheet* sheet_of_dimension(const AppState& app, const doc::Dimension& dimension) {
  if (app.active_drawing >= app.document->drawings.size()) return nullptr;
  for (const auto& sheet : app.document->drawings[app.active_drawing].sheets)
    for (const auto& d : sheet.dimensions)
      if (&d == &dimension) return &sheet;
  return nullptr;
}

// Measures a dimension in view units, unaffected by the view's scale or breaks. None means the
// references are not resolved yet or the view has no frame; an orphan is returned as a value with
// its flag set, so that it can still be shown. `geometry_out`, when given, receives what was
// measured, for drawing the same dimension.
std::optional<DimensionValue> value_on(const AppState& app, const doc::Drawing& drawing, const doc::Sheet& sheet,
                                       const doc::Dimension& dimension, std::vector<PickedGeometry>* geometry_out) {
  bool orphan = false;
  auto geometry = dimension_geometry(app, drawing, sheet, dimension, orphan);
  if (!geometry) return std::nullopt;
  DimensionValue v;
  v.orphan = orphan;
  const auto& g = *geometry;
  switch (dimension.kind) {
    case doc::DimKind::Radius:
    case doc::DimKind::Diameter: {
      const auto* c = g.size() == 1 ? std::get_if<ref_geometry::Circle>(&g[0]) : nullptr;
      if (!c) v.orphan = true;
      else v.value = dimension.kind == doc::DimKind::Radius ? c->radius : 2 * c->radius;
      break;
    }
    case doc::DimKind::Angle: {
      const auto* s0 = g.size() == 2 ? std::get_if<ref_geometry::Segment>(&g[0]) : nullptr;
      const auto* s1 = g.size() == 2 ? std::get_if<ref_geometry::Segment>(&g[1]) : nullptr;
      if (!s0 || !s1) {
        v.orphan = true;
        break;
      }
      const auto corner = angle_corner(*s0, *s1);
      if (!corner) v.orphan = true;
      else v.value = corner->degrees;
      break;
    }
    default: {
      auto points = measured_points(g);
      if (!points) {
        v.orphan = true;
        break;
      }
      // Between (0, 0) and (3, 4) a horizontal dimension reads 3, a vertical one 4 and the other
      // kinds 5.
      const Vec2 d = sub(points->second, points->first);
      v.value = dimension.kind == doc::DimKind::Horizontal ? std::abs(d[0])
                : dimension.kind == doc::DimKind::Vertical ? std::abs(d[1])
                                                           : length(d);
    }
  }
  // Moved out last, because `g` refers to the same vector and is read by the cases above.
  if (geometry_out) *geometry_out = std::move(*geometry);
  return v;
}

}  // namespace

// Builds a view's placement, used for painting and hit tests alike. The anchor is the view point
// that lands on the view's position. A detail uses its own centre; the others use the projected
// model centre, so that aligned views put the same model point on a common line, or the middle of
// the projection's box when there is no model centre. With none of these the anchor keeps its
// default.
std::optional<ViewMap> view_map(const AppState& app, const doc::Drawing& drawing, const doc::Sheet& sheet,
                                std::uint32_t id) {
  const doc::DrawingView* view = doc::find_view(sheet, id);
  if (!view) return std::nullopt;
  auto request = io::view_projection_setup(sheet, id, third_angle(drawing));
  if (!request) return std::nullopt;
  auto at = doc::aligned_view_position(sheet, id);
  if (!at) return std::nullopt;
  ViewMap map;
  map.at = *at;
  map.scale = doc::effective_view_scale(sheet, id);
  if (const auto* detail = std::get_if<doc::view_kind::Detail>(&view->kind)) {
    map.anchor = detail->center;
  } else if (app.drawing->model_centre) {
    const auto& c = *app.drawing->model_centre;
    const auto& f = request->frame.frame;
    map.anchor = {c[0] * f.x[0] + c[1] * f.x[1] + c[2] * f.x[2], c[0] * f.y[0] + c[1] * f.y[1] + c[2] * f.y[2]};
  } else if (const ViewProjection* p = projection_of(app, sheet, drawing, id)) {
    map.anchor = mul(add(p->min, p->max), 0.5);
  }
  const io::ViewBreakLayout layout = io::view_break_layout(*view, map.scale);
  if (layout.detail) map.clip.circle = CropCircle{layout.centre[0], layout.centre[1], layout.radius};
  for (const io::BreakSpan& b : layout.breaks) map.clip.breaks.push_back({b.vertical ? 1u : 0u, b.start, b.end, b.removed});
  return map;
}

// Computes each view's placement on first request and keeps it, a missing one included, so many
// dimensions on one view cost one setup. The reference points into `seen_`; use it before asking
// for another view, which may add to the list.
const std::optional<ViewMap>& ViewMaps::operator()(std::uint32_t view) {
  for (const auto& [id, map] : seen_)
    if (id == view) return map;
  seen_.emplace_back(view, view_map(app_, drawing_, sheet_, view));
  return seen_.back().second;
}

// Moves single points only and does not crop: a point outside a detail's circle still gets a sheet
// position, and one inside a break band lands on the band's start.
Vec2 view_to_sheet(const ViewMap& map, Vec2 p) { return place(map, shift_by_breaks(map.clip, p)); }

// Undoes scale and position, then the breaks from last to first, the reverse of `view_to_sheet`.
// For a band from 10 to 30 with gap 18, 22 comes back as 40. Points inside the band were folded
// onto its start, so they come back as that start.
Vec2 sheet_to_view(const ViewMap& map, Vec2 q) {
  Vec2 p = add(mul(sub(q, map.at), 1.0 / map.scale), map.anchor);
  for (auto b = map.clip.breaks.rbegin(); b != map.clip.breaks.rend(); ++b)
    if (p[b->axis] > b->start) p[b->axis] += b->gap;
  return p;
}

// Cuts a polyline in view units by the breaks and the crop circle and returns the pieces in sheet
// millimetres. Each band works on the pieces the one before left, so it sees points already
// shifted. A line from 0 to 40 with a band from 10 to 30 and gap 18 gives 0 to 10, and 30 to 40
// moved to 12 to 22. Placing comes last because bands and circle are in view units.
std::vector<std::vector<Vec2>> map_view_polyline(const ViewMap& map, const std::vector<Vec2>& points) {
  std::vector<std::vector<Vec2>> pieces;
  if (points.size() >= 2) pieces.push_back(points);
  for (const PreparedBreak& band : map.clip.breaks) {
    const std::size_t a = band.axis;
    std::vector<std::vector<Vec2>> next;
    for (const auto& piece : pieces) {
      std::vector<Vec2> run;
      // `far` tells which side of the band the current run lies on; the whole run is moved back by
      // the gap when it closes, so a run must not mix the two sides.
      bool far = false;
      auto close_run = [&] {
        if (run.size() >= 2) {
          if (far)
            for (Vec2& p : run) p[a] -= band.gap;
          next.push_back(std::move(run));
        }
        run.clear();
      };
      for (std::size_t i = 1; i < piece.size(); ++i) {
        const Vec2 p = piece[i - 1], q = piece[i];
        auto at = [&](double t) { return Vec2{p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t}; };
        // The kept intervals of the segment: where the coordinate is at or below the start, and where it
        // is at or beyond the end, in the order the segment runs.
        std::array<std::pair<std::array<double, 2>, bool>, 2> kept{};
        std::size_t n = 0;
        for (const bool beyond : {false, true}) {
          const double value = beyond ? band.end : band.start;
          const auto side = [&](double c) { return beyond ? c >= value : c <= value; };
          const bool sp = side(p[a]), sq = side(q[a]);
          if (!sp && !sq) continue;
          double t0 = 0, t1 = 1;
          if (sp != sq) {
            // `sp != sq` means the two coordinates differ, so the division has no zero divisor.
            // The crossing replaces the end of the interval that lies outside.
            const double t = std::clamp((value - p[a]) / (q[a] - p[a]), 0.0, 1.0);
            (sp ? t1 : t0) = t;
          }
          if (t1 - t0 > 1e-12) kept[n++] = {{t0, t1}, beyond};
        }
        // Intervals were found near side first; a segment running from far to near has them the
        // other way round, and the run logic below needs them in order of t.
        if (n == 2 && kept[0].first[0] > kept[1].first[0]) std::swap(kept[0], kept[1]);
        bool open = false;
        for (std::size_t k = 0; k < n; ++k) {
          const auto [t, beyond] = kept[k];
          // A new run starts when there is none, when the segment enters the kept part midway, or
          // when the side changes; otherwise the segment's start is already the run's last point.
          if (run.empty() || t[0] > 1e-12 || beyond != far) {
            close_run();
            far = beyond;
            run.push_back(at(t[0]));
          }
          run.push_back(at(t[1]));
          open = t[1] >= 0.999999999999;
          if (!open) close_run();
        }
        // Reached also when nothing of the segment was kept, so a run cannot jump across the band.
        if (!open) close_run();
      }
      close_run();
    }
    pieces = std::move(next);
  }
  if (map.clip.circle) {
    std::vector<std::vector<Vec2>> clipped;
    const CropCircle& c = *map.clip.circle;
    for (const auto& piece : pieces)
      for (auto& part : clip_polyline_to_circle(piece, {c.centre_x, c.centre_y}, c.radius)) clipped.push_back(std::move(part));
    pieces = std::move(clipped);
  }
  for (auto& piece : pieces)
    for (Vec2& p : piece) p = place(map, p);
  return pieces;
}

// Hatches closed loops at 45 degrees. The edges are turned by 45 degrees so that hatch lines
// become horizontal scan lines; each scan line is crossed with the edges, the crossings are sorted
// and paired, and the pairs are turned back. Taking crossings two by two leaves holes empty: an
// outer loop crossed at 0 and 10 with a hole from 4 to 6 gives 0 to 4 and 6 to 10.
std::vector<std::array<Vec2, 2>> hatch_lines(const std::vector<std::vector<Vec2>>& loops, double spacing) {
  std::vector<std::array<Vec2, 2>> out;
  constexpr double h = std::numbers::sqrt2 / 2;
  std::vector<std::array<Vec2, 2>> edges;
  for (const auto& loop : loops)
    for (std::size_t i = 0; i < loop.size() && loop.size() >= 2; ++i) {
      const Vec2 a = loop[i], b = loop[(i + 1) % loop.size()];
      edges.push_back({Vec2{(a[0] + a[1]) * h, (a[1] - a[0]) * h}, Vec2{(b[0] + b[1]) * h, (b[1] - b[0]) * h}});
    }
  if (spacing <= 0 || edges.empty()) return out;
  double lo = 1e300, hi = -1e300;
  for (const auto& e : edges)
    for (const Vec2& p : e) {
      lo = std::min(lo, p[1]);
      hi = std::max(hi, p[1]);
    }
  // Loops without extent across the hatch give none, and neither does a spacing so fine that more
  // than 4000 lines would be needed.
  if (lo >= hi || (hi - lo) / spacing > 4000) return out;
  std::vector<double> xs;
  // Scan lines sit at half multiples of the spacing, counted from the origin and not from the
  // loop, so separate areas hatched with one spacing line up. With spacing 5 and a lowest point at
  // -7.07 the first is at -7.5, which crosses nothing, then -2.5.
  for (double y = (std::floor(lo / spacing) + 0.5) * spacing; y <= hi; y += spacing) {
    xs.clear();
    for (const auto& [a, b] : edges) {
      // The test is half open: a corner shared by two edges counts once when the outline passes
      // through it, and twice or not at all when it only touches. Edges parallel to the hatch are
      // skipped, so the division below is not by zero.
      if ((a[1] >= y) == (b[1] >= y)) continue;
      xs.push_back(a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      auto back = [&](double x) { return Vec2{(x - y) * h, (x + y) * h}; };
      out.push_back({back(xs[i]), back(xs[i + 1])});
    }
  }
  return out;
}

// Splits the rectangle a shaded picture covers into the pieces that remain visible, and lets
// `place_view_regions` put them on the sheet. A crop circle gives one 48-sided polygon; otherwise
// each axis is cut into the spans between breaks and the spans are combined. A picture from 0 to
// 40 with a band from 10 to 30 on x gives two rectangles, 0 to 10 and 30 to 40.
std::vector<ViewRegion> image_patches(const ViewMap& map, Vec2 min, Vec2 max) {
  std::vector<std::vector<SheetPoint>> polygons;
  if (const auto& c = map.clip.circle) {
    std::vector<SheetPoint>& circle = polygons.emplace_back();
    // The last sample is 47, not 48, since 48 would repeat the first point.
    render::for_arc_samples(0.0, 2 * kPi, 48, 0, 47, [&](double cs, double sn) {
      circle.push_back({c->centre_x + c->radius * cs, c->centre_y + c->radius * sn});
    });
  } else {
    // The intervals of each axis left once the break bands are taken out.
    std::array<std::vector<std::pair<double, double>>, 2> spans{{{{min[0], max[0]}}, {{min[1], max[1]}}}};
    for (const PreparedBreak& b : map.clip.breaks) {
      if (b.axis > 1) continue;
      std::vector<std::pair<double, double>> kept;
      for (const auto& [lo, hi] : spans[b.axis]) {
        if (b.start > lo) kept.emplace_back(lo, std::min(hi, b.start));
        if (b.end < hi) kept.emplace_back(std::max(lo, b.end), hi);
      }
      spans[b.axis] = std::move(kept);
    }
    for (const auto& [x0, x1] : spans[0])
      for (const auto& [y0, y1] : spans[1])
        if (x1 > x0 && y1 > y0) polygons.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }
  return place_view_regions(polygons, ViewPlacement{map.at, map.scale, map.anchor}, map.clip,
                            PictureBounds{min[0], min[1], max[0], max[1]});
}

// Paints the paper, frame, title block and views, in that order, so the views lie over the sheet.
// Dimensions, annotations and parts lists are painted on top by their own functions.
void paint_sheet(const AppState& app, const PaintTarget& target, SheetShapes& out) {
  const Vec2 size = doc::sheet_size(*target.sheet);
  const double W = size[0], H = size[1];
  // The shadow 3 pixels right and down on the screen, whatever the zoom.
  if (!target.plain) {
    // Screen pixels are divided by the zoom to get millimetres: at zoom 1.5 the shadow is offset
    // by 2 mm.
    const double d = 3.0 / std::max(static_cast<double>(app.drawing->zoom), 1e-6);
    out.items.emplace_back(shape::Fill{{{d, -d}, {W + d, -d}, {W + d, H - d}, {d, H - d}}, Ink::Shadow});
  }
  out.items.emplace_back(shape::Fill{{{0, 0}, {W, 0}, {W, H}, {0, H}}, Ink::Paper});
  rect(out, {10, 10}, {W - 10, H - 10}, Stroke::Heavy);
  out.line({{W / 2, 0}, {W / 2, 10}}, Stroke::Heavy);
  out.line({{W / 2, H - 10}, {W / 2, H}}, Stroke::Heavy);
  out.line({{0, H / 2}, {10, H / 2}}, Stroke::Heavy);
  out.line({{W - 10, H / 2}, {W, H / 2}}, Stroke::Heavy);
  paint_title_block(app, target, out, W);
  for (const auto& view : target.sheet->views) paint_view(app, target, view, out);
  // The frame of the selected view, and of a hovered one; the export shows neither.
  if (target.plain) return;
  const DrawingUiState& state = *app.drawing;
  // A flag beside a plain id rather than an optional: g++ 12 with TSan at -O1 took the optional's value for
  // one read uninitialised.
  const bool view_hovered = state.hovered && state.hovered->kind == SheetElementKind::View;
  const std::uint32_t hovered = view_hovered ? state.hovered->id : 0;
  for (const auto& view : target.sheet->views) {
    const bool selected = state.selection.view == view.id;
    if (!selected && !(view_hovered && hovered == view.id)) continue;
    if (auto r = view_frame_rect(app, *target.drawing, *target.sheet, view.id))
      out.line({(*r)[0], {(*r)[1][0], (*r)[0][1]}, (*r)[1], {(*r)[0][0], (*r)[1][1]}}, Stroke::Frame,
               selected ? Ink::Accent : Ink::Hover, true, true);
  }
}

// Lays out a dimension in sheet millimetres: lines, arcs, arrowheads and the place and angle of
// its text, with the measured value in view units beside them. `at` is the text's point in view
// coordinates, so it moves with the view and its breaks. None means the geometry does not suit the
// kind, and `paint_dimensions` then shows an orphan.
std::optional<DimensionShapes> dimension_shapes(doc::DimKind kind, const std::vector<PickedGeometry>& g, Vec2 at,
                                                const ViewMap& map) {
  DimensionShapes out;
  const Vec2 G = view_to_sheet(map, at);
  switch (kind) {
    case doc::DimKind::Radius:
    case doc::DimKind::Diameter: {
      const auto* c = g.empty() ? nullptr : std::get_if<ref_geometry::Circle>(&g.front());
      if (!c) return std::nullopt;
      out.value = kind == doc::DimKind::Diameter ? 2 * c->radius : c->radius;
      const Vec2 E = view_to_sheet(map, c->centre);
      const double gap = length(sub(G, E));
      // A text on the centre itself gives no direction, so the line goes to the right.
      const Vec2 L = gap < 1e-9 ? Vec2{1, 0} : mul(sub(G, E), 1 / gap);
      const double rho = c->radius * map.scale;
      const Vec2 I = mul(L, rho);
      // A text outside the circle carries the line on to it; inside, the line stops at the rim.
      const Vec2 J = gap > rho ? G : add(E, I);
      if (kind == doc::DimKind::Diameter) {
        // For a radius of 10 mm on the sheet and a text 15 mm to the right, the line runs from -10
        // to 15 with arrowheads at -10 and 10; with the text at 4 it stops at 10.
        out.lines.push_back({sub(E, I), J});
        out.arrows.push_back({sub(E, I), mul(L, -1)});
        out.arrows.push_back({add(E, I), L});
      } else {
        out.lines.push_back({E, J});
        out.arrows.push_back({add(E, I), L});
      }
      out.text_at = add(G, {0, 1});
      return out;
    }
    case doc::DimKind::Angle: {
      if (g.size() != 2) return std::nullopt;
      const auto* s1 = std::get_if<ref_geometry::Segment>(&g[0]);
      const auto* s2 = std::get_if<ref_geometry::Segment>(&g[1]);
      if (!s1 || !s2) return std::nullopt;
      const auto corner = angle_corner(*s1, *s2);
      if (!corner) return std::nullopt;
      out.value = corner->degrees;
      const Vec2 C = view_to_sheet(map, corner->vertex), F1 = view_to_sheet(map, corner->far1),
                 F2 = view_to_sheet(map, corner->far2);
      // The arc passes through the text, never nearer the vertex than 2 mm.
      const double R = std::max(length(sub(G, C)), 2.0);
      const double alpha = std::atan2(F1[1] - C[1], F1[0] - C[0]);
      // The signed sweep from the first ray to the second, brought into -180 to 180 degrees so the
      // arc takes the short way round: rays at 170 and -170 degrees give -340, which becomes 20.
      double sigma = std::atan2(F2[1] - C[1], F2[0] - C[0]) - alpha;
      while (sigma > kPi) sigma -= 2 * kPi;
      while (sigma <= -kPi) sigma += 2 * kPi;
      std::vector<Vec2> arc;
      render::for_arc_samples(alpha, sigma, 32, 0, 32,
                              [&](double cs, double sn) { arc.push_back({C[0] + R * cs, C[1] + R * sn}); });
      // An arc beyond a segment's far end is joined to it by an extension line.
      if (R > length(sub(F1, C))) out.lines.push_back({F1, arc.front()});
      if (R > length(sub(F2, C))) out.lines.push_back({F2, arc.back()});
      const double s = sigma < 0 ? -1.0 : 1.0;
      // The heads point outwards along the tangent at each end; the sign of the sweep turns them
      // round when the arc runs clockwise.
      out.arrows.push_back({arc.front(), {s * std::sin(alpha), -s * std::cos(alpha)}});
      out.arrows.push_back({arc.back(), {-s * std::sin(alpha + sigma), s * std::cos(alpha + sigma)}});
      out.arcs.push_back(std::move(arc));
      out.text_at = G;
      return out;
    }
    default: break;
  }
  const auto points = measured_points(g);
  if (!points) return std::nullopt;
  const Vec2 P1 = points->first, P2 = points->second;
  // The value comes from the view points, not from their places on the sheet, so scale and breaks
  // do not change it.
  out.value = kind == doc::DimKind::Horizontal ? std::abs(P2[0] - P1[0])
              : kind == doc::DimKind::Vertical ? std::abs(P2[1] - P1[1])
                                               : length(sub(P2, P1));
  const Vec2 H = view_to_sheet(map, P1), D = view_to_sheet(map, P2);
  Vec2 t{1, 0};
  if (kind == doc::DimKind::Vertical) t = {0, 1};
  // Two points that fall together have no direction, so an aligned dimension between them is laid
  // out horizontally.
  if (kind == doc::DimKind::Aligned && length(sub(D, H)) >= 1e-12) t = unit(sub(D, H));
  const Vec2 w{-t[1], t[0]};
  const auto dot = [](Vec2 a, Vec2 b) { return a[0] * b[0] + a[1] * b[1]; };
  // Puts a point on the dimension line: its own position along `t`, the text's position across it.
  // For a horizontal dimension with the text at height 20, (3, 0) goes to (3, 20).
  const auto foot = [&](Vec2 p) { return add(mul(t, dot(p, t)), mul(w, dot(G, w))); };
  const Vec2 K = foot(H), M = foot(D);
  // Extension lines start 1 mm off the feature and pass the dimension line by 2 mm.
  for (const auto& [from, to] : {std::pair{H, K}, std::pair{D, M}}) {
    const double gap = length(sub(to, from));
    // A 20 mm gap gives a line from 1 to 22 mm; a feature within 1 mm of the dimension line gets
    // none.
    if (gap <= 1.0) continue;
    const Vec2 n = mul(sub(to, from), 1 / gap);
    out.lines.push_back({add(from, n), add(to, mul(n, 2.0))});
  }
  // Orders the two feet along `t`, so that `lo` and `hi` give outward arrowheads whichever point
  // was picked first.
  const bool k_first = dot(K, t) <= dot(M, t);
  const Vec2 lo = k_first ? K : M, hi = k_first ? M : K;
  out.lines.push_back({lo, hi});
  // A text placed beyond the arrows has the dimension line carried out to it.
  if (dot(G, t) < dot(lo, t)) out.lines.push_back({lo, G});
  if (dot(G, t) > dot(hi, t)) out.lines.push_back({hi, G});
  out.arrows.push_back({lo, mul(t, -1)});
  out.arrows.push_back({hi, t});
  const float pi = static_cast<float>(kPi);
  float theta = static_cast<float>(std::atan2(-t[1], t[0]));  // clockwise on the screen
  // Half a turn is added or taken away so the text is not upside down: a line towards 135 degrees
  // gets text at -45. The limits lie just past a quarter turn, so that rounding does not flip a
  // vertical text.
  if (theta > 1.5708964f) theta -= pi;
  else if (theta <= -1.5708963f) theta += pi;
  out.text_angle = -static_cast<double>(theta);
  out.text_at = add(G, {-std::sin(out.text_angle), std::cos(out.text_angle)});
  return out;
}

// Turns resolved model geometry into what this view shows of it: a point, a segment or a circle in
// view coordinates. `frame.x` and `frame.y` span the view and `frame.n` is its normal. None means
// the target cannot be measured from this direction, which makes the dimension an orphan.
std::optional<PickedGeometry> project_dimension_target(const RefGeometry& geometry, const doc::DimTarget& target,
                                                      const doc::Frame& frame) {
  const auto dot3 = [](const doc::Vec3& a, const doc::Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const auto seen = [&](const doc::Vec3& p) { return Vec2{dot3(frame.x, p), dot3(frame.y, p)}; };
  const doc::Vec3& d = frame.n;
  if (const auto* axis = std::get_if<ref_model::Axis>(&geometry)) {
    const doc::Vec3& a = axis->direction;
    // For unit vectors, the cosine between the axis and the view normal: 0 when the axis lies in
    // the view plane, 1 when it is seen end-on.
    const double across = std::abs(dot3(a, d));
    // The axis line, or one of the two outline lines beside it, off the axis along d × a.
    const auto line = [&](double side) {
      const doc::Vec3 w{d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
      // `w` is at right angles to both the axis and the view normal; dividing by its length makes
      // the offset exactly one radius. With `side` 0 the offset vanishes and the axis itself comes
      // out.
      const double off = side * axis->radius / std::max(std::sqrt(dot3(w, w)), 1e-300);
      const auto at = [&](double t) {
        return seen({axis->origin[0] + t * a[0] + off * w[0], axis->origin[1] + t * a[1] + off * w[1],
                     axis->origin[2] + t * a[2] + off * w[2]});
      };
      return ref_geometry::Segment{at(axis->min), at(axis->max)};
    };
    if (const auto* outline = std::get_if<doc::dim_target::Outline>(&target)) {
      // The outline is accepted only with the axis in the view plane; the limit allows about 0.06
      // degrees of tilt.
      if (across > 0.001) return std::nullopt;
      return line(outline->side < 0 ? -1.0 : 1.0);
    }
    if (!std::holds_alternative<doc::dim_target::Axis>(target)) return std::nullopt;
    // End-on the axis is its point; at a slant it is no line to measure.
    if (across > 0.9999) return ref_geometry::Point{seen(axis->origin)};
    if (across < 0.001) return line(0.0);
    return std::nullopt;
  }
  const auto* edge = std::get_if<doc::dim_target::Edge>(&target);
  const auto* curve = std::get_if<ref_model::Curve>(&geometry);
  const auto* circle = std::get_if<ref_model::Circle>(&geometry);
  if (!edge || (!curve && !circle)) return std::nullopt;
  const doc::Vec3& start = curve ? curve->start : circle->start;
  const doc::Vec3& end = curve ? curve->end : circle->end;
  switch (edge->point) {
    case doc::DimPoint::Start: return ref_geometry::Point{seen(start)};
    case doc::DimPoint::End: return ref_geometry::Point{seen(end)};
    case doc::DimPoint::Center:
      if (!circle) return std::nullopt;
      return ref_geometry::Point{seen(circle->center)};
    case doc::DimPoint::Whole: break;
  }
  // Only a straight edge is measured along its ends: the chord of an arc, or of a circle seen at a
  // slant, measures nothing of it.
  if (curve ? curve->straight : circle->straight) return ref_geometry::Segment{seen(start), seen(end)};
  // A cosine of 0.9999 allows about 0.8 degrees off face-on; seen more obliquely the circle is an
  // ellipse, and no radius is reported.
  if (circle && std::abs(dot3(circle->normal, d)) > 0.9999) {
    const io::ProjectedCircle c = io::project_face_on_circle(frame, circle->center, circle->radius);
    return ref_geometry::Circle{c.centre, c.radius};
  }
  return std::nullopt;
}

std::optional<DimensionValue> dimension_value(const AppState& app, const doc::Dimension& dimension) {
  const doc::Sheet* sheet = sheet_of_dimension(app, dimension);
  if (!sheet) return std::nullopt;
  return value_on(app, app.document->drawings[app.active_drawing], *sheet, dimension, nullptr);
}

// Drops trailing zeros and then a bare separator: 0.150 becomes 0.15 and 2.00 becomes 2. Without a
// separator the text is returned as it is, since stripping would turn 100 into 1.
std::string trimmed_number(double value, int decimals) {
  std::string text = i18n::format_number(value, decimals);
  if (text.find_first_of(".,") == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
  return text;
}

// Builds the printed text: the number with its sign, then the dimension's own text around it, then
// the tolerance. In that text `<>` stands for the number, so `2x <>` with a radius of 5 at two
// decimals gives `2x R5.00`; a text without `<>` replaces the number. An orphan has `?` for its
// number.
std::string dimension_text(const doc::Dimension& dimension, const DimensionValue& value) {
  const int precision = dimension.precision;
  // Exactly the decimals asked for: a round 54 at two decimals reads 54.00, so that the choice shows.
  std::string number = value.orphan ? std::string("?") : i18n::format_number(value.value, precision);
  if (dimension.kind == doc::DimKind::Radius) number = "R" + number;
  if (dimension.kind == doc::DimKind::Diameter) number = "\u00D8" + number;
  if (dimension.kind == doc::DimKind::Angle) number += "\u00B0";
  std::string out = number;
  if (!dimension.text.empty()) {
    out = dimension.text;
    // The search goes on after the inserted number, so it does not read its own output again.
    for (std::size_t at = out.find("<>"); at != std::string::npos; at = out.find("<>", at + number.size()))
      out.replace(at, 2, number);
  }
  if (dimension.tolerance) {
    const auto& [lower, upper] = *dimension.tolerance;
    // The tolerance gets one decimal more than the value, then loses trailing zeros. Limits of
    // -0.1 and 0.1 print as ±0.1; a lower limit of 0 and an upper one of 0.2 print as +0.2/+0.
    const int k = precision + 1;
    if (upper > 0 && std::abs(upper + lower) < 1e-12) {
      out += " \u00B1" + trimmed_number(upper, k);
    } else {
      const auto sign = [](double t) { return std::string(t < 0 ? "-" : "+"); };
      out += " " + sign(upper) + trimmed_number(std::abs(upper), k) + "/" + sign(lower) + trimmed_number(std::abs(lower), k);
    }
  }
  return out;
}

void paint_dimensions(const AppState& app, const PaintTarget& target, SheetShapes& out) {
  paint_dimensions(app, target, out, nullptr);
}

// Paints the sheet's dimensions and, when `hits` is given, records for each painted one its text
// point and strokes for `hit_dimension`. A dimension whose view has no placement or whose
// references are not resolved yet is left out of both. An orphan gets a text and a hit entry
// without strokes, so it can still be picked.
void paint_dimensions(const AppState& app, const PaintTarget& target, SheetShapes& out,
                      std::vector<DimensionHit>* hits) {
  ViewMaps maps(app, *target.drawing, *target.sheet);
  for (const doc::Dimension& dimension : target.sheet->dimensions) {
    const std::optional<ViewMap>& map = maps(dimension.view);
    if (!map) continue;
    std::vector<PickedGeometry> geometry;
    auto value = value_on(app, *target.drawing, *target.sheet, dimension, &geometry);
    if (!value) continue;
    const bool selected = app.drawing->selection.dimension == dimension.id;
    // A value can exist and the layout still fail, so an orphan is decided by missing shapes, not
    // by the flag alone.
    const std::optional<DimensionShapes> shapes =
        value->orphan ? std::nullopt : dimension_shapes(dimension.kind, geometry, dimension.at, *map);
    if (hits) {
      DimensionHit hit{dimension.id, view_to_sheet(*map, dimension.at), !shapes, {}};
      if (shapes) {
        for (const auto& [a, b] : shapes->lines) hit.strokes.push_back({a, b});
        for (const auto& arc : shapes->arcs) hit.strokes.push_back(arc);
      }
      hits->push_back(std::move(hit));
    }
    if (!shapes) {
      // An orphan stays where it was, in red, so that it can still be chosen, moved or deleted.
      out.text(std::string(i18n::ui("? cote orpheline", "? orphan dimension")), view_to_sheet(*map, dimension.at),
               3.5, TextAnchor::Centre, selected ? Ink::Accent : Ink::Danger);
      // Still readable, and so still found, when the sheet is zoomed out.
      std::get<shape::Text>(out.items.back()).min_px = 9.0;
      continue;
    }
    const Ink ink = element_ink(app, target, SheetElementKind::Dimension, dimension.id, selected);
    paint_dimension(out, *shapes, dimension_text(dimension, DimensionValue{shapes->value, false}), ink);
  }
}

void paint_dimension(SheetShapes& out, const DimensionShapes& shapes, const std::string& text, Ink ink) {
  for (const auto& [a, b] : shapes.lines) out.line({a, b}, Stroke::Light, ink);
  for (const auto& arc : shapes.arcs) out.line(arc, Stroke::Light, ink);
  for (const auto& [tip, direction] : shapes.arrows) arrow(out, tip, direction, ink);
  out.text(text, shapes.text_at, 3.5, TextAnchor::Centre, ink, shapes.text_angle);
}

namespace {

using HitBox = std::array<Vec2, 2>;  // lower-left, upper-right

// A note's lines: split at line feeds, a final empty piece after a trailing one not counted.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t nl = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  if (!text.empty() && text.back() == '\n') return lines;
  if (text.empty()) lines.push_back({});
  return lines;
}

// A text's extent: its widest line in the sheet font, and 1.3 of its size per line (one line at least).
Vec2 text_extent(std::string_view text, double size) {
  double w = 0.0;
  std::size_t n = 0;
  for (const std::string_view line : text_lines(text)) {
    w = std::max(w, sketch::text_line_width(line, size));
    ++n;
  }
  if (text.empty()) w = 0.0;
  return {w, 1.3 * size * static_cast<double>(std::max<std::size_t>(n, 1))};
}

enum class HAlign : std::uint8_t { Left, Centre, Right };
enum class VAlign : std::uint8_t { Top, Middle };

// A text placed by a point of its block: its left, middle or right along the lines, its top or middle
// across them; lines 1.3 of the size apart, the capitals of the first one `size` high from the top.
void put_text(SheetShapes& out, std::string_view text, Vec2 at, HAlign h, VAlign v, double size, Ink ink) {
  const std::vector<std::string_view> lines = text_lines(text);
  const double step = 1.3 * size;
  // `top` is where the first line's capitals begin. For one line of size 3.5 placed by its middle,
  // the baseline comes out 1.75 below the point, so the capitals are centred on it; 0.15 of the
  // size takes off half the extra line spacing.
  const double top = v == VAlign::Top ? at[1] : at[1] + step * static_cast<double>(lines.size()) / 2 - 0.15 * size;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line adds no item, but its index still counts, so the blank row keeps its height.
    if (lines[i].empty()) continue;
    const double y = top - size - step * static_cast<double>(i);
    if (h == HAlign::Centre) out.text(std::string(lines[i]), {at[0], y}, size, TextAnchor::Centre, ink);
    else {
      const double x = h == HAlign::Left ? at[0] : at[0] - sketch::text_line_width(lines[i], size);
      out.text(std::string(lines[i]), {x, y}, size, TextAnchor::Left, ink);
    }
  }
}

// A geometric characteristic's symbol drawn about the middle of its cell.
void gdt_symbol(SheetShapes& out, doc::GdtSymbol symbol, Vec2 c, Ink ink) {
  using G = doc::GdtSymbol;
  // Coordinates are millimetres from the cell's middle; the symbols' lines stay within 2.1 either
  // way, inside the 7 mm cell.
  const double x = c[0], y = c[1];
  const auto seg = [&](Vec2 a, Vec2 b) { out.line({a, b}, Stroke::Light, ink); };
  const auto circle = [&](double r) { out.items.emplace_back(shape::Circle{c, r, Stroke::Light, ink, false}); };
  const auto arc = [&](bool closed) {
    std::vector<Vec2> points;
    render::sheet_arc_24({x, y - 0.84}, 1.89, 0.0, std::numbers::pi, 0, 24, points);
    if (closed) points.push_back(points.front());
    out.line(std::move(points), Stroke::Light, ink);
  };
  const auto pointed = [&](Vec2 a, Vec2 b) {
    seg(a, b);
    arrow(out, b, sub(b, a), ink);
  };
  switch (symbol) {
    case G::Straightness: seg({x - 2.1, y}, {x + 2.1, y}); break;
    case G::Flatness:
      out.line({{x - 2.1, y - 1.05}, {x + 1.26, y - 1.05}, {x + 2.1, y + 1.05}, {x - 1.26, y + 1.05}, {x - 2.1, y - 1.05}},
               Stroke::Light, ink);
      break;
    case G::Circularity: circle(1.68); break;
    case G::Cylindricity:
      circle(1.26);
      seg({x - 2.1, y - 2.1}, {x - 0.42, y + 2.1});
      seg({x + 0.42, y - 2.1}, {x + 2.1, y + 2.1});
      break;
    case G::LineProfile: arc(false); break;
    case G::SurfaceProfile: arc(true); break;
    case G::Perpendicularity:
      seg({x - 2.1, y - 2.1}, {x + 2.1, y - 2.1});
      seg({x, y - 2.1}, {x, y + 2.1});
      break;
    case G::Angularity:
      seg({x - 2.1, y - 2.1}, {x + 2.1, y - 2.1});
      seg({x - 2.1, y - 2.1}, {x + 2.1, y + 0.63});
      break;
    case G::Parallelism:
      seg({x - 2.1, y - 2.1}, {x, y + 2.1});
      seg({x, y - 2.1}, {x + 2.1, y + 2.1});
      break;
    case G::Position:
      circle(1.26);
      seg({x - 2.1, y}, {x + 2.1, y});
      seg({x, y - 2.1}, {x, y + 2.1});
      break;
    case G::Concentricity:
      circle(0.84);
      circle(1.785);
      break;
    case G::Symmetry:
      seg({x - 1.26, y + 1.26}, {x + 1.26, y + 1.26});
      seg({x - 2.1, y}, {x + 2.1, y});
      seg({x - 1.26, y - 1.26}, {x + 1.26, y - 1.26});
      break;
    case G::CircularRunout: pointed({x - 1.47, y - 2.1}, {x + 1.47, y + 2.1}); break;
    case G::TotalRunout:
      pointed({x - 2.1, y - 2.1}, {x - 0.42, y + 2.1});
      pointed({x, y - 2.1}, {x + 1.68, y + 2.1});
      seg({x - 2.1, y - 2.1}, {x, y - 2.1});
      break;
  }
}

// One annotation's strokes, and the boxes that count as a hit on it besides them. Sizes are sheet
// millimetres whatever the view's scale; only the anchor points follow the view.
void annotation_strokes(const doc::Annotation& annotation, const ViewMap& map, const std::vector<PartsListRow>& rows,
                        Ink ink, SheetShapes& out, std::vector<HitBox>& boxes) {
  auto S = [&](Vec2 p) { return view_to_sheet(map, p); };
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, doc::annotation_kind::CenterMark> ||
                      std::is_same_v<A, doc::annotation_kind::CenterLine>) {
          // Painted with their view (paint_placed_centres), and hit by their own rule.
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Text>) {
          const Vec2 p = S(a.at);
          put_text(out, a.text, p, HAlign::Left, VAlign::Top, a.height, ink);
          const Vec2 e = text_extent(a.text, a.height);
          // The anchor is the text's upper left corner. The box is at least 2 mm wide, so a very
          // short or empty note can still be clicked.
          boxes.push_back({Vec2{p[0], p[1] - e[1]}, Vec2{p[0] + std::max(e[0], 2.0), p[1]}});
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Leader>) {
          const Vec2 p = S(a.at), t = S(a.target);
          // The text goes on the side of the anchor away from the target, with a 3 mm shoulder on
          // the side towards it. With the anchor at x 50 and the target at 20, the shoulder is at
          // 47 and the text starts at 51.
          const double side = p[0] >= t[0] ? 1.0 : -1.0;
          const Vec2 shoulder{p[0] - 3.0 * side, p[1]};
          out.line({t, shoulder, p}, Stroke::Light, ink);
          if (length(sub(t, shoulder)) > 0.1) arrow(out, t, sub(t, shoulder), ink);
          const Vec2 at{p[0] + side, p[1]};
          put_text(out, a.text, at, side > 0 ? HAlign::Left : HAlign::Right, VAlign::Middle, 3.5, ink);
          const Vec2 e = text_extent(a.text, 3.5);
          const double x0 = side > 0 ? at[0] : at[0] - e[0];
          boxes.push_back({Vec2{x0, p[1] - e[1] / 2}, Vec2{x0 + e[0], p[1] + e[1] / 2}});
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Surface>) {
          // Two arms at 60 degrees from the vertex, the right one twice as long.
          const Vec2 p = S(a.at);
          const Vec2 left = add(p, {-2.5, 4.330127018922193}), right = add(p, {5.0, 8.660254037844386});
          out.line({left, p, right}, Stroke::Light, ink);
          if (a.process == doc::SurfaceProcess::Removal) out.line({left, {p[0] + 2.5, left[1]}}, Stroke::Light, ink);
          // The circle touches both arms and stays just under the height at which the other
          // process draws its bar.
          if (a.process == doc::SurfaceProcess::NoRemoval)
            out.items.emplace_back(
                shape::Circle{{p[0], p[1] + 2.8578838324886475}, 1.4289419162443238, Stroke::Light, ink, false});
          double edge = right[0];
          if (!a.roughness.empty()) {
            const Vec2 e = text_extent(a.roughness, 2.5);
            edge = right[0] + std::max(e[0] + 1.0, 6.0);
            out.line({right, {edge, right[1]}}, Stroke::Light, ink);
            put_text(out, a.roughness, add(right, {0.5, -0.5}), HAlign::Left, VAlign::Top, 2.5, ink);
          }
          if (a.all_around) out.items.emplace_back(shape::Circle{right, 1.0, Stroke::Light, ink, false});
          leader(out, p, S(a.target), ink);
          boxes.push_back({Vec2{left[0] - 1.0, p[1] - 1.0}, Vec2{edge, right[1] + 1.0}});
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Tolerance>) {
          // A frame 7 high from its left edge at the anchor: the characteristic's cell, the value's and one
          // per datum, each as wide as its text and 1 mm either side, 7 at least.
          const Vec2 p = S(a.at);
          std::vector<std::string> texts{(a.diameter ? std::string("\u00D8") : std::string()) + a.value};
          for (const std::string& datum : a.datums)
            if (!datum.empty()) texts.push_back(datum);
          std::vector<double> widths{7.0};
          // A text 9 mm wide gives an 11 mm cell and one 4 mm wide the minimum of 7, so with the
          // symbol's cell the frame is 7 + 11 + 7 = 25 mm long.
          for (const std::string& t : texts) widths.push_back(std::max(text_extent(t, 3.5)[0] + 2.0, 7.0));
          double total = 0.0;
          for (const double w : widths) total += w;
          out.line({{p[0], p[1] - 3.5}, {p[0] + total, p[1] - 3.5}, {p[0] + total, p[1] + 3.5}, {p[0], p[1] + 3.5},
                    {p[0], p[1] - 3.5}},
                   Stroke::Light, ink);
          double x = p[0];
          for (std::size_t i = 0; i < widths.size(); ++i) {
            const Vec2 c{x + widths[i] / 2, p[1]};
            if (i == 0) gdt_symbol(out, a.symbol, c, ink);
            else put_text(out, texts[i - 1], c, HAlign::Centre, VAlign::Middle, 3.5, ink);
            x += widths[i];
            if (i + 1 < widths.size()) out.line({{x, p[1] - 3.5}, {x, p[1] + 3.5}}, Stroke::Light, ink);
          }
          const Vec2 t = S(a.target);
          const Vec2 right_end{p[0] + total, p[1]};
          // The leader starts from whichever end of the frame is nearer the target, the left one
          // when they are equal.
          leader(out, length(sub(right_end, t)) < length(sub(p, t)) ? right_end : p, t, ink);
          boxes.push_back({Vec2{p[0], p[1] - 3.5}, Vec2{p[0] + total, p[1] + 3.5}});
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Datum>) {
          const Vec2 p = S(a.at), t = S(a.target);
          out.line({add(p, {-3.5, -3.5}), add(p, {3.5, -3.5}), add(p, {3.5, 3.5}), add(p, {-3.5, 3.5}),
                    add(p, {-3.5, -3.5})},
                   Stroke::Light, ink);
          put_text(out, a.letter, p, HAlign::Centre, VAlign::Middle, 3.5, ink);
          // `u` points from the target to the letter's square; with the two on the same spot it
          // falls back to straight up.
          const Vec2 u = length(sub(p, t)) < 1e-9 ? Vec2{0, 1} : unit(sub(p, t));
          const Vec2 n{-u[1], u[0]};
          const Vec2 apex = add(t, mul(u, 2.8));
          out.items.emplace_back(shape::Fill{{add(t, mul(n, 1.6)), sub(t, mul(n, 1.6)), apex}, ink});
          // From the triangle to the square's edge along the same direction.
          const double reach = 3.5 / std::max(std::max(std::abs(u[0]), std::abs(u[1])), 1e-9);
          // `reach` is the distance from the centre to the square's edge along `u`: 3.5 straight
          // up, about 4.95 on the diagonal. No line is drawn when the triangle's tip is already
          // within that.
          if (length(sub(apex, p)) > reach) out.line({apex, sub(p, mul(u, reach))}, Stroke::Light, ink);
          boxes.push_back({sub(p, {3.5, 3.5}), add(p, {3.5, 3.5})});
        } else if constexpr (std::is_same_v<A, doc::annotation_kind::Balloon>) {
          const Vec2 p = S(a.at), t = S(a.target);
          // A balloon stores its part's name, not its number; the number is looked up at each
          // painting, so it follows a renumbering, and an unknown name shows `?`.
          auto row = std::find_if(rows.begin(), rows.end(), [&](const PartsListRow& r) { return r.name == a.part; });
          const std::string number = row != rows.end() ? std::to_string(row->number) : std::string("?");
          // 5 mm round; it grows only round a number too wide for it.
          const double r = std::max(5.0, sketch::text_line_width(number, 5.0) / 2 + 1.0);
          out.items.emplace_back(shape::Circle{p, r, Stroke::Light, ink, false});
          put_text(out, number, p, HAlign::Centre, VAlign::Middle, 5.0, ink);
          if (length(sub(t, p)) > r) out.line({add(p, mul(unit(sub(t, p)), r)), t}, Stroke::Light, ink);
          std::vector<Vec2> dot;
          render::for_arc_samples(0.0, 2 * std::numbers::pi, 12, 0, 11,
                                  [&](double cs, double sn) { dot.push_back({t[0] + 0.8 * cs, t[1] + 0.8 * sn}); });
          out.items.emplace_back(shape::Fill{std::move(dot), ink});
          boxes.push_back({sub(p, {r, r}), add(p, {r, r})});
        }
      },
      annotation.kind);
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 u = sub(b, a);
  const double uu = u[0] * u[0] + u[1] * u[1];
  const double t = uu > 0 ? std::clamp(((p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]) / uu, 0.0, 1.0) : 0.0;
  return length(sub(p, add(a, mul(u, t))));
}

// The placement of an annotation: its view's, or the sheet itself for view 0; none once the view is gone.
std::optional<ViewMap> annotation_placement(const AppState& app, const PaintTarget& target,
                                            const doc::Annotation& annotation) {
  if (annotation.view == 0) return ViewMap{};
  return view_map(app, *target.drawing, *target.sheet, annotation.view);
}

}  // namespace

void paint_annotations(const AppState& app, const PaintTarget& target, SheetShapes& out) {
  const auto rows = parts_list_rows(app, target.drawing->source,
                                    target.sheet->tables.empty() ? nullptr : &target.sheet->tables.front());
  std::vector<HitBox> boxes;
  for (const doc::Annotation& annotation : target.sheet->annotations) {
    const auto map = annotation_placement(app, target, annotation);
    if (!map) continue;
    const Ink ink = element_ink(app, target, SheetElementKind::Annotation, annotation.id,
                                app.drawing->selection.annotation == annotation.id);
    // Only the texts this annotation adds get the floor; items already in `out` keep theirs.
    const std::size_t first = out.items.size();
    annotation_strokes(annotation, *map, rows, ink, out, boxes);
    // A note stays readable when the sheet is zoomed out.
    for (std::size_t i = first; i < out.items.size(); ++i)
      if (auto* text = std::get_if<shape::Text>(&out.items[i])) text->min_px = 6.0;
  }
}

// Returns the id of the last painted annotation near `p`, given in sheet millimetres: the walk
// goes backwards so that the one on top wins. Centre marks and lines are tested within 1.5 mm of
// their axes; the others are stroked into a scratch list and tested by the same outlines that are
// painted, plus their boxes.
std::optional<std::uint32_t> hit_annotation(const AppState& app, const PaintTarget& target, Vec2 p) {
  if (!target.drawing || !target.sheet) return std::nullopt;
  const auto rows = parts_list_rows(app, target.drawing->source,
                                    target.sheet->tables.empty() ? nullptr : &target.sheet->tables.front());
  const auto& annotations = target.sheet->annotations;
  for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
    const auto map = annotation_placement(app, target, *it);
    if (!map) continue;
    if (const auto* mark = std::get_if<doc::annotation_kind::CenterMark>(&it->kind)) {
      const Vec2 c = view_to_sheet(*map, mark->center);
      const double a = mark->radius * map->scale + 3.0;
      if (segment_distance(p, {c[0] - a, c[1]}, {c[0] + a, c[1]}) <= 1.5 ||
          segment_distance(p, {c[0], c[1] - a}, {c[0], c[1] + a}) <= 1.5)
        return it->id;
      continue;
    }
    if (const auto* line = std::get_if<doc::annotation_kind::CenterLine>(&it->kind)) {
      if (segment_distance(p, view_to_sheet(*map, line->from), view_to_sheet(*map, line->to)) <= 1.5) return it->id;
      continue;
    }
    SheetShapes shapes;
    std::vector<HitBox> boxes;
    annotation_strokes(*it, *map, rows, Ink::Ink, shapes, boxes);
    io::Outlines outlines;
    for (const HitBox& b : boxes) outlines.boxes.push_back({b[0], b[1]});
    for (const SheetShape& shape : shapes.items) {
      if (const auto* l = std::get_if<shape::Line>(&shape)) {
        outlines.polylines.push_back(l->points);
        // A closed outline is hit along its closing side too.
        if (l->closed && l->points.size() > 2) outlines.polylines.back().push_back(l->points.front());
      } else if (const auto* c = std::get_if<shape::Circle>(&shape)) {
        outlines.circles.push_back({c->centre, c->radius});
      }
    }
    if (io::point_hits_outlines(outlines, p)) return it->id;
  }
  return std::nullopt;
}

// Walks the kept hits backwards, so that of overlapping dimensions the last painted is found. A
// click counts within 4 mm of the text or 1.2 mm of a stroke; both are sheet distances, so the
// reach on screen grows with the zoom.
std::optional<std::uint32_t> hit_dimension(const AppState& app, const PaintTarget& target, Vec2 p) {
  if (!target.drawing || !target.sheet) return std::nullopt;
  // The shapes the canvas paints are kept between frames: a hover over a thousand dimensions reads them.
  const PaintedDimensions painted = unlit_dimensions(app, target);
  for (auto it = painted.hits.rbegin(); it != painted.hits.rend(); ++it) {
    // Near its text, wherever the text is drawn; an orphan has nothing else.
    if (length(sub(p, it->text)) <= 4.0) return it->id;
    if (it->orphan) continue;
    for (const auto& stroke : it->strokes) {
      if (stroke.size() == 1 && length(sub(p, stroke[0])) <= 1.2) return it->id;
      for (std::size_t i = 1; i < stroke.size(); ++i)
        if (segment_distance(p, stroke[i - 1], stroke[i]) <= 1.2) return it->id;
    }
  }
  return std::nullopt;
}

// Draws each list downwards from its upper left corner `at`: 180 mm wide, in rows of 7 mm, one
// more than the parts for the header. Three parts give a table 28 mm high.
void paint_parts_lists(const AppState& app, const PaintTarget& target, SheetShapes& out) {
  for (const doc::PartsList& list : target.sheet->tables) {
    const auto rows = parts_list_rows(app, target.drawing->source, &list);
    const Ink ink = element_ink(app, target, SheetElementKind::PartsList, list.id,
                                app.drawing->selection.parts_list == list.id);
    const double x = list.at[0], top = list.at[1];
    const double bottom = top - 7.0 * static_cast<double>(rows.size() + 1);
    rect(out, {x, bottom}, {x + 180, top}, Stroke::Heavy, ink);
    for (double dx : {15.0, 30.0, 100.0, 145.0}) out.line({{x + dx, bottom}, {x + dx, top}}, Stroke::Light, ink);
    for (std::size_t j = 1; j <= rows.size(); ++j)
      out.line({{x, top - 7.0 * static_cast<double>(j)}, {x + 180, top - 7.0 * static_cast<double>(j)}},
               j == 1 ? Stroke::Heavy : Stroke::Light, ink);
    // The five widths add up to 180 and each left edge is the sum of the widths before it; the
    // ruled lines above repeat the same edges, so the three must change together.
    static constexpr double lefts[] = {0, 15, 30, 100, 145};
    static constexpr double widths[] = {15, 15, 70, 45, 35};
    auto cell = [&](std::size_t column, std::size_t row, std::string text) {
      const double height = row == 0 ? 3.0 : 2.8;
      // A character is taken as 0.62 of the text height wide. A 70 mm column at height 2.8 holds
      // (70 - 2) / 1.736, so 39 characters.
      const std::size_t limit =
          static_cast<std::size_t>(std::max(std::floor((widths[column] - 2) / (0.62 * height)), 1.0));
      // Characters, not bytes: count the UTF-8 lead bytes.
      std::size_t count = 0, cut = std::string::npos;
      // `cut` is the byte where the last allowed character starts: with a limit of 39, a longer
      // text keeps 38 and the ellipsis takes the last place. Cutting at a lead byte leaves no half
      // character.
      for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
          if (count == limit - 1 && cut == std::string::npos) cut = i;
          ++count;
        }
      if (count > limit && cut != std::string::npos) text = text.substr(0, cut) + "\u2026";
      const double y = top - 7.0 * (static_cast<double>(row) + 0.5) - height / 2;
      if (column < 2)
        out.text(std::move(text), {x + lefts[column] + widths[column] / 2, y}, height, TextAnchor::Centre, ink, 0.0,
                 kTitleBlockTextZoom);
      else
        out.text(std::move(text), {x + lefts[column] + 1.5, y}, height, TextAnchor::Left, ink, 0.0, kTitleBlockTextZoom);
      // The same floor as the title block's labels, which are smaller: a sheet fitted to the window shows both.
      std::get<shape::Text>(out.items.back()).min_px = 4.0;
    };
    cell(0, 0, std::string(i18n::ui("Rep.", "Item")));
    cell(1, 0, std::string(i18n::ui("Qte", "Qty")));
    cell(2, 0, std::string(i18n::ui("Designation", "Description")));
    cell(3, 0, std::string(i18n::ui("Matiere", "Material")));
    cell(4, 0, std::string(i18n::ui("Masse (kg)", "Mass (kg)")));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const auto& row = rows[k];
      cell(0, k + 1, std::to_string(row.number));
      cell(1, k + 1, std::to_string(row.quantity));
      cell(2, k + 1, row.name);
      cell(3, k + 1, row.material);
      // A row without a mass shows a dash here, where the CSV leaves the field empty.
      cell(4, k + 1, row.mass ? i18n::format_number(*row.mass, 3) : std::string("-"));
    }
  }
}

// Later shapes cover earlier ones, so the order below puts the sheet and views at the back and the
// parts lists in front. A target without drawing or sheet gives an empty list.
SheetShapes paint_all(const AppState& app, const PaintTarget& target) {
  SheetShapes out;
  if (!target.drawing || !target.sheet) return out;
  paint_sheet(app, target, out);
  paint_dimensions(app, target, out);
  paint_annotations(app, target, out);
  paint_parts_lists(app, target, out);
  return out;
}

}  // namespace vx::app
