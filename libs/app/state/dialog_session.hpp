#pragma once
// The open feature dialog, shared by the window and the control tools: which feature it edits, where the
// undo journal stood when it opened, whether it covers the feature's own insertion, and what the frame
// compares the view selection against.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/status.hpp"
#include "app/state/element_refs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "render/viewport.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::app {

// Written by the insertion of a feature, taken by the dialog that opens on it.
struct JustAdded {
  doc::FeatureId feature{};
  std::size_t before = 0;  // the journal's done steps before the insertion
  bool by_control = false;  // inserted by a control call rather than by the window's user
  bool operator==(const JustAdded&) const = default;
};

// The view selection at the end of the last frame for the dialog's feature.
struct PickBaseline {
  doc::FeatureId feature{};
  std::vector<tessellate::ModelPick> picks;
  std::vector<ElementRef> references;
  bool operator==(const PickBaseline&) const = default;
};

// A new feature closed while its rebuild ran: judged once the result covering its last edit is in.
struct PendingJudgement {
  doc::FeatureId feature{};
  std::size_t mark = 0;
  std::size_t steps = 0;  // the journal's done steps when it closed
  bool operator==(const PendingJudgement&) const = default;
};

// A hole's own dimensions, kept while a standard drives them, given back when it goes Free again.
struct KeptHoleDimensions {
  doc::FeatureId feature{};
  double diameter = 0.0;
  double head_diameter = 0.0;
  double head_depth = 0.0;
  double head_angle = 0.0;
  bool operator==(const KeptHoleDimensions&) const = default;
};

// The dialogs' caches of what the view's picking reads every frame, kept from dialog to dialog; each entry
// carries the key it was made for.
struct DialogCaches;

struct DialogSession {
  std::optional<doc::FeatureId> feature;  // the feature the open dialog edits; none: no dialog
  std::size_t mark = 0;                   // the done steps a discard cuts the journal back to
  bool is_new = false;                    // the mark lies before the feature's insertion
  bool control_added = false;             // new, and inserted by a control call
  std::optional<JustAdded> just_added;
  std::optional<PickBaseline> baseline;
  std::optional<PendingJudgement> pending;
  std::optional<KeptHoleDimensions> kept_hole;
  std::size_t edge_set = 0;  // a fillet's or chamfer's set that picked edges join: 0 the main list
  // The floating window as last measured: its scrolled body's full height, and the rest (title, margins).
  float window_content_height = 0.0f;
  float window_chrome_height = 0.0f;
  // The top left the user dragged the window to while this feature is open; none: its default place.
  std::optional<std::array<float, 2>> window_moved;
  // The side the window stands at for this edit, chosen once beside the model it found shown (true: the
  // view's left); none: not chosen yet.
  std::optional<bool> window_at_left;
  // Whether the model was looked at once, the window at its side, to set it beside the window when the
  // window stood over it: done as the edit starts, before the user aims at anything, never again.
  bool model_set_aside = false;
  // Where the window last stood over the part view (both {x0, y0, x1, y1} in screen points), and for which
  // feature: fitting the view then fits the model beside the window rather than under it.
  struct ShownWindow {
    doc::FeatureId feature{};
    std::array<float, 4> view{};
    std::array<float, 4> window{};
  };
  std::optional<ShownWindow> window_shown;
  // The camera the view gave itself when it framed its first model (a first solid) while the user's own new
  // feature was open: the model then stands about the view's middle, under the window, until the window sets
  // it beside itself. Dropped when the camera moved otherwise meanwhile.
  std::optional<render::Camera> first_fit;
  // A note the dialog gave (a discard, a Combine's hint, a new feature's removal) or an undo's, shown again over the
  // routine report of the rebuild it asked for, until that rebuild is in.
  std::optional<StatusMessage> held_note;
  // The faces of the shown model that the open feature's error names, lit in the view as hovered ones are.
  std::vector<std::uint32_t> lit_error_faces;
  mutable std::shared_ptr<DialogCaches> caches;  // made at the first lookup
};

}  // namespace vx::app
