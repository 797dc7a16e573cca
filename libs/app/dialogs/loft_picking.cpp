/*
 * Turns clicks and model picks into edits of a loft's three lists: profiles, rails and centerline.
 * The entry points are `loft_section_click` for sketch curves, `feed_loft_model_picks` for faces
 * and edges, and `feed_loft_sketch` for a whole sketch. Each changes a copy of the loft through
 * `loft_lists`, according to the panel's target, and commits the copy at the end. A picked sketch
 * that stands after the loft is first moved before it where the move is accepted. The panel state
 * and the profile notes live in the dialog's caches, and the row functions turn the lists into
 * text.
 */
#include "app/dialogs/loft_picking.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "app/base/name_lists.hpp"
#include "app/base/status.hpp"
#include "app/dialogs/dialog_caches.hpp"
#include "app/dialogs/dialog_geometry.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/loft_pick.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/body_rules.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using Names = std::vector<std::string>;
using Ends = std::vector<std::pair<features::Point3, features::Point3>>;

// The distance within which two curve or edge ends count as the same point, shared by the joining
// and closing tests here so that they agree.
constexpr double kJoin = 1e-4;

// The three lists of a solid or a surface loft, pointing into its record.
struct LoftLists {
  // These pointers stay good only while the record they were taken from lives and keeps its
  // alternative; callers point them into a local copy of the loft.
  std::vector<doc::LoftSection>* sections = nullptr;
  std::vector<doc::PathRef>* rails = nullptr;
  std::optional<doc::PathRef>* centerline = nullptr;
  // True asks for closed profiles; for a surface loft open ones are taken.
  bool solid = false;
};
// A surface feature qualifies only when its operation is itself a loft; other kinds give none, and
// the callers then leave the feature alone.
std::optional<LoftLists> loft_lists(doc::FeatureKind& kind) {
  if (auto* l = std::get_if<fk::Loft>(&kind)) return LoftLists{&l->value.sections, &l->value.rails, &l->value.centerline, true};
  if (auto* s = std::get_if<fk::Surface>(&kind))
    if (auto* l = std::get_if<doc::surface_op::Loft>(&s->value))
      return LoftLists{&l->sections, &l->rails, &l->centerline, false};
  return std::nullopt;
}

// Every picked name chosen already: they all go; else the missing ones are appended in order.
void toggle_names(Names& list, const Names& picked) {
  // From {a, b}, picking {b, c} gives {a, b, c} because c was missing; picking {b, c} again finds
  // both and leaves {a}.
  if (std::ranges::all_of(picked, [&](const std::string& n) { return name_in_list(n, list); })) {
    std::erase_if(list, [&](const std::string& n) { return name_in_list(n, picked); });
    return;
  }
  for (const std::string& n : picked)
    if (!name_in_list(n, list)) list.push_back(n);
}

// The order does not matter. Comparing sizes and then looking one way is enough as long as neither
// list repeats a name.
bool same_names(const Names& a, const Names& b) {
  return a.size() == b.size() && std::ranges::all_of(b, [&](const std::string& n) { return name_in_list(n, a); });
}

struct Pick {
  doc::FeatureId sketch{};
  Names names;
  bool from_profile = false;  // the outer contour of a closed profile clicked inside
};

// Whether the pick changes the entry in progress rather than an entry of its own.
bool continues_current(const AppState& app, const Names& current, const Pick& pick, bool whole, LoftClick click) {
  // The order of the tests sets the priority: a whole chain, a profile clicked inside or a new
  // contour stands on its own even when `extend` is set too.
  if (whole || pick.from_profile || click.new_contour) return false;
  if (click.extend) return true;
  // A curve already in the entry continues it, which is how a second click on that curve takes it
  // out again.
  if (std::ranges::any_of(pick.names, [&](const std::string& n) { return name_in_list(n, current); })) return true;
  // Otherwise the pick must touch the entry: one of its curve ends has to lie within kJoin of an
  // end already there.
  const std::vector<CurveEnds> ends = sketch_curve_ends(app, pick.sketch);
  std::vector<features::Point3> current_ends, picked_ends;
  for (const CurveEnds& e : ends) {
    if (name_in_list(e.key, current)) current_ends.insert(current_ends.end(), {e.first, e.last});
    if (name_in_list(e.key, pick.names)) picked_ends.insert(picked_ends.end(), {e.first, e.last});
  }
  for (const features::Point3& a : picked_ends)
    for (const features::Point3& b : current_ends)
      if (features::distance(a, b) <= kJoin) return true;
  return false;
}

