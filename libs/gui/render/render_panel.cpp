/*
 * Draws the side panel and the four floating windows of the render workspace in immediate mode:
 * the controls are rebuilt from AppState on each frame. Controls typically edit a local copy of a
 * value, which goes to an app:: command or back into the state once a change is reported. Panel
 * buttons raise open flags, and the window functions, called from render_windows after the library
 * and downloads have been polled, return at once while their flag is down. Picks and removals made
 * inside a list are held in an optional and carried out after the drawing, so the listed data does
 * not change midway.
 */
#include "gui/render/render_panel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>

#include <fmt/format.h>

#include "app/render/appearance_edit.hpp"
#include "app/render/library_status.hpp"
#include "app/render/material_downloads.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/settings/material_library.hpp"
#include "app/settings/settings.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/tables/appearance_presets.hpp"
#include "gui/interaction/render_file_row.hpp"
#include "gui/kit/choice_drop_down.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/render/render_view.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render-gl/realistic/realistic_frame.hpp"
#include "render/realistic_plan.hpp"
#include "gui/render/render_widgets.hpp"
#include "gui/render/swatch.hpp"
#include "jobs/guarded.hpp"
#include "materials/library_jobs.hpp"
#include "materials/library_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"
#include "persist/preferences.hpp"
#include "raytrace/render_job.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::gui::render_ui {
namespace {

using pennox::Ui;
using app::AppState;
using pennox::Rect;
using pennox::Shape;

constexpr std::string_view kDot = "  \u00b7  ";

const theme::Palette& pal() { return theme::active_palette(); }
// Returns an owning string because the option arrays of the segmented choices hold std::string,
// and a string_view does not convert to one implicitly.
std::string ui_text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// ---- appearance section

bool intensity_slider(Ui& ui, doc::Appearance& copy) {
  // One slider slot serves two fields. An emissive finish edits emission from 0.1 to 50 on a
  // logarithmic scale, which needs a lower bound above zero; the other finishes edit roughness
  // linearly from 0 to 1. The field that is not shown keeps its value in the copy.
  if (copy.finish == doc::Finish::Emissive)
    return labelled_slider(ui, i18n::ui("Intensite", "Intensity"), copy.emission, 0.1f, 50.0f, "", true);
  return labelled_slider(ui, i18n::ui("Rugosite", "Roughness"), copy.roughness, 0.0f, 1.0f, "", false);
}

void texture_status_line(AppState& app, Ui& ui, const doc::AppearanceTexture& texture) {
  const theme::Palette& p = pal();
  using Kind = app::LibraryStatus::Kind;
  // The status is declared in the switch header so that it lives through the whole switch: the
  // Failed case reads its text.
  switch (const app::LibraryStatus status = app::library_material_status(app, texture); status.kind) {
    case Kind::NoFolder:
      wrapped_text(ui, i18n::ui("Textures absentes : choisir le dossier de materiaux dans la bibliotheque",
                                "Textures missing: choose the material folder in the library"),
                   p.danger());
      break;
    case Kind::Ready:
      ui.label(i18n::ui("Textures chargees", "Textures loaded"), ui.style().font("Body"), p.text_secondary());
      break;
    case Kind::Failed: wrapped_text(ui, status.text, p.danger()); break;
    case Kind::Loading:
      ui.label(i18n::ui("Chargement des textures...", "Loading the textures..."), ui.style().font("Body"),
               p.text_secondary());
      break;
  }
}

// Edits the texture of the caller's copy and returns whether the copy differs; the caller does the
// applying. Without a texture it draws nothing and reports no change, so callers may call it
// unconditionally.
bool texture_block(AppState& app, Ui& ui, doc::Appearance& copy) {
  if (!copy.texture) return false;
  bool changed = labelled_slider(ui, i18n::ui("Taille du motif", "Pattern size"), copy.texture->size, 1.0f, 5000.0f,
                                 " mm", true);
  texture_status_line(app, ui, *copy.texture);
  // Removal comes last because the slider and the status line above dereference copy.texture,
  // which is empty after the reset. The block is therefore still drawn whole on the frame of the
  // click and gone on the next one that starts from an untextured appearance.
  if (widgets::icon_text_button(ui, "", i18n::ui("Retirer la texture", "Remove the texture")).clicked) {
    copy.texture.reset();
    changed = true;
  }
  return changed;
}

// Two layouts share this row. With with_name, the title describes the targets and the appearance's
// name is passed along beside it; without it, the title is itself the appearance's name, so just
// the finish goes underneath.
void header_row(Ui& ui, const doc::Appearance& copy, std::string_view title, bool with_name) {
  Ui row = row_in(ui, 36.0f);
  (void)appearance_swatch(row, copy, 34.0f, false);
  if (with_name) {
    body_appearance_text(row, title, copy.name, copy.finish);
  } else {
    Ui text = row.child(pennox::Layout::column());
    widgets::register_widget(text, "label", title, text.label(title, text.style().font("Body"), pal().text()));
    const std::string_view sub = app::finish_name(copy.finish);
    widgets::register_widget(text, "label", sub,
                             text.label(sub, widgets::font(text, theme::PROPORTIONAL, 11.0f), pal().text_secondary()));
    row.take(text);
  }
  ui.take(row);
}

// The click just raises a flag. The window is drawn by show_appearances_window, which tests
// library_open when render_windows runs.
void library_button(AppState& app, Ui& row) {
  if (widgets::icon_text_button(row, "palette", i18n::ui("Bibliotheque...", "Library...")).clicked)
    app.render_panel->library_open = true;
}

// Lists the overrides stored on the active part, whatever is selected at the moment, so that one
// can be removed without first picking its body or face again.
void own_appearances(AppState& app, Ui& ui) {
  // The active index is checked against the part count before use: with no parts, index 0 already
  // fails the test and the pointer stays null.
  const doc::Part* part =
      app::active_part(app) < app.document->parts.size() ? &app.document->parts[app::active_part(app)] : nullptr;
  if (!part || part->appearances.empty()) return;
  ui.add_space(8.0f);
  ui.label(i18n::ui("Apparences propres", "Own appearances"), ui.style().font("Body"), pal().text());
  // Holds a copy of the clicked target until the loop is over. The loop walks part->appearances by
  // reference, and removing an override in the middle of it could invalidate the element being
  // drawn.
  std::optional<doc::AppearanceTarget> removed;
  for (const doc::AppearanceOverride& o : part->appearances) {
    Ui row = row_in(ui, 34.0f);
    (void)appearance_swatch(row, o.appearance, 18.0f, false);
    const std::string name = fmt::format("{}{}{}", app::target_text(app, o.target), kDot, o.appearance.name);
    appearance_list_text(row, name, o.appearance.finish);
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    if (override_remove_button(right, name)) removed = o.target;
    row.take(right);
    ui.take(row);
  }
  // An empty appearance stands for "no override": the target goes back to what it inherits. The
  // inherited button in appearance_section makes the same call.
  if (removed) app::apply_appearance(app, {*removed}, std::nullopt, false);
}

// Has two forms. Outside assembly mode, the Bodies and Faces scopes edit overrides on the selected
// targets; the Part scope, and assembly mode whatever the stored scope is, edit the appearance of
// a whole part.
void appearance_section(AppState& app, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Apparence", "Appearance"));
  ui.add_space(4.0f);
  const std::optional<std::size_t> part = app::current_appearance_part(app);
  if (!part) {
    callout(ui, i18n::ui("Aucune piece", "No part"));
    return;
  }
  const bool assembly = app.edit_mode == app::EditMode::Assembly;
  if (!assembly) {
    ui.label(i18n::ui("Appliquer a", "Apply to"), ui.style().font("Body"), pal().text());
    app::AppearanceScope scope = app::appearance_scope(app);
    const std::pair<app::AppearanceScope, std::string> options[] = {
        {app::AppearanceScope::Part, ui_text("Piece", "Part")},
        {app::AppearanceScope::Bodies, ui_text("Corps", "Bodies")},
        {app::AppearanceScope::Faces, ui_text("Faces", "Faces")}};
    if (widgets::segmented_choice(ui, scope, std::span<const std::pair<app::AppearanceScope, std::string>>(options)))
      app::set_appearance_scope(app, scope);
    ui.add_space(6.0f);
  }
  // The scope is read again here rather than taken from the local above, which exists only outside
  // assembly mode. A click on the segmented choice has already been stored, so this test is made
  // on the state after the click.
  if (!assembly && app::appearance_scope(app) != app::AppearanceScope::Part) {
    const std::vector<doc::AppearanceTarget> targets = app::with_stored_face_refs(app, app::appearance_targets(app));
    if (targets.empty()) {
      callout(ui, app::appearance_scope(app) == app::AppearanceScope::Faces
                      ? i18n::ui("Cliquer des faces dans la vue (Ctrl : plusieurs)", "Click faces in the view (Ctrl: several)")
                      : i18n::ui("Cliquer un corps dans la vue (Ctrl : plusieurs)", "Click a body in the view (Ctrl: several)"));
    } else {
      // With several targets the controls show the first one's effective appearance, and a change
      // sends that whole copy for the full target list, not just the field that moved. With a red
      // face first and a blue one second, moving the roughness slider passes red for both.
      doc::Appearance copy = app::effective_appearance(app, targets.front());
      header_row(ui, copy, app::targets_description(app, targets), true);
      bool changed = colour_row(ui, "appearance-color", i18n::ui("Couleur", "Color"), copy.color);
      // The |= on bool evaluates its right side even when changed is already true. A
      // short-circuiting || would skip drawing the later controls on a frame where an earlier one
      // changed.
      changed |= intensity_slider(ui, copy);
      changed |= texture_block(app, ui, copy);
      // The last argument is true for edits from this group of controls, where a slider drag can
      // report a change on many successive frames, and false for single clicks such as a library
      // pick or a return to the inherited appearance.
      if (changed) app::apply_appearance(app, targets, copy, true);
      Ui row = row_in(ui, 28.0f);
      library_button(app, row);
      const doc::Part& p = app.document->parts[app::active_part(app)];
      // One target with an entry of its own is enough to offer the button. The call below then
      // passes the full target list, including those that have no entry.
      const bool own = std::ranges::any_of(targets, [&](const doc::AppearanceTarget& t) {
        return app::find_appearance_entry(p.appearances, t) != nullptr;
      });
      if (own && widgets::icon_text_button(row, "", i18n::ui("Heritee", "Inherited")).clicked)
        app::apply_appearance(app, targets, std::nullopt, false);
      ui.take(row);
    }
    own_appearances(app, ui);
    return;
  }
  // The part list is drawn for two parts or more; with a single one there is nothing to choose and
  // the editor below stands alone.
  const std::vector<std::size_t> parts = app::render_parts(app);
  if (parts.size() > 1) {
    for (const std::size_t p : parts) {
      const doc::Appearance a = raytrace::part_appearance(app.document->parts[p]);
      Ui row = row_in(ui, 34.0f);
      const bool edited = p == *part;
      const pennox::Response s = appearance_swatch(row, a, 22.0f, edited);
      // The rest of the row chooses the part: its name over the finish and the appearance it uses.
      const std::string& name = app.document->parts[p].name;
      const pennox::Rect rest = row.available_rect();
      // The part index is mixed into the id so that the row areas stay distinct from one another.
      // The interaction comes before the painting because the hover fill depends on its result,
      // and the fill comes before the text so that it lies beneath it.
      const pennox::Response l = row.interact(rest, pennox::hash_id(pennox::hash_id<"render-part">(row.id()), p),
                                              pennox::Sense::Click);
      if (edited) row.paint(pennox::Shape::filled(rest, pal().accent_soft(), 3.0f));
      else if (l.hovered) row.paint(pennox::Shape::filled(rest, pal().hover_fill(), 3.0f));
      row.add_space(4.0f);
      body_appearance_text(row, name, a.name, a.finish);
      widgets::register_widget(row, "selectable", name, l, edited);
      // The swatch and the rest of the row are two click areas with one effect. The local part was
      // read at the top of the function, so the controls below still edit the former part on this
      // frame and follow the new choice on the next.
      if (s.clicked || l.clicked) app.render_panel->appearance_part = p;
      ui.take(row);
    }
    ui.add_space(6.0f);
  }
  const doc::Part& edited = app.document->parts[*part];
  // The copy comes from raytrace::part_appearance, which gives a value even when the part stores
  // none; the test on edited.appearance further down is what tells a stored appearance from that
  // fallback.
  doc::Appearance copy = raytrace::part_appearance(edited);
  header_row(ui, copy, copy.name, false);
  bool changed = colour_row(ui, "appearance-color", i18n::ui("Couleur", "Color"), copy.color);
  changed |= intensity_slider(ui, copy);
  changed |= texture_block(app, ui, copy);
  if (changed) app::set_part_appearance(app, *part, copy, true);
  Ui row = row_in(ui, 28.0f);
  library_button(app, row);
  // Offered when the part stores an appearance of its own; passing nullopt clears it so that the
  // part falls back to the default.
  if (edited.appearance && widgets::icon_text_button(row, "", i18n::ui("Par defaut", "Default")).clicked)
    app::set_part_appearance(app, *part, std::nullopt, false);
  ui.take(row);
}

// ---- scene, camera, render, realistic view

void scene_section(AppState& app, Ui& ui) {
  widgets::section_heading(ui, "Scene");
  ui.add_space(4.0f);
  // The controls write to this copy, and the document is reached through the single commit at the
  // end of the function.
  doc::RenderSettings s = app.document->render;
  std::string label;
  // The label does double duty: it names the change for the commit, and staying empty means that
  // nothing changed. If two controls report a change on one frame, both edits are in the copy and
  // the later label wins.
  auto set = [&](std::string_view l) { label = std::string(l); };
  ui.label(i18n::ui("Environnement", "Environment"), ui.style().font("Body"), pal().text());
  if (kit::choice_drop_down(ui, "render-environment", app::render_environment_list(s.environment), s.environment,
                            ui.available_size().x))
    set(i18n::ui("Environnement", "Environment"));
  // Each entry points at a field of the local copy, so the loop below writes straight into s. The
  // pointers are valid because s outlives the loop.
  struct Slider {
    std::string_view label;
    float* value;
    float lo, hi;
    std::string_view suffix;
    bool log;
  };
  for (const Slider& sl : {Slider{i18n::ui("Luminosite", "Brightness"), &s.brightness, 0.1f, 4.0f, "", true},
                           Slider{i18n::ui("Rotation de l'environnement", "Environment rotation"), &s.rotation, -180.0f,
                                  180.0f, "\u00b0", false},
                           Slider{i18n::ui("Exposition", "Exposure"), &s.exposure, -4.0f, 4.0f, i18n::ui(" IL", " EV"), false}})
    if (labelled_slider(ui, sl.label, *sl.value, sl.lo, sl.hi, sl.suffix, sl.log)) set(sl.label);
  ui.label(i18n::ui("Fond", "Background"), ui.style().font("Body"), pal().text());
  // The background is a variant; this flag mirrors which alternative it holds so that a two-way
  // choice can edit it.
  bool colour = std::holds_alternative<doc::render_background::Color>(s.background);
  const std::pair<bool, std::string> backgrounds[] = {{false, ui_text("Environnement", "Environment")},
                                                      {true, ui_text("Couleur unie", "Solid color")}};
  // The variant is replaced only when the choice reports a change, so a colour already set is not
  // overwritten on ordinary frames. The variant has no room for the colour while it holds
  // Environment: going from blue to Environment and back to a solid colour gives white (1, 1, 1).
  if (widgets::segmented_choice(ui, colour, std::span<const std::pair<bool, std::string>>(backgrounds))) {
    if (colour) s.background = doc::render_background::Color{{1.0f, 1.0f, 1.0f}};
    else s.background = doc::render_background::Environment{};
    set(i18n::ui("Fond", "Background"));
  }
  // The variant is looked at again after the choice above may have replaced it, so the colour row
  // appears or goes on the same frame as the switch. The row edits the value inside the variant in
  // place.
  if (auto* c = std::get_if<doc::render_background::Color>(&s.background))
    if (colour_row(ui, "background-color", i18n::ui("Couleur", "Color"), c->value))
      set(i18n::ui("Couleur du fond", "Background color"));
  if (widgets::check_box(ui, "render-ground", i18n::ui("Sol (ombres portees)", "Ground plane (shadows)"), s.ground))
    set(i18n::ui("Sol", "Ground"));
  // The last argument is s.ground, which the check box just above may have changed, so the slider
  // follows the ground switch on the same frame.
  if (labelled_slider(ui, i18n::ui("Reflets au sol", "Ground reflections"), s.reflection, 0.0f, 1.0f, "", false, s.ground))
    set(i18n::ui("Reflets au sol", "Ground reflections"));
  if (widgets::check_box(ui, "render-depth-of-field", i18n::ui("Profondeur de champ", "Depth of field"), s.depth_of_field))
    set(i18n::ui("Profondeur de champ", "Depth of field"));
  // The aperture keeps its value while depth of field is off, since just the control is left out.
  // Its range starts at 0.01 because the scale is logarithmic.
  if (s.depth_of_field) {
    if (labelled_slider(ui, i18n::ui("Ouverture", "Aperture"), s.aperture, 0.01f, 50.0f, " mm", true))
      set(i18n::ui("Ouverture", "Aperture"));
    callout(ui, i18n::ui("Mise au point sur le pivot de la vue (perspective seulement).",
                         "Focus on the view pivot (perspective only)."));
  }
  // The whole settings copy is committed, once at most per frame. Any new control in this section
  // has to call set with a label that is not empty, or its edit is lost with the copy.
  if (!label.empty()) app::commit_render_settings(app, s, label);
}

void camera_section(AppState& app, Ui& ui) {
  ui.add_space(4.0f);
  ui.label("Camera", ui.style().font("Body"), pal().text());
  // A local copy, so that the projection changes through app::set_orthographic and not by a direct
  // write from the widget.
  bool ortho = app.orthographic;
  const std::pair<bool, std::string> options[] = {{false, "Perspective"}, {true, ui_text("Orthogonale", "Orthographic")}};
  if (widgets::segmented_choice(ui, ortho, std::span<const std::pair<bool, std::string>>(options))) {
    app::set_orthographic(app, ortho);
  }
}

void render_section(AppState& app, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Rendu", "Render"));
  ui.add_space(4.0f);
  app::RenderPanelState& panel = *app.render_panel;
  // Read once, so that the icon, the wording and the action of the button agree within the frame:
  // the click asks for the opposite of what was shown.
  const bool on = panel.in_canvas;
  if (widgets::icon_text_button(ui, on ? "pause" : "play",
                                on ? i18n::ui("Arreter le rendu dans la vue", "Stop the in-canvas render")
                                   : i18n::ui("Rendu dans la vue", "In-canvas render"))
          .clicked)
    app::set_in_canvas_render(app, !on);
  // The optional pair holds the pass count first and the text of the image row second. It is empty
  // when there is no canvas image to describe, and both rows are then left out.
  const auto rows = app::canvas_image_rows(app);
  if (rows) {
    // The property row's look, with the count in the registry so that its growth can be watched.
    const std::string passes = std::to_string(rows->first);
    ui.label("Passes", ui.style().font("Body"), pal().text_secondary());
    Ui right = ui.child(ui.available_rect(), pennox::Layout::rtl());
    widgets::register_widget(ui, "value", "Passes " + passes,
                             right.label(passes, widgets::font(ui, theme::PROPORTIONAL, 12.0f), pal().text()));
    ui.take(right);
  }
  ui.add_space(4.0f);
  ui.label(i18n::ui("Calcul", "Compute"), ui.style().font("Body"), pal().text());
  raytrace::ComputeDevice device = app.render->device;
  const std::pair<raytrace::ComputeDevice, std::string> devices[] = {
      {raytrace::ComputeDevice::Auto, "Auto"},
      {raytrace::ComputeDevice::Gpu, "GPU"},
      {raytrace::ComputeDevice::Processor, ui_text("Processeur", "Processor")}};
  // The device is written back only on a reported change. The lines after it read the GPU status
  // after that write.
  if (widgets::segmented_choice(ui, device, std::span<const std::pair<raytrace::ComputeDevice, std::string>>(devices)))
    app.render->device = device;
  callout(ui, app::gpu_status_text());
  // The search ends without any input event, so frames are requested to notice it. Each frame that
  // still finds it pending asks for another 250 ms later, about four a second, and the requests
  // stop by themselves when it is over.
  if (app::gpu_search_pending()) ui.ctx().repaint().request_after(std::chrono::milliseconds(250));
  if (rows) widgets::property_row(ui, "Image", rows->second);
  ui.add_space(4.0f);
  Ui buttons = row_in(ui, 28.0f);
  if (widgets::icon_text_button(buttons, "image", i18n::ui("Capturer", "Capture")).clicked) app::capture_canvas(app);
  if (widgets::icon_text_button(buttons, "sparkles", i18n::ui("Rendre...", "Render...")).clicked) panel.dialog_open = true;
  ui.take(buttons);
  if (widgets::icon_text_button(ui, "folder-open",
                                fmt::format("{} ({})", i18n::ui("Galerie", "Gallery"), app.render->gallery.size()))
          .clicked)
    app.render->gallery_open = true;
}

// What a level draws, as the view's own plan words it (the card matters for the automatic level only).
std::string quality_description(app::RealisticQuality q, std::uint8_t card) {
  // The cast goes by number between two separate enums, so app::RealisticQuality and
  // render::RealisticQuality must keep the same values for Auto, Low, Medium and High. Reordering
  // one alone would describe the wrong level without a compile error.
  return std::string(render::quality_text(static_cast<render::RealisticQuality>(q), card).ui());
}

}  // namespace

