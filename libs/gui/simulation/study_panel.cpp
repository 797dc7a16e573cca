/*
 * Draws the study panel afresh each frame from the app state, section by section from the study's
 * status down to its bodies. The editing sections share one path: begin_section gives a
 * PanelSection, the rows edit the study inside it and merge what they did into its `change`, and
 * finish_section takes the whole. The material rows instead commit a changed copy of the active
 * study. Numbers that an expression can drive go through Fields, plain ones through number_row.
 * The selected condition's row opens its editor, and study_panel records that selection last, so
 * that a newly selected row can be told apart and scrolled to.
 */
#include "gui/simulation/study_panel.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/simulation/result_display.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/study_panel_rules.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/edit/open_edit.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/study_helpers.hpp"
#include "expr/parameters.hpp"
#include "gui/chrome/expression_field.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/simulation/topology_history_chart.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/scroll.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"
#include "quorlax/core/study.hpp"

namespace vx::gui::simulation {
namespace {

using app::ConditionKind;
using app::SectionChange;
using app::SelectedCondition;
using i18n::ui;
using pennox::Rect;
using pennox::Ui;

// Width in points of the plain drag field; number_row also uses it to decide whether the label
// fits beside the field.
constexpr float kFieldWidth = 90.0f;

// Turns the status number of the app layer into a callout style. Zero and anything above 4 fall to
// Neutral, so an unlisted number still gets a callout.
widgets::StatusKind callout_kind(std::uint8_t kind) {
  switch (kind) {
    case 1: return widgets::StatusKind::Info;
    case 2: return widgets::StatusKind::Ok;
    case 3: return widgets::StatusKind::Warn;
    case 4: return widgets::StatusKind::Critical;
    default: return widgets::StatusKind::Neutral;
  }
}

void hint(Ui& pane, std::string_view text) { (void)widgets::show_callout(pane, widgets::StatusKind::Info, text); }

// The first section passes a zero space and so starts at the top of the pane; the later ones pass
// 8 to stand apart from what precedes them.
void heading(Ui& pane, std::string_view text, float space_before) {
  pane.add_space(space_before);
  widgets::section_heading(pane, text);
  pane.add_space(4.0f);
}

// A row of the pane, 26 points high (a row centres its items across its height): `draw` lays it out
// from the left.
template <class F>
void row(Ui& pane, F&& draw) {
  // Only the height is fixed: the child spans the pane's whole remaining width, which is what lets
  // callers align items to the right end.
  const Rect room = pane.available_rect();
  Ui line = pane.child({room.x0, room.y0, room.x1, room.y0 + 26.0f}, pennox::Layout::row());
  draw(line);
  // Hands the room used by the child back to the pane, so that the next row starts below this one.
  pane.take(line);
}

// A key and its value; the registry reads the row as "key value".
void value_row(Ui& pane, std::string_view key, const std::string& value) {
  row(pane, [&](Ui& line) {
    widgets::property_row(line, key, value);
    // The row reacts to nothing, so its response is made by hand and carries only the rectangle
    // that the registry needs.
    pennox::Response r;
    r.rect = line.max_rect();
    widgets::register_widget(line, "value", std::string(key) + " " + value, r);
  });
}

// A labelled number: its label, then a drag field at the row's right end (a sideways drag of `speed` per
// point, or typed after a click). Its changes are mergeable: a drag is one step.
SectionChange number_row(Ui& pane, std::string_view label, std::string_view id, double& value, double min, double max,
                         double speed, int decimals = 3) {
  // Stays Unchanged unless the drag field reports an edit, so callers can merge the result on
  // every frame without causing a step.
  SectionChange change = SectionChange::Unchanged;
  const pennox::FontId body = pane.style().font("Body");
  // A label too long to stand beside the field gets a line of its own above it.
  const bool beside = pane.text_size(body, label).x + kFieldWidth + 12.0f <= pane.available_size().x;
  // A 150-point label needs 150 + 90 + 12 = 252 points to share a row. In a 240-point pane it is
  // drawn here on a row of its own, and the field follows on the next.
  if (!beside) row(pane, [&](Ui& line) { (void)line.label(label, body, theme::active_palette().text_secondary()); });
  row(pane, [&](Ui& line) {
    if (beside) (void)line.label(label, body, theme::active_palette().text_secondary());
    // This child covers what the label left of the row and fills from the right, which lines the
    // fields up at the pane's right edge whatever the length of their labels.
    Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
    widgets::DragFieldOptions options;
    options.speed = speed;
    options.min = min;
    options.max = max;
    options.decimals = decimals;
    if (widgets::drag_field(right, id, value, kFieldWidth, options).changed) change = SectionChange::Mergeable;
    line.take(right);
  });
  return change;
}

// A tick counts as Changed and not Mergeable: two ticks in a row are two separate steps, unlike
// the many small changes of one drag.
SectionChange check_row(Ui& pane, std::string_view id, std::string_view label, bool& value) {
  bool changed = false;
  row(pane, [&](Ui& line) { changed = widgets::check_box(line, id, label, value); });
  return changed ? SectionChange::Changed : SectionChange::Unchanged;
}

// A selectable row with its delete button; what was clicked goes to the section.
void condition_row(Ui& pane, app::PanelSection& section, const SelectedCondition& item, const std::string& text,
                   bool selected, bool deletable = true) {
  row(pane, [&](Ui& line) {
    // The selectable part stops 26 points before the row's end when there is a delete button, so
    // that the two do not overlap and a click on the button does not also select the row.
    Ui left = line.child(
        {line.cursor().x, line.cursor().y, line.max_rect().x1 - (deletable ? 26.0f : 0.0f), line.max_rect().y1},
        pennox::Layout::column());
    // Only noted here, like the deletion below. The callers are looping over the study's lists by
    // index, and removing an entry at this point would shift the ones still to be drawn.
    if (widgets::nav_item(left, "", text, selected).clicked) section.clicked = item;
    line.take(left);
    if (deletable) {
      const pennox::Response del = widgets::small_icon_button(line, "trash-2", theme::active_palette().text_muted());
      widgets::register_widget(line, "button", "delete:" + text, del);
      if (del.clicked) section.deleted = item;
    }
  });
}

// Kind and index are compared together, so support 0 and load 0 are different selections. The
// index is a position in its own list, not a lasting identity of the item.
bool is_selected(const app::AppState& app, ConditionKind kind, std::size_t index) {
  return app.simulation->selected_condition == SelectedCondition{kind, index};
}

// The selection the panel drew last frame, in the toolkit's widget memory: a row selected since then (a
// condition or a local size added from the ribbon, a click) is brought into sight with its editor. The
// Mesh section's local sizes stand far below the conditions, where a new one went unseen.
struct RevealMemory {
  // Empty until study_panel has run once, so a condition already selected when the panel first
  // appears counts as new and is scrolled to.
  std::optional<SelectedCondition> shown;
};

// The id is constant, so the panes of one context share a single record. It is returned by
// reference because study_panel writes the new selection through it.
RevealMemory& reveal_memory(Ui& pane) { return pane.ctx().memory().get<RevealMemory>(pennox::hash_id<"study-reveal">(0)); }

// After the selected row (from `top`) and its editor were drawn: when the selection is new and the row
// and its editor are not wholly in sight, the pane scrolls them to its middle, the row at the top when
// they are taller than the pane.
void reveal_selected(app::AppState& app, Ui& pane, float top) {
  // Leaving early for a selection already shown lets the user scroll away from the row without
  // being pulled back at each frame. The record is not updated here but at the end of study_panel.
  if (reveal_memory(pane).shown == app.simulation->selected_condition) return;
  widgets::scroll_into_sight(pane, top, pane.cursor().y);
}

// The number fields of one section: the dialogs' bound value rows by the study's binding keys (the part's
// own bindings, feature none); their binding changes go to the section's list, typed expressions merging.
struct Fields {
  // One context serves all the number rows of a section, so its list of changes grows from row to
  // row; number() has to find its own entries in it.
  dialogs::BindingContext context;
  // Points into the section given to the constructor. That section must outlive this object, and
  // no number may be drawn once finish_section has taken it by move.
  std::vector<app::BindingEdit>* edits;
  Fields(app::AppState& app, app::PanelSection& section, std::span<const std::string> names)
      : context(dialogs::binding_context(app, doc::FeatureId{})), edits(&section.bindings) {
    context.names.assign(names.begin(), names.end());
    // In an assembly these rows accept numbers only, and bound() answers false there for the same
    // reason.
    context.plain_numbers_only = app.edit_mode == app::EditMode::Assembly;
    context.bind_button = "\u0192x:";
  }
  // True only outside an assembly, with an active part that holds a binding for this key under the
  // empty feature id, the place of the study's own bindings.
  bool bound(std::string_view key) const {
    const doc::Part* part = app::active_part_record(*context.app);
    return !context.plain_numbers_only && part && app::find_binding(*part, doc::FeatureId{}, key);
  }
  // A bound number of the section: its key is the study's binding key; dragging its label moves it by
  // `speed` a point.
  void number(Ui& pane, app::PanelSection& s, std::string_view label, std::string_view key, double& value,
              double speed, double minimum) {
    // Read before the row is drawn, together with the number, because the row may write to `value`
    // and report a new binding state. The cases below compare the two moments.
    const bool was_bound = bound(key);
    const double before = value;
    // Marks where this row's changes will start. With two changes left by earlier rows `first` is
    // 2, and the loop below begins at the third, so that older ones are not sent twice.
    const std::size_t first = context.changes.size();
    (void)dialogs::bound_value_row(context, pane, label, key, value, speed, minimum);
    // A binding switched on changes no number: the bindings' own step alone.
    SectionChange change = value != before ? SectionChange::Mergeable : SectionChange::Unchanged;
    // Take a stored 10 and a row that yields 12. An expression retyped on a bound key puts 10 back
    // and leaves the study unchanged. Switching the binding off keeps 12 as a Changed step. An
    // expression on a key that was not bound meets neither case, so the change found above stands.
    // Each of the three also records its binding edit.
    for (std::size_t i = first; i < context.changes.size(); ++i) {
      const app::BindingChange& c = context.changes[i];
      const bool typed = was_bound && c.expression;
      // A typed expression reaches the study through its binding, when the part is rebuilt.
      if (typed) {
        value = before;
        change = SectionChange::Unchanged;
      }
      // Switched off, the expression's value taken over is a step of its own.
      if (was_bound && !c.expression) change = value != before ? SectionChange::Changed : SectionChange::Unchanged;
      edits->push_back({c.key, c.expression, typed});
    }
    // Draws the completions that belong to the row just drawn. They are cleared straight after
    // because the context is shared, and the next row would otherwise show them too.
    chrome::completion_hint(pane, context.candidates);
    context.candidates.clear();
    // `s` must be the section given to the constructor: the binding edits reach that one through
    // `edits`, while the number's change is merged into this one.
    s.change = app::combine(s.change, change);
  }
};

// The choice is written to `value` in place. Callers that bind a view setting drop the result,
// since only edits of the study have to be reported.
template <class T>
SectionChange choice_row(Ui& pane, T& value, std::span<const std::pair<T, std::string>> options) {
  bool changed = false;
  row(pane, [&](Ui& line) { changed = widgets::segmented_choice(line, value, options); });
  return changed ? SectionChange::Changed : SectionChange::Unchanged;
}

// These letters serve both as labels and as the ends of binding keys such as "name.x", so changing
// one would separate the fields from the bindings saved under the old key.
const std::array<char, 3> kAxes{'x', 'y', 'z'};

// Edits the support in place within the section's study. The kind buttons come first because they
// decide whether there are any numbers to draw.
void support_editor(Ui& pane, app::PanelSection& s, Fields& fields, doc::SimSupport& support, std::size_t index) {
  enum class Kind : std::uint8_t { Fixed, Sliding, Imposed };
  // The buttons' state is worked out from the variant on each frame and not stored, so it cannot
  // drift from the support. Whatever is neither Fixed nor Normal shows as Imposed.
  Kind kind = std::holds_alternative<doc::support_type::Fixed>(support.kind)    ? Kind::Fixed
              : std::holds_alternative<doc::support_type::Normal>(support.kind) ? Kind::Sliding
                                                                                : Kind::Imposed;
  const std::array<std::pair<Kind, std::string>, 3> kinds{{{Kind::Fixed, std::string(ui("Encastre", "Fixed"))},
                                                           {Kind::Sliding, std::string(ui("Glissant", "Sliding"))},
                                                           {Kind::Imposed, std::string(ui("Impose", "Imposed"))}}};
  // Changing the kind replaces the whole alternative, so imposed values are lost when leaving
  // Imposed. Coming back starts with the three axes held at 0.
  if (choice_row(pane, kind, std::span<const std::pair<Kind, std::string>>(kinds)) != SectionChange::Unchanged) {
    s.change = app::combine(s.change, SectionChange::Changed);
    if (kind == Kind::Fixed) support.kind = doc::support_type::Fixed{};
    if (kind == Kind::Sliding) support.kind = doc::support_type::Normal{};
    if (kind == Kind::Imposed) support.kind = doc::support_type::Displacement{{0.0, 0.0, 0.0}};
  }
  // Tested after the choice was applied, so a support just switched to Imposed shows its axis rows
  // in the same frame.
  if (auto* d = std::get_if<doc::support_type::Displacement>(&support.kind)) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // An empty value leaves the axis free, while 0 holds it in place. The two are different
      // supports, hence a check box beside the number.
      bool on = d->value[axis].has_value();
      const std::string label = fmt::format("{} {}", ui("Imposer", "Impose"), kAxes[axis]);
      if (check_row(pane, fmt::format("support-{}-{}", index, axis), label, on) != SectionChange::Unchanged) {
        // Ticking starts the axis at 0; unticking drops its number, so ticking again does not
        // bring the old one back.
        d->value[axis] = on ? std::optional<double>(0.0) : std::nullopt;
        s.change = app::combine(s.change, SectionChange::Changed);
      }
      if (d->value[axis]) {
        // The field needs a plain double, so the optional's content is copied out and written back
        // after the row. The low minimum of -1e6 lets displacements go against the axis.
        double v = *d->value[axis];
        fields.number(pane, s, fmt::format("U{} (mm)", kAxes[axis]), fmt::format("{}.{}", support.name, kAxes[axis]), v,
                      0.01, -1e6);
        d->value[axis] = v;
      }
    }
  }
  hint(pane, ui("Cliquez des faces dans la vue pour les ajouter ou les retirer.",
                "Click faces in the view to add or remove them."));
}

