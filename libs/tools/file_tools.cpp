// open_document, switch_document, close_document, new_document, import_document, import_file and rename.
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/document/titles.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/links.hpp"
#include "app/documents/model_import.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "kernel/traits/curves.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"
#include "tools/dispatch.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// How long import_document waits for its job before it gives up and cancels it.
constexpr std::chrono::seconds kImportWait{900};

std::string unknown_exchange_format() {
  return std::string(i18n::ui("format non reconnu (STEP, IGES ou STL)", "unknown format (STEP, IGES or STL)"));
}

std::string file_not_found(const std::string& path) {
  return std::string(i18n::ui("fichier introuvable : ", "file not found : ")) + path;
}

// A NUL byte would cut the path short at the system: such a path is refused as given, the byte shown.
std::optional<std::string> nul_byte_refusal(const std::string& path) {
  if (path.find('\0') == std::string::npos) return std::nullopt;
  return std::string(posix::write_error_pair(path, posix::make_error_code(posix::FileError::NulByteInPath)).ui());
}

// A folder exists: it is no file of that name.
std::string folder_refusal(const std::string& path) {
  return path + std::string(i18n::ui(" : chemin refuse, c'est un dossier", " : path refused, it is a folder"));
}

// An empty path or a folder is no file at all, whatever its name ends with: said before the format.
std::optional<std::string> no_file_refusal(const std::string& path) {
  if (path.empty()) return std::string(i18n::ui("import impossible : chemin vide", "cannot import: empty path"));
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return folder_refusal(path);
  return std::nullopt;
}

// What a path that names something other than a file or a folder names, as a refusal naming the path.
std::string not_a_file_refusal(const std::string& path, const std::filesystem::file_status& status) {
  const i18n::TextPair kind = std::filesystem::is_fifo(status)      ? i18n::TextPair{"un tube nomme", "a named pipe"}
                              : std::filesystem::is_socket(status)  ? i18n::TextPair{"une socket", "a socket"}
                              : std::filesystem::is_block_file(status) || std::filesystem::is_character_file(status)
                                  ? i18n::TextPair{"un peripherique", "a device"}
                                  : i18n::TextPair{"pas un fichier ordinaire", "not a regular file"};
  return path + std::string(i18n::ui(" : chemin refuse, c'est ", " : path refused, it is ")) +
         std::string(kind.ui());
}

// Why a file to import cannot be read at that path, naming the path; none when it is a regular file.
std::optional<std::string> import_path_refusal(const std::string& path) {
  if (auto refused = nul_byte_refusal(path)) return refused;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return file_not_found(path);
  if (std::filesystem::is_directory(status)) return folder_refusal(path);
  if (std::filesystem::is_regular_file(status)) return std::nullopt;
  return not_a_file_refusal(path, status);
}

// Why a document cannot be opened from that path, said as the imports say it: a NUL byte, a FIFO, a
// device or a socket. Anything else (a missing file, a folder) is the reader's to tell.
std::optional<std::string> open_path_refusal(const std::string& path) {
  if (auto refused = nul_byte_refusal(path)) return refused;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status) ||
      std::filesystem::is_regular_file(status))
    return std::nullopt;
  return not_a_file_refusal(path, status);
}

void fresh_rebuild(app::AppState& app) {
  app::switch_part_state(app);
  app.part_state->clear_feature_cache = true;
  app::request_rebuild(app);
}

std::uint64_t count(std::size_t n) { return static_cast<std::uint64_t>(n); }

}  // namespace

// The open document's state, its failed features and the warnings its open gave.
ToolResult opened_document_report(app::AppState& app, const std::vector<std::string>& warnings) {
  app::wait_for_rebuild(app);
  auto info = info_tool(app);
  if (!info) return info;
  Json report = feature_status_report(app, std::nullopt);
  if (info->is_object() && report.is_object())
    for (auto& [key, value] : report.items()) (*info)[key] = value;
  // What the open mended or left out (a raised id counter, an unreadable link) is the caller's to know.
  if (info->is_object() && !warnings.empty()) {
    Json listed = Json::array();
    for (const auto& w : warnings) listed.push_back(w);
    (*info)["warnings"] = std::move(listed);
  }
  return info;
}

