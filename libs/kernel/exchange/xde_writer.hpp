#pragma once
// Writing shapes with names and colours, and assemblies of placed instances, as STEP (AP214 or AP242)
// or IGES in a chosen length unit, through the kernel's XDE document layer. Model geometry is in
// millimetres; the unit ("MM", "M", "INCH") is set before the first shape is added.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::exchange {

class VextrelXdeWriter {
 public:
  struct Data;

  VextrelXdeWriter();
  ~VextrelXdeWriter();
  VextrelXdeWriter(const VextrelXdeWriter&) = delete;
  VextrelXdeWriter& operator=(const VextrelXdeWriter&) = delete;

  // 0.001 for exactly "M", 1/25.4 for exactly "INCH", else 1; stored and returned.
  double set_unit(std::string_view unit) noexcept;
  // The label index of the new shape, or -1. Colours are non-linear sRGB in 0..1.
  std::int32_t add_shape(const model::Shape& shape, std::string_view name, double red, double green,
                         double blue, bool has_colour) noexcept;
  std::int32_t add_assembly(std::string_view name) noexcept;
  // `placement`: exactly 12 numbers, a 3x4 matrix row by row (rotation, then translation in mm).
  bool add_instance(std::int32_t assembly, std::int32_t component, std::span<const double> placement,
                    std::string_view name) noexcept;
  // `schema`: "AP214IS" or "AP242DIS"; `precision` in millimetres.
  bool write_step(std::string_view path, std::string_view schema, std::string_view unit,
                  double precision) noexcept;
  bool write_iges(std::string_view path, std::string_view unit) noexcept;

  double scale() const noexcept;
  Data& data() noexcept { return *data_; }

 private:
  std::unique_ptr<Data> data_;
};

std::unique_ptr<VextrelXdeWriter> new_xde_writer();

}  // namespace vx::kernel::exchange
