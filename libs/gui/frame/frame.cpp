#include "gui/frame/frame.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/export_window.hpp"
#include "app/assembly/in_place.hpp"
#include "app/browser/browser_action.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/document/titles.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/sketch_section.hpp"
#include "app/frame/layout.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/frame/ribbon_answers.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/frame/space_mouse_step.hpp"
#include "app/frame/tabs.hpp"
#include "app/frame/workspace_body.hpp"
#include "app/frame/window_rules.hpp"
#include "app/render/realistic_scene.hpp"
#include "app/render/render_commands.hpp"
#include "app/settings/settings.hpp"
#include "app/settings/settings_menus.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_export.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/selection/selection.hpp"
#include "app/state/interface_state.hpp"
#include "app/state/open_document.hpp"
#include "gui/browser/feature_tree.hpp"
#include "gui/browser/feature_window.hpp"
#include "gui/browser/parameters_tab.hpp"
#include "gui/dialogs/construction_overlay.hpp"
#include "gui/dialogs/feature_panel.hpp"
#include "gui/dialogs/profile_overlay.hpp"
#include "gui/dialogs/stitch_overlay.hpp"
#include "gui/chrome/ribbon_bar.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "gui/chrome/command_bar.hpp"
#include "gui/chrome/interface_toggles.hpp"
#include "gui/chrome/job_panel.hpp"
#include "gui/chrome/log_panel.hpp"
#include "gui/chrome/timeline_bar.hpp"
#include "gui/chrome/update_prompt.hpp"
#include "gui/form/form_tool_window.hpp"
#include "gui/form/form_view.hpp"
#include "gui/chrome/part_view.hpp"
#include "gui/interaction/analysis_panel.hpp"
#include "gui/interaction/measure_panel.hpp"
#include "gui/interaction/part_view_measures.hpp"
#include "gui/render/render_panel.hpp"
#include "gui/render/render_view.hpp"
#include "gui/simulation/simulation_view.hpp"
#include "gui/simulation/study_panel.hpp"
#include "gui/sketch/sketch_overlay.hpp"
#include "render/picking.hpp"
#include "render/widget_input.hpp"
#include "gui/sketch/sketch_panels.hpp"
#include "gui/assembly/assembly_workspace.hpp"
#include "gui/assembly/export_window.hpp"
#include "gui/sketch/sketch_workspace.hpp"
#include "gui/sketch3d/sketch3d_workspace.hpp"
#include "gui/drawing/drawing_view.hpp"
#include "gui/kit/menus.hpp"
#include "gui/menus/help_sheet.hpp"
#include "gui/menus/space_mouse_window.hpp"
#include "gui/menus/phone.hpp"
#include "gui/menus/tablet.hpp"
#include "gui/menus/touch_bar.hpp"
#include "gui/kit/readouts.hpp"
#include "gui/kit/tabs.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/viewport.hpp"
#include "kernel/model/base/kernel_version.hpp"
#include "pennox/file_dialog/dialog.hpp"
#include "jobs/thread.hpp"
#include "pennox/file_dialog/platform/remote_client.hpp"
#include "pennox/file_dialog_view/view.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/containers.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/menu_escape.hpp"
#include "render-gl/realistic/realistic_frame.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"
#include "pennox/widgets/scroll.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::gui {

struct OpenFileDialog {
  file_dialog::FileDialog dialog;
  app::FileDialog request;
};

// The copy runs on a thread of its own; the frame picks up its end.
struct RemoteTransfer {
  app::FileDialog request;
  file_dialog::picked::RemotePath item;
  bool upload = false;
  std::filesystem::path local;
  app::RemoteUpload save;  // an upload's document and what waits for it
  std::mutex mutex;
  bool done = false;
  std::optional<std::string> error;
};

struct RemotePlaces {
  std::map<std::uint64_t, file_dialog::RemoteFavorite> by_id;
};