// The kind of a load is not editable here, only its numbers. The variant holds one alternative at
// a time, so one of the three tests below succeeds at most.
void load_editor(Ui& pane, app::PanelSection& s, Fields& fields, doc::SimLoad& load) {
  // Shared by force and gravity, which differ only in label and unit. A load named L1 gets the
  // keys L1.x, L1.y and L1.z, so its bindings depend on its name.
  const auto vector_fields = [&](doc::Vec3& v, std::string_view prefix, std::string_view unit) {
    for (std::size_t axis = 0; axis < 3; ++axis)
      fields.number(pane, s, fmt::format("{}{} ({})", prefix, kAxes[axis], unit),
                    fmt::format("{}.{}", load.name, kAxes[axis]), v[axis], 10.0, -1e6);
  };
  if (auto* f = std::get_if<doc::load_type::Force>(&load.kind)) vector_fields(f->value, "F", "N");
  if (auto* g = std::get_if<doc::load_type::Gravity>(&load.kind)) vector_fields(g->value, "g", "mm/s\u00b2");
  if (auto* p = std::get_if<doc::load_type::Pressure>(&load.kind))
    fields.number(pane, s, fmt::format("{} (MPa)", ui("Pression", "Pressure")), fmt::format("{}.p", load.name), p->value,
                  0.01, -1e4);
  // Gravity acts on the whole volume and not on faces, so the hint about picking them would
  // mislead there.
  if (!std::holds_alternative<doc::load_type::Gravity>(load.kind))
    hint(pane, ui("Cliquez des faces dans la vue pour les ajouter ou les retirer.",
                  "Click faces in the view to add or remove them."));
}

