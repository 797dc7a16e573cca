// list_features, get_feature, add_feature, update_feature, remove_feature; set_parameter,
// remove_parameter, bind.
#include "tools/handlers.hpp"

#include <string>
#include <vector>

#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/records/app_values.hpp"
#include "expr/error.hpp"
#include "expr/names.hpp"
#include "expr/parameters.hpp"
#include "expr/eval.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// A text as it is, a number as its JSON text.
std::optional<std::string> expression_text(const Json* v) {
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return compact(*v);
  // A boolean, null, array or object gives no text, just as an absent value does. bind_tool needs
  // the two apart, so it also looks at the pointer it passed in.
  return std::nullopt;
}

// The keys of `changes` that have no place in the feature's tree, before the change or after: names of
// no field. A removal (null) is none of them.
void unmatched_keys(const Json& changes, const Json* before, const Json* after, const std::string& prefix,
                    std::vector<std::string>& out) {
  // The recursion ends at any value that is not an object. An array counts as one value here, so
  // the keys of objects inside it are not looked at.
  if (!changes.is_object()) return;
  // Looks a key up in a tree that may be absent or may not be an object. Both cases answer null,
  // so the recursion can go on when only one of the two trees has the branch.
  const auto at = [](const Json* tree, const std::string& key) -> const Json* {
    if (!tree || !tree->is_object()) return nullptr;
    const auto it = tree->find(key);
    return it == tree->end() ? nullptr : &*it;
  };
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) continue;
    const Json* b = at(before, key);
    const Json* a = at(after, key);
    // Presence in one tree is enough, since a change may bring in a key or make one disappear.
    // With changes {"a":{"b":1}} and trees that both hold "a" but no "b", the first pass finds "a"
    // and goes down with the prefix "a.", and the second pass reports "a.b".
    if (!a && !b) out.push_back(prefix + key);
    else unmatched_keys(value, b, a, prefix + key + ".", out);
  }
}

// Cuts a status report down to the two entries a caller needs. A report without a status reads as
// "not_evaluated", and "error" is present in the result even when it is null.
Json status_of(const Json& report) {
  Json r = Json::object();
  r["status"] = report.value("status", "not_evaluated");
  r["error"] = report.contains("error") ? report["error"] : Json();
  return r;
}

}  // namespace

ToolResult list_features_tool(app::AppState& app, const Json& args) {
  if (const Json* part = arg_value(args, "part")) {
    auto index = select_part_index(app.document->parts, *part);
    if (!index) return Fail(index.error());
    // The part already active in part mode is left as it is. The same part under another mode,
    // such as an open sketch, still goes through activation, which ends that edit.
    if (*index != app::active_part(app) || app.edit_mode != app::EditMode::Part)
      app::activate_document_item(app, doc::document_item::Part{*index});
  }
  // The outcomes listed below come from the rebuild, so it has to finish first. The reference to
  // the part is taken after the wait, and after any activation, so that it names the part now
  // active.
  app::wait_for_rebuild(app);
  const doc::Part& part = active_part_of(app);
  Json r = Json::object();
  r["part"] = record::num_u(app::active_part(app));
  r["name"] = part.name;
  // Null stands for an inactive marker, which keeps it distinct from an active marker at position
  // 0.
  r["rollback"] = app.rollback_marker.active ? record::num_u(app.rollback_marker.position) : Json();
  Json features = Json::array();
  for (const auto& f : part.features) features.push_back(feature_list_record(f, feature_outcomes(app)));
  r["features"] = std::move(features);
  return r;
}

ToolResult get_feature_tool(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "id");
  if (!id) return Fail(id.error());
  // Waiting comes before the lookup, so the status belongs to the finished rebuild and the pointer
  // is not held across it.
  app::wait_for_rebuild(app);
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  Json r = status_of(feature_status_report(app, *id));
  r["feature"] = doc::feature_to_value_app(*f);
  return r;
}