namespace {

using pennox::Ui;
using namespace std::chrono_literals;

// The frame's own menus, open or shut in the toolkit's memory under these ids.
enum class Menu : std::uint8_t { Theme, Language, NewItem };
pennox::Id menu_id(Menu menu) {
  static constexpr std::string_view names[] = {"vextrel-theme-menu", "vextrel-language-menu", "vextrel-new-item-menu"};
  return pennox::hash_id(0, names[static_cast<std::size_t>(menu)]);
}
bool any_menu_open(pennox::Context& ctx) {
  for (const Menu m : {Menu::Theme, Menu::Language, Menu::NewItem})
    if (const bool* open = ctx.memory().find<bool>(menu_id(m)); open && *open) return true;
  return false;
}

theme::Settings theme_settings(const doc::Settings& s) {
  return {static_cast<theme::ThemeChoice>(s.theme), s.font_size, static_cast<theme::ButtonStyle>(s.buttons), s.scale};
}

// Step 1: zoom keys, the theme when the settings changed, and the stored appearance.
void settings_follow_up(app::AppState& app, pennox::Context& ctx) {
  theme::Settings settings = theme_settings(app.settings);
  if (theme::zoom_shortcuts(ctx, settings)) app.settings.scale = settings.scale;
  (void)theme::reapply_theme_if_changed(ctx, theme_settings(app.settings));
  (void)app::save_appearance_settings(app);
}

// A key pressed in this frame while no modifier is held.
bool pressed_plain(const pennox::FrameInput& input, int key) {
  return std::ranges::any_of(input.events(), [key](const pennox::InputEvent& e) {
    return e.kind == pennox::EventKind::Key && e.down && e.key == key &&
           (e.mods & (app::keys::kShift | app::keys::kCtrl | app::keys::kAlt | app::keys::kSuper)) == 0;
  });
}

void run_shortcuts(app::AppState& app, pennox::Context& ctx, bool popup_open) {
  pennox::FrameInput& input = ctx.frame_input();
  app::ShortcutInput in;
  in.consume = [&input](int key, int mods) { return input.consume({key, mods}); };
  in.pressed_plain = [&input](int key) { return pressed_plain(input, key); };
  in.text_focus = ImGui::GetIO().WantTextInput;
  in.popup_open = popup_open;
  app::run_shortcuts(app, in);
}

// Step 20: the unsaved-changes prompt, the dialog's header drawn once, by the dialog.
void unsaved_prompt(app::AppState& app, pennox::Context& ctx) {
  if (!app::unsaved_prompt_pending(app)) return;
  widgets::DialogOptions options;
  const std::string title(i18n::ui("Modifications non enregistrees", "Unsaved changes"));
  options.title = title;
  options.icon = "save";
  options.id = pennox::hash_id<"vextrel-unsaved">(0);
  options.width = 320.0f;
  options.modal = true;
  options.centered = true;
  app::PromptChoice choice = app::PromptChoice::None;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    const theme::Palette& p = theme::active_palette();
    body.label(fmt::format("{} « {} » ?", i18n::ui("Enregistrer les modifications de", "Save the changes to"),
                           app::document_title(app)),
               body.style().font("Body"), p.text());
    if (app.edit_mode == app::EditMode::Sketch)
      (void)widgets::show_callout(body, widgets::StatusKind::Info,
                                  i18n::ui("L'esquisse en cours sera terminee avant l'enregistrement.",
                                           "The open sketch will be finished before saving."));
    body.add_space(4.0f);
    widgets::separator_line(body);
    body.add_space(6.0f);
    Ui row = body.child(pennox::Layout::rtl());
    if (widgets::dialog_button(row, "save", i18n::ui("Enregistrer", "Save")).clicked) choice = app::PromptChoice::Save;
    if (widgets::icon_text_button(row, "", i18n::ui("Ne pas enregistrer", "Don't save")).clicked)
      choice = app::PromptChoice::DontSave;
    if (widgets::icon_text_button(row, "", i18n::ui("Annuler", "Cancel")).clicked) choice = app::PromptChoice::Cancel;
    body.take(row);
  });
  app::answer_unsaved_prompt(app, choice, answer.close_requested);
}

std::string remote_item_text(const file_dialog::picked::RemotePath& item) {
  return file_dialog::remote_display_name(item.favourite) + item.path;
}

void run_remote_transfer(app::AppState& app, FrameState& frame, std::shared_ptr<RemoteTransfer> transfer) {
  frame.remote_transfer = transfer;
  auto started = jobs::spawn_thread("", [transfer] {
    std::optional<std::string> error;
    if (transfer->upload) {
      if (auto sent = file_dialog::send_remote_file(transfer->local, transfer->item.favourite, transfer->item.path); !sent)
        error = sent.error();
    } else if (auto copy = file_dialog::fetch_remote_file(transfer->item.favourite, transfer->item.path)) {
      transfer->local = *copy;
    } else {
      error = copy.error();
    }
    {
      std::lock_guard lock(transfer->mutex);
      transfer->error = std::move(error);
      transfer->done = true;
    }
    jobs::request_repaint();
  });
  if (!started) {
    frame.remote_transfer.reset();
    app::set_status_owned(app.status, std::string(started.error().text.ui()), app::StatusKind::Critical);
  }
}

// A document opened from a server is read from a local copy; one saved there is written locally first,
// then copied up. Other choices on a server are not offered yet.
void start_remote_transfer(app::AppState& app, FrameState& frame, const file_dialog::picked::RemotePath& item) {
  const app::FileDialog request = *app.files->dialog;
  app.files->dialog.reset();
  if (frame.remote_transfer) {
    app::set_status(app.status, i18n::ui("Un transfert réseau est déjà en cours.", "A network transfer is already running."),
                    app::StatusKind::Warn);
    return;
  }
  if (request.purpose != app::DialogPurpose::OpenDocument && request.purpose != app::DialogPurpose::SaveAs) {
    app::set_status(app.status,
                    i18n::ui("Cette action n'est pas disponible sur un emplacement réseau.",
                             "This action is not available on a network location."),
                    app::StatusKind::Warn);
    if (request.purpose == app::DialogPurpose::SaveAs) app.files->after_save.reset();
    return;
  }
  if (!frame.remote_places) frame.remote_places = std::make_shared<RemotePlaces>();
  frame.remote_places->by_id[item.favourite.id] = item.favourite;  // with the password typed for it
  auto transfer = std::make_shared<RemoteTransfer>();
  transfer->request = request;
  transfer->item = item;
  transfer->upload = request.purpose == app::DialogPurpose::SaveAs;
  if (transfer->upload) {
    // What waited for the save waits for the server.
    std::optional<app::FileAction> then = std::exchange(app.files->after_save, std::nullopt);
    std::string folder = (std::filesystem::temp_directory_path() / "vx-remote-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
      app::set_status_owned(app.status, std::strerror(errno), app::StatusKind::Critical);
      app.files->after_save.reset();
      return;
    }
    const auto slash = item.path.rfind('/');
    std::string name = slash == std::string::npos ? item.path : item.path.substr(slash + 1);
    if (name.empty()) name = "document.vxtl";
    transfer->local = std::filesystem::path(folder) / name;
    // The document is written to the local copy by the usual save; what it wrote is what goes up.
    app.files->dialog = request;
    app::confirm_file_dialog(app, transfer->local);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(transfer->local, ec)) return;
    const app::RemoteOrigin origin{item.favourite.id, item.path};
    app.files->remote_origins[app.document_key] = origin;
    transfer->save = app::RemoteUpload{origin, transfer->local, app.document_key, app.saved_revision, std::move(then)};
  }
  run_remote_transfer(app, frame, std::move(transfer));
}

