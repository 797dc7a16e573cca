// assembly_info, add_component, add_mate, update_assembly and unlink_component, over the assembly
// workspace's actions.
#include <algorithm>

#include <fmt/format.h>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/links.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/assembly_refs.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"
#include "tools/words.hpp"

namespace vx::tools {

namespace {

using Fail = std::unexpected<std::string>;

// Gives the ids in brackets, so ids 4 and 2 become "[4, 2]" and an empty path "[]". The not-found
// errors quote the path this way.
std::string path_text(const std::vector<doc::ComponentId>& path) {
  std::string out = "[";
  for (std::size_t i = 0; i < path.size(); ++i) out += (i ? ", " : "") + std::to_string(path[i].value);
  return out + "]";
}

Json translation_json(const doc::Vec3& t) { return Json::array({t[0], t[1], t[2]}); }

// A linear search that returns the first component with this id, or null. The pointer goes into
// `a.components`, so it holds only as long as that vector is neither changed nor replaced.
const doc::Component* find_component(const doc::Assembly& a, std::uint32_t id) {
  for (const doc::Component& c : a.components)
    if (c.id.value == id) return &c;
  return nullptr;
}

}  // namespace

// Settles the assembly in a fixed order: select, activate, wait for the document job, check what
// is really shown, wait for the rebuild, then start a job if asked. Without an `assembly` argument
// it works on the one already shown. The assembly job is only started here, so a caller that needs
// its results waits with `wait_assembly_jobs`.
Read<std::size_t> require_assembly_shown(app::AppState& app, const Json& args, bool evaluate) {
  bool switched = false;
  if (const Json* selector = arg_value(args, "assembly")) {
    auto index = select_assembly_index(app.document->assemblies, *selector);
    if (!index) return Fail(index.error());
    // Naming the assembly that is already on screen activates nothing. Coming back to the same
    // assembly from another edit mode does activate it, but leaves `switched` false.
    if (*index != app.active_assembly || app.edit_mode != app::EditMode::Assembly) {
      // Compared before the activation, because afterwards `active_assembly` may already be the
      // requested index and the change could no longer be seen.
      switched = *index != app.active_assembly;
      app::activate_document_item(app, doc::document_item::Assembly{*index});
      // A linked assembly opens its file as a document job.
      if (!wait_for_document_job(app, std::chrono::seconds{900}))
        return Fail(std::string(i18n::ui("tache trop longue", "task too long")));
    }
  }
  // Tested after the activation, so it covers both a call without a selector and an activation
  // that did not lead to an assembly. The range test is what lets callers index `assemblies` with
  // the result without checking again.
  if (app.edit_mode != app::EditMode::Assembly || app.active_assembly >= app.document->assemblies.size())
    return Fail(std::string(
        i18n::ui("aucun assemblage affiche (set_active assembly=...)", "no assembly shown (set_active assembly=...)")));
  app::wait_for_rebuild(app);
  // What the workspace's frame does when it shows the assembly: a job for parts that changed or were
  // never evaluated.
  // Another assembly shown: its scene and solve come with a job even when no part changed.
  if (evaluate && switched) app::start_assembly_jobs(app);
  else if (evaluate) app::check_assembly_job_start(app);
  return static_cast<std::size_t>(app.active_assembly);
}

Json assembly_status_value(const app::AppState& app) {
  if (!app.assembly->last_solve) return Json();
  return std::string(solve_status_text(app.assembly->last_solve->status));
}

Read<std::vector<doc::ComponentId>> component_path_arg(const Json& args) {
  const Json* value = arg_value(args, "component");
  if (!value) return Fail(missing_argument_error("component"));
  return parse_number_list(value);
}

// Reads one side of a mate in either of two forms. The stored form is converted without looking
// its path up in the document. The other form is resolved against the evaluated topology of the
// part, so the assembly jobs must have finished before the call.
Read<doc::MateRef> mate_ref_from_arg(app::AppState& app, const Json& value) {
  if (!value.is_object() || value.empty()) return Fail(missing_argument_error("component"));
  // The presence of either key selects the stored form, even when its value is null; `component`,
  // `face` and `edge` are then not looked at by this function.
  if (value.contains("path") || value.contains("element")) {
    auto data = record::from_value<doc::MateRefData>(value);
    if (!data) return Fail(refused_record_error("", data.error()));
    if (!data->element && !data->face)
      return Fail(std::string(i18n::ui("element de contrainte manquant", "missing mate element")));
    auto ref = doc::mate_ref_from_data(std::move(*data));
    if (!ref) return Fail(ref.error());
    return *ref;
  }
  auto path = component_path_arg(value);
  if (!path) return Fail(path.error());
  const auto not_found = [&] {
    return Fail(std::string("composant introuvable : ") + path_text(*path));
  };
  // Refusing an empty path here guarantees that the loop below runs at least once, so `last` is
  // not null when its source is read after it.
  if (path->empty()) return not_found();
  // The walk starts in the active assembly and steps down through subassemblies. For [4, 2],
  // component 4 is found in the active assembly; if its source is assembly 1, component 2 is then
  // searched in `assemblies[1]`.
  std::size_t current = app.active_assembly;
  const doc::Component* last = nullptr;
  for (const doc::ComponentId& id : *path) {
    if (current >= app.document->assemblies.size()) return not_found();
    last = find_component(app.document->assemblies[current], id.value);
    if (!last) return not_found();
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&last->source)) current = sub->value;
  }
  // Faces and edges are looked up per part, so the path has to end on one. This test also comes
  // before the `std::get` below, which throws when the source is not a part.
  if (std::holds_alternative<doc::component_source::Assembly>(last->source))
    return Fail(std::string(i18n::ui("choisir une piece du sous-assemblage (chemin [id, id...])",
                                     "pick a part of the subassembly (path [id, id...])")));
  const std::size_t part = std::get<doc::component_source::Part>(last->source).value;
  const auto& topologies = app.assembly->part_topologies;
  // The topologies are indexed by part; an index past their end and an empty entry both count as a
  // part without a body.
  if (part >= topologies.size() || !topologies[part])
    return Fail(std::string(i18n::ui("piece sans corps", "part without a body")));
  const features::BodyTopology& topology = topologies[part]->topology;
  // When both `face` and `edge` are given, the face is used and the edge is not read.
  if (const Json* face = arg_value(value, "face")) {
    auto index = select_face_index(topology.names, *face);
    if (!index) return Fail(index.error());
    // The mate keeps a reference built from the topology, not the index that was selected. A face
    // for which no such reference can be made is refused.
    auto ref = features::face_ref_of(topology, *index);
    if (!ref) return Fail(std::string(i18n::ui("face sans nom", "face without a name")));
    return doc::MateRef{*path, doc::mate_element::Face{std::move(*ref)}};
  }
  const Json* edge = arg_value(value, "edge");
  if (!edge) return Fail(missing_argument_error("face | edge"));
  // Only an unsigned integer counts as an index: -1, 2.0 and "2" are refused, with the value
  // quoted in the error.
  if (!edge->is_number_unsigned())
    return Fail(std::string(i18n::ui("arete : indice attendu, ", "edge : index expected, ")) + compact(*edge));
  const std::uint64_t e = edge->get<std::uint64_t>();
  // The range is tested on the 64-bit value before the cast, so a huge number cannot be narrowed
  // into a valid index. With 12 edges, 11 is the last one accepted. An edge without a reference
  // gets the same error as one out of range.
  auto ref = e < topology.edges.size() ? features::edge_ref_of(topology, static_cast<std::size_t>(e)) : std::nullopt;
  if (!ref) return Fail(std::string(i18n::ui("arete introuvable : ", "edge not found : ")) + std::to_string(e));
  return doc::MateRef{*path, doc::mate_element::Edge{std::move(*ref)}};
}

