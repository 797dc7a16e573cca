#include "app/drawing/drawing_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/base/status.hpp"
#include "app/documents/saving.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace dt = drawing_tool;

constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 200.0f;
constexpr double kTan22_5 = 0.41421356237309503;
constexpr double kTan5 = 0.08748866352592401;

Vec2 add(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a[0] - b[0], a[1] - b[1]}; }
double length(Vec2 a) { return std::hypot(a[0], a[1]); }

std::string label(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

Vec2 sheet_to_view(const ViewMap& map, Vec2 q) {
  return {(q[0] - map.at[0]) / map.scale + map.anchor[0], (q[1] - map.at[1]) / map.scale + map.anchor[1]};
}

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
  doc::Drawing copy = *shown_drawing(app);
  doc::Sheet& sheet = copy.sheets[app.drawing->active_sheet];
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

double first_base_scale(const doc::Sheet& sheet) {
  for (const auto& view : sheet.views)
    if (std::holds_alternative<doc::view_kind::Base>(view.kind)) return view.scale;
  return 1.0;
}

// The tool's click at sheet point p. The tool may end or move on to its next step.
void tool_click(AppState& app, const Shown& s, Vec2 p) {
  DrawingUiState& state = *app.drawing;
  DrawingTool& tool = *state.tool;
  const doc::Sheet& sheet = *s.sheet;
  const auto view_point = [&](std::uint32_t view) -> std::optional<std::pair<Vec2, double>> {
    auto map = view_map(app, *s.drawing, sheet, view);
    if (!map) return std::nullopt;
    return std::pair{sheet_to_view(*map, p), map->scale};
  };
  if (std::holds_alternative<dt::Base>(tool)) {
    state.tool.reset();
    add_view(app, doc::view_kind::Base{state.base_orientation}, p, first_base_scale(sheet));
  } else if (const auto* projected = std::get_if<dt::Projected>(&tool)) {
    const std::uint32_t parent = projected->parent;
    auto at = view_position(sheet, parent);
    if (!at) return;
    add_view(app, doc::view_kind::Projected{parent, projected_side(sub(p, *at))}, p,
             doc::effective_view_scale(sheet, parent));
  } else if (auto* line = std::get_if<dt::SectionLine>(&tool)) {
    if (doc::view_is_pictorial(sheet, line->parent)) {
      state.tool.reset();
      warn(app, "Pas de vue en coupe depuis une vue en perspective : choisissez une vue orthogonale",
           "No section view from a perspective view: pick an orthographic view");
      return;
    }
    auto v = view_point(line->parent);
    if (!v) return;
    if (!line->start) {
      line->start = v->first;
      return;
    }
    const Vec2 start = *line->start;
    Vec2 end = v->first;
    const double dx = end[0] - start[0], dy = end[1] - start[1];
    if (kTan5 * std::abs(dx) >= std::abs(dy)) end[1] = start[1];
    else if (std::abs(dx) <= kTan5 * std::abs(dy)) end[0] = start[0];
    if (length(sub(end, start)) * v->second >= 1.0) tool = dt::Section{line->parent, {start, end}};
  } else if (const auto* section = std::get_if<dt::Section>(&tool)) {
    const dt::Section done = *section;
    auto at = view_position(sheet, done.parent);
    if (!at) return;
    const Vec2 r = sub(p, *at);
    const Vec2 d = sub(done.line[1], done.line[0]);
    std::int8_t look = r[1] * d[0] - r[0] * d[1] >= 0 ? 1 : -1;
    if (s.drawing->standard == doc::DrawingStandard::Asme) look = static_cast<std::int8_t>(-look);
    state.tool.reset();
    add_view(app, doc::view_kind::Section{done.parent, done.line, look, doc::next_view_letter(sheet)}, p,
             doc::effective_view_scale(sheet, done.parent));
  } else if (const auto* centre = std::get_if<dt::DetailCenter>(&tool)) {
    auto v = view_point(centre->parent);
    if (!v) return;
    tool = dt::DetailRadius{centre->parent, v->first};
  } else if (const auto* radius = std::get_if<dt::DetailRadius>(&tool)) {
    auto v = view_point(radius->parent);
    if (!v) return;
    const double r = length(sub(v->first, radius->center));
    if (r * v->second >= 1.0) tool = dt::Detail{radius->parent, radius->center, r};
  } else if (const auto* detail = std::get_if<dt::Detail>(&tool)) {
    const dt::Detail done = *detail;
    const doc::DrawingView* parent = doc::find_view(sheet, done.parent);
    if (!parent) return;
    const doc::DrawingView flags = *parent;
    state.tool.reset();
    add_view(app, doc::view_kind::Detail{done.parent, done.center, done.radius, doc::next_view_letter(sheet)}, p,
             detail_scale_step(doc::effective_view_scale(sheet, done.parent)), &flags);
  } else if (auto* band = std::get_if<dt::Break>(&tool)) {
    auto v = view_point(band->view);
    if (!v) return;
    if (!band->first) {
      band->first = v->first;
      return;
    }
    const Vec2 s0 = *band->first, e = v->first;
    const bool vertical = std::abs(e[1] - s0[1]) > std::abs(e[0] - s0[0]);
    const std::size_t axis = vertical ? 1 : 0;
    const double lo = std::min(s0[axis], e[axis]), hi = std::max(s0[axis], e[axis]);
    const doc::DrawingView* view = doc::find_view(sheet, band->view);
    if (!view) return;
    const bool overlaps = std::ranges::any_of(view->breaks, [&](const doc::ViewBreak& b) {
      return b.vertical == vertical && hi > b.start && lo < b.end;
    });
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

// A click without a tool: the dimension under it, else the parts list, else the view; paper clears.
void select_at(AppState& app, const Shown& s, Vec2 p) {
  DrawingSelection selection;
  for (auto it = s.sheet->dimensions.rbegin(); it != s.sheet->dimensions.rend(); ++it) {
    auto map = view_map(app, *s.drawing, *s.sheet, it->view);
    if (map && length(sub(view_to_sheet(*map, it->at), p)) <= 4.0) {
      selection.dimension = it->id;
      break;
    }
  }
  if (!selection.dimension) selection.parts_list = hit_parts_list(app, p);
  if (!selection.dimension && !selection.parts_list) selection.view = hit_view(app, p);
  app.drawing->selection = selection;
}

std::optional<SheetElement> element_at(const AppState& app, const Shown& s, Vec2 p) {
  for (auto it = s.sheet->dimensions.rbegin(); it != s.sheet->dimensions.rend(); ++it) {
    auto map = view_map(app, *s.drawing, *s.sheet, it->view);
    if (map && length(sub(view_to_sheet(*map, it->at), p)) <= 4.0) return SheetElement{SheetElementKind::Dimension, it->id};
  }
  if (auto list = hit_parts_list(app, p)) return SheetElement{SheetElementKind::PartsList, *list};
  if (auto view = hit_view(app, p)) return SheetElement{SheetElementKind::View, *view};
  return std::nullopt;
}

void start_drag(AppState& app, const Shown& s, Vec2 p) {
  DrawingUiState& state = *app.drawing;
  auto element = element_at(app, s, p);
  if (!element) return;
  DrawingDrag drag{.element = *element, .start = {}, .press = p};
  DrawingSelection selection;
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
    case SheetElementKind::Annotation: return;
  }
  state.selection = selection;
  state.drag = drag;
}

// The dragged element at its start plus the whole travel so far: a drag is one step, updated each frame.
void update_drag(AppState& app, const Shown& s, ScreenPoint delta) {
  DrawingUiState& state = *app.drawing;
  DrawingDrag& drag = *state.drag;
  drag.travel[0] += delta[0];
  drag.travel[1] += delta[1];
  const Vec2 d{drag.travel[0] / state.zoom, -drag.travel[1] / state.zoom};
  const bool merge = !drag.first;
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
            dim.at = sheet_to_view(*map, add(view_to_sheet(*map, drag.start), d));
            found = true;
          }
      step = label("Deplacer la cote", "Move dimension");
      break;
    case SheetElementKind::Annotation: break;
  }
  if (!found) return;
  drag.first = false;
  (void)commit_drawing_change(app, std::move(copy), std::move(step), merge);
}

