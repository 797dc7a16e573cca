/*
 * Runs the work on a drawing sheet: a frame fits, zooms and pans the canvas, then turns presses,
 * drags, clicks and keys into tool steps, selections and edits. Edits copy the shown drawing,
 * change the copy and commit it as one step. Points pass through three systems: screen pixels,
 * sheet millimetres with y upwards, and a view's own coordinates, reached through its ViewMap.
 * Edges are picked from the projections held in the drawing state, so a view not projected yet
 * offers none. The tool, its picks, the drag and the selection live in DrawingUiState, which the
 * preview reads without changing it.
 */
#include "app/drawing/drawing_canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "app/base/status.hpp"
#include "app/documents/saving.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace dt = drawing_tool;

// Zoom is in pixels per sheet millimetre.
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 200.0f;
// Tangents of 22.5 and 5 degrees: slopes are compared by multiplication, without computing an
// angle or dividing by a component that may be 0.
constexpr double kTan22_5 = 0.41421356237309503;
constexpr double kTan5 = 0.08748866352592401;

Vec2 add(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
double length(Vec2 a) { return std::hypot(a[0], a[1]); }
Vec2 scaled(Vec2 a, double k) { return {a[0] * k, a[1] * k}; }
// The floor on the length keeps a zero vector from dividing by zero: it comes back as a zero
// vector.
Vec2 unit(Vec2 a) { return scaled(a, 1.0 / std::max(length(a), 1e-300)); }

std::string label(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// A cutting line's end within 5 degrees of the horizontal or the vertical through its start is put on it.
Vec2 snapped_section_end(Vec2 start, Vec2 end) {
  // From (0, 0), an end at (100, 6) is put at (100, 0), since 5 degrees allow 8.75 over that
  // width; an end at (100, 10) stays where it is.
  const double dx = end[0] - start[0], dy = end[1] - start[1];
  if (kTan5 * std::abs(dx) >= std::abs(dy)) end[1] = start[1];
  else if (std::abs(dx) <= kTan5 * std::abs(dy)) end[0] = start[0];
  return end;
}

// r holds the low corner, then the high one; points on the border count as inside.
bool inside(const std::array<Vec2, 2>& r, Vec2 p) {
  return p[0] >= r[0][0] && p[0] <= r[1][0] && p[1] >= r[0][1] && p[1] <= r[1][1];
}

ScreenPoint corner_of(const CanvasInput& input) { return {input.rect[0], input.rect[1]}; }

struct Shown {
  const doc::Drawing* drawing = nullptr;
  const doc::Sheet* sheet = nullptr;
};
Shown shown(const AppState& app) {
  Shown s{shown_drawing(app), shown_sheet(app)};
  // Without a sheet the drawing is cleared too, so callers test the sheet alone before they use
  // both.
  if (!s.sheet) s.drawing = nullptr;
  return s;
}

// Where a view sits on the sheet, as the tools see it (the parent's position for derived views).
std::optional<Vec2> view_position(const doc::Sheet& sheet, std::uint32_t view) {
  return doc::aligned_view_position(sheet, view);
}

void warn(AppState& app, std::string_view fr, std::string_view en) {
  set_status(app.status, i18n::ui(fr, en), StatusKind::Warn);
}

// Adds a view to a copy of the shown drawing as one step and selects it.
void add_view(AppState& app, doc::ViewKind kind, Vec2 at, double scale, const doc::DrawingView* flags_from = nullptr) {
  // Needs a shown drawing with a valid active sheet: neither is checked here, and the click and
  // tool code comes this far only with a sheet on show.
  doc::Drawing copy = *shown_drawing(app);
  doc::Sheet& sheet = copy.sheets[app.drawing->active_sheet];
  // add_sheet_view hands back just the id, so the display flags are set afterwards on the view
  // found by that id. A detail view takes them from its parent this way.
  const std::uint32_t id = doc::add_sheet_view(sheet, std::move(kind), at, scale);
  if (flags_from)
    for (doc::DrawingView& added : sheet.views)
      if (added.id == id) {
        added.hidden = flags_from->hidden;
        added.tangent = flags_from->tangent;
        added.shaded = flags_from->shaded;
      }
  (void)commit_drawing_change(app, std::move(copy), label("Ajouter une vue", "Add view"), false);
  app.drawing->selection.view = id;
}

// A new base view takes the scale of the first one on the sheet, so that both are drawn alike; the
// first of a sheet gets 1:1.
double first_base_scale(const doc::Sheet& sheet) {
  for (const auto& view : sheet.views)
    if (std::holds_alternative<doc::view_kind::Base>(view.kind)) return view.scale;
  return 1.0;
}

void place_dimension_click(AppState& app, const Shown& s, Vec2 p);

// The tool's click at sheet point p. The tool may end or move on to its next step.
void tool_click(AppState& app, const Shown& s, Vec2 p) {
  DrawingUiState& state = *app.drawing;
  // A reference into state.tool, as are the pointers taken from it below. Assigning to it moves on
  // to the next step, and resetting state.tool ends them, so what is needed afterwards is copied
  // or computed first.
  DrawingTool& tool = *state.tool;
  const doc::Sheet& sheet = *s.sheet;
  // The clicked point in the view's own coordinates, with the view's scale; none when the view has
  // no map, and the click then changes nothing.
  const auto view_point = [&](std::uint32_t view) -> std::optional<std::pair<Vec2, double>> {
    auto map = view_map(app, *s.drawing, sheet, view);
    if (!map) return std::nullopt;
    return std::pair{sheet_to_view(*map, p), map->scale};
  };
  if (std::holds_alternative<dt::Base>(tool)) {
    state.tool.reset();
    add_view(app, doc::view_kind::Base{state.base_orientation}, p, first_base_scale(sheet));
  } else if (const auto* projected = std::get_if<dt::Projected>(&tool)) {
    // The tool is not ended here: further clicks place more projected views around the same parent
    // until it is cancelled.
    const std::uint32_t parent = projected->parent;
    auto at = view_position(sheet, parent);
    if (!at) return;
    add_view(app, doc::view_kind::Projected{parent, projected_side(sub(p, *at))}, p,
             doc::effective_view_scale(sheet, parent));
  } else if (auto* line = std::get_if<dt::SectionLine>(&tool)) {
    // Checked at each click of the cutting line, before the view's map is asked for, and it ends
    // the tool, since no other point in that view would do.
    if (doc::view_is_pictorial(sheet, line->parent)) {
      state.tool.reset();
      warn(app, "Pas de vue en coupe depuis une vue en perspective : choisissez une vue orthogonale",
           "No section view from a perspective view: pick an orthographic view");
      return;
    }
    auto v = view_point(line->parent);
    if (!v) return;
    // The first click is stored inside the tool in view coordinates, so panning or zooming before
    // the second one does not move it.
    if (!line->start) {
      line->start = v->first;
      return;
    }
    const Vec2 start = *line->start;
    const Vec2 end = snapped_section_end(start, v->first);
    // Multiplying by the scale gives the length on paper. Under 1 mm the click is ignored and the
    // tool goes on waiting for an end: in a view at scale 0.5 the line must be at least 2 units
    // long.
    if (length(sub(end, start)) * v->second >= 1.0) tool = dt::Section{line->parent, {start, end}};
  } else if (const auto* section = std::get_if<dt::Section>(&tool)) {
    // Computed before the reset, because section points into the tool that the reset destroys.
    auto placing = section_to_add(*s.drawing, sheet, *section, p);
    if (!placing) return;
    state.tool.reset();
    add_view(app, std::move(placing->kind), placing->at, placing->scale);
  } else if (const auto* centre = std::get_if<dt::DetailCenter>(&tool)) {
    auto v = view_point(centre->parent);
    if (!v) return;
    tool = dt::DetailRadius{centre->parent, v->first};
  } else if (const auto* radius = std::get_if<dt::DetailRadius>(&tool)) {
    auto v = view_point(radius->parent);
    if (!v) return;
    const double r = length(sub(v->first, radius->center));
    // The same 1 mm on paper as for a cutting line, so a second click on the centre does not make
    // a circle of no size.
    if (r * v->second >= 1.0) tool = dt::Detail{radius->parent, radius->center, r};
  } else if (const auto* detail = std::get_if<dt::Detail>(&tool)) {
    // The circle and the parent's flags are copied out before the reset: detail points into the
    // tool, and the flags are needed by add_view after it.
    const dt::Detail done = *detail;
    const doc::DrawingView* parent = doc::find_view(sheet, done.parent);
    if (!parent) return;
    const doc::DrawingView flags = *parent;
    state.tool.reset();
    add_view(app, doc::view_kind::Detail{done.parent, done.center, done.radius, doc::next_view_letter(sheet)}, p,
             detail_scale_step(doc::effective_view_scale(sheet, done.parent)), &flags);
  } else if (std::holds_alternative<dt::PartsList>(tool)) {
    state.tool.reset();
    add_parts_list(app, p);
  } else if (std::holds_alternative<dt::Dimension>(tool)) {
    place_dimension_click(app, s, p);
  } else if (std::holds_alternative<dt::CenterMark>(tool)) {
    // The mark keeps the circle's centre and radius in view coordinates, not a link to the edge it
    // was found on. The tool stays active for the next circle.
    auto circle = pick_view_circle(app, p);
    if (!circle) {
      warn(app, "Aucun cercle sous le curseur", "No circle under the cursor");
      return;
    }
    doc::Drawing copy = *s.drawing;
    const std::uint32_t id = doc::add_sheet_annotation(copy.sheets[state.active_sheet], circle->view,
                                                       doc::annotation_kind::CenterMark{circle->centre, circle->radius, {}});
    (void)commit_drawing_change(app, std::move(copy), label("Repere de centre", "Center mark"), false);
    state.selection.annotation = id;
    state.selection.view.reset();
  } else if (auto* note = std::get_if<dt::Note>(&tool)) {
    // Kind 0 is a free text placed by a single click. The other kinds take two: the first sets the
    // target, the second the place of the text or symbol.
    if (note->kind != 0 && !note->target) {
      note->target = pick_annotation_target(app, p);
      return;
    }
    // View 0 stands for the sheet itself, and the points are then sheet coordinates; a target in a
    // view brings both points into that view's coordinates.
    std::uint32_t view = 0;
    Vec2 at = p, target{};
    if (note->kind != 0 && note->target) {
      view = note->target->view;
      target = note->target->at;
      if (view != 0)
        if (auto map = view_map(app, *s.drawing, sheet, view)) at = sheet_to_view(*map, p);
    }
    namespace ak = doc::annotation_kind;
    doc::AnnotationKind kind;
    // The cases follow the number held by the tool, which tool_for_placement casts from NoteKind:
    // reordering that enumeration would change what a click places. Values from 4 up give a datum.
    switch (note->kind) {
      case 0: kind = ak::Text{p, label("Texte", "Text"), 3.5}; break;
      case 1: kind = ak::Leader{target, at, "Note"}; break;
      case 2: kind = ak::Surface{target, at, doc::SurfaceProcess::Removal, "Ra 3,2", false}; break;
      case 3: kind = ak::Tolerance{target, at, doc::GdtSymbol::Position, "0,1", true, {"A"}}; break;
      default: kind = ak::Datum{target, at, doc::next_datum_letter(sheet)}; break;
    }
    doc::Drawing copy = *s.drawing;
    const std::uint32_t id = doc::add_sheet_annotation(copy.sheets[state.active_sheet], view, std::move(kind));
    // Comes after the kind is built, since note points into the tool. A note ends its tool, unlike
    // a centre mark or a balloon.
    state.tool.reset();
    (void)commit_drawing_change(app, std::move(copy), "Annotation", false);
    state.selection.annotation = id;
    state.selection.view.reset();
    state.selection.dimension.reset();
  } else if (auto* centre_line = std::get_if<dt::CenterLine>(&tool)) {
    // Once a first edge is held, the second is looked for in the same view: the line is stored in
    // that view's coordinates.
    std::optional<std::uint32_t> in_view;
    if (centre_line->first) in_view = centre_line->first->view;
    auto edge = hit_straight_edge(app, p, in_view);
    if (!edge) {
      warn(app, "Aucune arete droite sous le curseur", "No straight edge under the cursor");
      return;
    }
    if (!centre_line->first) {
      centre_line->first = edge;
      return;
    }
    // Computed before the first edge is dropped. The drop happens whether or not a line results,
    // so after a refusal the next click begins a new pair.
    auto line = center_line_between(*centre_line->first, *edge);
    centre_line->first.reset();
    if (!line) {
      warn(app, "Les deux aretes doivent etre paralleles et distinctes", "Both edges must be parallel and distinct");
      return;
    }
    doc::Drawing copy = *s.drawing;
    const std::uint32_t id = doc::add_sheet_annotation(copy.sheets[state.active_sheet], edge->view,
                                                       doc::annotation_kind::CenterLine{(*line)[0], (*line)[1]});
    (void)commit_drawing_change(app, std::move(copy), label("Ligne d'axe", "Center line"), false);
    state.selection.annotation = id;
    state.selection.view.reset();
  } else if (auto* balloon = std::get_if<dt::Balloon>(&tool)) {
    // The first click must find an edge that belongs to a part; until one does, the tool keeps
    // asking.
    if (!balloon->target) {
      balloon->target = pick_part_edge(app, p);
      if (!balloon->target) warn(app, "Cliquez une arete d'une piece dans une vue", "Click an edge of a part in a view");
      return;
    }
    const dt::BalloonTarget target = *balloon->target;
    auto map = view_map(app, *s.drawing, sheet, target.view);
    // The part was noted at the first click as an index, so it is checked against the current list
    // before its name is read.
    if (!map || target.part >= app.document->parts.size()) return;
    doc::Drawing copy = *s.drawing;
    const std::uint32_t id = doc::add_sheet_annotation(
        copy.sheets[state.active_sheet], target.view,
        doc::annotation_kind::Balloon{target.at, sheet_to_view(*map, p), app.document->parts[target.part].name});
    (void)commit_drawing_change(app, std::move(copy), label("Bulle", "Balloon"), false);
    state.selection.annotation = id;
    state.selection.view.reset();
    // A fresh tool without a target, ready for the next balloon.
    state.tool = dt::Balloon{};
  } else if (auto* band = std::get_if<dt::Break>(&tool)) {
    auto v = view_point(band->view);
    if (!v) return;
    if (!band->first) {
      band->first = v->first;
      return;
    }
    const Vec2 s0 = *band->first, e = v->first;
    // The longer side of the gesture sets the direction, a tie counting as horizontal. From (10,
    // 10) to (14, 40) the band is vertical and covers 10 to 40 in y.
    const bool vertical = std::abs(e[1] - s0[1]) > std::abs(e[0] - s0[0]);
    const std::size_t axis = vertical ? 1 : 0;
    // Ordered here, so that a band drawn from right to left or downwards is stored like one drawn
    // the other way.
    const double lo = std::min(s0[axis], e[axis]), hi = std::max(s0[axis], e[axis]);
    const doc::DrawingView* view = doc::find_view(sheet, band->view);
    if (!view) return;
    // Compares bands of the same direction. The inequalities are strict: a band from 20 to 30 may
    // touch one that ends at 20.
    const bool overlaps = std::ranges::any_of(view->breaks, [&](const doc::ViewBreak& b) {
      return b.vertical == vertical && hi > b.start && lo < b.end;
    });
    // The width is judged on paper, at 9 mm or more: at scale 2 that is 4.5 units of the view.
    // After a refusal the first point stays, and another click can give the end.
    if (overlaps || (hi - lo) * v->second < 9.0) {
      warn(app, "Rupture refusee : bande trop etroite ou chevauchant une autre rupture",
           "Break refused: band too narrow or overlapping another break");
      return;
    }
    const std::uint32_t id = band->view;
    state.tool.reset();
    doc::Drawing copy = *s.drawing;
    for (auto& w : copy.sheets[state.active_sheet].views)
      if (w.id == id) w.breaks.push_back({vertical, lo, hi});
    (void)commit_drawing_change(app, std::move(copy), label("Rupture", "Break"), false);
  }
}

double distance_to_segment(Vec2 q, Vec2 a, Vec2 b) {
  const Vec2 d = sub(b, a);
  const double l2 = d[0] * d[0] + d[1] * d[1];
  // The foot of q on the line, as a fraction of the way from a to b, clamped to the segment. For a
  // segment from (0, 0) to (10, 0), the point (5, 3) is 3 away and (14, 3) is 5 away, measured to
  // the end. A segment of no length counts as the point a.
  double t = l2 < 1e-24 ? 0.0 : ((q[0] - a[0]) * d[0] + (q[1] - a[1]) * d[1]) / l2;
  t = std::clamp(t, 0.0, 1.0);
  return length(sub(q, {a[0] + t * d[0], a[1] + t * d[1]}));
}

bool pictorial(const doc::Sheet& sheet, std::uint32_t view) { return doc::view_is_pictorial(sheet, view); }

void place_dimension_click(AppState& app, const Shown& s, Vec2 p) {
  DrawingUiState& state = *app.drawing;
  // The first pick settles the view, and later clicks use it wherever the pointer is, since a
  // dimension is stored in the coordinates of one view.
  std::optional<std::uint32_t> view = state.dimension_view;
  if (!view) view = hit_view(app, p);
  if (view && state.dimension_picks.empty() && pictorial(*s.sheet, *view)) {
    warn(app, "Pas de cote dans une vue en perspective (isometrique) : cotez une vue orthogonale",
         "No dimension in a perspective (isometric) view: dimension an orthographic view");
    return;
  }
  // An element under the pointer is taken as a pick before a free spot is taken as the place, so a
  // dimension after one pick is placed by clicking away from other elements. With two picks the
  // click places it at once.
  if (state.dimension_picks.size() < 2)
    if (auto candidate = dimension_candidate(app, p, state.dimension_view.has_value(), state.dimension_view.value_or(0))) {
      state.dimension_picks.push_back(std::move(candidate->pick));
      state.dimension_view = candidate->view;
      return;
    }
  if (state.dimension_view && !state.dimension_picks.empty()) {
    auto map = view_map(app, *s.drawing, *s.sheet, *state.dimension_view);
    if (!map) return;
    const Vec2 q = sheet_to_view(*map, p);
    // Read before the picks are cleared. They go even when nothing can be made of them, so the
    // user starts again from no pick.
    auto made = dimension_from_picks(state.dimension_picks, q);
    const std::uint32_t in_view = *state.dimension_view;
    state.dimension_picks.clear();
    state.dimension_view.reset();
    if (!made) {
      warn(app, "Ces elements ne se cotent pas ensemble", "These elements cannot be dimensioned together");
      return;
    }
    doc::Drawing copy = *s.drawing;
    doc::Sheet& sheet = copy.sheets[state.active_sheet];
    // One more than the largest id in use, and 1 on a sheet without dimensions: ids 2 and 5 give
    // 6, and the gap stays.
    std::uint32_t id = 1;
    for (const auto& d : sheet.dimensions) id = std::max(id, d.id + 1);
    doc::Dimension dimension;
    dimension.id = id;
    dimension.view = in_view;
    dimension.kind = made->first;
    dimension.refs = std::move(made->second);
    dimension.at = q;
    sheet.dimensions.push_back(std::move(dimension));
    (void)commit_drawing_change(app, std::move(copy), label("Cote", "Dimension"), false);
    // Deletion takes the first kind it finds selected, so the other two are cleared and the Delete
    // key then means the new dimension.
    state.selection.dimension = id;
    state.selection.view.reset();
    state.selection.annotation.reset();
    return;
  }
  // Reached with nothing picked and nothing under the pointer; picks made before would have led to
  // a placement above.
  warn(app, "Cliquez une arete, un sommet ou un cercle d'une vue", "Click an edge, a vertex or a circle of a view");
}

// The anchor of a note or balloon (view coordinates of its view, sheet mm for view 0); none for marks.
std::optional<Vec2> annotation_anchor(const doc::Annotation& a) {
  return std::visit(
      [](const auto& k) -> std::optional<Vec2> {
        if constexpr (requires { k.at; }) return k.at;
        else return std::nullopt;
      },
      a.kind);
}

std::optional<ViewMap> annotation_map(const AppState& app, const Shown& s, std::uint32_t view) {
  // View 0 has no view to look up: a default ViewMap takes its place, so callers can convert notes
  // on the sheet and notes in a view with the same calls.
  if (view == 0) return ViewMap{};
  return view_map(app, *s.drawing, *s.sheet, view);
}

// The topmost annotation under the sheet point, by its shape.
std::optional<std::uint32_t> hit_annotation_under(const AppState& app, const Shown& s, Vec2 p) {
  return hit_annotation(app, PaintTarget{s.drawing, s.sheet, app.drawing->active_sheet, false}, p);
}

// A click without a tool: the dimension under it, else the parts list, else the view; paper clears.
void select_at(AppState& app, const Shown& s, Vec2 p) {
  // Starts empty and each test runs when the earlier ones found nothing, so one kind at most is
  // selected, and a click on bare paper clears the selection.
  DrawingSelection selection;
  selection.dimension = hit_dimension(app, PaintTarget{s.drawing, s.sheet, app.drawing->active_sheet, false}, p);
  if (!selection.dimension) selection.annotation = hit_annotation_under(app, s, p);
  if (!selection.dimension && !selection.annotation) selection.parts_list = hit_parts_list(app, p);
  if (!selection.dimension && !selection.annotation && !selection.parts_list) selection.view = hit_view(app, p);
  app.drawing->selection = selection;
}

// Tests in the order of select_at, so the element lit under the pointer is the one a click would
// select. A new kind has to be added to both.
std::optional<SheetElement> element_at(const AppState& app, const Shown& s, Vec2 p) {
  if (auto d = hit_dimension(app, PaintTarget{s.drawing, s.sheet, app.drawing->active_sheet, false}, p))
    return SheetElement{SheetElementKind::Dimension, *d};
  if (auto note = hit_annotation_under(app, s, p)) return SheetElement{SheetElementKind::Annotation, *note};
  if (auto list = hit_parts_list(app, p)) return SheetElement{SheetElementKind::PartsList, *list};
  if (auto view = hit_view(app, p)) return SheetElement{SheetElementKind::View, *view};
  return std::nullopt;
}

void start_drag(AppState& app, const Shown& s, Vec2 p) {
  // Finds what the press took hold of and notes where it stood; nothing moves until update_drag. A
  // press on bare paper starts no drag and leaves the selection.
  DrawingUiState& state = *app.drawing;
  // A handle comes before the element under it, and leaves the selection as it is.
  if (auto handle = hit_handle(app, p)) {
    DrawingDrag drag;
    drag.handle = handle;
    drag.press = p;
    state.drag = drag;
    return;
  }
  // A centre mark or line has no anchor to move: a drag from it moves what lies under it.
  std::optional<SheetElement> element;
  if (auto d = hit_dimension(app, PaintTarget{s.drawing, s.sheet, state.active_sheet, false}, p))
    element = SheetElement{SheetElementKind::Dimension, *d};
  else if (auto note = hit_annotation_under(app, s, p);
           note && std::ranges::any_of(s.sheet->annotations, [&](const doc::Annotation& a) {
             return a.id == *note && annotation_anchor(a).has_value();
           }))
    element = SheetElement{SheetElementKind::Annotation, *note};
  else if (auto list = hit_parts_list(app, p)) element = SheetElement{SheetElementKind::PartsList, *list};
  else if (auto view = hit_view(app, p)) element = SheetElement{SheetElementKind::View, *view};
  if (!element) return;
  DrawingDrag drag{.handle = std::nullopt, .element = *element, .start = {}, .press = p};
  DrawingSelection selection;
  // The start is kept in the coordinates the element is stored in: sheet millimetres for views and
  // tables, those of its view for a dimension, and those of its view or of the sheet for an
  // annotation. update_drag relies on this.
  switch (element->kind) {
    case SheetElementKind::Dimension:
      for (const auto& d : s.sheet->dimensions)
        if (d.id == element->id) drag.start = d.at;
      selection.dimension = element->id;
      break;
    case SheetElementKind::PartsList:
      for (const auto& t : s.sheet->tables)
        if (t.id == element->id) drag.start = t.at;
      selection.parts_list = element->id;
      break;
    case SheetElementKind::View:
      if (const auto* view = doc::find_view(*s.sheet, element->id)) drag.start = view->at;
      selection.view = element->id;
      break;
    case SheetElementKind::Annotation:
      for (const auto& a : s.sheet->annotations)
        if (a.id == element->id)
          if (auto at = annotation_anchor(a)) drag.start = *at;
      selection.annotation = element->id;
      break;
  }
  state.selection = selection;
  state.drag = drag;
}

// The dragged element at its start plus the whole travel so far: a drag is one step, updated each frame.
void update_drag(AppState& app, const Shown& s, ScreenPoint delta) {
  DrawingUiState& state = *app.drawing;
  DrawingDrag& drag = *state.drag;
  // The travel adds up in pixels and is applied to the start, not to the last position. At zoom 2,
  // a travel of (30, 10) pixels moves the element by (15, -5) mm, y pointing down on screen and up
  // on the sheet.
  drag.travel[0] += delta[0];
  drag.travel[1] += delta[1];
  const Vec2 d{drag.travel[0] / state.zoom, -drag.travel[1] / state.zoom};
  // The first commit of a drag opens a step and the later ones merge into it, so a single undo
  // brings the element back to where it was.
  const bool merge = !drag.first;
  // A handle follows the press point plus the travel, and stretch_center_handle makes its own copy
  // and commit.
  if (drag.handle) {
    const DrawingHandle handle = *drag.handle;
    drag.first = false;
    stretch_center_handle(app, handle, add(drag.press, d), merge);
    return;
  }
  doc::Drawing copy = *s.drawing;
  doc::Sheet& sheet = copy.sheets[state.active_sheet];
  std::string step;
  bool found = false;
  switch (drag.element.kind) {
    case SheetElementKind::View:
      for (auto& v : sheet.views)
        if (v.id == drag.element.id) v.at = add(drag.start, d), found = true;
      step = label("Deplacer la vue", "Move view");
      break;
    case SheetElementKind::PartsList:
      for (auto& t : sheet.tables)
        if (t.id == drag.element.id) t.at = add(drag.start, d), found = true;
      step = label("Deplacer la nomenclature", "Move parts list");
      break;
    case SheetElementKind::Dimension:
      for (auto& dim : sheet.dimensions)
        if (dim.id == drag.element.id)
          if (auto map = view_map(app, *s.drawing, *s.sheet, dim.view)) {
            // The start is in view coordinates and the travel in sheet millimetres, so the start
            // goes to the sheet, takes the travel and comes back.
            dim.at = sheet_to_view(*map, add(view_to_sheet(*map, drag.start), d));
            found = true;
          }
      step = label("Deplacer la cote", "Move dimension");
      break;
    case SheetElementKind::Annotation:
      for (auto& a : sheet.annotations)
        if (a.id == drag.element.id)
          if (auto map = annotation_map(app, s, a.view))
            std::visit(
                [&](auto& k) {
                  // Notes and balloons have an anchor named at; kinds without one do not compile
                  // this branch and leave found false.
                  if constexpr (requires { k.at; }) {
                    k.at = sheet_to_view(*map, add(view_to_sheet(*map, drag.start), d));
                    found = true;
                  }
                },
                a.kind);
      step = label("Deplacer l'annotation", "Move annotation");
      break;
  }
  // An element removed meanwhile, or one whose view has no map, gives no commit; first stays set,
  // so the first real move still opens its own step.
  if (!found) return;
  drag.first = false;
  (void)commit_drawing_change(app, std::move(copy), std::move(step), merge);
}

// A box `w` × `h` either side of `at` (sheet units), its corners rounded by 2 pixels (each a quarter circle
// of 4 steps); 40 × 28 pixels by default, for a view whose size is not known before it is placed.
void view_box(SheetShapes& out, Vec2 at, double w, double h, float zoom) {
  // w and h are half sizes, and the radius is held to the smaller of them: a tiny box becomes
  // rounder rather than folding over itself.
  const double r = std::min({2.0 / zoom, w, h});
  const std::array<Vec2, 4> centres{Vec2{at[0] + w - r, at[1] - h + r}, Vec2{at[0] + w - r, at[1] + h - r},
                                    Vec2{at[0] - w + r, at[1] + h - r}, Vec2{at[0] - w + r, at[1] - h + r}};
  std::vector<Vec2> points;
  for (std::size_t corner = 0; corner < 4; ++corner)
    for (int step = 0; step <= 4; ++step) {
      // Corner 0, at the lower right, turns from -90 to 0 degrees, and each next corner goes on 90
      // degrees further. The 20 points thus run anticlockwise in the order of the centres above,
      // and the straight sides come from joining one arc to the next.
      const double a = (static_cast<double>(corner) - 1.0 + step / 4.0) * std::numbers::pi / 2.0;
      points.push_back({centres[corner][0] + r * std::cos(a), centres[corner][1] + r * std::sin(a)});
    }
  out.line(std::move(points), Stroke::Hair, Ink::Accent, false, true);
}
void view_box(SheetShapes& out, Vec2 at, float zoom) { view_box(out, at, 20.0 / zoom, 14.0 / zoom, zoom); }

// The dimension a placing click at sheet point q would make from the picks, in the accent.
void dimension_preview(const AppState& app, const doc::Drawing& drawing, const doc::Sheet& sheet, Vec2 q,
                       SheetShapes& out) {
  const DrawingUiState& state = *app.drawing;
  // Nothing to preview until a first pick has settled the view.
  if (!state.dimension_view || state.dimension_picks.empty()) return;
  auto map = view_map(app, drawing, sheet, *state.dimension_view);
  if (!map) return;
  const Vec2 at = sheet_to_view(*map, q);
  const auto made = dimension_from_picks(state.dimension_picks, at);
  if (!made) return;
  std::vector<PickedGeometry> geometry;
  for (const DimensionPick& pick : state.dimension_picks) {
    // With two picks a circle counts by its centre, as in dimension_from_picks; alone it stays a
    // circle, to be drawn with its diameter.
    const auto* circle = std::get_if<ref_geometry::Circle>(&pick.geometry);
    if (circle && state.dimension_picks.size() == 2) geometry.push_back(ref_geometry::Point{circle->centre});
    else geometry.push_back(pick.geometry);
  }
  const auto shapes = dimension_shapes(made->first, geometry, at, *map);
  if (!shapes) return;
  // A throwaway dimension that serves to format the text. It gets no id and never reaches the
  // sheet.
  doc::Dimension provisional;
  provisional.kind = made->first;
  provisional.precision = 2;
  paint_dimension(out, *shapes, dimension_text(provisional, DimensionValue{shapes->value, false}), Ink::Accent);
}

}  // namespace

// Rounds to the nearest multiple of 1/32: 1.05 gives 33.6 thirty-seconds, so 34, which is 1.0625.
float round_to_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

// pan leads from the canvas corner to the sheet's origin, and y turns over. With corner (100, 50),
// pan (20, 400) and zoom 2, the sheet point (30, 10) falls on the pixel (180, 430).
ScreenPoint sheet_to_screen(const DrawingUiState& state, ScreenPoint corner, Vec2 p) {
  return {corner[0] + state.pan[0] + static_cast<float>(p[0]) * state.zoom,
          corner[1] + state.pan[1] - static_cast<float>(p[1]) * state.zoom};
}

// The inverse of sheet_to_screen: with the same numbers the pixel (180, 430) gives back (30, 10).
// It divides by the zoom, which fit_canvas and zoom_canvas keep at kMinZoom or more.
Vec2 screen_to_sheet(const DrawingUiState& state, ScreenPoint corner, ScreenPoint s) {
  return {(s[0] - corner[0] - state.pan[0]) / static_cast<double>(state.zoom),
          -(s[1] - corner[1] - state.pan[1]) / static_cast<double>(state.zoom)};
}

void fit_canvas(DrawingUiState& state, std::uint64_t drawing, std::uint64_t sheet, Vec2 sheet_mm,
                std::array<float, 2> size) {
  // A requested fit is made by forgetting the last one. The request is cleared at once, so it acts
  // a single time.
  if (state.fit_requested) state.fitted_for.reset();
  state.fit_requested = false;
  // The same sheet keeps the user's zoom. On a resize the pan takes half the change, which keeps
  // the middle in place: a canvas 100 pixels wider moves the sheet 50 to the right.
  if (state.fitted_for && state.fitted_for->drawing == drawing && state.fitted_for->sheet == sheet) {
    if (state.fitted_for->size != size) {
      state.pan[0] += (size[0] - state.fitted_for->size[0]) * 0.5f;
      state.pan[1] += (size[1] - state.fitted_for->size[1]) * 0.5f;
      state.fitted_for->size = size;
    }
    return;
  }
  const float W = static_cast<float>(sheet_mm[0]), H = static_cast<float>(sheet_mm[1]);
  // Leaves 20 pixels on each side. A sheet of 420 by 297 in a canvas of 880 by 640 allows 2 across
  // and 2.02 up, so the zoom is 2. A canvas under 40 pixels would give a negative zoom, which the
  // lower limit replaces.
  state.zoom = std::max(std::min((size[0] - 40.0f) / W, (size[1] - 40.0f) / H), kMinZoom);
  // Centres the sheet. pan[1] is where its bottom edge lies: in the same example (594 + 640) / 2 =
  // 617, which puts the top edge at 23.
  state.pan = {(size[0] - W * state.zoom) * 0.5f, (H * state.zoom + size[1]) * 0.5f};
  state.fitted_for = CanvasFit{drawing, sheet, size};
}

void zoom_canvas(DrawingUiState& state, float scroll, ScreenPoint q) {
  if (scroll == 0.0f) return;
  // The exponential makes scrolling up and then down by the same amount return to the same zoom,
  // as long as no limit is met: 100 multiplies by about 1.16, and -100 divides by it.
  const float z = std::clamp(state.zoom * std::exp(0.0015f * scroll), kMinZoom, kMaxZoom);
  // Taken from the clamped zoom, so at a limit the factor is 1 and the sheet does not slide.
  const float k = z / state.zoom;
  // Keeps the sheet point under q where it is. With the pan at 20, q at 120 and a factor of 2, the
  // pan becomes 120 - 2 * 100 = -80. q is relative to the canvas corner, like the pan.
  state.pan = {q[0] - k * (q[0] - state.pan[0]), q[1] - k * (q[1] - state.pan[1])};
  state.zoom = z;
}

std::optional<std::array<Vec2, 2>> view_frame_rect(const AppState& app, const doc::Drawing& drawing,
                                                   const doc::Sheet& sheet, std::uint32_t id) {
  auto map = view_map(app, drawing, sheet, id);
  if (!map) return std::nullopt;
  const doc::DrawingView* view = doc::find_view(sheet, id);
  // A frame of 30 by 20 mm around the view's position, used as long as nothing tells its real
  // size.
  std::array<Vec2, 2> r{Vec2{map->at[0] - 15, map->at[1] - 10}, Vec2{map->at[0] + 15, map->at[1] + 10}};
  if (const auto* detail = std::get_if<doc::view_kind::Detail>(&view->kind)) {
    // A detail is framed by its circle and needs no projection: radius 10 at scale 2 gives 20 mm
    // on each side of the position, 22 with the margin added at the end.
    const double k = detail->radius * map->scale;
    r = {Vec2{map->at[0] - k, map->at[1] - k}, Vec2{map->at[0] + k, map->at[1] + k}};
  } else if (auto request = io::view_projection_setup(sheet, id, drawing.standard == doc::DrawingStandard::Asme)) {
    auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
    if (found != app.drawing->projections.end() && found->second) {
      const ViewProjection& p = *found->second;
      // Bounds that are reversed, or shrunk to a single point, describe nothing drawn, and the
      // default frame stays. A flat projection, with width but no height, is accepted.
      if (p.max[0] >= p.min[0] && (p.max[0] != p.min[0] || p.max[1] != p.min[1]))
        r = {view_to_sheet(*map, p.min), view_to_sheet(*map, p.max)};
    }
  }
  return std::array<Vec2, 2>{Vec2{r[0][0] - 2, r[0][1] - 2}, Vec2{r[1][0] + 2, r[1][1] + 2}};
}

std::optional<SectionToAdd> section_to_add(const doc::Drawing& drawing, const doc::Sheet& sheet,
                                           const dt::Section& tool, Vec2 p, std::optional<std::int8_t> look) {
  auto at = view_position(sheet, tool.parent);
  if (!at) return std::nullopt;
  // Without a direction given, the side of the cutting line on which p lies, seen from the
  // parent's position, decides. A given direction is used as it is, the ASME reversal included in
  // this block.
  if (!look) {
    const Vec2 r = sub(p, *at);
    const Vec2 d = sub(tool.line[1], tool.line[0]);
    // For a line from (0, 0) to (10, 0) and a click 5 above the parent, the product is 5 * 10 = 50
    // and the look is 1; below it is -1. Exactly on the line counts as 1.
    look = r[1] * d[0] - r[0] * d[1] >= 0 ? 1 : -1;
    if (drawing.standard == doc::DrawingStandard::Asme) look = static_cast<std::int8_t>(-*look);
  }
  // Kept where it is drawn: a section lined up with its parent is stored on its parent's line, so a
  // click a few points off it neither shifts it when it is dragged nor in what is exported.
  return SectionToAdd{doc::view_kind::Section{tool.parent, tool.line, *look, doc::next_view_letter(sheet)},
                      doc::aligned_section_position(*at, tool.line, p), doc::effective_view_scale(sheet, tool.parent)};
}

std::optional<std::uint32_t> hit_view(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  // Goes from the last view to the first, so where two frames overlap the view added later is the
  // one hit. The frame is what counts, not the lines drawn in it.
  for (auto it = s.sheet->views.rbegin(); it != s.sheet->views.rend(); ++it)
    if (auto r = view_frame_rect(app, *s.drawing, *s.sheet, it->id); r && inside(*r, p)) return it->id;
  return std::nullopt;
}

std::optional<std::uint32_t> hit_parts_list(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet || s.sheet->tables.empty()) return std::nullopt;
  // Counted once, from the first table, and used for the height of each list tested below.
  const double n = static_cast<double>(parts_list_rows(app, s.drawing->source, &s.sheet->tables.front()).size());
  // at is the top left corner and the table hangs below it: 180 mm wide and 7 mm for each row plus
  // one, so 28 mm for three rows. drawing_tool_preview draws its box with the same numbers.
  for (const auto& list : s.sheet->tables)
    if (p[0] >= list.at[0] && p[0] <= list.at[0] + 180 && p[1] >= list.at[1] - (n + 1) * 7 && p[1] <= list.at[1])
      return list.id;
  return std::nullopt;
}

