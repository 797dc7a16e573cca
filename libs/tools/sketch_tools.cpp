// create_sketch, add_to_sketch, constrain, dimension, set_dimension, remove_constraint, sketch_info.
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/journal.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/solve/solve.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"
#include "tools/sketch_answers.hpp"
#include "tools/sketch_entities.hpp"
#include "tools/sketch_tool_support.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// The pointer leads into `f` itself, so writes through it change that feature, and it lasts only
// as long as `f` does. Any other kind of feature gives null.
doc::SketchFeature* sketch_of(doc::Feature& f) {
  auto* s = std::get_if<doc::feature_kind::Sketch>(&f.kind);
  return s ? &s->value : nullptr;
}

// A negative, fractional or non-numeric index gets the same answer as a missing one. The upper
// bound is left to the caller, who knows which list is meant.
Read<std::uint64_t> index_arg(const Json& args) {
  const Json* v = arg_value(args, "index");
  if (!v || record::kind_of(*v) != record::Kind::Unsigned) return Fail(missing_argument_error("index"));
  return v->get<std::uint64_t>();
}

Json vec_json(const features::Point3& p) { return point_json(p.x, p.y, p.z); }

// The frame comes from the last evaluation, not from the arguments, so there is none until the
// sketch has been evaluated.
std::optional<Json> evaluated_frame(const app::AppState& app, doc::FeatureId id) {
  const auto* f = evaluated_sketch_frame(id, app.evaluation.get());
  if (!f) return std::nullopt;
  Json plane = Json::object();
  plane["origin"] = vec_json(f->origin);
  plane["x"] = vec_json(f->x_axis);
  plane["y"] = vec_json(f->y_axis);
  const auto& a = f->x_axis;
  const auto& b = f->y_axis;
  // The normal is the cross product of x and y. With x = (1, 0, 0) and y = (0, 0, 1) it is (0, -1,
  // 0), so the order of the two axes decides its sign.
  features::Point3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  features::Point3 u{n.x / len, n.y / len, n.z / len};
  // Parallel or zero axes give a length of 0 and the division yields NaN; a zero vector is
  // answered instead.
  if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z)) u = {0, 0, 0};
  plane["normal"] = vec_json(u);
  return plane;
}

// The arguments are tried in a fixed order: "face", then "datum", then "plane", which defaults to
// XY. The first one present decides, and its error is returned rather than falling through to the
// next. "offset" is read only for a base plane.
Read<doc::SketchPlane> sketch_plane_arg(app::AppState& app, const Json& args) {
  if (const Json* face = arg_value(args, "face")) {
    const features::BodyData* model = app.evaluation && app.evaluation->model ? app.evaluation->model.get() : nullptr;
    if (!model) return Fail(std::string(i18n::ui("la piece n'a pas de corps", "the part has no body")));
    const auto& topology = model->topology;
    auto index = select_face_index(topology.names, *face);
    if (!index) return Fail(index.error());
    const auto& f = topology.faces[*index];
    if (features::surface_kind(f) != features::SurfaceKind::Plane)
      return Fail(std::string(i18n::ui("la face n'est pas plane", "the face is not planar")));
    // The face is recorded by its topology name and centroid. The index found above is only a
    // position in the current model's lists.
    return doc::sketch_plane::Face{{topology.names[*index], {f.centroid.x, f.centroid.y, f.centroid.z}}};
  }
  if (const Json* datum = arg_value(args, "datum")) {
    auto id = parse_feature_id(*datum);
    if (!id) return Fail(id.error());
    return doc::sketch_plane::Datum{*id};
  }
  std::string name = "XY";
  if (auto text = arg_str(args, "plane")) {
    name = *text;
    // Only the letters a to z are raised, so "xy" and "Xy" both match "XY" below.
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  doc::BasePlane plane;
  if (name == "XY") plane = doc::BasePlane::XY;
  else if (name == "XZ") plane = doc::BasePlane::XZ;
  else if (name == "YZ") plane = doc::BasePlane::YZ;
  else return Fail(std::string(i18n::ui("plan inconnu : ", "unknown plane : ")) + name);
  // A missing offset counts as 0, while one that cannot be read as a number is an error.
  auto offset = arg_number(args, "offset");
  if (!offset) return Fail(offset.error());
  return doc::sketch_plane::Base{plane, offset->value_or(0.0)};
}

std::string_view ui_text(std::string_view fr, std::string_view en) { return i18n::ui(fr, en); }

}  // namespace

