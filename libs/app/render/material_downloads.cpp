/*
 * Runs the material windows' logic: filtering lists into groups, reading the online catalogue,
 * downloading one package at a time and choosing or rereading the library folder. The catalogue
 * and the download are background jobs kept in the panel's state; open_material_downloads and
 * choose_offer start them, and poll_downloads must be called regularly to collect their outcome.
 * Both jobs share one client and base, and a finished package leads to a new scan of the library
 * folder.
 */
#include "app/render/material_downloads.hpp"

#include <system_error>

#include <fmt/format.h>

#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/log/operation_log.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/settings/material_library.hpp"
#include "control/folder_listing.hpp"
#include "jobs/curl.hpp"
#include "jobs/guarded.hpp"
#include "materials/library_jobs.hpp"
#include "pennox/i18n/search_text.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

// Groups neighbours only and never sorts: the groups A, A, B, A give three runs, the last one a
// second A. A list meant to show each group once must therefore arrive ordered by group.
template <class Item, class Group, class Name>
std::vector<FilteredGroup> filtered_runs(const std::vector<Item>& items, std::string_view search, Group group,
                                         Name name) {
  const std::string filter = search_filter(search);
  std::vector<FilteredGroup> out;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t end = i;
    // The run takes its name from its first item, so the inner loop accepts at least that item and
    // `end` moves past `i`; this is what makes the outer loop finish.
    FilteredGroup run{group(items[i]), {}};
    while (end < items.size() && group(items[end]) == run.name) {
      // The index into the full list is stored, not the position within the run: if only the items
      // at 4 and 6 pass, the run holds 4 and 6.
      if (filter.empty() || i18n::search_matches(name(items[end]), filter))
        run.items.push_back(end);
      ++end;
    }
    if (!run.items.empty()) out.push_back(std::move(run));
    // Skips the whole run, including items the filter rejected.
    i = end;
  }
  return out;
}

}  // namespace

std::string search_filter(std::string_view search) { return i18n::search_query(search); }

std::vector<FilteredGroup> library_categories(const materials::MaterialLibrary& entries, std::string_view search) {
  return filtered_runs(
      entries, search, [](const materials::LibraryEntry& e) -> const std::string& { return e.category; },
      [](const materials::LibraryEntry& e) -> const std::string& { return e.name; });
}

std::vector<FilteredGroup> offer_groups(const std::vector<materials::MaterialOffer>& offers, std::string_view search) {
  return filtered_runs(
      offers, search, [](const materials::MaterialOffer& o) -> const std::string& { return o.group; },
      [](const materials::MaterialOffer& o) -> const std::string& { return o.title; });
}

void open_material_downloads(AppState& app) {
  log_operation(context_title(app), i18n::ui("Telecharger des materiaux", "Download materials"));
  MaterialDownloads& d = app.render_panel->downloads;
  d.open = true;
  // Another curl than the system's, for a machine that keeps it elsewhere and for tests' stand-ins.
  if (const auto curl = jobs::curl_override()) d.client.curl = *curl;
  // The curl override has already been applied at this point, even when the catalogue is kept,
  // because choose_offer downloads through the same client.
  if (!std::holds_alternative<catalogue_state::Idle>(d.catalogue) &&
      !std::holds_alternative<catalogue_state::Failed>(d.catalogue))
    return;
  // A query that cannot start is stored as Failed, so opening the window again tries once more.
  auto job = materials::start_material_query(d.client, d.base);
  if (job) d.catalogue = catalogue_state::Loading{std::move(*job)};
  else d.catalogue = catalogue_state::Failed{std::string(job.error().ui())};
}

