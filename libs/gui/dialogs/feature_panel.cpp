/*
 * Shows the open dialog's feature as editable rows, on the desktop and on touch, and carries a
 * frame's edits back to the document. Both panels copy the stored feature into a PanelFrame, let
 * the rows change that copy and report a RowOutcome, and leave the commit and the dialog's answer
 * to finish_panel. feature_rows picks the rows by the feature's kind. The touch panel adds chips
 * for the references, whose removal is committed after the rows' own edit. Clicks in the view take
 * a separate way through dialog_view_click, which offers them to one interaction after another.
 */
#include "gui/dialogs/feature_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/browser/property_panel.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/dialogs/input_chips.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/dialogs/point_placement.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/interaction/face_points.hpp"
#include "app/interaction/point_snap.hpp"
#include "app/timeline/feature_notes.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/edit/edits.hpp"
#include "app/selection/selection.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "app/dialogs/param_rules.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "gui/dialogs/body_panel.hpp"
#include "gui/dialogs/construct_ui.hpp"
#include "gui/dialogs/face_rows.hpp"
#include "gui/dialogs/feature_params.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::dialogs {
namespace {

using pennox::Ui;
namespace fk = doc::feature_kind;
namespace i18n = vx::i18n;

// The button comes before the count, so the label already shows the edges as the button left them
// in this frame. `changed` is set inside the callback and read after it has run.
bool edges_row(const app::AppState& app, Ui& ui, std::vector<doc::EdgeRef>& edges) {
  bool changed = false;
  kit::labelled_row(ui, i18n::ui("Aretes", "Edges"), [&](Ui& right) {
    changed = selected_edges_button(right, app::selected_edge_refs(app), edges);
    (void)right.label(app::edge_count_text(edges.size()), widgets::font(right, theme::PROPORTIONAL, 12.0f),
                      theme::active_palette().text());
  });
  return changed;
}

}  // namespace

// Changes go into `feature`, which the panels pass as a copy, and into `bind`; nothing is
// committed for these rows here. Kinds built from single rows merge their outcomes one by one,
// while those with a section of their own assign its result directly, `outcome` being still
// Unchanged at that point.
RowOutcome feature_rows(app::AppState& app, Ui& ui, doc::Feature& feature, BindingContext& bind) {
  RowOutcome outcome = RowOutcome::Unchanged;
  // `key` names the value for the binding context, and `min` is the lowest value the row accepts.
  // The result is merged with what earlier rows reported.
  const auto number = [&](std::string_view label, std::string_view key, double& value, double min) {
    outcome = later(outcome, bound_value_row(bind, ui, label, key, value, 0.1, min));
  };
  // Besides raising the outcome, it returns whether another sketch was chosen, because the caller
  // then has to drop what it had picked in the former one.
  const auto sketch = [&](doc::FeatureId& id) {
    const app::DialogChoices choices = app::dialog_choices(app, feature.id);
    const bool changed = feature_choice_row(ui, "sketch", i18n::ui("Esquisse", "Sketch"), id, choices.sketches, id.value == 0);
    outcome = edited_if(outcome, changed);
    return changed;
  };
  if (auto* e = std::get_if<fk::Extrude>(&feature.kind)) {
    doc::ExtrudeFeature& x = e->value;
    // The profiles were picked in the previous sketch and mean nothing in the new one, so they are
    // cleared in the same edit.
    if (sketch(x.sketch)) x.profiles.clear();
    // Read before the side choice is drawn, so the rows of this frame match the extent it began
    // with; the field for the second side appears or goes in the next frame. With two sides either
    // depth may be 0, whereas a single distance must be at least 0.001.
    const bool two = x.extent == doc::Extent::TwoSides;
    number(two ? i18n::ui("Cote 1", "Side 1") : std::string_view("Distance"), "depth", x.depth, two ? 0.0 : 0.001);
    if (two) number(i18n::ui("Cote 2", "Side 2"), "depth2", x.depth2, 0.0);
    if (extrude_side_choice(ui, x.extent)) {
      // A second side that has no depth yet starts as deep as the first: 10 and 0 become 10 and
      // 10, while 10 and 4 stay as they are.
      if (x.extent == doc::Extent::TwoSides && x.depth2 <= 0.0) x.depth2 = x.depth;
      outcome = RowOutcome::Edited;
    }
    outcome = edited_if(outcome, operation_choice(ui, x.op));
  } else if (auto* r = std::get_if<fk::Revolve>(&feature.kind)) {
    doc::RevolveFeature& v = r->value;
    if (sketch(v.sketch)) v.profiles.clear();
    number("Angle (deg)", "angle", v.angle, 0.001);
    outcome = edited_if(outcome, operation_choice(ui, v.op));
  } else if (auto* f = std::get_if<fk::Fillet>(&feature.kind)) {
    outcome = edited_if(outcome, edges_row(app, ui, f->value.edges));
    number(i18n::ui("Rayon", "Radius"), "value", f->value.value, 0.001);
  } else if (auto* c = std::get_if<fk::Chamfer>(&feature.kind)) {
    outcome = edited_if(outcome, edges_row(app, ui, c->value.edges));
    number("Distance", "value", c->value.value, 0.001);
  } else if (auto* sh = std::get_if<fk::Shell>(&feature.kind)) {
    outcome = shell_rows(app, ui, feature.id, sh->value, bind);
  } else if (auto* del = std::get_if<fk::DeleteFace>(&feature.kind)) {
    outcome = delete_face_rows(app, ui, feature.id, del->value);
  } else if (std::holds_alternative<fk::Combine>(feature.kind) || std::holds_alternative<fk::RemoveBody>(feature.kind)) {
    outcome = body_operation_panel(app, ui, feature);
  } else if (auto* construction = std::get_if<fk::Construction>(&feature.kind)) {
    outcome = construct_ui(app, ui, feature.id, construction->value, bind);
  } else {
    // Kinds without a branch above share this section, which also receives the faces and edges now
    // picked in the view.
    outcome = feature_params_section(app, ui, feature.id, feature.kind, app::picked_face_refs(app),
                                     app::selected_edge_refs(app), bind);
  }
  return outcome;
}