void status_section(app::AppState& app, Ui& pane) {
  heading(pane, ui("Etude", "Study"), 0.0f);
  const app::StudyStatus status = app::study_status(app);
  (void)widgets::show_callout(pane, callout_kind(status.kind), status.text);
  // Results kept out of date are still the ones in view, under the callout that says so.
  if (app::simulation_results_shown(app)) {
    pane.add_space(4.0f);
    hint(pane, app::results_summary_text(app));
  }
}

void material_section(app::AppState& app, Ui& pane, const std::vector<doc::SimMaterial>& builtin) {
  heading(pane, ui("Materiau", "Material"), 8.0f);
  const std::optional<doc::SimMaterial> material = app::study_material(app);
  std::vector<std::string> names;
  // One past the last entry stands for no match. It stays so when there is no material or when its
  // name is not in the list.
  std::size_t index = builtin.size();
  for (std::size_t i = 0; i < builtin.size(); ++i) {
    names.push_back(builtin[i].name);
    // Matched by name alone: a material that shares a built-in name but has other properties still
    // selects that entry.
    if (material && builtin[i].name == material->name) index = i;
  }
  // The study's own name shown closed, also for a material from a file or a tool that no entry names.
  const std::string closed = material ? material->name : "-";
  bool chosen = false;
  row(pane, [&](Ui& line) { chosen = widgets::drop_down(line, "simulation-material", index, names, 220.0f, closed); });
  if (const std::optional<std::string> note = app::study_material_note(app)) hint(pane, *note);
  // These figures come from the material read before the drop-down ran, so a new choice cannot
  // show in them until a later frame.
  if (material) {
    value_row(pane, ui("Module d'Young", "Young's modulus"), i18n::format_number(material->e, 0) + " MPa");
    value_row(pane, ui("Coefficient de Poisson", "Poisson's ratio"), i18n::format_number(material->nu, 3));
    value_row(pane, ui("Limite d'elasticite", "Yield strength"), i18n::format_number(material->fy, 0) + " MPa");
  }
  // The second test covers the no-match index: with 3 built-in materials it is 3, which would read
  // past the end of the list.
  if (chosen && index < builtin.size()) {
    // A copy, so that the active study itself changes only through the commit.
    doc::Simulation study = app::active_study(app);
    study.material = builtin[index];
    app::commit_study_change(app, std::move(study), ui("Materiau de l'etude", "Study material"), false);
  }
}

