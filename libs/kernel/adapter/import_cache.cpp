/*
 * Reads STEP, IGES and STL files into models kept in one process-wide cache, so that a second
 * request for an unchanged file with the same options is served from memory. The imports go
 * through load_import_cached, which stats the file, looks it up and on a miss reads it and stores
 * the result; from that shared, constant model one caller takes a summary and another a copy of
 * one shape. Two lookups by path and options answer from the last stored read without touching the
 * disk, and a counter of stores lets callers notice new content. Conversion of shapes to and from
 * BRep bytes stands beside this and does not use the cache.
 */
#include "kernel/adapter/import_cache.hpp"

#include <sys/stat.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/brep_bytes.hpp"
#include "kernel/adapter/file_guard.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/progress_hook.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {

using kernel::traits::BuildError;

namespace {

namespace text {
// Each message holds its French wording first and its English one second. Those ending in a
// separator are prefixes: the path or the reason is appended to them.
constexpr Message cannot_read_stl{"lecture STL impossible : ", "cannot read STL: "};
constexpr Message cannot_read{"lecture impossible : ", "cannot read: "};
constexpr Message reason_separator{" : ", ": "};
constexpr Message item{"element ", "item "};
constexpr Message missing_from_file{" absent du fichier", " missing from the file"};
constexpr Message cannot_write_brep{"ecriture BRep impossible", "cannot write BRep"};
constexpr Message cannot_read_brep{"lecture BRep impossible", "cannot read BRep"};
}  // namespace text

// What makes two reads the same: a change of any field gives another entry, so a file rewritten
// with a new time or size is read again. Ordering is that of the tuple in tied(), so a new field
// must be added there too or it will not tell keys apart.
struct CacheKey {
  std::string path;
  std::optional<std::pair<std::int64_t, std::int64_t>> modified;  // seconds and nanoseconds since 1970
  std::uint64_t size = 0;
  ImportFormat format = ImportFormat::Step;
  bool heal = false;
  // The tolerance is kept as its bit pattern because integers always have a strict order, which
  // the map needs and a NaN double would break. Equality is therefore exact: 0.0 and -0.0 are two
  // keys.
  std::uint64_t tolerance_bits = 0;

  auto tied() const { return std::tie(path, modified, size, format, heal, tolerance_bits); }
  bool operator<(const CacheKey& other) const { return tied() < other.tied(); }
};

// A file as its readers name it, whatever its time and size.
struct FileKey {
  std::string path;
  ImportFormat format = ImportFormat::Step;
  bool heal = false;
  std::uint64_t tolerance_bits = 0;