namespace {

// The open dialog's feature, when it is the selected one of the active part.
const doc::Feature* open_feature(const app::AppState& app) {
  const std::optional<doc::FeatureId> open = app::dialog_feature(app);
  if (!open || app.selected_feature != open) return nullptr;
  const doc::Part* part = app::active_part_record(app);
  return part ? doc::find_feature(*part, *open) : nullptr;
}

// One frame's edit: the rows work on a copy written back after the frame, unless the frame answered.
struct PanelFrame {
  doc::Feature copy;
  // Collects binding changes beside the copy; finish_panel commits both in one call.
  BindingContext bind;
  RowOutcome outcome = RowOutcome::Unchanged;
  // What the user decided about the dialog in this frame. Anything but None keeps the copy from
  // being committed.
  app::DialogAnswer answer = app::DialogAnswer::None;
};

// The name is laid from the left, then a right-to-left child over the remaining width puts the
// cross at the right edge. The children are taken back from the inside out, buttons into title and
// title into body.
void panel_title_row(Ui& body, PanelFrame& f) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect a = body.available_rect();
  Ui title = body.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 28.0f}, pennox::Layout::row());
  (void)title.label(f.copy.name, widgets::font(title, theme::PROPORTIONAL, 14.0f), p.text());
  Ui buttons = title.child(title.available_rect(), pennox::Layout::rtl());
  const pennox::Response discard = widgets::icon_button(buttons, "x", false);
  widgets::register_widget(buttons, "button", "feature-discard", discard);
  kit::tooltip(buttons, discard, i18n::ui("Annuler les modifications de la fonction", "Discard the changes to the feature"));
  if (discard.clicked) f.answer = app::DialogAnswer::Discard;
  title.take(buttons);
  body.take(title);
  body.add_space(4.0f);
}

// The rows and the feature's error.
void panel_rows(app::AppState& app, Ui& body, PanelFrame& f) {
  f.outcome = feature_rows(app, body, f.copy, f.bind);
  // Looked up by id before finish_panel commits this frame's edit, so the text speaks of the
  // feature as it stood before that edit.
  if (const std::string error = app::feature_error_text(app, f.copy.id); !error.empty()) {
    body.add_space(4.0f);
    const pennox::Response callout = widgets::show_callout(body, widgets::StatusKind::Critical, error);
    widgets::register_widget(body, "callout", "feature-error", callout);
  }
}

