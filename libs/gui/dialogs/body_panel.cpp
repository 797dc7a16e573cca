/*
 * Draws the rows of a Combine and of a feature that lists bodies to remove, and edits the
 * feature's record in place. body_operation_panel picks the kind, gets the candidate bodies from
 * the application and reports whether a row changed the record. In a Combine the cards, the
 * drop-down and the check boxes work on the same target and tools, top to bottom within one frame.
 * One piece of state outlives the frame: the target whose card was cleared, kept in the context's
 * memory under the feature's id.
 */
#include "gui/dialogs/body_panel.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/browser/property_panel.hpp"
#include "app/edit/undo_steps.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/reference_card.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

namespace fk = doc::feature_kind;

// One check box per candidate but `skip`; unchecking takes out every listing of the body.
bool body_checks(pennox::Ui& ui, std::span<const app::BodyOption> candidates, std::vector<doc::BodyId>& list,
                 const std::optional<doc::BodyId>& skip) {
  bool changed = false;
  for (const app::BodyOption& c : candidates) {
    // A candidate without a body has nothing to list. When `skip` is empty the second test is
    // false for the rest, so none of them is left out.
    if (!c.body || c.body == skip) continue;
    bool listed = std::ranges::find(list, *c.body) != list.end();
    const std::string id = fmt::format("body-listed:{}.{}", c.body->feature.value, c.body->index);
    // The old `changed` is joined last, so a tick on the first body is not lost when the rows
    // after it report nothing.
    if (checkbox_row(ui, id, c.label, listed)) changed = app::set_body_listed(list, *c.body, listed) || changed;
  }
  return changed;
}

// The cards' target ids: the tools' card is the one taps in the view fill.
constexpr std::uint32_t kTargetCard = 1;
constexpr std::uint32_t kToolsCard = 2;

bool combine_rows(const app::AppState& app, pennox::Ui& ui, doc::FeatureId id, const doc::FeatureKind& kind,
                  doc::CombineFeature& combine) {
  const std::vector<app::BodyOption> candidates = app::body_operation_candidates(app, kind);
  // A Combine always names its target: a cleared card waits for the next choice while the old target stays
  // in effect, so the result does not vanish between the clear and the pick.
  std::optional<doc::BodyId>& cleared =
      ui.ctx().memory().get<std::optional<doc::BodyId>>(pennox::hash_id<"combine-target-cleared">(id.value));
  // The memory holds the target that was cleared. Cleared on body A, it is dropped as soon as the
  // record names B, and the card shows B.
  if (cleared != combine.target) cleared.reset();
  // A body listed twice is one tool.
  std::vector<doc::BodyId> distinct;
  // The target is left out as well: with target A, the tools B, B, A count as one. The record's
  // own list stays as it is.
  for (const doc::BodyId& b : combine.tools)
    if (b != combine.target && std::ranges::find(distinct, b) == distinct.end()) distinct.push_back(b);

  const std::optional<std::string> target_text =
      cleared ? std::nullopt : app::reference_description(candidates, std::span(&combine.target, 1));
  const std::optional<std::string> tools_text = app::reference_description(candidates, distinct);
  const std::array<std::string, 2> texts = app::pick_pair_labels(target_text, tools_text);
  const auto card = [&](std::string_view title, const std::optional<std::string>& picked, std::size_t slot,
                        std::uint32_t target) {
    kit::ReferenceCard c{title, std::nullopt, texts[slot], kToolsCard, target};
    if (picked) c.value = texts[slot];
    return kit::reference_card(ui, c);
  };
  bool changed = false;
  // Clearing the target leaves the record alone, so it is not a change; clearing the tools empties
  // the record's list and is one.
  if (card(i18n::ui("Corps cible", "Target body"), target_text, 0, kTargetCard)) cleared = combine.target;
  if (card(i18n::ui("Corps outils", "Tool bodies"), tools_text, 1, kToolsCard)) {
    combine.tools.clear();
    changed = true;
  }
  ui.add_space(4.0f);

  std::vector<std::string> labels;
  // One past the last entry stands for no choice: the card is cleared, or the target is not among
  // the candidates.
  std::size_t index = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    labels.push_back(candidates[i].label);
    if (!cleared && candidates[i].body == combine.target) index = i;
  }
  kit::labelled_row(ui, i18n::ui("Corps cible", "Target body"), [&](pennox::Ui& right) {
    if (widgets::drop_down(right, "combine-target", index, labels, 150.0f) && index < candidates.size() &&
        candidates[index].body) {
      app::choose_combine_target(combine, *candidates[index].body);
      // Needed when the old target is chosen again: the record then still equals the memory, and
      // the test at the top would leave the card cleared.
      cleared.reset();
      changed = true;
    }
  });
  kit::counted_title(ui, i18n::ui("Corps outils", "Tool bodies"), distinct.size());
  // The row is called left of `||`, here and below: on the right it would be skipped, and not
  // drawn, in a frame where something above had changed.
  changed = body_checks(ui, candidates, combine.tools, combine.target) || changed;
  ui.add_space(4.0f);
  using B = doc::BooleanOp;
  changed = choice_of<B>(ui, combine.op,
                         {{B::Union, i18n::ui("Joindre", "Join")}, {B::Difference, i18n::ui("Couper", "Cut")},
                          {B::Intersection, "Inter."}}) ||
            changed;
  changed = checkbox_row(ui, "combine-keep-tools", i18n::ui("Conserver les outils", "Keep tools"), combine.keep_tools) || changed;
  ui.add_space(4.0f);
  info_callout(ui, i18n::ui("Apercu : les corps se choisissent dans la vue ou l'arbre ; le resultat s'applique a la "
                            "fermeture de la fenetre.",
                            "Preview: pick the bodies in the view or the tree; the result is applied when the window "
                            "closes."));
  return changed;
}

}  // namespace

RowOutcome body_operation_panel(const app::AppState& app, pennox::Ui& ui, doc::Feature& feature) {
  bool changed = false;
  if (auto* combine = std::get_if<fk::Combine>(&feature.kind)) {
    changed = combine_rows(app, ui, feature.id, feature.kind, combine->value);
  } else if (auto* remove = std::get_if<fk::RemoveBody>(&feature.kind)) {
    const std::vector<app::BodyOption> candidates = app::body_operation_candidates(app, feature.kind);
    changed = body_checks(ui, candidates, remove->value.bodies, std::nullopt);
  }
  // The rows are ticks, choices and clicks, with no typing or dragging to follow, so Editing is
  // not reported.
  return changed ? RowOutcome::Edited : RowOutcome::Unchanged;
}

}  // namespace vx::gui::dialogs
