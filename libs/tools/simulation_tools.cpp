// The simulation tools: read and edit the study shown, run its computations through the workspace's
// own actions and wait for them, read the current results and write the report and the VTU file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/simulation/result_display.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_export.hpp"
#include "app/simulation/simulation_rules.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/state/app_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/study_helpers.hpp"
#include "doc-model/records/record_entries.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/core/study.hpp"
#include "record/json.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/parked_tools.hpp"
#include "tools/workspace_args.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using app::ShownQuantity;

std::string pair_text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// Gets the workspace ready for a simulation tool and returns the refusal, or none when the tool
// may go on. The tools below call it before they read the study, since scope, faces and results
// depend on geometry that has finished rebuilding.
std::optional<std::string> require_simulation_context(app::AppState& app) {
  if (app.edit_mode == app::EditMode::Sketch3d) app::close_sketch3d_edit(app, true);
  if (app.edit_mode == app::EditMode::Form) app::close_form_edit(app, true);
  if (app.edit_mode == app::EditMode::Sketch) app::close_sketch_edit(app, true);
  // The mode is tested after the closes above, because leaving a sketch or form can bring the
  // workspace back to a mode that simulation accepts.
  if (app.edit_mode != app::EditMode::Part && app.edit_mode != app::EditMode::Assembly)
    return pair_text("la simulation porte sur une piece ou un assemblage", "simulation works on a part or an assembly");
  app::wait_for_rebuild(app);
  if (app.edit_mode == app::EditMode::Assembly) app::wait_assembly_jobs(app);
  return std::nullopt;
}

struct QuantityName {
  const char* name;
  ShownQuantity quantity;
  const char* unit;
};
// One table serves both the state answer and `simulation_results_tool`, so a quantity has the same
// name and unit in each. Safety is a plain ratio and has an empty unit.
constexpr QuantityName kQuantities[] = {{"displacement", ShownQuantity::Displacement, "mm"},
                                        {"von_mises", ShownQuantity::VonMises, "MPa"},
                                        {"max_principal", ShownQuantity::MaxPrincipal, "MPa"},
                                        {"min_principal", ShownQuantity::MinPrincipal, "MPa"},
                                        {"safety", ShownQuantity::Safety, ""}};

// A quantity without a range is left out of `out` rather than written as null, so a reader has to
// test for the key.
void add_range(app::AppState& app, Json& out, const QuantityName& q) {
  if (const auto range = app::result_range(app, q.quantity))
    out[q.name] = Json::object({{"min", record::num_f(range->first)}, {"max", record::num_f(range->second)},
                                {"unit", std::string(q.unit)}});
}

bool meshed(app::AppState& app) { return app::study_meshes_current(app); }

// JSON has no infinity or NaN, so such a value is answered as null.
Json finite_or_null(double v) { return std::isfinite(v) ? record::num_f(v) : Json(); }

// `index` has to be the position of `body` in the current scope, because the check that its mesh
// is up to date takes both the position and the entry.
Json body_json(app::AppState& app, const app::ScopeBody& body, std::size_t index) {
  Json r = Json::object();
  r["name"] = body.name;
  Json path = Json::array();
  for (const auto& id : body.path) path.push_back(record::num_u(id.value));
  r["component"] = std::move(path);
  r["body"] = doc::feature_id_text(body.body.feature) + "." + std::to_string(body.body.index);
  r["faces"] = record::num_u(body.face_end > body.face_start ? body.face_end - body.face_start : 0);
  r["mesh"] = Json();
  for (const app::StudyBodyMesh& entry : app.simulation->meshes) {
    if (!app::same_study_body(entry.identity, body)) continue;
    // `outcome` can hold something other than a mesh, and the shared mesh itself can be null. Both
    // cases, and a mesh that is out of date, leave the null set above, so node counts are given
    // for a current mesh only.
    const auto* mesh = std::get_if<app::SharedFemMesh>(&entry.outcome);
    if (mesh && *mesh && app::body_mesh_current(app, index, entry))
      r["mesh"] = Json::object({{"nodes", record::num_u((*mesh)->nodes.size())},
                                {"elements", record::num_u((*mesh)->element_count())}});
    break;
  }
  return r;
}