ToolResult open_document_tool(app::AppState& app, const Json& args) {
  auto path_text = arg_str(args, "path");
  if (!path_text) return Fail(std::string(i18n::ui("path : argument manquant", "path : missing argument")));
  if (path_text->empty()) return Fail(std::string(i18n::ui("ouverture impossible : chemin vide", "cannot open: empty path")));
  if (auto refused = open_path_refusal(*path_text)) return Fail(std::move(*refused));
  const std::filesystem::path path(*path_text);
  if (const auto found = app::find_open_document(*app.background_documents, path)) {
    app::switch_to_open_document(app, *found);
    return opened_document_report(app, {});
  }
  // The reading and the check of its history run as the open's job, which a cancel stops: a long
  // history held the frame for minutes.
  auto findings = std::make_shared<app::OpenFindings>();
  if (!app::start_document_job(app, app::job_title({"Ouverture de", "Opening"}, path),
                               [path, findings](app::DocumentJobLink link) {
                                 app::open_document_job(std::move(link), path, 0, findings);
                               }))
    return Fail(app.status.report ? app.status.report->text : task_too_long());
  return after_document_job(app, kImportWait, [&app, path, findings]() -> ToolResult {
    std::optional<std::string> refusal;
    std::vector<std::string> warnings;
    {
      const std::lock_guard held(findings->lock);
      refusal = findings->refusal;
      warnings = findings->warnings;
    }
    if (refusal) return Fail(persist::path_text(path) + " : " + *refusal);
    // Cancelled from the job's card before the document came in.
    if (!app.document_path || !app::same_document_path(*app.document_path, path)) {
      const auto said = std::exchange(app.status.report, std::nullopt);
      return Fail(said ? said->text : std::string(i18n::ui("operation annulee", "operation cancelled")));
    }
    // The job's status line says the open and its warnings; the answer lists them.
    app.status.report.reset();
    return opened_document_report(app, warnings);
  });
}

ToolResult switch_document_tool(app::AppState& app, const Json& args) {
  if (const Json* index = arg_value(args, "index"); index && record::kind_of(*index) == record::Kind::Unsigned) {
    const std::uint64_t i = index->get<std::uint64_t>();
    if (i >= app.background_documents->size())
      return Fail("document ouvert introuvable : " + std::to_string(i));  // one text in both languages
    app::switch_to_open_document(app, static_cast<std::size_t>(i));
    app::wait_for_rebuild(app);
    return list_documents_tool(app);
  }
  if (auto path = arg_str(args, "path")) {
    Json nested = Json::object();
    nested["path"] = *path;
    auto opened = control_dispatch(app, "open_document", nested, nullptr);
    if (!opened) return opened;
    return after_document_job(app, kImportWait, [&app] { return list_documents_tool(app); });
  }
  return Fail(std::string(i18n::ui("index | path : argument manquant", "index | path : missing argument")));
}

ToolResult close_document_tool(app::AppState& app, const Json& args) {
  leave_open_edit(app);
  app::wait_for_rebuild(app);
  const std::string title = app::document_title(app);
  if (app::document_modified(app) && arg_bool(args, "discard") != true)
    return Fail(std::string(i18n::ui("document modifie non enregistre : ", "modified document not saved : ")) + title +
                std::string(i18n::ui(" (save_document, ou discard=true)", " (save_document, or discard=true)")));
  app::close_current_document(app);
  app::wait_for_rebuild(app);
  auto r = list_documents_tool(app);
  if (r && r->is_object()) (*r)["closed"] = title;
  return r;
}