// The loft and every feature built on it, which a click may not take from.
std::set<std::uint32_t> built_on(const doc::Part& part, doc::FeatureId loft) {
  // One pass in list order is enough, since a feature found early is in the set before later ones
  // are tested: with loft 4, feature 5 using 4 and feature 6 using 5, the result is {4, 5, 6}.
  std::set<std::uint32_t> out{loft.value};
  bool after = false;
  for (const doc::Feature& f : part.features) {
    if (f.id == loft) {
      after = true;
      continue;
    }
    if (!after) continue;
    for (const doc::FeatureId used : doc::referenced_feature_ids(f))
      if (out.contains(used.value)) {
        out.insert(f.id.value);
        break;
      }
  }
  return out;
}

std::optional<std::size_t> index_of(const doc::Part& part, doc::FeatureId id) {
  for (std::size_t i = 0; i < part.features.size(); ++i)
    if (part.features[i].id == id) return i;
  return std::nullopt;
}

// The sketch path of a rail or centerline on the sketch.
doc::path_ref::Sketch* on_sketch(doc::PathRef& path, doc::FeatureId sketch) {
  auto* s = std::get_if<doc::path_ref::Sketch>(&path);
  return s && s->sketch == sketch ? s : nullptr;
}

// Profiles and rails: the last entry on the picked sketch extended, shrunk or replaced, else an entry of
// the same names removed, else a new one appended.
template <class Entry, class NamesOf>
void edit_list(const AppState& app, std::vector<Entry>& list, const Pick& pick, bool whole, LoftClick click,
               NamesOf names_of, Entry fresh) {
  // Only the last entry can be the one in progress. `names_of` gives null for an entry of another
  // sort or on another sketch, and such an entry is neither extended nor matched below.
  Names* last = list.empty() ? nullptr : names_of(list.back());
  // Widens an entry in place instead of adding a second one: a last entry {a} with a double click
  // that picks {a, b, c} becomes {a, b, c}.
  if (last && click.double_click &&
      std::ranges::all_of(*last, [&](const std::string& n) { return name_in_list(n, pick.names); })) {
    *last = pick.names;
    return;
  }
  if (last && continues_current(app, *last, pick, whole, click)) {
    toggle_names(*last, pick.names);
    // An entry whose last name was taken out goes too, so no row without curves is left behind.
    if (last->empty()) list.pop_back();
    return;
  }
  // Here any entry on the sketch may match, not just the last; the function returns right after
  // the erase, which makes the iterator invalid.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (Names* n = names_of(*it); n && same_names(*n, pick.names)) {
      list.erase(it);
      return;
    }
  list.push_back(std::move(fresh));
}

std::string sketch_label(doc::FeatureId id, const std::vector<FeatureChoice>& sketches) {
  for (const FeatureChoice& s : sketches)
    if (s.id == id) return s.name;
  // A sketch missing from the choices still gets a label, made from its id.
  return doc::feature_id_text(id);
}

std::string joined(const Names& keys) {
  std::string out;
  for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

// Why a solid loft's section will not make a profile, asked as the loft's build asks it: a 2D sketch
// or model edges. A 3D sketch and chosen curves are lofted through their points, with no profile to
// check; the edges are those of the model shown, where they were picked.
std::optional<std::string> profile_note(const AppState& app, const doc::LoftSection& section) {
  const features::PartEvaluation* evaluation = app.evaluation.get();
  const doc::Part* part = active_part_record(app);
  // Nothing can be checked without an evaluated part, and no note is given rather than an error.
  if (!evaluation || !part) return std::nullopt;
  if (const auto* s = std::get_if<doc::loft_section::Sketch>(&section)) {
    const doc::Feature* f = doc::find_feature(*part, s->value);
    // Leaves out a section on a 3D sketch, which is not a `Sketch` feature. An id that finds no
    // feature goes on to the check.
    if (f && !std::holds_alternative<fk::Sketch>(f->kind)) return std::nullopt;
  } else if (!std::holds_alternative<doc::loft_section::Edges>(section)) {
    return std::nullopt;
  }
  const features::ReferenceContext context{&evaluation->construction, topology_of(app), part,
                                           &evaluation->sketch_frames, &evaluation->sketches3d};
  auto checked = features::check_section_profile(context, context.topology, section);
  if (checked) return std::nullopt;
  return std::move(checked.error().text);
}

// The notes of the sections, asked again only when the sections, the document, the model or the
// language changed: a sketch's regions are too dear to find every frame.
std::vector<std::optional<std::string>> profile_notes(const AppState& app, const std::vector<doc::LoftSection>& sections) {
  // Kept with the dialog, so it can be refreshed although `app` is const here.
  std::optional<SectionNotesCache>& cache = dialog_caches(*app.dialog).section_notes;
  const std::uint64_t revision = app.journal->revision;
  const std::size_t part = active_part(app);
  const bool english = i18n::ui_english();
  // `expired` is asked before the comparison because an expired pointer locks to null, which would
  // equal an `app.evaluation` that is null and pass old notes for current ones.
  if (cache && cache->revision == revision && cache->part == part && cache->english == english &&
      !cache->evaluation.expired() && cache->evaluation.lock() == app.evaluation && cache->sections == sections)
    return cache->notes;
  // Keeps a copy of the sections as part of the key, so any edit to them is noticed by comparing
  // values on the next call.
  SectionNotesCache fresh{revision, app.evaluation, part, english, sections, {}};
  for (const doc::LoftSection& section : sections) fresh.notes.push_back(profile_note(app, section));
  cache = std::move(fresh);
  return cache->notes;
}

}  // namespace