// The report is discarded: callers that need the solve status must solve for themselves, as
// store_solved_sketch does.
void solve_sketch_copy(sketch::Sketch& s, const std::atomic<bool>* stop) {
  sketch::SolveOptions options = sketch::default_solve_options;
  options.stop = stop;
  sketch::solve_sketch(s, options);
}

namespace {

// Below this many constraints a sketch solves in a few milliseconds: the call solves it at once, sparing
// the job's thread and the frame its answer would wait for.
constexpr std::size_t kSolvedAtOnce = 200;
// How long a call waits for its sketch's solve: a solve of many thousand constraints takes seconds.
constexpr std::chrono::seconds kSolveWait{3600};

// What the solve's job leaves to its call.
struct SketchSolveFindings {
  std::mutex lock;
  std::function<ToolResult()> rest;
};

}  // namespace

// The work is split in two. The solve may run on a job's thread and must not touch the app, while
// the function it returns runs on the call's own thread and may change the document.
ToolResult after_sketch_solve(app::AppState& app, std::size_t constraints, SketchSolveWork work) {
  // With 199 constraints the work runs here, with 200 it becomes a job. The returned function is
  // called unchecked, so work given a null stop must never return an empty one; the works in this
  // file return an empty one only when a stop is raised.
  if (constraints < kSolvedAtOnce) return work(nullptr)();
  // Both the job and the waiting call hold the findings, so they outlive whichever of the two ends
  // first.
  auto findings = std::make_shared<SketchSolveFindings>();
  if (!app::start_document_job(app, std::string(i18n::ui("Resolution de l'esquisse", "Solving the sketch")),
                               [work = std::move(work), findings](app::DocumentJobLink link) {
                                 auto rest = work(link.cancel.get());
                                 // A stopped solve's slot was emptied by its cancel: nobody reads a message.
                                 if (jobs::cancelled(link.cancel) || !rest) return;
                                 {
                                   // The rest is put in place before the message is sent, so
                                   // whoever acts on the message finds it there.
                                   const std::lock_guard held(findings->lock);
                                   findings->rest = std::move(rest);
                                 }
                                 (void)link.sender.send(app::document_job::SketchSolved{});
                               }))
    return Fail(app.status.report ? app.status.report->text : task_too_long());
  return after_document_job(app, kSolveWait, [&app, findings]() -> ToolResult {
    std::function<ToolResult()> rest;
    {
      // The lock covers only the handover. The rest runs after it is released, since it may edit
      // the document and take a while.
      const std::lock_guard held(findings->lock);
      rest = std::move(findings->rest);
    }
    // No rest means that the solve was stopped or left nothing. A message waiting in the status is
    // taken out and becomes the answer's error, so it is not shown a second time there; without
    // one, the call answers that it was cancelled.
    if (!rest) {
      const auto said = std::exchange(app.status.report, std::nullopt);
      return Fail(said ? said->text : std::string(i18n::ui("Operation annulee", "Operation cancelled")));
    }
    return rest();
  });
}

namespace {

// The sketch the arguments name, as the document holds it; no open edit is left.
Read<LoadedSketch> stored_sketch_arg(app::AppState& app, const Json& args) {
  // The sketch is returned by copy, so a tool may change it freely and simply drop it on failure.
  // The id travels with it for storing the result later.
  auto id = arg_feature_id(args, "sketch");
  if (!id) return Fail(id.error());
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  const auto* s = std::get_if<doc::feature_kind::Sketch>(&f->kind);
  if (!s)
    return Fail(doc::feature_id_text(*id) +
                std::string(i18n::ui(" n'est pas une esquisse plane", " is not a planar sketch")));
  return LoadedSketch{*id, s->value.sketch};
}

}  // namespace

Read<LoadedSketch> load_sketch_arg(app::AppState& app, const Json& args) {
  // The id is checked first so that an unreadable argument does not close the user's open edit.
  // Leaving an edit can itself write to the document, so the sketch is read only after that.
  if (auto id = arg_feature_id(args, "sketch"); !id) return Fail(id.error());
  leave_open_edit(app);
  return stored_sketch_arg(app, args);
}