std::array<std::int8_t, 2> projected_side(Vec2 offset) {
  // Sorts the offset into eight sectors of 45 degrees. (10, 2) gives {1, 0}, (1, 10) gives {0, 1}
  // and (10, 8) the corner {1, 1}; no offset at all gives {1, 0}.
  const double dx = offset[0], dy = offset[1];
  const std::int8_t sx = dx >= 0 ? 1 : -1;
  if (std::abs(dy) > kTan22_5 * std::abs(dx))
    return {std::abs(dx) > kTan22_5 * std::abs(dy) ? sx : std::int8_t{0}, dy >= 0 ? std::int8_t{1} : std::int8_t{-1}};
  return {sx, 0};
}

double detail_scale_step(double scale) {
  static constexpr double series[] = {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20};
  // Looks for the first step of the series at or above twice the scale: 1 gives 2, and 0.3 asks
  // for 0.6 and gets 1. The small allowance lets a doubled scale that lands a hair above a step
  // still take it.
  const double a = 2 * scale - 1e-9;
  for (double v : series)
    if (v >= a) return v;
  // Past the end of the series the doubled scale is used as it is: 15 gives 30.
  return 2 * scale;
}

namespace {

// The topmost view holding the sheet point, its map and its projection.
struct ViewUnder {
  std::uint32_t view = 0;
  ViewMap map;
  // Points into the projections held by the drawing state, not to a copy, so it serves within one
  // call and is not stored.
  const ViewProjection* projection = nullptr;
};
std::optional<ViewUnder> view_under(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  auto view = hit_view(app, p);
  if (!view) return std::nullopt;
  auto map = view_map(app, *s.drawing, *s.sheet, *view);
  auto request = io::view_projection_setup(*s.sheet, *view, s.drawing->standard == doc::DrawingStandard::Asme);
  if (!map || !request) return std::nullopt;
  auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
  // An entry can be there without a projection in it, so both are tested; such a view gives
  // nothing to pick from.
  if (found == app.drawing->projections.end() || !found->second) return std::nullopt;
  return ViewUnder{*view, *map, found->second.get()};
}

}  // namespace