// A save of a document whose file is on a server wrote its local copy; this copies it up again.
void start_remote_save(app::AppState& app, FrameState& frame) {
  if (frame.remote_transfer || !app.files->remote_upload) return;
  const app::RemoteUpload upload = *std::exchange(app.files->remote_upload, std::nullopt);
  const auto place = frame.remote_places ? frame.remote_places->by_id.find(upload.origin.favourite)
                                         : decltype(RemotePlaces::by_id)::iterator{};
  if (!frame.remote_places || place == frame.remote_places->by_id.end()) {
    app::set_status_owned(app.status,
                          fmt::format("{} : {}", upload.origin.path,
                                      i18n::ui("serveur inconnu, seule la copie locale est enregistree",
                                               "unknown server, only the local copy is saved")),
                          app::StatusKind::Critical);
    app::remote_upload_done(app, upload, false);
    return;
  }
  auto transfer = std::make_shared<RemoteTransfer>();
  transfer->item = file_dialog::picked::RemotePath{place->second, upload.origin.path};
  transfer->upload = true;
  transfer->local = upload.local;
  transfer->save = upload;
  app::set_status_owned(app.status,
                        fmt::format("{} : {}", i18n::ui("Envoi sur le serveur", "Sending to the server"),
                                    remote_item_text(transfer->item)),
                        app::StatusKind::Info);
  run_remote_transfer(app, frame, std::move(transfer));
}

// The end of a network copy: the downloaded document opens, or the status line tells what happened.
void finish_remote_transfer(app::AppState& app, FrameState& frame) {
  if (!frame.remote_transfer) return;
  RemoteTransfer& t = *frame.remote_transfer;
  {
    std::lock_guard lock(t.mutex);
    if (!t.done) return;
  }
  auto transfer = std::move(frame.remote_transfer);
  if (t.error) {
    std::string text = fmt::format("{} : {}", remote_item_text(t.item), *t.error);
    if (t.upload)
      text += fmt::format(" - {} : {}", i18n::ui("copie locale gardee", "local copy kept"), app::path_to_text(t.local));
    app::set_status_owned(app.status, std::move(text), app::StatusKind::Critical);
    // The server does not hold the save: the document is not saved.
    if (t.upload) app::remote_upload_done(app, t.save, false);
    return;
  }
  if (!t.upload) {
    app.files->arriving_remote.emplace_back(t.local, app::RemoteOrigin{t.item.favourite.id, t.item.path});
    app.files->dialog = t.request;
    app::confirm_file_dialog(app, t.local);
    return;
  }
  app::set_status_owned(app.status,
                        fmt::format("{} : {}", i18n::ui("Enregistre sur le serveur", "Saved to the server"),
                                    remote_item_text(t.item)),
                        app::StatusKind::Ok);
  app::remote_upload_done(app, t.save, true);
}

// Step 19: the application's pending file choice in the file dialog. A picked local path carries out
// the request's action; Cancel, Escape or the close button drop it and what waited for a save.
void file_dialog(app::AppState& app, FrameState& frame, pennox::Context& ctx) {
  finish_remote_transfer(app, frame);
  start_remote_save(app, frame);
  auto& pending = app.files->dialog;
  if (!pending) {
    frame.file_dialog.reset();
    return;
  }
  if (!frame.file_dialog || frame.file_dialog->request != *pending) {
    auto open = std::make_shared<OpenFileDialog>();
    open->request = *pending;
    auto& d = open->dialog;
    d = file_dialog::new_file_dialog(pending->folder ? file_dialog::FileDialogMode::ChooseFolder
                                     : pending->save ? file_dialog::FileDialogMode::SaveAs
                                                     : file_dialog::FileDialogMode::Open);
    d.title = pending->title;
    for (const app::FileFilter& f : pending->filters) d.filters.push_back({f.name, f.patterns});
    d.default_name = pending->proposed_name;
    d.id = pending->id;
    d.allow_remote = false;
    // The folder this dialog was last finished in comes before the shown document's folder.
    const bool remembered = file_dialog::remembered_place(file_dialog::load_store(), d.id, d.allow_remote).has_value();
    d.initial_folder = app::dialog_start_folder(app, *pending, remembered);
    // The study exports leave the places pane's Network section out.
    d.remote_enabled = pending->purpose != app::DialogPurpose::StudyExport;
    frame.file_dialog = std::move(open);
  }
  const file_dialog::FileDialogResponse response = file_dialog_view::show_file_dialog(frame.file_dialog->dialog, ctx);
  if (const auto* picked = std::get_if<file_dialog::response::Picked>(&response)) {
    frame.file_dialog.reset();
    const auto* local = picked->items.empty() ? nullptr : std::get_if<file_dialog::picked::LocalPath>(&picked->items.front());
    const auto* remote = picked->items.empty() ? nullptr : std::get_if<file_dialog::picked::RemotePath>(&picked->items.front());
    if (remote)
      start_remote_transfer(app, frame, *remote);
    else if (!local)
      pending.reset();
    // The drawing, render and simulation workspaces answer their own purposes.
    else if (!app::confirm_drawing_dialog(app, std::filesystem::path(local->path)) &&
             !app::confirm_render_dialog(app, std::filesystem::path(local->path)) &&
             !app::confirm_simulation_dialog(app, std::filesystem::path(local->path)) &&
             !app::confirm_export_dialog(app, std::filesystem::path(local->path)))
      app::confirm_file_dialog(app, std::filesystem::path(local->path));
  } else if (std::holds_alternative<file_dialog::response::Cancelled>(response)) {
    frame.file_dialog.reset();
    if (pending->purpose == app::DialogPurpose::SaveAs) app.files->after_save.reset();
    pending.reset();
  }
}