void view_box(SheetShapes& out, Vec2 at, float zoom) {
  const double w = 20.0 / zoom, h = 14.0 / zoom;
  out.line({{at[0] - w, at[1] - h}, {at[0] + w, at[1] - h}, {at[0] + w, at[1] + h}, {at[0] - w, at[1] + h}},
           Stroke::Light, Ink::Accent, false, true);
}

}  // namespace

float round_to_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

ScreenPoint sheet_to_screen(const DrawingUiState& state, ScreenPoint corner, Vec2 p) {
  return {corner[0] + state.pan[0] + static_cast<float>(p[0]) * state.zoom,
          corner[1] + state.pan[1] - static_cast<float>(p[1]) * state.zoom};
}

Vec2 screen_to_sheet(const DrawingUiState& state, ScreenPoint corner, ScreenPoint s) {
  return {(s[0] - corner[0] - state.pan[0]) / static_cast<double>(state.zoom),
          -(s[1] - corner[1] - state.pan[1]) / static_cast<double>(state.zoom)};
}

void fit_canvas(DrawingUiState& state, std::uint64_t drawing, std::uint64_t sheet, Vec2 sheet_mm,
                std::array<float, 2> size) {
  if (state.fit_requested) state.fitted_for.reset();
  state.fit_requested = false;
  if (state.fitted_for && state.fitted_for->drawing == drawing && state.fitted_for->sheet == sheet) {
    if (state.fitted_for->size != size) {
      state.pan[0] += (size[0] - state.fitted_for->size[0]) * 0.5f;
      state.pan[1] += (size[1] - state.fitted_for->size[1]) * 0.5f;
      state.fitted_for->size = size;
    }
    return;
  }
  const float W = static_cast<float>(sheet_mm[0]), H = static_cast<float>(sheet_mm[1]);
  state.zoom = std::max(std::min((size[0] - 40.0f) / W, (size[1] - 40.0f) / H), kMinZoom);
  state.pan = {(size[0] - W * state.zoom) * 0.5f, (H * state.zoom + size[1]) * 0.5f};
  state.fitted_for = CanvasFit{drawing, sheet, size};
}