std::optional<std::pair<Vec2, double>> fit_circle(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  // At least four points: a circle passes through three points that are not in line, so three
  // would prove nothing.
  if (n <= 3) return std::nullopt;
  // A third of the list apart, so that a closed curve, whose last point repeats the first, still
  // gives three distinct points: with 9 points, numbers 0, 3 and 6.
  const Vec2 a = points[0], b = points[n / 3], c = points[2 * n / 3];
  const double d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  // The determinant vanishes when the three points are in line, and the centre would be divided by
  // it.
  if (std::abs(d) < 1e-12) return std::nullopt;
  const double aa = a[0] * a[0] + a[1] * a[1], bb = b[0] * b[0] + b[1] * b[1], cc = c[0] * c[0] + c[1] * c[1];
  const Vec2 centre{(aa * (b[1] - c[1]) + bb * (c[1] - a[1]) + cc * (a[1] - b[1])) / d,
                    (aa * (c[0] - b[0]) + bb * (a[0] - c[0]) + cc * (b[0] - a[0])) / d};
  const double r = length(sub(a, centre));
  // A thousandth of the radius plus a tiny fixed part: a radius of 20 allows about 0.02.
  const double tolerance = 0.001 * r + 0.000001;
  // One point too far off refuses the whole curve. The test is written as a negation so that a
  // value that is not a number refuses it as well.
  for (const Vec2& q : points)
    if (!(std::abs(length(sub(q, centre)) - r) <= tolerance)) return std::nullopt;
  return std::pair{centre, r};
}

