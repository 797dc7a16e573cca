#include "app/documents/links.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/placement.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/document/document_files.hpp"
#include "app/document/root_item.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/model_import.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/component_links.hpp"
#include "doc-model/edits/linked_items.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"

namespace vx::app {
namespace {

// A relative link is read from the document's own folder.
std::filesystem::path link_file(const AppState& app, const std::string& link) {
  std::filesystem::path path(link);
  if (path.is_relative() && app.document_path) return app.document_path->parent_path() / path;
  return path;
}

// Why the file of a link cannot be read at all: what stands at its path instead of a document.
std::string link_refusal(const std::filesystem::path& path) {
  const std::string text = persist::path_text(path);
  if (text.find('\0') != std::string::npos)
    return std::string(i18n::ui("chemin refuse, il contient un octet NUL", "path refused, it holds a NUL byte"));
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  const auto refused = [](i18n::TextPair kind) {
    return fmt::format("{}{}", i18n::ui("chemin refuse, c'est ", "path refused, it is "), kind.ui());
  };
  if (std::filesystem::is_directory(status)) return refused({"un dossier", "a folder"});
  if (std::filesystem::is_fifo(status)) return refused({"un tube nomme", "a named pipe"});
  if (std::filesystem::is_socket(status)) return refused({"une socket", "a socket"});
  if (std::filesystem::is_block_file(status) || std::filesystem::is_character_file(status))
    return refused({"un peripherique", "a device"});
  return std::string(i18n::ui("fichier introuvable", "file not found"));
}

std::optional<LinkStamp> stamp_of(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  LinkStamp stamp{std::nullopt, size};
  const auto time = std::filesystem::last_write_time(path, ec);
  if (!ec) stamp.modified = time;
  return stamp;
}

bool assembly_link(const doc::Document& document, const std::string& path) {
  return std::any_of(document.assemblies.begin(), document.assemblies.end(),
                     [&](const doc::Assembly& a) { return a.link && a.link->path == path; });
}

std::optional<doc::ComponentSource> as_source(const doc::DocumentItem& item) {
  if (const auto* p = std::get_if<doc::document_item::Part>(&item)) return doc::component_source::Part{p->value};
  if (const auto* a = std::get_if<doc::document_item::Assembly>(&item))
    return doc::component_source::Assembly{a->value};
  return std::nullopt;
}

std::string item_name_of(const doc::Document& d, const doc::ComponentSource& item) {
  if (const auto* p = std::get_if<doc::component_source::Part>(&item))
    return p->value < d.parts.size() ? d.parts[p->value].name : "";
  const auto a = std::get<doc::component_source::Assembly>(item).value;
  return a < d.assemblies.size() ? d.assemblies[a].name : "";
}

// The source at the end of the path from the active assembly; a part's id stays in its assembly.
std::optional<doc::ComponentSource> walk_components(const AppState& app, const ComponentPath& path) {
  const doc::Document& d = *app.document;
  if (path.empty() || app.active_assembly >= d.assemblies.size()) return std::nullopt;
  doc::Index assembly = app.active_assembly;
  std::optional<doc::ComponentSource> source;
  for (const doc::ComponentId id : path) {
    if (assembly >= d.assemblies.size()) return std::nullopt;
    const auto& components = d.assemblies[assembly].components;
    const auto found = std::find_if(components.begin(), components.end(), [&](const auto& c) { return c.id == id; });
    if (found == components.end()) return std::nullopt;
    source = found->source;
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&found->source)) assembly = sub->value;
  }
  return source;
}

}  // namespace

bool linked_files_changed(const AppState& app) {
  const auto& stamps = app.files->link_stamps;
  for (const std::string& link : doc::linked_file_paths(*app.document)) {
    const auto old = stamps.find(link);
    if (old == stamps.end()) continue;
    const std::filesystem::path file = link_file(app, link);
    if (app.document_path && same_document_path(*app.document_path, file)) continue;
    if (find_open_document(*app.background_documents, file)) continue;
    // Time and size both: a rewrite within a coarse timestamp's tick still changes the size.
    const auto stamp = stamp_of(file);
    if (!stamp) continue;
    if (old->second != *stamp) return true;
  }
  return false;
}

