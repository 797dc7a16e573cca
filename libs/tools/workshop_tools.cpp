// close_dialog, open_workshop, close_workshop: the open feature dialog closed, and the sketch, 3D sketch
// and Form editors entered on a feature and left, as the window's own buttons do.
#include <algorithm>

#include "app/base/status.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

bool json_true(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

ToolResult close_dialog_tool(app::AppState& app, const Json& args) {
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  if (!open) return Fail(std::string(i18n::ui("aucune fenetre de fonction ouverte", "no feature dialog open")));
  const bool cancel = json_true(args, "cancel");
  // The judgement of a new feature and the report both read the result covering the last edit.
  app::wait_for_rebuild(app);
  bool discarded = false;
  if (cancel) discarded = app::cancel_dialog(app);
  else app::confirm_dialog(app);
  app::wait_for_rebuild(app);
  const bool kept = !cancel && doc::find_feature(active_part_of(app), *open);
  Json report = feature_status_report(app, kept ? open : std::nullopt);
  // Shown once the rebuild has said its own word, so that the status line ends on it.
  if (discarded)
    app::set_status(app.status, i18n::ui("Modifications abandonnees", "Changes discarded"), app::StatusKind::Neutral);
  report["cancelled"] = cancel;
  return report;
}

ToolResult open_workshop_tool(app::AppState& app, const Json& args) {
  const Json* arg = arg_value(args, "feature");
  if (!arg) return Fail(missing_argument_error("feature"));
  auto id = parse_feature_id(*arg);
  if (!id) return Fail(id.error());
  app::wait_for_rebuild(app);
  const doc::Feature* stored = doc::find_feature(active_part_of(app), *id);
  if (!stored)
    return Fail(std::string(i18n::ui("fonction introuvable : ", "feature not found : ")) + doc::feature_id_text(*id));
  if (!std::holds_alternative<doc::feature_kind::Sketch>(stored->kind) &&
      !std::holds_alternative<doc::feature_kind::Sketch3d>(stored->kind) &&
      !std::holds_alternative<doc::feature_kind::Form>(stored->kind))
    return Fail(doc::feature_id_text(*id) + std::string(i18n::ui(" : ni esquisse, ni esquisse 3D, ni forme",
                                                                 " : neither a sketch, nor a 3D sketch, nor a form")));
  // One editor at a time: the one open now closes with its changes kept.
  if (!app::open_feature_editor(app, *id, true))
    return Fail(std::string(i18n::ui("fonction introuvable : ", "feature not found : ")) + doc::feature_id_text(*id));
  return Json::object(
      {{"mode", app::edit_mode_name(app.edit_mode)},
       {"editing", record::num_u(id->value)},
       {"note",
        std::string(i18n::ui(
            "L'atelier est ouvert dans la fenetre pour l'utilisateur ; les outils de pilotage le terminent "
            "d'abord (modifications gardees).",
            "The workshop is open in the window for the user; the control tools finish it first (changes kept)."))}});
}

ToolResult close_workshop_tool(app::AppState& app, const Json& args) {
  const app::EditMode mode = app.edit_mode;
  if (mode != app::EditMode::Sketch && mode != app::EditMode::Form && mode != app::EditMode::Sketch3d)
    return Fail(std::string(i18n::ui("aucun atelier ouvert", "no workshop open")));
  const Json* keep_arg = arg_value(args, "keep");
  const bool keep = keep_arg && keep_arg->is_boolean() ? keep_arg->get<bool>() : true;
  if (mode == app::EditMode::Sketch) app::close_sketch_edit(app, keep);
  else if (mode == app::EditMode::Form) app::close_form_edit(app, keep);
  else app::close_sketch3d_edit(app, keep);
  Json report = change_report(app, std::nullopt);
  report["mode"] = app::edit_mode_name(app.edit_mode);
  report["kept"] = keep;
  return report;
}

}  // namespace vx::tools