std::vector<LoftRow> section_row_labels(const AppState& app, const std::vector<doc::LoftSection>& sections,
                                        const std::vector<FeatureChoice>& sketches, bool solid) {
  std::vector<LoftRow> out;
  // A surface loft has no profile checks but still gets one empty note per section, so that
  // `notes[k]` below stays in range.
  const std::vector<std::optional<std::string>> notes =
      solid ? profile_notes(app, sections) : std::vector<std::optional<std::string>>(sections.size());
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const doc::LoftSection& section = sections[k];
    LoftRow row;
    if (const auto* s = std::get_if<doc::loft_section::Sketch>(&section)) row.label = sketch_label(s->value, sketches);
    if (const auto* e = std::get_if<doc::loft_section::Edges>(&section))
      row.label = std::to_string(e->value.size()) + std::string(i18n::ui(" arete(s)", " edge(s)"));
    if (const auto* c = std::get_if<doc::loft_section::Curves>(&section))
      row.label = sketch_label(c->sketch, sketches) + " : " + joined(c->curves);
    // An open contour is reported by that one word in place of the longer note; closed and
    // undetermined sections show the note, if any.
    if (solid && profile_closed_state(app, section) == ClosedState::Open) row.detail = std::string(i18n::ui("ouvert", "open"));
    else row.detail = notes[k];
    out.push_back(std::move(row));
  }
  return out;
}

std::string path_row_label(const doc::PathRef& path, const std::vector<FeatureChoice>& sketches) {
  const auto* s = std::get_if<doc::path_ref::Sketch>(&path);
  if (!s) return std::string(i18n::ui("arete", "edge"));
  // A sketch path without named curves shows the sketch's name alone, with no separator after it.
  return sketch_label(s->sketch, sketches) + (s->curves.empty() ? "" : " : " + joined(s->curves));
}

LoftPanelState& loft_panel(const AppState& app) { return dialog_caches(*app.dialog).loft; }

// Everything returns to its default except the chain setting, which is carried over the reset.
void reset_loft_panel(LoftPanelState& state) {
  const bool chain = state.chain;
  state = LoftPanelState{};
  state.chain = chain;
}

// Closed means that each end has exactly one partner. Three segments round a triangle give 6 ends
// with one partner each; a gap leaves an end with 0 and a branch gives one 2, and both count as
// open. A single curve that returns to its start passes, its two ends being partners, and so do
// several separate loops together.
bool is_closed_chain(const Ends& ends) {
  if (ends.empty()) return false;
  std::vector<features::Point3> points;
  for (const auto& [a, b] : ends) points.insert(points.end(), {a, b});
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::size_t near = 0;
    for (std::size_t j = 0; j < points.size(); ++j)
      if (j != i && features::distance(points[i], points[j]) <= kJoin) ++near;
    if (near != 1) return false;
  }
  return true;
}

ClosedState profile_closed_state(const AppState& app, const doc::LoftSection& section) {
  Ends ends;
  // A whole sketch is not judged from curve ends here; callers treat undetermined differently from
  // open, and neither warn about it nor refuse it.
  if (std::holds_alternative<doc::loft_section::Sketch>(section)) return ClosedState::Undetermined;
  if (const auto* edges = std::get_if<doc::loft_section::Edges>(&section)) {
    const features::BodyTopology* topology = topology_of(app);
    if (!topology) return ClosedState::Undetermined;
    // A reference that no longer finds its edge adds no ends, so the gap it leaves normally reads
    // as open; when none is found the empty list is open as well.
    for (const doc::EdgeRef& ref : edges->value)
      if (const auto i = features::find_edge(*topology, ref); i && !topology->edges[*i].points.empty())
        ends.emplace_back(topology->edges[*i].points.front(), topology->edges[*i].points.back());
  } else if (const auto* curves = std::get_if<doc::loft_section::Curves>(&section)) {
    for (const CurveEnds& e : sketch_curve_ends(app, curves->sketch))
      if (name_in_list(e.key, curves->curves)) ends.emplace_back(e.first, e.last);
  }
  return is_closed_chain(ends) ? ClosedState::Closed : ClosedState::Open;
}

