#pragma once
// The appearance side of the Render workspace without a window: which parts it renders and edits, what
// the selection designates (the part, bodies or faces), the appearance in effect for each, the texts that
// describe them, and the undoable edits of appearances and render settings. Sliders and colours merge
// their run of edits into one undo step; buttons and picks never do.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"

namespace vx::app {

enum class AppearanceScope : std::uint8_t;

// In the assembly, the parts its components use (sub-assemblies included), ascending and once each;
// otherwise the active part alone.
std::vector<std::size_t> render_parts(const AppState& app);
// The part chosen for editing when it is one of `render_parts`, else the first of them.
std::optional<std::size_t> current_appearance_part(const AppState& app);

AppearanceScope appearance_scope(const AppState& app);
void set_appearance_scope(AppState& app, AppearanceScope scope);

// What the selection designates in the scope: nothing in the assembly or for the whole part; the bodies
// holding a selected face (else the body selected in the browser); the selected faces once the part is
// evaluated.
std::vector<doc::AppearanceTarget> appearance_targets(const AppState& app);

// The override stored for exactly that target (faces: same name, hint exactly equal).
const doc::Appearance* find_appearance_entry(const std::vector<doc::AppearanceOverride>& entries,
                                             const doc::AppearanceTarget& target);
// The targets with each face written as the part's own override of that face names it, when one does:
// a stored face reference keeps the hint it was made with, and after the model moves the selection's
// reference to the same face no longer equals it, while the view still finds the face by it. The
// panel then shows and edits the face's own appearance instead of adding a second one.
std::vector<doc::AppearanceTarget> with_stored_face_refs(const AppState& app, std::vector<doc::AppearanceTarget> targets);
// The target's own override, else for a face the override of the body holding it, else the part's.
doc::Appearance effective_appearance(const AppState& app, const doc::AppearanceTarget& target);

// The body's name as the browser shows it; "Corps" / "Body" when it is not in the evaluated model.
std::string body_display_name(const AppState& app, const doc::BodyId& body);
// A target as the panel writes it: the body's name, or "Face " and the face's name.
std::string target_text(const AppState& app, const doc::AppearanceTarget& target);
// The panel's heading for the targets: one target's text, else "{n} elements" / "{n} items".
std::string targets_description(const AppState& app, const std::vector<doc::AppearanceTarget>& targets);
// The Appearances window's heading: "Piece : <name>" / "Part: <name>" without targets, one target's text,
// else "{n} faces" or "{n} corps" / "{n} bodies" after the first target's kind.
std::string library_description(const AppState& app, std::size_t part,
                                const std::vector<doc::AppearanceTarget>& targets);

// The display name of a finish: "Mat" / "Matte", "Plastique / vernis" / "Plastic / varnish", ...
std::string_view finish_name(doc::Finish finish);

// Replaces the active part's overrides of the targets by `appearance` (none removes them) as one
// "Apparence des faces" / "Face appearance" step when the first target is a face, else "Apparence des
// corps" / "Body appearance"; `merge` folds it into the last step of that kind, part and label. One that
// leaves the overrides as they were records nothing. A refused edit is a Critical status message.
// One override per picked target, each with a full copy of the appearance.
std::vector<doc::AppearanceOverride> appearance_overrides_for_targets(std::span<const doc::AppearanceTarget> targets,
                                                                      const doc::Appearance& appearance);
// The overrides' appearances, in their order.
std::vector<doc::Appearance> override_appearances(std::span<const doc::AppearanceOverride> overrides);

void apply_appearance(AppState& app, const std::vector<doc::AppearanceTarget>& targets,
                      const std::optional<doc::Appearance>& appearance, bool merge);
// The part's own appearance (none: back to the default one) as one step; `merge` as above.
void set_part_appearance(AppState& app, std::size_t part, const std::optional<doc::Appearance>& appearance,
                         bool merge);
// Records the settings when they differ from the document's, merged into the last step of that label.
void commit_render_settings(AppState& app, const doc::RenderSettings& settings, std::string_view label);

}  // namespace vx::app