// The step holds the one sketch (a copy of it, not of the part) unless bindings to its constraints are
// renumbered with it, which takes the part's step.
std::optional<std::string> commit_sketch_edit(app::AppState& app, doc::FeatureId id, sketch::Sketch sketch,
                                              const std::optional<sketch::ConstraintMap>& map, std::string_view label) {
  const doc::Part& current = std::as_const(active_part_of(app));
  const doc::Feature* found = doc::find_feature(current, id);
  if (!found) return std::string(i18n::ui("esquisse introuvable", "sketch not found"));
  // The change is made on a copy of the feature; the document itself changes only through the
  // journal calls below.
  doc::Feature f = *found;
  doc::SketchFeature* s = sketch_of(f);
  if (!s) return std::string(i18n::ui("esquisse introuvable", "sketch not found"));
  s->sketch = std::move(sketch);
  bool bindings_changed = false;
  std::vector<doc::Binding> kept;
  if (map) {
    for (auto b : current.bindings) {
      // For a sketch of three constraints that lost number 1, the map is {0, none, 1}: c0 stays,
      // c1 is dropped and c2 is renamed c1. Bindings of other features, and fields that are not
      // constraints, are kept untouched.
      if (const auto n = b.feature == id ? doc::constraint_field_index(b.field) : std::nullopt) {
        // Set for any binding on this sketch's constraints, even one whose number stays the same,
        // so such a sketch always takes the part's step.
        bindings_changed = true;
        if (*n >= map->size() || !(*map)[*n]) continue;
        b.field = "c" + std::to_string(*(*map)[*n]);
      }
      kept.push_back(std::move(b));
    }
  }
  doc::EditResult ok;
  if (bindings_changed) {
    // The sketch and its bindings go in as one step. Two steps would let an undo stop halfway,
    // with bindings numbered for a different list of constraints.
    doc::Part part = current;
    *doc::find_feature(part, id) = std::move(f);
    part.bindings = std::move(kept);
    ok = doc::edit_part(*app.journal, *app.document, part, label, false);
  } else {
    ok = doc::edit_feature(*app.journal, *app.document, f, false, label);
  }
  // A refused edit returns before the rebuild is requested, so a rebuild only ever follows a
  // stored change.
  if (!ok) return doc::feature_order_error_text(ok.error());
  app::request_rebuild(app);
  return std::nullopt;
}

ToolResult store_solved_sketch(app::AppState& app, SketchChange change) {
  // The count is read before the change is moved away on the next line.
  const std::size_t constraints = change.sketch.constraints.size();
  // The change is shared because the solve writes it first and the rest reads it afterwards,
  // possibly from another thread.
  auto held = std::make_shared<SketchChange>(std::move(change));
  return after_sketch_solve(app, constraints, [&app, held](const std::atomic<bool>* stop) -> std::function<ToolResult()> {
    sketch::SolveOptions options = sketch::default_solve_options;
    options.stop = stop;
    const auto stopped = [stop] { return stop && stop->load(); };
    SketchChange& c = *held;
    // The solve moves points in place, and the refusal wants the sketch as it was before that, so
    // a copy is kept.
    const sketch::Sketch changed = c.sketch;
    sketch::SolveReport report;
    // A solve given by the change wins over the plain one. With neither, as for a reference
    // dimension, the report stays empty and the sketch is stored as it stands.
    if (c.solve) report = c.solve(c.sketch, options);
    else if (c.solved) report = sketch::solve_sketch(c.sketch, options);
    if (c.refusal)
      if (auto refused = c.refusal(changed, report, stop); refused && !stopped())
        return [text = std::move(*refused)]() -> ToolResult { return Fail(text); };
    // The status comes from solving a copy, so it describes the sketch that gets stored without
    // shifting its points once more.
    sketch::Sketch copy = c.sketch;
    auto fresh = std::make_shared<const sketch::SolveReport>(sketch::solve_sketch(copy, options));
    if (stopped()) return {};
    return [&app, held, fresh]() -> ToolResult {
      SketchChange& c = *held;
      // The sketch is passed by copy because the call's own keys are read from it just below.
      // Those keys are written last and would replace a key of the same name in the report.
      if (auto error = commit_sketch_edit(app, c.id, c.sketch, c.map, c.label)) return Fail(*error);
      Json r = change_report(app, c.id);
      r["sketch"] = solve_status_json(*fresh);
      if (c.keys) c.keys(r, c.sketch);
      return r;
    };
  });
}