  auto tied() const { return std::tie(path, format, heal, tolerance_bits); }
  bool operator<(const FileKey& other) const { return tied() < other.tied(); }
};

// The lock guards both maps, which share ownership of the models they hold. The counter is atomic
// so that it can be read without the lock.
struct ImportCache {
  std::mutex lock;
  std::map<CacheKey, SharedImportedModel> models;
  std::map<FileKey, SharedImportedModel> latest;  // the model each file's last read stored
  std::atomic<std::uint64_t> stores{0};
};

ImportCache& import_cache() {
  static ImportCache cache;
  return cache;
}

// Three rows of four numbers, the fourth of each row being the translation: no rotation and no
// shift.
constexpr std::array<double, 12> identity_placement{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

std::expected<ImportedModel, BuildError> read_stl_model(const std::string& path, double tolerance,
                                                        const kernel::bridge::StagedProgressFn& staged,
                                                        const std::atomic<bool>& cancelled) {
  std::string why;
  // The tolerance has a floor: 0 or a negative value is read as 1e-7.
  auto shape = read_stl(path, std::max(tolerance, 1e-7), &why, staged);
  // Cancellation is tested before the failure message is built, since a stopped read also comes
  // back without a shape and would otherwise be reported as an unreadable file.
  if (!shape && cancelled.load()) return std::unexpected(BuildError::cancelled());
  if (!shape) {
    std::string message = pick(text::cannot_read_stl) + path;
    if (!why.empty()) message += pick(text::reason_separator) + why;
    return std::unexpected(BuildError::failed(std::move(message)));
  }
  ImportedModel model;
  const std::string name = stl_body_name(path);
  // The model needs both a whole shape and a body's shape, and an STL gives one. The clone must be
  // taken before the original is moved into the body below.
  model.shape = kernel::bridge::clone_shape_handle(*shape);
  ImportedBody body;
  body.name = name;
  body.has_faces = true;
  body.shape = std::move(*shape);
  model.bodies.push_back(std::move(body));
  model.instances.push_back(ImportedInstance{std::nullopt, 0, name, identity_placement});
  return model;
}

// STL files leave early for their own reader, so the scan and the bound on solids concern STEP and
// IGES only. For these the scan runs first, the bound is tested on its count, and the same scan is
// then handed to import_model.
std::expected<ImportedModel, BuildError> read_model_file(const std::string& path, ImportFormat format,
                                                         const ImportOptions& options,
                                                         const ImportProgressFn& progress, SolidBound most_solids) {
  // Reports may come from the reader's repair workers, one at a time.
  std::atomic<bool> cancelled{false};
  // Adapts the reader's reports to the caller's callback: stages 0 and 1 pass as they are, any
  // later one becomes 2, and a negative fraction means that none is known. So staged(0, -1.0)
  // calls progress(0, false, -1.0). Without a callback the read always goes on.
  const kernel::bridge::StagedProgressFn staged = [&](std::uint32_t stage, double fraction) {
    if (!progress) return true;
    const bool go_on = progress(stage <= 1 ? stage : 2, fraction >= 0.0, fraction);
    // The reader only returns a failure, whatever its cause; this flag is how the code after it
    // tells a stop asked by the caller from a bad file.
    if (!go_on) cancelled.store(true);
    return go_on;
  };
  if (format == ImportFormat::Stl) return read_stl_model(path, options.tolerance, staged, cancelled);
  const bool iges = format == ImportFormat::Iges;
  // The scan of a large file takes seconds before the kernel's first report: it hears the caller too.
  const ModelFileScan scan =
      scan_model_file(path, iges ? ModelFileKind::Iges : ModelFileKind::Step, [&] { return !staged(0, -1.0); });
  if (scan.stopped) return std::unexpected(BuildError::cancelled());
  // The count is meaningful only for a file the scan accepted, hence the test of acceptable()
  // first. With a bound of 100, 100 solids pass and 101 are refused before the kernel reads
  // anything. A refused scan is not reported here but goes on to import_model.
  if (most_solids && scan.acceptable() && scan.solids > *most_solids)
    return std::unexpected(BuildError::failed(import_solids_refusal(scan.solids, *most_solids, i18n::model_english())));
  std::string why;
  auto model = import_model(path, iges, options.heal, options.tolerance, staged, &why, &scan);
  if (model) return std::move(*model);
  if (cancelled.load()) return std::unexpected(BuildError::cancelled());
  std::string message = pick(text::cannot_read) + path;
  if (!why.empty()) message += pick(text::reason_separator) + why;
  return std::unexpected(BuildError::failed(std::move(message)));
}

// Types 0 and 1 keep their number; all others, negative ones included, fall into class 2.
std::uint8_t curve_class(std::int32_t curve_type) {
  return curve_type == 0 ? 0 : curve_type == 1 ? 1 : 2;
}

}  // namespace

std::string import_solids_refusal(std::uint64_t solids, std::uint64_t bound, bool english) {
  const std::string count = std::to_string(solids), most = std::to_string(bound);
  return english ? "the file gives " + count + " solids, an import takes at most " + most + " (import it as a document)"
                 : "le fichier donne " + count + " solides, une importation en prend au plus " + most +
                       " (importez-le en document)";
}

// Only the last extension is dropped: "/a/part.v2.stl" gives "part.v2". A path ending in a slash
// has no file name and gives "STL".
std::string stl_body_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (file.empty() || file == "." || file == "..") return "STL";
  const std::size_t dot = file.find_last_of('.');
  // A leading dot is no extension: ".stl" keeps its whole name instead of becoming empty.
  if (dot == std::string_view::npos || dot == 0) return std::string(file);
  return std::string(file.substr(0, dot));
}