void panel_ok_row(Ui& body, PanelFrame& f) {
  body.add_space(8.0f);
  const pennox::Rect a = body.available_rect();
  Ui row = body.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 30.0f}, pennox::Layout::rtl());
  const pennox::Response ok = widgets::dialog_button(row, "check", i18n::ui("Valider", "OK"));
  widgets::register_widget(row, "button", "feature-ok", ok);
  // Both in one frame: the discard wins, tested last.
  if (ok.clicked && f.answer == app::DialogAnswer::None) f.answer = app::DialogAnswer::Confirm;
  body.take(row);
}

// A changed binding is enough for a commit even when the rows report Unchanged. The last argument
// is true for Editing, a change still under way, and false for a finished one. The answer is
// applied after the commit and is passed on in every frame, None included.
void finish_panel(app::AppState& app, PanelFrame& f) {
  if ((f.outcome != RowOutcome::Unchanged || !f.bind.changes.empty()) && f.answer == app::DialogAnswer::None)
    app::commit_dialog_edit(app, f.copy, f.bind.changes, f.outcome == RowOutcome::Editing);
  app::apply_dialog_answer(app, f.answer);
}

}  // namespace

// The inputs' chips; a tap on one that holds a reference asks to clear its row (chip i is input row i).
// They wrap onto further rows 8 apart where the panel is too narrow for them side by side (a phone's), each
// chip at most as wide as the panel and tall enough for its two lines, which end in "…" within it.
std::optional<std::size_t> input_chips(Ui& ui, const std::vector<app::InputChip>& chips) {
  std::optional<std::size_t> cleared;
  if (chips.empty()) return cleared;
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId label_font = widgets::font(ui, theme::PROPORTIONAL, 12.0f);
  const pennox::FontId value_font = widgets::font(ui, theme::PROPORTIONAL, 10.5f);
  constexpr float kGap = 8.0f, kPad = 22.0f;
  const float room = ui.available_rect().width();
  std::optional<Ui> row;
  float used = 0.0f;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    const app::InputChip& chip = chips[i];
    // The trailing chip counts what has been picked and takes the singular for exactly one, so 0
    // and 2 both use the general label. Its second line is the prompt to tap, whatever has been
    // picked.
    const std::string label =
        chip.trailing ? std::to_string(chip.picked) + " " + (chip.picked == 1 ? chip.singular : chip.label) : chip.label;
    const std::string value = chip.trailing ? std::string(i18n::ui("Toucher dans la vue", "Tap in the view"))
                                            : chip.value.value_or(std::string(i18n::ui("(a choisir)", "(to pick)")));
    const pennox::Vec2 label_size = ui.text_size(label_font, label), value_size = ui.text_size(value_font, value);
    // The wider of the two lines plus 22 on either side, but no wider than the panel: lines of 60
    // and 90 give 134, or 120 where the panel has 120.
    const float width = std::min(std::max(label_size.x, value_size.x) + 2.0f * kPad, room);
    const float height = std::max(34.0f, label_size.y + value_size.y + 6.0f);
    // `used` already includes the gap after the last chip. After a first chip 134 wide it is 142,
    // so a second of the same width needs 276: it stays on the row in a panel of 300 and wraps in
    // one of 270.
    if (row && used > 0.0f && used + width > room) {
      ui.take(*row);
      ui.add_space(kGap);
      row.reset();
    }
    if (!row) {
      const pennox::Rect a = ui.available_rect();
      row.emplace(ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row()));
      used = 0.0f;
    }
    const pennox::Rect r = row->allocate({width, height});
    // Measured from the rectangle actually allotted rather than summed from widths, so spacing
    // added by the row's layout is counted too.
    used = r.x1 - ui.available_rect().x0 + kGap;
    row->paint(pennox::Shape::filled(r, chip.active ? p.accent_soft() : p.field(), 6.0f));
    row->paint(pennox::Shape::stroked(r, chip.active ? p.accent() : p.border(), chip.active ? 1.5f : 1.0f, 6.0f));
    Ui inside = row->child(r.shrink(kPad, kPad, 3.0f, 3.0f), pennox::Layout::column());
    inside.set_spacing({0.0f, 0.0f});
    const float text_room = r.width() - 2.0f * kPad;
    (void)inside.label(widgets::fitted_text(inside, label_font, label, text_room), label_font, p.text());
    (void)inside.label(widgets::fitted_text(inside, value_font, value, text_room), value_font, p.text_muted());
    // The trailing chip and a chip without a value do not react to taps. Their response carries
    // just the rectangle, which is enough to register them below.
    const bool clearable = !chip.trailing && chip.value.has_value();
    pennox::Response response;
    response.rect = r;
    if (clearable) {
      response = row->interact(r, pennox::hash_id(row->id(), label), pennox::Sense::Click);
      kit::tooltip(*row, response, i18n::ui("Retirer", "Remove"));
      if (response.clicked) cleared = i;
    }
    widgets::register_widget(*row, "chip", chip.trailing ? std::string("trailing") : chip.label, response, chip.active);
    row->add_space(kGap);
  }
  // The loop hands back a row when the next one begins, so the last row is still open here.
  if (row) ui.take(*row);
  ui.add_space(8.0f);
  return cleared;
}