// Names the level that Auto amounts to on a given card class, then describes it. It works
// backwards from the features of the profile, so it stays in step with quality_profile without a
// second table of cards here.
std::string auto_quality_text(std::uint8_t card) {
  // The level the view itself takes for this class of graphics card.
  const render::QualityProfile level = render::quality_profile(render::RealisticQuality::Auto, card);
  // Tested from the richest feature down. A profile with reflections is High, whatever its
  // occlusion; one without reflections but with occlusion is Medium; one with neither is Low. A
  // new feature that separates levels would need its own place in this order.
  const app::RealisticQuality q = level.reflections ? app::RealisticQuality::High
                                  : level.occlusion ? app::RealisticQuality::Medium
                                                    : app::RealisticQuality::Low;
  const std::string_view name = q == app::RealisticQuality::High     ? i18n::ui("Haute", "High")
                                : q == app::RealisticQuality::Medium ? i18n::ui("Moyenne", "Medium")
                                                                     : i18n::ui("Basse", "Low");
  return fmt::format("{} : {}", name, quality_description(q, card));
}

namespace {

void realistic_section(AppState& app, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Vue realiste", "Realistic view"));
  ui.add_space(4.0f);
  ui.label(i18n::ui("Qualite", "Quality"), ui.style().font("Body"), pal().text());
  app::RealisticQuality q = app.realistic_quality;
  const std::pair<app::RealisticQuality, std::string> levels[] = {{app::RealisticQuality::Auto, "Auto"},
                                                                  {app::RealisticQuality::Low, ui_text("Basse", "Low")},
                                                                  {app::RealisticQuality::Medium, ui_text("Moyenne", "Medium")},
                                                                  {app::RealisticQuality::High, ui_text("Haute", "High")}};
  if (widgets::segmented_choice(ui, q, std::span<const std::pair<app::RealisticQuality, std::string>>(levels))) {
    app::set_realistic_quality(app, q);
  }
  // Uses the local q, which already holds a choice made on this frame. Auto gets the resolved
  // level's name in front, as "Auto" alone does not say what is drawn.
  callout(ui, q == app::RealisticQuality::Auto ? auto_quality_text(render_gl::gpu_class())
                                               : quality_description(q, render_gl::gpu_class()));
  callout(ui, i18n::ui("En mouvement, image allegee (resolution reduite, ombres simplifiees) ; a l'arret, elle s'affine en 16 images.",
                       "While moving, a lighter image (reduced resolution, simpler shadows); when still, it refines over 16 frames."));
  if (render_gl::realistic_status() == 2)
    callout(ui, i18n::ui("Vue realiste indisponible sur ce GPU : affichage ombre",
                         "Realistic view unavailable on this GPU: shaded display"));
  bool rate = app.show_frame_rate;
  if (widgets::check_box(ui, "render-frame-rate", i18n::ui("Images par seconde dans la barre d'etat", "Frame rate in the status bar"),
                         rate)) {
    // Two writes: the state takes effect for the running session, and the preference records the
    // choice. The lambda captures rate by value, so it does not depend on this function's locals.
    app.show_frame_rate = rate;
    app::update_preference(app, [rate](persist::Preferences& p) { p.frame_rate = rate; });
  }
}

void separator(Ui& ui) {
  ui.add_space(8.0f);
  widgets::separator_line(ui);
  ui.add_space(8.0f);
}

}  // namespace