// The common picture of the study that the info, set, add and remove tools answer with and the run
// tool embeds. It is read afresh from `app`, so it has to be called after a change is committed,
// not before.
Json simulation_state_json(app::AppState& app) {
  Json r = Json::object();
  r["scope"] = app.edit_mode == app::EditMode::Assembly ? "assembly" : "part";
  const app::StudyScope scope = app::current_study_scope(app);
  Json bodies = Json::array();
  for (std::size_t i = 0; i < scope->size(); ++i) bodies.push_back(body_json(app, (*scope)[i], i));
  r["bodies"] = std::move(bodies);
  r["study"] = doc::simulation_to_value_app(app::active_study(app));
  r["meshed"] = meshed(app);
  const bool solved = app::simulation_results_current(app);
  r["solved"] = solved;
  // `results` stays null until there are current results. Once solved it is an object, even if no
  // quantity has a range.
  Json results;
  if (solved) {
    results = Json::object();
    for (const QuantityName& q : kQuantities) add_range(app, results, q);
  }
  r["results"] = std::move(results);
  Json optimisation;
  if (app.simulation->topology && app::topology_results_current(app)) {
    const app::StudyTopologyResult& t = *app.simulation->topology;
    // The last entry of the history is the final iteration, with its compliance and volume
    // fraction; an empty history gives 0 for both.
    const auto [c, v] = t.history.empty() ? std::pair<double, double>{0.0, 0.0} : t.history.back();
    optimisation = Json::object({{"iterations", record::num_u(t.history.size())},
                                 {"compliance", finite_or_null(c)},
                                 {"volume_fraction", finite_or_null(v)},
                                 {"converged", t.converged}});
  }
  r["optimization"] = std::move(optimisation);
  // An action waiting for its mesh counts as busy too, so a client that polls does not take the
  // moment between meshing and solving for the end.
  r["busy"] = app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing.has_value();
  return r;
}

// Faces are numbered through the whole scope, so the search runs over the number ranges of the
// bodies at `path`. Those bodies can be several, and the first face with the name is taken.
Read<doc::SimFace> find_study_face(app::AppState& app, const doc::ComponentPath& path, const std::string& name) {
  const app::StudyScope scope = app::current_study_scope(app);
  for (const app::ScopeBody& body : *scope) {
    if (body.path != path) continue;
    for (std::uint64_t f = body.face_start; f < body.face_end; ++f)
      if (auto face = app::sim_face_at(app, f); face && face->face.name == name) return std::move(*face);
  }
  return Fail("face introuvable : " + name);
}

// The keys are parameters because a contact reads two sides, `faces` with `component` and
// `faces_b` with `component_b`. One unknown name fails the whole list.
Read<std::vector<doc::SimFace>> arg_study_faces(app::AppState& app, const Json& args, std::string_view faces_key,
                                                std::string_view path_key) {
  auto path = arg_component_path(args, path_key);
  if (!path) return Fail(std::move(path.error()));
  auto names = arg_face_names(args, faces_key);
  if (!names) return Fail(std::move(names.error()));
  std::vector<doc::SimFace> faces;
  for (const std::string& name : *names) {
    auto face = find_study_face(app, *path, name);
    if (!face) return Fail(std::move(face.error()));
    faces.push_back(std::move(*face));
  }
  return faces;
}

Read<doc::SimMaterial> builtin_material(const std::string& name) {
  if (auto found = app::find_structural_material(name)) return *found;
  return Fail("materiau inconnu : " + name);
}