// The palette and languages buttons at the command bar's right end, with their menus.
void settings_buttons(app::AppState& app, Ui& bar) {
  // Right to left: the theme, the language, the external control's indicator, then the interface toggles.
  Ui right = bar.child(bar.available_rect(), pennox::Layout::rtl());
  auto& kept = bar.ctx().memory().get<app::SettingsEntriesMemory>(pennox::hash_id<"vextrel-settings-entries">(0));
  const app::MenuRow& theme_entry = app::kept_theme_menu_entry(app, kept);
  const pennox::Response palette = widgets::icon_button(right, "palette", false);
  widgets::register_widget(right, "button", "palette", palette);
  kit::tooltip(right, palette, theme_entry.text);
  widgets::menu_below(right, palette, menu_id(Menu::Theme),
                      kit::THEME_MENU_WIDTH, [&](Ui& menu) {
                        std::vector<kit::CheckRow> rows;
                        for (const app::MenuRow& r : app::theme_menu_rows(app)) rows.push_back({r.icon, r.text, r.checked});
                        if (const auto chosen = kit::check_menu(menu, rows)) app::choose_theme_row(app, *chosen);
                        widgets::separator_line(menu);
                        if (const auto scale = kit::size_buttons(menu, app.ribbon_scale))
                          (void)app::set_ribbon_scale(app, *scale);
                      });
  const app::MenuRow& language_entry = app::kept_language_menu_entry(kept);
  const pennox::Response languages = widgets::icon_button(right, "languages", false);
  widgets::register_widget(right, "button", "languages", languages);
  kit::tooltip(right, languages, language_entry.text);
  widgets::menu_below(right, languages, menu_id(Menu::Language),
                      kit::LANGUAGE_MENU_WIDTH, [&](Ui& menu) {
                        std::vector<kit::CheckRow> rows;
                        for (const app::MenuRow& r : app::language_menu_rows()) rows.push_back({r.icon, r.text, r.checked});
                        if (const auto chosen = kit::check_menu(menu, rows)) app::choose_language_row(app, *chosen);
                      });
  const app::ControlButton& control = app::kept_external_control_button(app, kept);
  const pennox::Response indicator = widgets::icon_button(right, control.icon, control.highlighted);
  widgets::register_widget(right, "button", "external-control", indicator, control.highlighted);
  kit::tooltip(right, indicator, control.tooltip);
  if (indicator.clicked) app::toggle_external_control(app);
  chrome::interface_toggles(right, app);
  bar.take(right);
}

std::uint8_t item_kind(const doc::DocumentItem& item) { return static_cast<std::uint8_t>(item.index()); }

// Step 21, the document tabs: each open document's group in tab order, then "+".
app::TabsResult document_tabs(app::AppState& app, Ui& band) {
  app::TabsResult result;
  // Tabs wider than the window scroll sideways under the wheel, so that the last ones and "+" stay in reach.
  widgets::horizontal_scroll_area(band, "document-tabs-scroll", band.available_size().x, false, [&](Ui& row) {
    row.set_spacing({2.0f, row.spacing().y});
    auto& parked = *app.background_documents;
    const std::size_t current = std::min(app.tab_slot, parked.size());
    const theme::Palette& p = theme::active_palette();
    for (std::size_t group = 0; group <= parked.size(); ++group) {
      if (group > 0) {
        row.add_space(4.0f);
        const pennox::Rect line = row.allocate({1.0f, row.available_size().y});
        row.paint(pennox::Shape::filled({line.x0, line.y0 + 6.0f, line.x1, line.y1 - 6.0f}, p.separator()));
        row.add_space(4.0f);
      }
      if (group == current) {
        const auto tabs = app::document_tab_records(app);
        for (std::size_t t = 0; t < tabs.size(); ++t) {
          const auto click = kit::document_tab(row, tabs[t].label, tabs[t].hover, item_kind(tabs[t].item),
                                               tabs[t].active, tabs[t].closable, tabs[t].marker);
          if (click.close_clicked) result.close_current = t;
          else if (click.clicked && !tabs[t].active) result.activate = tabs[t].item;
        }
        continue;
      }
      const std::size_t d = group < current ? group : group - 1;
      const app::OpenDocument& other = parked[d];
      const auto tabs = app::open_document_tabs(other, app::document_modified(other));
      for (std::size_t t = 0; t < tabs.size(); ++t) {
        const auto click = kit::document_tab(row, tabs[t].label, tabs[t].hover, item_kind(tabs[t].item), false,
                                             true, tabs[t].marker);
        if (click.close_clicked) result.close_other = app::TabClose{d, t};
        else if (click.clicked) result.switch_to = app::TabSwitch{d, tabs[t].item};
      }
    }
    const pennox::Response plus = kit::new_tab_button(row);
    widgets::register_widget(row, "button", "+", plus);
    widgets::menu_below(row, plus, menu_id(Menu::NewItem), 220.0f, [&](Ui& menu) {
      if (widgets::menu_item(menu, "shapes", i18n::ui("Nouvelle piece", "New part")).clicked) result.new_part = true;
      if (widgets::menu_item(menu, "group", i18n::ui("Nouvel assemblage", "New assembly")).clicked)
        result.new_assembly = true;
      if (widgets::menu_item(menu, "file-text", i18n::ui("Nouvelle mise en plan", "New drawing")).clicked)
        result.new_drawing = true;
      // The document's items without a tab, parts first, then assemblies and drawings.
      const auto untabbed = app::items_without_tab(app);
      if (!untabbed.empty()) widgets::separator_line(menu);
      for (const doc::DocumentItem& item : untabbed) {
        static constexpr const char* icons[] = {"shapes", "group", "file-text"};
        if (widgets::menu_item(menu, icons[item_kind(item)], app::item_display_name(app, item)).clicked)
          result.activate = item;
      }
    });
  });
  return result;
}