// The order of the calls is the order on screen. The camera section has no separator before it, so
// it reads as a continuation of the scene section.
void show_appearance_panel(AppState& app, Ui& panel) {
  appearance_section(app, panel);
  separator(panel);
  scene_section(app, panel);
  camera_section(app, panel);
  separator(panel);
  render_section(app, panel);
  separator(panel);
  realistic_section(app, panel);
}

// ---- the Appearances window and the library

void show_material_library(AppState& app, Ui& ui, const doc::Appearance& current, std::optional<doc::Appearance>& chosen) {
  const theme::Palette& p = pal();
  // The built-in presets come first and need no folder, which is why they are drawn before the
  // early returns further down.
  for (const doc::AppearanceCategory& group : doc::appearance_library()) {
    widgets::section_heading(ui, group.name);
    Ui row = row_in(ui, 40.0f);
    row.set_spacing({4.0f, 4.0f});
    float used = 0.0f;
    const float width = ui.available_size().x;
    for (const doc::AppearancePreset& preset : group.presets) {
      // Each swatch counts for 42: 38 of picture and 4 of spacing. In a width of 310, seven
      // swatches use 294 and an eighth would reach 336, so a new row starts. The test on used
      // keeps a very narrow window from opening empty rows: at least one swatch goes on each.
      if (used + 42.0f > width && used > 0.0f) {
        ui.take(row);
        ui.add_space(4.0f);
        // The finished row has to be taken before the variable is reused, and the spacing set
        // again because this is a new Ui.
        row = row_in(ui, 40.0f);
        row.set_spacing({4.0f, 4.0f});
        used = 0.0f;
      }
      // The last field is the texture: choosing a preset gives an appearance without one, so a
      // texture on the target goes away with the pick.
      doc::Appearance a{preset.name, static_cast<doc::Finish>(preset.finish), preset.color, preset.roughness,
                        preset.emission, std::nullopt};
      // The current preset is recognised by its name alone. An appearance whose colour was edited
      // but whose name was kept still shows as selected.
      const pennox::Response swatch = appearance_swatch(row, a, 38.0f, preset.name == current.name);
      kit::tooltip(row, swatch, preset.name);
      if (swatch.clicked) chosen = a;
      used += 42.0f;
    }
    ui.take(row);
  }
  ui.add_space(6.0f);
  widgets::section_heading(ui, i18n::ui("Bibliotheque MaterialX", "MaterialX library"));
  const auto& folder = app.material_library->folder;
  Ui row = row_in(ui, 28.0f);
  if (widgets::icon_text_button(row, "folder-open",
                                folder ? i18n::ui("Changer de dossier...", "Change folder...")
                                       : i18n::ui("Choisir le dossier...", "Choose the folder..."))
          .clicked)
    app::open_material_folder_dialog(app);
  if (folder && widgets::icon_text_button(row, "rotate-cw", i18n::ui("Relire", "Reload")).clicked)
    app::reload_material_library(app);
  ui.take(row);
  if (widgets::icon_text_button(ui, "download", i18n::ui("Telecharger (AMD GPUOpen)...", "Download (AMD GPUOpen)...")).clicked) {
    app::open_material_downloads(app);
  }
  // From here on, three early returns cover the states in which there is nothing to list: no
  // folder, a folder still being read, and a folder with no entries. The loading test precedes the
  // empty test so that a scan under way is not reported as an empty folder.
  if (!folder) {
    callout(ui, i18n::ui("Dossier de fichiers MaterialX (.mtlx) et de leurs images. Telecharger les materiaux AMD GPUOpen "
                         "ici, ou choisir un dossier que vous remplissez (un sous-dossier par categorie si vous le souhaitez).",
                         "Folder of MaterialX files (.mtlx) and their images. Download the AMD GPUOpen materials here, or "
                         "choose a folder you fill yourself (one sub-folder per category if you wish)."));
    return;
  }
  wrapped_text(ui, folder->string(), p.text_secondary(), 11.0f);
  if (app::material_library_loading(app)) {
    spinner_row(ui, i18n::ui("Lecture du dossier...", "Reading the folder..."));
    return;
  }
  const materials::MaterialLibrary& entries = app.material_library->materials;
  if (entries.empty()) {
    callout(ui, i18n::ui("Aucun fichier .mtlx dans ce dossier", "No .mtlx file in this folder"));
    return;
  }
  // A reference into the panel state, so the typed text survives from frame to frame and a closing
  // of the window.
  std::string& search = app.render_panel->library_search;
  widgets::TextFieldOptions options;
  options.hint = i18n::ui("Rechercher", "Search");
  (void)widgets::text_field(ui, "library-search", search, ui.available_size().x, options);
  // Judged on the parsed filter and not on the raw text: input that the parser reduces to nothing
  // counts as no search.
  const bool filtering = !app::search_filter(search).empty();
  // The filtered categories, kept while the listing and the search stay the same.
  struct Filtered {
    // The largest 64-bit value marks an entry that has not been filled, so the first frame fails
    // the comparison and filters, even with an empty search on both sides.
    std::uint64_t generation = ~std::uint64_t{0};
    std::string search;
    std::vector<app::FilteredGroup> groups;
  };
  // The context's memory keeps this object between frames under a fixed id; a plain local would
  // make the filter run on each frame.
  Filtered& filtered = ui.ctx().memory().get<Filtered>(pennox::hash_id<"materialx-filtered">(0));
  // The groups hold indices into entries, not copies. The generation test matters for that reason:
  // after a reload, old indices could point at other materials or past the end.
  if (filtered.generation != app::material_library_generation(app) || filtered.search != search) {
    filtered.groups = app::library_categories(entries, search);
    filtered.generation = app::material_library_generation(app);
    filtered.search = search;
  }
  const float row_height = selectable_height(ui);
  for (const app::FilteredGroup& category : filtered.groups) {
    const std::string title = fmt::format("{} ({})", category.name, category.items.size());
    // The id is built from the name and not from the title, whose count changes as the search
    // narrows. With the title as id, the open state of a category would be lost at each change of
    // count.
    if (!collapsing(ui, "materialx-category" + category.name, title, filtering)) continue;
    for (const std::size_t i : category.items) {
      // The space is allocated before the visibility test, so hidden rows still count towards the
      // scroll height and the scroll bar keeps its size. All rows share one height measured before
      // the loop, which lets hidden ones skip their text.
      const Rect r = ui.allocate({ui.available_size().x, row_height});
      if (r.intersect(ui.clip()).empty()) continue;  // out of sight: its place only
      const materials::LibraryEntry& e = entries[i];
      const std::string text = e.material.textured ? e.name : fmt::format("{} \u00b7 {}", e.name, i18n::ui("uni", "plain"));
      // Two entries of one name (two documents) stay two rows.
      const pennox::Response picked = selectable_at(ui, r, text, false, pennox::hash_id(ui.id(), static_cast<std::uint64_t>(i)));
      kit::tooltip(ui, picked, e.path);
      // The conversion to an appearance is made for the clicked entry alone; the caller applies it
      // after the dialog is drawn.
      if (picked.clicked) chosen = materials::appearance_from_library(e);
    }
  }
}

