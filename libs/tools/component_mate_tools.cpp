// move_component, remove_component, remove_mate, update_mate, insert_link and check_interference.
#include <cmath>
#include <filesystem>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/documents/links.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/record_entries.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/assembly_refs.hpp"
#include "tools/handlers.hpp"
#include "tools/placements.hpp"

namespace vx::tools {

namespace {

using Fail = std::unexpected<std::string>;

// One top-level component id from `component`.
Read<std::uint32_t> top_level_component(const Json& args) {
  // The argument can address a component inside a subassembly. Only a path of a single id is
  // accepted: 3 alone gives 3, while 3 followed by 5 is refused, because these tools edit the
  // shown assembly's own component list.
  auto path = component_path_arg(args);
  if (!path) return Fail(path.error());
  if (path->size() != 1)
    return Fail(std::string(i18n::ui("component : composant de premier niveau", "component : a top-level component")));
  return path->front().value;
}

Read<std::uint32_t> mate_id(const Json& args) {
  // The bound protects the cast below: 4294967295 still fits in 32 bits, whereas 4294967296 would
  // be cut to 0 and point at another mate. Negative and fractional numbers are not unsigned and
  // get the same error.
  const Json* value = arg_value(args, "mate");
  if (!value || !value->is_number_unsigned() || value->get<std::uint64_t>() > 0xffffffffu)
    return Fail(missing_argument_error("mate"));
  return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

// Returns a pointer into a.components, valid until that list changes or is moved, and null for an
// unknown id. Used on copies for editing and on the document for reading results back.
doc::Component* find_component(doc::Assembly& a, std::uint32_t id) {
  for (doc::Component& c : a.components)
    if (c.id.value == id) return &c;
  return nullptr;
}

}  // namespace

// Replaces the whole assembly in one journal step under `label`, then starts the assembly jobs and
// waits for them, so callers read a settled state. Returns nothing on success; when the step is
// refused it returns the error text and starts no job.
std::optional<std::string> commit_assembly_edit(app::AppState& app, std::size_t index, doc::Assembly edited,
                                                std::string_view label) {
  auto recorded =
      app::record_replace_assembly(*app.journal, *app.document, index, std::move(edited), std::string(label));
  if (!recorded) return doc::feature_order_error_text(recorded.error());
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  return std::nullopt;
}

// Builds the new placement on a copy and hands it to the solver instead of commit_assembly_edit.
// Every refusal happens before that call, so a bad argument leaves the document as it was.
ToolResult move_component_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  app::wait_assembly_jobs(app);
  auto id = top_level_component(args);
  if (!id) return Fail(id.error());
  // Only the JSON value true counts; 1 or "true" means a relative move. The flag governs
  // translation and rotation alike.
  const bool absolute = arg_value(args, "absolute") && *arg_value(args, "absolute") == Json(true);
  doc::Assembly copy = app.document->assemblies[*index];
  doc::Component* c = find_component(copy, *id);
  if (!c)
    return Fail(std::string("composant introuvable : ") + std::to_string(*id));
  // Two layers again: an error for a malformed point, an empty value for an absent one, in which
  // case the position is kept.
  auto translation = arg_point3(arg_value(args, "translation"), "translation");
  if (!translation) return Fail(translation.error());
  // Starts from the present placement, so whatever the caller omits stays as it is.
  doc::Transform t = c->transform;
  if (*translation) {
    // With the component at x = 10 and a translation of 5, x becomes 15 for a relative move and 5
    // for an absolute one.
    for (int k = 0; k < 3; ++k)
      t.translation[k] = absolute ? (**translation)[k] : t.translation[k] + (**translation)[k];
  }
  if (const Json* rotation = arg_value(args, "rotation")) {
    // Once "rotation" is given, both axis and angle are required; neither has a default.
    const Json* axis = rotation->is_object() ? arg_value(*rotation, "axis") : nullptr;
    if (!axis) return Fail(missing_argument_error("rotation.axis"));
    auto a = arg_point3(axis, "rotation.axis");
    if (!a) return Fail(a.error());
    if (!*a) return Fail(missing_argument_error("rotation.axis"));
    const Json* angle = arg_value(*rotation, "angle");
    if (!angle) return Fail(missing_argument_error("rotation.angle"));
    auto degrees = arg_number(*rotation, "angle");
    if (!degrees) return Fail(degrees.error());
    const auto [x, y, z] = **a;
    // Reciprocal of the axis length. A zero axis gives infinity, and components so large that
    // their squares overflow give 0; both fail the test below and end as a zero direction. An axis
    // of (0, 0, 2) gives 0.5 and the unit vector (0, 0, 1).
    const double r = 1.0 / std::sqrt(x * x + y * y + z * z);
    const bool usable = std::isfinite(r) && r > 0.0;
    const assembly::Vec3 n = usable ? assembly::Vec3{x * r, y * r, z * r} : assembly::Vec3{0, 0, 0};
    if (n == assembly::Vec3{0, 0, 0})
      return Fail(std::string(i18n::ui("rotation.axis : direction nulle", "rotation.axis : zero direction")));
    // Degrees to radians, then halved, as a unit quaternion holds the half angle. The order is x,
    // y, z, w: 90 degrees about Z gives about (0, 0, 0.7071, 0.7071).
    const double h = **degrees * 0.017453292519943295 * 0.5;
    const assembly::Quat q{n[0] * std::sin(h), n[1] * std::sin(h), n[2] * std::sin(h), std::cos(h)};
    // The operands must keep this order, since quaternion products do not commute. Only the
    // rotation is touched: the component turns about its own origin and its translation stays.
    t.rotation = absolute ? q : assembly::quat_mul(q, t.rotation);
  }
  // Brings the quaternion back to unit length, because rounding builds up over repeated relative
  // turns. It runs even when no rotation was asked for; a zero or non-finite length is left alone,
  // as dividing by it would spoil all four values.
  const double len = std::sqrt(t.rotation[0] * t.rotation[0] + t.rotation[1] * t.rotation[1] +
                               t.rotation[2] * t.rotation[2] + t.rotation[3] * t.rotation[3]);
  if (len > 0.0 && std::isfinite(len))
    for (double& v : t.rotation) v /= len;
  c->transform = t;
  // Without the argument the component keeps its present grounded state.
  if (auto grounded = arg_bool(args, "grounded")) c->grounded = *grounded;
  app::solve_active_assembly(app, std::move(copy), i18n::ui("Deplacer le composant", "Move the component"), false);
  app::wait_assembly_jobs(app);
  Json r = Json::object();
  r["id"] = record::num_u(*id);
  // Looked up again by id, because `c` pointed into the copy that has been moved away. The answer
  // reports the placement found in the document after the solve, which may differ from the one
  // requested.
  const doc::Component* now = find_component(app.document->assemblies[*index], *id);
  r["translation"] =
      now ? Json::array({now->transform.translation[0], now->transform.translation[1], now->transform.translation[2]})
          : Json();
  r["rotation"] = now ? Json::array({now->transform.rotation[0], now->transform.rotation[1], now->transform.rotation[2],
                                     now->transform.rotation[3]})
                      : Json();
  r["grounded"] = now ? Json(now->grounded) : Json();
  r["status"] = assembly_status_value(app);
  return r;
}

// Frame shared by remove_component, remove_mate and update_mate: `edit` changes a copy and returns
// the answer, then the copy is committed. If `edit` fails, the copy is dropped and nothing is
// recorded, so an edit may stop halfway without harm.
Read<Json> edit_assembly_copy(app::AppState& app, const Json& args, std::string_view label, const AssemblyEdit& edit) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  // The copy later replaces the whole assembly, so a change made between copying and committing
  // would be lost; running jobs are finished first.
  app::wait_assembly_jobs(app);
  doc::Assembly copy = app.document->assemblies[*index];
  auto answer = edit(copy);
  if (!answer) return answer;
  // The status is added to the answer only after this commit, so that it describes the assembly
  // with the edit applied.
  if (auto failed = commit_assembly_edit(app, *index, std::move(copy), label)) return Fail(*failed);
  (*answer)["status"] = assembly_status_value(app);
  return answer;
}

