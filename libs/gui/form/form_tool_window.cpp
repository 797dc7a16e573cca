/*
 * Builds the controls of the pending form tool, in a floating window at the view's top right, and
 * the side panel that sums up the cage. Both are drawn afresh on each call from FormEditState, and
 * their controls write straight back into it, so the state is where values live between frames. A
 * tool's rows come from app::form_tool_rows, and the kind of each row picks the control drawn for
 * it. Two things outlast a frame in the context's memory instead: the tool the cage was last set
 * aside for, and the height reserved for the Frame row.
 */
#include "gui/form/form_tool_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "app/dialogs/feature_window.hpp"
#include "app/form/form_tools.hpp"
#include "app/form/tool_rows.hpp"
#include "app/form/tool_table.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/panel_title.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/value_rows.hpp"
#include "pennox/core/panels.hpp"
#include "render/projection.hpp"
#include "tessellate/display_mesh.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::form {
namespace {

using app::FormRow;
using app::FormRowKind;
using pennox::Ui;
namespace i18n = vx::i18n;

// Used for the window's rect and as its minimum width, so auto sizing can't make it narrower than
// its right-aligned position assumes.
constexpr float kWindowWidth = 300.0f;
constexpr float kFieldWidth = 110.0f;

pennox::FontId body_font(Ui& ui) { return widgets::font(ui, theme::PROPORTIONAL, 12.0f); }

void text(Ui& ui, std::string_view s, pennox::Color c) { (void)ui.label(s, body_font(ui), c); }

// One line of the window or panel, its items centred in its height.
Ui line_of(Ui& ui, float height = 24.0f) {
  // The height is capped by what is left in the parent: with 10 points left, a 24 point line gets
  // 10 rather than reaching past the end.
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

void property(Ui& ui, std::string_view key, std::string_view value) { kit::caption_value_row(ui, key, value); }

// A label on the left, the control on the right.
template <class Control>
void labelled(Ui& ui, std::string_view label, Control&& control) {
  Ui row = line_of(ui);
  text(row, label, theme::active_palette().text_secondary());
  // The right-to-left child covers what the label left free, so the control sits against the right
  // edge. The children are handed back innermost first, right to row and then row to ui.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  control(right);
  row.take(right);
  ui.take(row);
}

template <class T>
bool choice(Ui& ui, T& value, std::initializer_list<std::pair<T, std::string_view>> options) {
  // The widget takes a span of pairs that own their strings, so the labels are copied into a
  // vector that lives until the call returns. The result is true when the value was changed, which
  // form_side_panel relies on to refresh the display.
  std::vector<std::pair<T, std::string>> items;
  for (const auto& [v, label] : options) items.emplace_back(v, std::string(label));
  return widgets::segmented_choice(ui, value, std::span<const std::pair<T, std::string>>(items));
}

// For this kind of row, row.axis is an index into sketch_slots. While Sweep or Loft is pending
// there are two slots, so the label turns into a button that makes its slot the active one; for
// other tools it is plain text.
void sketch_row(app::FormEditState& state, Ui& ui, const FormRow& row, std::size_t index) {
  const std::size_t slot = row.axis;
  std::vector<std::string> names;
  // The size of the list stands for no choice. With three sketches, 0 to 2 name a sketch and 3
  // means none, which is what remains if the slot is empty or its sketch is gone.
  std::size_t chosen = state.sketches.size();
  for (std::size_t i = 0; i < state.sketches.size(); ++i) {
    names.push_back(state.sketches[i].name);
    // The slot stores the sketch's feature rather than its index, so the index is looked up on
    // each call and stays right when the list changes order.
    if (state.sketch_slots[slot] && state.sketches[i].feature == *state.sketch_slots[slot]) chosen = i;
  }
  const bool two = state.pending_tool == app::FormTool::Sweep || state.pending_tool == app::FormTool::Loft;
  Ui line = line_of(ui);
  if (two) {
    const bool active = state.active_sketch_slot == slot;
    const pennox::Response r = widgets::icon_text_button(line, active ? "check" : "", row.label());
    widgets::register_widget(line, "button", fmt::format("form-slot-{}", slot), r, active);
    kit::tooltip(line, r,
                 i18n::ui("Champ rempli par un clic sur une esquisse (vue ou arbre)",
                          "Field filled by clicking a sketch (view or tree)"));
    if (r.clicked) state.active_sketch_slot = static_cast<std::uint8_t>(slot);
  } else {
    text(line, row.label(), theme::active_palette().text_secondary());
  }
  Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
  // An empty slot, or one naming a sketch the part no longer has, reads "none" rather than a blank button.
  const std::string_view none = i18n::ui("aucune", "none");
  if (names.empty()) {
    text(right, none, theme::active_palette().text_muted());
  } else if (widgets::drop_down(right, fmt::format("form-row-{}", index), chosen, names, 140.0f,
                                chosen < names.size() ? std::string_view(names[chosen]) : none) &&
             chosen < state.sketches.size()) {
    // Reached only when the drop-down reported a choice and the index is a real one, so the value
    // standing for none is never used to read the list.
    state.sketch_slots[slot] = state.sketches[chosen].feature;
  }
  line.take(right);
  ui.take(line);
}

// A value row: its label, then a drag field that moves the value `speed` per point sideways within the
// row's range, or takes a typed value.
void number_row(Ui& ui, app::FormToolParameters& p, const FormRow& row, const std::string& id) {
  labelled(ui, row.label(), [&](Ui& right) {
    // The field edits a copy, and the parameter is written through set_row_value only when the
    // field reports a change, so an idle frame leaves it untouched.
    double value = app::row_value(p, row);
    if (widgets::drag_field(right, id, value, kFieldWidth,
                            {.speed = row.speed, .min = row.min, .max = row.max,
                             .decimals = row.kind == FormRowKind::Integer ? 0 : 3})
            .changed)
      app::set_row_value(p, row, value);
  });
}

}  // namespace

// Draws one control for each row the tool table gives. The tool is an argument, yet sketch_row
// looks at state.pending_tool to decide between one slot and two, so the two need to agree for
// tools with sketch rows.
void form_tool_parameters(app::FormEditState& state, Ui& ui, app::FormTool tool) {
  app::FormToolParameters& p = state.tool;
  const theme::Palette& palette = theme::active_palette();
  const std::vector<FormRow> rows = app::form_tool_rows(tool);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FormRow& row = rows[i];
    // The id is the row's position, so the third row is form-row-2. sketch_row builds the same
    // string from the index it is given, which keeps ids distinct within one tool.
    const std::string id = fmt::format("form-row-{}", i);
    switch (row.kind) {
      case FormRowKind::Number:
      case FormRowKind::Integer:
      case FormRowKind::Coordinate: number_row(ui, p, row, id); break;
      case FormRowKind::PlaneChoice:
        // Flatten hides the plane choice while the best-fit flag is set; work_plane keeps its
        // value and shows again once the flag is cleared. The break leaves only the switch, so the
        // rows after this one are still drawn.
        if (tool == app::FormTool::Flatten && p.use_best_fit_plane) break;
        (void)choice<app::WorkPlane>(ui, p.work_plane,
                                     {{app::WorkPlane::XY, "XY"}, {app::WorkPlane::XZ, "XZ"}, {app::WorkPlane::YZ, "YZ"}});
        break;
      case FormRowKind::AxisChoice:
        (void)choice<app::WorkAxis>(ui, p.work_axis,
                                    {{app::WorkAxis::X, "X"}, {app::WorkAxis::Y, "Y"}, {app::WorkAxis::Z, "Z"}});
        break;
      // Writes the same work_axis as the AxisChoice row, but offers only X and Y.
      case FormRowKind::RevolveAxis:
        (void)choice<app::WorkAxis>(ui, p.work_axis, {{app::WorkAxis::X, i18n::ui("Axe X", "X axis")},
                                                      {app::WorkAxis::Y, i18n::ui("Axe Y", "Y axis")}});
        break;
      case FormRowKind::FillChoice:
        (void)choice<app::FillMode>(ui, p.fill_mode, {{app::FillMode::Star, i18n::ui("Etoile", "Star")},
                                                      {app::FillMode::SingleFace, i18n::ui("Face unique", "Single face")}});
        break;
      // row.flag is a pointer to a member of the parameters, so one case serves any check row and
      // the box edits the flag in place.
      case FormRowKind::Check: (void)widgets::check_box(ui, id, row.label(), p.*row.flag); break;
      case FormRowKind::Sketch: sketch_row(state, ui, row, i); break;
      case FormRowKind::FirstSide:
        property(ui, i18n::ui("Premier cote", "First side"),
                              fmt::format("{} {}", state.first_side.size(), i18n::ui("aretes", "edges")));
        break;
      case FormRowKind::StoreFirstSide: {
        const pennox::Response r =
            widgets::icon_text_button(ui, "", i18n::ui("Memoriser le premier cote", "Store the first side"));
        widgets::register_widget(ui, "button", "form-store-first-side", r);
        if (r.clicked) app::store_first_side(state);
        break;
      }
      case FormRowKind::Options: form_options_panel(state, ui); break;
      case FormRowKind::Separator: widgets::separator_line(ui); break;
      case FormRowKind::Note: text(ui, row.label(), palette.text_muted()); break;
    }
  }
}