void show_appearances_window(AppState& app, pennox::Context& ctx) {
  app::RenderPanelState& panel = *app.render_panel;
  if (!panel.library_open) return;
  const std::optional<std::size_t> part = app::current_appearance_part(app);
  // With no part to dress, the window is skipped but library_open is left as it is, so the window
  // shows again once there is a part.
  if (!part) return;
  const std::vector<doc::AppearanceTarget> targets = app::appearance_targets(app);
  // No targets means that the whole part is being edited. The same emptiness test decides further
  // down where the pick goes, so the highlighted swatch and the changed object match.
  const doc::Appearance current =
      targets.empty() ? raytrace::part_appearance(app.document->parts[*part]) : app::effective_appearance(app, targets[0]);
  const std::string description = app::library_description(app, *part, targets);
  widgets::DialogOptions options;
  const std::string title = ui_text("Apparences", "Appearances");
  options.title = title;
  options.icon = "palette";
  // The id is a constant, since the title depends on the interface language and could not identify
  // the window across a change of it.
  options.id = pennox::hash_id<"render-library">(0);
  options.width = 330.0f;
  std::optional<doc::Appearance> chosen;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    body.label(description, body.style().font("Body"), pal().text());
    body.add_space(4.0f);
    widgets::scroll_area(body, "render-library-scroll", 460.0f,
                [&](Ui& area) { show_material_library(app, area, current, chosen); });
  });
  // Applied after the dialog returns: the list was drawn against current, and the document is left
  // alone until the drawing is done. A pick does not close the window, so several can be tried in
  // a row.
  if (chosen) {
    if (!targets.empty()) app::apply_appearance(app, targets, *chosen, false);
    else app::set_part_appearance(app, *part, *chosen, false);
  }
  if (answer.close_requested) panel.library_open = false;
}