ToolResult remove_component_tool(app::AppState& app, const Json& args) {
  auto id = top_level_component(args);
  if (!id) return Fail(id.error());
  // Both fields go together: with the path alone cleared, add_assembly_commands would rebuild one
  // from the component id.
  app.assembly->selected_component.reset();
  app.assembly->selected_path.clear();
  return edit_assembly_copy(app, args, i18n::ui("Retirer le composant", "Remove the component"),
                            [&](doc::Assembly& copy) -> Read<Json> {
                              // Tested before the removal, so an unknown id gives an error and not
                              // a journal step that changes nothing.
                              if (!find_component(copy, *id))
                                return Fail("composant introuvable : " + std::to_string(*id));
                              doc::remove_component(copy, doc::ComponentId{*id});
                              return Json{{"removed", record::num_u(*id)}};
                            });
}

ToolResult remove_mate_tool(app::AppState& app, const Json& args) {
  auto id = mate_id(args);
  if (!id) return Fail(id.error());
  return edit_assembly_copy(app, args, i18n::ui("Supprimer la contrainte", "Delete the joint"),
                            [&](doc::Assembly& copy) -> Read<Json> {
                              // erase_if returns how many mates it removed; 0 means the id is
                              // unknown, and failing here keeps an unchanged assembly out of the
                              // journal.
                              if (std::erase_if(copy.mates, [&](const doc::Mate& m) { return m.id == *id; }) == 0)
                                return Fail(
                                    std::string(i18n::ui("contrainte introuvable : ", "constraint not found : ")) +
                                    std::to_string(*id));
                              return Json{{"removed", record::num_u(*id)}};
                            });
}