// True means the click was used, even if it only raised a warning; false means that it hit nothing
// usable or that no loft is being edited, and nothing has changed.
bool loft_section_click(AppState& app, const render::ScreenRect& rect, float x, float y, LoftClick click) {
  if (std::isnan(x) || std::isnan(y) || !app.dialog->feature || !feature_dialog_active(app) || !app.evaluation)
    return false;
  const std::size_t part_index = active_part(app);
  if (part_index >= app.document->parts.size()) return false;
  const doc::Part& part = app.document->parts[part_index];
  const doc::FeatureId loft_id = *app.dialog->feature;
  const doc::Feature* loft = doc::find_feature(part, loft_id);
  if (!loft) return false;
  // All changes go into this copy, and `lists` points into it, so a return before the commit
  // leaves the stored loft as it was.
  doc::Feature edited = *loft;
  std::optional<LoftLists> lists = loft_lists(edited.kind);
  if (!lists) return false;
  LoftPanelState& panel = loft_panel(app);
  // A double click takes the whole chain for that one click, whatever the panel's setting.
  const bool whole = panel.chain || click.double_click;

  // Sketches before or after the loft, shown or already used, but nothing built on the loft.
  const std::set<std::uint32_t> excluded = built_on(part, loft_id);
  // Sketches whose profiles the loft already uses stay clickable when hidden, so that their curves
  // can still be taken out.
  std::set<std::uint32_t> used;
  for (const doc::LoftSection& s : *lists->sections) {
    if (const auto* sk = std::get_if<doc::loft_section::Sketch>(&s)) used.insert(sk->value.value);
    if (const auto* c = std::get_if<doc::loft_section::Curves>(&s)) used.insert(c->sketch.value);
  }
  std::vector<doc::FeatureId> candidates;
  for (const doc::Feature& f : part.features) {
    // Using a sketch that itself depends on the loft would make the loft depend on its own result.
    if (excluded.contains(f.id.value) || f.suppressed) continue;
    if (!std::holds_alternative<fk::Sketch>(f.kind) && !std::holds_alternative<fk::Sketch3d>(f.kind)) continue;
    if (used.contains(f.id.value) || feature_visible(*app.tree_view, part_index, part, f.id)) candidates.push_back(f.id);
  }

  std::optional<Pick> pick;
  // A curve under the pointer comes first. The area inside a closed profile is tried only when no
  // curve was hit, and only while profiles are being picked, since a rail or centerline needs
  // curves.
  if (auto hit = pick_sketch_curves(app, candidates, rect, x, y, whole)) pick = Pick{hit->sketch, std::move(hit->keys), false};
  if (!pick && panel.target == LoftPickTarget::Profiles)
    if (const auto inside = nearest_closed_profile(app, candidates, rect, x, y)) {
      Pick outer{inside->sketch, {}, true};
      for (const features::NamedCurve& c : inside->hit.region.outer)
        if (!name_in_list(c.name, outer.names)) outer.names.push_back(c.name);
      pick = std::move(outer);
    }
  if (!pick) return false;

  // Checked before any feature moves or any list changes. A single segment is let through although
  // it is open, because a contour may be built up one click at a time.
  if (lists->solid && panel.target == LoftPickTarget::Profiles && !pick->from_profile && whole &&
      profile_closed_state(app, doc::loft_section::Curves{pick->sketch, pick->names}) == ClosedState::Open) {
    set_status(app.status,
               i18n::ui("Contour ouvert : un lissage de volume demande des contours fermes",
                        "Open contour: a solid loft needs closed profiles"),
               StatusKind::Warn);
    return true;
  }

  // The sketch must come before the loft: moved to the loft's place, or else the loft after it.
  const std::optional<std::size_t> sketch_at = index_of(part, pick->sketch), loft_at = index_of(part, loft_id);
  // Both positions were read before the first attempt, and the second runs only when that one was
  // refused. The move can reorder the features, so nothing after this reads `part`; the edit goes
  // on from the copy.
  if (sketch_at && loft_at && *sketch_at > *loft_at && !move_feature(app, pick->sketch, *loft_at))
    (void)move_feature(app, loft_id, *sketch_at);

  switch (panel.target) {
    case LoftPickTarget::Profiles:
      // Only sections made of chosen curves on this sketch can be extended or removed here; a
      // whole-sketch section gives null and is left in place.
      edit_list(app, *lists->sections, *pick, whole, click,
                [&](doc::LoftSection& s) -> Names* {
                  auto* c = std::get_if<doc::loft_section::Curves>(&s);
                  return c && c->sketch == pick->sketch ? &c->curves : nullptr;
                },
                doc::LoftSection{doc::loft_section::Curves{pick->sketch, pick->names}});
      break;
    case LoftPickTarget::Rails:
      edit_list(app, *lists->rails, *pick, whole, click,
                [&](doc::PathRef& r) -> Names* {
                  auto* s = on_sketch(r, pick->sketch);
                  return s ? &s->curves : nullptr;
                },
                doc::PathRef{doc::path_ref::Sketch{pick->sketch, pick->names}});
      break;
    case LoftPickTarget::Centerline: {
      // There is one centerline at most: the pick extends or shrinks the present one, clears it
      // when it names the same curves, and otherwise replaces it, even one on another sketch.
      std::optional<doc::PathRef>& line = *lists->centerline;
      doc::path_ref::Sketch* current = line ? on_sketch(*line, pick->sketch) : nullptr;
      if (current && continues_current(app, current->curves, *pick, whole, click)) {
        toggle_names(current->curves, pick->names);
        if (current->curves.empty()) line.reset();
      } else if (current && same_names(current->curves, pick->names)) {
        line.reset();
      } else {
        line = doc::path_ref::Sketch{pick->sketch, pick->names};
      }
      break;
    }
  }
  // Rows may have been added or removed, so an index kept from before could point at a different
  // row.
  panel.focus = LoftListFocus::None;
  panel.row = 0;
  commit_feature_edit(app, edited, false);
  return true;
}