// Reads the listed numbers of `object` into the fields; the first that is present and no number fails.
template <class Target>
std::optional<std::string> read_numbers(const Json& object, std::initializer_list<std::pair<const char*, Target>> fields) {
  // Fields before the failing one are already written by then. The callers pass fields of a copy
  // of the study and drop that copy on an error, so a half-read change does not reach the
  // document.
  for (const auto& [key, target] : fields) {
    auto value = arg_number(object, key);
    if (!value) return std::move(value.error());
    // An absent number leaves the field at its present value, which lets a call change one setting
    // alone.
    if (*value) *target = **value;
  }
  return std::nullopt;
}

std::uint64_t saturated_iterations(double x) {
  // NaN is caught first because `std::max` would hand it on, and converting it to an integer is
  // undefined.
  if (std::isnan(x)) return 1;
  const double v = std::max(x, 1.0);
  // As a double this constant is 2 to the power 64, the first value that no longer fits, so the
  // test has to include equality. Anything from there up, infinity included, becomes the largest
  // integer.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

std::string object_expected(std::string_view name, const Json& value) {
  return std::string(name) + std::string(i18n::ui(" : objet attendu, ", ": an object expected, ")) + compact(value);
}

std::optional<std::string> set_mesh(doc::Simulation& study, const Json& mesh) {
  if (!mesh.is_object()) return object_expected("mesh", mesh);
  if (const Json* order = arg_value(mesh, "order"); order && order->is_string()) {
    std::string text = order->get<std::string>();
    // Just the ASCII letters are raised, so `t10` and `Quadratic` are accepted whatever the
    // locale. An error message shows the raised text, not the one given.
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (text == "T4" || text == "LINEAR") study.mesh.order = doc::ElementOrder::Linear;
    else if (text == "T10" || text == "QUADRATIC") study.mesh.order = doc::ElementOrder::Quadratic;
    else return "ordre inconnu : " + text + " (T4 ou T10)";
  }
  return read_numbers<double*>(mesh, {{"size", &study.mesh.size},
                                      {"grading", &study.mesh.grading},
                                      {"curvature", &study.mesh.curvature},
                                      {"thin_layers", &study.mesh.thin_layers}});
}

std::optional<std::string> set_topology(doc::Simulation& study, const Json& topology) {
  if (!topology.is_object()) return object_expected("topology", topology);
  doc::Topology& t = study.topology;
  if (auto e = read_numbers<double*>(topology, {{"volume_fraction", &t.volume_fraction},
                                                {"filter_radius", &t.filter_radius},
                                                {"threshold", &t.threshold},
                                                {"kept_depth", &t.kept_depth},
                                                {"patch_size", &t.patch_size}}))
    return e;
  // The iteration count is read apart from the other numbers because its field is an integer, and
  // the double has to be clamped before it is stored.
  auto iterations = arg_number(topology, "max_iterations");
  if (!iterations) return std::move(iterations.error());
  if (*iterations) t.max_iterations = saturated_iterations(**iterations);
  if (const std::optional<bool> keep = arg_bool(topology, "keep_conditions")) t.keep_conditions = *keep;
  return std::nullopt;
}

// An unknown word gives none, which the run tool turns into an error before any job is started.
std::optional<app::SimAction> action_of(std::string_view text) {
  if (text == "mesh") return app::SimAction::Mesh;
  if (text == "solve") return app::SimAction::Solve;
  if (text == "optimize") return app::SimAction::Optimize;
  if (text == "detect_contacts") return app::SimAction::DetectContacts;
  if (text == "to_design") return app::SimAction::ShapeToDesign;
  return std::nullopt;
}

// Tells whether an action that has ended left what it was started for. Contact detection and the
// transfer to the design have no lasting result to test here, so they count as reached.
bool action_goal_reached(app::AppState& app, app::SimAction action) {
  switch (action) {
    case app::SimAction::Optimize: return app::topology_results_current(app);
    case app::SimAction::Solve: return app::simulation_results_current(app);
    case app::SimAction::Mesh: return meshed(app);
    default: return true;
  }
}

// The empty text for other actions is not shown, since the word is asked for after a missed goal
// and just these three actions can miss one.
std::string action_word(app::SimAction action) {
  switch (action) {
    case app::SimAction::Mesh: return pair_text("Maillage", "Mesh");
    case app::SimAction::Solve: return pair_text("Calcul", "Solve");
    case app::SimAction::Optimize: return pair_text("Optimisation", "Optimization");
    default: return {};
  }
}

}  // namespace