ToolResult update_mate_tool(app::AppState& app, const Json& args) {
  auto id = mate_id(args);
  if (!id) return Fail(id.error());
  return edit_assembly_copy(
      app, args, i18n::ui("Modifier la contrainte", "Edit the joint"), [&](doc::Assembly& copy) -> Read<Json> {
        // `it` points into the copy, so the assignments below reach the document only through the
        // commit.
        auto it = std::find_if(copy.mates.begin(), copy.mates.end(), [&](const doc::Mate& m) { return m.id == *id; });
        if (it == copy.mates.end())
          return Fail(std::string(i18n::ui("contrainte introuvable : ", "constraint not found : ")) +
                      std::to_string(*id));
        // Each field is optional, and one of the wrong JSON type is passed over without an error.
        if (const Json* v = arg_value(args, "suppressed"); v && v->is_boolean()) it->suppressed = v->get<bool>();
        if (const Json* v = arg_value(args, "name"); v && v->is_string()) it->name = v->get<std::string>();
        // The number is stored as given, with no conversion. On a mate that is neither a distance
        // nor an angle the whole edit fails, and the name or suppressed state set just above is
        // dropped with the copy.
        if (const Json* v = arg_value(args, "value"); v && v->is_number()) {
          if (auto* d = std::get_if<doc::mate_kind::Distance>(&it->kind)) d->value = v->get<double>();
          else if (auto* a = std::get_if<doc::mate_kind::Angle>(&it->kind)) a->value = v->get<double>();
          else
            return Fail(std::string(i18n::ui("value : contrainte de distance ou d'angle seulement",
                                             "value : distance or angle mates only")));
        }
        // Swaps the two sides, so it is a toggle and not a state: sending true twice restores the
        // first order, and false does nothing.
        if (const Json* v = arg_value(args, "flip"); v && *v == Json(true)) std::swap(it->a, it->b);
        return doc::mate_to_value_app(*it);
      });
}

ToolResult insert_link_tool(app::AppState& app, const Json& args) {
  const Json* path = arg_value(args, "path");
  if (!path || !path->is_string()) return Fail(missing_argument_error("path"));
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  // The insertion's outcome is judged by comparing this count with the one afterwards.
  const std::size_t before = app.document->assemblies[*index].components.size();
  app::insert_linked_file(app, std::filesystem::path(path->get<std::string>()));
  // The order counts: the rebuild ends first, then an assembly job gets its chance to start, and
  // only then is there something for the last wait to wait for.
  app::wait_for_rebuild(app);
  app::check_assembly_job_start(app);
  app::wait_assembly_jobs(app);
  // Read anew after the insertion; a reference taken earlier might no longer be valid.
  const auto& components = app.document->assemblies[*index].components;
  if (components.size() == before) {
    // The action's own message is the answer; the status line drops it.
    auto message = std::exchange(app.status.report, std::nullopt);
    app.status.current.reset();
    if (message) return Fail(message->text);
    return Fail(std::string(i18n::ui("insertion impossible : ", "cannot insert : ")) + path->get<std::string>());
  }
  // Takes the last component as the inserted one, which relies on insertions being appended to the
  // list.
  Json component = components.empty()
                       ? Json()
                       : Json{{"id", record::num_u(components.back().id.value)}, {"name", components.back().name}};
  return Json{{"component", std::move(component)}};
}

ToolResult check_interference_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  app::wait_assembly_jobs(app);
  app::AssemblyState& s = *app.assembly;
  // The scene can lag behind the document. It is brought up to date before the check, because the
  // names below are built from these same instances.
  if (s.instances != app::assembly_instances(*app.document, *index)) app::update_assembly_scene(app, true);
  app::check_interferences(app);
  std::vector<std::string> names;
  names.reserve(s.instances.size());
  // `names` follows s.instances in order and length, so no instance may be skipped:
  // interference_json receives only the names and the pairs, and has nothing else to match them
  // by.
  app::ComponentPathNamer namer(app.document->assemblies);
  for (const app::SceneInstance& inst : s.instances) names.push_back(namer.text(*index, inst.path));
  std::vector<Interference> pairs;
  if (s.interferences)
    for (const app::InterferencePair& p : *s.interferences) pairs.push_back({p.a, p.b, p.volume});
  return Json{{"count", record::num_u(pairs.size())}, {"interferences", interference_json(names, pairs)}};
}

}  // namespace vx::tools
