/*
 * Converts shapes to B-rep bytes and back through the kernel's in-memory writer and reader. Both
 * directions wrap the progress callback into an entry and a context, which go to the kernel
 * together, and require both the `ok` flag and a non-null answer.
 */
#include "kernel/adapter/brep_bytes.hpp"

#include <string_view>

#include "kernel/model/base/brep_io.hpp"

namespace vx::kernel::adapter {

using kernel::bridge::BindingError;
using kernel::bridge::ShapeHandle;

std::expected<std::vector<std::uint8_t>, BindingError> brep_to_bytes(const ShapeHandle& shape, bool binary,
                                                                     const kernel::bridge::ProgressFn& progress) {
  const kernel::bridge::KernelProgress pair = kernel::bridge::brep_write_progress(progress);
  bool ok = false;
  const std::unique_ptr<std::string> written =
      kernel::model::vextrel_brep_write(shape.read(), binary, ok, pair.entry, pair.context);
  if (!ok || !written) return std::unexpected(BindingError::OperationFailed);
  // Copies the characters into bytes of their own, as the string is freed on return.
  return std::vector<std::uint8_t>(written->begin(), written->end());
}

std::expected<ShapeHandle, BindingError> brep_from_bytes(std::span<const std::uint8_t> bytes, bool binary,
                                                         const kernel::bridge::ProgressFn& progress) {
  const kernel::bridge::KernelProgress pair = kernel::bridge::brep_read_progress(progress);
  bool ok = false;
  // Borrows the caller's bytes without a copy; the size goes along, so zero bytes inside binary
  // data do not end it.
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  kernel::model::Shape read = kernel::model::vextrel_brep_read(view, binary, ok, pair.entry, pair.context);
  if (!ok || !read) return std::unexpected(BindingError::OperationFailed);
  return ShapeHandle(std::move(read));
}

}  // namespace vx::kernel::adapter