ToolResult simulation_info_tool(app::AppState& app) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  return simulation_state_json(app);
}

// The changes are made on a copy of the active study and committed together at the end. If one
// argument is refused, the earlier ones of the same call are dropped with the copy and the
// document stays as it was.
ToolResult simulation_set_tool(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  doc::Simulation study = app::active_study(app);
  if (args.is_object() && !args.empty()) {
    if (const Json* mesh = arg_value(args, "mesh"))
      if (auto e = set_mesh(study, *mesh)) return Fail(std::move(*e));
    if (const std::optional<std::string> material = arg_str(args, "material")) {
      auto found = builtin_material(*material);
      if (!found) return Fail(std::move(found.error()));
      study.material = std::move(*found);
    }
    if (const Json* body_material = arg_value(args, "body_material")) {
      // A `body_material` that is no object is reported like one without a body name, as a missing
      // `body_material.body`.
      const std::optional<std::string> body = body_material->is_object() ? arg_str(*body_material, "body") : std::nullopt;
      if (!body) return Fail(missing_argument_error("body_material.body"));
      const app::StudyScope scope = app::current_study_scope(app);
      // The body is looked up by its shown name, and the first one wins when two share it. What
      // the study stores is the path and id found here, not the name.
      const auto target = std::ranges::find_if(*scope, [&](const app::ScopeBody& b) { return b.name == *body; });
      if (target == scope->end()) return Fail("corps inconnu : " + *body);
      // Without a material name the optional stays empty and is passed on that way, whereas an
      // unknown name fails the call.
      std::optional<doc::SimMaterial> material;
      if (const std::optional<std::string> name = arg_str(*body_material, "material")) {
        auto found = builtin_material(*name);
        if (!found) return Fail(std::move(found.error()));
        material = std::move(*found);
      }
      doc::set_body_material(study, target->path, target->body, material);
    }
    if (const Json* topology = arg_value(args, "topology"))
      if (auto e = set_topology(study, *topology)) return Fail(std::move(*e));
  }
  app::commit_study_change(app, std::move(study), i18n::ui("Etude (pilotage)", "Study (control)"), false);
  return simulation_state_json(app);
}

