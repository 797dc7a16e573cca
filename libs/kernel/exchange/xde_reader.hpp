#pragma once
// Reading STEP and IGES model files into bodies (distinct parts with names and colours) and placed
// instances (the assembly tree), through the kernel's XDE document layer.
//
// A reader serves one read: `read` fills it, the accessors read it. Accessors never fail: an index
// out of range gives a null shape, empty text, -1, false or an untouched list.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/exchange/exchange_progress.hpp"
#include "kernel/exchange/iges_references.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::exchange {

class VextrelXdeReader {
 public:
  struct Data;

  VextrelXdeReader();
  ~VextrelXdeReader();
  VextrelXdeReader(const VextrelXdeReader&) = delete;
  VextrelXdeReader& operator=(const VextrelXdeReader&) = delete;

  // True when the file was read and gave at least one body. With `parallel_repair` the kernel's own
  // repair during transfer is replaced by a parallel repair afterwards. Stages reported: 0 reading the
  // file, 1 transfer, 2 repair; the callback answers true to cancel. `progress` may be null.
  bool read(std::string_view path, bool iges, bool parallel_repair, double precision,
            StagedProgressFn progress, void* context) noexcept;

  // After a failed read, the kernel's alarms and failures that came with it ("Line 7: Incorrect
  // syntax: ..."), joined with "; "; empty when it said nothing or the read succeeded.
  const std::string& failure_reason() const noexcept { return failure_; }
  // Where a failed read stopped, for a reason when the kernel gave none.
  enum class Stop : std::uint8_t { None, ReadingFile, Transfer, NoBody, Repair, Fault };
  Stop stop() const noexcept { return stop_; }

  // A STEP file whose solids share one closed shell as their outer boundary is refused before its
  // transfer: the kernel repairs and copies the shell once for each solid (10,000 solids over one shell
  // took a minute and a gigabyte), and such solids are one solid many times over. The file's entity
  // numbers (#n) of the solid refused, of the first solid over that shell, and of the shell.
  struct SharedShell {
    std::int32_t solid = 0, first_solid = 0, shell = 0;
  };
  const std::optional<SharedShell>& shared_shell() const noexcept { return shared_shell_; }

  // A STEP file whose parse left a failure on an entity (a value of the wrong kind, a wrong count of
  // parameters, a reference to an entity of the wrong type) or on the file as a whole is refused before
  // its transfer, which would read the entity as something else (a boolean .MAYBE. as true). The
  // entity's number (#n, 0 for the file) and the kernel's words for the first failure.
  struct StepCheckFault {
    std::int32_t instance = 0;
    std::string message;
  };
  const std::optional<StepCheckFault>& step_check_fault() const noexcept { return step_check_; }

  // An IGES file whose entities, as the kernel parsed them, refer to each other in a loop, nest too
  // deep or unfold into too many occurrences is refused before its transfer, which follows them without
  // end. The file's text is checked for the same before the kernel reads it; this check sees what the
  // kernel's own reading of damaged records made of it. The entity by its directory entry's number.
  struct IgesRefusal {
    IgesReferenceFault::Kind kind = IgesReferenceFault::Kind::Loop;
    std::uint64_t entity = 0;
    std::uint32_t type = 0;
  };
  const std::optional<IgesRefusal>& iges_refusal() const noexcept { return iges_refusal_; }

  // An IGES file whose transfer made no shape: the first entity the kernel failed to convert (by its
  // directory entry's number, with its type and form) and the kernel's words for why, empty when it gave
  // none (an entity of a kind it does not convert, or one it passed over without a word).
  struct IgesTransferFault {
    std::uint64_t entity = 0;
    std::uint32_t type = 0, form = 0;
    std::string message;
  };
  const std::optional<IgesTransferFault>& iges_transfer_fault() const noexcept { return iges_transfer_; }

  // After an IGES read: the entity types the kernel's reader does not know, which the transfer leaves
  // out without a word, and how many entities of each the file holds.
  struct IgesUnconverted {
    std::uint32_t type = 0;
    std::uint64_t count = 0;
    bool operator==(const IgesUnconverted&) const = default;
  };
  const std::vector<IgesUnconverted>& iges_unconverted() const noexcept { return iges_unconverted_; }

  model::Shape model_shape() const noexcept;
  std::int32_t body_count() const noexcept;
  model::Shape body_shape(std::int32_t index) const noexcept;
  std::string body_name(std::int32_t index) const noexcept;
  // Writes red, green, blue to rgb[0..2] when the body has a colour and rgb has more than 2 slots.
  bool body_color(std::int32_t index, std::span<double> rgb) const noexcept;
  bool body_has_faces(std::int32_t index) const noexcept;
  // Free edges (bounding no face) as polylines: the edge count E, then per edge the curve kind
  // (GeomAbs_CurveType order), the closed flag (1 or 0), the point count n and n points x, y, z.
  void body_free_edges(std::int32_t index, std::vector<double>& out) const noexcept;

  std::int32_t instance_count() const noexcept;
  std::int32_t instance_parent(std::int32_t index) const noexcept;
  std::int32_t instance_body(std::int32_t index) const noexcept;
  std::string instance_name(std::int32_t index) const noexcept;
  // The placement relative to the parent as a 3x4 matrix row by row (rotation times scale, then the
  // translation); needs at least 12 slots.
  void instance_transform(std::int32_t index, std::span<double> out) const noexcept;

  Data& data() noexcept { return *data_; }
  const Data& data() const noexcept { return *data_; }

 private:
  std::unique_ptr<Data> data_;
  std::string failure_;
  Stop stop_ = Stop::None;
  std::optional<SharedShell> shared_shell_;
  std::optional<StepCheckFault> step_check_;
  std::optional<IgesRefusal> iges_refusal_;
  std::optional<IgesTransferFault> iges_transfer_;
  std::vector<IgesUnconverted> iges_unconverted_;
};

std::unique_ptr<VextrelXdeReader> new_xde_reader();

}  // namespace vx::kernel::exchange