void per_body_section(app::AppState& app, Ui& pane, const std::vector<app::ScopeBody>& scope,
                      const std::vector<doc::SimMaterial>& builtin) {
  pane.add_space(4.0f);
  (void)pane.label(ui("Par corps", "Per body"), pane.style().font("Body"), theme::active_palette().text_secondary());
  // The material that the rows above display, kept to detect the bodies that compute with a
  // different one.
  const std::optional<doc::SimMaterial> shown = app::study_material(app);
  for (const app::ScopeBody& body : scope) {
    // Fetched again for each body, because a commit made for an earlier body of this loop may have
    // replaced the study.
    const doc::Simulation& study = app::active_study(app);
    const app::StudyBodyIdentity identity = app::study_body_identity(body);
    // Null when the body has no material of its own and follows the study or its part.
    const doc::SimMaterial* own = app::own_body_material(identity, study.body_materials);
    std::vector<std::string> names{std::string(ui("Materiau de l'etude", "Study material"))};
    // A body's own material that is none of the names checks no entry: the study's is then one to go back to.
    const auto checked = std::make_unique<bool[]>(builtin.size() + 1);
    // A plain bool array, because std::vector<bool> packs its bits and cannot supply the span that
    // the drop-down takes. Entry 0 is the study's material, so built-in material i sits at i + 1.
    checked[0] = !own;
    for (std::size_t i = 0; i < builtin.size(); ++i) {
      names.push_back(builtin[i].name);
      checked[i + 1] = own && own->name == builtin[i].name;
    }
    // With 3 built-in materials and the second one set on the body, the search stops at 2. With a
    // material of another name nothing is checked and it ends at 4, the size of the list, which
    // selects no entry.
    std::size_t index = 0;
    while (index < names.size() && !checked[index]) ++index;
    // A body of an assembly whose parts differ computes with its part's material, not the one the
    // study's rows show: its selector names the one it computes with.
    std::string closed = own ? own->name : names.front();
    if (!own)
      if (const auto used = app::study_body_material(app, study, identity); used && shown && used->name != shown->name)
        closed = used->name;
    bool chosen = false;
    // The same body can appear several times in an assembly, so the id holds the whole component
    // path: path 4, 7 with feature 12 and index 0 gives body-material-4-7:12.0.
    std::string id = "body-material";
    for (doc::ComponentId c : body.path) id += fmt::format("-{}", c.value);
    id += fmt::format(":{}.{}", body.body.feature.value, body.body.index);
    row(pane, [&](Ui& line) {
      (void)line.label(body.name, line.style().font("Body"), theme::active_palette().text());
      Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
      // A name chosen again is assigned again.
      chosen = widgets::drop_down(right, id, index, names, 150.0f, closed,
                                  std::span<const bool>(checked.get(), names.size()), {}, true);
      line.take(right);
    });
    if (!chosen) continue;
    doc::Simulation copy = study;
    // Entry 0 passes an empty optional, which takes the body's own material away; entry 2 passes
    // builtin[1], the shift undoing the extra first name.
    doc::set_body_material(copy, body.path, body.body,
                           index > 0 ? std::optional(builtin[index - 1]) : std::optional<doc::SimMaterial>());
    app::commit_study_change(app, std::move(copy), ui("Materiau du corps", "Body material"), false);
  }
}

