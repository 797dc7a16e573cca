/*
 * Carries out the file commands: new, demonstration, open, import, insert, script export, close
 * and quit. request_file_action runs an action at once or leaves it in files->pending_action when
 * unsaved work is at stake, and run_file_action performs it. Choosing a file takes two steps: a
 * dialog function describes the dialog in files->dialog, then confirm_file_dialog takes it out and
 * acts on its purpose. Opening, importing and reading drawings go through the document job slot,
 * so their results arrive later through its poll.
 */
#include "app/documents/file_actions.hpp"

#include <fmt/format.h>

#include "app/documents/demo_assembly.hpp"
#include "app/document/root_item.hpp"
#include "app/document/titles.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/history_export.hpp"
#include "app/documents/links.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/documents/session_state.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/session/pending_saves.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"

namespace vx::app {
namespace {

// A sketch or form still open may hold changes that the document does not have yet, so
// request_file_action treats it as unsaved work.
bool editing_feature(const AppState& app) {
  return app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Form || app.edit_mode == EditMode::Sketch3d;
}

// Quitting may skip the prompt only when the session writer has put the current state of every
// modified document on disk: the copies still due are sent now and waited for a short while.
bool session_keeps_work(AppState& app) {
  // Without a live session there is no copy on disk to rely on, and the caller has to ask.
  if (!app.session->has_value() || (*app.session)->closed) return false;
  SessionStore& store = **app.session;
  write_session(app, store, true, false);
  (void)wait_for_pending_saves(std::chrono::seconds(2));
  // The answer comes from the store and not from the wait, whose result is dropped: a copy that is
  // still unconfirmed after two seconds makes this false.
  return session_copies_confirmed(store);
}

doc::FeatureId add_demo_feature(doc::Part& part, doc::FeatureKind kind) {
  doc::Feature feature;
  // Takes the id and advances the counter in one step, so two features of a part never share one.
  feature.id = doc::FeatureId{part.next_id++};
  // Named before `kind` is moved into the feature, since the default name is derived from it.
  feature.name = doc::unique_feature_name(part, doc::default_feature_name(kind));
  feature.kind = std::move(kind);
  part.features.push_back(std::move(feature));
  return part.features.back().id;
}

doc::ExtrudeFeature extrusion(doc::FeatureId sketch, doc::Extent extent, doc::BooleanOp op) {
  doc::ExtrudeFeature e;
  e.sketch = sketch;
  // Both demonstration extrusions are 10 deep, so the hole cut from the top face goes right
  // through the block.
  e.depth = 10.0;
  e.extent = extent;
  e.op = op;
  e.limit = doc::extrude_limit::Distance{};
  return e;
}

void run_demo_part(AppState& app) {
  park_if_in_use(app);
  doc::Document document = demo_document();
  add_demo_assembly(document);
  // Comes after the parking, since it puts the new document in the place of the current one.
  install_document(app, std::move(document), {}, std::nullopt);
  // The assembly is the document's root, yet the demonstration opens on its holed block.
  app.edit_mode = EditMode::Part;
  app.selected_feature.reset();
  app.rollback_marker = {};
  doc::clear_history(*app.journal);
  switch_part_state(app);
  // Set before the rebuild is requested, as for a new document, so that no cached feature of the
  // previous document is used.
  app.part_state->clear_feature_cache = true;
  request_rebuild(app);
  app.document_path.reset();
  // Comes last, after the changes above, so that the untouched demonstration does not count as
  // modified.
  mark_document_saved(app);
}

void show_already_open(AppState& app) {
  // Expects the document to be the current one already; open_document_path switches to a parked
  // one before calling this.
  if (const auto root = document_root_item(*app.document)) activate_document_item(app, *root);
  set_status_owned(app.status,
                   fmt::format(fmt::runtime(i18n::ui("Deja ouvert : {}", "Already open : {}")), document_title(app)),
                   StatusKind::Neutral);
}

void open_dialog(AppState& app, FileDialog dialog) { app.files->dialog = std::move(dialog); }

FileFilter all_files() { return {std::string(i18n::ui("Tous les fichiers", "All files")), {"*.*"}}; }

}  // namespace

doc::Document demo_document() {
  // Four features are added in turn: base sketch, block, hole sketch, hole. The order matters
  // beyond this function, since add_demo_assembly refers to faces of "F2" and "F4" by name.
  doc::Document document = doc::new_document();
  doc::Part& part = document.parts[document.active];
  doc::SketchFeature base;
  base.plane = doc::sketch_plane::Base{doc::BasePlane{}, 0.0};
  base.sketch = starter_sketch();
  const doc::FeatureId base_id = add_demo_feature(part, doc::feature_kind::Sketch{std::move(base)});
  const doc::FeatureId block = add_demo_feature(
      part, doc::feature_kind::Extrude{extrusion(base_id, doc::Extent::OneSide, doc::BooleanOp::Union)});
  doc::SketchFeature top;
  // Places the sketch on the block's end face, named from the block's id ("F2/end" for id 2), with
  // a point on that face at z 10, the height of the extrusion.
  top.plane = doc::sketch_plane::Face{doc::FaceRef{doc::feature_id_text(block) + "/end", {25.0, 20.0, 10.0}}};
  top.sketch = sketch::empty_sketch();
  const sketch::PointId centre = sketch::add_point(top.sketch, 25.0, 20.0);
  // With the centre fixed and the radius constrained to 4, the circle is fully determined for the
  // solver.
  top.sketch.points[centre.index].fixed = true;
  const sketch::CircleId circle = sketch::add_circle(top.sketch, centre, 4.0);
  top.sketch.constraints.push_back(sketch::kind::Radius{circle, 4.0});
  (void)sketch::solve_sketch(top.sketch, sketch::SolveOptions{200, 1e-8, 1e-12, 1e-7});
  const doc::FeatureId hole_sketch = add_demo_feature(part, doc::feature_kind::Sketch{std::move(top)});
  // The sketch lies on the top face, so the extrusion is reversed to run down into the block and
  // is subtracted from it.
  add_demo_feature(
      part, doc::feature_kind::Extrude{extrusion(hole_sketch, doc::Extent::Reversed, doc::BooleanOp::Difference)});
  return document;
}

void request_file_action(AppState& app, FileAction action) {
  // An action goes ahead without asking only if the document is unmodified and no sketch or form
  // is open.
  const bool clean = !document_modified(app) && !editing_feature(app);
  // A file opened (a recent one too) goes to a tab of its own: the modified document keeps its tab, so
  // there is nothing to ask about it.
  const bool keeps_tab = std::holds_alternative<file_action::New>(action) ||
                         std::holds_alternative<file_action::DemoPart>(action) ||
                         std::holds_alternative<file_action::Open>(action) ||
                         std::holds_alternative<file_action::OpenFile>(action);
  // The order of the test matters: the session is written, with its wait of up to two seconds,
  // only for Quit.
  const bool recovered = std::holds_alternative<file_action::Quit>(action) && session_keeps_work(app);
  if (clean || keeps_tab || recovered) {
    run_file_action(app, action);
    return;
  }
  app.files->pending_action = std::move(action);
}

void run_file_action(AppState& app, const FileAction& action) {
  if (std::holds_alternative<file_action::New>(action)) {
    // Chosen before the current document is parked, because the choice depends on whether that
    // document is in use.
    const std::string name = unique_document_part_name(app, document_in_use(app));
    park_if_in_use(app);
    install_document(app, new_named_document(name), {}, std::nullopt);
    switch_part_state(app);
    app.part_state->clear_feature_cache = true;
    request_rebuild(app);
    set_status(app.status, i18n::ui("Nouveau document", "New document"), StatusKind::Neutral);
  } else if (std::holds_alternative<file_action::DemoPart>(action)) {
    run_demo_part(app);
  } else if (std::holds_alternative<file_action::Open>(action)) {
    open_document_dialog(app);
  } else if (const auto* open = std::get_if<file_action::OpenFile>(&action)) {
    open_document_path(app, open->path);
  } else if (std::holds_alternative<file_action::Quit>(action)) {
    // Without confirmed session copies, quitting deals with the parked documents one at a time:
    // the first modified one is brought to the front and Quit becomes pending again. With two
    // modified among three, this happens once for each as Quit is run again, provided each is
    // saved or given up in between.
    if (!session_keeps_work(app)) {
      auto& parked = *app.background_documents;
      for (std::size_t i = 0; i < parked.size(); ++i) {
        if (!document_modified(parked[i])) continue;
        // Moved out and erased before the swap, so the record is not in the parked list and in
        // front at once; tab_slot receives its former index.
        OpenDocument record = std::move(parked[i]);
        parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));
        app.tab_slot = i;
        swap_in_document(app, std::move(record));
        app.files->pending_action = file_action::Quit{};
        return;
      }
    }
    // Reached when the session keeps the work or no parked document is modified. The document in
    // front is not tested here: request_file_action has done so.
    app.files->close_confirmed = true;
  } else if (std::holds_alternative<file_action::Close>(action)) {
    close_current_document(app);
  }
}

