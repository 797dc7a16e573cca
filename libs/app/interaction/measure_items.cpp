/*
 * Keeps the measure tool's item list in step with the view's selection and reference picks. After
 * a click, the selection and references from before it are compared with the current ones to find
 * the newly clicked item, which is toggled into a list of at most two. That list is then written
 * back over the selection and references, so the view lights just what is measured. Bodies are the
 * special case: the list holds a body index while the selection holds that body's faces.
 */
#include "app/interaction/measure_items.hpp"

#include <algorithm>

#include "app/interaction/measure_report.hpp"
#include "app/interaction/pick_helpers.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "render/picking.hpp"
#include "render/widget_input.hpp"

namespace vx::app {
namespace {

using tessellate::ModelPick;

bool has_pick(const std::vector<ModelPick>& list, ModelPick p) { return std::find(list.begin(), list.end(), p) != list.end(); }

// Passes over references that are not points. Equality includes hint coordinates, so a point with
// a NaN hint is never found.
bool has_point(const std::vector<ElementRef>& list, const doc::PointRef& p) {
  return std::any_of(list.begin(), list.end(), [&](const ElementRef& e) {
    const auto* point = std::get_if<element_ref::Point>(&e);
    return point && point_ref_eq(point->value, p);
  });
}

bool has_item(const std::vector<MeasureItem>& list, const MeasureItem& x) {
  return std::find(list.begin(), list.end(), x) != list.end();
}

// Replaces the selection and references outright: a pick or reference with no item behind it is
// dropped. A body becomes its faces over a half-open range, so (4, 7) selects faces 4, 5 and 6;
// without an evaluation, or with an index past the ranges, it selects nothing.
void write_back(AppState& app, const std::vector<MeasureItem>& items) {
  std::vector<ModelPick> picks;
  std::vector<ElementRef> points;
  const features::PartEvaluation* e = app.evaluation.get();
  for (const MeasureItem& item : items) {
    if (const auto* p = std::get_if<measure_item::Pick>(&item)) picks.push_back(p->pick);
    else if (const auto* q = std::get_if<measure_item::Point>(&item)) points.push_back(element_ref::Point{q->value});
    else if (const auto* b = std::get_if<measure_item::Body>(&item); b && e && b->index < e->body_face_ranges.size())
      for (std::uint64_t f = e->body_face_ranges[b->index].first; f < e->body_face_ranges[b->index].second; ++f)
        picks.push_back(render::face_pick(static_cast<std::uint32_t>(f)));
  }
  app.viewport.selection.picks = std::move(picks);
  app.interaction->reference_picks = std::move(points);
  app.selected_feature.reset();
  app.commands.sketch_plane.reset();
}

}  // namespace

// From {A, B}, toggling B leaves {A}, while toggling a new C starts over with {C}. From {A}, B
// gives {A, B}.
void toggle_measure_item(std::vector<MeasureItem>& items, const MeasureItem& x) {
  if (auto found = std::find(items.begin(), items.end(), x); found != items.end()) items.erase(found);
  else if (items.size() == 1) items.push_back(x);
  else items = {x};
}

void toggle_measure_tool(AppState& app) {
  bool& open = app.commands.measure_mode;
  if (open) return close_measure_tool(app);
  open = true;
  InteractionState& s = *app.interaction;
  s.measure_overlay_shown = true;
  s.measure_window_placed = false;
  // Items, references and selection are emptied together: a pick left selected would be listed as
  // measured by current_measure_items.
  s.measure_items.clear();
  s.reference_picks.clear();
  app.viewport.selection.picks.clear();
  app.selected_feature.reset();
}

// The selection and the item list stay as they are; the list is emptied at the next opening. When
// the tool is already shut, the early return leaves the reference picks alone.
void close_measure_tool(AppState& app) {
  if (!app.commands.measure_mode) return;
  app.commands.measure_mode = false;
  app.interaction->reference_picks.clear();
}

void measure_click_pick(AppState& app, const std::vector<ModelPick>& previous_selection, const render::ScreenRect& rect,
                        std::array<float, 2> at, bool additive) {
  if (!app.commands.measure_mode) return;
  // Starting again from the earlier selection makes the click count once, whatever has changed the
  // selection since.
  app.viewport.selection.picks = previous_selection;
  render::select_pick(app.viewport.selection, render::pick_hover(app.viewport, rect, {at[0], at[1]}), additive);
}

// Both `previous_` arguments must be copies taken before the click, since write_back replaces the
// live vectors.
void measure_after_pick(AppState& app, const std::vector<ModelPick>& previous_selection,
                        const std::vector<ElementRef>& previous_references) {
  InteractionState& s = *app.interaction;
  const std::vector<ModelPick>& selection = app.viewport.selection.picks;
  const std::vector<ElementRef>& references = s.reference_picks;
  if (app.commands.measure_pick == MeasureFilter::Body) {
    std::optional<std::uint32_t> face;
    // A lone selected face counts even if it was selected before: a plain click on one face of a
    // measured body must still find that body to toggle it off.
    if (selection.size() == 1 && selection[0].kind == tessellate::kFacePick) {
      face = selection[0].index;
    } else {
      for (auto p = selection.rbegin(); p != selection.rend(); ++p)
        if (p->kind == tessellate::kFacePick && !has_pick(previous_selection, *p)) {
          face = p->index;
          break;
        }
    }
    if (face && app.evaluation) {
      const auto& ranges = app.evaluation->body_face_ranges;
      // Ranges exclude their end: with (0, 6) and (6, 10), face 6 belongs to body 1.
      for (std::size_t b = 0; b < ranges.size(); ++b)
        if (*face >= ranges[b].first && *face < ranges[b].second) {
          toggle_measure_item(s.measure_items, measure_item::Body{static_cast<std::uint32_t>(b)});
          break;
        }
    }
    // Runs even when no face was found, so a click on empty space puts the measured bodies' faces
    // back.
    write_back(app, s.measure_items);
    return;
  }
  std::optional<MeasureItem> candidate;
  // Points are tried before faces and edges. A lone one is taken even if it is old, so that
  // clicking it again can remove it.
  if (references.size() == 1 && std::holds_alternative<element_ref::Point>(references[0])) {
    candidate = measure_item::Point{std::get<element_ref::Point>(references[0]).value};
  } else {
    for (auto e = references.rbegin(); e != references.rend(); ++e) {
      const auto* point = std::get_if<element_ref::Point>(&*e);
      if (point && !std::any_of(previous_references.begin(), previous_references.end(),
                                [&](const ElementRef& old) { return element_ref_eq(old, *e); })) {
        candidate = measure_item::Point{point->value};
        break;
      }
    }
  }
  if (!candidate) {
    if (selection.size() == 1) {
      candidate = measure_item::Pick{selection[0]};
    } else {
      for (auto p = selection.rbegin(); p != selection.rend(); ++p)
        if (!has_pick(previous_selection, *p)) {
          candidate = measure_item::Pick{*p};
          break;
        }
    }
  }
  if (candidate) {
    const auto* pick = std::get_if<measure_item::Pick>(&*candidate);
    bool accepted = true;
    // A refused candidate leaves the kept items as they are, and write_back then takes the refused
    // pick out of the selection. Vertex accepts any point reference, sketch points included.
    switch (app.commands.measure_pick) {
      case MeasureFilter::Face: accepted = pick && pick->pick.kind == tessellate::kFacePick; break;
      case MeasureFilter::Edge: accepted = pick && pick->pick.kind == tessellate::kEdgePick; break;
      case MeasureFilter::Vertex: accepted = std::holds_alternative<measure_item::Point>(*candidate); break;
      default: break;
    }
    if (!accepted) candidate.reset();
  }
  // Items are checked against the state before the click because a plain click may have replaced
  // the selection: with A measured, clicking B keeps A and gives {A, B}. Body items match neither
  // test, so they go once another filter is active.
  std::vector<MeasureItem> kept;
  for (const MeasureItem& item : s.measure_items) {
    if (const auto* p = std::get_if<measure_item::Pick>(&item); p && has_pick(previous_selection, p->pick))
      kept.push_back(item);
    else if (const auto* q = std::get_if<measure_item::Point>(&item); q && has_point(previous_references, q->value))
      kept.push_back(item);
  }
  if (candidate) toggle_measure_item(kept, *candidate);
  s.measure_items = kept;
  write_back(app, kept);
}

// Under the Body filter the selected faces stand for bodies and must not be listed one by one.
// Otherwise the items still selected come first, in their order, then selected picks and points
// not yet listed, so the result can exceed two.
std::vector<MeasureItem> current_measure_items(const AppState& app) {
  const InteractionState& s = *app.interaction;
  if (app.commands.measure_pick == MeasureFilter::Body) return s.measure_items;
  const std::vector<ModelPick>& selection = app.viewport.selection.picks;
  std::vector<MeasureItem> out;
  for (const MeasureItem& item : s.measure_items)
    if (pick_in_selection(app, item)) out.push_back(item);
  for (const ModelPick& p : selection)
    if (!has_item(out, measure_item::Pick{p})) out.push_back(measure_item::Pick{p});
  for (const ElementRef& e : s.reference_picks)
    if (const auto* point = std::get_if<element_ref::Point>(&e); point && !has_item(out, measure_item::Point{point->value}))
      out.push_back(measure_item::Point{point->value});
  return out;
}

std::string measure_item_label(const AppState& app, const MeasureItem& item) {
  // Null without an evaluated model; an edge is then labelled as a plain one, as it is when its
  // index is past the table.
  const features::BodyTopology* t =
      app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
  if (const auto* p = std::get_if<measure_item::Pick>(&item)) {
    if (p->pick.kind == tessellate::kEdgePick) {
      const bool circle = t && p->pick.index < t->edges.size() && t->edges[p->pick.index].circle;
      return std::string(circle ? i18n::ui("Arete circulaire", "Circular edge") : i18n::ui("Arete", "Edge"));
    }
    std::string kind;
    if (t && p->pick.index < t->faces.size()) kind = surface_kind_name(features::surface_kind(t->faces[p->pick.index]));
    return "Face (" + kind + ")";
  }
  if (const auto* q = std::get_if<measure_item::Point>(&item)) {
    if (std::holds_alternative<doc::point_ref::Start>(q->value) || std::holds_alternative<doc::point_ref::End>(q->value))
      return std::string(i18n::ui("Sommet", "Vertex"));
    if (std::holds_alternative<doc::point_ref::SketchPoint>(q->value))
      return std::string(i18n::ui("Point d'esquisse", "Sketch point"));
    return "Point";
  }
  // Picks and points have returned above, so this get cannot throw; a new MeasureItem alternative
  // needs its own branch before it.
  const auto& body = std::get<measure_item::Body>(item);
  std::string label(i18n::ui("Corps", "Body"));
  if (app.evaluation && body.index < app.evaluation->bodies.size())
    label += " " + app.evaluation->bodies[body.index].name;
  return label;
}

}  // namespace vx::app
