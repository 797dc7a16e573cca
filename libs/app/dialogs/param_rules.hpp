#pragma once
// The parts of the feature dialogs' parameter rows that compute or decide rather than draw: what a
// thread reads on its face, the standard sizes a thread or a hole offers, a hole's standard switched,
// the derived choices of thicken and split, and a dialog's binding changes written with its edit.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/records/feature_records.hpp"
#include "doc-model/records/part_records.hpp"

namespace vx::app {

// A thread's size read on its face in the state before it: the nominal diameter and pitch (its own
// when set, else the face's nearest standard size and its coarse pitch), the designation, whether the
// material lies around the cylinder (a tapped hole) and the root or minor diameter that follows.
struct ThreadReading {
  double diameter = 0.0;
  double pitch = 0.0;
  std::string designation;
  bool internal = false;
  double small_diameter = 0.0;
};
// None without an evaluation, or when the face is not found there or has no axis.
std::optional<ThreadReading> thread_reading(const AppState& app, doc::FeatureId id, const doc::ThreadFeature& thread);
// The reading from a face's axis data alone: `axis_point` on the axis, `face_point` on the face with its
// `normal` there.
ThreadReading read_thread(const doc::ThreadFeature& thread, double face_radius, const doc::Vec3& axis_point,
                          const doc::Vec3& face_point, const doc::Vec3& normal);

// One line of a size list: a group heading, or a size that sets diameter and pitch.
struct SizeItem {
  std::string text;
  bool heading = false;
  bool selected = false;
  double diameter = 0.0;
  double pitch = 0.0;  // what choosing it writes: 0 for the coarse pitch
};
// "Automatique (d'apres la face)" / "Automatic (from the face)", then each group's heading and sizes.
std::vector<SizeItem> thread_size_list(const doc::ThreadFeature& thread);
// Every catalogue size in order, without headings.
std::vector<SizeItem> standard_hole_size_list(const doc::HoleStandard& standard);
// The text a size drop-down shows closed.
std::string thread_size_text(const doc::ThreadFeature& thread);

enum class HoleStandardChoice : std::uint8_t { Free = 0, Tapped = 1, Clearance = 2 };
HoleStandardChoice hole_standard_choice(const doc::HoleFeature& hole);
// Free gives the hole back the dimensions kept when a standard took over (or, with none kept, those the
// standard made); a standard starts at 6 x 1 when the hole had none, turns modelling off and keeps the
// hole's own dimensions in `kept`.
void switch_hole_standard(doc::HoleFeature& hole, doc::FeatureId id, HoleStandardChoice choice,
                          std::optional<KeptHoleDimensions>& kept);

// Thicken's side: 2 symmetric, 1 flipped, else 0; and back.
int thicken_side(const doc::ThickenFeature& thicken);
void set_thicken_side(doc::ThickenFeature& thicken, int side);

// A split switched to the sketch form takes the selected sketch when it has none.
void switch_split_form(const AppState& app, doc::SplitFeature& split, bool by_sketch);

// A rectangular pattern's second direction: along Y, 2 copies 20 apart, when ticked.
void set_second_direction(doc::PatternFeature& pattern, bool on);

// A change a dialog's number rows ask of the part's bindings: none removes the key's binding.
struct BindingChange {
  std::string key;
  std::optional<std::string> expression;
  bool operator==(const BindingChange&) const = default;
};

// The binding of the feature's field, when the part holds one.
const doc::Binding* find_binding(const doc::Part& part, doc::FeatureId feature, std::string_view key);
// An expression evaluated with the active part's parameters.
std::optional<double> evaluate_in_part(const AppState& app, std::string_view text);

// The edited feature written back with the binding changes of the same frame, as one step (merged into
// the previous one of the same feature when `merge`), then the rebuild requested.
void commit_dialog_edit(AppState& app, const doc::Feature& feature, std::span<const BindingChange> changes,
                        bool merge);

}  // namespace vx::app