// Adds one condition, chosen by `kind`, to a copy of the study and commits it once at the end, so
// a refused argument adds nothing. Faces and value are read for each kind, so a malformed value
// fails even a kind that has no use for it.
ToolResult simulation_add_tool(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  const std::optional<std::string> kind = arg_str(args, "kind");
  if (!kind) return Fail(missing_argument_error("kind"));
  auto faces = arg_study_faces(app, args, "faces", "component");
  if (!faces) return Fail(std::move(faces.error()));
  doc::Simulation study = app::active_study(app);
  auto value = arg_number(args, "value");
  if (!value) return Fail(std::move(value.error()));
  // The vector is read on demand, so a malformed one matters just to displacement, force and
  // gravity.
  auto vector = [&]() -> Read<std::optional<Vec3>> { return arg_vector3(args, "vector"); };
  // Three outcomes are told apart: a malformed vector gives its own error, an absent one the
  // missing argument text, and a good one its three components.
  auto needed_vector = [&]() -> Read<Vec3> {
    auto v = vector();
    if (!v) return Fail(std::move(v.error()));
    if (!*v) return Fail(missing_argument_error("vector"));
    return **v;
  };
  auto needed_value = [&]() -> Read<double> {
    if (!*value) return Fail(missing_argument_error("value"));
    return **value;
  };
  auto name_for = [&](std::string_view fr, std::string_view en) { return arg_study_item_name(args, study, i18n::ui(fr, en)); };
  std::string name;
  if (*kind == "fixed" || *kind == "sliding") {
    const bool fixed = *kind == "fixed";
    name = fixed ? name_for("Encastrement", "Fixed") : name_for("Appui glissant", "Sliding");
    // A sliding support is stored as the type `Normal`, a fixed one as `Fixed`; the two share the
    // rest of this branch.
    study.supports.push_back({name, std::move(*faces), fixed ? doc::SupportType(doc::support_type::Fixed{})
                                                            : doc::SupportType(doc::support_type::Normal{})});
  } else if (*kind == "displacement") {
    auto v = needed_vector();
    if (!v) return Fail(std::move(v.error()));
    name = name_for("Impose", "Imposed");
    study.supports.push_back({name, std::move(*faces), doc::support_type::Displacement{{(*v)[0], (*v)[1], (*v)[2]}}});
  } else if (*kind == "force") {
    auto v = needed_vector();
    if (!v) return Fail(std::move(v.error()));
    name = name_for("Force", "Force");
    study.loads.push_back({name, std::move(*faces), doc::load_type::Force{{(*v)[0], (*v)[1], (*v)[2]}}});
  } else if (*kind == "pressure") {
    auto p = needed_value();
    if (!p) return Fail(std::move(p.error()));
    name = name_for("Pression", "Pressure");
    study.loads.push_back({name, std::move(*faces), doc::load_type::Pressure{*p}});
  } else if (*kind == "gravity") {
    auto v = vector();
    if (!v) return Fail(std::move(v.error()));
    // Gravity is the one kind whose vector may be left out: the load then points along negative Z
    // with 9810. A vector that is given replaces direction and size together.
    const Vec3 g = v->value_or(Vec3{0.0, 0.0, -9810.0});
    name = name_for("Pesanteur", "Gravity");
    study.loads.push_back({name, std::move(*faces), doc::load_type::Gravity{{g[0], g[1], g[2]}}});
  } else if (*kind == "local_size") {
    auto s = needed_value();
    if (!s) return Fail(std::move(s.error()));
    name = name_for("Taille", "Size");
    study.mesh.local.push_back({name, std::move(*faces), *s});
  } else if (*kind == "contact") {
    // The second side has its own component key, so the two sides of a contact may lie in
    // different components. `faces` is still intact if this fails, because it is moved at the end.
    auto side_b = arg_study_faces(app, args, "faces_b", "component_b");
    if (!side_b) return Fail(std::move(side_b.error()));
    doc::ContactType type = doc::ContactType::Bonded;
    if (const std::optional<std::string> text = arg_str(args, "contact")) {
      if (*text == "bonded") type = doc::ContactType::Bonded;
      else if (*text == "sliding") type = doc::ContactType::Sliding;
      else if (*text == "unilateral") type = doc::ContactType::Unilateral;
      else return Fail("contact inconnu : " + *text);
    }
    name = name_for("Contact", "Contact");
    // For a contact the value is optional and 0.05 stands in for a missing one, unlike pressure
    // and local size, which refuse to go on without it.
    study.contacts.push_back({name, std::move(*faces), std::move(*side_b), type, value->value_or(0.05)});
  } else if (*kind == "kept") {
    // Kept faces behave as a set: a face already in the list is skipped, whether it came from an
    // earlier call or stands twice in this one.
    for (doc::SimFace& face : *faces)
      if (std::ranges::find(study.topology.kept_faces, face) == study.topology.kept_faces.end())
        study.topology.kept_faces.push_back(std::move(face));
    // Kept faces are stored without a name of their own, so this fixed text serves for the undo
    // label and for `added`.
    name = pair_text("Faces conservees", "Kept faces");
  } else {
    return Fail("genre inconnu : " + *kind);
  }
  app::commit_study_change(app, std::move(study), fmt::format("{} {}", i18n::ui("Ajouter", "Add"), name), false);
  Json r = simulation_state_json(app);
  // For the named kinds this is the name to hand to `simulation_remove_tool`, which finds
  // conditions by name.
  r["added"] = name;
  return r;
}

