// create_form, form_info, edit_form: Form features made from a primitive cage, described, and edited
// by the operations of the Form panel, each call one undo step.
#include <algorithm>
#include <numeric>

#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/edit_error.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "freeform/cage.hpp"
#include "freeform/checks.hpp"
#include "freeform/edit.hpp"
#include "freeform/primitives.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/form_args.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// A non-negative integer from 1 to 5 (0 reads as 1, more than 5 as 5); anything else is absent.
std::optional<std::uint32_t> smoothness_arg(const Json& args) {
  const Json* v = arg_value(args, "smoothness");
  if (!v || record::kind_of(*v) != record::Kind::Unsigned) return std::nullopt;
  // Clamping before the cast matters for large values: 4294967299 gives 5, where a bare cast would
  // wrap it to 3.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v->get<std::uint64_t>(), 1, 5));
}

// Holds the form by value, so operations change this copy and the document stays as it is until
// the copy is written back.
struct LoadedForm {
  doc::FeatureId id;
  doc::FormFeature form;
};

// Fails with a text of its own for an unknown feature, for a feature that is not a form and for a
// cage that does not pass the check, so callers can use the indices of the loaded cage directly.
Read<LoadedForm> load_form_arg(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "id");
  if (!id) return Fail(id.error());
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  const auto* form = std::get_if<doc::feature_kind::Form>(&f->kind);
  if (!form) return Fail(doc::feature_id_text(*id) + std::string(i18n::ui(" n'est pas une forme", " is not a form")));
  // A cage read from a file may name vertices it does not hold; the description and the operations
  // index with them unchecked.
  if (auto checked = freeform::check_cage(form->value.cage); !checked)
    return Fail(std::string(checked.error().text().ui()));
  return LoadedForm{*id, form->value};
}

}  // namespace

// Waits for the rebuild first, because the default boolean operation below depends on the bodies
// in app.evaluation. All arguments except the name are read before add_new_feature, so an error in
// them adds no feature.
ToolResult create_form_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  auto primitive = parse_form_primitive(args);
  if (!primitive) return Fail(primitive.error());
  doc::FormFeature form;
  form.cage = freeform::primitive_cage(*primitive);
  auto position = arg_point3(arg_value(args, "position"), "position");
  if (!position) return Fail(position.error());
  if (*position) {
    std::vector<std::uint32_t> all(form.cage.vertices.size());
    // The list names each vertex once, 0 to 7 for a cage of 8, so the move shifts the whole cage
    // without changing its shape.
    std::iota(all.begin(), all.end(), 0u);
    freeform::move_cage_elements(form.cage, all, **position);
  }
  form.smoothness = smoothness_arg(args).value_or(3);
  // Without an operation in the arguments, a form becomes a new body when bodies already exist and
  // a union when there are none.
  const bool has_body = app.evaluation && !app.evaluation->bodies.empty();
  auto op = arg_boolean_op(args, has_body ? doc::BooleanOp::NewBody : doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  form.op = *op;
  // The summary is taken here because the form is moved into the feature on the next step.
  Json cage = form_summary(form.cage);
  auto id = add_new_feature(app, doc::feature_kind::Form{std::move(form)}, arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  Json r = change_report(app, *id);
  r["cage"] = std::move(cage);
  return r;
}

ToolResult form_info_tool(app::AppState& app, const Json& args) {
  auto loaded = load_form_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  Json r = form_summary(loaded->form.cage);
  r["id"] = record::num_u(loaded->id.value);
  r["smoothness"] = record::num_u(loaded->form.smoothness);
  return r;
}

ToolResult edit_form_tool(app::AppState& app, const Json& args) {
  // Comes before loading, so that the copy is taken from the document as it stands once the open
  // edit has been left.
  leave_open_edit(app);
  auto loaded = load_form_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  const Json* operations = arg_value(args, "operations");
  if (!operations || !operations->is_array()) return Fail(missing_argument_error("operations"));
  doc::FormFeature& form = loaded->form;
  // The operations run in order on one copy, so the indices of each refer to the cage the previous
  // one left. If operation 2 fails, the changes of 0 and 1 are dropped with the copy; the number
  // in the error counts from 0.
  for (std::size_t i = 0; i < operations->size(); ++i)
    if (auto failed = edit_form_op(form.cage, (*operations)[i]))
      return Fail("operation " + std::to_string(i) + " : " + *failed);
  if (auto smoothness = smoothness_arg(args)) form.smoothness = *smoothness;
  const doc::Feature* current = doc::find_feature(active_part_of(app), loaded->id);
  if (!current) return Fail(feature_not_found(loaded->id));
  // Starting from the current feature keeps its other fields, such as the name, and replaces only
  // the form.
  doc::Feature replaced = *current;
  replaced.kind = doc::feature_kind::Form{form};
  if (auto ok = doc::edit_feature(*app.journal, *app.document, replaced, false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  // Reached only once the document has accepted the edit, so a refused edit asks for no rebuild.
  app::request_rebuild(app);
  Json r = change_report(app, loaded->id);
  r["cage"] = Json::object({{"vertex_count", record::num_u(form.cage.vertices.size())},
                            {"face_count", record::num_u(form.cage.faces.size())},
                            {"closed", freeform::cage_is_closed(form.cage)}});
  return r;
}

}  // namespace vx::tools
