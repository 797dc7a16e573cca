/*
 * Builds the notes for the selected feature from the active part, the timeline marker and, for a
 * sketch, a solver run. It returns early when there is nothing to describe, so the sketch status
 * cache is touched only for a sketch. The cache in AppState carries the last result from call to
 * call, and the notes are worded afresh from it, so a language change needs no new solve.
 */
#include "app/timeline/feature_notes.hpp"

#include <fmt/format.h>

#include "app/selection/selection.hpp"
#include "app/state/sketch_status_cache.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "sketch/solve/solve.hpp"

namespace vx::app {

std::vector<FeatureNote> feature_panel_notes(AppState& app) {
  std::vector<FeatureNote> notes;
  const doc::Part* part = active_part_record(app);
  if (!app.selected_feature || !part) return notes;
  const doc::Index index = doc::feature_position(*part, *app.selected_feature);
  // A position at or past the end means that the selected id is not in this part, for instance
  // after a deletion.
  if (index >= part->features.size()) return notes;
  const doc::Feature& feature = part->features[index];
  if (app.rollback_marker.active && index >= app.rollback_marker.position)
    notes.push_back({std::string(i18n::ui("Fonction apres le repere de l'historique : non evaluee.",
                                          "Feature after the timeline marker: not evaluated.")),
                     StatusKind::Warn});
  const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&feature.kind);
  if (!sketch) return notes;
  SketchStatusCache& cache = *app.sketch_status;
  // The key is made of the content itself and leaves out the name, so renaming a sketch does not
  // solve it again.
  std::string key = fmt::format("{}|{}|{}", record::text_form(feature.suppressed), record::text_form(feature.body),
                                record::text_form(feature.kind));
  // The id is compared as well, because two sketches with equal content would give the same key.
  if (!(cache.key && *cache.key == key && cache.feature == feature.id)) {
    // The solver works on a copy, so showing the panel cannot move the geometry in the document.
    sketch::Sketch copy = sketch->value.sketch;
    const sketch::SolveReport report = sketch::solve_sketch(copy, sketch::SolveOptions{200, 1e-8, 1e-12, 1e-7});
    cache.key = std::move(key);
    cache.feature = feature.id;
    cache.dof = report.dof;
    cache.conflicting = !report.conflicting.empty();
    ++cache.solves;
  }
  // A conflict is reported before the degrees of freedom, so a conflicting sketch with 3 left
  // shows only the conflict.
  if (cache.conflicting)
    notes.push_back({std::string(i18n::ui("Esquisse en conflit", "Conflicting sketch")), StatusKind::Critical});
  else if (cache.dof > 0)
    notes.push_back({fmt::format("{} {}", cache.dof, i18n::ui("degre(s) de liberte", "degree(s) of freedom")),
                     StatusKind::Warn});
  else
    notes.push_back(
        {std::string(i18n::ui("Esquisse totalement contrainte", "Fully constrained sketch")), StatusKind::Ok});
  return notes;
}

}  // namespace vx::app