void open_document_path(AppState& app, const std::filesystem::path& path) {
  // The current document and then the parked ones are searched before a job is started, so a file
  // already open is shown instead of being read into a second tab.
  if (app.document_path && same_document_path(*app.document_path, path)) {
    show_already_open(app);
    return;
  }
  if (const auto found = find_open_document(*app.background_documents, path)) {
    switch_to_open_document(app, *found);
    show_already_open(app);
    return;
  }
  start_document_job(app, job_title({"Ouverture de", "Opening"}, path),
                     [path](DocumentJobLink link) { open_document_job(std::move(link), path, 0); });
}

void open_document_dialog(AppState& app) {
  open_dialog(app, {false,
                    std::string(i18n::ui("Ouvrir un document", "Open a document")),
                    {make_file_filter("Vextrel (.vxtl)", {"vxtl", "json"}), all_files()},
                    "",
                    "vextrel-document",
                    DialogPurpose::OpenDocument,
                    0});
}

void open_insert_dialog(AppState& app) {
  open_dialog(app, {false,
                    std::string(i18n::ui("Inserer une piece ou un assemblage", "Insert a part or an assembly")),
                    {make_file_filter("Vextrel (.vxtl)", {"vxtl"}), all_files()},
                    "",
                    "vextrel-document",
                    DialogPurpose::InsertLinked,
                    0});
}

