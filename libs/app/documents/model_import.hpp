#pragma once
// Importing a STEP, IGES or STL file into a document: one new part per body of the file (an Import
// feature that reads that body again, and a 3D sketch of its free curves), and the file's assembly
// structure as new assemblies placing those parts. Works on a copy; the caller installs the result.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/document/document.hpp"
#include "kernel/adapter/import_cache.hpp"

namespace vx::app {

struct ImportOutcome {
  std::optional<doc::Index> assembly;  // the assembly to show; none: the part of the first body
  doc::Document document;
  std::string warning;  // the entities the read left out, in the model language; empty for none
};

// "format non reconnu (STEP, IGES ou STL)" for another extension, the reader's text for an unreadable
// file, "fichier sans piece" for a file without bodies, "{path} : le solide resultat est vide" when no
// body holds a face or a free edge. The file is noted as imported, so that a save of
// the document may embed it.
// `read` reads the file's bodies (the import job's shows its progress and stops when cancelled); by
// default they are read at once.
// A STEP or IGES file whose scan counts more placed solids than kImportDocumentSolids is refused before
// the read, with document_import_refusal. Once `cancel` is set, the scan, the making of the items and
// their naming stop with the kernel's cancel text ("operation annulee").
using BodyReader = std::function<std::expected<kernel::adapter::ImportSummary, kernel::traits::BuildError>(
    const std::string& path, kernel::traits::FileFormat format, const kernel::adapter::ImportOptions& options)>;
std::expected<ImportOutcome, std::string> import_cad_file(const doc::Document& document,
                                                          const std::filesystem::path& path,
                                                          const doc::ImportOptions& options,
                                                          const BodyReader& read = {},
                                                          const std::atomic<bool>* cancel = nullptr);

// The most placed solids a document import takes: each one becomes a component of the document's
// assemblies, and the assembly workspace shows 100,000 of them.
inline constexpr std::uint64_t kImportDocumentSolids = 100000;
// "le fichier donne 131072 solides, une importation en document en prend au plus 100000" /
// "the file gives 131072 solids, a document import takes at most 100000".
std::string document_import_refusal(std::uint64_t solids);

// The same from what the reader found in the file, in time near-linear in its items.
std::expected<ImportOutcome, std::string> import_model_items(const doc::Document& document,
                                                             const std::filesystem::path& path, doc::FileFormat format,
                                                             const doc::ImportOptions& options,
                                                             const kernel::adapter::ImportSummary& file,
                                                             const std::atomic<bool>* cancel = nullptr);

doc::FeatureKind import_feature_kind(const std::string& path, doc::FileFormat format, std::optional<doc::Index> item,
                                     double tolerance, bool heal, doc::BooleanOp op);

using doc::unique_name;

// One part exactly as a new document has it, nothing else.
bool is_untouched_document(const doc::Document& document);

// Translation from the fourth column, rotation quaternion (x, y, z, w) from the 3x3 block, normalised.
doc::Transform transform_from_matrix(const std::array<double, 12>& placement);

// The free curves of a body as a 3D sketch: lines, circles, arcs and splines through merged points.
doc::Sketch3dFeature sketch_of_curves(std::span<const kernel::adapter::SummaryEdge> curves);

}  // namespace vx::app