void conditions_section(app::AppState& app, Ui& pane, std::span<const std::string> names) {
  heading(pane, ui("Conditions aux limites", "Boundary conditions"), 8.0f);
  // Opens the section's own edit, closed by finish_section below. Fields comes after it because it
  // keeps a pointer to this section's bindings.
  app::PanelSection s = app::begin_section(app);
  Fields fields(app, s, names);
  if (s.study.supports.empty() && s.study.loads.empty())
    hint(pane, ui("Choisissez des faces, puis un appui ou une charge du ruban.",
                  "Pick faces, then a support or a load from the ribbon."));
  for (std::size_t i = 0; i < s.study.supports.size(); ++i) {
    const bool selected = is_selected(app, ConditionKind::Support, i);
    // Taken before the row is drawn, so that the stretch scrolled into sight covers the row and
    // its editor together.
    const float top = pane.cursor().y;
    condition_row(pane, s, {ConditionKind::Support, i}, app::support_row_text(s.study.supports[i]), selected);
    if (!selected) continue;
    support_editor(pane, s, fields, s.study.supports[i], i);
    reveal_selected(app, pane, top);
  }
  for (std::size_t i = 0; i < s.study.loads.size(); ++i) {
    const bool selected = is_selected(app, ConditionKind::Load, i);
    const float top = pane.cursor().y;
    condition_row(pane, s, {ConditionKind::Load, i}, app::load_row_text(s.study.loads[i]), selected);
    if (!selected) continue;
    load_editor(pane, s, fields, s.study.loads[i]);
    reveal_selected(app, pane, top);
  }
  // Edits, clicks, deletions and binding changes of all the rows above leave together in `s`. It
  // is moved from here on, so nothing may use it or `fields` afterwards.
  app::finish_section(app, std::move(s), ui("Conditions aux limites", "Boundary conditions"));
}

void contacts_section(app::AppState& app, Ui& pane, std::span<const std::string> names) {
  heading(pane, "Contacts", 8.0f);
  app::PanelSection s = app::begin_section(app);
  Fields fields(app, s, names);
  // The click is only remembered while rows are drawn. The search starts from the function given
  // to finish_section, not in the middle of editing the section's contacts.
  bool detect = false;
  row(pane, [&](Ui& line) {
    const pennox::Response b = widgets::icon_text_button_alt(line, "search", ui("Detecter", "Detect"));
    widgets::register_widget(line, "button", "simulation-detect-contacts", b);
    kit::tooltip(line, b,
                 ui("Chercher les faces en contact entre les corps (remplace les contacts)",
                    "Find the touching faces between the bodies (replaces the contacts)"));
    detect = b.clicked;
  });
  if (s.study.contacts.empty())
    hint(pane, ui("Sans contact, chaque corps doit avoir son propre appui.",
                  "Without contacts, each body needs its own support."));
  for (std::size_t i = 0; i < s.study.contacts.size(); ++i) {
    const bool selected = is_selected(app, ConditionKind::Contact, i);
    doc::SimContact& c = s.study.contacts[i];
    const float top = pane.cursor().y;
    condition_row(pane, s, {ConditionKind::Contact, i}, app::contact_row_text(c), selected);
    if (!selected) continue;
    const std::array<std::pair<doc::ContactType, std::string>, 3> kinds{
        {{doc::ContactType::Bonded, std::string(ui("Colle", "Bonded"))},
         {doc::ContactType::Sliding, std::string(ui("Glissant", "Sliding"))},
         {doc::ContactType::Unilateral, "Unilateral"}}};
    s.change = app::combine(s.change,
                            choice_row(pane, c.kind, std::span<const std::pair<doc::ContactType, std::string>>(kinds)));
    pane.add_space(4.0f);
    // The side is a panel setting and not part of the contact, so choosing one leaves `s.change`
    // alone. There is a single flag for the whole study: selecting another contact keeps the side.
    bool side_b = app.simulation->contact_side_b;
    // The number after each side is how many faces it holds, so the effect of a pick shows on the
    // buttons.
    const std::array<std::pair<bool, std::string>, 2> sides{
        {{false, fmt::format("{} · {}", ui("Cote A", "Side A"), c.a.size())},
         {true, fmt::format("{} · {}", ui("Cote B", "Side B"), c.b.size())}}};
    row(pane, [&](Ui& line) {
      (void)widgets::segmented_choice(line, side_b, std::span<const std::pair<bool, std::string>>(sides));
    });
    app.simulation->contact_side_b = side_b;
    // The minimum of 0 keeps a tolerance from being dragged below zero; unlike the force and
    // displacement fields, it has no sense of direction.
    fields.number(pane, s, "Tolerance (mm)", fmt::format("{}.tolerance", c.name), c.tolerance, 0.01, 0.0);
    hint(pane, ui("Cliquez des faces dans la vue : elles vont au cote choisi.",
                  "Click faces in the view: they go to the chosen side."));
    reveal_selected(app, pane, top);
  }
  app::finish_section(app, std::move(s), "Contacts", [&] {
    if (detect) app::start_contact_search(app);
  });
}