namespace {

// The right end of a material offer's row: "installe" / "installed", or Download, disabled while the window
// blocks downloads; a click asks for the offer (a later one replaces it).
void offer_download_control(Ui& ui, bool installed, bool blocked, const materials::MaterialOffer& offer,
                            std::optional<materials::MaterialOffer>& request) {
  if (installed) {
    ui.label(i18n::ui("installe", "installed"), ui.style().font("Body"), pal().text_muted());
    return;
  }
  ui.set_enabled(!blocked);
  const pennox::Response b = widgets::icon_text_button(ui, "", i18n::ui("Telecharger", "Download"));
  // blocked is tested again beside the click, so a request cannot go out while downloads are
  // blocked, however the widget treats clicks when disabled.
  if (b.clicked && !blocked) request = offer;
  // The state is set to true and not restored to a former value, so the caller must pass a Ui that
  // is enabled on entry.
  ui.set_enabled(true);
}

}  // namespace

void show_download_window(AppState& app, pennox::Context& ctx) {
  app::MaterialDownloads& d = app.render_panel->downloads;
  if (!d.open) return;
  const theme::Palette& p = pal();
  widgets::DialogOptions options;
  const std::string title = ui_text("Materiaux AMD GPUOpen MaterialX", "AMD GPUOpen MaterialX materials");
  options.title = title;
  options.icon = "download";
  options.id = pennox::hash_id<"render-material-downloads">(0);
  options.width = 360.0f;
  std::optional<materials::MaterialOffer> chosen;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    std::string host = d.base;
    if (const auto at = host.find("://"); at != std::string::npos) host = host.substr(at + 3);
    host = host.substr(0, host.find('/'));
    wrapped_text(body,
                 fmt::format("{}{}{}", i18n::ui("Telecharges depuis ", "Downloaded from "), host,
                             i18n::ui(" (paquet 1k), dans le dossier de materiaux.", " (1k package), into the material folder.")),
                 p.text_secondary(), 11.0f);
    if (d.download)
      spinner_row(body, fmt::format("{} : {}", i18n::ui("Telechargement", "Downloading"), d.download->title));
    if (d.message) {
      // wrapped_text gives no rectangle here, so the cursor is noted before and after it and a
      // Response is built by hand. It spans the full width, and its height follows the number of
      // wrapped lines.
      const float top = body.cursor().y;
      wrapped_text(body, *d.message, d.failed ? p.danger() : p.success());
      pennox::Response shown;
      shown.rect = {body.max_rect().x0, top, body.max_rect().x1, body.cursor().y};
      widgets::register_widget(body, "message", *d.message, shown);
    }
    // The catalogue is a variant: Loaded gives the list, Failed its error text, and whatever else
    // it holds is shown as still being read. A new alternative would therefore show the spinner
    // until it gets a branch.
    if (const auto* loaded = std::get_if<app::catalogue_state::Loaded>(&d.catalogue)) {
      widgets::TextFieldOptions field;
      field.hint = i18n::ui("Rechercher", "Search");
      (void)widgets::text_field(body, "offer-search", d.offer_search, body.available_size().x, field);
      const bool filtering = !app::search_filter(d.offer_search).empty();
      // Asked once before the list, so the rows of a frame agree on whether downloads are blocked.
      const bool blocked = app::download_running(app);
      widgets::scroll_area(body, "material-offers-scroll", 420.0f, [&](Ui& body) {
      // The groups are computed again on each frame here, without the cache the material folder
      // listing has. The returned temporary lives until the loop ends, so references to its groups
      // are valid inside the body.
      for (const app::FilteredGroup& group : app::offer_groups(loaded->offers, d.offer_search)) {
        if (!collapsing(body, "material-offers" + group.name, fmt::format("{} ({})", group.name, group.items.size()), filtering))
          continue;
        for (const std::size_t i : group.items) {
          const materials::MaterialOffer& offer = loaded->offers[i];
          Ui row = row_in(body, 26.0f);
          const bool installed = app::offer_installed(app, offer);
          // The control first, at the row's right end; the title in what it leaves, cut with "…" there, so
          // that a long title never pushes the button out of the window.
          Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
          offer_download_control(right, installed, blocked, offer, chosen);
          const pennox::FontId font = row.style().font("Body");
          // The title gets what lies between the cursor and the download control, less a gap of 8.
          // With the control starting at 250 and the cursor at 10, that is 232. The max keeps the
          // width from going negative when the window is too narrow for both.
          const float room = std::max(0.0f, right.min_rect().x0 - 8.0f - row.cursor().x);
          Ui left = row.child({row.cursor().x, row.max_rect().y0, row.cursor().x + room, row.max_rect().y1},
                              pennox::Layout::row());
          const std::string shown = widgets::fitted_text(left, font, offer.title, room);
          const pennox::Response title = left.label(shown, font, p.text());
          // An uncut title needs just the licence in its tooltip; a cut one is given in full
          // first, as the row no longer shows it.
          kit::tooltip(row, title, shown == offer.title ? offer.license : offer.title + "\n" + offer.license);
          // Registered under the full title, so the entry can be found by the same name whatever
          // the width did to the text on screen.
          widgets::register_widget(row, "offer", offer.title, title, installed);
          row.take(left);
          row.take(right);
          body.take(row);
        }
      }
      });
    } else if (const auto* failed = std::get_if<app::catalogue_state::Failed>(&d.catalogue)) {
      wrapped_text(body, failed->text, p.danger());
    } else {
      spinner_row(body, i18n::ui("Lecture du catalogue...", "Reading the catalogue..."));
    }
  });
  // The offer is copied into chosen, so it does not depend on the catalogue list once the dialog
  // has been drawn.
  if (chosen) app::choose_offer(app, *chosen);
  if (answer.close_requested) d.open = false;
}