void zoom_canvas(DrawingUiState& state, float scroll, ScreenPoint q) {
  if (scroll == 0.0f) return;
  const float z = std::clamp(state.zoom * std::exp(0.0015f * scroll), kMinZoom, kMaxZoom);
  const float k = z / state.zoom;
  state.pan = {q[0] - k * (q[0] - state.pan[0]), q[1] - k * (q[1] - state.pan[1])};
  state.zoom = z;
}

std::optional<std::array<Vec2, 2>> view_frame_rect(const AppState& app, const doc::Drawing& drawing,
                                                   const doc::Sheet& sheet, std::uint32_t id) {
  auto map = view_map(app, drawing, sheet, id);
  if (!map) return std::nullopt;
  const doc::DrawingView* view = doc::find_view(sheet, id);
  std::array<Vec2, 2> r{Vec2{map->at[0] - 15, map->at[1] - 10}, Vec2{map->at[0] + 15, map->at[1] + 10}};
  if (const auto* detail = std::get_if<doc::view_kind::Detail>(&view->kind)) {
    const double k = detail->radius * map->scale;
    r = {Vec2{map->at[0] - k, map->at[1] - k}, Vec2{map->at[0] + k, map->at[1] + k}};
  } else if (auto request = io::view_projection_setup(sheet, id, drawing.standard == doc::DrawingStandard::Asme)) {
    auto found = app.drawing->projections.find(projection_slot(io::projection_setup_key(*request)));
    if (found != app.drawing->projections.end() && found->second) {
      const ViewProjection& p = *found->second;
      if (p.max[0] >= p.min[0] && (p.max[0] != p.min[0] || p.max[1] != p.min[1]))
        r = {view_to_sheet(*map, p.min), view_to_sheet(*map, p.max)};
    }
  }
  return std::array<Vec2, 2>{Vec2{r[0][0] - 2, r[0][1] - 2}, Vec2{r[1][0] + 2, r[1][1] + 2}};
}

std::optional<std::uint32_t> hit_view(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet) return std::nullopt;
  for (auto it = s.sheet->views.rbegin(); it != s.sheet->views.rend(); ++it)
    if (auto r = view_frame_rect(app, *s.drawing, *s.sheet, it->id); r && inside(*r, p)) return it->id;
  return std::nullopt;
}

std::optional<std::uint32_t> hit_parts_list(const AppState& app, Vec2 p) {
  const Shown s = shown(app);
  if (!s.sheet || s.sheet->tables.empty()) return std::nullopt;
  const double n = static_cast<double>(parts_list_rows(app, s.drawing->source, &s.sheet->tables.front()).size());
  for (const auto& list : s.sheet->tables)
    if (p[0] >= list.at[0] && p[0] <= list.at[0] + 180 && p[1] >= list.at[1] - (n + 1) * 7 && p[1] <= list.at[1])
      return list.id;
  return std::nullopt;
}

std::array<std::int8_t, 2> projected_side(Vec2 offset) {
  const double dx = offset[0], dy = offset[1];
  const std::int8_t sx = dx >= 0 ? 1 : -1;
  if (std::abs(dy) > kTan22_5 * std::abs(dx))
    return {std::abs(dx) > kTan22_5 * std::abs(dy) ? sx : std::int8_t{0}, dy >= 0 ? std::int8_t{1} : std::int8_t{-1}};
  return {sx, 0};
}