// Removes every local size, support, load and contact that bears the name. The match is exact,
// case included.
ToolResult simulation_remove_tool(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  const std::optional<std::string> name = arg_str(args, "name");
  if (!name) return Fail(missing_argument_error("name"));
  doc::Simulation study = app::active_study(app);
  auto named = [&](const auto& item) { return item.name == *name; };
  // The count is summed over the four lists: a support and a load both called Base give 2 and both
  // go. Zero means the name is unknown, and the call fails before the selection or the document is
  // touched.
  const std::size_t removed = std::erase_if(study.mesh.local, named) + std::erase_if(study.supports, named) +
                              std::erase_if(study.loads, named) + std::erase_if(study.contacts, named);
  if (removed == 0) return Fail("condition introuvable : " + *name);
  // The selected condition may be one of those just erased, so the selection is cleared before the
  // shorter lists are committed.
  app.simulation->selected_condition.reset();
  app::commit_study_change(app, std::move(study), fmt::format("{} {}", i18n::ui("Supprimer", "Delete"), *name), false);
  return simulation_state_json(app);
}

// Starts the action and returns without waiting for it. A refusal is a finished result; otherwise
// the caller gets a function to ask again and again, which gives none until the jobs have ended.
control::ToolOutcome simulation_run_start(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return ToolResult(Fail(std::move(*error)));
  const std::optional<std::string> text = arg_str(args, "action");
  if (!text) return ToolResult(Fail(missing_argument_error("action")));
  const std::optional<app::SimAction> action = action_of(*text);
  if (!action) return ToolResult(Fail("action inconnue : " + *text));
  // Another job's outcome must not answer for this call.
  if (app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing)
    return ToolResult(Fail(app::simulation_running_text()));
  // An old message is cleared before the start, so the one read at the end was reported during
  // this action.
  app.status.report.reset();
  app::start_simulation_action(app, *action);
  // A steady clock, so a change of the system time neither shortens nor stretches the wait.
  const auto start = std::chrono::steady_clock::now();
  // The answer: asked after each round of job polls, by the frame or by the loop below.
  return control::LaterAnswer([&app, action = *action, start]() -> std::optional<ToolResult> {
    // Solving can mesh first, and between the two steps no job runs while the action is still
    // pending. Testing both keeps that gap from being taken for the end.
    if (app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing) {
      // A call its client gave up stops its jobs as the workspace's Stop does.
      if (control::current_call_cancelled()) {
        app::start_simulation_action(app, app::SimAction::Cancel);
        return ToolResult(Fail(pair_text("operation annulee", "operation cancelled")));
      }
      // None means ask again later. Once more than 3600 seconds have passed, the jobs are
      // cancelled and the call fails, so it does not leave them running behind it.
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <= 3600.0)
        return std::nullopt;
      app::start_simulation_action(app, app::SimAction::Cancel);
      return ToolResult(Fail(pair_text("delai depasse", "timed out")));
    }
    // A result added to the part rebuilds it: the answer describes the part once rebuilt.
    if (app.part_state->rebuild_receiver || app.part_state->rebuild_again) return std::nullopt;
    // The message is taken out of the status as it is read, so the answer carries it and the next
    // call does not find it again.
    const std::optional<app::StatusReport> message = std::exchange(app.status.report, std::nullopt);
    const bool goal = action_goal_reached(app, action);
    // Success is judged by the state of the study, not by the message: a solve that leaves no
    // current results fails even if its message sounds harmless, and that message becomes the
    // error text.
    if (!goal && (action == app::SimAction::Mesh || action == app::SimAction::Solve || action == app::SimAction::Optimize)) {
      // A goal not met is a failure, even when the last word was no warning (a cancelled job says so
      // neutrally).
      if (message) return ToolResult(Fail(message->text));
      return ToolResult(Fail(i18n::ui_english() ? fmt::format("{}: no result", action_word(action))
                                                : fmt::format("{} : sans resultat", action_word(action))));
    }
    // Reached when the goal is met or the action has none. The answer joins the state of the
    // part's features, the study and any message left by the job, which here is information and no
    // error.
    Json r = feature_status_report(app, std::nullopt);
    r["simulation"] = simulation_state_json(app);
    if (message) r["message"] = message->text;
    return ToolResult(std::move(r));
  });
}

