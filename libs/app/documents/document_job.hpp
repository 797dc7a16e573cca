#pragma once
// The single background document job of the application (opening, exporting, importing, breaking the
// links of imports): its slot in the application state, the starters, and the poll that applies the
// one message the job sends, keeping a final status until the rebuild it asked for, and the assembly job
// that rebuild may start, have ended. UI thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/documents/model_export.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/state/app_state.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// "{verb} {file name}", the whole path when it names no file.
std::string job_title(const i18n::TextPair& verb, const std::filesystem::path& path);

// Starts `body` on its own thread in the job slot, dropping the job already there (its message is lost).
// False, with the reason as a Critical status, when the thread cannot start; the slot is then empty.
bool start_document_job(AppState& app, std::string title, std::function<void(DocumentJobLink)> body);

// The active part or the active assembly (`assembly`; none: the assembly in the assembly workspace),
// written by a job. False, said on the status line, when there is nothing to write or the job cannot start.
bool start_export_job(AppState& app, const ExportOptions& options, ExportFormat format,
                      const std::filesystem::path& path, std::optional<bool> assembly = std::nullopt);
// A CAD file read as new parts and assemblies of the document; a name of no known format is refused
// with a Critical "Format non reconnu (STEP, IGES ou STL)" and starts no job.
void start_import_job(AppState& app, const std::filesystem::path& path);
// A CAD file checked by a job, then added to the active part as an Import feature.
void start_import_feature_job(AppState& app, const std::filesystem::path& path, kernel::traits::FileFormat format);
// The job of an Import feature a control call has just added: it holds the job slot until the feature's
// rebuild, which reads the file, has ended, so that other calls are told a task runs and the call's cancel
// stops that rebuild. False when the job cannot start.
bool hold_for_added_feature(AppState& app, const std::filesystem::path& path);
// The file of an import by path: its format from the extension, the import refused with a Critical
// "Format non reconnu (STEP, IGES ou STL)" otherwise.
void import_model_into_part(AppState& app, const std::filesystem::path& path);

// Breaking import links: one Import feature of the active part, or every Import feature of the document.
enum class ImportLinkMode : std::uint8_t { One, All };
void break_import_links(AppState& app, ImportLinkMode mode, doc::FeatureId feature);

// The evaluated model of every part by index, null where none is kept.
std::vector<features::SharedBody> evaluated_part_models(const AppState& app);

// The rebuild, the assembly jobs or a document job runs.
bool document_busy(const AppState& app);

// Once per frame, and by the tools that wait for a job. Never blocks.
void poll_document_job(AppState& app);

// Replaces Import features by the solids the job stored; the final step, or none when nothing changed
// or recording failed (said on the status line). The rebuild it asks for reports into `progress`.
std::optional<JobFinish> apply_import_links_broken(AppState& app, const std::vector<LinkedBody>& changes, bool single,
                                                   jobs::JobProgressHandle progress = {});

}  // namespace vx::app
