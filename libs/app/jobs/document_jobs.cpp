/*
 * Runs the bodies of the background jobs: opening a document, reading an exchange file, rendering,
 * and turning imports into stored bodies. Each body sets up the kernel for its thread, works with
 * the link's progress and cancel flag, and ends by sending one message, a result or a Failed. File
 * reads go through import_with_progress, whose callback both posts the phase and carries the
 * cancel back to the reader. Where a findings object is given, it is filled under its lock before
 * the message leaves, so whoever receives the message can already read it.
 */
#include "app/jobs/document_jobs.hpp"

#include <fmt/format.h>

#include "features/import_join.hpp"
#include "features/target.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"
#include "raytrace/png_writer.hpp"

namespace vx::app {
namespace {

// Valid UTF-8 kept as it is; each byte that starts no valid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A stray
    // continuation byte or an impossible lead gives 0.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text, or refused by the validator, loses its lead byte
    // alone and the scan resumes at the next byte. E2 82 41 thus gives two U+FFFD, for E2 and for
    // 82, then the letter A.
    if (n > 1 && (i + n > bytes.size() || !doc::is_valid_utf8(bytes.substr(i, n)))) n = 0;
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

kernel::adapter::ImportOptions as_options(const doc::ImportOptions& o) { return {o.heal, o.tolerance}; }

kernel::traits::FileFormat as_format(doc::FileFormat f) {
  switch (f) {
    case doc::FileFormat::Step: return kernel::traits::FileFormat::Step;
    case doc::FileFormat::Iges: return kernel::traits::FileFormat::Iges;
    case doc::FileFormat::Stl: return kernel::traits::FileFormat::Stl;
  }
  // Reached only by a value outside the enumerators, which is then taken as Step.
  return kernel::traits::FileFormat::Step;
}

std::string_view phase_text(std::uint32_t phase) {
  switch (phase) {
    case 0: return i18n::ui("Analyse du fichier", "Parsing the file");
    case 1: return i18n::ui("Conversion des entites", "Converting entities");
    // Phase 2 and whatever lies above it share this text.
    default: return i18n::ui("Reparation des pieces", "Healing parts");
  }
}

// The document jobs read every file the same way.
const kernel::adapter::ImportOptions kJobReadOptions{true, 0.00001};

void send_failure(const DocumentJobLink& link, std::string text) {
  (void)link.sender.send(document_job::Failed{std::move(text)});
}

}  // namespace

std::string path_to_text(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  const std::string& last = name.native();
  // A trailing slash leaves an empty file name, so "/a/b/" is shown whole where "/a/b.stp" gives
  // "b.stp".
  if (last.empty() || last == "." || last == "..") return lossy_utf8(path.native());
  return lossy_utf8(last);
}

std::vector<ImportSource> collect_document_imports(const doc::Document& document) {
  std::vector<ImportSource> out;
  for (const doc::Part& part : document.parts) {
    for (const doc::Feature& feature : part.features) {
      const auto* import = std::get_if<doc::feature_kind::Import>(&feature.kind);
      if (import == nullptr) continue;
      const doc::ImportFeature& f = import->value;
      // Only the path is compared: a later import of the same file with another format or other
      // options adds nothing, and those of the first one stand.
      const bool seen = std::any_of(out.begin(), out.end(), [&](const ImportSource& s) { return s.path == f.path; });
      if (!seen) out.push_back({f.path, as_format(f.format), as_options(f.options)});
    }
  }
  return out;
}

std::string preread_label(const std::string& path, std::optional<std::pair<std::size_t, std::size_t>> counter) {
  std::string label = persist::path_text(std::filesystem::path(path));
  if (counter && counter->second > 1) label += fmt::format(" ({}/{})", counter->first, counter->second);
  return label;
}

kernel::adapter::ImportProgressFn import_progress(jobs::JobProgress& progress, std::string label,
                                              const std::atomic<bool>& cancel) {
  // The label is owned by the callback, but the progress slot and the flag are held by reference:
  // both must outlive the read that calls it.
  return [&progress, label = std::move(label), &cancel](std::uint32_t phase, bool known, double fraction) {
    std::string text = fmt::format("{} : {}", label, phase_text(phase));
    if (known) text += " - " + jobs::percent_text(fraction);
    jobs::report_job_progress(progress, std::move(text),
                              known ? std::optional<float>(static_cast<float>(fraction)) : std::nullopt);
    // The answer is what stops a read: false at the first call after the flag is set.
    return !cancel.load();
  };
}

std::expected<kernel::adapter::ImportSummary, kernel::traits::BuildError> import_with_progress(
    jobs::JobProgress& progress, const std::atomic<bool>& cancel, const std::string& path,
    kernel::traits::FileFormat format, const kernel::adapter::ImportOptions& options,
    std::optional<std::pair<std::size_t, std::size_t>> counter, kernel::adapter::SolidBound most_solids) {
  return kernel::adapter::import_bodies(path, format, options,
                                    import_progress(progress, preread_label(path, counter), cancel), most_solids);
}

void open_document_job(DocumentJobLink link, std::filesystem::path path, std::uint64_t pass_through,
                       std::shared_ptr<OpenFindings> findings) {
  kernel::bridge::init_kernel_thread();
  jobs::report_job_progress(*link.progress, std::string(i18n::ui("Lecture du document", "Reading the document")),
                            std::nullopt);
  // The replay of a long history stops once the job is cancelled: nobody waits for what it finds.
  auto loaded = persist::open_for_editing(persist::read_document_file(path, link.cancel.get()));
  // The findings come before either message is sent, so a caller woken by the message never finds
  // them half written.
  if (findings) {
    const std::lock_guard held(findings->lock);
    if (loaded) findings->warnings = loaded->warnings;
    else findings->refusal = persist::persist_error_text(loaded.error());
  }
  if (!loaded) {
    send_failure(link, fmt::format("{} : {}", persist::path_text(path), persist::persist_error_text(loaded.error())));
    return;
  }
  const std::vector<ImportSource> files = collect_document_imports(loaded->document);
  // The flag is tested again between files, so a cancel during one read also skips those after it.
  // The counter starts at 1: the second of five files is labelled (2/5).
  for (std::size_t i = 0; i < files.size() && !link.cancel->load(); ++i) {
    // Only the cache matters here: a file that cannot be read is reported when it is used. A file of more
    // solids than an import takes is not read: its whole import refuses it, an import of one of its items
    // reads it then.
    (void)import_with_progress(*link.progress, *link.cancel, files[i].path, files[i].format, files[i].options,
                               std::make_pair(i + 1, files.size()), features::kImportSolids);
  }
  (void)link.sender.send(document_job::Opened{std::move(path), std::move(*loaded), pass_through});
}

void preread_import_job(DocumentJobLink link, std::string path, kernel::traits::FileFormat format) {
  kernel::bridge::init_kernel_thread();
  // The file is imported whole into the part: one of more solids than that takes is refused unread.
  auto read = import_with_progress(*link.progress, *link.cancel, path, format, kJobReadOptions, std::nullopt,
                                   features::kImportSolids);
  if (!read) {
    send_failure(link, features::import_read_error_text(read.error()));
    return;
  }
  // Entities the read could not convert do not fail the job: they travel as a warning with the
  // successful answer.
  std::string warning = kernel::adapter::unconverted_warning(read->unconverted);
  (void)link.sender.send(document_job::FileRead{std::move(path), format, std::move(warning)});
}

namespace {

void render_picture(DocumentJobLink link, raytrace::RenderJobInput input, PictureFindings& findings) {
  raytrace::JobProgressSink sink(link.progress);
  sink.report(i18n::ui("Preparation de la scene", "Preparing the scene"), false, 0);
  raytrace::TraceSceneCache scratch;
  // A cache handed in with the input is used and keeps what this render prepares; otherwise the
  // scratch one serves and dies with the function. The prepared scene must not be used past that
  // point, which is why the render runs here too.
  raytrace::TraceSceneCache& cache = input.cache ? *input.cache : scratch;
  const raytrace::PreparedScene prepared = raytrace::prepare_trace_scene(cache, input.scene, input.device, input.gpu);
  auto image = raytrace::run_render_job(prepared, input.settings, input.camera,
                                        raytrace::RenderSize{input.width, input.height, input.passes}, sink,
                                        *link.cancel);
  // A render without an image is answered as cancelled, before the findings are touched.
  if (!image) {
    send_failure(link, std::string(i18n::ui("Rendu annule", "Render cancelled")));
    return;
  }
  auto png = raytrace::write_png(static_cast<std::uint32_t>(input.width), static_cast<std::uint32_t>(input.height),
                                 image->pixels);
  {
    // An encoding error is not a Failed: it goes into the refusal, Pictured is still sent, and the
    // receiver must look at the findings to tell the two apart. The device is recorded in both
    // cases.
    const std::lock_guard held(findings.lock);
    if (png) findings.png = std::move(*png);
    else findings.refusal = std::move(png.error());
    findings.device = std::move(image->device);
  }
  (void)link.sender.send(document_job::Pictured{});
}

}  // namespace

void render_to_file_job(DocumentJobLink link, raytrace::RenderJobInput input,
                        std::shared_ptr<PictureFindings> findings) {
  kernel::bridge::init_kernel_thread();
  // With findings the picture stays in memory and run_final_render is not called at all; the two
  // routes send different messages, Pictured here and Rendered below.
  if (findings) return render_picture(std::move(link), std::move(input), *findings);
  raytrace::JobProgressSink sink(link.progress);
  raytrace::RenderOutcome outcome = raytrace::run_final_render(std::move(input), sink, *link.cancel);
  if (auto* shot = std::get_if<raytrace::RenderShot>(&outcome)) {
    (void)link.sender.send(document_job::Rendered{std::make_shared<const raytrace::RenderShot>(std::move(*shot))});
    return;
  }
  // An outcome that is not a shot must hold the error text, since std::get throws on another
  // alternative.
  send_failure(link, std::move(std::get<std::string>(outcome)));
}

void break_links_job(DocumentJobLink link, std::vector<BreakLinkEntry> entries, std::uint32_t pass_through) {
  kernel::bridge::init_kernel_thread();
  // All or nothing: the bodies gather here and are sent after the last entry, so a failure on the
  // third of five entries discards the first two and sends only its Failed.
  std::vector<LinkedBody> bodies;
  const std::size_t n = entries.size();
  for (std::size_t k = 0; k < n; ++k) {
    const BreakLinkEntry& entry = entries[k];
    // The counter shows from two entries up. Error texts use the bare name instead.
    const std::string label = n >= 2 ? fmt::format("{} ({}/{})", entry.name, k + 1, n) : entry.name;
    auto fail = [&](const kernel::traits::BuildError& error) {
      send_failure(link, fmt::format("{} : {}", entry.name, features::import_read_error_text(error)));
    };
    // This read fills the import cache under the progress callback, ahead of the copy below. An
    // entry that names one body is read without a bound on solids; one that takes the whole file
    // is held to the limit of an import.
    if (auto read =
            import_with_progress(*link.progress, *link.cancel, entry.source, entry.format, entry.options, std::nullopt,
                                 entry.body ? kernel::adapter::SolidBound{} : kernel::adapter::SolidBound{features::kImportSolids});
        !read) {
      return fail(read.error());
    }
    jobs::report_job_progress(*link.progress,
                              fmt::format("{} : {}", label, i18n::ui("Copie de la forme", "Copying the shape")),
                              std::nullopt);
    // Picks the entry's body with the same source, format and options as the read above, so the
    // two must be kept in step.
    auto shape = kernel::adapter::import_body(entry.source, entry.format, entry.body, entry.options);
    if (!shape) return fail(shape.error());
    const std::string stage(jobs::writing_solid_stage().ui());
    const jobs::ExportProgress writing{*link.progress, label, stage, *link.cancel};
    auto bytes = kernel::adapter::write_brep(*shape, [&](double fraction) { return writing(fraction); });
    if (!bytes) return fail(bytes.error());
    jobs::report_job_progress(*link.progress, fmt::format("{} : {}", label, i18n::ui("Empreinte", "Fingerprint")),
                              std::nullopt);
    // The hash is taken while the bytes are still here: they are moved into the stored form a few
    // lines below, and hashing after that would see an emptied buffer.
    const std::uint64_t hash =
        persist::fnv1a_64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // A source that is not valid UTF-8 is stored as an empty string rather than with replacement
    // characters, which would name another file.
    const bool unicode = doc::is_valid_utf8(entry.source);
    bodies.push_back({unicode ? entry.source : std::string(), doc::make_brep_form(std::move(*bytes), hash, true),
                      entry.flag, entry.feature, entry.number});
  }
  (void)link.sender.send(document_job::LinksBroken{std::move(bodies), pass_through});
}

}  // namespace vx::app