ToolResult add_feature_tool(app::AppState& app, const Json& args) {
  const Json* feature = arg_value(args, "feature");
  if (!feature) return Fail(missing_argument_error("feature"));
  // The record is read completely before anything is added: one that cannot be read is refused
  // here and the document stays as it was.
  auto kind = doc::feature_kind_from_value_app(*feature);
  if (!kind) return Fail(refused_record_error("feature", kind.error()));
  auto id = add_new_feature(app, std::move(*kind), arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  return change_report(app, *id);
}

// Edits a feature by way of its record: the feature is written out as a tree, the changes are
// merged into it, and the result is read back as a feature and journalled. Every refusal up to the
// journal call leaves the feature unchanged.
ToolResult update_feature_tool(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "id");
  if (!id) return Fail(id.error());
  const Json* changes = arg_value(args, "changes");
  if (!changes) return Fail(missing_argument_error("changes"));
  // Checked before the open edit is left, so a blank name is refused without ending that edit. A
  // name that is not a string passes here and is left to the reader of the merged record.
  if (const Json* name = arg_value(*changes, "name"); name && name->is_string())
    if (auto blank = blank_name_error(name->get_ref<const std::string&>())) return Fail(std::move(*blank));
  // Has to come before the lookup: leaving an edit may alter the document, and both the pointer
  // and the `before` record must show the feature as it stands afterwards.
  leave_open_edit(app);
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  const Json before = doc::feature_to_value_app(*f);
  Json merged = before;
  // The patch touches only the keys it names: {"size":{"x":5}} over {"size":{"x":1,"y":2}} gives
  // {"size":{"x":5,"y":2}}. The copy in `before` is kept whole for the comparison further down.
  merge_json_patch(merged, *changes);
  auto updated = doc::feature_from_value(std::move(merged));
  if (!updated) return Fail(refused_record_error("changes", updated.error()));
  // The changes may carry an "id" of their own. Putting the requested one back makes the edit land
  // on the feature that was looked up.
  updated->id = *id;
  // The reader passes over keys it does not know (files of later versions keep opening); a caller's key
  // that names no field would change nothing without a word.
  std::vector<std::string> unmatched;
  // Written out again from the feature that was read, not taken from the merged tree: the merged
  // tree holds every key the caller sent, so an unknown key would look matched there.
  const Json after = doc::feature_to_value_app(*updated);
  unmatched_keys(*changes, &before, &after, "", unmatched);
  if (auto ok = doc::edit_feature(*app.journal, *app.document, *updated, false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  Json report = change_report(app, *id);
  // Unmatched keys do not stop the edit: the rest of the changes is already journalled, and the
  // keys come back as a single warning such as "a, b.c". The report is tested first because a key
  // can only be set on an object.
  if (!unmatched.empty() && report.is_object()) {
    std::string text(i18n::ui("cles sans champ, sans effet : ", "keys that match no field, no effect: "));
    for (std::size_t i = 0; i < unmatched.size(); ++i) text += (i ? ", " : "") + unmatched[i];
    report["warnings"] = Json::array({std::move(text)});
  }
  return report;
}

ToolResult remove_feature_tool(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "id");
  if (!id) return Fail(id.error());
  leave_open_edit(app);
  doc::Part& part = active_part_of(app);
  const doc::Feature* f = doc::find_feature(part, *id);
  if (!f) return Fail(feature_not_found(*id));
  // Only an explicit true takes this branch; an absent flag means the removal of the one feature.
  // Here app::remove_feature_by_id does the work and returns how many features went, which the
  // answer gives as "count".
  if (arg_bool(args, "following") == true) {
    auto count = app::remove_feature_by_id(app, *id);
    if (!count) return Fail(count.error());
    Json r = change_report(app, std::nullopt);
    r["removed"] = record::num_u(id->value);
    r["count"] = record::num_u(*count);
    return r;
  }
  // Removes this feature alone. The journal can refuse when the remaining features could not stand
  // in their order, and then neither the rebuild nor the selection is touched.
  if (auto ok = app::record_remove_feature(*app.journal, *app.document, *id); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  // The selection holds an id, which would otherwise go on naming a feature that no longer exists.
  if (app.selected_feature == *id) app.selected_feature.reset();
  // No id is passed, since the removed feature has no outcome left to report.
  Json r = change_report(app, std::nullopt);
  r["removed"] = record::num_u(id->value);
  return r;
}

// Creates or changes one parameter by editing a copy of its scope's whole list and handing that
// list to apply_parameter_list. All arguments are checked before this, so a refusal leaves the
// stored list as it was.
ToolResult set_parameter_tool(app::AppState& app, const Json& args) {
  auto name = arg_str(args, "name");
  if (!name) return Fail(missing_argument_error("name"));
  if (auto blank = blank_name_error(*name)) return Fail(std::move(*blank));
  // A name the table would refuse is never stored: "pi" would then read as the constant.
  if (!expr::is_valid_parameter_name(*name))
    return Fail(expr::expression_error_text(expr::ExprError::invalid_name(*name)));
  auto expression = expression_text(arg_value(args, "expression"));
  // A value that is neither text nor number, such as true, gets the same answer as a missing one.
  if (!expression) return Fail(missing_argument_error("expression"));
  // Length holds when no unit is given. A word other than "length", "angle" or "scalar" is
  // refused, not read as the default.
  doc::Unit unit = doc::Unit::Length;
  if (auto word = arg_str(args, "unit")) {
    if (*word == "angle") unit = doc::Unit::Angle;
    else if (*word == "scalar") unit = doc::Unit::Scalar;
    else if (*word != "length") return Fail(std::string(i18n::ui("unite inconnue : ", "unknown unit : ")) + *word);
  }
  auto scope = parameter_scope_arg(args);
  if (!scope) return Fail(scope.error());
  std::vector<doc::Parameter> list =
      *scope == doc::Scope::Global ? app.document->parameters : active_part_of(app).parameters;
  auto it = std::find_if(list.begin(), list.end(), [&](const doc::Parameter& p) { return p.name == *name; });
  // A known name is changed in place and keeps its position in the list; a new one goes to the
  // end. Names are compared exactly, so a difference in case makes another parameter.
  if (it != list.end()) {
    it->expression = *expression;
    it->unit = unit;
  } else {
    list.push_back({*name, *expression, unit});
  }
  if (auto error = apply_parameter_list(app, *scope, list)) return Fail(*error);
  // The parameter's own outcome in the table the rebuild resolved: its value, or why its expression failed.
  Json r = change_report(app, std::nullopt, [&app, name = *name](Json& report) {
    // Errors are looked up before values, so a failed expression is reported as such. A name found
    // in neither map gets a null value, which tells the caller that there is no result.
    const expr::ParameterValues& table = *app.parameter_values;
    if (const auto error = table.errors.find(name); error != table.errors.end()) {
      report["expression_error"] = expr::expression_error_text(error->second);
    } else if (const auto value = table.values.find(name); value != table.values.end()) {
      // JSON has no number for infinity or NaN, so such a result is given as null.
      report["value"] = std::isfinite(value->second) ? Json(value->second) : Json();
    } else {
      report["value"] = Json();
    }
  });
  r["name"] = *name;
  return r;
}

ToolResult remove_parameter_tool(app::AppState& app, const Json& args) {
  auto name = arg_str(args, "name");
  if (!name) return Fail(missing_argument_error("name"));
  auto scope = parameter_scope_arg(args);
  if (!scope) return Fail(scope.error());
  std::vector<doc::Parameter> list =
      *scope == doc::Scope::Global ? app.document->parameters : active_part_of(app).parameters;
  // The erase count doubles as the existence test. With nothing erased the call ends here, before
  // an unchanged list is applied.
  if (std::erase_if(list, [&](const doc::Parameter& p) { return p.name == *name; }) == 0)
    return Fail(std::string(i18n::ui("parametre introuvable : ", "parameter not found : ")) + *name);
  if (auto error = apply_parameter_list(app, *scope, list)) return Fail(*error);
  return change_report(app, std::nullopt);
}

// Ties a field of a feature to an expression, or frees the field when no expression is given. The
// part's whole binding list is copied, edited and recorded in one piece.
ToolResult bind_tool(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "feature");
  if (!id) return Fail(id.error());
  auto field = arg_str(args, "field");
  if (!field) return Fail(missing_argument_error("field"));
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  // The value itself is not used: the lookup only proves that this kind of feature has such a
  // field, so no binding is stored for a name that means nothing.
  if (!doc::feature_field_value(f->kind, *field))
    return Fail(doc::feature_id_text(*id) + std::string(i18n::ui(" : champ inconnu ", " : unknown field ")) + *field);
  const Json* value = arg_value(args, "expression");
  std::optional<std::string> expression = expression_text(value);
  // An absent expression is a request to unbind, while one of the wrong type is an error. Without
  // this test, a value such as true would silently remove the binding.
  if (value && !expression)
    return Fail(std::string(i18n::ui("expression : texte attendu, ", "expression : text expected, ")) +
                compact(*value));
  // A value the field can never take (a side of -5) is refused now, as the tool that makes the feature
  // refuses it; an expression that fails, or that only later leaves the range, is the rebuild's to report.
  if (expression)
    if (auto values = doc::part_parameter_values(*app.document, app::active_part(app)))
      if (auto now = expr::evaluate_expression_text(values->values, *expression))
        if (auto bad = doc::field_out_of_range(f->kind, *field, *now))
          return Fail(f->name + "." + std::string(doc::size_out_of_range_text(*bad).ui()));
  // Comes after all the argument checks, so a refused call keeps the open edit. The feature
  // pointer taken above is not used past this point; the binding is made from the id.
  leave_open_edit(app);
  std::vector<doc::Binding> bindings = active_part_of(app).bindings;
  // Erasing first keeps at most one binding for a feature and field. Binding "5" and then "7"
  // leaves only "7", and without an expression the erase is the whole operation.
  std::erase_if(bindings, [&](const doc::Binding& b) { return b.feature == *id && b.field == *field; });
  if (expression) bindings.push_back({*id, *field, *expression});
  if (auto ok = app::record_set_bindings(*app.journal, *app.document, app::active_part(app), std::move(bindings)); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  return change_report(app, *id, [&app](Json& report) {
    // The messages are passed on as the app holds them, without a filter on this feature or field.
    // The key is left out when there are none.
    if (app.binding_messages.empty()) return;
    Json errors = Json::array();
    for (const auto& m : app.binding_messages) errors.push_back(m);
    report["expression_errors"] = std::move(errors);
  });
}

}  // namespace vx::tools