ToolResult new_document_tool(app::AppState& app) {
  leave_open_edit(app);
  app::park_if_in_use(app);
  app::install_document(app, doc::new_document(), {}, std::nullopt);
  fresh_rebuild(app);
  app::wait_for_rebuild(app);
  Json r = Json::object();
  r["document"] = app::document_title(app);
  return r;
}

ToolResult import_document_tool(app::AppState& app, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  if (auto refused = nul_byte_refusal(*path)) return Fail(std::move(*refused));
  if (auto refused = no_file_refusal(*path)) return Fail(std::move(*refused));
  if (!kernel::traits::exchange_format_from_name(*path)) return Fail(unknown_exchange_format());
  if (auto refused = import_path_refusal(*path)) return Fail(std::move(*refused));
  leave_open_edit(app);
  const std::size_t base_parts = app::is_untouched_document(*app.document) ? 0 : app.document->parts.size();
  const std::size_t base_assemblies = app.document->assemblies.size();
  app::start_import_job(app, std::filesystem::path(*path));
  return after_document_job(app, kImportWait, [&app, base_parts, base_assemblies]() -> ToolResult {
    app::wait_for_rebuild(app);
    const auto message = std::exchange(app.status.report, std::nullopt);
    if (message && message->kind == app::StatusKind::Critical) return Fail(message->text);
    const std::size_t parts = app.document->parts.size(), assemblies = app.document->assemblies.size();
    Json r = Json::object();
    // What the read left out (entities of a kind it does not know) is said beside what it made.
    if (message && message->kind == app::StatusKind::Warn) r["warning"] = message->text;
    r["parts"] = count(parts);
    r["new_parts"] = count(parts > base_parts ? parts - base_parts : 0);
    r["assemblies"] = count(assemblies);
    r["new_assemblies"] = count(assemblies > base_assemblies ? assemblies - base_assemblies : 0);
    r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
    return r;
  });
}