// The purpose travels in the dialog's numeric argument; confirm_file_dialog compares it with
// AsFeature to choose between a feature and new parts.
void import_file_dialog(AppState& app, ImportPurpose purpose) {
  open_dialog(app, {false,
                    std::string(i18n::ui("Importer un fichier", "Import a file")),
                    {make_file_filter(i18n::ui("Fichiers CAO", "CAD files"), {"step", "stp", "iges", "igs", "stl"}),
                     make_file_filter("STEP", {"step", "stp"}), make_file_filter("IGES", {"iges", "igs"}),
                     make_file_filter("STL", {"stl"}), all_files()},
                    "",
                    "vextrel-import",
                    DialogPurpose::Import,
                    static_cast<std::uint64_t>(purpose)});
}

void insert_drawing_dialog(AppState& app) {
  open_dialog(app, {false,
                    std::string(i18n::ui("Inserer un dessin", "Insert a drawing")),
                    {make_file_filter(i18n::ui("Dessins 2D", "2D drawings"), {"dxf", "svg"}),
                     make_file_filter("DXF", {"dxf"}), make_file_filter("SVG", {"svg"}), all_files()},
                    "",
                    "vextrel-drawing",
                    DialogPurpose::InsertDrawing,
                    0});
}

void script_export_dialog(AppState& app, std::uint8_t kind) {
  if (app.edit_mode == EditMode::Assembly) {
    set_status(app.status,
               i18n::ui("L'export vers Fusion 360 / SolidWorks porte sur une piece",
                        "Export to Fusion 360 / SolidWorks works on a part"),
               StatusKind::Warn);
    return;
  }
  // Kind 0 is the Fusion 360 script and any other value the SolidWorks macro. For a part named
  // "Axe", kind 1 suggests "Axe.swb".
  const FileFilter filter = kind == 0 ? make_file_filter(i18n::ui("Script Fusion 360", "Fusion 360 script"), {"py"})
                                      : make_file_filter(i18n::ui("Macro SolidWorks", "SolidWorks macro"), {"swb"});
  const doc::Document& d = *app.document;
  // Falls back to the document's title when the active index names no part.
  const std::string name = d.active < d.parts.size() ? d.parts[d.active].name : document_title(app);
  open_dialog(app, {true,
                    filter.name,
                    {filter},
                    fmt::format("{}.{}", name, kind == 0 ? "py" : "swb"),
                    "vextrel-cad-script",
                    DialogPurpose::ScriptExport,
                    kind});
}