// The 44 beyond the text hold 12 before it, 9 between text and cross, 14 for the cross and 9 after
// it. A text 50 wide gives a chip of 94, with the text from 12 to 62 and the cross from 71 to 85.
// The whole chip takes the tap, not the cross alone, and a corner radius of 17 on a height of 34
// rounds the ends fully.
bool reference_chip(Ui& ui, std::string_view label) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = widgets::font(ui, theme::GEIST_MEDIUM, 13.0f);
  const pennox::Vec2 text = ui.text_size(font, label);
  const pennox::Rect r = ui.allocate({text.x + 44.0f, 34.0f});
  const pennox::Response chip = ui.interact(r, pennox::hash_id(ui.id(), label), pennox::Sense::Click);
  ui.paint(pennox::Shape::filled(r, p.accent_soft(), 17.0f));
  const float cy = 0.5f * (r.y0 + r.y1);
  ui.paint_text({r.x0 + 12.0f, cy - 0.5f * text.y, r.x0 + 12.0f + text.x, cy + 0.5f * text.y}, label, font, p.accent());
  (void)kit::paint_icon(ui, {r.x1 - 23.0f, cy - 7.0f, r.x1 - 9.0f, cy + 7.0f}, "x", {}, p.accent(), {});
  kit::tooltip(ui, chip, i18n::ui("Retirer", "Remove"));
  widgets::register_widget(ui, "chip", label, chip);
  return chip.clicked;
}

namespace {

// One chip per picked reference, "{word} {place}", wrapped to the panel's width, 4 under what comes
// before and 6 apart either way; the place of the one tapped, if any.
std::optional<std::size_t> reference_chips(Ui& ui, const app::ReferenceList& list) {
  std::optional<std::size_t> tapped;
  if (list.count == 0) return tapped;
  const pennox::FontId font = widgets::font(ui, theme::GEIST_MEDIUM, 13.0f);
  const float gap = 6.0f;
  ui.add_space(4.0f);
  std::size_t i = 0;
  // Each pass lays one row. The do-while places at least one chip in it, since `used` is 0 at
  // first, so `i` moves on even when a chip is wider than the panel and the loop ends.
  while (i < list.count) {
    if (i > 0) ui.add_space(gap);
    const pennox::Rect a = ui.available_rect();
    Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 34.0f)}, pennox::Layout::row());
    row.set_spacing({gap, 0.0f});
    float used = 0.0f;
    do {
      const std::string label = list.word + " " + std::to_string(i + 1);
      // Has to match the width reference_chip allots, the text in the same font plus 44, or rows
      // would break in the wrong place.
      const float width = row.text_size(font, label).x + 44.0f;
      // In a panel 200 wide, chips of 90 leave `used` at 96 and then 192; a third would reach 282
      // and goes to the next row.
      if (used > 0.0f && used + width > a.width()) break;  // the next row
      // The label counts from 1, the place returned from 0: a tap on the chip numbered 3 gives 2.
      if (reference_chip(row, label)) tapped = i;
      used += width + gap;
      ++i;
    } while (i < list.count);
    ui.take(row);
  }
  return tapped;
}

}  // namespace