// The document's workspace tabs, the current one marked; the tab chosen.
std::optional<app::WorkspaceTab> band_workspace_tabs(const app::AppState& app, Ui& row) {
  const app::WorkspaceList list = app::workspace_list(app);
  const app::WorkspaceTab current = app::current_workspace_tab(app);
  std::array<std::string_view, app::WorkspaceList::kMost> labels;
  std::size_t current_index = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    labels[i] = list[i].second;
    if (list[i].first == current) current_index = i;
  }
  if (const auto chosen = kit::workspace_tabs(row, std::span(labels).first(list.size()), current_index))
    return list[*chosen].first;
  return std::nullopt;
}

// Step 21, the workspace band: the tabs, and the document's file name at the right end.
void workspace_band(app::AppState& app, Ui& row) {
  const auto chosen = band_workspace_tabs(app, row);
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const theme::Palette& p = theme::active_palette();
  right.add_space(8.0f);
  const pennox::FontId font = widgets::font(right, theme::PROPORTIONAL, 11.0f);
  if (app::document_unsaved(app)) right.label("*", font, p.text());
  const std::string file = app.document_path ? app.document_path->filename().string()
                                             : app::document_title(app) + ".vxtl";
  const pennox::Response name = right.label(file, font, p.text_muted());
  if (app.document_path) kit::tooltip(right, name, app.document_path->string());
  row.take(right);
  if (chosen) app::switch_workspace(app, *chosen);
}

// The ribbon panel: the ribbon of the mode and tab, drawn at the ribbon scale published for the frame;
// its commands run after it, in this pass (a repeated pass gets no new clicks).
void ribbon(app::AppState& app, Ui& root) {
  pennox::Context& ctx = root.ctx();
  chrome::publish_ribbon_scale(ctx, chrome::ribbon_scale_id(), app.ribbon_scale);
  const pennox::Margin margin{6, 6, 4, 2};
  pennox::PanelOptions setup;
  setup.name = "vextrel_ribbon";
  setup.edge = pennox::Edge::Top;
  setup.default_size = setup.min_size = setup.max_size =
      chrome::ribbon_height(app.ribbon_scale, app.ribbon_labels) + margin.top + margin.bottom;
  setup.margin = margin;
  setup.fill = theme::active_palette().panel();
  const app::RibbonContent& content = chrome::kept_ribbon_content(ctx, app);
  const auto order = app.ribbon_order.find(std::string(content.key));
  chrome::RibbonBarSettings settings{.labelled = app.ribbon_labels, .fit = app.ribbon_fit,
                                     .stacking = app.ribbon_stacking};
  if (order != app.ribbon_order.end()) settings.order = order->second;
  chrome::RibbonBarAnswer bar;
  pennox::show_panel(root, setup, [&](Ui& panel) { bar = chrome::ribbon_bar(panel, content, settings); });
  chrome::withdraw_ribbon_scale(ctx);
  app::RibbonAnswers answers{.scale = bar.scale, .order = std::move(bar.order), .reset = bar.reset_order};
  app::apply_ribbon_answers(app, content.key, answers);
  for (const app::AppCommand& command : bar.commands) (void)app::run_app_command(app, command);
}

// Between the end of the status line's text and the first readout.
constexpr float kStatusGap = 12.0f;

void status_bar(app::AppState& app, const FrameState& frame, pennox::Context& ctx, Ui& root) {
  static const std::string kernel = kernel::model::kernel_label();
  widgets::status_bar(root, [&](Ui& bar) {
    bar.set_spacing({4.0f, bar.spacing().y});
    // The readouts at the right end first: the line on the left gets the room they leave, so that a long
    // hint ends before the units rather than running under them.
    const pennox::Rect whole = bar.available_rect();
    Ui right = bar.child(whole, pennox::Layout::rtl());
    std::optional<std::string> rate;
    if (app.show_frame_rate) rate = app::frame_rate_text(frame.upkeep.frame_times);
    kit::status_readouts(right, app.settings.scale, rate, kernel);
    pennox::Rect room = whole;
    room.x1 = std::max(whole.x0, right.min_rect().x0 - kStatusGap);
    Ui row = bar.child(room, bar.layout());
    row.set_spacing(bar.spacing());
    // The editors show their own line, and so does the assembly workspace once no message of the
    // application's is on show (a warning or a failure is never hidden behind the hint).
    if (app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
        app.edit_mode == app::EditMode::Sketch3d ||
        (app.edit_mode == app::EditMode::Assembly && !app.simulation_workspace && !app.render_workspace &&
         !app.status.current)) {
      chrome::editor_status_text(app, row);
    } else if (const auto prompt = app.edit_mode == app::EditMode::Drawing ? app::drawing_status_prompt(app) : std::nullopt) {
      const pennox::FontId font = row.style().font("Body");
      const pennox::Response shown = row.label(widgets::fitted_text(row, font, *prompt, row.available_size().x), font,
                                               theme::active_palette().text_secondary());
      widgets::register_widget(row, "prompt", *prompt, shown);
    } else {
      // The message in its kind's colour for its three seconds, then gone (the frame that drops it is asked
      // for by the message itself).
      std::optional<widgets::StatusMessage> shown;
      if (const auto& m = app.status.current)
        shown = widgets::StatusMessage{m->text, static_cast<widgets::StatusKind>(m->kind), m->shown_at};
      widgets::show_status_message(shown, row);
      if (!shown) app.status.current.reset();
    }
    bar.take(row);
    bar.take(right);
  });
  (void)ctx;
}

// A pane's content, a slot until its workspace fills it: its name in the registry.
void pane_slot(Ui& pane, app::PaneContent content) {
  pennox::Response slot;
  slot.rect = pane.max_rect();
  widgets::register_widget(pane, "slot", app::pane_name(content), slot);
}

