#include "app/documents/saving.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/assembly_scene/scene_update.hpp"
#include "app/document/document_files.hpp"
#include "app/document/titles.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/state/open_document.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/view/view_commands.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"
#include "persist/embedded_files.hpp"
#include "raytrace/png_writer.hpp"
#include "render/offscreen.hpp"

namespace vx::app {
namespace {

std::string joined(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (const auto* list : {&a, &b})
    for (const std::string& s : *list) out += (out.empty() ? "" : ", ") + s;
  return out;
}

bool failed(AppState& app, const std::filesystem::path& path, const std::string& error) {
  app.files->after_save.reset();
  set_status_owned(app.status, fmt::format("{} : {}", path_to_text(path), error), StatusKind::Critical);
  return false;
}

// The file's name and the failure in the interface's language, as every other refusal of a save reads; a
// NUL or another control character in the name is shown as "?", which would cut the line.
bool write_failed(AppState& app, const std::filesystem::path& path, std::error_code error) {
  app.files->after_save.reset();
  set_status_owned(app.status,
                   fmt::format("{} : {}", persist::control_characters_replaced(path_to_text(path), '?'),
                               posix::write_failure_words(error).ui()),
                   StatusKind::Critical);
  return false;
}

}  // namespace

namespace {

// The saved view's isometric picture, 256 x 256, without highlights: the assembly view in the Assembly
// workspace when it shows a scene, else the part view, else the assembly view. None without a renderer
// or a scene, or when the capture fails.
std::optional<std::string> preview_image(AppState& app) {
  if (!app.offscreen) return std::nullopt;
  render::Viewport* view = nullptr;
  if (app.edit_mode == EditMode::Assembly && app.assembly_viewport.mesh) view = &app.assembly_viewport;
  else if (app.viewport.mesh) view = &app.viewport;
  else if (app.assembly_viewport.mesh) view = &app.assembly_viewport;
  if (!view) return std::nullopt;
  constexpr std::uint32_t kSide = 256;
  const render::Camera camera = view->camera;
  render::SelectionSet selection = std::move(view->selection);
  std::vector<std::uint32_t> marked = std::move(view->marked_faces);
  view->selection = {};
  view->marked_faces.clear();
  apply_view_command(*view, view_command::Home{});
  const std::uint32_t frames = view->display_mode == render::DisplayMode::Realistic ? 8 : 1;
  auto pixels = render::render_instances_to_image(*app.offscreen, *view, view->camera, kSide, kSide, frames,
                                                  app.view_colours);
  view->camera = camera;
  view->selection = std::move(selection);
  view->marked_faces = std::move(marked);
  if (!pixels || pixels->size() != static_cast<std::size_t>(kSide) * kSide * 4) return std::nullopt;
  auto png = raytrace::write_png(kSide, kSide, *pixels);
  if (!png) return std::nullopt;
  return std::string(png->begin(), png->end());
}

}  // namespace

std::optional<std::string> path_control_character_error(const std::filesystem::path& path) {
  std::string text = persist::path_text(path);
  std::erase(text, '\0');
  const auto control = persist::first_control_character(text);
  if (!control) return std::nullopt;
  // Named by its code, the path written without it: a line break would cut the message.
  const bool line_break = *control == U'\n' || *control == U'\r' || *control == 0x85;
  const std::string code = fmt::format("U+{:04X}", static_cast<std::uint32_t>(*control));
  const std::string what =
      line_break ? fmt::format(fmt::runtime(i18n::ui("caractere de controle ({}, saut de ligne) dans le chemin",
                                                     "a control character ({}, a line break) in the path")),
                               code)
                 : fmt::format(fmt::runtime(i18n::ui("caractere de controle ({}) dans le chemin",
                                                     "a control character ({}) in the path")),
                               code);
  return fmt::format("{} : {}", persist::control_characters_replaced(path_to_text(path), '?'), what);
}

bool save_document(AppState& app) {
  if (app.document_path) return save_document_to(app, *app.document_path);
  save_document_as(app);
  return false;
}

void save_document_as(AppState& app) {
  app.files->dialog = FileDialog{true,
                                 std::string(i18n::ui("Enregistrer sous", "Save as")),
                                 {make_file_filter("Vextrel (.vxtl)", {"vxtl"})},
                                 fmt::format("{}.vxtl", document_title(app)),
                                 "vextrel-document",
                                 DialogPurpose::SaveAs,
                                 0};
}

bool save_document_to(AppState& app, const std::filesystem::path& chosen) {
  end_assembly_animations(app);
  // An empty path, or one ending in a separator, would save as ".vxtl" in the working or named folder.
  if (!chosen.has_filename()) {
    app.files->after_save.reset();
    std::string text =
        chosen.empty() ? std::string(i18n::ui("enregistrement impossible : chemin vide", "cannot save: empty path"))
                       : fmt::format("{} : {}", path_to_text(chosen),
                                     i18n::ui("aucun nom de fichier, c'est un dossier", "no file name, it is a folder"));
    set_status_owned(app.status, std::move(text), StatusKind::Critical);
    return false;
  }
  // "." and ".." name a folder, which the extension would turn into the hidden files "..vxtl" and
  // "...vxtl"; a line break or another control character would become part of a file name.
  if (const std::string name = persist::path_text(chosen.filename()); name == "." || name == "..") {
    app.files->after_save.reset();
    set_status_owned(app.status,
                     fmt::format("{} : {}", path_to_text(chosen),
                                 i18n::ui("aucun nom de fichier, c'est un dossier", "no file name, it is a folder")),
                     StatusKind::Critical);
    return false;
  }
  if (auto control = path_control_character_error(chosen)) {
    app.files->after_save.reset();
    set_status_owned(app.status, std::move(*control), StatusKind::Critical);
    return false;
  }
  // A name of blanks or of the extension alone would save as "   .vxtl" or ".vxtl.vxtl".
  if (const std::string name = persist::path_text(chosen.filename());
      std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }) ||
      name == ".vxtl") {
    app.files->after_save.reset();
    set_status_owned(app.status,
                     fmt::format("{} : {}", path_to_text(chosen),
                                 i18n::ui("aucun nom de fichier (des espaces ou l'extension seule)",
                                          "no file name (blanks or the extension alone)")),
                     StatusKind::Critical);
    return false;
  }
  // A device or a FIFO named as it is (/dev/null) is refused as such, not written beside itself with the
  // extension added. A folder of that name is left to the extension: "bracket" saves as bracket.vxtl.
  if (chosen.native().find('\0') != std::string::npos)
    return write_failed(app, chosen, posix::make_error_code(posix::FileError::NulByteInPath));
  std::error_code ec;
  if (const auto st = std::filesystem::status(chosen, ec);
      !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st) && !std::filesystem::is_directory(st))
    return write_failed(app, chosen, posix::make_error_code(posix::FileError::NotRegularFile));
  const std::filesystem::path path = with_document_extension(chosen);
  // A FIFO, a device or a folder at the path is refused before the document or the file changes.
  if (auto checked = posix::check_write_target(path); !checked) return write_failed(app, path, checked.error());
  // Save as elsewhere makes the chosen file the document's own: the server it came from is left.
  const bool own_file = app.document_path && same_document_path(*app.document_path, path);
  rename_root_after_file(app, path);
  // Straight into the file: the whole text of a long history would take several times its memory.
  auto saved =
      persist::save_document_to_file(*app.document, *app.journal, persist::kInteractiveSave, preview_image(app), path);
  if (!saved) {
    if (const auto* io = std::get_if<persist::persist_error::Io>(&saved.error()))
      return write_failed(app, path, io->code);
    return failed(app, path, persist::persist_error_text(saved.error()));
  }
  app.document_path = path;
  (void)persist::remove_stale_save_temporaries(path.parent_path());
  if (!own_file) app.files->remote_origins.erase(app.document_key);
  mark_document_saved(app);
  remember_recent_file(app, path);
  std::string text = fmt::format("{} : {} ({} {})", i18n::ui("Enregistre", "Saved"), path_to_text(path),
                                 saved->history_steps, i18n::ui("etape(s) d'historique", "history step(s)"));
  if (!saved->embedded.empty())
    text += fmt::format(", {} {}", saved->embedded.size(),
                        i18n::ui("fichier(s) importe(s) integre(s)", "imported file(s) embedded"));
  const bool not_embedded = !saved->unreadable.empty() || !saved->too_large.empty();
  if (not_embedded)
    text += fmt::format(" - {} : {}", i18n::ui("non integre(s)", "not embedded"),
                        joined(saved->unreadable, saved->too_large));
  // A path the document names but never imported is kept as it stands, never read into the file.
  for (const std::string& reference : saved->not_imported) text += " - " + persist::not_imported_warning(reference);
  const bool left_out = not_embedded || !saved->not_imported.empty();
  if (const RemoteOrigin* origin = remote_origin(app)) {
    // Only the local copy is written so far: the frame copies it up and says when the server has it; what
    // waited for the save (a close, the quit) waits for that.
    app.files->remote_upload = RemoteUpload{*origin, path, app.document_key, app.saved_revision,
                                            std::exchange(app.files->after_save, std::nullopt)};
    text = fmt::format("{} : {}", i18n::ui("Envoi sur le serveur", "Sending to the server"), origin->path);
    set_status_owned(app.status, std::move(text), StatusKind::Info);
  } else {
    set_status_owned(app.status, std::move(text), left_out ? StatusKind::Warn : StatusKind::Ok);
  }
  if (auto action = std::exchange(app.files->after_save, std::nullopt)) run_file_action(app, *action);
  return true;
}

void remote_upload_done(AppState& app, const RemoteUpload& upload, bool sent) {
  if (sent) {
    if (upload.then && app.document_key == upload.document) run_file_action(app, *upload.then);
    return;
  }
  // Marked unsaved only while it holds the save that did not reach the server: a later save decides alone.
  const auto unsaved = [&](std::optional<std::uint64_t>& saved) {
    if (saved == upload.revision) saved.reset();
  };
  if (app.document_key == upload.document) {
    unsaved(app.saved_revision);
    return;
  }
  for (OpenDocument& d : *app.background_documents)
    if (d.key == upload.document) unsaved(d.saved_revision);
}

}  // namespace vx::app