void show_render_dialog(AppState& app, pennox::Context& ctx) {
  app::RenderPanelState& panel = *app.render_panel;
  if (!panel.dialog_open) return;
  doc::RenderSettings s = app.document->render;
  widgets::DialogOptions options;
  const std::string title = ui_text("Rendre une image", "Render an image");
  options.title = title;
  options.icon = "sparkles";
  options.id = pennox::hash_id<"render-file">(0);
  options.width = 300.0f;
  bool render = false;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    body.label(i18n::ui("Taille de l'image", "Image size"), body.style().font("Body"), pal().text());
    // Width and height are edited as one pair, because the list offers whole sizes. The current
    // size is passed to the list as well as the view's ratio, and std::tie splits a pick back into
    // the two fields.
    app::ImageSize size{s.width, s.height};
    if (kit::choice_drop_down(body, "render-size", app::render_size_list(panel.view_ratio, size), size,
                              body.available_size().x))
      std::tie(s.width, s.height) = size;
    // Any size or pass count, beside the lists of usual ones.
    (void)render_size_row(body, s.width, s.height);
    body.label(i18n::ui("Qualite", "Quality"), body.style().font("Body"), pal().text());
    std::uint32_t passes = s.passes;
    const auto presets = app::quality_presets();
    // The presets and the free field below share s.passes. A preset is stored first, so the field
    // shows it on the same frame.
    if (widgets::segmented_choice(body, passes, std::span<const std::pair<std::uint32_t, std::string>>(presets)))
      s.passes = passes;
    (void)render_passes_row(body, s.passes);
    (void)widgets::check_box(body, "render-transparent", i18n::ui("Fond transparent (PNG)", "Transparent background (PNG)"),
                             s.transparent);
    wrapped_text(body, i18n::ui("Cadrage de la vue courante, scene et apparences du document.",
                                "Framing of the current view, scene and appearances of the document."),
                 pal().text_secondary());
    render = widgets::dialog_button(body, "sparkles", i18n::ui("Rendre...", "Render...")).clicked;
  });
  // Runs on each frame the dialog is shown, and before the save dialog is opened: a size or pass
  // count entered on the frame of the click is thus committed by the time the render starts from
  // the document's settings.
  app::commit_render_settings(app, s, i18n::ui("Format du rendu", "Render format"));
  if (answer.close_requested) panel.dialog_open = false;
  // Opened from outside the dialog callback, where the click was just noted. The settings dialog
  // keeps its flag and stays open for another render.
  if (render) app::open_render_save_dialog(app, false);
}