std::vector<std::size_t> face_edge_indices(const features::BodyTopology& topology, std::size_t face) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < topology.edges.size(); ++i) {
    const features::TopologyEdge& e = topology.edges[i];
    // An edge needs two points to have a direction and separate ends; this also makes the
    // polylines non-empty for `ends_meet`.
    if (e.points.size() >= 2 && (e.face_a == face || e.face_b == face)) out.push_back(i);
  }
  return out;
}

std::vector<std::size_t> edges_touching_point(std::span<const features::TopologyEdge> edges, std::size_t begin,
                                              std::size_t end, std::size_t left_out, const features::Point3& point) {
  std::vector<std::size_t> out;
  // Looks at [begin, end), cut to the number of edges. An edge is listed once even when both its
  // ends lie at the point.
  for (std::size_t i = begin; i < std::min(end, edges.size()); ++i) {
    const features::TopologyEdge& e = edges[i];
    if (i == left_out || e.points.empty()) continue;
    if (features::distance(e.points.front(), point) <= kJoin || features::distance(e.points.back(), point) <= kJoin)
      out.push_back(i);
  }
  return out;
}

namespace {

// Both polylines must hold at least one point, as taking the ends of an empty one is undefined;
// `face_outer_contour` passes only edges with two or more.
bool ends_meet(const features::TopologyEdge& a, const features::TopologyEdge& b) {
  for (const features::Point3& p : {a.points.front(), a.points.back()})
    for (const features::Point3& q : {b.points.front(), b.points.back()})
      if (features::distance(p, q) <= kJoin) return true;
  return false;
}

// The unit direction leaving `edge` at its end `at`: toward its second point from its first, or toward
// its last but one from its last; none when the polyline is too short or the direction not finite.
std::optional<features::Point3> leaving(const features::TopologyEdge& edge, const features::Point3& at) {
  if (edge.points.size() < 2) return std::nullopt;
  // On a closed edge both ends lie at `at`, and the direction is then taken from the first.
  const bool first = features::distance(at, edge.points.front()) <= kJoin;
  const features::Point3& from = first ? edge.points.front() : edge.points.back();
  const features::Point3& to = first ? edge.points[1] : edge.points[edge.points.size() - 2];
  const features::Point3 d{to.x - from.x, to.y - from.y, to.z - from.z};
  const double length = features::length(d);
  // Two equal points give length 0 and would divide by zero; the negated test refuses a NaN length
  // too.
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return features::Point3{d.x / length, d.y / length, d.z / length};
}

}  // namespace

