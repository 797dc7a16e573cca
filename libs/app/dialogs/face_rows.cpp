/*
 * Toggles picked faces in a face list, tells apart faces that bear the same name, and gathers the
 * face names quoted in a failed deletion's error. Names are compared first; the position hint
 * counts only when the model holds a name more than once. The toggle turns an inner face into its
 * outer one before matching, and both steps rely on the same model topology.
 */
#include "app/dialogs/face_rows.hpp"

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_caches.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/quoted_names.hpp"
#include "features/topology.hpp"

namespace vx::app {

// The mode lives in the dialog caches, and opening a dialog on another feature sets it back to
// `OpenFaces`.
ShellPickMode shell_pick_mode(const AppState& app) { return dialog_caches(*app.dialog).shell_pick; }

void set_shell_pick_mode(AppState& app, ShellPickMode mode) { dialog_caches(*app.dialog).shell_pick = mode; }

namespace {

double hint_gap(const doc::FaceRef& a, const doc::FaceRef& b) {
  return std::hypot(a.hint[0] - b.hint[0], a.hint[1] - b.hint[1], a.hint[2] - b.hint[2]);
}

// Without a model no name counts as shared, so faces are then matched by name alone.
bool name_shared(const features::BodyTopology* model, std::string_view name) {
  return model && std::ranges::count(model->names, name) > 1;
}

}  // namespace

doc::FaceRef outer_face_of(const doc::FaceRef& inner, std::string_view outer, const features::BodyTopology* model) {
  // The inner face's own hint stays when the name is not shared, or when no face of that name
  // yields a reference.
  doc::FaceRef out{std::string(outer), inner.hint};
  if (!name_shared(model, outer)) return out;
  std::optional<double> best;
  for (std::size_t i = 0; i < model->names.size(); ++i) {
    if (model->names[i] != outer) continue;
    const auto ref = features::face_ref_of(*model, i);
    if (!ref) continue;
    const double gap = hint_gap(*ref, inner);
    // The strict comparison keeps the lower index when two faces are equally near.
    if (!best || gap < *best) {
      best = gap;
      out.hint = ref->hint;
    }
  }
  return out;
}

bool same_listed_face(const doc::FaceRef& listed, const doc::FaceRef& picked, const features::BodyTopology* model) {
  if (listed.name != picked.name) return false;
  if (!name_shared(model, picked.name)) return true;
  // The tolerance grows with the largest coordinate but not below 1e-6: a hint of (2000, 5, 0)
  // allows a gap of 0.002, one of (0.2, 0, 0) allows 0.000001.
  const double scale = std::max({1.0, std::abs(picked.hint[0]), std::abs(picked.hint[1]), std::abs(picked.hint[2])});
  return hint_gap(listed, picked) <= 1e-6 * scale;
}

std::vector<doc::FaceRef> toggle_face_picks(std::span<const doc::FaceRef> list, std::span<const doc::FaceRef> picked,
                                            std::optional<std::string_view> prefix, const features::BodyTopology* model) {
  std::vector<doc::FaceRef> out(list.begin(), list.end());
  // Picks are applied in turn to the changing list, so an unlisted face picked twice joins and
  // then leaves.
  for (const doc::FaceRef& face : picked) {
    const std::string_view name = face.name;
    if (prefix && name.size() > prefix->size() && name.starts_with(*prefix) && name.back() == ')') {
      // Cuts off the prefix and the closing bracket: with prefix "S(", "S(F1/top)" has 9
      // characters, and the 6 from position 2 give "F1/top".
      const doc::FaceRef outer = outer_face_of(face, name.substr(prefix->size(), name.size() - prefix->size() - 1), model);
      std::erase_if(out, [&](const doc::FaceRef& f) { return same_listed_face(f, outer, model); });
      // An inner face is never added itself, even when its outer face was not listed.
      continue;
    }
    const auto listed = std::ranges::find_if(out, [&](const doc::FaceRef& f) { return same_listed_face(f, face, model); });
    if (listed != out.end()) out.erase(listed);
    else out.push_back(face);
  }
  return out;
}

std::vector<std::string> failing_delete_faces(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, id) : nullptr;
  if (!f || !std::holds_alternative<doc::feature_kind::DeleteFace>(f->kind) || !app.evaluation) return {};
  // Stays empty unless the feature has a failed status.
  std::string error;
  for (const auto& [feature, status] : app.evaluation->statuses)
    if (feature == id)
      if (const auto* failed = std::get_if<features::feature_status::Failed>(&status)) error = failed->text;
  return features::quoted_names(error);
}

std::string face_row_label(std::string_view words, std::size_t position, std::string_view face) {
  return std::string(words) + " " + std::to_string(position) + "  \u00b7  " + std::string(face);
}

}  // namespace vx::app