namespace {

// As a tool's window opens over the cage (a primitive's at the view's right), a cage wholly in view that it
// covers goes beside it, as a feature's window sets the model; once per opening, so that the view never
// moves under the pointer later on.
bool set_cage_beside_window(app::FormEditState& state, const std::array<float, 4>& view, const pennox::Rect& window) {
  // Without points the loop below would leave the bounds infinite, so the camera stays as it is.
  if (!state.viewport.mesh || state.viewport.mesh->positions.empty()) return false;
  const auto& points = state.viewport.mesh->positions;
  const render::ScreenRect rect{view[0], view[1], view[2] - view[0], view[3] - view[1]};
  constexpr float kGap = 8.0f;
  // The bounds start inside out, so the first projected point sets all four.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& p : points) {
    const auto s = render::project_point(state.viewport.camera, rect, p);
    x0 = std::min(x0, s[0]), y0 = std::min(y0, s[1]), x1 = std::max(x1, s[0]), y1 = std::max(y1, s[1]);
  }
  // The cage must lie inside the view by the gap on all sides; a view zoomed in on part of it is
  // left alone. In a view from 0 to 800 across, a right edge at 790 passes and one at 795 does
  // not, the limit being 792.
  const bool whole = x0 >= view[0] + kGap && y0 >= view[1] + kGap && x1 <= view[2] - kGap && y1 <= view[3] - kGap;
  // The cage's box is tested against the window grown by the gap. With a window from 488 to 788
  // across, a cage whose right edge is at 485 still counts as covered there, since 485 is past
  // 480.
  const bool under = x0 <= window.x1 + kGap && x1 >= window.x0 - kGap && y0 <= window.y1 + kGap && y1 >= window.y0 - kGap;
  const std::array<float, 4> over{window.x0, window.y0, window.x1, window.y1};
  return whole && under &&
         app::set_points_clear_of(state.viewport.camera, points, view, std::span<const std::array<float, 4>>(&over, 1));
}

}  // namespace