ToolResult create_sketch_tool(app::AppState& app, const Json& args) {
  leave_open_edit(app);
  // A face is looked up in the evaluated model, so a pending rebuild has to finish before the
  // plane is read.
  app::wait_for_rebuild(app);
  auto plane = sketch_plane_arg(app, args);
  if (!plane) return Fail(plane.error());
  sketch::Sketch s = sketch::empty_sketch();
  if (const Json* entities = arg_value(args, "entities")) {
    if (!entities->is_array())
      return Fail(std::string(i18n::ui("entities : liste attendue", "entities : list expected")));
    std::vector<Json> list(entities->begin(), entities->end());
    if (auto added = add_sketch_entities(s, list); !added) return Fail(added.error());
  }
  // Counted before the sketch is moved into the feature, since the count decides whether a job is
  // needed.
  const std::size_t constraints = s.constraints.size();
  auto made = std::make_shared<doc::SketchFeature>(doc::SketchFeature{std::move(*plane), std::move(s), {}});
  return after_sketch_solve(
      app, constraints,
      [&app, made, name = arg_str(args, "name")](const std::atomic<bool>* stop) -> std::function<ToolResult()> {
        solve_sketch_copy(made->sketch, stop);
        if (stop && stop->load()) return {};
        return [&app, made, name]() -> ToolResult {
          // This moves the feature out of the shared holder, so the returned function can do its
          // work only once.
          auto id = add_new_feature(app, doc::feature_kind::Sketch{std::move(*made)}, name, std::nullopt);
          if (!id) return Fail(id.error());
          // The frame is read when the report is made, and "plane" is left out if the new sketch
          // has no evaluated frame.
          return change_report(app, *id, [&app, id = *id](Json& report) {
            if (auto frame = evaluated_frame(app, id)) report["plane"] = std::move(*frame);
          });
        };
      });
}

ToolResult add_to_sketch_tool(app::AppState& app, const Json& args) {
  // Both arguments are checked before the open edit is left, so a malformed call does not disturb
  // the window.
  auto id = arg_feature_id(args, "sketch");
  if (!id) return Fail(id.error());
  const Json* entities = arg_value(args, "entities");
  if (!entities || !entities->is_array()) return Fail(missing_argument_error("entities"));
  leave_open_edit(app);
  const doc::Feature* found = doc::find_feature(active_part_of(app), *id);
  if (!found) return Fail(feature_not_found(*id));
  doc::Feature f = *found;
  doc::SketchFeature* s = sketch_of(f);
  if (!s) return Fail(doc::feature_id_text(*id) + std::string(i18n::ui(" n'est pas une esquisse", " is not a sketch")));
  std::vector<Json> list(entities->begin(), entities->end());
  // Entities are added to the copied feature, so a failure partway through the list leaves the
  // document as it was.
  if (auto added = add_sketch_entities(s->sketch, list); !added) return Fail(added.error());
  const std::size_t constraints = s->sketch.constraints.size();
  auto changed = std::make_shared<doc::Feature>(std::move(f));
  return after_sketch_solve(
      app, constraints,
      [&app, changed, id = *id, count = list.size()](const std::atomic<bool>* stop) -> std::function<ToolResult()> {
        solve_sketch_copy(sketch_of(*changed)->sketch, stop);
        if (stop && stop->load()) return {};
        return [&app, changed, id, count]() -> ToolResult {
          if (auto ok = doc::edit_feature(*app.journal, *app.document, *changed, false); !ok)
            return Fail(doc::feature_order_error_text(ok.error()));
          app::request_rebuild(app);
          Json r = change_report(app, id);
          // Counts the entities given, not the curves made from them: one rectangle counts as 1.
          r["added"] = record::num_u(count);
          return r;
        };
      });
}

