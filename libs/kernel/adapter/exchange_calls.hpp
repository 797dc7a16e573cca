#pragma once
// The application side of the exchange unit: model files (STEP, IGES) read into bodies and placed
// instances, STL files read into a solid, shapes added to an export document.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/traits/curves.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/owned.hpp"
#include "kernel/bridge/progress.hpp"
#include "kernel/bridge/shape.hpp"
#include "kernel/exchange/xde_writer.hpp"

namespace vx::kernel::adapter {

using kernel::bridge::BindingError;
using kernel::bridge::ShapeHandle;
using kernel::traits::Point3;

namespace bound {
struct XdeWriter { static constexpr std::string_view value = "VextrelXdeWriter"; };
}  // namespace bound

struct ModelFileScan;

using XdeWriterHandle = kernel::bridge::Owned<std::unique_ptr<kernel::exchange::VextrelXdeWriter>, bound::XdeWriter>;

// A free edge of a body (bounding no face) as a sampled polyline.
struct ImportedEdge {
  std::vector<Point3> points;
  std::int32_t curve_type = 0;  // the kernel's curve type (GeomAbs_CurveType order)
  bool closed = false;
  bool operator==(const ImportedEdge&) const = default;
};

struct ImportedBody {
  std::optional<std::array<double, 3>> color;  // non-linear sRGB
  std::string name;
  ShapeHandle shape;
  bool has_faces = false;
  std::vector<ImportedEdge> free_edges;
};

struct ImportedInstance {
  std::optional<std::int32_t> parent;
  std::optional<std::int32_t> body;  // in the reader's numbering
  std::string name;
  std::array<double, 12> placement{};  // 3x4 row by row: three linear coefficients, then the translation
  bool operator==(const ImportedInstance&) const = default;
};

// Entities of one type that the read left out, the kernel's reader knowing no such kind.
struct UnconvertedEntities {
  std::uint32_t type = 0;
  std::uint64_t count = 0;
  bool operator==(const UnconvertedEntities&) const = default;
};

struct ImportedModel {
  std::optional<ShapeHandle> shape;  // the whole model
  std::vector<ImportedBody> bodies;
  std::vector<ImportedInstance> instances;
  std::vector<UnconvertedEntities> unconverted;  // IGES
};

// "IGES : 2 entite(s) de type 9999, d'un genre que le lecteur ne connait pas, laissee(s) de cote" in the
// model language, the types joined with "; "; empty for none.
std::string unconverted_warning(const std::vector<UnconvertedEntities>& unconverted);

// StepReadFailed or IgesReadFailed when the file cannot be read, gives no body, or the callback stops.
// `why`, when given, then receives what the kernel's reader reported ("Line 7: Incorrect syntax: ...")
// or, for an IGES file that holds no IGES records, the first foreign line in the model language; it
// stays empty when nothing is known. `scanned`, when given, is scan_model_file's look at this file, which
// the caller has already taken.
std::expected<ImportedModel, BindingError> import_model(std::string_view path, bool iges, bool parallel_repair,
                                                        double precision,
                                                        const kernel::bridge::StagedProgressFn& progress,
                                                        std::string* why = nullptr,
                                                        const ModelFileScan* scanned = nullptr);

// OperationFailed when the file gives no shape or the callback stops; `why`, when given, then receives
// the reason in the model language when one is known (a binary count the file's size cannot hold), else
// stays empty. The callback hears the stages of import_model's.
std::expected<ShapeHandle, BindingError> read_stl(std::string_view path, double sewing_tolerance,
                                                  std::string* why = nullptr,
                                                  const kernel::bridge::StagedProgressFn& progress = {});

XdeWriterHandle new_xde_writer();
// The writer's label index of the added shape, or -1 when it was not added.
std::int32_t export_model(XdeWriterHandle& writer, const ShapeHandle& shape, std::string_view name,
                          std::optional<std::array<double, 3>> color);

// The free-edge list of one body: the edge count, then per edge its curve type, closed flag (above 0.5),
// point count and points. An edge cut short by the end of the list is dropped, with what follows.
std::vector<ImportedEdge> decode_free_edges(std::span<const double> list);

}  // namespace vx::kernel::adapter