// The blocking form of `simulation_run_start`: it does the polling that a frame would do and
// returns the final answer.
ToolResult simulation_run_tool(app::AppState& app, const Json& args) {
  control::ToolOutcome started = simulation_run_start(app, args);
  // A refused start is already a result and is returned at once, since no job was started to wait
  // for.
  if (auto* now = std::get_if<ToolResult>(&started)) return std::move(*now);
  const control::LaterAnswer& later = std::get<control::LaterAnswer>(started);
  // Without a frame loop, the jobs are polled here.
  for (;;) {
    // The pause keeps the loop from using a whole core. The polls come before the question because
    // they take in finished work; without them the state that `later` tests would not move on.
    // While a job runs, the time limit inside `later` also ends this loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app::poll_rebuild(app);
    if (app.edit_mode == app::EditMode::Assembly) app::poll_assembly_jobs(app);
    app::poll_simulation_jobs(app);
    if (auto answer = later()) return std::move(*answer);
  }
}

// Old results are refused rather than shown, so the ranges belong to the study and geometry as
// they are now.
ToolResult simulation_results_tool(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  if (!app::simulation_results_current(app))
    return Fail(pair_text("pas de resultats a jour : lancez simulation_run action=solve",
                          "no up-to-date results: run simulation_run action=solve"));
  const std::optional<std::string> wanted = arg_str(args, "quantity");
  Json r = Json::object();
  // Starts true when no quantity is asked for, so an empty request lists them all. A known
  // quantity without a range is no error: the answer then holds just the summary.
  bool known = !wanted;
  for (const QuantityName& q : kQuantities) {
    if (wanted && *wanted != q.name) continue;
    known = true;
    add_range(app, r, q);
  }
  if (!known) return Fail("grandeur inconnue : " + *wanted);
  r["summary"] = app::results_summary_text(app);
  return r;
}

// Writes the report with or without pictures. A caller without graphics, or a renderer that cannot
// be had, gives a report without them and not a failure.
ToolResult simulation_report_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  const std::optional<std::string> path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  render::OffscreenRenderer* renderer = graphics ? graphics->offscreen() : nullptr;
  // An explicit false is needed to leave the pictures out; a missing `images` keeps them whenever
  // there is a renderer. The same pointer decides `images` in the answer, which tells whether a
  // renderer was passed on.
  if (arg_bool(args, "images") == std::optional<bool>(false)) renderer = nullptr;
  if (auto written = app::export_report_html(app, *path, renderer); !written) return Fail(std::move(written.error()));
  return Json::object({{"path", *path}, {"images", renderer != nullptr}});
}

// Whether there is something to export is decided by `export_results_vtu`, whose error becomes
// that of the tool. The path is answered once the write has succeeded.
ToolResult simulation_export_vtu_tool(app::AppState& app, const Json& args) {
  if (auto error = require_simulation_context(app)) return Fail(std::move(*error));
  const std::optional<std::string> path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  if (auto written = app::export_results_vtu(app, *path); !written) return Fail(std::move(written.error()));
  return Json::object({{"path", *path}});
}

}  // namespace vx::tools