std::optional<ViewCircle> pick_view_circle(const AppState& app, Vec2 p) {
  auto under = view_under(app, p);
  if (!under) return std::nullopt;
  const Vec2 v = sheet_to_view(under->map, p);
  // 4 mm on paper, turned into view units: at scale 0.5 that is 8 units.
  const double reach = 4.0 / under->map.scale;
  std::optional<ViewCircle> best;
  double best_d = reach;
  for (const ProjectedLine& line : under->projection->lines) {
    // A circle seen end-on, whole or in part (an arc, a fillet).
    const auto circle = fit_circle(line.points);
    if (!circle) continue;
    const auto& [c, r] = *circle;
    // Distance to the rim, from inside or outside; a click on the centre of a large circle does
    // not pick it.
    const double d = std::abs(length(sub(v, c)) - r);
    // The first circle may lie exactly at the reach; a later one must be strictly nearer, so of
    // two equally near the first in the list stays.
    if (d <= best_d && (!best || d < best_d)) best_d = d, best = ViewCircle{under->view, c, r};
  }
  return best;
}

std::optional<drawing_tool::StraightEdge> hit_straight_edge(const AppState& app, Vec2 p,
                                                            std::optional<std::uint32_t> view) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  // A view given by the caller is used even with the pointer outside its frame; otherwise the view
  // under the point is taken.
  if (!view) view = hit_view(app, p);
  if (!view) return std::nullopt;
  auto map = view_map(app, *s.drawing, *s.sheet, *view);
  auto request = io::view_projection_setup(*s.sheet, *view, s.drawing->standard == doc::DrawingStandard::Asme);
  if (!map || !request) return std::nullopt;
  auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
  if (found == app.drawing->projections.end() || !found->second) return std::nullopt;
  const Vec2 q = sheet_to_view(*map, p);
  std::optional<drawing_tool::StraightEdge> best;
  // 3 mm on paper, in view units.
  double best_d = 3.0 / map->scale;
  for (const ProjectedLine& line : found->second->lines) {
    if (line.points.empty()) continue;
    const Vec2 a = line.points.front(), b = line.points.back();
    const Vec2 c = sub(b, a);
    const double l = length(c);
    // A closed curve ends where it begins, so a full circle is dropped here, before the division
    // by the length.
    if (l < 1e-9) continue;
    // The cross product over the length is a point's distance from the line through both ends. It
    // may be a millionth of the length: 0.0001 for an edge of 100.
    const bool straight = std::ranges::all_of(line.points, [&](Vec2 point) {
      const Vec2 v = sub(point, a);
      return std::abs(v[0] * c[1] - v[1] * c[0]) / l <= l * 1e-6 + 1e-9;
    });
    if (!straight) continue;
    const double d = distance_to_segment(q, a, b);
    if (d <= best_d && (!best || d < best_d)) best_d = d, best = drawing_tool::StraightEdge{*view, a, b};
  }
  return best;
}

std::optional<std::array<Vec2, 2>> center_line_between(const drawing_tool::StraightEdge& first,
                                                       const drawing_tool::StraightEdge& second) {
  const auto unit_of = [](Vec2 from, Vec2 to) {
    const Vec2 d = sub(to, from);
    const double l = std::max(length(d), 1e-300);
    return Vec2{d[0] / l, d[1] / l};
  };
  const Vec2 u = unit_of(first.a, first.b), w = unit_of(second.a, second.b);
  // The cross product of two unit vectors is the sine of their angle, and 0.02 is a little over 1
  // degree. The absolute value lets edges drawn in opposite directions count as parallel.
  if (std::abs(u[0] * w[1] - u[1] * w[0]) > 0.02) return std::nullopt;
  const Vec2 n{-u[1], u[0]};
  const auto dot = [](Vec2 x, Vec2 y) { return x[0] * y[0] + x[1] * y[1]; };
  // How far each edge lies along the common normal; equal offsets mean both are on one line, with
  // no middle to draw.
  const double o1 = dot(n, first.a), o2 = dot(n, second.a);
  if (std::abs(o1 - o2) < 1e-9) return std::nullopt;
  const double m = (o1 + o2) / 2;
  // The line spans both edges from end to end, halfway between them. For (0, 0)-(10, 0) and (2,
  // 4)-(14, 4) the offsets are 0 and 4 and the ends 0 and 14, which gives (0, 2)-(14, 2).
  const double along[] = {dot(u, first.a), dot(u, first.b), dot(u, second.a), dot(u, second.b)};
  const double t0 = *std::ranges::min_element(along), t1 = *std::ranges::max_element(along);
  return std::array<Vec2, 2>{Vec2{t0 * u[0] + m * n[0], t0 * u[1] + m * n[1]},
                             Vec2{t1 * u[0] + m * n[0], t1 * u[1] + m * n[1]}};
}

drawing_tool::NoteTarget pick_annotation_target(const AppState& app, Vec2 p) {
  auto under = view_under(app, p);
  // Without a projection there is no edge to hold on to. A point inside a view's frame is still
  // tied to that view, and a point on bare paper gets view 0 with its sheet coordinates.
  if (!under) {
    const Shown s = shown(app);
    if (s.sheet)
      if (auto view = hit_view(app, p))
        if (auto map = view_map(app, *s.drawing, *s.sheet, *view)) return {*view, sheet_to_view(*map, p)};
    return {0, p};
  }
  const Vec2 v = sheet_to_view(under->map, p);
  std::optional<Vec2> best;
  double best_d = 2.5 / under->map.scale;
  for (const ProjectedLine& line : under->projection->lines)
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const Vec2 a = line.points[i - 1], b = line.points[i];
      const Vec2 ab = sub(b, a);
      const double l2 = ab[0] * ab[0] + ab[1] * ab[1];
      // The foot of the point on the segment's line, not clamped; beyond either end the nearer end
      // point replaces it on the next lines.
      const double t = l2 < 1e-24 ? 0.0 : ((v[0] - a[0]) * ab[0] + (v[1] - a[1]) * ab[1]) / l2;
      Vec2 candidate{a[0] + t * ab[0], a[1] + t * ab[1]};
      if (t < -1e-9 || t > 1 + 1e-9) candidate = length(sub(v, b)) > length(sub(v, a)) ? a : b;
      const double d = length(sub(candidate, v));
      if (d <= best_d && (!best || d < best_d)) best_d = d, best = candidate;
    }
  // With no edge within 2.5 mm on paper the clicked point itself becomes the target, still in the
  // view's coordinates.
  return {under->view, best.value_or(v)};
}

std::optional<drawing_tool::BalloonTarget> pick_part_edge(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  auto under = view_under(app, p);
  if (!s.sheet || !under) return std::nullopt;
  // A line's part is the one its model edge belongs to, by the edge's component; a line matched to no
  // edge is not picked.
  const ViewProjection& projection = *under->projection;
  const Vec2 q = sheet_to_view(under->map, p);
  std::optional<Vec2> best;
  std::size_t picked = 0;
  double best_d = 3.0 / under->map.scale;
  // lines and line_references run in parallel by index; stopping at the shorter one keeps both
  // lookups in range.
  for (std::size_t n = 0; n < std::min(projection.lines.size(), projection.line_references.size()); ++n) {
    if (projection.line_references[n].shape == LineShape::Unmatched) continue;
    const ProjectedLine& line = projection.lines[n];
    for (std::size_t i = 1; i < line.points.size(); ++i) {
      const Vec2 a = line.points[i - 1], b = line.points[i];
      const double d = distance_to_segment(q, a, b);
      if (d > best_d || (best && d >= best_d)) continue;
      best_d = d;
      const Vec2 ab = sub(b, a);
      const double l2 = ab[0] * ab[0] + ab[1] * ab[1];
      const double t = l2 < 1e-24 ? 0.0 : ((q[0] - a[0]) * ab[0] + (q[1] - a[1]) * ab[1]) / l2;
      const Vec2 foot{a[0] + t * ab[0], a[1] + t * ab[1]};
      best = t < -1e-9 || t > 1 + 1e-9 ? q : foot;
      picked = n;
    }
  }
  if (!best) return std::nullopt;
  // The component of the picked edge is looked up among the occurrences of the drawing's source.
  // One that leads to no part gives no target, even though an edge was found.
  const std::optional<std::uint64_t> part = occurrence_part(
      drawing_occurrences(*app.document, s.drawing->source), projection.line_references[picked].reference.component);
  if (!part) return std::nullopt;
  return drawing_tool::BalloonTarget{under->view, *best, *part};
}