void show_gallery_window(AppState& app, pennox::Context& ctx) {
  app::RenderState& render = *app.render;
  if (!render.gallery_open) return;
  widgets::DialogOptions options;
  const std::string title = ui_text("Galerie de rendus", "Render gallery");
  options.title = title;
  options.icon = "folder-open";
  options.id = pennox::hash_id<"render-gallery">(0);
  options.width = 300.0f;
  // Filled by the file row of the entry concerned and acted on after the dialog, since the loop
  // holds a reference to a shot and counts on its indices.
  std::optional<std::size_t> removed;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    if (render.gallery.empty()) {
      wrapped_text(body, i18n::ui("Aucun rendu dans cette session : Rendre... ou Capturer.",
                                  "No render in this session yet: Render... or Capture."),
                   pal().text_secondary());
      return;
    }
    widgets::scroll_area(body, "render-gallery-scroll", 520.0f, [&](Ui& list) {
      // Goes from the last element to the first. The decrement sits in the condition because i is
      // unsigned: for three shots the body sees 2, 1, 0, and for none it does not run, whereas a
      // test for i >= 0 would never fail.
      for (std::size_t i = render.gallery.size(); i-- > 0;) {
        const raytrace::RenderShot& shot = *render.gallery[i];
        const std::string key = fmt::format("render-shot-{}", i);
        const float top = list.cursor().y;
        // Both sizes must be positive: the width is a divisor below, and a zero height would give
        // an empty picture. A shot without a thumbnail still gets its text and buttons.
        if (shot.thumbnail_width > 0 && shot.thumbnail_height > 0) {
          const float width = list.available_size().x;
          // Fits the list's width and keeps the proportions: a 320 by 180 thumbnail in a width of
          // 280 is drawn 157.5 high.
          const float height = width * static_cast<float>(shot.thumbnail_height) / static_cast<float>(shot.thumbnail_width);
          Shape picture;
          picture.kind = pennox::ShapeKind::Image;
          picture.rect = list.allocate({width, height});
          picture.color = pennox::kWhite;
          picture.texture = shot_texture(render.gallery[i]);
          // Texture 0 means that there is no picture to show. The space is already allocated, so a
          // plain rectangle fills it and the entries below do not jump when the texture arrives.
          // Only the first branch moves picture, so its rect is still valid in the other.
          if (picture.texture != 0) list.paint(std::move(picture));
          else list.paint(Shape::filled(picture.rect, pal().panel(), 4.0f));
        }
        // The file's name, then how it was made: the whole path is the Folder button's.
        wrapped_text(list, shot.path.empty() ? std::string() : std::filesystem::path(shot.path).filename().string(),
                     pal().text());
        // Drawn from the information stored with the shot, so later changes to the render settings
        // do not alter what an older entry says.
        wrapped_text(list, shot.info, pal().text_muted(), 11.0f);
        interaction::render_file_row(app, list, shot.path, i, removed);
        pennox::Response entry;
        // Built by hand from the cursor before and after, as the entry is made of several widgets
        // and no single one covers it all.
        entry.rect = {list.max_rect().x0, top, list.max_rect().x1, list.cursor().y};
        widgets::register_widget(list, "gallery-entry", key, entry);
        list.add_space(8.0f);
      }
    });
  });
  // The index refers to the gallery as it was drawn, so the deletion has to come before anything
  // else that could reorder or shorten it.
  if (removed) app::delete_gallery_shot(app, *removed);
  if (answer.close_requested) render.gallery_open = false;
}

// Called once per frame. The polling comes first and does not depend on the workspace; the windows
// come last and do.
void render_windows(AppState& app, pennox::Context& ctx) {
  // The library's listing is taken wherever the window stands: the realistic view and the control tools
  // read it too, and the scan thread's repaint brings the frame that takes it.
  (void)app::poll_material_library(app);
  app::leave_render_workspace(app);
  // Polled before the workspace test, so a download goes on being followed after the user has
  // moved elsewhere. While it reports activity, a frame is requested 200 ms later, since nothing
  // else need wake the interface.
  if (app::poll_downloads(app)) ctx.repaint().request_after(std::chrono::milliseconds(200));
  // Past this point there is just drawing for the render workspace. Work that has to go on in
  // other workspaces belongs above this line.
  if (!app::in_render_workspace(app)) return;
  show_appearances_window(app, ctx);
  show_download_window(app, ctx);
  show_render_dialog(app, ctx);
  show_gallery_window(app, ctx);
}

}  // namespace vx::gui::render_ui