bool update_links(AppState& app, bool force) {
  const std::vector<std::string> paths = doc::linked_file_paths(*app.document);
  auto& unresolved = app.files->unresolved_links;
  std::erase_if(unresolved, [&](const auto& entry) {
    return std::find(paths.begin(), paths.end(), entry.first) == paths.end();
  });
  if (paths.empty()) return false;
  auto& stamps = app.files->link_stamps;
  doc::LinkedDocuments sources;
  std::vector<std::string> unreadable;
  const auto not_read = [&](const std::string& link, const std::filesystem::path& file, std::string why) {
    unresolved[link] = std::move(why);
    unreadable.push_back(persist::path_text(file.filename()));
  };
  for (const std::string& link : paths) {
    const std::filesystem::path file = link_file(app, link);
    if (const auto open = find_open_document(*app.background_documents, file)) {
      sources.emplace(link, (*app.background_documents)[*open].document);
      unresolved.erase(link);
      continue;
    }
    const auto stamp = stamp_of(file);
    if (!stamp) {
      not_read(link, file, link_refusal(file));
      continue;
    }
    const auto old = stamps.find(link);
    bool reread = force;
    if (old == stamps.end()) reread = reread || assembly_link(*app.document, link);
    else reread = reread || !old->second.modified || old->second != *stamp;
    stamps[link] = *stamp;
    if (!reread) {
      // Not read again: what the open found stands, and is said again.
      if (const auto known = unresolved.find(link); known != unresolved.end()) not_read(link, file, known->second);
      continue;
    }
    auto read = persist::read_document_file(file);
    if (!read) {
      not_read(link, file, persist::persist_error_text(read.error()));
      continue;
    }
    unresolved.erase(link);
    // Read, but what the links take from it may be missing, or a link of its own it could not resolve (a
    // ring of links, the document itself): those come in empty, so the reason is kept for the link.
    const doc::LinkedItemLookup found = doc::look_up_linked_items(*app.document, link, read->document);
    if (!found.missing.empty()) {
      unresolved[link] = fmt::format(fmt::runtime(i18n::model("{} : element absent du document lie {}",
                                                              "{}: item missing from the linked document {}")),
                                     found.missing.front(), persist::path_text(file.filename()));
    } else if (!read->link_rings.empty()) {
      // Named from this document when the ring goes through it, as its open names it.
      unresolved[link] = persist::link_ring_warning(read->link_rings.front(), app.document_path);
    } else {
      for (const std::string& inner : found.inner_links)
        if (const auto why = read->unresolved_links.find(inner); why != read->unresolved_links.end()) {
          unresolved[link] = why->second;
          break;
        }
    }
    sources.emplace(link, std::move(read->document));
  }
  // The refresh goes on without them; the user still learns which links are stale.
  if (!unreadable.empty()) {
    std::string names;
    for (std::size_t i = 0; i < unreadable.size(); ++i) names += (i ? ", " : "") + unreadable[i];
    set_status_owned(app.status, fmt::format("{} : {}", i18n::ui("Liens illisibles", "Unreadable links"), names),
                     StatusKind::Warn);
  }
  if (sources.empty()) return false;
  doc::Document copy = *app.document;
  if (!doc::refresh_linked_items(copy, sources)) return false;
  const bool was_saved = !document_modified(app);
  auto recorded = record_replace_document(*app.journal, *app.document, std::move(copy),
                                          std::string(i18n::model("Mettre a jour les liens", "Update links")));
  if (!recorded) return false;
  if (was_saved) mark_document_saved(app);
  return true;
}

bool update_links_command(AppState& app) {
  leave_edit_mode(app);
  wait_for_rebuild(app);
  const bool changed = update_links(app, true);
  // A forced reread recomputes every component: the job's pending results go in, then its caches go.
  wait_assembly_jobs(app);
  app.assembly->evaluation_caches.clear();
  switch_part_state(app);
  app.part_state->clear_feature_cache = true;
  request_rebuild(app);
  start_assembly_jobs(app);
  set_status(app.status,
             changed ? i18n::ui("Assemblage mis a jour (elements lies relus)", "Assembly updated (linked items reread)")
                     : i18n::ui("Assemblage mis a jour", "Assembly updated"),
             StatusKind::Ok);
  return changed;
}

bool insert_item_as_component(AppState& app, doc::Document document, const doc::ComponentSource& item) {
  if (app.active_assembly >= document.assemblies.size()) return false;
  const std::string name = item_name_of(document, item);
  doc::Assembly& assembly = document.assemblies[app.active_assembly];
  const double n = static_cast<double>(assembly.components.size());
  const double step = 0.3 * std::max(static_cast<double>(app.assembly_viewport.camera.distance), 10.0);
  const doc::Vec3 stepped{n * step, n * step / 2.0, 0.0};
  const doc::ComponentId id{add_component(assembly, name, item, doc::Transform{stepped, {0.0, 0.0, 0.0, 1.0}})};
  if (!replace_document(app, std::move(document), fmt::format("{} {}", i18n::model("Inserer", "Insert"), name)))
    return false;
  // The new component comes selected, so that the user can place or mate it at once.
  app.assembly->selected_component = id;
  app.assembly->selected_path = {id};
  // The camera's step stands in until the job has measured the parts: a step shorter than the part would
  // lay the copies over each other, and the frame does not wait for the job.
  note_pending_placement(app, app.active_assembly, id, stepped);
  start_assembly_jobs(app);
  return true;
}

