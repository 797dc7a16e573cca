/*
 * Runs one document job on a thread of its own and applies its single message from the poll. A
 * starter copies what the work needs out of AppState into a function, which answers through a
 * channel. poll_document_job receives the answer, apply_message changes the document, and a
 * JobFinish, if one is returned, waits in the same slot until the rebuild and the assembly job are
 * over. Only then does apply_finish write the closing status. The threads never touch AppState:
 * they see the copies and the DocumentJobLink.
 */
#include "app/documents/document_job.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/links.hpp"
#include "app/documents/model_import.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/log/operation_log.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "jobs/thread.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/bridge/shape.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"

namespace vx::app {
namespace {

constexpr std::string_view kJobThread = "vextrel-job";
// Shared by both ways of importing, so a file read as new parts and one added as a feature get the
// same tolerance.
constexpr double kJobTolerance = 0.00001;

// Whatever is neither IGES nor STL becomes STEP, as in the reverse mapping of gather_imports; a
// format added to the kernel list needs a case in both places.
doc::FileFormat doc_format(kernel::traits::FileFormat format) {
  switch (format) {
    case kernel::traits::FileFormat::Iges: return doc::FileFormat::Iges;
    case kernel::traits::FileFormat::Stl: return doc::FileFormat::Stl;
    default: return doc::FileFormat::Step;
  }
}

void show(AppState& app, std::string text, StatusKind kind) { set_status_owned(app.status, std::move(text), kind); }

// The common end of a message that needs a rebuild: the final step waits in the slot until it is done.
// The rebuild reports into the job's progress slot, whose card stays shown meanwhile.
JobFinish finish_job_message(AppState& app, JobFinish finish, jobs::JobProgressHandle progress) {
  // The part state is switched before the rebuild is requested, the same order as after a new
  // document or the demonstration part.
  switch_part_state(app);
  request_rebuild(app, std::move(progress));
  return finish;
}

// Counts the failures of the current evaluation, which covers the active part; failed features of
// other parts are not in the number. Zero when nothing has been evaluated.
std::size_t features_in_error(const AppState& app) {
  if (!app.evaluation) return 0;
  return static_cast<std::size_t>(
      std::count_if(app.evaluation->statuses.begin(), app.evaluation->statuses.end(),
                    [](const auto& s) { return std::holds_alternative<features::feature_status::Failed>(s.second); }));
}

// Writes the closing status of a job. FeatureAdded matches no branch on purpose of its handling in
// apply_message: the status left by the rebuild must stay.
void apply_finish(AppState& app, const JobFinish& finish) {
  if (const auto* s = std::get_if<job_finish::ShowStatus>(&finish)) {
    // An import that made an assembly has already switched to the assembly workspace in
    // apply_message; one that made only parts goes to the part workspace here.
    if (!s->assembly) app.edit_mode = EditMode::Part;
    if (s->warning.empty()) show(app, s->text, StatusKind::Ok);
    else show(app, fmt::format("{} - {}", s->text, s->warning), StatusKind::Warn);
  } else if (const auto* l = std::get_if<job_finish::LinksBroken>(&finish)) {
    show(app,
         l->count == 1 ? std::string(i18n::ui("Lien coupe : le solide est stocke dans le document",
                                              "Link broken: the solid is stored in the document"))
                       : fmt::format("{} : {}", i18n::ui("Liens coupes", "Links broken"), l->count),
         StatusKind::Neutral);
  } else if (const auto* o = std::get_if<job_finish::Opened>(&finish)) {
    // Reached only once the file has been read and installed, so a path that failed to open is not
    // remembered here.
    remember_recent_file(app, o->path);
    // Counted now and not when the message arrived, because app.evaluation describes the opened
    // document only after its rebuild has ended.
    const std::size_t errors = features_in_error(app);
    std::string text = fmt::format("{} : {}", i18n::ui("Ouvert", "Opened"), path_to_text(o->path));
    if (errors != 0)
      text += fmt::format(
          " - {} {}", errors,
          i18n::ui("fonction(s) en erreur (survolez l'historique)", "feature(s) in error (hover the timeline)"));
    // With two failures and two notes the text reads "Opened : a.vxtl - 2 feature(s) in error
    // (hover the timeline) - first ; second". The failures decide the colour before the notes do:
    // Critical, then Warn, then Ok.
    if (!o->notes.empty()) {
      text += " - ";
      for (std::size_t i = 0; i < o->notes.size(); ++i) text += (i ? " ; " : "") + o->notes[i];
    }
    show(app, std::move(text),
         errors != 0        ? StatusKind::Critical
         : o->notes.empty() ? StatusKind::Ok
                            : StatusKind::Warn);
  }
}

// A linked part whose document could not be read stays as its stub: the open names each component that
// places one, with the file it wanted, so that an empty place in the assembly is explained where it shows.
void note_components_without_their_parts(const doc::Document& d, const std::map<std::string, std::string>& unresolved,
                                         std::vector<std::string>& notes) {
  // Limits the length of the status line. `named` goes on counting past the limit: seven matches
  // give five notes and then "and 2 more component(s)".
  constexpr std::size_t kShown = 5;
  std::size_t named = 0;
  for (const doc::Assembly& assembly : d.assemblies)
    for (const doc::Component& c : assembly.components) {
      const auto* part = std::get_if<doc::component_source::Part>(&c.source);
      // Sources that are not parts, indices past the end and parts without a link are passed over,
      // which also makes the dereference of `link` below valid.
      if (!part || part->value >= d.parts.size() || !d.parts[part->value].link) continue;
      const std::string& file = d.parts[part->value].link->path;
      if (!unresolved.contains(file)) continue;
      // The value before the increment is compared, so counts 0 to 4 are named and later ones are
      // only counted.
      if (named++ < kShown)
        notes.push_back(fmt::format(fmt::runtime(i18n::ui("{} : piece liee absente, composant {} de {} garde vide",
                                                          "{}: linked part missing, component {} of {} kept empty")),
                                    persist::file_display_name(file), c.name, assembly.name));
    }
  if (named > kShown)
    notes.push_back(
        fmt::format(fmt::runtime(i18n::ui("et {} composant(s) de plus", "and {} more component(s)")), named - kShown));
}

// Applies the job's message to the application. A returned finish keeps the job in its slot until
// the rebuild has ended; std::nullopt means the job is over and any status has already been shown.
std::optional<JobFinish> apply_message(AppState& app, DocumentJobMessage message,
                                       const jobs::JobProgressHandle& progress) {
  if (auto* opened = std::get_if<document_job::Opened>(&message)) {
    // A file opened over itself replaces the current document in place; for another path, or a
    // document that has none, the current one is parked first.
    if (!app.document_path || !same_document_path(*app.document_path, opened->path)) park_if_in_use(app);
    install_document(app, std::move(opened->document.document), std::move(opened->document.history), opened->path);
    // Must be stored before the notes are made: note_components_without_their_parts reads this map
    // to tell which links failed.
    app.files->unresolved_links = std::move(opened->document.unresolved_links);
    // Naming the root after its file is an edit the user did not make, so the document is marked
    // saved again; otherwise a file just opened would count as modified.
    if (rename_root_after_file(app, opened->path)) mark_document_saved(app);
    update_links(app, false);
    std::vector<std::string> notes = std::move(opened->document.warnings);
    note_components_without_their_parts(*app.document, app.files->unresolved_links, notes);
    return finish_job_message(app, job_finish::Opened{opened->path, std::move(notes)}, progress);
  }
  if (auto* imported = std::get_if<document_job::Imported>(&message)) {
    // One text serves twice: as the label of the journal entry and, through ShowStatus, as the
    // final status.
    const std::string label = fmt::format("{} {}", i18n::model("Importer", "Import"), path_to_text(imported->path));
    // The selections refer to the document about to be replaced, so they are dropped before it
    // changes.
    app.selected_feature.reset();
    app.viewport.selection = {};
    // The job hands back a whole document, not a list of edits, so it is recorded as one
    // replacement. If recording is refused there is no finish, hence no rebuild and no success
    // status.
    auto recorded = record_replace_document(*app.journal, *app.document, std::move(imported->document), label);
    if (!recorded) {
      show(app, doc::feature_order_error_text(recorded.error()), StatusKind::Critical);
      return std::nullopt;
    }
    app.rollback_marker = {};
    if (imported->assembly) {
      app.active_assembly = *imported->assembly;
      // A component id selected in the assembly shown before means nothing in this one.
      app.assembly->selected_component.reset();
      app.assembly->selected_path.clear();
      app.assembly_viewport.selection = {};
      app.edit_mode = EditMode::Assembly;
      sync_item_tabs(app);
      // The poll also waits for this assembly job before it shows the import's status.
      start_assembly_jobs(app);
    }
    return finish_job_message(
        app, job_finish::ShowStatus{label, imported->assembly.has_value(), std::move(imported->warning)}, progress);
  }
  if (auto* read = std::get_if<document_job::FileRead>(&message)) {
    // The job has only read the file ahead of time: the feature is made here from the path and
    // format, and the message's warning is shown if the insertion succeeds.
    doc::Feature feature;
    feature.kind = import_feature_kind(read->path, doc_format(read->format), std::nullopt, kJobTolerance, true,
                                       doc::BooleanOp::Union);
    // The active index is tested before the part is used to make a unique name; without an active
    // part nothing is added.
    if (app.document->active >= app.document->parts.size()) return std::nullopt;
    feature.name =
        doc::unique_feature_name(app.document->parts[app.document->active], doc::default_feature_name(feature.kind));
    // What the read left out is said beside the new feature, which holds the rest.
    if (insert_feature(app, std::move(feature)) && !read->warning.empty()) show(app, read->warning, StatusKind::Warn);
    return std::nullopt;
  }
  // The slot is held until the added feature's rebuild has ended; the status it leaves stays.
  if (std::holds_alternative<document_job::FeatureAdded>(message)) return job_finish::FeatureAdded{};
  if (auto* drawing = std::get_if<document_job::DrawingRead>(&message)) {
    // The drawing may arrive after the sketch was closed; show_read_drawing makes that test.
    show_read_drawing(app, std::move(*drawing));
    return std::nullopt;
  }
  if (auto* written = std::get_if<document_job::Written>(&message)) {
    show(app, fmt::format("{} : {}", i18n::ui("Ecrit", "Written"), persist::path_text(written->path)), StatusKind::Ok);
    return std::nullopt;
  }
  // A non-zero pass_through asks for the edit of a single feature instead of a replacement of the
  // document.
  if (auto* broken = std::get_if<document_job::LinksBroken>(&message))
    return apply_import_links_broken(app, broken->bodies, broken->pass_through != 0, progress);
  if (auto* rendered = std::get_if<document_job::Rendered>(&message)) {
    // The status is made first because it reads the path through `image`, which the next line
    // moves into the gallery.
    show(app, fmt::format("{} : {}", i18n::ui("Rendu ecrit", "Render written"), rendered->image->path), StatusKind::Ok);
    app.render->gallery.push_back(std::move(rendered->image));
    app.render->gallery_open = true;
    return std::nullopt;
  }
  if (auto* failed = std::get_if<document_job::Failed>(&message))
    show(app, std::move(failed->text), StatusKind::Critical);
  // After a failure, as after the messages that change nothing in the model, no rebuild is awaited
  // and the slot stays empty.
  return std::nullopt;
}

// Every Import feature of the document, or the one of the active part with the id.
std::vector<BreakLinkEntry> gather_imports(const doc::Document& document, ImportLinkMode mode, doc::FeatureId id) {
  std::vector<BreakLinkEntry> out;
  for (doc::Index p = 0; p < document.parts.size(); ++p) {
    // Parts number their features independently, so an id alone is ambiguous: mode One must match
    // the active part as well as the id.
    if (mode == ImportLinkMode::One && p != document.active) continue;
    for (const doc::Feature& f : document.parts[p].features) {
      const auto* import = std::get_if<doc::feature_kind::Import>(&f.kind);
      if (!import || (mode == ImportLinkMode::One && f.id != id)) continue;
      const doc::ImportFeature& i = import->value;
      // Carries all the job needs, so the thread never reads the document. `number` is the part's
      // index and `feature` the id within it: an import with id 3 in the second part gives number
      // 1, feature 3, the pair by which apply_import_links_broken finds it again.
      BreakLinkEntry entry;
      entry.name = f.name;
      entry.feature = f.id.value;
      entry.number = static_cast<std::uint32_t>(p);
      // Without an item, `body` keeps its default value.
      if (i.item) entry.body = static_cast<std::int32_t>(*i.item);
      entry.source = i.path;
      entry.options = {i.options.heal, i.options.tolerance};
      entry.format = i.format == doc::FileFormat::Iges  ? kernel::traits::FileFormat::Iges
                     : i.format == doc::FileFormat::Stl ? kernel::traits::FileFormat::Stl
                                                        : kernel::traits::FileFormat::Step;
      // A copy for the job only; apply_import_links_broken takes the operation from the feature
      // itself.
      entry.flag = static_cast<std::uint8_t>(i.op);
      out.push_back(std::move(entry));
    }
  }
  return out;
}

}  // namespace

std::string job_title(const i18n::TextPair& verb, const std::filesystem::path& path) {
  return fmt::format("{} {}", verb.ui(), path_to_text(path));
}

bool start_document_job(AppState& app, std::string title, std::function<void(DocumentJobLink)> body) {
  // Logged before `title` is moved into the job below.
  log_operation(context_title(app), fmt::format("{} : {}", i18n::ui("Tache", "Task"), title));
  auto channel = jobs::make_channel<DocumentJobMessage>();
  DocumentJob job{std::nullopt, std::move(title), std::move(channel.receiver), jobs::new_job_progress(),
                  jobs::new_cancel_flag()};
  // The job and the link hold the same progress and cancel handles: what the thread reports shows
  // in the slot, and a cancel asked through the slot reaches the thread.
  DocumentJobLink link{std::move(channel.sender), job.progress, job.cancel};
  // The wrapper is mutable so that the link can be moved into `body`, which runs once. When the
  // body lets go of the link without sending, the poll sees a closed channel.
  auto started = jobs::spawn_thread(
      kJobThread, [link = std::move(link), body = std::move(body)]() mutable { body(std::move(link)); });
  if (!started) {
    // The job before, if any, goes on as if nothing had been asked.
    show(app, std::string(started.error().text.ui()), StatusKind::Critical);
    return false;
  }
  *app.file_task = std::move(job);  // the job before is dropped: its message can no longer arrive
  return true;
}

std::vector<features::SharedBody> evaluated_part_models(const AppState& app) {
  // One entry for each part in document order, so that callers can index it by part; parts with no
  // kept shape stay null.
  std::vector<features::SharedBody> results(app.document->parts.size());
  for (doc::Index p = 0; p < results.size(); ++p) {
    // The active part's state lives in part_state and the others in the part_states map, so both
    // have to be consulted.
    if (p == app.part_state_index) results[p] = app.part_state->last_final_shape;
    else if (const auto it = app.part_states->find(p); it != app.part_states->end())
      results[p] = it->second.last_final_shape;
  }
  // The current evaluation takes precedence over last_final_shape for the active part, even when
  // its model is null.
  if (app.evaluation && app.part_state_index < results.size()) results[app.part_state_index] = app.evaluation->model;
  return results;
}

// The slot counts as busy while a finished job waits there for its rebuild, not only while its
// thread runs.
bool document_busy(const AppState& app) {
  return app.part_state->running() || app.assembly->assembly_job.has_value() || app.file_task->has_value();
}

bool start_export_job(AppState& app, const ExportOptions& options, ExportFormat format,
                      const std::filesystem::path& path, std::optional<bool> assembly) {
  const std::string title = job_title({"Export de", "Exporting"}, path);
  const std::string writing = fmt::format("{} {}", i18n::ui("Ecriture de", "Writing"), persist::path_text(path));
  // An explicit choice wins over the workspace: `false` exports the active part even from the
  // assembly workspace.
  if (assembly.value_or(app.edit_mode == EditMode::Assembly)) {
    if (app.active_assembly >= app.document->assemblies.size()) {
      show(app, std::string(i18n::ui("Aucun assemblage", "No assembly")), StatusKind::Critical);
      return false;
    }
    // Gathered before the thread starts, since it reads AppState.
    std::vector<features::SharedBody> results = evaluated_part_models(app);
    // The document, options and path are captured by value, so edits made while the file is being
    // written do not change what is exported.
    return start_document_job(app, title,
                       [document = *app.document, index = app.active_assembly, results = std::move(results), path,
                        format, options, writing](DocumentJobLink link) {
                         // A kernel fault while writing the file becomes the export's error, not a crash.
                         kernel::bridge::init_kernel_thread();
                         jobs::report_job_progress(*link.progress, writing, std::nullopt);
                         auto written = export_assembly_file(document, index, results, path, format, options,
                                                             link.cancel.get());
                         // One message goes out whichever way the export ends; the poll reads no
                         // more than one.
                         if (written) (void)link.sender.send(document_job::Written{path});
                         else (void)link.sender.send(document_job::Failed{written.error()});
                       });
  }
  // A part is exported from its evaluated model, so a part that has no solid yet is refused before
  // a thread is started.
  if (!app.evaluation || !app.evaluation->model) {
    show(app, std::string(i18n::ui("Aucun solide a exporter", "No solid to export")), StatusKind::Critical);
    return false;
  }
  return start_document_job(app, title,
                     [document = *app.document, part = active_part(app), model = app.evaluation->model, path, format,
                      options, writing](DocumentJobLink link) {
                       // The setup belongs to the job's own thread, so it is made inside the
                       // function and not before the job starts.
                       kernel::bridge::init_kernel_thread();
                       jobs::report_job_progress(*link.progress, writing, std::nullopt);
                       auto written = export_part_file(document, part, model, path, format, options, link.cancel.get());
                       if (written) (void)link.sender.send(document_job::Written{path});
                       else (void)link.sender.send(document_job::Failed{written.error()});
                     });
}

namespace {

// The exchange format of an import, told by the file's name before any job: none, said on the status
// line, for a name the readers do not know.
std::optional<kernel::traits::FileFormat> import_format(AppState& app, const std::filesystem::path& path) {
  const auto format = kernel::traits::exchange_format_from_name(persist::path_text(path));
  if (!format)
    show(app, std::string(i18n::ui("Format non reconnu (STEP, IGES ou STL)", "Unknown format (STEP, IGES or STL)")),
         StatusKind::Critical);
  return format;
}

}  // namespace

void start_import_job(AppState& app, const std::filesystem::path& path) {
  // Only a gate: the result is dropped, and the format used for reading is the one import_cad_file
  // passes to `read`.
  if (!import_format(app, path)) return;
  // import_cad_file works from this copy of the document; the live one changes only when
  // apply_message records the result.
  start_document_job(
      app, job_title({"Import de", "Importing"}, path), [document = *app.document, path](DocumentJobLink link) {
        kernel::bridge::init_kernel_thread();
        // The file is read with the job's progress and cancel flag, then the parts are made.
        const BodyReader read = [&link](const std::string& text, kernel::traits::FileFormat format,
                                        const kernel::adapter::ImportOptions& options) {
          auto file = import_with_progress(*link.progress, *link.cancel, text, format, options, std::nullopt);
          if (file)
            jobs::report_job_progress(*link.progress, std::string(i18n::ui("Creation des pieces", "Creating parts")),
                                      std::nullopt);
          // Returned in both cases: a failed read goes back to import_cad_file with its error, and
          // the progress text moves on to the parts only after a successful one.
          return file;
        };
        // `read` refers to `link` by reference, so it must not be kept beyond this call.
        auto outcome = import_cad_file(document, path, {true, kJobTolerance}, read, link.cancel.get());
        if (!outcome) {
          (void)link.sender.send(document_job::Failed{outcome.error()});
          // Leaves before the empty outcome is dereferenced and before a second message could be
          // sent.
          return;
        }
        (void)link.sender.send(document_job::Imported{path, std::move(outcome->document), outcome->assembly,
                                                      std::move(outcome->warning)});
      });
}

void start_import_feature_job(AppState& app, const std::filesystem::path& path, kernel::traits::FileFormat format) {
  start_document_job(app, job_title({"Import de", "Importing"}, path),
                     [path = persist::path_text(path), format](DocumentJobLink link) {
                       // The link is handed over whole: preread_import_job sends the message
                       // itself.
                       preread_import_job(std::move(link), path, format);
                     });
}

// The thread has no work to do. Its message becomes a FeatureAdded finish at a later poll, and it
// is that finish that holds the slot for as long as the rebuild runs.
bool hold_for_added_feature(AppState& app, const std::filesystem::path& path) {
  return start_document_job(app, job_title({"Import de", "Importing"}, path), [](DocumentJobLink link) {
    (void)link.sender.send(document_job::FeatureAdded{});
  });
}

void import_model_into_part(AppState& app, const std::filesystem::path& path) {
  const auto format = import_format(app, path);
  if (!format) return;
  // Done only after the format is accepted, so a file of an unknown kind leaves the edit in
  // progress as it was.
  leave_edit_mode(app);
  start_import_feature_job(app, path, *format);
}

void break_import_links(AppState& app, ImportLinkMode mode, doc::FeatureId feature) {
  // Tested here because start_document_job would simply replace a job already in the slot.
  if (document_busy(app)) {
    show(app, std::string(i18n::ui("Calcul en cours : reessayez", "Busy: try again")), StatusKind::Warn);
    return;
  }
  std::vector<BreakLinkEntry> entries = gather_imports(*app.document, mode, feature);
  // Without an import to break there is neither a job nor a status.
  if (entries.empty()) return;
  const std::string title = mode == ImportLinkMode::One
                                ? std::string(i18n::ui("Couper le lien vers le fichier", "Break the link to the file"))
                                : std::string(i18n::ui("Couper les liens des imports", "Break the import links"));
  const std::uint32_t single = mode == ImportLinkMode::One ? 1 : 0;
  start_document_job(app, title, [entries = std::move(entries), single](DocumentJobLink link) mutable {
    break_links_job(std::move(link), std::move(entries), single);
  });
}

std::optional<JobFinish> apply_import_links_broken(AppState& app, const std::vector<LinkedBody>& changes, bool single,
                                                   jobs::JobProgressHandle progress) {
  // The changes are made on a copy; the live document is altered only through the journal calls
  // below.
  doc::Document copy = *app.document;
  std::vector<std::pair<doc::Index, doc::Feature>> replaced;
  for (const LinkedBody& change : changes) {
    // The document may have changed while the job ran: a change whose part or feature is gone, or
    // whose feature is no longer an import, is skipped.
    if (change.number >= copy.parts.size()) continue;
    doc::Part& part = copy.parts[change.number];
    for (doc::Feature& f : part.features) {
      if (f.id.value != change.feature) continue;
      const auto* import = std::get_if<doc::feature_kind::Import>(&f.kind);
      if (!import) break;
      // Built completely before f.kind is assigned, because `import` points into f.kind and the
      // assignment destroys what it points to. The import's path is kept as text in the solid.
      doc::SolidFeature solid{change.body, import->value.op, path_to_text(std::filesystem::path(import->value.path))};
      f.kind = doc::feature_kind::Solid{std::move(solid)};
      // Keeps the index and the changed feature, as edit_feature needs the feature alone and not
      // the copied document.
      replaced.emplace_back(change.number, f);
      break;
    }
  }
  // When every change was skipped, nothing is recorded and no rebuild is asked for.
  if (replaced.empty()) return std::nullopt;
  doc::EditResult recorded;
  // edit_feature is given no part index, hence the test against the active part. In the other
  // cases the whole copy goes in as one replacement, so five broken imports make one journal
  // entry.
  if (replaced.size() == 1 && single && replaced[0].first == app.document->active)
    recorded = doc::edit_feature(*app.journal, *app.document, replaced[0].second, false);
  else
    recorded =
        record_replace_document(*app.journal, *app.document, std::move(copy),
                                std::string(i18n::model("Couper les liens des imports", "Break the import links")));
  if (!recorded) {
    show(app, doc::feature_order_error_text(recorded.error()), StatusKind::Critical);
    return std::nullopt;
  }
  return finish_job_message(app, job_finish::LinksBroken{replaced.size()}, std::move(progress));
}

void poll_document_job(AppState& app) {
  auto& slot = *app.file_task;
  if (!slot) return;
  // The job is taken out of the slot while it is handled and put back when it must wait. A return
  // that does not put it back ends the job.
  DocumentJob job = std::move(*slot);
  slot.reset();
  // Asks for another frame as long as a job is present, so the poll is called again without any
  // user input. There may be no interface, hence the test.
  if (app.ui) app.ui->request_repaint(std::chrono::milliseconds(0));
  // The state holds a receiver until the message comes and a JobFinish afterwards; in the second
  // case this block is skipped and only the waiting below remains.
  if (auto* receiver = std::get_if<jobs::Receiver<DocumentJobMessage>>(&job.state)) {
    auto message = receiver->try_recv();
    // Empty means the thread is still working. Any other error means that no message will come,
    // which is reported below as a failure.
    if (!message && message.error() == jobs::RecvError::Empty) {
      slot = std::move(job);
      return;
    }
    if (!message) {
      show(app, std::string(i18n::ui("La lecture a echoue", "Reading failed")), StatusKind::Critical);
      return;
    }
    auto finish = apply_message(app, std::move(*message), job.progress);
    if (!finish) return;
    // The finish replaces the receiver, so later polls do not look for a second message.
    job.state = std::move(*finish);
  }
  // The final step waits for the rebuild and for the assembly job the rebuild may have started; the
  // loops that wait for a document job need not poll that job themselves.
  if (app.assembly->assembly_job) poll_assembly_jobs(app);
  // Tested in the same call that applied the message: when nothing is running, the final status
  // appears at once.
  if (app.part_state->running() || app.assembly->assembly_job) {
    slot = std::move(job);
    return;
  }
  // The state must be a JobFinish by now, either from an earlier poll or set just above; std::get
  // would throw otherwise.
  apply_finish(app, std::get<JobFinish>(job.state));
}

}  // namespace vx::app
