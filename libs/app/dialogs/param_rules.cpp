/*
 * Holds the decisions behind the feature dialogs' parameter rows, apart from any drawing. Some
 * functions read the app state or a feature and return values or list items; others change a
 * feature record passed in by the caller, which stays a working copy until it is committed. The
 * commit puts that feature and its binding changes into a copy of the active part, so both reach
 * the journal as one step. A diameter or pitch of 0 in a thread means that the value is derived
 * instead of set.
 */
#include "app/dialogs/param_rules.hpp"

#include <fmt/format.h>

#include <cmath>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/tables/hole_sizes.hpp"
#include "doc-model/tables/iso_threads.hpp"
#include "expr/eval.hpp"
#include "expr/parameters.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
// Multiplied by the pitch, this gives the height of the equilateral triangle on which a 60 degree
// thread profile is built.
constexpr double kHalfRootThree = 0.8660254;

std::string_view series_name(doc::ThreadSeries s) {
  switch (s) {
    case doc::ThreadSeries::MetricCoarse: return i18n::ui("ISO gros", "ISO coarse");
    case doc::ThreadSeries::MetricFine: return i18n::ui("ISO fin", "ISO fine");
    case doc::ThreadSeries::Unc: return "UNC";
    case doc::ThreadSeries::Unf: return "UNF";
  }
  // Reached just for a value outside the enumeration; the switch has no default, so compilers can
  // warn when a new series is not handled.
  return {};
}

// Diameter and pitch must both match, since sizes of different series can share a diameter. The
// tolerance absorbs rounding in stored numbers.
bool same_size(double d, double p, const doc::ThreadEntry& e) {
  return std::abs(d - e.diameter) < 1e-6 && std::abs(p - e.pitch) < 1e-6;
}

}  // namespace

ThreadReading read_thread(const doc::ThreadFeature& thread, double face_radius, const doc::Vec3& axis_point,
                          const doc::Vec3& face_point, const doc::Vec3& normal) {
  ThreadReading r;
  const doc::ThreadSize size = doc::thread_size(thread, 2.0 * face_radius);
  r.diameter = size.diameter;
  r.pitch = size.pitch;
  r.designation = doc::thread_designation(r.diameter, r.pitch);
  // The sign of this dot product tells a hole from a shaft. With the axis through the origin, a
  // face point at (3, 0, 0) and normal (-1, 0, 0), it is -3: internal. A cylinder's normal is
  // perpendicular to its axis, so it does not matter how far along the axis the two points lie
  // from each other.
  double dot = 0.0;
  for (int i = 0; i < 3; ++i) dot += normal[i] * (face_point[i] - axis_point[i]);
  // The normal pointing at the axis: the material lies around the cylinder, as in a tapped hole.
  r.internal = dot < 0.0;
  // For 6 x 1, an internal thread gives 6 - 1.0825 = 4.917 and an external one 6 - 1.2269 = 4.773.
  r.small_diameter = r.internal ? r.diameter - 1.25 * kHalfRootThree * r.pitch
                                : r.diameter - (17.0 / 12.0) * kHalfRootThree * r.pitch;
  return r;
}

std::optional<ThreadReading> thread_reading(const AppState& app, doc::FeatureId id, const doc::ThreadFeature& thread) {
  const doc::Part* part = active_part_record(app);
  if (!app.evaluation || !part || thread.face.name.empty()) return std::nullopt;
  // The face is looked up in the snapshot for this feature rather than in the final model, where
  // later features may have changed or consumed it.
  const features::FeatureSnapshot before = features::snapshot_at_feature(*app.evaluation, *part, id);
  if (!before) return std::nullopt;
  const std::optional<std::size_t> at = features::find_face(before->topology, thread.face);
  if (!at || *at >= before->topology.faces.size()) return std::nullopt;
  const features::TopologyFace& face = before->topology.faces[*at];
  // A face without an axis, such as a flat one, has no radius to read a size from.
  if (!face.axis) return std::nullopt;
  const auto v = [](const auto& p) { return doc::Vec3{p.x, p.y, p.z}; };
  return read_thread(thread, face.axis->radius, v(face.axis->point), v(face.mid_point), v(face.normal));
}

std::vector<SizeItem> thread_size_list(const doc::ThreadFeature& thread) {
  std::vector<SizeItem> items;
  // Choosing this row writes 0 for both values, which is also the state that marks it as selected.
  items.push_back({std::string(i18n::ui("Automatique (d'apres la face)", "Automatic (from the face)")), false,
                   thread.diameter <= 0.0, 0.0, 0.0});
  const auto& catalogue = doc::thread_catalogue();
  // The catalogue is scanned once per series, so the groups keep this order however the catalogue
  // itself is sorted.
  for (auto series : {doc::ThreadSeries::MetricCoarse, doc::ThreadSeries::MetricFine, doc::ThreadSeries::Unc,
                      doc::ThreadSeries::Unf}) {
    items.push_back({std::string(series_name(series)), true, false, 0.0, 0.0});
    for (const doc::ThreadEntry& e : catalogue) {
      if (e.series != series) continue;
      const bool selected = thread.diameter > 0.0 && same_size(thread.diameter, thread.pitch, e);
      // A coarse size keeps the pitch automatic.
      items.push_back({e.name, false, selected, e.diameter, series == doc::ThreadSeries::MetricCoarse ? 0.0 : e.pitch});
    }
  }
  return items;
}

// Unlike the thread list, each row carries the catalogue's real pitch, coarse sizes included.
std::vector<SizeItem> standard_hole_size_list(const doc::HoleStandard& standard) {
  std::vector<SizeItem> items;
  for (const doc::ThreadEntry& e : doc::thread_catalogue())
    items.push_back({e.name, false, same_size(standard.diameter, standard.pitch, e), e.diameter, e.pitch});
  return items;
}