ToolResult constrain_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  auto type = arg_str(args, "type");
  if (!type) return Fail(missing_argument_error("type"));
  sketch::Sketch& s = loaded->sketch;
  auto refs = parse_sketch_refs(s, arg_value(args, "items"));
  if (!refs) return Fail(refs.error());
  auto request = constraint_from_word(s, *type, *refs);
  if (!request) return Fail(request.error());
  // Stays null for a fix or unfix, which sets flags on points and adds no constraint to point at.
  Json index;
  SketchChange change{loaded->id, {}, std::nullopt, std::string(ui_text("Contrainte d'esquisse", "Sketch constraint"))};
  if (auto* fix = std::get_if<FixRequest>(&*request)) {
    // The same request serves both ways: `fix` is false when points are released.
    for (auto p : fix->points) s.points[p].fixed = fix->fix;
  } else {
    s.constraints.push_back(std::get<sketch::Constraint>(*request));
    // The new constraint is the last in the list, so its index is the size less one. Appending
    // leaves the earlier numbers alone, which is why no map is needed.
    const std::size_t added = s.constraints.size() - 1;
    change.refusal = [added](const sketch::Sketch& changed, const sketch::SolveReport&, const std::atomic<bool>* stop) {
      return check_new_constraint(changed, added, stop);
    };
    index = record::num_u(added);
  }
  // The sketch is moved in only now, because the branches above still change it through `s`.
  change.sketch = std::move(s);
  change.keys = [index](Json& r, const sketch::Sketch&) { r["index"] = index; };
  return store_solved_sketch(app, std::move(change));
}

ToolResult dimension_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  sketch::Sketch& s = loaded->sketch;
  auto refs = parse_sketch_refs(s, arg_value(args, "items"));
  if (!refs) return Fail(refs.error());
  auto type = arg_str(args, "type");
  // A missing value is not an error here: it reaches dimension_from_word as empty, while a value
  // that is not a number is refused.
  auto value = arg_number(args, "value");
  if (!value) return Fail(value.error());
  auto c = dimension_from_word(s, type ? std::optional<std::string_view>(*type) : std::nullopt, *refs, *value);
  if (!c) return Fail(c.error());
  // The second test asks whether a value was given, not whether it is non-zero. An explicit 0 can
  // therefore be refused, while a value left out is not refused here.
  if (auto refused = null_length_refusal(*c); refused && *value) return Fail(*refused);
  const bool driven = arg_bool(args, "driven") == true;
  std::size_t index = 0;
  SketchChange change{loaded->id, {}, std::nullopt, std::string(ui_text("Cote d'esquisse", "Sketch dimension"))};
  // Reference dimensions live in a list of their own with their own numbering. They hold nothing
  // in place, so there is neither a solve nor a conflict check.
  if (driven) {
    s.driven.push_back(*c);
    index = s.driven.size() - 1;
    change.solved = false;
  } else {
    s.constraints.push_back(*c);
    index = s.constraints.size() - 1;
    change.refusal = [index](const sketch::Sketch& changed, const sketch::SolveReport&, const std::atomic<bool>* stop) {
      return check_new_constraint(changed, index, stop);
    };
  }
  change.sketch = std::move(s);
  change.keys = [index, driven](Json& r, const sketch::Sketch&) {
    r["index"] = record::num_u(index);
    // Binding fields number the constraints only, so index 4 gives "c4" and a driven dimension
    // gives null.
    r["field"] = driven ? Json() : Json("c" + std::to_string(index));
    r["driven"] = driven;
  };
  return store_solved_sketch(app, std::move(change));
}

ToolResult set_dimension_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  auto index = index_arg(args);
  if (!index) return Fail(index.error());
  auto value = arg_required_number(args, "value");
  if (!value) return Fail(value.error());
  sketch::Sketch& s = loaded->sketch;
  if (*index >= s.constraints.size())
    return Fail(std::string(i18n::ui("contrainte introuvable : ", "constraint not found : ")) + std::to_string(*index));
  // The reference points into `s`, so it must not be used once the sketch is moved into the
  // change.
  sketch::Constraint& c = s.constraints[*index];
  if (!sketch::is_dimensional(c))
    return Fail(std::string(i18n::ui("la contrainte ", "constraint ")) + std::to_string(*index) +
                std::string(i18n::ui(" n'est pas une cote", " is not a dimension")));
  sketch::set_dimension_value(c, sketch::angle_constraint_value(s, c, *value));
  if (auto refused = null_length_refusal(c)) return Fail(*refused);
  SketchChange change{loaded->id, std::move(s), std::nullopt, std::string(ui_text("Cote d'esquisse", "Sketch dimension"))};
  // The value is refused only if this dimension is among the conflicts the solve reports;
  // conflicts elsewhere don't block it. The message repeats the value as the caller wrote it, not
  // as converted for storing.
  change.refusal = [at = *index, value = compact(*arg_value(args, "value"))](
                       const sketch::Sketch&, const sketch::SolveReport& report,
                       const std::atomic<bool>*) -> std::optional<std::string> {
    if (std::find(report.conflicting.begin(), report.conflicting.end(), at) == report.conflicting.end())
      return std::nullopt;
    return std::string(i18n::ui("valeur impossible pour la cote ", "impossible value for dimension ")) +
           std::to_string(at) + " : " + value;
  };
  return store_solved_sketch(app, std::move(change));
}