std::optional<DimensionCandidate> dimension_candidate(const AppState& app, Vec2 p, bool locked, std::uint32_t id) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  // Once locked to a view by an earlier pick, the pointer is not asked which view it is over, so
  // both picks stay in one view.
  std::optional<std::uint32_t> view = locked ? std::optional(id) : hit_view(app, p);
  if (!view || pictorial(*s.sheet, *view)) return std::nullopt;
  auto map = view_map(app, *s.drawing, *s.sheet, *view);
  auto request = io::view_projection_setup(*s.sheet, *view, s.drawing->standard == doc::DrawingStandard::Asme);
  if (!map || !request) return std::nullopt;
  const Vec2 q = sheet_to_view(*map, p);
  const double per_mm = 1.0 / map->scale;
  std::optional<DimensionPick> vertex, edge;
  // Reaches on paper, in view units: 1.5 mm for a vertex and 2.5 mm for an edge.
  const double vertex_d = 1.5 * per_mm, edge_d = 2.5 * per_mm;
  // A vertex within `reach` that is nearer than the best one so far, and likewise an edge.
  double best_vertex = std::numeric_limits<double>::infinity(), best_edge = best_vertex;
  // Keeps the nearest offer so far, vertices and edges apart. Equal distances keep the earlier
  // offer, so the order of the loops below settles ties.
  const auto offer_vertex = [&](double d, double reach, DimensionPick pick) {
    if (d <= reach && d < best_vertex) best_vertex = d, vertex = std::move(pick);
  };
  const auto offer_edge = [&](double d, DimensionPick pick) {
    if (d <= edge_d && d < best_edge) best_edge = d, edge = std::move(pick);
  };
  // What the view shows: its projected lines with the model element each comes from. A view not
  // projected yet offers nothing, and an edge hidden, cut away or cropped cannot be picked.
  const auto projected = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
  const ViewProjection* projection =
      projected == app.drawing->projections.end() ? nullptr : projected->second.get();
  const doc::DrawingView* shown_view = doc::find_view(*s.sheet, *view);
  if (!projection || !shown_view) return std::nullopt;
  {
    const std::size_t n = std::min(projection->lines.size(), projection->line_references.size());
    for (std::size_t i = 0; i < n; ++i) {
      const LineReference& r = projection->line_references[i];
      if (r.shape == LineShape::Unmatched) continue;
      // Only what the view draws: hidden and tangent edges while it shows them.
      const ProjectedLine& line = projection->lines[i];
      // kind 1 is a tangent edge, as the pairing with the view's tangent flag shows. A line that
      // is both hidden and tangent needs both flags set.
      if ((!line.visible && !shown_view->hidden) || (line.kind == 1 && !shown_view->tangent)) continue;
      const auto* edge_target = std::get_if<doc::dim_target::Edge>(&r.reference.target);
      if (edge_target && edge_target->edge.faces[0] == edge_target->edge.faces[1]) {
        // The seam of a round face names nothing the drawing shows and moves as it likes. Along the
        // face's outline seen from the side it stands for that side: the one the face's other outline
        // line does not take. Anywhere else it offers nothing.
        const std::string& face = edge_target->edge.faces[0];
        // Searches the whole list for an outline of the same face in the same component, because
        // the outline may come before or after the seam.
        const auto other = std::find_if(projection->line_references.begin(), projection->line_references.end(),
                                        [&](const LineReference& o) {
                                          const auto* outline = std::get_if<doc::dim_target::Outline>(&o.reference.target);
                                          return outline && outline->face.name == face && o.reference.component == r.reference.component;
                                        });
        if (other == projection->line_references.end() || !r.straight || length(sub(r.end, r.start)) < 1e-9) continue;
        const auto& opposite = std::get<doc::dim_target::Outline>(other->reference.target);
        // The other outline's side with its sign turned: if that one is 1, this line is referred
        // to as -1, so the two sides of a cylinder get different references.
        const doc::DimRef side{r.reference.component,
                               doc::dim_target::Outline{opposite.face, static_cast<std::int8_t>(-opposite.side)}};
        double d = line.points.empty() ? std::numeric_limits<double>::infinity() : length(sub(q, line.points.front()));
        for (std::size_t k = 1; k < line.points.size(); ++k)
          d = std::min(d, distance_to_segment(q, line.points[k - 1], line.points[k]));
        offer_edge(d, DimensionPick{side, ref_geometry::Segment{r.start, r.end}});
        continue;
      }
      if (edge_target) {
        // Makes a copy of the line's reference that names one point of the edge, leaving the
        // reference of the whole edge as it was for offer_edge.
        const auto at = [&](doc::DimPoint point) {
          doc::DimRef ref = r.reference;
          std::get<doc::dim_target::Edge>(ref.target).point = point;
          return ref;
        };
        // A circle offers its centre as a vertex, another edge its two ends.
        if (r.shape == LineShape::Circle) {
          offer_vertex(length(sub(q, r.center)), vertex_d, DimensionPick{at(doc::DimPoint::Center), ref_geometry::Point{r.center}});
        } else {
          offer_vertex(length(sub(q, r.start)), vertex_d, DimensionPick{at(doc::DimPoint::Start), ref_geometry::Point{r.start}});
          offer_vertex(length(sub(q, r.end)), vertex_d, DimensionPick{at(doc::DimPoint::End), ref_geometry::Point{r.end}});
        }
      }
      const auto& points = line.points;
      // Distance to the drawn polyline. A line without points stays at infinity, which offer_edge
      // refuses.
      double d = points.empty() ? std::numeric_limits<double>::infinity() : length(sub(q, points.front()));
      for (std::size_t k = 1; k < points.size(); ++k) d = std::min(d, distance_to_segment(q, points[k - 1], points[k]));
      // A curve that is neither a circle nor straight can be picked by its ends but not as an
      // edge: there is no geometry to measure it by.
      if (r.shape == LineShape::Circle)
        offer_edge(d, DimensionPick{r.reference, ref_geometry::Circle{r.center, r.radius}});
      else if (r.straight)
        offer_edge(d, DimensionPick{r.reference, ref_geometry::Segment{r.start, r.end}});
    }
    // The automatic centre marks and axis lines that stand for a model axis.
    const std::size_t marks = std::min(projection->auto_centers.size(), projection->auto_center_refs.size());
    for (std::size_t i = 0; i < marks; ++i) {
      const auto& ref = projection->auto_center_refs[i];
      // A centre without a model reference is drawn but cannot carry a dimension.
      if (!ref) continue;
      if (const auto* mark = std::get_if<auto_center::Mark>(&projection->auto_centers[i]))
        offer_vertex(length(sub(q, mark->center)), 2.25 * per_mm, DimensionPick{*ref, ref_geometry::Point{mark->center}});
      else if (const auto* line = std::get_if<auto_center::Line>(&projection->auto_centers[i]))
        offer_edge(distance_to_segment(q, line->from, line->to), DimensionPick{*ref, ref_geometry::Segment{line->from, line->to}});
    }
  }
  // The centre marks and centre lines placed on the view.
  for (const doc::Annotation& a : s.sheet->annotations) {
    if (a.view != *view) continue;
    const doc::DimRef ref{{}, doc::dim_target::Annotation{a.id}};
    if (const auto* mark = std::get_if<doc::annotation_kind::CenterMark>(&a.kind))
      offer_vertex(length(sub(q, mark->center)), 2.25 * per_mm, DimensionPick{ref, ref_geometry::Point{mark->center}});
    else if (const auto* line = std::get_if<doc::annotation_kind::CenterLine>(&a.kind))
      offer_edge(distance_to_segment(q, line->from, line->to), DimensionPick{ref, ref_geometry::Segment{line->from, line->to}});
  }
  // A vertex wins over an edge even when the edge is nearer: on an edge, 1 mm from its end on
  // paper, the end is picked.
  if (vertex) return DimensionCandidate{std::move(*vertex), *view};
  if (edge) return DimensionCandidate{std::move(*edge), *view};
  return std::nullopt;
}

std::optional<std::pair<doc::DimKind, std::vector<doc::DimRef>>> dimension_from_picks(
    const std::vector<DimensionPick>& picks, Vec2 q) {
  using K = doc::DimKind;
  if (picks.empty() || picks.size() > 2) return std::nullopt;
  std::vector<doc::DimRef> refs;
  std::vector<PickedGeometry> g;
  for (const auto& pick : picks) refs.push_back(pick.reference), g.push_back(pick.geometry);
  const auto by_place = [&](Vec2 p1, Vec2 p2, bool parallel_segments) -> K {
    // The tolerance grows with the distance, so points that differ by rounding still count as
    // level or upright.
    const double dx = std::abs(p2[0] - p1[0]), dy = std::abs(p2[1] - p1[1]), tol = (dx + dy + 1) * 1e-6;
    // Level or upright points leave a single sensible direction, whatever the place of the click.
    if (dy <= tol) return K::Horizontal;
    if (dx <= tol) return K::Vertical;
    // For two parallel edges on a slant the distance square to them is what is wanted, so the
    // pointer does not choose.
    if (parallel_segments) return K::Aligned;
    const double x0 = std::min(p1[0], p2[0]), x1 = std::max(p1[0], p2[0]);
    const double y0 = std::min(p1[1], p2[1]), y1 = std::max(p1[1], p2[1]);
    // For points (0, 0) and (30, 20), a click at (15, 30), above them and between their abscissas,
    // gives Horizontal; (40, 10) gives Vertical; (15, 10) between them or (40, 30) past the corner
    // gives Aligned.
    if (x0 < q[0] && q[0] < x1 && (q[1] <= y0 || q[1] >= y1)) return K::Horizontal;
    if (y0 < q[1] && q[1] < y1 && (q[0] <= x0 || q[0] >= x1)) return K::Vertical;
    return K::Aligned;
  };
  if (g.size() == 1) {
    // One point alone has nothing to be measured to; the caller then warns and drops the pick. A
    // circle alone takes a diameter wherever the click is.
    if (std::holds_alternative<ref_geometry::Point>(g[0])) return std::nullopt;
    if (std::holds_alternative<ref_geometry::Circle>(g[0])) return std::pair{K::Diameter, refs};
    const auto& seg = std::get<ref_geometry::Segment>(g[0]);
    return std::pair{by_place(seg.a, seg.b, false), refs};
  }
  const auto* s1 = std::get_if<ref_geometry::Segment>(&g[0]);
  const auto* s2 = std::get_if<ref_geometry::Segment>(&g[1]);
  if (s1 && s2) {
    const auto u = [](const ref_geometry::Segment& s) {
      const Vec2 d = sub(s.b, s.a);
      const double l = std::max(length(d), 1e-300);
      return Vec2{d[0] / l, d[1] / l};
    };
    const Vec2 u1 = u(*s1), u2 = u(*s2);
    // The sine of the angle between the edges. From 0.02 up, a little over 1 degree, the pair is
    // an angle; below that the edges count as parallel and the distance is measured.
    // center_line_between draws the border at the same value.
    if (std::abs(u1[0] * u2[1] - u1[1] * u2[0]) >= 0.02) return std::pair{K::Angle, refs};
  }
  // Circles are measured from their centres; the kind follows the points the painter measures between:
  // two parallel edges, the first one's start and its foot on the second (square to them).
  for (std::size_t i = 0; i < 2; ++i)
    if (const auto* c = std::get_if<ref_geometry::Circle>(&g[i])) {
      // Geometry and reference change together. If the reference kept naming the whole edge, the
      // stored dimension would not be the one measured here.
      g[i] = ref_geometry::Point{c->centre};
      if (auto* edge = std::get_if<doc::dim_target::Edge>(&refs[i].target)) edge->point = doc::DimPoint::Center;
    }
  // No pair of points to measure between means that no dimension can be made of these picks.
  const auto points = measured_points(g);
  if (!points) return std::nullopt;
  return std::pair{by_place(points->first, points->second, s1 && s2), refs};
}

void end_drawing_tool(DrawingUiState& state) {
  state.tool.reset();
  // The picks of the Dimension tool are kept beside the tool and not in it, so dropping the tool
  // alone would leave them to the next one.
  state.dimension_picks.clear();
  state.dimension_view.reset();
}

std::optional<DrawingTool> tool_for_placement(const PlacementMode& mode) {
  namespace pm = placement_mode;
  if (std::holds_alternative<pm::Base>(mode)) return dt::Base{};
  if (const auto* m = std::get_if<pm::Projected>(&mode)) return dt::Projected{m->value};
  if (const auto* m = std::get_if<pm::SectionLine>(&mode)) return dt::SectionLine{m->parent, m->start};
  if (const auto* m = std::get_if<pm::Section>(&mode)) return dt::Section{m->parent, m->line};
  if (const auto* m = std::get_if<pm::DetailCenter>(&mode)) return dt::DetailCenter{m->parent};
  if (const auto* m = std::get_if<pm::DetailRadius>(&mode)) return dt::DetailRadius{m->parent, m->center};
  if (const auto* m = std::get_if<pm::Detail>(&mode)) return dt::Detail{m->parent, m->center, m->radius};
  // A break starts over from its first click, and so does a note below, while a section line keeps
  // the start it is given.
  if (const auto* m = std::get_if<pm::Break>(&mode)) return dt::Break{m->view, std::nullopt};
  if (std::holds_alternative<pm::Dimension>(mode)) return dt::Dimension{};
  if (std::holds_alternative<pm::CenterMark>(mode)) return dt::CenterMark{};
  if (std::holds_alternative<pm::CenterLine>(mode)) return dt::CenterLine{};
  if (std::holds_alternative<pm::Balloon>(mode)) return dt::Balloon{};
  if (const auto* m = std::get_if<pm::Note>(&mode)) return dt::Note{static_cast<std::uint8_t>(m->kind), std::nullopt};
  if (std::holds_alternative<pm::PartsList>(mode)) return dt::PartsList{};
  // A mode without a tool; run_drawing_workspace_command then returns false.
  return std::nullopt;
}

