// get_history, move_feature and set_rollback.
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "app/timeline/timeline.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// Null stands for no active marker; its position is then not read.
Json rollback_json(const app::AppState& app) {
  return app.rollback_marker.active ? record::num_u(app.rollback_marker.position) : Json();
}

}  // namespace

ToolResult get_history_tool(app::AppState& app, const Json& args) {
  std::uint64_t limit = 50;
  // A `limit` of another kind leaves 50 in place, without an error.
  if (const Json* v = arg_value(args, "limit"); v && record::kind_of(*v) == record::Kind::Unsigned)
    limit = v->get<std::uint64_t>();
  // Only the labels are read: the steps are shared, not copied.
  const doc::SharedHistory snapshot = doc::shared_history_snapshot(*app.journal, limit);
  Json done = Json::array(), undone = Json::array();
  for (const auto& e : snapshot.done) done.push_back(e.label);
  // Reversed against the snapshot: undone steps held as A, B are answered as B, A.
  for (auto it = snapshot.undone.rbegin(); it != snapshot.undone.rend(); ++it) undone.push_back(it->label);
  Json r = Json::object();
  r["revision"] = record::num_u(app.journal->revision);
  r["done"] = std::move(done);
  r["undone"] = std::move(undone);
  // Read from the journal and not from the snapshot, so a small `limit` does not turn these two
  // false.
  r["can_undo"] = !app.journal->done.empty();
  r["can_redo"] = !app.journal->undone.empty();
  r["rollback"] = rollback_json(app);
  return r;
}

ToolResult move_feature_tool(app::AppState& app, const Json& args) {
  const Json* idv = arg_value(args, "id");
  if (!idv) return Fail(missing_argument_error("id"));
  auto id = parse_feature_id(*idv);
  if (!id) return Fail(id.error());
  leave_open_edit(app);
  const doc::Part& part = active_part_of(app);
  const std::size_t n = part.features.size();
  // Looked up after leave_open_edit, so the positions are those of the part the move is applied
  // to; n or more means not found.
  const std::size_t p = doc::feature_position(part, *id);
  if (p >= n) return Fail(feature_not_found(*id));
  std::size_t target = 0;
  if (const Json* index = arg_value(args, "index")) {
    if (record::kind_of(*index) != record::Kind::Unsigned)
      return Fail(std::string(i18n::ui("index : entier attendu", "index : integer expected")));
    target = index->get<std::uint64_t>();
  } else if (const Json* before = arg_value(args, "before")) {
    auto other = parse_feature_id(*before);
    // An unreadable id gets position n, and so the same answer as an unknown feature.
    std::size_t at = other ? doc::feature_position(part, *other) : n;
    if (at >= n) return Fail(std::string(i18n::ui("before : fonction introuvable", "before : feature not found")));
    target = at;
  } else if (const Json* after = arg_value(args, "after")) {
    auto other = parse_feature_id(*after);
    std::size_t at = other ? doc::feature_position(part, *other) : n;
    if (at >= n) return Fail(std::string(i18n::ui("after : fonction introuvable", "after : feature not found")));
    target = at + 1;
  } else {
    return Fail(missing_argument_error("index | before | after"));
  }
  // The target counts places with the feature still in the list, and taking it out shifts the
  // later ones down by one. In A B C D, moving A after C gives target 3, then 2, and the order B C
  // A D.
  if (p < target) target -= 1;
  // An index past the end means the last place; n is at least 1 here, since the feature was found.
  target = std::min(target, n - 1);
  if (auto ok = app::record_move_feature(*app.journal, *app.document, *id, target); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  Json r = change_report(app, *id);
  // Read from the part and not from the evaluation, so it can be added even when change_report
  // left its report for later.
  const std::size_t now = doc::feature_position(active_part_of(app), *id);
  r["index"] = now < active_part_of(app).features.size() ? record::num_u(now) : Json();
  return r;
}

ToolResult set_rollback_tool(app::AppState& app, const Json& args) {
  const std::size_t n = active_part_of(app).features.size();
  std::optional<std::uint64_t> asked;
  if (const Json* index = arg_value(args, "index")) {
    if (record::kind_of(*index) != record::Kind::Unsigned)
      return Fail(std::string(i18n::ui("index : entier attendu", "index : integer expected")));
    // An index of n or more is treated as no index, and n goes to the marker.
    if (index->get<std::uint64_t>() < n) asked = index->get<std::uint64_t>();
  }
  leave_open_edit(app);
  (void)app::set_rollback_marker(app, asked ? *asked : n);
  const auto& marker = app.rollback_marker;
  Json r = change_report(app, std::nullopt);
  r["rollback"] = rollback_json(app);
  // With five features, an active marker at 2 gives 2, and no active marker gives 5.
  r["active_features"] = record::num_u(marker.active ? marker.position : n);
  return r;
}

}  // namespace vx::tools