// `outcome` comes in by value, is raised by the name and body rows and goes out as the result, so
// the caller must use what is returned.
RowOutcome feature_state_rows(app::AppState& app, Ui& ui, doc::Feature& copy, RowOutcome outcome) {
  kit::labelled_row(ui, i18n::ui("Nom", "Name"), [&](Ui& right) {
    // The text field writes into copy.name directly, so the name is kept here to be put back if
    // the edit is not accepted.
    const std::string stored = copy.name;
    widgets::TextFieldOptions options;
    options.select_all = true;
    const widgets::FieldResponse field =
        widgets::text_field(right, fmt::format("feature-name:{}", copy.id.value), copy.name, 150.0f, options);
    if (!field.changed) return;
    // A name that passes counts as Editing, an edit still under way. With any other result the
    // former name returns to the copy and the outcome is not touched, so a refused name does not
    // reach a commit by way of another row's change.
    if (app::name_edit_result(copy.name) == app::ChangeResult::MergeStep) outcome = RowOutcome::Editing;
    else copy.name = stored;
  });
  kit::labelled_row(ui, "Type", [&](Ui& right) {
    const pennox::Response kind = right.label(app::feature_kind_name(copy.kind),
                                              widgets::font(right, theme::PROPORTIONAL, 12.0f), theme::active_palette().text());
    widgets::register_widget(right, "label", "feature-type", kind);
  });
  const app::PanelStatus status = app::property_status(app, copy.id);
  if (status.kind != app::PanelStatus::Kind::None) ui.add_space(4.0f);
  if (status.kind == app::PanelStatus::Kind::Suppressed) {
    const pennox::Response callout =
        widgets::show_callout(ui, widgets::StatusKind::Info, i18n::ui("Fonction suspendue.", "Feature suppressed."));
    widgets::register_widget(ui, "callout", "feature-suppressed", callout);
  } else if (status.kind == app::PanelStatus::Kind::Failed) {
    const pennox::Response callout = widgets::show_callout(ui, widgets::StatusKind::Critical, status.text);
    widgets::register_widget(ui, "callout", "feature-error", callout);
  }
  ui.add_space(6.0f);
  if (const std::vector<app::BodyOption> options = app::body_target_options(app, copy); !options.empty()) {
    std::vector<std::string> labels;
    // The size of the list stands for no match, and the first option whose body matches sets the
    // index. A body missing from the options thus selects no entry, and `shown` supplies the text
    // of the closed list.
    std::size_t index = options.size();
    for (std::size_t i = 0; i < options.size(); ++i) {
      labels.push_back(options[i].label);
      if (index == options.size() && options[i].body == copy.body) index = i;
    }
    const std::string shown = app::body_option_label(options, copy.body);
    kit::labelled_row(ui, i18n::ui("Corps", "Body"), [&](Ui& right) {
      // The index is tested again after the choice because it may still hold the no-match value,
      // which must not be used to read the options.
      if (widgets::drop_down(right, fmt::format("body-target{}", copy.id.value), index, labels, 150.0f, shown) &&
          index < options.size()) {
        copy.body = options[index].body;
        outcome = RowOutcome::Edited;
      }
    });
  }
  return outcome;
}

void feature_note_callouts(app::AppState& app, Ui& ui, const doc::Feature& feature) {
  const bool sketch = std::holds_alternative<fk::Sketch>(feature.kind);
  const std::vector<app::FeatureNote> notes = app::feature_panel_notes(app);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The note's kind is converted by number, so its values have to stay in step with those of
    // widgets::StatusKind.
    const pennox::Response r =
        widgets::show_callout(ui, static_cast<widgets::StatusKind>(notes[i].kind), notes[i].text);
    widgets::register_widget(ui, "callout", "feature-note", r);
    // For a sketch the last note is followed by 6 and the others by 4: three notes leave 4, 4 and
    // 6. For other kinds each is followed by 4.
    ui.add_space(sketch && i + 1 == notes.size() ? 6.0f : 4.0f);
  }
}