std::vector<std::size_t> face_outer_contour(const features::BodyTopology& topology, std::size_t face) {
  const std::vector<std::size_t> edges = face_edge_indices(topology, face);
  // Chains hold positions in `edges`; each edge's polyline is the item at its position.
  std::vector<std::size_t> left(edges.size());
  for (std::size_t k = 0; k < left.size(); ++k) left[k] = k;
  std::vector<std::vector<std::size_t>> chains;
  // Groups the face's edges into connected chains: each starts from one unused edge and takes in
  // whatever meets a member, until nothing more does. A face with a hole gives one chain per
  // boundary when these do not touch.
  while (!left.empty()) {
    std::vector<std::size_t> chain{left.back()};
    left.pop_back();
    // The chain grows while it is walked, so it is read by index; an iterator could be invalidated
    // by `push_back`. The reference `member` is into the topology and stays good.
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const features::TopologyEdge& member = topology.edges[edges[chain[k]]];
      for (auto it = left.begin(); it != left.end();) {
        if (ends_meet(member, topology.edges[edges[*it]])) {
          chain.push_back(*it);
          it = left.erase(it);
        } else {
          ++it;
        }
      }
    }
    chains.push_back(std::move(chain));
  }
  // Must stay before the choice of the largest group, whose result is dereferenced without a test.
  if (chains.empty()) return {};
  std::vector<std::vector<doc::Vec3>> items;
  items.reserve(edges.size());
  for (const std::size_t e : edges) {
    std::vector<doc::Vec3>& points = items.emplace_back();
    for (const features::Point3& p : topology.edges[e].points) points.push_back({p.x, p.y, p.z});
  }
  const std::size_t kept = *features::largest_loft_group(items, chains);
  std::vector<std::size_t> contour;
  contour.reserve(chains[kept].size());
  // Turns positions back into topology indices: with edges {7, 9, 12, 15}, a chain {3, 0} becomes
  // {15, 7}.
  for (const std::size_t k : chains[kept]) contour.push_back(edges[k]);
  return contour;
}

std::vector<std::size_t> edge_chain(const features::BodyTopology& topology, std::size_t edge) {
  if (edge >= topology.edges.size()) return {};
  std::vector<std::size_t> chain{edge};
  const auto in_chain = [&](std::size_t i) { return std::ranges::find(chain, i) != chain.end(); };
  std::vector<std::vector<features::Point3>> segments;
  segments.reserve(topology.edges.size());
  // One polyline per topology edge, empty or not, so that a topology index is also the index of
  // its segment in the call below.
  for (const features::TopologyEdge& e : topology.edges) segments.push_back(e.points.to_vector());
  // Grows the chain from both ends of each member, edges added on the way included, so the result
  // is in the order of discovery and not in order along the contour.
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const features::TopologyEdge& member = topology.edges[chain[k]];
    if (member.points.empty()) continue;
    // An edge with one face is a free border. It is followed along other edges without a second
    // face, whatever the angle, while an edge between two faces is followed only where the
    // direction carries on.
    const bool boundary = member.face_a.has_value() && !member.face_b.has_value();
    for (const features::Point3 end : {member.points.front(), member.points.back()}) {
      std::vector<std::size_t> meeting = edges_touching_point(topology.edges, 0, topology.edges.size(), chain[k], end);
      // Degenerate edges are dropped first, so that they do not count as a second way on and stop
      // the chain.
      std::erase_if(meeting, [&](std::size_t i) { return topology.edges[i].degenerate; });
      std::vector<std::size_t> next;
      if (boundary) {
        for (const std::size_t i : meeting)
          if (!topology.edges[i].face_b) next.push_back(i);
      } else {
        std::vector<std::uint64_t> candidates(meeting.begin(), meeting.end());
        for (const std::uint64_t i : tangent_continuations(std::move(candidates), segments, leaving(member, end), end))
          next.push_back(static_cast<std::size_t>(i));
      }
      // Goes on only when there is a single way; at a fork the chain stops. The membership test
      // ends the walk round a closed contour: with edges 0 to 3 in a loop, 0 brings in 1 and 3,
      // one of these brings in 2, and nothing new follows.
      if (next.size() == 1 && !in_chain(next.front())) chain.push_back(next.front());
    }
  }
  return chain;
}