// Passes `evaluate` as false, so asking for information starts no assembly job; the status is that
// of the last solve, or null.
ToolResult assembly_info_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args, false);
  if (!index) return Fail(index.error());
  const doc::Assembly& a = app.document->assemblies[*index];
  Json components = Json::array(), mates = Json::array();
  for (const doc::Component& c : a.components)
    components.push_back(component_record(c, app.document->parts, app.document->assemblies));
  for (const doc::Mate& m : a.mates) mates.push_back(mate_record(m));
  Json r = Json::object();
  r["index"] = record::num_u(*index);
  r["name"] = a.name;
  r["components"] = std::move(components);
  r["mates"] = std::move(mates);
  r["status"] = assembly_status_value(app);
  return r;
}

// Works in two steps: the component is inserted and its job awaited, then a second solve applies
// `position` and `grounded` to it. `part` takes precedence over `subassembly` when both are given.
ToolResult add_component_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  doc::ComponentSource source;
  if (const Json* part = arg_value(args, "part")) {
    auto p = select_part_index(app.document->parts, *part);
    if (!p) return Fail(p.error());
    source = doc::component_source::Part{*p};
  } else if (const Json* sub = arg_value(args, "subassembly")) {
    auto s = select_assembly_index(app.document->assemblies, *sub);
    if (!s) return Fail(s.error());
    source = doc::component_source::Assembly{*s};
    // The comparison catches an assembly placed directly in itself, and `assembly_contains` is
    // there for containment through nested levels. Both come before the insertion, so a refusal
    // leaves the document as it was.
    if (*s == *index || doc::assembly_contains(*app.document, *index, source))
      return Fail(std::string(i18n::ui("un assemblage ne se contient pas", "an assembly cannot contain itself")));
  } else {
    return Fail(missing_argument_error("part | subassembly"));
  }
  // Cleared first, so that an id left by an earlier insertion cannot pass for this one. Having a
  // value after the wait is the only sign that the insertion succeeded.
  app.assembly->last_inserted_component.reset();
  app::insert_component(app, source);
  app::wait_assembly_jobs(app);
  if (!app.assembly->last_inserted_component)
    return Fail(std::string(i18n::ui("insertion impossible", "cannot insert")));
  const std::uint32_t id = *app.assembly->last_inserted_component;
  auto position = arg_point3(arg_value(args, "position"), "position");
  if (!position) return Fail(position.error());
  const std::optional<bool> grounded = arg_bool(args, "grounded");
  // An explicit `grounded` of false also enters here, since the test is whether the argument was
  // given. The copy is taken after the insertion, so it contains the new component.
  if (*position || grounded) {
    doc::Assembly copy = app.document->assemblies[*index];
    for (doc::Component& c : copy.components)
      if (c.id.value == id) {
        if (*position) c.transform.translation = **position;
        if (grounded) c.grounded = *grounded;
      }
    app::solve_active_assembly(app, std::move(copy), i18n::ui("Placer le composant", "Place the component"), false);
    app::wait_assembly_jobs(app);
  }
  Json r = Json::object();
  r["id"] = record::num_u(id);
  // Searched again after the solve, so the answer gives the translation the document now holds,
  // which may differ from the requested one. If the component is no longer there, name and
  // translation are null.
  const doc::Component* c = find_component(app.document->assemblies[*index], id);
  r["name"] = c ? Json(c->name) : Json();
  r["translation"] = c ? translation_json(c->transform.translation) : Json();
  return r;
}