ToolResult remove_constraint_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  auto index = index_arg(args);
  if (!index) return Fail(index.error());
  sketch::Sketch& s = loaded->sketch;
  std::optional<sketch::ConstraintMap> map;
  // The driven list has separate indices and no bindings follow it, so the map stays empty and the
  // commit leaves all bindings alone.
  if (arg_bool(args, "driven") == true) {
    if (*index >= s.driven.size())
      return Fail(std::string(i18n::ui("cote de reference introuvable : ", "reference dimension not found : ")) +
                  std::to_string(*index));
    s.driven.erase(s.driven.begin() + static_cast<std::ptrdiff_t>(*index));
  } else {
    if (*index >= s.constraints.size())
      return Fail(std::string(i18n::ui("contrainte introuvable : ", "constraint not found : ")) +
                  std::to_string(*index));
    sketch::ConstraintMap m;
    // Removing number 1 of four constraints gives {0, none, 1, 2}: lower numbers stay and higher
    // ones drop by one. The map is built before the erase because it needs the old length.
    for (std::size_t i = 0; i < s.constraints.size(); ++i)
      m.push_back(i < *index    ? std::optional<std::uint64_t>(i)
                  : i == *index ? std::nullopt
                                : std::optional<std::uint64_t>(i - 1));
    s.constraints.erase(s.constraints.begin() + static_cast<std::ptrdiff_t>(*index));
    map = std::move(m);
  }
  return store_solved_sketch(
      app, SketchChange{loaded->id, std::move(s), std::move(map), std::string(ui_text("Supprimer une contrainte", "Remove a constraint"))});
}

// A read leaves the window as it is: an open sketch edit goes on (leaving it wrote an undo step and ended the
// user's session). The sketch being edited is described as the sketcher holds it, its dimensions' texts
// as leaving would bind them.
// The summary is made by the solve's work from copies of the sketch and its bindings, which the window
// may change while a long solve runs.
ToolResult sketch_info_tool(app::AppState& app, const Json& args) {
  auto loaded = stored_sketch_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  auto s = std::make_shared<const sketch::Sketch>();
  BindingLookup lookup;
  // This applies only when the open edit is on the very sketch asked for; with another one open,
  // the stored sketch is described.
  if (app.edit_mode == app::EditMode::Sketch && app.editing_feature == loaded->id) {
    const app::SketchEditor& editor = *app.sketch_editor;
    std::vector<std::pair<std::uint64_t, std::string>> texts = editor.dimension_texts;
    s = std::make_shared<const sketch::Sketch>(editor.sketch);
    // The function owns its texts and shares the sketch, so it stays usable on a job's thread. It
    // captures `s` after the line above has set it. A field that names no dimension of this
    // sketch, or one without a text, gives nothing.
    lookup = [texts = std::move(texts), s](std::string_view field) -> std::optional<std::string> {
      const auto index = doc::constraint_field_index(field);
      if (!index || *index >= s->constraints.size() || !sketch::is_dimensional(s->constraints[*index]))
        return std::nullopt;
      for (const auto& [i, text] : texts)
        if (i == *index) return text;
      return std::nullopt;
    };
  } else {
    s = std::make_shared<const sketch::Sketch>(std::move(loaded->sketch));
    lookup = bound_expression_lookup(active_part_of(app).bindings, loaded->id);
  }
  return after_sketch_solve(app, s->constraints.size(),
                            [s, lookup = std::move(lookup), id = loaded->id](const std::atomic<bool>* stop) {
                              // A stop needs no check here: nothing is stored, and
                              // after_sketch_solve drops the result of a cancelled job.
                              auto r = std::make_shared<Json>(sketch_summary(*s, lookup, stop));
                              (*r)["id"] = record::num_u(id.value);
                              // The answer is moved out of its holder, so this function too is
                              // good for a single call.
                              return std::function<ToolResult()>([r] { return ToolResult(std::move(*r)); });
                            });
}

}  // namespace vx::tools