// The lock is held for the lookup and for the store, not for the read between them, so a long
// import does not block other files. Two threads missing on the same key may both read it; the
// later store replaces the earlier, and each caller keeps a valid model through its own pointer.
// Failures and cancellations are not stored, so the next call tries again.
std::expected<SharedImportedModel, BuildError> load_import_cached(std::string_view path_view, ImportFormat format,
                                                                  const ImportOptions& options,
                                                                  const ImportProgressFn& progress,
                                                                  SolidBound most_solids) {
  const std::string path(path_view);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::unexpected(BuildError::failed(path + pick(text::reason_separator) + file_failure_words(errno)));
  }
  CacheKey key;
  key.path = path;
  // A time before 1970 is left out of the key, and such a file is told apart by its size and the
  // other fields.
  if (info.st_mtim.tv_sec >= 0) key.modified = std::pair<std::int64_t, std::int64_t>(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  key.size = static_cast<std::uint64_t>(info.st_size);
  key.format = format;
  key.heal = options.heal;
  key.tolerance_bits = std::bit_cast<std::uint64_t>(options.tolerance);

  ImportCache& cache = import_cache();
  {
    const std::lock_guard lock(cache.lock);
    // A hit returns at once, with no progress report and no change to the store counter.
    if (const auto found = cache.models.find(key); found != cache.models.end()) return found->second;
  }
  auto read = read_model_file(path, format, options, progress, most_solids);
  if (!read) return std::unexpected(std::move(read.error()));
  SharedImportedModel model = std::make_shared<const ImportedModel>(std::move(*read));
  {
    const std::lock_guard lock(cache.lock);
    // This copy of the key's fields must come before the next statement, which moves the key away.
    cache.latest.insert_or_assign(FileKey{key.path, key.format, key.heal, key.tolerance_bits}, model);
    cache.models.insert_or_assign(std::move(key), model);
    // Counted after both maps are updated and still under the lock, so whoever sees the new number
    // finds the new model in a lookup.
    cache.stores.fetch_add(1, std::memory_order_release);
  }
  return model;
}

namespace {

// The model the last successful read of the file with these options stored, without touching the file;
// null while none has succeeded.
SharedImportedModel cached_model(std::string_view path, ImportFormat format, const ImportOptions& options) {
  ImportCache& cache = import_cache();
  const std::lock_guard lock(cache.lock);
  const auto found =
      cache.latest.find(FileKey{std::string(path), format, options.heal, std::bit_cast<std::uint64_t>(options.tolerance)});
  return found == cache.latest.end() ? nullptr : found->second;
}

}  // namespace

// No value means that no read has been stored for these options; an empty list means that one was
// and left nothing unconverted.
std::optional<std::vector<UnconvertedEntities>> cached_unconverted(std::string_view path, ImportFormat format,
                                                                   const ImportOptions& options) {
  const SharedImportedModel model = cached_model(path, format, options);
  if (!model) return std::nullopt;
  return model->unconverted;
}

// Names come in body order with repeats kept, so a position here is the index import_body takes.
std::optional<std::vector<std::string>> cached_body_names(std::string_view path, ImportFormat format,
                                                          const ImportOptions& options) {
  const SharedImportedModel model = cached_model(path, format, options);
  if (!model) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(model->bodies.size());
  for (const ImportedBody& body : model->bodies) names.push_back(body.name);
  return names;
}

// Grows by one with each successful read, starting from 0. The acquire pairs with the release in
// load_import_cached.
std::uint64_t import_cache_generation() { return import_cache().stores.load(std::memory_order_acquire); }

