/*
 * Measures the stored measures of the active part again on the current model and edits their list
 * on request. Stored references are first resolved to model picks and points, then measured, and
 * the report is cut down to the ticked keys. The finished views sit in a one-entry cache whose
 * text key is built from the inputs of the measurement. Pin and remove requests work on a copy of
 * the list and hand it to one common edit step, so the part is not changed in place.
 */
#include "app/interaction/pinned_measures.hpp"

#include <algorithm>

#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pick_helpers.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::app {
namespace {

// The pointer borrows from the current evaluation and must not be kept once that is replaced. Both
// the evaluation and its model may be absent.
const features::BodyTopology* evaluated_topology(const AppState& app) {
  return app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
}

const doc::Part* active_part_of(const AppState& app) {
  const std::size_t index = active_part(app);
  return index < app.document->parts.size() ? &app.document->parts[index] : nullptr;
}

bool contains(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

MeasurePoint array_of(features::Point3 p) { return {p.x, p.y, p.z}; }

// Starts with the variant index, so two kinds of target differ even when they carry the same
// numbers. If Component were alternative 2, the path 1, 4 would give "2.1.4"; a datum inside a
// component adds its feature after a colon.
std::string key_text(const PointTargetKey& key) {
  std::string out = std::to_string(key.index());
  auto path = [&](const std::vector<std::uint32_t>& p) {
    for (std::uint32_t c : p) out += "." + std::to_string(c);
  };
  if (const auto* d = std::get_if<point_target_key::Datum>(&key)) out += "." + std::to_string(d->feature.value);
  if (const auto* c = std::get_if<point_target_key::Component>(&key)) path(c->path);
  if (const auto* c = std::get_if<point_target_key::ComponentDatum>(&key)) {
    path(c->path);
    out += ":" + std::to_string(c->feature.value);
  }
  return out;
}

// The change goes through the journal as a whole new part, which is what makes it undoable. A
// refusal reaches the user only as the status text.
void edit_measures(AppState& app, std::vector<doc::SavedMeasure> measures, std::string_view label) {
  const doc::Part* part = active_part_of(app);
  if (!part) return;
  doc::Part after = *part;
  after.measures = std::move(measures);
  auto result = doc::edit_part(*app.journal, *app.document, after, label, false);
  if (!result) set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
}

}  // namespace

std::optional<ResolvedMeasureRefs> resolve_measure_refs(const AppState& app, const std::vector<doc::MeasureRef>& refs) {
  const features::BodyTopology* t = evaluated_topology(app);
  if (!t) return std::nullopt;
  ResolvedMeasureRefs out;
  for (const doc::MeasureRef& ref : refs) {
    if (const auto* face = std::get_if<doc::measure_ref::Face>(&ref)) {
      auto found = features::find_face(*t, face->value);
      // One lost reference gives up the whole measure, since measuring the remaining items would
      // show a value for something else under the same name.
      if (!found) return std::nullopt;
      out.picks.push_back(render::face_pick(static_cast<std::uint32_t>(*found)));
    } else if (const auto* edge = std::get_if<doc::measure_ref::Edge>(&ref)) {
      auto found = features::find_edge(*t, edge->value);
      if (!found) return std::nullopt;
      out.picks.push_back(render::edge_pick(static_cast<std::uint32_t>(*found)));
    } else {
      // Points carry their own reference and are not looked up here, so they cannot make the
      // resolution fail.
      out.points.push_back(element_ref::Point{std::get<doc::measure_ref::Point>(ref).value});
    }
  }
  return out;
}

std::vector<std::string> saved_measure_keys(const doc::SavedMeasure& measure) {
  if (measure.values.empty()) return {"Distance mini", "Distance"};
  return measure.values;
}

PinnedMeasureView evaluate_saved_measure(const AppState& app, const doc::SavedMeasure& measure) {
  PinnedMeasureView view;
  view.name = measure.name;
  auto refs = resolve_measure_refs(app, measure.items);
  // A measure that cannot be resolved still returns a view with its name and no rows, so the list
  // keeps one view per stored measure.
  if (!refs) return view;
  MeasureInputs inputs{refs->picks, refs->points, point_target_key::Origin{}, app.results_applied,
                       app.interaction->measure_decimals};
  auto report = measure_report(app, inputs);
  if (!report) return view;
  const std::vector<std::string> keys = saved_measure_keys(measure);
  // Rows and keys run in parallel by index, and the loop stops at the shorter of the two. The rows
  // keep the order of the report, not the order in which the keys were ticked.
  for (std::size_t i = 0; i < report->rows.size() && i < report->keys.size(); ++i)
    if (contains(keys, report->keys[i])) view.rows.push_back(report->rows[i]);
  // The line is drawn only when a distance is ticked and the report really has it; other ticked
  // values leave it out.
  for (const std::string& k : keys) {
    if ((k == "Distance" || k == "Distance mini") && contains(report->keys, k)) {
      view.line = report->line;
      break;
    }
  }
  // The label is placed by the line even when the line itself is not shown. Ends (0,0,0) and
  // (10,4,0) put it at (5,2,0).
  if (report->line) {
    const MeasureLine& l = *report->line;
    view.anchor = MeasurePoint{(l.a[0] + l.b[0]) / 2, (l.a[1] + l.b[1]) / 2, (l.a[2] + l.b[2]) / 2};
  } else if (!report->centers.empty() && !refs->picks.empty() && refs->picks.front().kind == tessellate::kEdgePick &&
             contains(keys, "Centre")) {
    // A circle's kept centre is labelled at the centre, where the live measure tags the same point, not
    // at the edge's middle as a second label of it elsewhere.
    view.anchor = report->centers.front().world;
  } else if (!refs->picks.empty()) {
    // The topology cannot be null here, because the references above were resolved against it.
    const features::BodyTopology& t = *evaluated_topology(app);
    const tessellate::ModelPick p = refs->picks.front();
    // With neither a line nor a kept centre, the first pick places the label: the middle of an
    // edge or the centroid of a face. A measure of points alone gets no anchor from this branch.
    if (p.kind == tessellate::kEdgePick && p.index < t.edges.size()) view.anchor = array_of(t.edges[p.index].mid_point);
    else if (p.kind == tessellate::kFacePick && p.index < t.faces.size()) view.anchor = array_of(t.faces[p.index].centroid);
  }
  return view;
}

std::vector<PinnedMeasureView> pinned_measure_views(AppState& app) {
  const doc::Part* part = active_part_of(app);
  if (!part || part->measures.empty()) return {};
  auto& cache = app.interaction->pinned_cache;
  // Each input that can change the views has to be part of this key, or old values stay on screen.
  // The measures enter as their text form, so a new name or tick also counts as a change.
  const std::string key = std::to_string(app.results_applied) + "/" + std::to_string(app.interaction->measure_decimals) +
                          "/" + key_text(app.interaction->point_pick) + "/" +
                          std::to_string(active_part(app)) + "/" + record::text_form(part->measures);
  // This test comes before the one for running jobs, so a matching result is served even during a
  // rebuild.
  if (cache && cache->first == key) return cache->second;
  // While jobs run the last views are kept even though their key no longer matches, so the labels
  // do not vanish during a rebuild. With nothing cached the list is empty.
  if (model_jobs_running(app)) return cache ? cache->second : std::vector<PinnedMeasureView>{};
  std::vector<PinnedMeasureView> views;
  for (const doc::SavedMeasure& m : part->measures) views.push_back(evaluate_saved_measure(app, m));
  cache.emplace(key, views);
  return views;
}

std::optional<std::size_t> matching_saved_measure(const AppState& app) {
  const std::vector<MeasureItem> items = current_measure_items(app);
  const doc::Part* part = active_part_of(app);
  if (items.empty() || !part) return std::nullopt;
  for (std::size_t i = 0; i < part->measures.size(); ++i) {
    auto refs = resolve_measure_refs(app, part->measures[i].items);
    // Stored measures that no longer resolve cannot match. Equal counts are needed because the
    // tests below only look for the stored items among the current ones; a measure of one face
    // would otherwise match a selection of that face and an edge.
    if (!refs || refs->picks.size() + refs->points.size() != items.size()) continue;
    // The order of picking does not matter: a face then an edge matches a measure stored as an
    // edge then a face.
    const bool picks = std::all_of(refs->picks.begin(), refs->picks.end(), [&](tessellate::ModelPick p) {
      return std::find(items.begin(), items.end(), MeasureItem{measure_item::Pick{p}}) != items.end();
    });
    const bool points = std::all_of(refs->points.begin(), refs->points.end(), [&](const ElementRef& e) {
      return std::find(items.begin(), items.end(), MeasureItem{measure_item::Point{std::get<element_ref::Point>(e).value}}) !=
             items.end();
    });
    if (picks && points) return i;
  }
  return std::nullopt;
}

std::optional<doc::MeasureRef> measure_ref_of(const features::BodyTopology& t, const MeasureItem& item) {
  if (const auto* p = std::get_if<measure_item::Pick>(&item)) {
    std::optional<NamedReference> named = named_reference_of_pick(t, ViewPick{p->pick});
    if (!named) return std::nullopt;
    if (auto* face = std::get_if<doc::FaceRef>(&*named)) return doc::measure_ref::Face{std::move(*face)};
    if (auto* edge = std::get_if<doc::EdgeRef>(&*named)) return doc::measure_ref::Edge{std::move(*edge)};
    return std::nullopt;
  }
  if (const auto* q = std::get_if<measure_item::Point>(&item)) return doc::measure_ref::Point{q->value};
  return std::nullopt;
}

// Toggles one key. Without a matching measure it creates one; otherwise it changes the keys of the
// match, and the references gathered first go unused.
void apply_pin_request(AppState& app, std::string_view key) {
  const features::BodyTopology* t = evaluated_topology(app);
  const doc::Part* part = active_part_of(app);
  if (!t || !part) return;
  std::vector<doc::MeasureRef> refs;
  // Items without a lasting reference, such as bodies, are left out; if nothing remains there is
  // nothing to pin.
  for (const MeasureItem& item : current_measure_items(app))
    if (auto ref = measure_ref_of(*t, item)) refs.push_back(std::move(*ref));
  if (refs.empty()) return;
  std::vector<doc::SavedMeasure> measures = part->measures;
  // The index is taken from the part's own list and used on the copy, which holds the same
  // measures in the same order.
  const auto match = matching_saved_measure(app);
  if (!match) {
    std::string name;
    // Takes the lowest free number: with "Mesure1" and "Mesure3" present the new one is "Mesure2".
    for (std::size_t n = 1;; ++n) {
      name = "Mesure" + std::to_string(n);
      if (std::none_of(measures.begin(), measures.end(), [&](const doc::SavedMeasure& m) { return m.name == name; }))
        break;
    }
    measures.push_back({std::move(name), std::move(refs), {std::string(key)}});
    edit_measures(app, std::move(measures), i18n::ui("Epingler la cote", "Pin dimension"));
    return;
  }
  doc::SavedMeasure& m = measures[*match];
  std::vector<std::string> keys = saved_measure_keys(m);
  // An empty list stands for both distances, so it is written out before the toggle, without the
  // keys the current report lacks. If the report has only "Distance", unticking it empties the
  // list and removes the measure, instead of leaving a tick on "Distance mini" that has no row.
  if (m.values.empty()) {
    const MeasureReport* report = measure_selection(app);
    std::erase_if(keys, [&](const std::string& k) { return !report || !contains(report->keys, k); });
  }
  std::string_view label;
  if (auto found = std::find(keys.begin(), keys.end(), key); found != keys.end()) {
    keys.erase(found);
    label = i18n::ui("Retirer une cote", "Remove a dimension");
  } else {
    keys.emplace_back(key);
    label = i18n::ui("Epingler la cote", "Pin dimension");
  }
  // An empty key list must not be stored, because it would be read back as the two default
  // distances and the removed ticks would return.
  if (keys.empty()) {
    measures.erase(measures.begin() + static_cast<std::ptrdiff_t>(*match));
    label = i18n::ui("Retirer la mesure", "Remove measure");
  } else {
    m.values = std::move(keys);
  }
  edit_measures(app, std::move(measures), label);
}

void apply_remove_request(AppState& app, std::size_t index) {
  const doc::Part* part = active_part_of(app);
  // The index refers to the active part's list at the time of the call, so it is checked against
  // that list before the copy is cut.
  if (!part || index >= part->measures.size()) return;
  std::vector<doc::SavedMeasure> measures = part->measures;
  measures.erase(measures.begin() + static_cast<std::ptrdiff_t>(index));
  edit_measures(app, std::move(measures), i18n::ui("Retirer la mesure", "Remove measure"));
}

}  // namespace vx::app