bool poll_downloads(AppState& app) {
  MaterialDownloads& d = app.render_panel->downloads;
  bool pending = false;
  if (auto* loading = std::get_if<catalogue_state::Loading>(&d.catalogue)) {
    auto got = loading->job.try_recv();
    // Two layers of result: the outer one tells whether the job delivered anything, the inner one
    // whether the query succeeded.
    if (got) {
      // Assigning the variant destroys the Loading state that `loading` points to, so the pointer
      // must not be used after this. The result itself lives in `got` and is unaffected.
      if (*got) d.catalogue = catalogue_state::Loaded{std::move(**got)};
      else d.catalogue = catalogue_state::Failed{std::move(got->error())};
    } else if (got.error() == jobs::RecvError::Empty) {
      pending = true;
    } else {
      // The job can no longer deliver an answer, which is shown as an unreachable website instead
      // of leaving the window loading forever.
      d.catalogue = catalogue_state::Failed{std::string(i18n::ui("site injoignable", "website unreachable"))};
    }
  }
  if (d.download) {
    auto got = d.download->job.try_recv();
    if (!got && got.error() == jobs::RecvError::Empty) {
      pending = true;
    } else {
      // The title is moved out before the reset, which destroys the download that holds it; both
      // messages below need it.
      const std::string title = std::move(d.download->title);
      d.download.reset();
      if (got && *got) {
        d.message = title + std::string(i18n::ui(" : telecharge", ": downloaded"));
        d.failed = false;
        if (const auto& folder = app.material_library->folder) start_material_library_load(app, *folder);
      } else {
        // Without a delivered result there is no error text from the job, so a general one takes
        // its place.
        const std::string error = got ? got->error() : std::string(i18n::ui("site injoignable", "website unreachable"));
        d.message = fmt::format("{} : {}", title, error);
        d.failed = true;
      }
    }
  }
  return pending;
}

void choose_offer(AppState& app, const materials::MaterialOffer& offer) {
  if (!app.material_library->folder) {
    // Returns before anything is logged or changed when there is no configuration folder either.
    const std::optional<std::filesystem::path> config = persist::config_dir();
    if (!config) return;
    set_material_folder(app, *config / "materials");
  }
  // Read again after the default folder was set above, and copied so that the job's target does
  // not depend on later changes to the library state.
  const std::filesystem::path folder = *app.material_library->folder;
  log_operation(context_title(app), fmt::format("{} : {}", i18n::ui("Telecharger", "Download"), offer.title));
  MaterialDownloads& d = app.render_panel->downloads;
  d.message.reset();
  auto job = materials::start_material_download(d.client, d.base, offer, folder);
  if (!job) {
    // A failed start also drops the download that was running, so poll_downloads cannot later
    // replace this error with the older package's outcome.
    d.download.reset();
    d.message = fmt::format("{} : {}", offer.title, job.error().ui());
    d.failed = true;
    return;
  }
  d.download = RunningDownload{std::move(*job), offer.title};
}

bool download_running(const AppState& app) { return app.render_panel->downloads.download.has_value(); }

// Looks at the disk on each call rather than at the loaded library, and tests only that the folder
// can be listed, not what it contains.
bool offer_installed(const AppState& app, const materials::MaterialOffer& offer) {
  const auto& folder = app.material_library->folder;
  if (!folder) return false;
  return control::list_folder_sorted(materials::offer_folder(*folder, offer)).has_value();
}

void open_material_folder_dialog(AppState& app) {
  log_operation(context_title(app), i18n::ui("Dossier de materiaux", "Material folder"));
  FileDialog dialog;
  dialog.folder = true;
  dialog.title = i18n::ui("Dossier de la bibliotheque de materiaux (MaterialX)", "Folder of the material library (MaterialX)");
  dialog.id = "vextrel-materials";
  dialog.purpose = DialogPurpose::MaterialFolder;
  // Without a library folder the dialog keeps its own default starting place.
  if (const auto& folder = app.material_library->folder) dialog.start_folder = folder->string();
  app.files->dialog = std::move(dialog);
}

void reload_material_library(AppState& app) {
  const auto folder = app.material_library->folder;
  if (!folder) return;
  log_operation(context_title(app), i18n::ui("Relire les materiaux", "Reload the materials"));
  start_material_library_load(app, *folder);
}

}  // namespace vx::app