// The part workspace's central panel: the view, the overlays over it and the feature window beside it.
void show_part_view(app::AppState& app, Ui& view) {
  app::poll_display_refiner(app);
  // The cube takes the pointer over it before the view does; it is painted over the view's image.
  const pennox::Rect room = view.available_rect();
  const chrome::CubeHover cube = chrome::part_view_cube(app, view, room);
  const interaction::BeforeViewClick before = interaction::before_view_click(app);
  app::in_place_display(app);
  const render::SelectionSet picked_before = app.viewport.selection;
  // While the browser's colour window is open, and one frame after it closed, the view shows the colour
  // unlit and a click meant for the window selects nothing.
  const bool selection_hidden = app.browser->coloring || app.browser->coloring_before;
  app.browser->coloring_before = app.browser->coloring;
  // A selection just made in the tree stands through the hold: a click reaching the view meanwhile
  // neither replaces nor clears it.
  const bool tree_hold = app.browser->tree_selection_hold;
  std::vector<std::uint32_t> highlight_before;
  if (selection_hidden) {
    app.viewport.selection = {};
    highlight_before = std::exchange(app.viewport.highlighted_faces, {});
  } else if (!app.viewport.face_highlight.empty()) {
    // The faces of the feature or body chosen in the tree are lit over the view's own highlight while
    // it is drawn.
    highlight_before = app.viewport.highlighted_faces;
    for (const std::uint32_t f : app.viewport.face_highlight)
      if (std::ranges::find(app.viewport.highlighted_faces, f) == app.viewport.highlighted_faces.end())
        app.viewport.highlighted_faces.push_back(f);
  }
  const bool lit = !selection_hidden && !app.viewport.face_highlight.empty();
  const auto shown = kit::show_viewport(app.viewport, view, pennox::hash_id<"vextrel-view-3d">(view.id()),
                                        {.multi_select = app::touch_multi_select()});
  if (lit) app.viewport.highlighted_faces = std::move(highlight_before);
  if (selection_hidden) {
    app.viewport.selection = picked_before;
    app.viewport.highlighted_faces = std::move(highlight_before);
  } else if (tree_hold) {
    app.viewport.selection = picked_before;
  }
  const bool view_click = shown && shown->response.clicked && !shown->dragged && !tree_hold;
  if (shown) widgets::register_widget(view, "view", "part-view", shown->response);
  // Under the handles and the measures: the planes, axes and points of the part.
  if (shown) dialogs::paint_construction_overlay(app, view, shown->rect);
  if (shown)
    interaction::after_part_view(app, view, before, shown->rect, view_click,
                                 [&] { return dialogs::dialog_view_click(app, shown->rect); });
  app::in_place_pick(app, picked_before);
  if (shown) dialogs::paint_profile_choice_overlay(app, view, shown->rect);
  if (shown) dialogs::paint_face_tints(app, view, shown->rect);
  if (shown) dialogs::paint_cut_preview(app, view, shown->rect);
  if (shown) dialogs::stitch_edges_overlay(app, view, shown->rect);
  if (shown) sketch::draw_sketch_overlays(app, view, shown->rect);
  chrome::part_view_overlay(app, view, room, cube);
  // After the View band, whose place the measure window ends above: a floating window opened later in a
  // frame stands over it.
  if (shown && app.commands.measure_mode && app.edit_mode == app::EditMode::Part)
    interaction::measure_tool_window(app, view.ctx(), shown->rect);
  assembly::in_place_bar(app, view, room);
  // The view's picks reach the open dialog before it draws them.
  app::feed_selection_changes(app);
  if (!app.touch_layouts) browser::feature_window(app, view.ctx(), room);
  // The touch layouts edit in the side panel: the desktop's window, no longer drawn, leaves no room to frame
  // the model in (its view was the wide desktop one, which put the model under the side panel).
  else app.dialog->window_shown.reset();
  // A view that moved is refined once it stands still: one frame after it has; the refined scenes wake
  // the window as they come.
  if (const auto next = app::refine_view_tick(*app.display_refiner, app.viewport, view.ctx().now()))
    view.ctx().repaint().request_after(*next);
}

// The history bar under the workspace, a bottom panel of its own declared before the workspace body so
// that the side panes end above it: the desktop form, or the touch form of the tablets.
void timeline_panel(app::AppState& app, Ui& root, bool large) {
  if (!app::active_part_record(app)) return;
  pennox::PanelOptions setup;
  setup.name = "vextrel_timeline_panel";
  setup.edge = pennox::Edge::Bottom;
  // The panel's inner edge line takes one point above the bar.
  setup.default_size = setup.min_size = setup.max_size =
      (large ? chrome::kTimelineLargeHeight : chrome::kTimelineHeight) + 1.0f;
  setup.fill = large ? theme::active_palette().panel() : theme::active_palette().bar();
  pennox::show_panel(root, setup, [&](Ui& panel) { chrome::timeline_bar(app, panel, large); });
}