double detail_scale_step(double scale) {
  static constexpr double series[] = {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20};
  const double a = 2 * scale - 1e-9;
  for (double v : series)
    if (v >= a) return v;
  return 2 * scale;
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
  if (const auto* m = std::get_if<pm::Break>(&mode)) return dt::Break{m->view, std::nullopt};
  return std::nullopt;
}

PlacementMode placement_of(const DrawingTool& tool) {
  namespace pm = placement_mode;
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
        else return pm::Break{t.view, std::nullopt};
      },
      tool);
}

bool drawing_canvas_frame(AppState& app, const CanvasInput& input) {
  DrawingUiState& state = *app.drawing;
  const Shown s = shown(app);
  if (!s.sheet) {
    state.hovered.reset();
    state.drag.reset();
    return false;
  }
  const ScreenPoint corner = corner_of(input);
  fit_canvas(state, app.active_drawing, state.active_sheet, doc::sheet_size(*s.sheet),
             {input.rect[2] - input.rect[0], input.rect[3] - input.rect[1]});
  if (input.hovered && input.pointer)
    zoom_canvas(state, input.scroll, {(*input.pointer)[0] - corner[0], (*input.pointer)[1] - corner[1]});
  if (input.pan.active) {
    state.pan[0] += input.pan.delta[0];
    state.pan[1] += input.pan.delta[1];
  }
  const auto sheet_point = [&](ScreenPoint q) { return screen_to_sheet(state, corner, q); };

  state.hovered.reset();
  if (!state.tool && !state.drag && !input.any_button_down && input.hovered && input.pointer)
    state.hovered = element_at(app, s, sheet_point(*input.pointer));

  if (input.primary.started && !state.tool) start_drag(app, s, sheet_point(input.primary.press));
  if (state.drag && input.primary.active) {
    // Each commit may replace the shown drawing: the next step reads it afresh.
    update_drag(app, shown(app), input.primary.delta);
  }
  if (input.primary.stopped || !input.primary.active) state.drag.reset();

  if (input.primary_click && input.pointer) {
    const Vec2 p = sheet_point(*input.pointer);
    if (state.tool) tool_click(app, s, p);
    else select_at(app, s, p);
  }

  if (input.hovered || input.keyboard_free) {
    if (input.escape) state.tool.reset();
    if (input.del && input.keyboard_free) (void)delete_drawing_selection(app);
  }
  return true;
}

SheetShapes drawing_tool_preview(const AppState& app, const CanvasInput& input) {
  SheetShapes out;
  const DrawingUiState& state = *app.drawing;
  const Shown s = shown(app);
  if (!s.sheet || !state.tool || !input.hovered || !input.pointer) return out;
  const Vec2 q = screen_to_sheet(state, corner_of(input), *input.pointer);
  const double px = 1.0 / state.zoom;
  const auto dot = [&](Vec2 at, double r) {
    out.items.emplace_back(shape::Circle{at, r * px, Stroke::Light, Ink::Accent, true});
  };
  const DrawingTool& tool = *state.tool;
  if (std::holds_alternative<dt::Base>(tool) || std::holds_alternative<dt::Detail>(tool)) {
    view_box(out, q, state.zoom);
  } else if (const auto* projected = std::get_if<dt::Projected>(&tool)) {
    if (auto at = view_position(*s.sheet, projected->parent)) {
      Vec2 to = q;
      const double ax = std::abs(q[0] - (*at)[0]), ay = std::abs(q[1] - (*at)[1]);
      if (ax * kTan22_5 >= ay) to = {q[0], (*at)[1]};
      else if (ax <= kTan22_5 * ay) to = {(*at)[0], q[1]};
      out.line({*at, to}, Stroke::Light, Ink::Accent, true);
      view_box(out, to, state.zoom);
    }
  } else if (const auto* section = std::get_if<dt::Section>(&tool)) {
    if (auto at = view_position(*s.sheet, section->parent)) {
      const Vec2 d = sub(section->line[1], section->line[0]);
      const double l = std::max(length(d), 1e-12);
      const Vec2 n{-d[1] / l, d[0] / l};
      const double t = (q[0] - (*at)[0]) * n[0] + (q[1] - (*at)[1]) * n[1];
      const Vec2 to{(*at)[0] + n[0] * t, (*at)[1] + n[1] * t};
      out.line({*at, to}, Stroke::Light, Ink::Accent, true);
      view_box(out, to, state.zoom);
    }
  } else if (std::holds_alternative<dt::DetailCenter>(tool)) {
    out.items.emplace_back(shape::Circle{q, 6 * px, Stroke::Light, Ink::Accent, false});
  } else if (const auto* radius = std::get_if<dt::DetailRadius>(&tool)) {
    if (auto map = view_map(app, *s.drawing, *s.sheet, radius->parent)) {
      const Vec2 c = view_to_sheet(*map, radius->center);
      out.items.emplace_back(shape::Circle{c, length(sub(q, c)), Stroke::Light, Ink::Accent, false});
    }
  } else {
    std::optional<Vec2> start;
    std::uint32_t view = 0;
    if (const auto* line = std::get_if<dt::SectionLine>(&tool)) start = line->start, view = line->parent;
    if (const auto* band = std::get_if<dt::Break>(&tool)) start = band->first, view = band->view;
    if (start)
      if (auto map = view_map(app, *s.drawing, *s.sheet, view)) {
        const Vec2 a = view_to_sheet(*map, *start);
        if (std::holds_alternative<dt::Break>(tool))
          out.line({a, {q[0], a[1]}, q, {a[0], q[1]}}, Stroke::Light, Ink::Accent, false, true);
        else
          out.line({a, q}, Stroke::Light, Ink::Accent, true);
      }
    dot(q, 3);
  }
  return out;
}

