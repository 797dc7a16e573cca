#pragma once
// The study panel's rules, which the window draws: the status callout, the row texts, which sections
// are offered, and how a section's edits of one frame are stored (commit, then bindings, then the
// selection, then the deletion, then the section's own action). UI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/simulation/simulation_state.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::app {

struct AppState;

// The callout at the top of the panel: its text and its colour set (0 neutral, 1 hint or work, 2 up to
// date, 3 outdated).
struct StudyStatus {
  std::string text;
  std::uint8_t kind = 0;
  bool operator==(const StudyStatus&) const = default;
};
StudyStatus study_status(AppState& app);

// What the panel offers for the study shown.
struct PanelSections {
  bool per_body_materials = false;  // more than one body
  bool contacts = false;            // more than one body, or contacts in the study
  bool optimised_bodies = false;    // more than one body
  bool threshold_and_view = false;  // the stored optimisation is current
  bool patch_size = false;          // ... and outside the assembly workspace
  bool bodies_hint = false;         // no body to compute
  bool operator==(const PanelSections&) const = default;
};
PanelSections panel_sections(AppState& app);

// "Fixed1 · 2 face(s)"; a gravity load shows its name alone.
std::string support_row_text(const doc::SimSupport& support);
std::string load_row_text(const doc::SimLoad& load);
// "Contact1 · 1 / 2 face(s) · bonded".
std::string contact_row_text(const doc::SimContact& contact);
// "Size1 · 3 face(s) · 1.50 mm".
std::string local_size_row_text(const doc::LocalSize& local, double shown_size);
// "1234 el. · 2345 nodes · 2.50 mm", the meshing error, or "not meshed".
std::string body_mesh_text(AppState& app, const ScopeBody& body);

// The change of a section in one frame: a change that may not merge wins over a mergeable one, and any
// change over none.
enum class SectionChange : std::uint8_t { Unchanged = 0, Mergeable = 1, Changed = 2 };
SectionChange combine(SectionChange a, SectionChange b);

// A pending change of a part-level binding made in a number field: none removes the binding.
struct BindingEdit {
  std::string field;
  std::optional<std::string> expression;
  bool mergeable = false;
};
// Replaces the active part's bindings of those fields as one undo step and asks for a rebuild.
void apply_binding_edits(AppState& app, const std::vector<BindingEdit>& edits);

// One section's frame: its study copy and what its widgets asked for.
struct PanelSection {
  doc::Simulation study;
  SectionChange change = SectionChange::Unchanged;
  std::vector<BindingEdit> bindings;
  std::optional<SelectedCondition> clicked;
  std::optional<SelectedCondition> deleted;
};
// A section starting now, on the study as the sections before it left it.
PanelSection begin_section(AppState& app);
// Stores what the section did, in the panel's order; `action` runs last.
void finish_section(AppState& app, PanelSection section, std::string_view label,
                    const std::function<void()>& action = {});

// A click on a row: another row is selected, the selected one cleared; the kept faces toggle alone.
std::optional<SelectedCondition> clicked_selection(const std::optional<SelectedCondition>& selected,
                                                   const SelectedCondition& row);

}  // namespace vx::app