void results_section(app::AppState& app, Ui& pane) {
  heading(pane, ui("Resultats", "Results"), 8.0f);
  // Quantity and deformation are written straight into the simulation state, with no section
  // opened: they change what is displayed, not the study.
  app::SimulationState& state = *app.simulation;
  using Q = app::ShownQuantity;
  // `names` below must follow this order, since one index is used for both lists. An entry added
  // to only one of them would display a different quantity from the one named.
  const std::array<Q, 5> order{Q::VonMises, Q::Displacement, Q::MaxPrincipal, Q::MinPrincipal, Q::Safety};
  const std::vector<std::string> names{"Von Mises", std::string(ui("Deplacement", "Displacement")),
                                       std::string(ui("Contrainte principale max.", "Max. principal stress")),
                                       std::string(ui("Contrainte principale min.", "Min. principal stress")),
                                       std::string(ui("Coefficient de securite", "Safety factor"))};
  // Safety, the last entry, gives 4. A quantity missing from the list would give 5, which names no
  // entry.
  std::size_t index = static_cast<std::size_t>(std::ranges::find(order, state.result_quantity) - order.begin());
  row(pane, [&](Ui& line) {
    if (widgets::drop_down(line, "simulation-quantity", index, names, 220.0f)) state.result_quantity = order[index];
  });
  pane.add_space(4.0f);
  const std::array<std::pair<app::DeformationMode, std::string>, 3> modes{
      {{app::DeformationMode::None, std::string(ui("Sans deformee", "No deformation"))},
       {app::DeformationMode::Scaled, std::string(ui("Amplifiee", "Scaled"))},
       {app::DeformationMode::True, std::string(ui("Reelle", "True"))}}};
  (void)choice_row(pane, state.deformation_mode, std::span<const std::pair<app::DeformationMode, std::string>>(modes));
  // The two choices above stay available without results, so a display can be prepared before a
  // run; only the extreme values need data.
  if (!app::simulation_results_shown(app)) return;
  // Read after the drop-down, so the extremes already belong to a quantity chosen in this frame.
  // Without a range the rows are left out.
  if (const auto range = app::result_range(app, state.result_quantity)) {
    const std::string_view unit = state.result_quantity == Q::Displacement ? " mm"
                                  : state.result_quantity == Q::Safety     ? ""
                                                                           : " MPa";
    value_row(pane, "Minimum", app::format_result_number(range->first) + std::string(unit));
    value_row(pane, "Maximum", app::format_result_number(range->second) + std::string(unit));
  }
}