namespace {

std::vector<doc::EdgeRef> edge_refs(const features::BodyTopology& topology, const std::vector<std::size_t>& edges) {
  std::vector<doc::EdgeRef> out;
  // An edge for which no reference can be made is left out, and edges giving equal references are
  // listed once.
  for (const std::size_t i : edges)
    if (auto ref = features::edge_ref_of(topology, i); ref && std::ranges::find(out, *ref) == out.end())
      out.push_back(std::move(*ref));
  return out;
}

bool same_edges(const std::vector<doc::EdgeRef>& a, const std::vector<doc::EdgeRef>& b) {
  return a.size() == b.size() &&
         std::ranges::all_of(b, [&](const doc::EdgeRef& e) { return std::ranges::find(a, e) != a.end(); });
}

// Only the last section can be the contour in progress; null when there is none or when it is not
// made of edges.
std::vector<doc::EdgeRef>* edges_of(std::vector<doc::LoftSection>& sections) {
  if (sections.empty()) return nullptr;
  auto* e = std::get_if<doc::loft_section::Edges>(&sections.back());
  return e ? &e->value : nullptr;
}

// Loose segments, one at a time: the one continuing (or already in) the last contour first, each taken
// out of the last contour when already there, else added to it when it touches it, else a contour of
// its own.
void add_loose_segments(const features::BodyTopology& topology, std::vector<doc::LoftSection>& sections,
                        std::vector<doc::EdgeRef> loose) {
  const auto touches = [&](const std::vector<doc::EdgeRef>& contour, const doc::EdgeRef& e) {
    return std::ranges::any_of(contour, [&](const doc::EdgeRef& c) { return edges_share_end(topology, c, e); });
  };
  while (!loose.empty()) {
    // Looked up again on each pass, because the changes below can add or remove sections and leave
    // an older pointer dangling.
    std::vector<doc::EdgeRef>* last = edges_of(sections);
    // Stays 0 when no segment belongs to the last contour. With a last contour {A} and loose {C,
    // B}, where B touches A and C touches only B, B is taken first and C next, giving {A, B, C};
    // in the given order C would have started a contour of its own.
    std::size_t k = 0;
    if (last)
      for (std::size_t i = 0; i < loose.size(); ++i)
        if (std::ranges::find(*last, loose[i]) != last->end() || touches(*last, loose[i])) {
          k = i;
          break;
        }
    // Copied before the erase, which would otherwise leave a reference to a moved or removed
    // element.
    const doc::EdgeRef segment = loose[k];
    loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(k));
    if (last && std::ranges::find(*last, segment) != last->end()) {
      std::erase(*last, segment);
      // `last` points into the section removed here and is not used again in this pass.
      if (last->empty()) sections.pop_back();
    } else if (last && touches(*last, segment)) {
      last->push_back(segment);
    } else {
      sections.emplace_back(doc::loft_section::Edges{{segment}});
    }
  }
}

void warn_open_contour(AppState& app) {
  set_status(app.status,
             i18n::ui("Contour ouvert : un lissage de volume demande des contours fermes",
                      "Open contour: a solid loft needs closed profiles"),
             StatusKind::Warn);
}

}  // namespace

// True means that new face or edge picks were taken over, even if none of them changed the loft;
// false leaves the view's selection as it was.
bool feed_loft_model_picks(AppState& app, doc::FeatureId loft_id, const std::vector<tessellate::ModelPick>& previous,
                           const std::vector<tessellate::ModelPick>& current) {
  const std::size_t part_index = active_part(app);
  if (part_index >= app.document->parts.size()) return false;
  const doc::Feature* loft = doc::find_feature(app.document->parts[part_index], loft_id);
  if (!loft) return false;
  doc::Feature edited = *loft;
  const std::optional<LoftLists> lists = loft_lists(edited.kind);
  if (!lists) return false;
  std::vector<std::uint32_t> faces, edges;
  for (const tessellate::ModelPick& p : current) {
    // Only what is new since `previous` counts; otherwise a pick that stays in the list would be
    // toggled again on each call.
    if (std::ranges::find(previous, p) != previous.end()) continue;
    if (p.kind == tessellate::kFacePick) faces.push_back(p.index);
    if (p.kind == tessellate::kEdgePick) edges.push_back(p.index);
  }
  if (faces.empty() && edges.empty()) return false;
  // The picks are used up once copied into `faces` and `edges`; `current` is not read after this,
  // so it may even be this same list.
  app.viewport.selection.picks.clear();
  const features::BodyTopology* topology = topology_of(app);
  if (!topology) return true;
  const auto edge_ref = [&](std::uint32_t i) {
    return i < topology->edges.size() ? features::edge_ref_of(*topology, i) : std::nullopt;
  };
  LoftPanelState& panel = loft_panel(app);
  bool open = false;
  switch (panel.target) {
    case LoftPickTarget::Profiles: {
      // Faces, and edges in chain mode, give whole contours that are added or removed as one.
      // Single edges are collected apart and joined one by one.
      std::vector<std::vector<doc::EdgeRef>> contours;
      std::vector<doc::EdgeRef> loose;
      for (const std::uint32_t f : faces)
        if (f < topology->faces.size()) contours.push_back(edge_refs(*topology, face_outer_contour(*topology, f)));
      for (const std::uint32_t e : edges) {
        if (panel.chain) contours.push_back(edge_refs(*topology, edge_chain(*topology, e)));
        else if (auto ref = edge_ref(e)) loose.push_back(std::move(*ref));
      }
      std::vector<doc::LoftSection>& sections = *lists->sections;
      for (std::vector<doc::EdgeRef>& contour : contours) {
        if (contour.empty()) continue;
        doc::LoftSection section{doc::loft_section::Edges{contour}};
        // An open contour is refused by itself and the others still go in; the warning is shown
        // once, after the loop.
        if (lists->solid && profile_closed_state(app, section) == ClosedState::Open) {
          open = true;
          continue;
        }
        const auto same = std::ranges::find_if(sections, [&](const doc::LoftSection& s) {
          const auto* e = std::get_if<doc::loft_section::Edges>(&s);
          return e && same_edges(e->value, contour);
        });
        // Picking a contour that is already a section, in any edge order, takes it out.
        if (same != sections.end()) sections.erase(same);
        else sections.push_back(std::move(section));
      }
      // Run after the whole contours, so loose segments are tried against the last section as it
      // stands by then.
      add_loose_segments(*topology, sections, std::move(loose));
      break;
    }
    case LoftPickTarget::Rails:
      for (const std::uint32_t e : edges)
        if (auto ref = edge_ref(e)) {
          const doc::PathRef rail{doc::path_ref::Edge{std::move(*ref)}};
          if (const auto it = std::ranges::find(*lists->rails, rail); it != lists->rails->end()) lists->rails->erase(it);
          else lists->rails->push_back(rail);
        }
      break;
    case LoftPickTarget::Centerline:
      // A single line is wanted, so of several new edges only the last counts; picking the present
      // centerline again clears it.
      if (!edges.empty())
        if (auto ref = edge_ref(edges.back())) {
          const doc::PathRef line{doc::path_ref::Edge{std::move(*ref)}};
          if (*lists->centerline == line) lists->centerline->reset();
          else *lists->centerline = line;
        }
      break;
  }
  if (open) warn_open_contour(app);
  panel.focus = LoftListFocus::None;
  panel.row = 0;
  // A pick that changes nothing, such as a refused contour, makes no edit of the document.
  if (edited != *loft) commit_feature_edit(app, edited, true);
  return true;
}

