#pragma once
// Imported model files, read once per content for the whole process, and bodies kept as B-rep bytes.
//
// The cache key is the path as given, the file's modification time and size, the format and the
// options: a changed file makes a new key. Entries are shared read-only and never removed. The cache
// lock covers only lookups and stores; files are read outside it, so two threads asking for the same
// new file may both read it and the later store wins.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/traits/build_error.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/bridge/progress.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::kernel::adapter {

using ImportFormat = kernel::traits::FileFormat;

struct ImportOptions {
  bool heal = false;        // repair the model after reading (STEP, IGES)
  double tolerance = 1e-6;  // the repair's precision; the sewing tolerance for STL
  bool operator==(const ImportOptions&) const = default;
};

// Stage 0 reading the file, 1 transfer, 2 repair; `known` is false when the stage has no fraction.
// Answers true to go on.
using ImportProgressFn = std::function<bool(std::uint32_t stage, bool known, double fraction)>;

using SharedImportedModel = std::shared_ptr<const ImportedModel>;

// The most solids a read may give, for an import that takes the whole file into a part; none for no
// bound. A STEP or IGES file not read yet whose scan counts more is refused before the kernel reads it
// (import_solids_refusal), the read's cost growing with its solids; a file already read is the caller's
// to count.
using SolidBound = std::optional<std::uint64_t>;

// "le fichier donne 4096 solides, une importation en prend au plus 1024 (importez-le en document)" /
// "the file gives 4096 solids, an import takes at most 1024 (import it as a document)".
std::string import_solids_refusal(std::uint64_t solids, std::uint64_t bound, bool english);

std::expected<SharedImportedModel, kernel::traits::BuildError> load_import_cached(
    std::string_view path, ImportFormat format, const ImportOptions& options, const ImportProgressFn& progress,
    SolidBound most_solids = std::nullopt);

struct SummaryEdge {
  std::vector<Point3> points;
  std::uint8_t curve_class = 2;  // 0 line, 1 circle, 2 any other curve
  bool closed = false;
  bool operator==(const SummaryEdge&) const = default;
};

struct SummaryBody {
  std::optional<std::array<double, 3>> color;
  std::string name;
  std::vector<SummaryEdge> free_edges;
  bool has_faces = false;
  bool operator==(const SummaryBody&) const = default;
};

struct ImportSummary {
  std::vector<SummaryBody> bodies;
  std::vector<ImportedInstance> instances;
  std::vector<UnconvertedEntities> unconverted;
  bool operator==(const ImportSummary&) const = default;
};

// What a file holds, for the import dialogs and jobs.
std::expected<ImportSummary, kernel::traits::BuildError> import_bodies(std::string_view path, ImportFormat format,
                                                                      const ImportOptions& options,
                                                                      const ImportProgressFn& progress,
                                                                      SolidBound most_solids = std::nullopt);

// The names of the bodies the last successful read of a file with these options stored, without
// touching the file (no read, no look at its time or size), for the interface thread, which never reads
// a file: the rebuild and the import jobs read it. None while no read of it has succeeded.
std::optional<std::vector<std::string>> cached_body_names(std::string_view path, ImportFormat format,
                                                          const ImportOptions& options);
// The same read's entities of kinds the reader does not know, which it left out.
std::optional<std::vector<UnconvertedEntities>> cached_unconverted(std::string_view path, ImportFormat format,
                                                                   const ImportOptions& options);
// Counts the models the cache has stored: a change tells that cached_body_names may answer anew.
std::uint64_t import_cache_generation();

// A copy of one body's shape, or of the whole model without an index; never the cached shape itself.
// A file not read yet is read hearing `progress` (none: to its end), which may stop it: Cancelled.
std::expected<ShapeHandle, kernel::traits::BuildError> import_body(std::string_view path, ImportFormat format,
                                                                  std::optional<std::int32_t> index,
                                                                  const ImportOptions& options,
                                                                  const ImportProgressFn& progress = {},
                                                                  SolidBound most_solids = std::nullopt);

// Binary B-rep bytes of a body, for document storage; Cancelled when the callback stops the write.
std::expected<std::vector<std::uint8_t>, kernel::traits::BuildError> write_brep(
    const ShapeHandle& shape, const kernel::bridge::ProgressFn& progress);

// A stored body read back, reporting to the calling thread's progress hook.
std::expected<ShapeHandle, kernel::traits::BuildError> read_brep(std::span<const std::uint8_t> bytes, bool binary);

// The body name of an STL file: its file name up to the last dot ("STL" when the path names no file).
std::string stl_body_name(std::string_view path);

}  // namespace vx::kernel::adapter