void optimisation_section(app::AppState& app, Ui& pane, const std::vector<app::ScopeBody>& scope,
                          std::span<const std::string> names) {
  heading(pane, ui("Optimisation", "Optimization"), 8.0f);
  app::PanelSection s = app::begin_section(app);
  Fields fields(app, s, names);
  // A reference into the section's study: what the rows write to it reaches the document only
  // through finish_section.
  doc::Topology& t = s.study.topology;
  fields.number(pane, s, ui("Volume garde (0 a 1)", "Kept volume (0 to 1)"), "topology.volume_fraction",
                t.volume_fraction, 0.01, 0.01);
  fields.number(pane, s, fmt::format("{} (mm, 0 = auto)", ui("Epaisseur minimale", "Minimum thickness")),
                "topology.filter_radius", t.filter_radius, 0.05, 0.0);
  // The drag field works on doubles, so the count is converted, edited with no decimals and
  // converted back only on a change.
  double iterations = static_cast<double>(t.max_iterations);
  if (number_row(pane, ui("Iterations max.", "Max. iterations"), "topology.max_iterations", iterations, 1, 1000, 1, 0) !=
      SectionChange::Unchanged) {
    // Rounded and not cut off: a dragged 99.9999 must become 100, where a plain cast would give
    // 99.
    t.max_iterations = static_cast<doc::Index>(std::lround(iterations));
    s.change = app::combine(s.change, SectionChange::Mergeable);
  }
  s.change = app::combine(
      s.change, check_row(pane, "topology.keep_conditions",
                          ui("Garder la matiere aux appuis et aux charges", "Keep material at supports and loads"),
                          t.keep_conditions));
  s.change = app::combine(s.change, number_row(pane, ui("Epaisseur gardee (mm, 0 = auto)", "Kept depth (mm, 0 = auto)"),
                                               "topology.kept_depth", t.kept_depth, 0.0, 10000.0, 0.05));
  // A study has a single list of kept faces, so its selection uses index 0.
  const bool kept_selected = is_selected(app, ConditionKind::KeptFaces, 0);
  const float kept_top = pane.cursor().y;
  condition_row(pane, s, {ConditionKind::KeptFaces, 0},
                fmt::format("{} · {} face(s)", ui("Faces conservees", "Kept faces"), t.kept_faces.size()),
                kept_selected);
  if (kept_selected) {
    hint(pane, ui("Cliquez des faces dans la vue : la matiere y reste.",
                  "Click faces in the view: material stays under them."));
    reveal_selected(app, pane, kept_top);
  }
  // The list is for leaving some bodies out of the optimisation, which has no use when the scope
  // holds only one.
  if (scope.size() > 1) {
    (void)pane.label(ui("Corps optimises", "Optimized bodies"), pane.style().font("Body"),
                     theme::active_palette().text_secondary());
    for (const app::ScopeBody& body : scope) {
      // Path and body must both match: two instances of one part hold the same body under
      // different paths and are set separately.
      const auto same = [&](const doc::StudyBody& f) { return f.path == body.path && f.body == body.body; };
      // The study stores the bodies left out, not those included, so a body that it has not met
      // yet is optimised by default.
      bool optimised = std::ranges::none_of(t.fixed, same);
      std::string id = "optimised";
      for (doc::ComponentId c : body.path) id += fmt::format("-{}", c.value);
      id += fmt::format(":{}.{}", body.body.feature.value, body.body.index);
      if (check_row(pane, id, body.name, optimised) == SectionChange::Unchanged) continue;
      // Removes every matching entry, so a body listed twice is also fully released.
      if (optimised) std::erase_if(t.fixed, same);
      else t.fixed.push_back({body.path, body.body});
      s.change = app::combine(s.change, SectionChange::Changed);
    }
  }
  // The running optimisation's history, else the stored one while it is current.
  const bool current = app::topology_results_current(app);
  // Borrowed from the running job or the stored result and not copied. It is null when neither
  // applies, and then no chart is drawn.
  const std::vector<std::pair<double, double>>* history =
      app.simulation->optimisation_job         ? &app.simulation->optimisation_job->history
      : current && app.simulation->topology ? &app.simulation->topology->history
                                             : nullptr;
  // A curve needs two points, so the chart waits for the second iteration.
  if (history && history->size() >= 2) {
    pane.add_space(4.0f);
    topology_history_chart(pane, *history);
  }
  // These controls reshape or switch the display of a finished result, so they need one that is
  // current. Threshold and patch size belong to the study and are reported as changes; the choice
  // of view is only app state.
  if (current) {
    pane.add_space(4.0f);
    s.change = app::combine(s.change, number_row(pane, ui("Seuil de densite", "Density threshold"),
                                                 "topology.threshold", t.threshold, 0.05, 0.95, 0.01));
    const std::array<std::pair<bool, std::string>, 2> views{
        {{true, std::string(ui("Forme optimisee", "Optimized shape"))},
         {false, std::string(ui("Isovaleurs", "Contours"))}}};
    (void)choice_row(pane, app.simulation->show_optimised_shape, std::span<const std::pair<bool, std::string>>(views));
    if (app.edit_mode != app::EditMode::Assembly)
      s.change = app::combine(
          s.change, number_row(pane, fmt::format("{} (mm, 0 = auto)", ui("Taille des carreaux", "Patch size")),
                               "topology.patch_size", t.patch_size, 0.0, 10000.0, 0.1));
  } else if (!app.simulation->optimisation_job && app.simulation->topology) {
    // Shown only while no job is running, as a running one is already producing the replacement.
    hint(pane, ui("Optimisation perimee : le design ou l'etude ont change.",
                  "Outdated optimization: the design or the study changed."));
  }
  app::finish_section(app, std::move(s), ui("Optimisation", "Optimization"));
}