std::optional<std::string> dialog_start_folder(const AppState& app, const FileDialog& dialog, bool remembered) {
  // The dialog's own folder comes first. A remembered folder then gives no suggestion at all, and
  // only without one is the document's folder offered, if it still exists.
  if (dialog.start_folder) return dialog.start_folder;
  if (remembered || !app.document_path) return std::nullopt;
  const std::filesystem::path folder = app.document_path->parent_path();
  // The overload with an error code does not throw, so a folder that cannot be reached counts as
  // missing.
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return persist::path_text(folder);
}

const RemoteOrigin* remote_origin(const AppState& app) {
  const auto it = app.files->remote_origins.find(app.document_key);
  // The pointer leads into the map and is valid only while that entry exists; null means the
  // document has no recorded origin.
  return it == app.files->remote_origins.end() ? nullptr : &it->second;
}

void confirm_file_dialog(AppState& app, const std::filesystem::path& path) {
  // Emptied before the action runs, so the action can open a dialog of its own, and a second
  // confirmation finds nothing to do.
  auto dialog = std::exchange(app.files->dialog, std::nullopt);
  if (!dialog) return;
  switch (dialog->purpose) {
    case DialogPurpose::OpenDocument: open_document_path(app, path); break;
    case DialogPurpose::Import:
      if (dialog->argument == static_cast<std::uint64_t>(ImportPurpose::AsFeature)) import_model_into_part(app, path);
      else start_import_job(app, path);
      break;
    case DialogPurpose::InsertLinked: insert_linked_file(app, path); break;
    case DialogPurpose::InsertDrawing: insert_drawing_file(app, path); break;
    case DialogPurpose::ScriptExport: export_history_script(app, dialog->argument == 1, path); break;
    case DialogPurpose::SaveAs: save_document_to(app, path); break;
    case DialogPurpose::SavePart: save_part_to_file(app, static_cast<doc::Index>(dialog->argument), path); break;
    case DialogPurpose::DrawingExport:
    case DialogPurpose::PartsListExport: break;  // the drawing workspace's
    case DialogPurpose::SaveRender:
    case DialogPurpose::SaveCapture:
    case DialogPurpose::MaterialFolder: break;  // the render workspace's
    case DialogPurpose::StudyExport: break;     // the simulation workspace's
    case DialogPurpose::ModelExport: break;     // the Export window's
  }
}

void insert_drawing_file(AppState& app, const std::filesystem::path& path) {
  if (app.edit_mode != EditMode::Sketch) {
    set_status(app.status, i18n::ui("Ouvrez d'abord une esquisse", "Open a sketch first"), StatusKind::Warn);
    return;
  }
  // A large or hostile file must not freeze the window: a job reads and parses it, and the frame's poll
  // hands the drawing to the sketch that was open when it was asked for (show_read_drawing).
  start_document_job(app, job_title({"Lecture de", "Reading"}, path),
                     [path, part = app.document->active, sketch = app.editing_feature](DocumentJobLink link) {
                       auto drawing = io::import_drawing(path);
                       // Refused here, so that the window never holds or frees a drawing it cannot take.
                       if (drawing)
                         if (auto refused = drawing_too_large(*drawing)) drawing = std::unexpected(std::move(*refused));
                       (void)link.sender.send(document_job::DrawingRead{path, std::move(drawing), part, sketch});
                     });
}

void show_read_drawing(AppState& app, document_job::DrawingRead read) {
  // The user may have closed the sketch, opened another or changed part during the read. The
  // drawing is then dropped instead of landing in the wrong sketch.
  if (app.edit_mode != EditMode::Sketch || app.editing_feature != read.sketch || app.document->active != read.part) {
    set_status(app.status, i18n::ui("Ouvrez d'abord une esquisse", "Open a sketch first"), StatusKind::Warn);
    return;
  }
  SketchEditor& editor = *app.sketch_editor;
  if (!read.drawing) {
    // Shown in the editor first, because the next line moves the error text away.
    set_editor_status(editor, read.drawing.error(), StatusKind::Critical);
    set_status_owned(app.status, std::move(read.drawing.error()), StatusKind::Critical);
    return;
  }
  // The sketcher holds the drawing until its popup inserts or drops it.
  begin_drawing_import(editor, read.path.filename().string(), std::move(*read.drawing));
  set_status(app.status,
             i18n::ui("Reglez l'unite, l'echelle et les calques, puis Inserer",
                      "Set the unit, scale and layers, then Insert"),
             StatusKind::Info);
}

}  // namespace vx::app