void form_tool_window(app::FormEditState& state, pennox::Context& ctx) {
  // The tool whose window last set the cage beside it; none once no window shows.
  std::optional<app::FormTool>& placed_for = ctx.memory().get<std::optional<app::FormTool>>(pennox::hash_id<"form-tool-placed">(0));
  // Forgetting the tool here makes a later opening of the same tool count as new, so its window
  // may set the cage aside again. A direct switch from one tool to another is caught by the
  // comparison with placed_for further down.
  if (!state.pending_tool || !state.viewport_rect) {
    placed_for.reset();
    return;
  }
  const auto& R = *state.viewport_rect;
  const app::FormTool tool = *state.pending_tool;
  pennox::AreaOptions area;
  area.name = "form-tool";
  area.id = pennox::hash_id<"form-tool">(0);
  // Right-aligned with a margin of 12, but never less than 8 from the view's left edge. In a view
  // from 0 to 1000 across, x is 688; in one 250 wide, -62 gives way to 8.
  const float x = std::max(R[2] - 12.0f - kWindowWidth, R[0] + 8.0f), y = R[1] + 10.0f;
  // Top and bottom are equal because the height isn't known yet; auto_size lets the content decide
  // it.
  area.rect = {x, y, x + kWindowWidth, y};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {kWindowWidth, 0.0f};
  // The title's buttons only note the answer. It is carried out after the area is finished,
  // because accepting or discarding may change the state the rows are still being drawn from.
  enum class Answer { None, Accept, Discard } answer = Answer::None;
  bool sized = false;
  const pennox::Response window = pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    // A sizing pass only measures, so another pass is asked for. The flag records whether this was
    // a real pass, which keeps the placement below from using a provisional rect.
    if (ui.sizing_pass()) ctx.request_pass();
    sized = !ui.sizing_pass();
    const theme::Palette& p = theme::active_palette();
    ui.paint(pennox::Shape::filled(ui.max_rect(), p.window(), 6.0f));
    ui.paint(pennox::Shape::stroked(ui.max_rect(), p.border(), 1.0f, 6.0f));
    Ui body = ui.child(ui.available_rect().shrink(8.0f, 8.0f, 8.0f, 0.0f), pennox::Layout::column());
    // The result is the index of the pressed button in the list of names, 0 for discard and 1 for
    // accept; other values leave the answer at None.
    const std::uint8_t title = kit::panel_title(body, app::form_tool_name(tool), {"form-tool-discard", "form-tool-accept"});
    if (title == 1) answer = Answer::Accept;
    if (title == 0) answer = Answer::Discard;
    body.add_space(2.0f);
    (void)widgets::show_callout(body, widgets::StatusKind::Info, app::form_tool_hint(tool));
    body.add_space(4.0f);
    // The scroll area is given the view's height less 90, and at least 80: a view 600 high gives
    // 510, and one 150 high gives 80 instead of 60.
    widgets::scroll_area(body, "form-tool-rows", std::max(R[3] - R[1] - 90.0f, 80.0f),
                         [&](Ui& rows) { form_tool_parameters(state, rows, tool); });
    ui.take(body);
    // The body was shrunk on three sides only; its bottom margin is added here, once the content
    // has taken its height.
    ui.add_space(8.0f);
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "window", "form-tool", whole);
  });
  if (sized && window.rect.width() > 0.0f && placed_for != tool) {
    // Set before the attempt and whatever its outcome, so a cage that needed no move isn't tested
    // again on later frames. The repaint is needed because form_workspace has already painted the
    // view when it opens this window.
    placed_for = tool;
    if (set_cage_beside_window(state, R, window.rect)) ctx.repaint().request_now();
  }
  if (answer == Answer::Accept) (void)app::accept_pending_tool(state);
  if (answer == Answer::Discard) app::discard_pending_tool(state);
}