std::expected<ImportSummary, BuildError> import_bodies(std::string_view path, ImportFormat format,
                                                       const ImportOptions& options,
                                                       const ImportProgressFn& progress, SolidBound most_solids) {
  auto model = load_import_cached(path, format, options, progress, most_solids);
  if (!model) return std::unexpected(std::move(model.error()));
  ImportSummary summary;
  for (const ImportedBody& body : (*model)->bodies) {
    SummaryBody out;
    out.color = body.color;
    out.name = body.name;
    out.has_faces = body.has_faces;
    for (const ImportedEdge& edge : body.free_edges) {
      out.free_edges.push_back(SummaryEdge{edge.points, curve_class(edge.curve_type), edge.closed});
    }
    summary.bodies.push_back(std::move(out));
  }
  summary.instances = (*model)->instances;
  summary.unconverted = (*model)->unconverted;
  return summary;
}

// With an index, counted from 0, the result is that body; without one it is the model's whole
// shape. The pointer `taken` looks into the cached model, which the local `model` keeps alive
// until the copy is made.
std::expected<ShapeHandle, BuildError> import_body(std::string_view path, ImportFormat format,
                                                   std::optional<std::int32_t> index, const ImportOptions& options,
                                                   const ImportProgressFn& progress, SolidBound most_solids) {
  const ImportProgressFn to_the_end = [](std::uint32_t, bool, double) { return true; };
  auto model = load_import_cached(path, format, options, progress ? progress : to_the_end, most_solids);
  if (!model) return std::unexpected(std::move(model.error()));
  const ImportedModel& m = **model;
  const ShapeHandle* taken = nullptr;
  if (index) {
    // With three bodies, 0 to 2 are accepted; 3 and -1 are refused with the index in the message.
    if (*index < 0 || static_cast<std::size_t>(*index) >= m.bodies.size()) {
      return std::unexpected(
          BuildError::failed(pick(text::item) + std::to_string(*index) + pick(text::missing_from_file)));
    }
    taken = &m.bodies[static_cast<std::size_t>(*index)].shape;
  } else {
    if (!m.shape) return std::unexpected(BuildError::empty_solid());
    taken = &*m.shape;
  }
  // The cached shape is shared read-only: callers get their own copy.
  ShapeHandle copy = kernel::bridge::copy_shape(*taken);
  if (is_empty_shape(copy)) return std::unexpected(BuildError::empty_solid());
  return copy;
}

std::expected<std::vector<std::uint8_t>, BuildError> write_brep(const ShapeHandle& shape,
                                                                const kernel::bridge::ProgressFn& progress) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  bool cancelled = false;
  // Wraps the caller's callback to remember a refusal, so that a failed write can be reported as
  // cancelled instead of as a kernel error.
  const kernel::bridge::ProgressFn plain = [&](double fraction) {
    const bool go_on = !progress || progress(fraction);
    if (!go_on) cancelled = true;
    return go_on;
  };
  auto bytes = brep_to_bytes(shape, true, plain);
  if (bytes) return std::move(*bytes);
  if (cancelled) return std::unexpected(BuildError::cancelled());
  return std::unexpected(kernel_error(text::cannot_write_brep));
}

std::expected<ShapeHandle, BuildError> read_brep(std::span<const std::uint8_t> bytes, bool binary) {
  const SharedProgressHook hook = current_progress_hook();
  // The hook is told of progress but its answer is ignored: this read cannot be cancelled through
  // it. Both tests are needed, as the holder may be absent or may hold no function.
  const kernel::bridge::ProgressFn listen = [&hook](double fraction) {
    if (hook && *hook) (*hook)(fraction);
    return true;
  };
  auto shape = brep_from_bytes(bytes, binary, listen);
  if (!shape) return std::unexpected(kernel_error(text::cannot_read_brep));
  // Bytes that decode correctly can still describe an empty shape, which is reported apart from a
  // decoding failure.
  if (is_empty_shape(*shape)) return std::unexpected(BuildError::empty_solid());
  return std::move(*shape);
}

}  // namespace vx::kernel::adapter