// `answer` comes from the caller, as this panel draws no buttons for confirming or discarding.
// Anything but None makes finish_panel pass over this frame's row edits.
void touch_feature_panel(app::AppState& app, Ui& ui, app::DialogAnswer answer) {
  const doc::Feature* stored = open_feature(app);
  if (!stored) return;
  // Taps on chips are noted here and acted on after the rows are committed; doing it at once would
  // change the feature while the rows are still to be drawn from it.
  const std::optional<std::size_t> cleared = input_chips(ui, app::feature_input_chips(app, *stored));
  std::optional<std::size_t> removed;
  if (const auto list = app::feature_reference_list(stored->kind); list && list->count > 0)
    removed = reference_chips(ui, *list);
  // What the feature takes comes first, then its notes, then its rows.
  feature_note_callouts(app, ui, *stored);
  {
    PanelFrame f{*stored, binding_context(app, stored->id)};
    f.answer = answer;
    // The property panel's own rows, then the kind's; the feature's error stands among the former.
    f.outcome = feature_state_rows(app, ui, f.copy, RowOutcome::Unchanged);
    // Merged with later so that a change of name or body is still reported when the kind's own
    // rows are untouched.
    f.outcome = later(f.outcome, feature_rows(app, ui, f.copy, f.bind));
    finish_panel(app, f);  // may replace or take back the feature: `stored` is not read after it
  }
  // A tapped chip takes its reference out, from the feature as the rows left it, as a step of its own.
  if (removed || cleared)
    if (const doc::Feature* now = open_feature(app)) {
      // A fresh copy, read after the commit, so that taking the reference out does not undo what
      // the rows have just changed. If the dialog closed or the selection moved, open_feature
      // gives nothing and the tap is dropped.
      doc::Feature copy = *now;
      // With a tap on both sorts of chip in one frame, the single reference goes first and the
      // clearing of a whole input row is left out.
      if (removed) app::remove_feature_reference(copy.kind, *removed);
      else app::clear_feature_input(copy.kind, *cleared);
      // Comparing first avoids an empty step when the removal had nothing to take out.
      if (copy != *now) app::commit_feature_edit(app, copy, false);
    }
  ui.add_space(12.0f);
  {
    const theme::Palette& p = theme::active_palette();
    const pennox::Rect a = ui.available_rect();
    Ui help = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 22.0f)}, pennox::Layout::row());
    (void)widgets::icon(help, "circle-help", 16.0f, p.text_muted());
    help.add_space(6.0f);
    // Broken over lines where the panel is narrow rather than cut at its edge.
    Ui text = help.child(help.available_rect(), pennox::Layout::column());
    (void)widgets::wrapped_label(text, i18n::ui("Appui long sur un outil : fiche d'aide animee", "Long press on a tool: animated help sheet"),
                                 p.text_muted(), widgets::font(help, theme::PROPORTIONAL, 12.0f));
    help.take(text);
    ui.take(help);
  }
}

// True as soon as one interaction takes the click, and those after it do not see it, so the order
// of the tests is the order of precedence.
bool dialog_view_click(app::AppState& app, const pennox::Rect& view) {
  const ImGuiIO& io = ImGui::GetIO();
  // ImGui marks the mouse as absent with an invalid position, which must not be used as a point in
  // the view.
  if (!ImGui::IsMousePosValid(&io.MousePos)) return false;
  const render::ScreenRect screen{view.x0, view.y0, view.width(), view.height()};
  if (app::place_plane_point(app, screen, io.MousePos.x, io.MousePos.y)) return true;
  // A point the dialog waits for (a hole's drilling point) goes before the profiles its sketch may close.
  if (app::click_snap_point(app, screen, {io.MousePos.x, io.MousePos.y})) return true;
  // A hole drills where a face of the model is clicked, not through the sketch seen behind it.
  if (app::place_hole_face_click(app, screen, {io.MousePos.x, io.MousePos.y})) return true;
  // This count stays valid after the button is released, so a double click is still recognised
  // when the click is handled on release.
  const bool twice = io.MouseClickedLastCount[0] >= 2;
  // The touch bar's multiple selection stands in for a held key. A profile choice treats Shift and
  // Ctrl alike, whereas the loft below is told them apart and counts the touch mode as Shift.
  const bool add = io.KeyShift || io.KeyCtrl || app::touch_multi_select();
  if (app::loft_section_click(app, screen, io.MousePos.x, io.MousePos.y,
                              {io.KeyShift || app::touch_multi_select(), io.KeyCtrl, twice}))
    return true;
  if (app::profile_choice_click(app, screen, io.MousePos.x, io.MousePos.y, add, twice))
    return true;
  // Last in line: the general model click gets what no dialog interaction claimed, and its result
  // says whether the click was used.
  return app::take_model_click(app);
}

void feature_panel(app::AppState& app, Ui& ui) {
  const doc::Feature* stored = open_feature(app);
  if (!stored) return;
  // The copy and its bindings last for this one frame. The title row comes before the OK row, so a
  // discard is known when OK is tested, and finish_panel runs last because it may replace the
  // feature `stored` points to.
  PanelFrame f{*stored, binding_context(app, stored->id)};
  panel_title_row(ui, f);
  panel_rows(app, ui, f);
  panel_ok_row(ui, f);
  finish_panel(app, f);
}

}  // namespace vx::gui::dialogs