bool feed_loft_sketch(AppState& app, doc::FeatureId loft_id, doc::FeatureId sketch) {
  const std::size_t part_index = active_part(app);
  if (part_index >= app.document->parts.size()) return false;
  const doc::Part& part = app.document->parts[part_index];
  const doc::Feature* loft = doc::find_feature(part, loft_id);
  const doc::Feature* picked = doc::find_feature(part, sketch);
  // A copy, since `loft_lists` needs a kind it could change while the stored loft is const here;
  // an empty kind stands in when the loft is not found, and the next test then returns.
  doc::FeatureKind kind = loft ? loft->kind : doc::FeatureKind{};
  if (!loft || !picked || !loft_lists(kind) ||
      (!std::holds_alternative<fk::Sketch>(picked->kind) && !std::holds_alternative<fk::Sketch3d>(picked->kind)))
    return false;
  // A sketch that depends on the loft cannot feed it, as each would then need the other first.
  if (built_on(part, loft_id).contains(sketch.value)) return false;
  // The picked sketch must come first: it moves to the loft's place, so what lies between them stays
  // after the loft. A refused move says why itself; the loft is still fed.
  const std::optional<std::size_t> sketch_at = index_of(part, sketch), loft_at = index_of(part, loft_id);
  if (sketch_at && loft_at && *sketch_at >= *loft_at) (void)move_feature(app, sketch, *loft_at);
  // Looked up again because the move may have shifted the features, so `loft` from before must not
  // be used any more.
  const doc::Feature* stored = doc::find_feature(app.document->parts[part_index], loft_id);
  if (!stored) return true;
  doc::Feature edited = *stored;
  const std::optional<LoftLists> lists = loft_lists(edited.kind);
  LoftPanelState& panel = loft_panel(app);
  const std::optional<doc::PathRef> curves = feature_profiles(app, sketch);
  switch (panel.target) {
    case LoftPickTarget::Profiles: {
      const doc::LoftSection whole{doc::loft_section::Sketch{sketch}};
      // Unlike a click on curves, feeding a sketch that is already there keeps it; nothing is
      // toggled off here.
      if (std::ranges::find(*lists->sections, whole) == lists->sections->end()) lists->sections->push_back(whole);
      break;
    }
    case LoftPickTarget::Rails:
      // Rails and the centerline take the sketch's curves as a path; when `feature_profiles` gives
      // none, the list stays as it is.
      if (curves && std::ranges::find(*lists->rails, *curves) == lists->rails->end()) lists->rails->push_back(*curves);
      break;
    case LoftPickTarget::Centerline:
      if (curves) *lists->centerline = *curves;
      break;
  }
  if (edited != *stored) commit_feature_edit(app, edited, true);
  return true;
}

}  // namespace vx::app