// Serves both the side panel and a tool's Options row. Both edit the same state, so a change made
// in one shows in the other.
void form_options_panel(app::FormEditState& state, Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  text(ui, i18n::ui("Filtre de selection", "Selection filter"), p.text_secondary());
  using F = app::SelectionFilter;
  (void)choice<F>(ui, state.selection_filter,
                  {{F::All, i18n::ui("Tout", "All")}, {F::Vertices, i18n::ui("Sommets", "Vertices")},
                   {F::Edges, i18n::ui("Aretes", "Edges")}, {F::Faces, "Faces"}, {F::Body, i18n::ui("Corps", "Body")}});
  text(ui, i18n::ui("Poignees", "Handles"), p.text_secondary());
  using H = app::ShownHandles;
  (void)choice<H>(ui, state.shown_handles,
                  {{H::All, i18n::ui("Toutes", "Multi")}, {H::Move, i18n::ui("Deplacer", "Move")},
                   {H::Rotate, i18n::ui("Pivoter", "Rotate")}, {H::Scale, i18n::ui("Echelle", "Scale")}});
  (void)widgets::check_box(ui, "form-soft", i18n::ui("Modification douce", "Soft modification"), state.soft_enabled);
  // Radius and falloff are hidden while soft modification is off, but their values stay in the
  // state and return with it.
  if (!state.soft_enabled) return;
  labelled(ui, i18n::ui("Rayon (mm)", "Radius (mm)"), [&](Ui& right) {
    (void)widgets::drag_field(right, "form-soft-radius", state.soft_radius, kFieldWidth,
                              {.speed = 0.5, .min = 0.01, .max = 100000, .decimals = 2});
  });
  using S = app::SoftFalloff;
  (void)choice<S>(ui, state.soft_falloff, {{S::Smooth, i18n::ui("Douce", "Smooth")}, {S::Linear, i18n::ui("Lineaire", "Linear")}});
}