PlacementMode placement_of(const DrawingTool& tool) {
  namespace pm = placement_mode;
  // The reverse of tool_for_placement. Clicks already taken by a break, a note, a centre line or a
  // balloon are left out, so turning a half-finished tool into a mode and back restarts it. The
  // last branch answers Dimension for whatever type is left.
  return std::visit(
      [](const auto& t) -> PlacementMode {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, dt::Base>) return pm::Base{};
        else if constexpr (std::is_same_v<T, dt::Projected>) return pm::Projected{t.parent};
        else if constexpr (std::is_same_v<T, dt::SectionLine>) return pm::SectionLine{t.parent, t.start};
        else if constexpr (std::is_same_v<T, dt::Section>) return pm::Section{t.parent, t.line};
        else if constexpr (std::is_same_v<T, dt::DetailCenter>) return pm::DetailCenter{t.parent};
        else if constexpr (std::is_same_v<T, dt::DetailRadius>) return pm::DetailRadius{t.parent, t.center};
        else if constexpr (std::is_same_v<T, dt::Detail>) return pm::Detail{t.parent, t.center, t.radius};
        else if constexpr (std::is_same_v<T, dt::Break>) return pm::Break{t.view, std::nullopt};
        else if constexpr (std::is_same_v<T, dt::CenterMark>) return pm::CenterMark{};
        else if constexpr (std::is_same_v<T, dt::CenterLine>) return pm::CenterLine{};
        else if constexpr (std::is_same_v<T, dt::Balloon>) return pm::Balloon{};
        else if constexpr (std::is_same_v<T, dt::Note>) return pm::Note{static_cast<NoteKind>(t.kind), std::nullopt};
        else if constexpr (std::is_same_v<T, dt::PartsList>) return pm::PartsList{};
        else return pm::Dimension{};
      },
      tool);
}

bool drawing_canvas_frame(AppState& app, const CanvasInput& input) {
  DrawingUiState& state = *app.drawing;
  const Shown s = shown(app);
  // With no sheet on show, the hover and the drag of the last one are dropped, so neither acts on
  // the next sheet that appears.
  if (!s.sheet) {
    state.hovered.reset();
    state.drag.reset();
    return false;
  }
  const ScreenPoint corner = corner_of(input);
  // Comes first: it sets the zoom and pan by which this frame turns pixels into sheet points.
  fit_canvas(state, app.active_drawing, state.active_sheet, doc::sheet_size(*s.sheet),
             {input.rect[2] - input.rect[0], input.rect[3] - input.rect[1]});
  // The pointer is made relative to the canvas corner, as pan is; the fixed point of the zoom
  // would be off otherwise.
  if (input.hovered && input.pointer)
    zoom_canvas(state, input.scroll, {(*input.pointer)[0] - corner[0], (*input.pointer)[1] - corner[1]});
  if (input.pan.active) {
    state.pan[0] += input.pan.delta[0];
    state.pan[1] += input.pan.delta[1];
  }
  // Reads the zoom and pan at the moment of the call, so points taken from here on already include
  // this frame's scrolling and panning.
  const auto sheet_point = [&](ScreenPoint q) { return screen_to_sheet(state, corner, q); };

  state.hovered.reset();
  // Nothing lights up while a tool, a drag or a button is at work. A handle under the pointer also
  // hides the element, since a press there would take the handle.
  if (!state.tool && !state.drag && !input.any_button_down && input.hovered && input.pointer &&
      !hit_handle(app, sheet_point(*input.pointer)))
    state.hovered = element_at(app, s, sheet_point(*input.pointer));

  // Uses the point where the button went down and not the present one: the pointer may have left a
  // thin element before the press counted as a drag.
  if (input.primary.started && !state.tool) start_drag(app, s, sheet_point(input.primary.press));
  if (state.drag && input.primary.active) {
    // Each commit may replace the shown drawing: the next step reads it afresh.
    update_drag(app, shown(app), input.primary.delta);
  }
  // After the update, so that a movement that arrives together with the release is still applied.
  if (input.primary.stopped || !input.primary.active) state.drag.reset();

  // A click goes to the tool when there is one and changes the selection when there is none.
  if (input.primary_click && input.pointer) {
    const Vec2 p = sheet_point(*input.pointer);
    if (state.tool) tool_click(app, s, p);
    else select_at(app, s, p);
  }

  // Escape works with the pointer over the canvas even while a text field has the keyboard. Delete
  // needs the keyboard free, so that erasing a character does not erase a view.
  if (input.hovered || input.keyboard_free) {
    if (input.escape) end_drawing_tool(state);
    if (input.del && input.keyboard_free) (void)delete_drawing_selection(app);
  }
  return true;
}

std::optional<DrawingHandle> hovered_handle(const AppState& app, const CanvasInput& input) {
  const DrawingUiState& state = *app.drawing;
  // Answers under the conditions in which a press could start a handle drag, so the square shown
  // and the handle grabbed go together.
  if (state.tool || state.drag || !input.hovered || !input.pointer || !shown(app).sheet) return std::nullopt;
  return hit_handle(app, screen_to_sheet(state, corner_of(input), *input.pointer));
}

SheetShapes drawing_tool_preview(const AppState& app, const CanvasInput& input) {
  SheetShapes out;
  const DrawingUiState& state = *app.drawing;
  const Shown s = shown(app);
  if (!s.sheet || !input.hovered || !input.pointer) return out;
  const Vec2 q = screen_to_sheet(state, corner_of(input), *input.pointer);
  // One pixel in sheet millimetres. Sizes multiplied by it keep their size on screen at each zoom;
  // plain ones grow with the sheet.
  const double px = 1.0 / state.zoom;
  if (!state.tool) {
    // A small square, its corners cut by a pixel.
    if (const std::optional<DrawingHandle> handle = hovered_handle(app, input)) {
      const Vec2 c = handle->position;
      const double h = 3.5 * px, k = 2.5 * px;
      out.items.emplace_back(shape::Fill{{{c[0] - k, c[1] - h}, {c[0] + k, c[1] - h}, {c[0] + h, c[1] - k},
                                          {c[0] + h, c[1] + k}, {c[0] + k, c[1] + h}, {c[0] - k, c[1] + h},
                                          {c[0] - h, c[1] + k}, {c[0] - h, c[1] - k}},
                                         Ink::Accent});
    }
    return out;
  }
  // A filled spot whose radius is given in pixels.
  const auto dot = [&](Vec2 at, double r) {
    out.items.emplace_back(shape::Circle{at, r * px, Stroke::Light, Ink::Accent, true});
  };
  const DrawingTool& tool = *state.tool;
  if (std::holds_alternative<dt::Base>(tool) || std::holds_alternative<dt::Detail>(tool)) {
    view_box(out, q, state.zoom);
  } else if (std::holds_alternative<dt::PartsList>(tool)) {
    // The table's box hanging from the pointer, as a click there would place it.
    const double rows = static_cast<double>(parts_list_rows(app, s.drawing->source, nullptr).size());
    // A height of one row more than the list holds, 7 mm each, as hit_parts_list counts it; four
    // rows make a box 35 mm high.
    const Vec2 low{q[0] + 180.0, q[1] - 7.0 * (rows + 1)};
    out.line({q, {low[0], q[1]}, low, {q[0], low[1]}}, Stroke::Hair, Ink::Accent, false, true);
  } else if (const auto* projected = std::get_if<dt::Projected>(&tool)) {
    if (auto at = view_position(*s.sheet, projected->parent)) {
      Vec2 to = q;
      const double ax = std::abs(q[0] - (*at)[0]), ay = std::abs(q[1] - (*at)[1]);
      // Shows where the view will line up. Within 22.5 degrees of an axis the box slides onto it,
      // the same sectors as in projected_side; in a diagonal sector it stays under the pointer.
      if (ax * kTan22_5 >= ay) to = {q[0], (*at)[1]};
      else if (ax <= kTan22_5 * ay) to = {(*at)[0], q[1]};
      out.dashed_line({*at, to}, Stroke::Hair, Ink::Accent, Dash::Short);
      view_box(out, to, state.zoom);
    }
  } else if (const auto* section = std::get_if<dt::Section>(&tool)) {
    auto at = view_position(*s.sheet, section->parent);
    auto placing = section_to_add(*s.drawing, *s.sheet, *section, q);
    if (at && placing) {
      // Where a click would lay it, lined up with its parent or where the pointer is, framed as it will
      // be once placed (its cut projected ahead while the tool waits for the click).
      out.dashed_line({*at, placing->at}, Stroke::Hair, Ink::Accent, Dash::Short);
      // The section is added to a scratch copy of the sheet so that view_frame_rect can frame it
      // like a placed view. The shown drawing is not touched.
      doc::Sheet placed = *s.sheet;
      const std::uint32_t id = doc::add_sheet_view(placed, placing->kind, placing->at, placing->scale);
      if (auto frame = view_frame_rect(app, *s.drawing, placed, id))
        view_box(out, scaled(add((*frame)[0], (*frame)[1]), 0.5), 0.5 * ((*frame)[1][0] - (*frame)[0][0]),
                 0.5 * ((*frame)[1][1] - (*frame)[0][1]), state.zoom);
    }
  } else if (std::holds_alternative<dt::Dimension>(tool)) {
    // The picks and what a click would pick, in the picks' view.
    std::vector<DimensionPick> shown_picks = state.dimension_picks;
    std::optional<std::uint32_t> view = state.dimension_view;
    bool candidate_found = false;
    // Up to two picks; with both made, the pointer chooses nothing but the place.
    if (shown_picks.size() < 2)
      if (auto candidate = dimension_candidate(app, q, view.has_value(), view.value_or(0))) {
        view = candidate->view;
        shown_picks.push_back(std::move(candidate->pick));
        candidate_found = true;
      }
    // Nothing picked and nothing under the pointer: a dot shows that the tool is waiting.
    if (!view) {
      dot(q, 3);
      return out;
    }
    auto map = view_map(app, *s.drawing, *s.sheet, *view);
    if (!map) return out;
    // Picks already made and the one under the pointer are drawn alike: a dot for a point, a bold
    // line or circle for an edge.
    for (const DimensionPick& pick : shown_picks) {
      if (const auto* point = std::get_if<ref_geometry::Point>(&pick.geometry))
        dot(view_to_sheet(*map, point->at), 4);
      else if (const auto* seg = std::get_if<ref_geometry::Segment>(&pick.geometry))
        out.line({view_to_sheet(*map, seg->a), view_to_sheet(*map, seg->b)}, Stroke::Bold, Ink::Accent);
      else if (const auto* circle = std::get_if<ref_geometry::Circle>(&pick.geometry))
        out.items.emplace_back(
            shape::Circle{view_to_sheet(*map, circle->centre), circle->radius * map->scale, Stroke::Bold, Ink::Accent, false});
    }
    // Nothing under the pointer to pick: what a click there would place.
    if (!candidate_found) dimension_preview(app, *s.drawing, *s.sheet, q, out);
  } else if (std::holds_alternative<dt::CenterMark>(tool)) {
    if (auto circle = pick_view_circle(app, q))
      if (auto map = view_map(app, *s.drawing, *s.sheet, circle->view))
        out.items.emplace_back(shape::Circle{view_to_sheet(*map, circle->centre), circle->radius * map->scale,
                                             Stroke::Bold, Ink::Accent, false});
  } else if (const auto* note = std::get_if<dt::Note>(&tool)) {
    // The target is in view coordinates unless its view is 0, in which case it is a sheet point
    // already.
    if (note->target) {
      Vec2 at = note->target->at;
      if (note->target->view != 0)
        if (auto map = view_map(app, *s.drawing, *s.sheet, note->target->view)) at = view_to_sheet(*map, at);
      out.line({at, q}, Stroke::Hair, Ink::Accent);
      dot(at, 3);
    } else if (note->kind != 0) {
      // The same search as the click makes, so the ring sits on the point the click would take.
      const auto target = pick_annotation_target(app, q);
      if (target.view != 0) {
        if (auto map = view_map(app, *s.drawing, *s.sheet, target.view)) {
          const Vec2 at = view_to_sheet(*map, target.at);
          out.items.emplace_back(shape::Circle{at, 6 * px, Stroke::Bold, Ink::Accent, false});
          out.items.emplace_back(shape::Circle{at, 2.5 * px, Stroke::Hair, Ink::Accent, true});
        }
      } else {
        dot(q, 3);
      }
    } else {
      dot(q, 3);
    }
  } else if (const auto* centre_line = std::get_if<dt::CenterLine>(&tool)) {
    std::optional<std::uint32_t> in_view;
    if (centre_line->first) in_view = centre_line->first->view;
    // The edge already chosen and the one under the pointer; either may be empty. Until a first
    // edge is chosen, the second search looks in whatever view is under the pointer.
    for (const auto& edge : {centre_line->first, hit_straight_edge(app, q, in_view)})
      if (edge)
        if (auto map = view_map(app, *s.drawing, *s.sheet, edge->view))
          out.line({view_to_sheet(*map, edge->a), view_to_sheet(*map, edge->b)}, Stroke::Bold, Ink::Accent);
  } else if (const auto* balloon = std::get_if<dt::Balloon>(&tool)) {
    if (balloon->target) {
      if (auto map = view_map(app, *s.drawing, *s.sheet, balloon->target->view)) {
        out.line({view_to_sheet(*map, balloon->target->at), q}, Stroke::Hair, Ink::Accent);
        // Without the pixel factor: the balloon has a radius of 5 mm on paper and grows with the
        // zoom.
        out.items.emplace_back(shape::Circle{q, 5.0, Stroke::Frame, Ink::Accent, false});
      }
    } else if (auto target = pick_part_edge(app, q)) {
      if (auto map = view_map(app, *s.drawing, *s.sheet, target->view)) {
        const Vec2 at = view_to_sheet(*map, target->at);
        out.items.emplace_back(shape::Circle{at, 6 * px, Stroke::Bold, Ink::Accent, false});
        out.items.emplace_back(shape::Circle{at, 2.5 * px, Stroke::Hair, Ink::Accent, true});
      }
    } else {
      dot(q, 3);
    }
  } else if (std::holds_alternative<dt::DetailCenter>(tool)) {
    out.items.emplace_back(shape::Circle{q, 6 * px, Stroke::Hair, Ink::Accent, false});
  } else if (const auto* radius = std::get_if<dt::DetailRadius>(&tool)) {
    if (auto map = view_map(app, *s.drawing, *s.sheet, radius->parent)) {
      const Vec2 c = view_to_sheet(*map, radius->center);
      // Drawn through the pointer: both points are on the sheet, so the radius is already in sheet
      // millimetres, while the click measures it in view units.
      out.items.emplace_back(shape::Circle{c, length(sub(q, c)), Stroke::Frame, Ink::Accent, false});
    }
  } else {
    // The section line and the break are left for this branch. Both keep an optional first point
    // and the view it is in, so one path serves them.
    std::optional<Vec2> start;
    std::uint32_t view = 0;
    if (const auto* line = std::get_if<dt::SectionLine>(&tool)) start = line->start, view = line->parent;
    if (const auto* band = std::get_if<dt::Break>(&tool)) start = band->first, view = band->view;
    if (start)
      if (auto map = view_map(app, *s.drawing, *s.sheet, view)) {
        const Vec2 a = view_to_sheet(*map, *start);
        // A break shows the rectangle between its two corners; the band kept from it follows its
        // longer side.
        if (std::holds_alternative<dt::Break>(tool))
          out.line({a, {q[0], a[1]}, q, {a[0], q[1]}}, Stroke::Hair, Ink::Accent, false, true);
        else  // the end the click would take
          out.dashed_line({a, view_to_sheet(*map, snapped_section_end(*start, sheet_to_view(*map, q)))}, Stroke::Frame,
                          Ink::Accent, Dash::Long);
      }
    dot(q, 3);
  }
  return out;
}