void mesh_section(app::AppState& app, Ui& pane, std::span<const std::string> names) {
  heading(pane, ui("Maillage", "Mesh"), 8.0f);
  app::PanelSection s = app::begin_section(app);
  Fields fields(app, s, names);
  doc::SimMesh& m = s.study.mesh;
  const std::array<std::pair<doc::ElementOrder, std::string>, 2> orders{
      {{doc::ElementOrder::Quadratic, std::string(ui("T10 (courbes)", "T10 (curved)"))},
       {doc::ElementOrder::Linear, "T4"}}};
  s.change = app::combine(
      s.change, choice_row(pane, m.order, std::span<const std::pair<doc::ElementOrder, std::string>>(orders)));
  pane.add_space(4.0f);
  // A size that a binding drives is not automatic, whatever the stored number.
  const bool bound = fields.bound("mesh.size");
  // Zero or less is the stored form of an automatic size. check_row updates this flag, so the size
  // field further down appears or goes in the same frame.
  bool automatic = m.size <= 0.0 && !bound;
  if (check_row(pane, "mesh.automatic", ui("Taille automatique", "Automatic size"), automatic) !=
      SectionChange::Unchanged) {
    // Going back to automatic also has to remove the binding, or it would keep driving the size
    // and the box would untick itself. The empty expression asks for that removal.
    if (automatic) {
      m.size = 0.0;
      if (bound) s.bindings.push_back({"mesh.size", std::nullopt, false});
    } else {
      // A manual size starts from the first mesh that reports one, so the change is gentle: sizes
      // 0, 2.4 and 3.1 give 2.4. With no such mesh it starts at 5 mm.
      m.size = 5.0;
      for (const app::StudyBodyMesh& entry : app.simulation->meshes)
        if (entry.element_size > 0.0) {
          m.size = entry.element_size;
          break;
        }
    }
    s.change = app::combine(s.change, SectionChange::Changed);
  }
  if (!automatic) fields.number(pane, s, fmt::format("{} (mm)", ui("Taille", "Size")), "mesh.size", m.size, 0.1, 0.01);
  s.change =
      app::combine(s.change, number_row(pane, ui("Progression", "Growth"), "mesh.grading", m.grading, 0.05, 1.0, 0.01));
  s.change = app::combine(s.change, number_row(pane, ui("Elements par rayon", "Elements per radius"), "mesh.curvature",
                                               m.curvature, 0.0, 20.0, 0.1));
  s.change = app::combine(s.change, number_row(pane, ui("Elements dans l'epaisseur", "Elements through thickness"),
                                               "mesh.thin_layers", m.thin_layers, 0.0, 10.0, 0.1));
  pane.add_space(6.0f);
  (void)pane.label(ui("Tailles locales", "Local sizes"), pane.style().font("Body"),
                   theme::active_palette().text_secondary());
  // A size driven by a parameter shows its value from the binding, not the number stored beside it.
  const std::vector<doc::LocalSize>& resolved_local = app::checked_study(app).mesh.local;
  for (std::size_t i = 0; i < m.local.size(); ++i) {
    const bool selected = is_selected(app, ConditionKind::LocalSize, i);
    // The two lists are matched by position. When the checked study has fewer entries, the stored
    // number stands in instead of reading past the end.
    const double shown = i < resolved_local.size() ? resolved_local[i].size : m.local[i].size;
    const float top = pane.cursor().y;
    condition_row(pane, s, {ConditionKind::LocalSize, i}, app::local_size_row_text(m.local[i], shown), selected);
    if (!selected) continue;
    // Edits the stored size and not the resolved one shown in the row; the name in the key ties
    // the field to its binding.
    fields.number(pane, s, fmt::format("{} (mm)", ui("Taille", "Size")), fmt::format("{}.size", m.local[i].name),
                  m.local[i].size, 0.05, 0.001);
    hint(pane, ui("Cliquez des faces dans la vue pour les ajouter ou les retirer.",
                  "Click faces in the view to add or remove them."));
    reveal_selected(app, pane, top);
  }
  // Remembered like the contact search: the new size is added from the function given to
  // finish_section, after the loop over the local sizes is done.
  bool add = false;
  row(pane, [&](Ui& line) {
    const pennox::Response b = widgets::icon_text_button_alt(line, "plus", ui("Taille locale", "Local size"));
    widgets::register_widget(line, "button", "simulation-add-local-size", b);
    kit::tooltip(line, b, ui("Taille des elements sur les faces choisies", "Element size on the picked faces"));
    add = b.clicked;
  });
  app::finish_section(app, std::move(s), ui("Reglages du maillage", "Mesh settings"), [&] {
    if (add) app::add_study_item(app, static_cast<std::uint8_t>(app::StudyItemKind::LocalSize));
  });
}

// Read-only rows without a heading of their own. They belong under the Mesh heading, so this must
// be drawn right after mesh_section.
void bodies_section(app::AppState& app, Ui& pane, const std::vector<app::ScopeBody>& scope) {
  pane.add_space(6.0f);
  if (scope.empty()) hint(pane, ui("Aucun corps solide a calculer.", "No solid body to compute."));
  for (const app::ScopeBody& body : scope) value_row(pane, body.name, app::body_mesh_text(app, body));
}

}  // namespace

void study_panel(app::AppState& app, Ui& pane) {
  const app::StudyScope scope_ptr = app::current_study_scope(app);
  // A null scope becomes an empty list, so the sections can loop without a test. It is a copy,
  // which keeps the bodies fixed for the frame even if a section commits a change.
  const std::vector<app::ScopeBody> scope = scope_ptr ? *scope_ptr : std::vector<app::ScopeBody>{};
  // Fetched once for both material sections, as their indices refer to positions in this list.
  const std::vector<doc::SimMaterial> builtin = quorlax::builtin_sim_materials();
  const app::PanelSections sections = app::panel_sections(app);
  // The sections receive this only as a span, so it has to stay alive until the last of them is
  // drawn.
  const std::vector<std::string> names = app::parameter_names(app);
  status_section(app, pane);
  material_section(app, pane, builtin);
  if (sections.per_body_materials) per_body_section(app, pane, scope, builtin);
  conditions_section(app, pane, names);
  if (sections.contacts) contacts_section(app, pane, names);
  results_section(app, pane);
  optimisation_section(app, pane, scope, names);
  mesh_section(app, pane, names);
  bodies_section(app, pane, scope);
  // Has to come after the sections. Written before them, each selection would look already shown
  // and reveal_selected would not scroll at all.
  reveal_memory(pane).shown = app.simulation->selected_condition;
}

}  // namespace vx::gui::simulation