// Steps 30 and 31: the left pane, the right pane, then the central view of the current workspace, which
// takes what is left. The part view is the active part's 3D view; the other workspaces' views are slots
// of their own until theirs land.
void workspace_body(app::AppState& app, Ui& root) {
  const app::WorkspaceBody body = app::workspace_body(app);
  // Whichever view is drawn first: the renders' graphics card is ready by the time they are asked for.
  app::start_gpu_warmup();
  // A small window narrows the panes so that the view keeps half its width.
  const float width = root.available_rect().width();
  const auto left_pane = [&](Ui& pane) {
    pane_slot(pane, body.left);
    if (body.left == app::PaneContent::Browser) browser::browser_pane_content(app, pane);
    if (body.left == app::PaneContent::DrawingSheets) drawing::drawing_sheets_pane(app, pane);
    if (body.left == app::PaneContent::AssemblyPanel) assembly::assembly_panel(app, pane);
  };
  float left_width = 0.0f;
  if (app.browser_visible)
    left_width =
        widgets::pane(root, app::kLeftPaneWidth, left_pane, app::left_pane_limit(width, app.right_pane_visible))
            .rect.width();
  const bool feature_panel = body.view == app::ViewContent::Part && menus::tablet_feature_panel(app, root);
  if (app.right_pane_visible && !feature_panel)
    widgets::inspector(root, body.right_width, [&](Ui& pane) {
      pane_slot(pane, body.right);
      if (body.right == app::PaneContent::DrawingTools) drawing::drawing_side_panel(app, pane);
      if (body.right == app::PaneContent::FormTools) form::form_side_panel(*app.form, pane);
      if (body.right == app::PaneContent::SketchInspector) sketch::sketch_constraints_panel(*app.sketch_editor, pane);
      if (body.right == app::PaneContent::Sketch3dTools) sketch3d::sketch3d_side_panel(app, pane);
      if (body.right == app::PaneContent::RenderPanel) render_ui::show_appearance_panel(app, pane);
      if (body.right == app::PaneContent::SimulationStudy) simulation::study_panel(app, pane);
      if (body.right == app::PaneContent::AssemblyInspector) assembly::assembly_inspector(app, pane);
      if (body.right == app::PaneContent::Analysis) interaction::analysis_panel(app, pane);
    }, app::right_pane_limit(width, left_width));
  menus::touch_bar(app, root.ctx(), root.available_rect());
  if (body.view != app::ViewContent::Simulation) app::leave_simulation_view(app);
  if (body.view == app::ViewContent::Part) {
    app::before_part_view(app);
    app::follow_selected_feature(app);  // the dialog of the feature the tree or a tool selected
  }
  if (body.view == app::ViewContent::Sketch) {
    pennox::show_central(root, "vextrel-sketch-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) { sketch::sketch_workspace_ui(app, view); });
    // The sections the view asked for, then the finish bar's choice, once the view has run.
    app::sketch_frame_requests(app);
    return;
  }
  if (body.view == app::ViewContent::Sketch3d) {
    pennox::show_central(root, "vextrel-sketch3d-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) { sketch3d::sketch3d_workspace(app, view); });
    app::sketch3d_frame_requests(app);
    return;
  }
  if (body.view == app::ViewContent::Form) {
    pennox::show_central(root, "vextrel-workspace-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) {
                           form::form_workspace(app, view);
                           // The part's sketches and construction geometry over the cage, through its camera.
                           if (const auto& r = app.form->viewport_rect; r && (*r)[2] - (*r)[0] >= render::kMinViewSize &&
                                                                          (*r)[3] - (*r)[1] >= render::kMinViewSize) {
                             const pennox::Rect rect{(*r)[0], (*r)[1], (*r)[2], (*r)[3]};
                             const render::OrbitCamera& camera = app.form->viewport.camera;
                             dialogs::paint_construction_geometry(app, view, rect, camera);
                             sketch::draw_sketch_overlays(app, view, rect, camera);
                           }
                         });
    return;
  }
  if (body.view == app::ViewContent::Render) {
    pennox::show_central(root, "vextrel-render-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) { render_ui::show_render_view(app, view); });
    return;
  }
  if (body.view == app::ViewContent::Simulation) {
    pennox::show_central(root, "vextrel-workspace-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) { simulation::simulation_view(app, view); });
    return;
  }
  if (body.view == app::ViewContent::Assembly) {
    pennox::show_central(root, "vextrel-assembly-view", {}, theme::active_palette().panel(),
                         [&app](Ui& view) { assembly::assembly_view(app, view); });
    return;
  }
  if (body.view != app::ViewContent::Part) {
    pennox::show_central(root, "vextrel-workspace-view", {}, theme::active_palette().panel(), [&](Ui& view) {
      pennox::ShapeList backdrop;
      theme::paint_theme_backdrop(theme::PALETTE_INDEX, backdrop, view.max_rect());
      for (pennox::Shape& s : backdrop.shapes) view.paint(std::move(s));
      pennox::Response slot;
      slot.rect = view.max_rect();
      widgets::register_widget(view, "slot", app::view_name(body.view), slot);
      if (body.view == app::ViewContent::Drawing) drawing::drawing_workspace_view(app, view);
    });
    return;
  }
  pennox::show_central(root, "vextrel-view", {}, theme::active_palette().panel(),
                       [&app](Ui& view) { show_part_view(app, view); });
}

}  // namespace

std::vector<pennox::Chord> frame_chords() {
  using namespace app::keys;
  std::vector<pennox::Chord> chords = theme::zoom_chords();
  for (const pennox::Chord c : {pennox::Chord{kS, kCtrl}, pennox::Chord{kS, kCtrl | kShift}, pennox::Chord{kO, kCtrl},
                                pennox::Chord{kN, kCtrl}, pennox::Chord{kZ, kCtrl}, pennox::Chord{kZ, kCtrl | kShift},
                                pennox::Chord{kY, kCtrl}, pennox::Chord{kG, kCtrl}})
    chords.push_back(c);
  return chords;
}

void raw_input_hook(pennox::InputQueue& input, std::span<const TouchEvent> touches, double seconds) {
  if (!touches.empty()) {
    pennox::note_touch_seen();
    // The render layer's picks (sketch curves in a dialog, edges, the assembly view) widen from now on too.
    render::TOUCH_INPUT_SEEN.store(true, std::memory_order_relaxed);
  }
  std::vector<pennox::TouchSample> samples;
  for (const TouchEvent& t : touches) {
    samples.push_back({t.id, t.phase, t.x, t.y});
    if (const auto fingers = pennox::track_touch(t.id, t.phase, t.x, t.y, t.seconds))
      if (const auto chord = app::tap_shortcut(*fingers)) input.inject_key(chord->key, chord->mods);
  }
  pennox::track_frame_gesture(samples);
  pennox::track_frame_long_press(samples, seconds);
  pennox::feed_injected_keys(input);
}

void draw_frame_ui(app::AppState& app, FrameState& frame, WindowHost& host, Ui& root) {
  pennox::Context& ctx = root.ctx();
  ++frame.frames;
  const auto now = app::FrameClock::now();
  settings_follow_up(app, ctx);                                               // 1
  i18n::MODEL_ENGLISH.store(i18n::UI_ENGLISH.load());                         // 2
  (void)app::note_frame_time(frame.upkeep, app.show_frame_rate, now);          // 5
  app::poll_rebuild(app);                                                      // 6
  app::judge_pending_feature(app);
  app::log_frame_changes(app, frame.log);                                      // 8
  app::session_upkeep(app);                                                    // 9
  app::derived_display_state(app);                                             // 10
  app::tree_selection_upkeep(app, frame.frames);
  // The hold's passes run at once, so that it has ended before the user's next input.
  if (app.browser->tree_selection_hold) ctx.repaint().request_now();
  app::refresh_realistic_scene(app);
  // A Realistic view goes on refining its still image without input.
  if (render_gl::realistic_refining() &&
      (app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport).display_mode ==
          render::DisplayMode::Realistic)
    ctx.repaint().request_repaint(0ms);
  if (app::space_mouse_step(app, std::chrono::steady_clock::now())) ctx.repaint().request_now();
  app::assembly_upkeep(app, frame.upkeep, now);                                // 12
  // Outside the Assembly mode the step only ends what still runs there.
  if (app::step_assembly_motion(app, std::chrono::steady_clock::now())) ctx.repaint().request_repaint(16ms);
  app::poll_document_job(app);
  app::poll_simulation_jobs(app);
  app::write_pending_report(app);
  app::poll_drawing_projections(app);
  if (app::step_dialog_exports(app)) ctx.repaint().request_repaint(30ms);
  if (app::jobs_running(app)) ctx.repaint().request_repaint(30ms);
  if (host.close_requested() && !app::answer_close_request(app)) host.cancel_close();  // 14
  if (app::close_confirmed(app)) host.close();                                 // 15
  if (app::refresh_window_title(app, frame.title)) host.set_title(frame.title.text);  // 16
  // Escape belongs to an open menu or dialog first; hover texts keep off an open menu.
  // An open drop-down (the File menu, a ribbon tool's variants, a context menu) takes Escape first.
  (void)widgets::close_menus_on_escape(ctx);
  // The tablet's and phone's main menu drawer is a menu too: Escape shuts it before a shortcut sees it.
  if (app.menus->main_menu_open && ctx.frame_input().consume({app::keys::kEscape, 0}))
    app.menus->main_menu_open = false;
  const bool menu_open = any_menu_open(ctx);
  kit::set_menu_open(ctx, menu_open);
  const bool popup_open = menu_open || app::unsaved_prompt_pending(app) || app.files->dialog.has_value() ||
                          app.menus->help_sheet.has_value();
  run_shortcuts(app, ctx, popup_open);                                         // 17
  file_dialog(app, frame, ctx);                                                // 19
  unsaved_prompt(app, ctx);                                                    // 20
  menus::space_mouse_window(app, ctx);                                         // 25
  chrome::update_prompt(app, ctx);
  chrome::job_window(app, ctx);
  const auto screen = ctx.screen_size();                                       // 21
  const auto layout = app::follow_layout(app, frame.layout, screen.x, screen.y);
  const bool phone = layout && app::phone_layout(*layout);
  if (phone) {
    menus::phone_panels(app, root, *layout == app::LayoutMode::PhoneLandscape);
  } else if (layout) {
    menus::tablet_panels(app, root, *layout == app::LayoutMode::TabletPortrait);
    if (app.menus->timeline_visible && app.edit_mode != app::EditMode::Assembly &&
        app.edit_mode != app::EditMode::Drawing && !app.render_workspace && !app.simulation_workspace)
      timeline_panel(app, root, true);
  } else {
    widgets::command_bar(root, [&](Ui& bar) {
      chrome::command_bar(app, bar);
      settings_buttons(app, bar);
    });
    app::sync_item_tabs(app);
    app::TabsResult tabs;
    widgets::band(root, "document-tabs", [&](Ui& row) { tabs = document_tabs(app, row); });
    app::apply_tabs_result(app, tabs);
    widgets::band(root, "workspaces", [&](Ui& row) { workspace_band(app, row); });
    ribbon(app, root);
  }
  status_bar(app, frame, ctx, root);                                           // 26
  // A phone has no room for the desktop's log: cut at the right edge, its clear icon lay over the path.
  if (!phone) chrome::operation_log_panel(app, root);                          // 27
  // Under every workspace but the assembly's, which has no history of its own; the side panes declared
  // after it scroll and end above it.
  if (!layout && app.menus->timeline_visible && app.edit_mode != app::EditMode::Assembly)
    timeline_panel(app, root, false);                                          // 28
  app.menus->view_band_drawn = false;
  workspace_body(app, root);                                                   // 30, 31
  // A frame that drew no View band leaves none for the next one's framing to keep clear of.
  if (!app.menus->view_band_drawn) app.menus->view_band_shown.reset();
  // What the panes and bars left: floating windows open there, clear of the tabs and the ribbon.
  widgets::set_dialog_room(ctx, root.max_rect());
  render_ui::render_windows(app, ctx);
  assembly::export_window(app, ctx);
  if (phone) menus::phone_overlays(app, ctx, *layout == app::LayoutMode::PhoneLandscape);
  else app.menus->pill_shown.reset();
  if (!phone && layout) {
    menus::tablet_overlays(app, ctx);
    menus::tablet_browser_tab_area(app, ctx);
  }
  menus::help_sheet_step(app, ctx);  // after every button that may ask for a sheet
  chrome::follow_operation_log(app, ctx);
  // A click acts inside the frame that saw it, after the steps that show its outcome (the title, the
  // tabs): one more frame shows it.
  if (std::ranges::any_of(ctx.widgets(), [](const pennox::WidgetInfo& w) { return w.clicked; }) ||
      app.files->remote_upload)
    ctx.repaint().request_now();
}

}  // namespace vx::gui