std::optional<std::string> drawing_status_prompt(const AppState& app) {
  const auto& tool = app.drawing->tool;
  if (!tool) return std::nullopt;
  // Read here because the Dimension tool does not hold its own picks; the prompt depends on
  // whether there are none, one or two.
  const std::size_t picks = app.drawing->dimension_picks.size();
  // The tools with two steps choose their text by whether the first click is stored. The last
  // branch is the break, and it reads the tool's first point: a new tool type without such a field
  // would not compile here.
  return std::visit(
      [picks](const auto& t) -> std::string {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, dt::Base>)
          return label("Cliquez sur la feuille pour placer la vue de base (Echap pour terminer)",
                       "Click on the sheet to place the base view (Esc to finish)");
        else if constexpr (std::is_same_v<T, dt::Projected>)
          return label("Cliquez autour de la vue parente pour placer des vues projetees (Echap pour terminer)",
                       "Click around the parent view to place projected views (Esc to finish)");
        else if constexpr (std::is_same_v<T, dt::SectionLine>)
          return t.start ? label("Cliquez la fin de la ligne de coupe (accrochage horizontal / vertical)",
                                 "Click the end of the cutting line (horizontal / vertical snap)")
                         : label("Vue en coupe : cliquez le debut de la ligne de coupe dans la vue (Echap pour annuler)",
                                 "Section view: click the start of the cutting line in the view (Esc to cancel)");
        else if constexpr (std::is_same_v<T, dt::Section>)
          return label("Cliquez pour placer la vue en coupe (le cote choisit le sens de vue)",
                       "Click to place the section view (the side sets the viewing direction)");
        else if constexpr (std::is_same_v<T, dt::DetailCenter>)
          return label("Vue de detail : cliquez le centre du cercle dans la vue (Echap pour annuler)",
                       "Detail view: click the circle center in the view (Esc to cancel)");
        else if constexpr (std::is_same_v<T, dt::DetailRadius>)
          return label("Cliquez pour fixer le rayon du cercle de detail", "Click to set the detail circle radius");
        else if constexpr (std::is_same_v<T, dt::Detail>)
          return label("Cliquez pour placer la vue de detail", "Click to place the detail view");
        else if constexpr (std::is_same_v<T, dt::Dimension>)
          return picks == 0   ? label("Cote : cliquez une arete, un sommet ou un cercle d'une vue (Echap pour terminer)",
                                      "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)")
                 : picks == 1 ? label("Cliquez un second element, ou un endroit libre pour placer la cote",
                                      "Click a second element, or an empty spot to place the dimension")
                              : label("Cliquez pour placer la cote (la position choisit horizontale / verticale / alignee)",
                                      "Click to place the dimension (the position picks horizontal / vertical / aligned)");
        else if constexpr (std::is_same_v<T, dt::CenterMark>)
          return label("Repere de centre : cliquez un cercle d'une vue (Echap pour terminer)",
                       "Center mark: click a circle in a view (Esc to finish)");
        else if constexpr (std::is_same_v<T, dt::Note>)
          return t.kind == 0 ? label("Texte : cliquez sur la feuille pour le poser (Echap pour annuler)",
                                     "Text: click on the sheet to place it (Esc to cancel)")
                 : t.target  ? label("Cliquez pour placer le texte ou le symbole", "Click to place the text or symbol")
                             : label("Cliquez l'element vise (arete d'une vue, ou la feuille)",
                                     "Click the target (an edge of a view, or the sheet)");
        else if constexpr (std::is_same_v<T, dt::CenterLine>)
          return t.first ? label("Cliquez l'arete parallele de la meme vue", "Click the parallel edge in the same view")
                         : label("Ligne d'axe : cliquez une premiere arete droite (Echap pour terminer)",
                                 "Center line: click a first straight edge (Esc to finish)");
        else if constexpr (std::is_same_v<T, dt::Balloon>)
          return t.target ? label("Cliquez pour placer la bulle", "Click to place the balloon")
                          : label("Bulle : cliquez une arete de la piece dans une vue (Echap pour terminer)",
                                  "Balloon: click an edge of the part in a view (Esc to finish)");
        else if constexpr (std::is_same_v<T, dt::PartsList>)
          return label("Nomenclature : cliquez sur la feuille pour placer son coin superieur gauche (Echap pour annuler)",
                       "Parts list: click on the sheet to place its top left corner (Esc to cancel)");
        else
          return t.first ? label("Cliquez la fin de la bande (horizontale ou verticale selon le geste)",
                                 "Click the end of the band (horizontal or vertical from the gesture)")
                         : label("Rupture : cliquez le debut de la bande a retirer (Echap pour annuler)",
                                 "Break: click the start of the band to remove (Esc to cancel)");
      },
      *tool);
}

bool run_drawing_workspace_command(AppState& app, const DrawingCommand& command) {
  namespace dc = drawing_command;
  DrawingUiState& state = *app.drawing;
  if (const auto* place = std::get_if<dc::Place>(&command)) {
    auto tool = tool_for_placement(place->value);
    // A mode that has no tool leaves the current tool as it is.
    if (!tool) return false;
    // A sheet has one parts list: asked for again, it is selected.
    if (std::holds_alternative<dt::PartsList>(*tool) && shown_sheet(app) && !shown_sheet(app)->tables.empty()) {
      end_drawing_tool(state);
      add_parts_list(app);
      return true;
    }
    // The same tool with the same data again ends it.
    const bool same = state.tool == tool;
    end_drawing_tool(state);
    if (!same) state.tool = std::move(tool);
    return true;
  }
  if (std::holds_alternative<dc::Cancel>(command)) end_drawing_tool(state);
  else if (std::holds_alternative<dc::Standard>(command)) add_standard_views(app);
  else if (std::holds_alternative<dc::AddSheet>(command)) add_sheet(app);
  else if (std::holds_alternative<dc::RemoveSheet>(command)) delete_sheet(app, state.active_sheet);
  else if (std::holds_alternative<dc::RemoveView>(command)) (void)delete_drawing_selection(app);
  else if (std::holds_alternative<dc::PartsList>(command)) add_parts_list(app);
  else if (std::holds_alternative<dc::Renumber>(command)) renumber_parts_list(app);
  else if (std::holds_alternative<dc::AutoBalloons>(command)) {
    // Without a selected view nothing is done, yet the command counts as handled.
    if (state.selection.view) (void)add_automatic_balloons(app, *state.selection.view);
  } else if (const auto* exported = std::get_if<dc::Export>(&command)) {
    open_drawing_export_dialog(app, static_cast<DrawingExportFormat>(exported->value));
  } else if (std::holds_alternative<dc::PartsCsv>(command)) {
    open_parts_list_export_dialog(app);
  } else if (std::holds_alternative<dc::Save>(command)) {
    (void)save_document(app);
  } else return false;
  // True means that the command belongs to the drawing workspace, not that it changed something.
  return true;
}

std::optional<std::array<Vec2, 2>> find_auto_center_line(const ViewProjection& projection,
                                                         std::array<std::int64_t, 2> key) {
  // The key names the line within this projection; none is returned when the projection no longer
  // has it, and the caller then leaves the drawing as it is.
  for (const AutoCenter& centre : projection.auto_centers)
    if (const auto* line = std::get_if<auto_center::Line>(&centre); line && line->key == key)
      return std::array<Vec2, 2>{line->from, line->to};
  return std::nullopt;
}

void set_center_line_ends(AppState& app, std::string label, bool merge, std::uint32_t annotation, Vec2 from,
                          Vec2 to) {
  const Shown s = shown(app);
  if (!s.sheet) return;
  doc::Drawing copy = *s.drawing;
  // Both ends are written again, the one that did not move included. An id that is gone changes
  // nothing in the copy.
  for (doc::Annotation& a : copy.sheets[app.drawing->active_sheet].annotations)
    if (a.id == annotation) a.kind = doc::annotation_kind::CenterLine{from, to};
  (void)commit_drawing_change(app, std::move(copy), std::move(label), merge);
}

void set_axis_end(AppState& app, std::string label, bool merge, std::uint32_t view, std::array<std::int64_t, 2> key,
                  std::uint64_t end, double value) {
  const Shown s = shown(app);
  // end is 0 for the line's start and 1 for its end, and it indexes extra below.
  if (!s.sheet || end > 1) return;
  doc::Drawing copy = *s.drawing;
  for (doc::DrawingView& v : copy.sheets[app.drawing->active_sheet].views) {
    if (v.id != view) continue;
    // An automatic line has no record of its own, so its stretch is kept on the view under the
    // line's key. The record is made at the first stretch with the other end at 0, which is its
    // unstretched length.
    const auto found = std::ranges::find(v.axis_ends, key, &doc::AxisEnd::key);
    if (found != v.axis_ends.end()) {
      found->extra[end] = value;
    } else {
      doc::AxisEnd added{key, {}};
      added.extra[end] = value;
      v.axis_ends.push_back(added);
    }
    break;
  }
  (void)commit_drawing_change(app, std::move(copy), std::move(label), merge);
}

namespace {

// The four arm ends of a mark, left, right, down, up, `o` beyond its circle plus each arm's extension.
std::array<Vec2, 4> mark_arm_ends(Vec2 c, double r, double o, const doc::Vec4& e) {
  // With radius 5, an overshoot of 3 and no extension, the arms end 8 from the centre. An
  // extension may be negative and pull an arm back inside the circle.
  return {Vec2{c[0] - (r + o + e[0]), c[1]}, Vec2{c[0] + (r + o + e[1]), c[1]}, Vec2{c[0], c[1] - (r + o + e[2])},
          Vec2{c[0], c[1] + (r + o + e[3])}};
}

}  // namespace