void insert_document_as_component(AppState& app, const doc::Document& source, const std::filesystem::path& path) {
  if (app.document_path && same_document_path(*app.document_path, path)) {
    set_status(app.status,
               i18n::ui("Un document ne s'insere pas en lui-meme", "A document cannot be inserted into itself"),
               StatusKind::Warn);
    return;
  }
  const auto root = document_root_item(source);
  const auto item = root ? as_source(*root) : std::nullopt;
  if (!item) {
    set_status(app.status, i18n::ui("Document sans piece", "Document without a part"), StatusKind::Warn);
    return;
  }
  if (app.document_path) {
    if (const persist::LinkRing ring = persist::link_ring_closed_by(*app.document_path, source, path); !ring.empty()) {
      set_status_owned(app.status,
                       fmt::format(fmt::runtime(i18n::ui("Ce lien fermerait un anneau de liens : {}",
                                                         "This link would close a ring of links: {}")),
                                   persist::link_ring_text(ring)),
                       StatusKind::Critical);
      return;
    }
  }
  // Its copies would be linked to the same name in the file and taken for one another.
  if (const auto repeated = doc::repeated_linked_name(source, *item)) {
    const std::string file = persist::path_text(path.filename());
    set_status_owned(
        app.status,
        repeated->assembly
            ? fmt::format(fmt::runtime(i18n::ui("Insertion impossible : deux assemblages de {} s'appellent {} et un "
                                                "lien ne les distingue pas ; renommez l'un d'eux",
                                                "Cannot insert: two assemblies of {} are named {} and a link cannot "
                                                "tell them apart; rename one of them")),
                          file, repeated->name)
            : fmt::format(fmt::runtime(i18n::ui("Insertion impossible : deux pieces de {} s'appellent {} et un lien "
                                                "ne les distingue pas ; renommez l'une d'elles",
                                                "Cannot insert: two parts of {} are named {} and a link cannot tell "
                                                "them apart; rename one of them")),
                          file, repeated->name),
        StatusKind::Critical);
    return;
  }
  doc::Document copy = *app.document;
  // A part or assembly the insertion adds takes a name no other of its kind bears ("Part1 (2)").
  const doc::ComponentSource merged = doc::import_component_source(copy, source, *item, persist::path_text(path));
  if (const auto* a = std::get_if<doc::component_source::Assembly>(&merged);
      a && (a->value == app.active_assembly || doc::assembly_contains(copy, app.active_assembly, merged))) {
    set_status(
        app.status,
        i18n::ui("Cet assemblage contient deja l'assemblage courant", "This assembly already contains the current one"),
        StatusKind::Critical);
    return;
  }
  insert_item_as_component(app, std::move(copy), merged);
}

void insert_linked_file(AppState& app, const std::filesystem::path& path) {
  if (const auto open = find_open_document(*app.background_documents, path)) {
    insert_open_document(app, *open);
    return;
  }
  auto read = persist::read_document_file(path);
  if (!read) {
    set_status_owned(app.status, persist::persist_error_text(read.error()), StatusKind::Critical);
    return;
  }
  // Stored whether or not the insertion goes through: the next reread compares the file with it.
  if (const auto stamp = stamp_of(path)) app.files->link_stamps[persist::path_text(path)] = *stamp;
  insert_document_as_component(app, read->document, path);
  if (!read->warnings.empty()) set_status_owned(app.status, read->warnings.front(), StatusKind::Warn);
}

void insert_open_document(AppState& app, std::size_t tab) {
  if (tab >= app.background_documents->size()) return;
  const OpenDocument& open = (*app.background_documents)[tab];
  if (!open.path) {
    set_status(app.status,
               i18n::ui("Enregistrer d'abord ce document : un composant lie renvoie a son fichier",
                        "Save this document first: a linked component refers to its file"),
               StatusKind::Warn);
    return;
  }
  const doc::Document source = open.document;
  const std::filesystem::path path = *open.path;
  insert_document_as_component(app, source, path);
}

void insert_new_part_component(AppState& app) {
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part(doc::unique_part_name(copy)));
  const doc::Index part = copy.parts.size() - 1;
  if (insert_item_as_component(app, std::move(copy), doc::component_source::Part{part}))
    activate_document_item(app, doc::document_item::Part{part});
}