std::optional<std::string> drawing_status_prompt(const AppState& app) {
  const auto& tool = app.drawing->tool;
  if (!tool) return std::nullopt;
  return std::visit(
      [](const auto& t) -> std::string {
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
    if (!tool) return false;
    // The same tool with the same data again ends it.
    if (state.tool == tool) state.tool.reset();
    else state.tool = std::move(tool);
    return true;
  }
  if (std::holds_alternative<dc::Cancel>(command)) state.tool.reset();
  else if (std::holds_alternative<dc::Standard>(command)) add_standard_views(app);
  else if (std::holds_alternative<dc::AddSheet>(command)) add_sheet(app);
  else if (std::holds_alternative<dc::RemoveSheet>(command)) delete_sheet(app, state.active_sheet);
  else if (std::holds_alternative<dc::RemoveView>(command)) (void)delete_drawing_selection(app);
  else if (std::holds_alternative<dc::PartsList>(command)) add_parts_list(app);
  else if (std::holds_alternative<dc::Renumber>(command)) renumber_parts_list(app);
  else if (std::holds_alternative<dc::AutoBalloons>(command)) {
    if (state.selection.view) (void)add_automatic_balloons(app, *state.selection.view);
  } else if (const auto* exported = std::get_if<dc::Export>(&command)) {
    open_drawing_export_dialog(app, static_cast<DrawingExportFormat>(exported->value));
  } else if (std::holds_alternative<dc::PartsCsv>(command)) {
    open_parts_list_export_dialog(app);
  } else if (std::holds_alternative<dc::Save>(command)) {
    (void)save_document(app);
  } else return false;
  return true;
}

bool delete_drawing_selection(AppState& app) {
  DrawingUiState& state = *app.drawing;
  DrawingSelection& selected = state.selection;
  const auto erase_id = [](auto& list, std::uint32_t id) { std::erase_if(list, [id](const auto& e) { return e.id == id; }); };
  // The first kind selected is the one deleted; its selection goes even without a sheet to store on.
  const Shown s = shown(app);
  std::optional<doc::Drawing> copy;
  if (s.sheet) copy = *s.drawing;
  doc::Sheet* sheet = copy ? &copy->sheets[state.active_sheet] : nullptr;
  std::string step;
  if (const auto id = std::exchange(selected.parts_list, std::nullopt)) {
    if (sheet) erase_id(sheet->tables, *id);
    step = label("Supprimer la nomenclature", "Delete parts list");
  } else if (const auto id = std::exchange(selected.dimension, std::nullopt)) {
    if (sheet) erase_id(sheet->dimensions, *id);
    step = label("Supprimer la cote", "Delete dimension");
  } else if (const auto id = std::exchange(selected.annotation, std::nullopt)) {
    if (sheet) erase_id(sheet->annotations, *id);
    step = label("Supprimer l'annotation", "Delete annotation");
  } else if (const auto id = std::exchange(selected.view, std::nullopt)) {
    if (sheet) doc::delete_drawing_view(*sheet, *id);
    step = label("Supprimer la vue", "Delete view");
  } else {
    return false;
  }
  return copy && commit_drawing_change(app, std::move(*copy), std::move(step), false);
}

}  // namespace vx::app