std::string thread_size_text(const doc::ThreadFeature& thread) {
  if (thread.diameter <= 0.0) return std::string(i18n::ui("Automatique (d'apres la face)", "Automatic (from the face)"));
  // An automatic pitch is filled in from the diameter for display; the feature itself keeps its 0.
  const double pitch = thread.pitch > 0.0 ? thread.pitch : doc::metric_thread_row(thread.diameter);
  return doc::thread_designation(thread.diameter, pitch);
}

HoleStandardChoice hole_standard_choice(const doc::HoleFeature& hole) {
  if (!hole.standard) return HoleStandardChoice::Free;
  // Any fit other than tapped is shown as clearance.
  return hole.standard->fit == doc::HoleFit::Tapped ? HoleStandardChoice::Tapped : HoleStandardChoice::Clearance;
}

void switch_hole_standard(doc::HoleFeature& hole, doc::FeatureId id, HoleStandardChoice choice,
                          std::optional<KeptHoleDimensions>& kept) {
  if (choice == HoleStandardChoice::Free) {
    // The hole is already free: its dimensions are its own, and `kept` is left as it was.
    if (!hole.standard) return;
    // The id check stops dimensions kept for one hole from being given to another.
    if (kept && kept->feature == id) {
      hole.diameter = kept->diameter;
      hole.head_diameter = kept->head_diameter;
      hole.head_depth = kept->head_depth;
      hole.head_angle = kept->head_angle;
    } else {
      // Nothing kept (the standard came with the document): the sizes the standard made, not zeros.
      const doc::HoleFeature made = doc::resolve_hole_dimensions(hole);
      hole.diameter = made.diameter;
      hole.head_diameter = made.head_diameter;
      hole.head_depth = made.head_depth;
      hole.head_angle = made.head_angle;
    }
    hole.standard.reset();
    kept.reset();
    return;
  }
  // Dimensions are kept just on the way from free to a standard. Going from tapped to clearance
  // skips this, so `kept` still holds what the user had entered before the first switch.
  if (!hole.standard) {
    kept = KeptHoleDimensions{id, hole.diameter, hole.head_diameter, hole.head_depth, hole.head_angle};
    hole.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6.0, 1.0, false};
  }
  // Replaces the tapped fit of a newly made standard too, so that initial value does not decide
  // the outcome.
  hole.standard->fit = choice == HoleStandardChoice::Tapped ? doc::HoleFit::Tapped : doc::HoleFit::Clearance;
  hole.standard->modeled = false;
}

// Symmetric wins when both flags are set; writing the side back through the setter then clears the
// flip.
int thicken_side(const doc::ThickenFeature& thicken) { return thicken.symmetric ? 2 : thicken.flip ? 1 : 0; }

void set_thicken_side(doc::ThickenFeature& thicken, int side) {
  thicken.symmetric = side == 2;
  thicken.flip = side == 1;
}

void switch_split_form(const AppState& app, doc::SplitFeature& split, bool by_sketch) {
  split.by_sketch = by_sketch;
  // A sketch id of 0 means not set. A sketch chosen earlier survives switching the form back and
  // forth.
  if (by_sketch && split.sketch.value == 0)
    if (const auto sketch = selected_sketch(app)) split.sketch = *sketch;
}

void set_second_direction(doc::PatternFeature& pattern, bool on) {
  // Turning it on again while it is already on overwrites an edited direction with these defaults.
  if (on) pattern.second = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, 2, 20.0};
  else pattern.second.reset();
}

// The pointer leads into the part's own binding list, so it must not be kept across a change to
// that list.
const doc::Binding* find_binding(const doc::Part& part, doc::FeatureId feature, std::string_view key) {
  for (const doc::Binding& b : part.bindings)
    if (b.feature == feature && b.field == key) return &b;
  return nullptr;
}

std::optional<double> evaluate_in_part(const AppState& app, std::string_view text) {
  auto value = expr::evaluate_expression_text(app.parameter_values->values, text);
  // The reason for the failure is dropped; callers learn just that the text gives no value.
  if (!value) return std::nullopt;
  return *value;
}

void commit_dialog_edit(AppState& app, const doc::Feature& feature, std::span<const BindingChange> changes,
                        bool merge) {
  // Without binding changes the ordinary feature commit does the whole job.
  if (changes.empty()) return commit_feature_edit(app, feature, merge);
  const doc::Part* current = active_part_record(app);
  if (!current) return;
  doc::Part part = *current;
  // If the part no longer has the feature, its record is skipped but the binding changes are still
  // applied.
  if (doc::Feature* place = doc::find_feature(part, feature.id)) *place = feature;
  for (const BindingChange& change : changes) {
    // Removing the old binding first keeps at most one per feature and field. If the same key
    // comes twice in `changes`, the last one wins.
    std::erase_if(part.bindings, [&](const doc::Binding& b) { return b.feature == feature.id && b.field == change.key; });
    if (change.expression) part.bindings.push_back({feature.id, change.key, *change.expression});
  }
  if (part == *current) return;
  // The format string depends on the language and is known at run time only, so fmt cannot check
  // it at compile time.
  const std::string label = fmt::format(fmt::runtime(std::string(i18n::model("Modifier {}", "Edit {}"))), feature.name);
  if (auto done = doc::edit_part(*app.journal, *app.document, part, label, merge); !done)
    return set_status_owned(app.status, doc::feature_order_error_text(done.error()), StatusKind::Critical);
  request_rebuild(app);
}

}  // namespace vx::app