void open_save_part_dialog(AppState& app, doc::Index part) {
  if (part >= app.document->parts.size()) return;
  app.files->dialog =
      FileDialog{true,
                 std::string(i18n::ui("Enregistrer la piece dans son fichier", "Save the part to its own file")),
                 {make_file_filter("Vextrel (.vxtl)", {"vxtl"})},
                 app.document->parts[part].name + ".vxtl",
                 "vextrel-document",
                 DialogPurpose::SavePart,
                 part};
}

void save_part_to_file(AppState& app, doc::Index part, const std::filesystem::path& chosen) {
  leave_edit_mode(app);
  wait_for_rebuild(app);
  const std::filesystem::path path = with_document_extension(chosen);
  const std::string name = persist::path_text(path.filename());
  if (name.empty() || name == "..") return;
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (part >= app.document->parts.size() || app.document->parts[part].link) return;
  if ((app.document_path && same_document_path(*app.document_path, path)) ||
      find_open_document(*app.background_documents, path)) {
    set_status(app.status,
               i18n::ui("Ce fichier est celui d'un document ouvert", "This file belongs to an open document"),
               StatusKind::Warn);
    return;
  }
  const std::string path_text = persist::path_text(path);
  auto standalone = doc::standalone_part(*app.document, part, path_text);
  if (!standalone) return;
  standalone->name = stem;
  doc::Document alone = doc::new_document();
  alone.parameters.clear();
  alone.parts = {*standalone};
  alone.parts[0].link.reset();
  alone.active = 0;
  auto saved = persist::save_document_file(alone, doc::UndoJournal{}, persist::kPartAsDocumentSave, std::nullopt);
  if (!saved) {
    set_status_owned(app.status, persist::persist_error_text(saved.error()), StatusKind::Critical);
    return;
  }
  if (auto written = persist::write_file_atomically(saved->text, path); !written) {
    set_status_owned(app.status, posix::write_error_text(path, written.error()), StatusKind::Critical);
    return;
  }
  standalone->link = doc::Link{path_text, stem};
  doc::Document copy = *app.document;
  const std::string old_name = copy.parts[part].name;
  copy.parts[part] = std::move(*standalone);
  if (!replace_document(
          app, std::move(copy),
          fmt::format(fmt::runtime(i18n::model("Enregistrer la piece {}", "Save the part {}")), old_name)))
    return;
  if (const auto stamp = stamp_of(path)) app.files->link_stamps[path_text] = *stamp;
  std::erase(app.item_tabs, doc::DocumentItem{doc::document_item::Part{part}});
  start_assembly_jobs(app);
  set_status_owned(app.status,
                   fmt::format(fmt::runtime(i18n::ui("Piece enregistree : {} (l'assemblage la suit par un lien)",
                                                     "Part saved: {} (the assembly follows it through a link)")),
                               stem),
                   StatusKind::Ok);
}

std::optional<ComponentPath> selected_component_path(const AppState& app, const ComponentPath& selected) {
  const auto source = walk_components(app, selected);
  if (!source || !doc::source_is_linked(app.document->parts, app.document->assemblies, *source, 0)) return std::nullopt;
  return selected;
}

std::pair<bool, doc::Index> selected_component_part(const AppState& app, const ComponentPath& selected) {
  const auto source = walk_components(app, selected);
  const auto* part = source ? std::get_if<doc::component_source::Part>(&*source) : nullptr;
  if (!part || part->value >= app.document->parts.size()) return {false, 0};
  return {!app.document->parts[part->value].link, part->value};
}

std::optional<std::pair<std::size_t, std::size_t>> break_component_link(AppState& app, const ComponentPath& path) {
  const auto source = walk_components(app, path);
  if (!source) return std::nullopt;
  doc::Document copy = *app.document;
  const doc::BrokenLinks removed = doc::break_source_links(copy.parts, copy.assemblies, *source, 0);
  if (removed.links + removed.references == 0) {
    set_status(app.status, i18n::ui("Ce composant n'a aucun lien", "This component has no link"), StatusKind::Warn);
    return std::nullopt;
  }
  const std::string name = item_name_of(copy, *source);
  if (!replace_document(app, std::move(copy),
                        fmt::format(fmt::runtime(i18n::model("Rompre le lien de {}", "Break the link of {}")), name)))
    return std::nullopt;
  start_assembly_jobs(app);
  set_status_owned(app.status,
                   fmt::format(fmt::runtime(i18n::ui("Liens rompus de {} : {} document(s), {} reference(s)",
                                                     "Links of {} broken: {} document(s), {} reference(s)")),
                               name, removed.links, removed.references),
                   StatusKind::Ok);
  return std::pair{removed.links, removed.references};
}

}  // namespace vx::app