std::optional<DrawingHandle> hit_handle(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  // A press inside a view's frame is a press on that view: a handle drawn beyond the frame's edge (a
  // hole's axis running out of a thin section) is taken from outside the frame, never from within it.
  std::optional<std::array<Vec2, 2>> frame;
  if (const auto under = hit_view(app, p)) frame = view_frame_rect(app, *s.drawing, *s.sheet, *under);
  // The last view first, as in hit_view, so a handle of a view lying on top is found before one
  // beneath it.
  for (auto view = s.sheet->views.rbegin(); view != s.sheet->views.rend(); ++view) {
    auto map = view_map(app, *s.drawing, *s.sheet, view->id);
    if (!map) continue;
    // Centre marks and lines run 3 mm on paper beyond what they mark; this is that length in view
    // units.
    const double o = 3.0 / map->scale;
    const auto near = [&](Vec2 at) {
      const Vec2 q = view_to_sheet(*map, at);
      // Within 2 mm on paper of the point and, when the point is inside a view's frame, with the
      // handle inside that frame too.
      return length(sub(q, p)) <= 2.0 && (!frame || inside(*frame, q));
    };
    // A view with its centres switched off gets no projection here, so its automatic marks and
    // lines are passed over. Marks and lines placed as annotations are still tried.
    const ViewProjection* projection = view->centers ? projection_of(app, *s.sheet, *s.drawing, view->id) : nullptr;
    const auto mark_handle = [&](Vec2 c, double r, const doc::Vec4& e, DrawingHandle handle) -> std::optional<DrawingHandle> {
      const std::array<Vec2, 4> ends = mark_arm_ends(c, r, o, e);
      // The order of the ends, left, right, down, up, is the index into the stored extensions and
      // into the arms table of stretch_center_handle: the three change together.
      for (std::uint64_t end = 0; end < 4; ++end)
        if (near(ends[end])) {
          handle.end = end, handle.position = view_to_sheet(*map, ends[end]), handle.view = view->id, handle.mark = true;
          return handle;
        }
      return std::nullopt;
    };
    const auto line_handle = [&](Vec2 from, Vec2 to, Vec2 e, DrawingHandle handle) -> std::optional<DrawingHandle> {
      // A line without length has no direction to extend it in.
      if (length(sub(to, from)) <= 0) return std::nullopt;
      const Vec2 d = unit(sub(to, from));
      // Each end lies beyond the line by its own extension and the overshoot, the first one
      // backwards along the direction.
      const Vec2 ends[] = {sub(from, scaled(d, e[0] + o)), add(to, scaled(d, e[1] + o))};
      for (std::uint64_t end = 0; end < 2; ++end)
        if (near(ends[end])) {
          handle.end = end, handle.position = view_to_sheet(*map, ends[end]), handle.view = view->id, handle.mark = false;
          return handle;
        }
      return std::nullopt;
    };
    // Automatic marks, placed marks, automatic lines, then placed lines: the first within reach is
    // returned, not the nearest. A mark thus wins over a line that passes through it.
    if (projection)
      for (const AutoCenter& centre : projection->auto_centers)
        if (const auto* mark = std::get_if<auto_center::Mark>(&centre)) {
          // No stored record means that the mark was not stretched, and its four extensions are 0.
          doc::Vec4 e{};
          if (const auto found = std::ranges::find(view->mark_ends, mark->key, &doc::MarkEnd::key);
              found != view->mark_ends.end())
            e = found->extra;
          if (auto h = mark_handle(mark->center, mark->radius, e, DrawingHandle{mark->key, std::nullopt})) return h;
        }
    for (const doc::Annotation& a : s.sheet->annotations)
      if (const auto* mark = a.view == view->id ? std::get_if<doc::annotation_kind::CenterMark>(&a.kind) : nullptr)
        if (auto h = mark_handle(mark->center, mark->radius, mark->extra, DrawingHandle{std::nullopt, a.id})) return h;
    if (projection)
      for (const AutoCenter& centre : projection->auto_centers)
        if (const auto* line = std::get_if<auto_center::Line>(&centre)) {
          Vec2 e{};
          if (const auto found = std::ranges::find(view->axis_ends, line->key, &doc::AxisEnd::key);
              found != view->axis_ends.end())
            e = found->extra;
          if (auto h = line_handle(line->from, line->to, e, DrawingHandle{line->key, std::nullopt})) return h;
        }
    // A placed line has no extensions, as stretching moves its own end points.
    for (const doc::Annotation& a : s.sheet->annotations)
      if (const auto* line = a.view == view->id ? std::get_if<doc::annotation_kind::CenterLine>(&a.kind) : nullptr)
        if (auto h = line_handle(line->from, line->to, {}, DrawingHandle{std::nullopt, a.id})) return h;
  }
  return std::nullopt;
}

void stretch_center_handle(AppState& app, const DrawingHandle& handle, Vec2 p, bool merge) {
  const Shown s = shown(app);
  if (!s.sheet) return;
  // Works from the drawing as it stands now, since a drag calls this again after each commit; the
  // handle says just which mark or line and which end.
  auto map = view_map(app, *s.drawing, *s.sheet, handle.view);
  if (!map) return;
  const Vec2 q = sheet_to_view(*map, p);
  // o is the 3 mm overshoot and u a least length of 1 mm, both turned from paper into view units.
  const double o = 3.0 / map->scale, u = 1.0 / map->scale;
  const auto dot = [](Vec2 a, Vec2 b) { return a[0] * b[0] + a[1] * b[1]; };
  const doc::Annotation* annotation = nullptr;
  if (handle.annotation)
    for (const doc::Annotation& a : s.sheet->annotations)
      if (a.id == *handle.annotation) {
        annotation = &a;
        break;
      }
  const ViewProjection* projection = projection_of(app, *s.sheet, *s.drawing, handle.view);
  if (!handle.mark) {
    const std::string step = label("Etirer la ligne d'axe", "Stretch center line");
    if (handle.annotation) {
      const auto* line = annotation ? std::get_if<doc::annotation_kind::CenterLine>(&annotation->kind) : nullptr;
      if (!line) return;
      const Vec2 S = line->from, R = line->to;
      const Vec2 d = scaled(sub(R, S), 1.0 / std::max(length(sub(R, S)), 1e-300));
      // The end not held stays put. The pointer's distance from it along the line, less the
      // overshoot, is the new length, and at least u. At scale 1, a line from 0 to 40 pulled at
      // its start to -13 gives 40 + 13 - 3 = 50, so it then starts at -10 and is drawn from -13.
      if (handle.end == 0) set_center_line_ends(app, step, merge, *handle.annotation, sub(R, scaled(d, std::max(dot(sub(R, q), d) - o, u))), R);
      else set_center_line_ends(app, step, merge, *handle.annotation, S, add(S, scaled(d, std::max(dot(sub(q, S), d) - o, u))));
    } else if (handle.key && projection) {
      const auto ends = find_auto_center_line(*projection, *handle.key);
      if (!ends) return;
      const Vec2 A = (*ends)[0], B = (*ends)[1];
      const double L = length(sub(A, B));
      // Where the pointer falls along the axis, measured from A; a movement sideways has no
      // effect.
      const double t = dot(sub(q, A), sub(B, A)) / std::max(L, 1e-300);
      // What the pointer asks beyond the line and its overshoot: with a length of 40 at scale 1,
      // the pointer at 53 gives an extension of 53 - 40 - 3 = 10.
      const double e = handle.end == 1 ? t - L - o : -t - o;
      // The lower limit stops an end 1 mm short of the middle on its own side: for a length of 40
      // it is 1 - 20 - 3 = -22, and the end is then drawn at 21. Pulling both ends in cannot make
      // them cross.
      set_axis_end(app, step, merge, handle.view, *handle.key, handle.end, std::max(e, u - L / 2 - o));
    }
    return;
  }
  std::optional<std::pair<Vec2, double>> circle;
  if (handle.annotation) {
    if (const auto* mark = annotation ? std::get_if<doc::annotation_kind::CenterMark>(&annotation->kind) : nullptr)
      circle = {mark->center, mark->radius};
  } else if (handle.key && projection) {
    for (const AutoCenter& centre : projection->auto_centers)
      if (const auto* mark = std::get_if<auto_center::Mark>(&centre); mark && mark->key == *handle.key) {
        circle = {mark->center, mark->radius};
        break;
      }
  }
  // Without a circle there is nothing to measure the arm from: the mark is gone, is of another
  // kind, or the projection no longer has it.
  if (!circle || handle.end > 3) return;
  static constexpr Vec2 arms[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  const auto [c, r] = *circle;
  // The arm reaches the pointer's distance in its own direction, less the radius and the
  // overshoot. With radius 5 at scale 1, 12 to the right gives 4. The limit of 1 - 3 - 5 = -7
  // leaves an arm that ends 1 mm from the centre, so it cannot cross to the other side.
  const double value = std::max(dot(arms[handle.end], sub(q, c)) - r - o, u - o - r);
  doc::Drawing copy = *s.drawing;
  doc::Sheet& sheet = copy.sheets[app.drawing->active_sheet];
  // A placed mark keeps its extensions itself; those of an automatic mark go on the view under its
  // key, as with axis lines.
  if (handle.annotation) {
    for (doc::Annotation& a : sheet.annotations)
      if (auto* mark = a.id == *handle.annotation ? std::get_if<doc::annotation_kind::CenterMark>(&a.kind) : nullptr)
        mark->extra[handle.end] = value;
  } else {
    for (doc::DrawingView& v : sheet.views) {
      if (v.id != handle.view) continue;
      const auto found = std::ranges::find(v.mark_ends, *handle.key, &doc::MarkEnd::key);
      if (found != v.mark_ends.end()) {
        found->extra[handle.end] = value;
      } else {
        // First stretch of this mark: the other three arms get 0 and keep their usual length.
        doc::MarkEnd added{*handle.key, {}};
        added.extra[handle.end] = value;
        v.mark_ends.push_back(added);
      }
      break;
    }
  }
  (void)commit_drawing_change(app, std::move(copy), label("Etirer le repere de centre", "Stretch center mark"), merge);
}

bool delete_selected_view(AppState& app) {
  // Taking the id out also clears the selection, whether or not a view is deleted afterwards.
  const auto id = std::exchange(app.drawing->selection.view, std::nullopt);
  if (!id) return false;
  const Shown s = shown(app);
  if (!s.sheet) return false;
  doc::Drawing copy = *s.drawing;
  // Deletion goes through the document's own function rather than erasing one entry, as other
  // records of the sheet may refer to the view.
  doc::delete_drawing_view(copy.sheets[app.drawing->active_sheet], *id);
  // A view gone since (an undo) names nothing: no step, and the redo list stays.
  if (copy == *s.drawing) return false;
  return commit_drawing_change(app, std::move(copy), label("Supprimer la vue", "Delete view"), false);
}

bool delete_drawing_selection(AppState& app) {
  DrawingUiState& state = *app.drawing;
  DrawingSelection& selected = state.selection;
  // Serves tables, dimensions and annotations alike, each having an id; an id that is not there
  // removes nothing.
  const auto erase_id = [](auto& list, std::uint32_t id) { std::erase_if(list, [id](const auto& e) { return e.id == id; }); };
  // The first kind selected is the one deleted; its selection goes even without a sheet to store on.
  const Shown s = shown(app);
  std::optional<doc::Drawing> copy;
  if (s.sheet) copy = *s.drawing;
  // Points into the copy, so the shown drawing stays as it was until the commit, and the
  // comparison below can tell whether something was removed.
  doc::Sheet* sheet = copy ? &copy->sheets[state.active_sheet] : nullptr;
  std::string step;
  // One kind goes per call, in the order parts list, dimension, annotation, view. If two were
  // selected, a second call would delete the other.
  if (const auto id = std::exchange(selected.parts_list, std::nullopt)) {
    if (sheet) erase_id(sheet->tables, *id);
    step = label("Supprimer la nomenclature", "Delete parts list");
  } else if (const auto id = std::exchange(selected.dimension, std::nullopt)) {
    if (sheet) erase_id(sheet->dimensions, *id);
    step = label("Supprimer la cote", "Delete dimension");
  } else if (const auto id = std::exchange(selected.annotation, std::nullopt)) {
    if (sheet) erase_id(sheet->annotations, *id);
    step = label("Supprimer l'annotation", "Delete annotation");
  } else {
    return delete_selected_view(app);
  }
  // A selection left over from an undo names nothing on the sheet: no step, and the redo list stays.
  if (!copy || *copy == *s.drawing) return false;
  return commit_drawing_change(app, std::move(*copy), std::move(step), false);
}

}  // namespace vx::app