ToolResult import_file_tool(app::AppState& app, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  if (auto refused = nul_byte_refusal(*path)) return Fail(std::move(*refused));
  if (auto refused = no_file_refusal(*path)) return Fail(std::move(*refused));
  const auto format = kernel::traits::exchange_format_from_name(*path);
  if (!format) return Fail(unknown_exchange_format());
  if (auto refused = import_path_refusal(*path)) return Fail(std::move(*refused));
  auto op = arg_boolean_op(args, doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  const doc::FileFormat file_format = *format == kernel::traits::FileFormat::Iges  ? doc::FileFormat::Iges
                                      : *format == kernel::traits::FileFormat::Stl ? doc::FileFormat::Stl
                                                                                  : doc::FileFormat::Step;
  auto id = add_new_feature(app, app::import_feature_kind(*path, file_format, std::nullopt, 0.00001, true, *op),
                            arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  // The feature's rebuild reads the file under the import's job, which holds its slot until that rebuild
  // has ended: every other call is told at once that a task runs, and a cancel stops the rebuild.
  if (!app::hold_for_added_feature(app, std::filesystem::path(*path)))
    return Fail(app.status.report ? app.status.report->text : task_too_long());
  return after_document_job(app, kImportWait, [&app, id = *id, path = *path, format = *format]() -> ToolResult {
    Json report = change_report(app, id);
    // What the rebuild's read left out (entities of a kind the reader does not know) is said as a warning
    // beside the feature, after any other, from the read it stored: the control thread reads no file.
    if (const auto left = kernel::adapter::cached_unconverted(path, format, {true, 0.00001}); left && !left->empty()) {
      std::string text = kernel::adapter::unconverted_warning(*left);
      if (const auto& said = app.status.report;
          said && (said->kind == app::StatusKind::Warn || said->kind == app::StatusKind::Critical))
        text = said->text + " - " + text;
      app::set_status_owned(app.status, std::move(text), app::StatusKind::Warn);
    }
    return report;
  }, true);
}

ToolResult rename_tool(app::AppState& app, const Json& args) {
  auto name = arg_str(args, "name");
  if (!name) return Fail(missing_argument_error("name"));
  if (auto blank = blank_name_error(*name)) return Fail(std::move(*blank));
  leave_open_edit(app);
  const std::string label = std::string(i18n::ui("Renommer", "Rename")) + " " + *name;
  if (const Json* feature = arg_value(args, "feature")) {
    Json nested = Json::object();
    nested["id"] = *feature;
    nested["changes"] = Json::object();
    nested["changes"]["name"] = *name;
    return control_dispatch(app, "update_feature", nested, nullptr);
  }
  // A part, an assembly or a drawing: a step with the two names only, not the item's whole record.
  std::optional<doc::DocumentItem> item;
  if (const Json* part = arg_value(args, "part")) {
    auto index = select_part_index(app.document->parts, *part);
    if (!index) return Fail(index.error());
    // Links find parts by their names: two parts never bear one.
    for (std::size_t k = 0; k < app.document->parts.size(); ++k)
      if (k != *index && app.document->parts[k].name == *name)
        return Fail(std::string(i18n::ui("une piece porte deja ce nom : ", "a part already has this name: ")) + *name);
    item = doc::document_item::Part{*index};
  } else if (const Json* assembly = arg_value(args, "assembly")) {
    auto index = select_assembly_index(app.document->assemblies, *assembly);
    if (!index) return Fail(index.error());
    item = doc::document_item::Assembly{*index};
  } else if (const Json* drawing = arg_value(args, "drawing")) {
    auto index = select_drawing_index(app.document->drawings, *drawing);
    if (!index) return Fail(index.error());
    item = doc::document_item::Drawing{*index};
  }
  if (item) {
    if (!app::rename_item(app, *item, *name, label)) return Fail(std::string(i18n::ui("element introuvable", "item not found")));
    app::request_rebuild(app);
    Json r = change_report(app, std::nullopt);
    r["name"] = *name;
    return r;
  }
  doc::Document copy = *app.document;
  if (const Json* body = arg_value(args, "body")) {
    const features::EvaluatedBody* found = nullptr;
    if (app.evaluation) {
      const auto& bodies = app.evaluation->bodies;
      const doc::Part& part = copy.parts[app::active_part(app)];
      if (record::kind_of(*body) == record::Kind::Unsigned && body->get<std::uint64_t>() < bodies.size())
        found = &bodies[body->get<std::uint64_t>()];
      else if (body->is_string())
        for (const auto& b : bodies)
          if (doc::body_display_name(part, b.id, b.name) == body->get<std::string>()) {
            found = &b;
            break;
          }
    }
    if (!found) return Fail(std::string(i18n::ui("corps introuvable : ", "body not found : ")) + compact(*body));
    doc::set_body_name(copy.parts[app::active_part(app)], found->id, *name);
  } else if (const Json* component = arg_value(args, "component")) {
    auto ids = parse_number_list(component);
    if (!ids) return Fail(ids.error());
    if (app.edit_mode != app::EditMode::Assembly || app.active_assembly >= copy.assemblies.size())
      return Fail(std::string(i18n::ui("aucun assemblage affiche", "no assembly shown")));
    if (ids->size() != 1)
      return Fail(
          std::string(i18n::ui("component : composant de premier niveau", "component : a top-level component")));
    doc::Component* target = nullptr;
    for (auto& c : copy.assemblies[app.active_assembly].components)
      if (c.id == (*ids)[0]) target = &c;
    if (!target)
      return Fail(std::string("composant introuvable : ") +
                  std::to_string((*ids)[0].value));
    target->name = *name;
  } else {
    return Fail(missing_argument_error("feature | part | assembly | drawing | body | component"));
  }
  if (auto ok = app::record_replace_document(*app.journal, *app.document, std::move(copy), label); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  Json r = change_report(app, std::nullopt);
  r["name"] = *name;
  return r;
}

}  // namespace vx::tools