void form_side_panel(app::FormEditState& state, Ui& ui) {
  // The texts are computed once, before the buttons below act, so removing the symmetry shows in
  // this summary at the next call.
  const app::FormPanelTexts texts = app::form_panel_texts(state);
  widgets::section_heading(ui, i18n::ui("Forme", "Form"));
  ui.add_space(4.0f);
  property(ui, "Cage", texts.cage);
  property(ui, i18n::ui("Corps", "Body"), texts.body);
  property(ui, i18n::ui("Symetrie", "Symmetry"), texts.symmetry);
  if (texts.symmetric) {
    const pennox::Response r = widgets::icon_text_button(ui, "eraser", i18n::ui("Retirer la symetrie", "Remove symmetry"));
    widgets::register_widget(ui, "button", "form-remove-symmetry", r);
    if (r.clicked) app::apply_form_tool(state, app::FormTool::ClearSymmetry);
  }
  ui.add_space(4.0f);
  labelled(ui, i18n::ui("Lissage", "Smoothness"), [&](Ui& right) {
    // The field works on a double while smoothness is a whole number from 1 to 4, so a copy is
    // edited and then rounded: 2.6 is stored as 3.
    double level = state.smoothness;
    if (widgets::drag_field(right, "form-smoothness", level, kFieldWidth, {.speed = 0.1, .min = 1, .max = 4, .decimals = 0})
            .changed) {
      // Clamping comes before the cast, since a negative number would turn into a huge unsigned
      // one.
      state.smoothness = static_cast<std::uint32_t>(std::clamp(std::lround(level), 1L, 4L));
      state.display_dirty = true;
    }
  });
  using D = app::FormDisplayMode;
  const float choice_top = ui.available_rect().y0;
  if (choice<D>(ui, state.display_mode,
                {{D::Box, i18n::ui("Boite", "Box")}, {D::Frame, i18n::ui("Cadre", "Frame")}, {D::Smooth, i18n::ui("Lisse", "Smooth")}}))
    state.display_dirty = true;
  // The Frame row below is a choice of the same height: its place is kept while it is absent, so that
  // a selection does not move the rows under it away from the pointer.
  float& frame_row_advance = ui.ctx().memory().get<float>(pennox::hash_id<"form-frame-row">(0), 0.0f);
  // Keeps the largest advance seen so far, taken from the display choice here and from the Frame
  // row when it is drawn. If the choice took 28 points and the row later takes 30, then 30 is
  // reserved from there on. The reference leads into the context's memory, so the value lasts
  // between frames.
  frame_row_advance = std::max(frame_row_advance, ui.available_rect().y0 - choice_top);
  ui.add_space(8.0f);
  widgets::section_heading(ui, "Selection");
  ui.add_space(4.0f);
  property(ui, "Elements", texts.elements);
  if (texts.frame_row) {
    const float top = ui.available_rect().y0;
    labelled(ui, i18n::ui("Repere", "Frame"),
             [&](Ui& right) { (void)choice<bool>(right, state.local_axes, {{false, "Global"}, {true, "Local"}}); });
    frame_row_advance = std::max(frame_row_advance, ui.available_rect().y0 - top);
  } else {
    ui.add_space(frame_row_advance);
  }
  ui.add_space(6.0f);
  form_options_panel(state, ui);
  ui.add_space(6.0f);
  (void)widgets::show_callout(
      ui, widgets::StatusKind::Info,
      i18n::ui("Clic : sommet, arete ou face ; Ctrl/Maj + clic : ajouter ; double-clic sur une arete : boucle.",
               "Click: vertex, edge or face; Ctrl/Shift + click: add; double-click an edge: loop."));
}

}  // namespace vx::gui::form
