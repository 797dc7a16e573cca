#pragma once
// What the inspect panel's section and surface-analysis blocks change: the section plane chosen from the
// part's planes, its pick in the view, its closing, and the surface analysis's pull plane and minimum
// angle. The view cuts and colours the model from this state.
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct AppState;

struct PlaneChoiceItem {
  doc::PlaneRef plane;
  std::string label;
};

// The base planes, the part's construction planes and the evaluated model's planar faces; `current`
// appended when it is not among them, so that a plane gone from the model stays shown.
std::vector<PlaneChoiceItem> plane_choice_items(const AppState& app, const doc::PlaneRef& current);

// Another plane starts at offset 0; the same one keeps its offset.
void choose_section_plane(AppState& app, const doc::PlaneRef& plane);
// Whether the section waits for a plane clicked in the view or the tree.
bool section_pick_on(const AppState& app);
// On (only with a section, in the part workspace): the next plane clicked becomes the section's; the
// status line says how. Off: the wait ends. The hover is forgotten either way.
void set_section_pick(AppState& app, bool on);
// The section goes, and with it a wait for its plane.
void close_section(AppState& app);
// The offset's range: the model's extent along the normal, else -100 to 100.
std::pair<double, double> section_offset_range(const AppState& app);
// Whether the section plane, or the draft's pull plane, resolves on the current model.
bool section_plane_found(const AppState& app);
bool analysis_direction_found(const AppState& app);
// The draft's least angle, kept within 0 to 89 degrees.
void set_draft_min_angle(AppState& app, double degrees);

}  // namespace vx::app