ToolResult add_mate_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  // The topologies read by `mate_ref_from_arg` come with the assembly jobs, which
  // `require_assembly_shown` may only just have started.
  app::wait_assembly_jobs(app);
  auto value = arg_number(args, "value");
  if (!value) return Fail(value.error());
  const Json* kind_arg = arg_value(args, "kind");
  if (!kind_arg || !kind_arg->is_string()) return Fail(missing_argument_error("kind"));
  auto kind = parse_mate_kind(kind_arg->get<std::string>(), *value);
  if (!kind) return Fail(kind.error());
  const Json* a_arg = arg_value(args, "a");
  if (!a_arg) return Fail(missing_argument_error("a"));
  auto a = mate_ref_from_arg(app, *a_arg);
  if (!a) return Fail(a.error());
  const Json* b_arg = arg_value(args, "b");
  if (!b_arg) return Fail(missing_argument_error("b"));
  auto b = mate_ref_from_arg(app, *b_arg);
  if (!b) return Fail(b.error());
  // Whole paths are compared: [4, 2] and [5, 2] are different components although both end in 2.
  // This has to precede the call below, which moves both references away.
  if (a->path == b->path)
    return Fail(std::string(
        i18n::ui("les deux elements sont sur le meme composant", "both elements are on the same component")));
  auto id = app::add_mate_and_solve(app, *kind, std::move(*a), std::move(*b), !value->has_value());
  // No frame moves the components for a control call: its answer and what follows see them in place.
  app::commit_pending_assembly(app);
  app::wait_assembly_jobs(app);
  Json r = Json::object();
  // A null id means the action returned none; the solve status is answered all the same.
  r["id"] = id ? Json(record::num_u(*id)) : Json();
  r["status"] = assembly_status_value(app);
  return r;
}

ToolResult update_assembly_tool(app::AppState& app) {
  // The empty object stands for no selector, so the tool acts on the assembly already shown and
  // fails if there is none.
  auto index = require_assembly_shown(app, Json::object());
  if (!index) return Fail(index.error());
  const bool reread = app::update_assembly_action(app);
  app::wait_for_rebuild(app);
  app::wait_assembly_jobs(app);
  Json r{{"reread_links", reread}, {"status", assembly_status_value(app)}};
  // A link that could not be read stays, its part a stub: which, and why.
  if (!app.files->unresolved_links.empty()) {
    Json unresolved = Json::array();
    for (const auto& [path, why] : app.files->unresolved_links) unresolved.push_back(Json{{"path", path}, {"reason", why}});
    r["unresolved_links"] = std::move(unresolved);
  }
  return r;
}

ToolResult unlink_component_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args);
  if (!index) return Fail(index.error());
  auto path = component_path_arg(args);
  if (!path) return Fail(path.error());
  const auto removed = app::break_component_link(app, *path);
  if (!removed) {
    // Takes the message out of the status while answering with it, so it does not also stay there
    // as a pending report. The not-found text serves when the action left no message.
    if (auto message = std::exchange(app.status.report, std::nullopt)) return Fail(message->text);
    return Fail(std::string("composant introuvable : ") + path_text(*path));
  }
  // The order matters: the rebuild has to finish before the check can tell whether parts changed,
  // and the wait then covers any job that check started.
  app::wait_for_rebuild(app);
  app::check_assembly_job_start(app);
  app::wait_assembly_jobs(app);
  return Json{{"documents", record::num_u(removed->first)}, {"references", record::num_u(removed->second)}};
}

}  // namespace vx::tools
