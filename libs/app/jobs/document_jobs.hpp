#pragma once
// Document jobs that read files off the UI thread: opening a document (and warming the import cache
// with the files it imports), reading an exchange file into the import cache, and breaking the links
// of imports into stored bodies. Each body answers with one DocumentJobMessage.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/records/brep_form.hpp"
#include "io/drawing/drawing_import.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "kernel/adapter/import_cache.hpp"
#include "persist/document_io.hpp"
#include "raytrace/render_job.hpp"

namespace vx::app {

// The file name of a path as text (the whole text when it names no file); bytes that are not UTF-8
// show as U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

struct ImportSource {
  std::string path;
  kernel::traits::FileFormat format = kernel::traits::FileFormat::Step;
  kernel::adapter::ImportOptions options;
  bool operator==(const ImportSource&) const = default;
};

// The distinct files a document imports, by exact path text, in order of first appearance.
std::vector<ImportSource> collect_document_imports(const doc::Document& document);

// The label of a file's progress: its name, with " (i/n)" for file i of a batch of n > 1.
std::string preread_label(const std::string& path, std::optional<std::pair<std::size_t, std::size_t>> counter);

// Posts "label : Parsing the file - 40 %" (the fraction only when known); answers "go on" until
// `cancel` is set.
kernel::adapter::ImportProgressFn import_progress(jobs::JobProgress& progress, std::string label,
                                              const std::atomic<bool>& cancel);

// Reads a file into the import cache, posting "label : phase - 40 %"; the label is the file name,
// with " (i/n)" for file i of n > 1. Stops once `cancel` is set. A read for a part's import is bounded
// by the solids an import takes (`most_solids`).
std::expected<kernel::adapter::ImportSummary, kernel::traits::BuildError> import_with_progress(
    jobs::JobProgress& progress, const std::atomic<bool>& cancel, const std::string& path,
    kernel::traits::FileFormat format, const kernel::adapter::ImportOptions& options,
    std::optional<std::pair<std::size_t, std::size_t>> counter, kernel::adapter::SolidBound most_solids = std::nullopt);

struct LinkedBody {
  std::string source;  // the source path as text; empty when it is not valid Unicode
  doc::BrepForm body;
  std::uint8_t flag = 0;
  std::uint64_t feature = 0;
  std::uint32_t number = 0;
};

// One import whose link is to be broken, as its command lists it.
struct BreakLinkEntry {
  std::string name;
  std::uint64_t feature = 0;
  std::uint32_t number = 0;
  std::optional<std::int32_t> body;  // none: the file's only body
  std::string source;
  kernel::adapter::ImportOptions options;
  kernel::traits::FileFormat format = kernel::traits::FileFormat::Step;
  std::uint8_t flag = 0;
};

namespace document_job {
struct Opened {
  std::filesystem::path path;
  persist::LoadedDocument document;
  std::uint64_t pass_through = 0;
};
struct Imported {
  std::filesystem::path path;
  doc::Document document;
  std::optional<doc::Index> assembly;  // the assembly to show; none: a part
  std::string warning;                 // what the read left out
};
struct FileRead {
  std::string path;
  kernel::traits::FileFormat format = kernel::traits::FileFormat::Step;
  std::string warning;  // what the read left out, in the model language; empty for none
};
// A control call has added an Import feature, whose rebuild reads the file: the job holds its slot until
// that rebuild has ended, other calls told meanwhile that a task runs.
struct FeatureAdded {};
struct Written {
  std::filesystem::path path;
};
// A DXF or SVG drawing read for the sketch open when the read began (its part and feature), or why not.
struct DrawingRead {
  std::filesystem::path path;
  std::expected<io::DrawingImport, std::string> drawing;
  doc::Index part = 0;
  std::optional<doc::FeatureId> sketch;
};
struct LinksBroken {
  std::vector<LinkedBody> bodies;
  std::uint32_t pass_through = 0;
};
// The written render: its path, summary ("1920 × 1080 · 256 passes · 12 s · CPU · 8 threads") and a
// thumbnail at most 240 pixels wide.
struct Rendered {
  std::shared_ptr<const raytrace::RenderShot> image;
};
struct Failed {
  std::string text;  // in the interface language
};
// A control call's render has put its picture in the call's PictureFindings.
struct Pictured {};
// A control call's sketch solve has left its answer with the call.
struct SketchSolved {};
}  // namespace document_job

using DocumentJobMessage =
    std::variant<document_job::Opened, document_job::Imported, document_job::FileRead, document_job::Written,
                 document_job::LinksBroken, document_job::Rendered, document_job::Failed, document_job::DrawingRead,
                 document_job::Pictured, document_job::FeatureAdded, document_job::SketchSolved>;

// What every document job body is given besides its own inputs.
struct DocumentJobLink {
  jobs::Sender<DocumentJobMessage> sender;
  jobs::JobProgressHandle progress;
  jobs::CancelFlag cancel;
};

// What an open found, for the caller that started it (a control call answers with it): the reader's
// refusal, or the warnings of the document it sends. Set before the job's message is sent.
struct OpenFindings {
  std::mutex lock;
  std::optional<std::string> refusal;  // the reader's error text, in the interface language
  std::vector<std::string> warnings;
};

void open_document_job(DocumentJobLink link, std::filesystem::path path, std::uint64_t pass_through,
                       std::shared_ptr<OpenFindings> findings = {});
void preread_import_job(DocumentJobLink link, std::string path, kernel::traits::FileFormat format);
void break_links_job(DocumentJobLink link, std::vector<BreakLinkEntry> entries, std::uint32_t pass_through);
// What a control call's render made, for the call: the picture encoded as PNG and the device that traced
// it, or why it could not be encoded. Set before the job's Pictured is sent.
struct PictureFindings {
  std::mutex lock;
  std::vector<std::uint8_t> png;
  std::string device;
  std::optional<std::string> refusal;
};
// Renders, writes the PNG beside the output path and renames it over; Rendered, or Failed with "Rendu
// annule" / "Render cancelled" or the system's write error. For a control call (`findings`), the picture
// is encoded into `findings` instead, the output path unused, and Pictured sent.
void render_to_file_job(DocumentJobLink link, raytrace::RenderJobInput input,
                        std::shared_ptr<PictureFindings> findings = {});

}  // namespace vx::app
