/*
 * Writes bodies, and optionally their assembly tree, to a STEP or IGES file through a kernel
 * document. Bodies are added first and yield labels, the tree is then built over those labels, and
 * only after that is the document written to a temporary file. Any failure before the write
 * returns without touching the target. A failed write is sorted into a system error or a kernel
 * error, depending on what the system can tell about it.
 */
#include <fmt/format.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

#include "io/model_export/model_writers.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"

namespace vx::io {
namespace {

ExchangeError message(std::string_view fr, std::string_view en) {
  return exchange_error::Write{std::string(i18n::model(fr, en))};
}

// Returns an empty error code, which tests false, when nothing points to the disk. Other errno
// values are not passed on; free space in the file's folder is checked instead.
std::error_code disk_failure(int error, const std::filesystem::path& written) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO)
    return {error, std::generic_category()};
  struct statvfs fs {};
  // A bare file name has an empty parent path, which statvfs cannot look up, so the current folder
  // stands in.
  const std::filesystem::path folder = written.has_parent_path() ? written.parent_path() : ".";
  if (::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0) return std::make_error_code(std::errc::no_space_on_device);
  return {};
}

// Looks at the top node only: an assembly holding just an empty assembly still counts as a
// structure.
bool empty_structure(const ExportNode& node) {
  const auto* group = std::get_if<export_node::AssemblyNode>(&node.value);
  return group && group->children.empty();
}

}  // namespace

std::string_view unit_name(ExportUnit unit) {
  switch (unit) {
    case ExportUnit::Metre: return "M";
    case ExportUnit::Inch: return "INCH";
    // Leaves the switch for the return below, which also serves a value outside the enum;
    // unit_scale does the same.
    case ExportUnit::Millimetre: break;
  }
  return "MM";
}

double unit_scale(ExportUnit unit) {
  switch (unit) {
    case ExportUnit::Metre: return 0.001;
    case ExportUnit::Inch: return 1.0 / 25.4;
    case ExportUnit::Millimetre: break;
  }
  return 1.0;
}

std::expected<void, ExchangeError> write_xde_file(const std::filesystem::path& path, std::uint8_t format,
                                                  std::span<const ExportBody> bodies,
                                                  const std::optional<ExportNode>& structure,
                                                  const ModelExportOptions& options) {
  if (format > 2) return std::unexpected(message("format non gere par XDE", "format not supported by XDE"));
  // The document is released when the handle goes, on every path.
  kernel::adapter::XdeWriterHandle document = kernel::adapter::new_xde_writer();
  const std::string_view unit = unit_name(options.unit);
  document.write()->set_unit(unit);
  std::vector<std::int32_t> labels;
  labels.reserve(bodies.size());
  for (const ExportBody& body : bodies) {
    const std::int32_t label =
        body.shape ? kernel::adapter::export_model(document, *body.shape, body.name, body.colour) : -1;
    if (label < 0)
      return std::unexpected(
          exchange_error::Write{fmt::format(fmt::runtime(i18n::model("piece {}", "part {}")), body.name)});
    // labels[i] must belong to bodies[i], because a leaf's `part` indexes this list. Stopping at
    // the first failure keeps it free of gaps.
    labels.push_back(label);
  }
  if (structure && !empty_structure(*structure)) {
    auto built = add_assembly_labels(*document.write(), labels, *structure);
    if (!built) return std::unexpected(built.error());
  }
  const bool step = format < 2;
  const kernel::bridge::BindingError failure =
      step ? kernel::bridge::BindingError::StepWriteFailed : kernel::bridge::BindingError::IgesWriteFailed;
  // Set inside the callback, as the callback can only return an error code. It tells a kernel
  // failure apart from an error of the file system or the atomic write.
  bool kernel_failed = false;
  // The kernel writes by name: it gets the temporary file, which replaces `path` only once it is whole.
  auto written = persist::write_file_atomically_by(path, [&](const std::filesystem::path& temporary) {
    const std::string name = temporary.string();
    // Cleared just before the write, or an ENOSPC left by some earlier call could be taken for the
    // cause.
    errno = 0;
    const bool ok =
        step ? document.write()->write_step(name, format == 0 ? "AP214IS" : "AP242DIS", unit, options.precision)
             : document.write()->write_iges(name, unit);
    if (ok) return std::error_code{};
    // The kernel only says that it failed: a full disk (or a file size limit) is told by the system's
    // own error left from the failed write, or by the file system having no room left.
    if (const std::error_code cause = disk_failure(errno, temporary)) return cause;
    kernel_failed = true;
    return std::make_error_code(std::errc::io_error);
  });
  // Must be tested first: `written` reports the placeholder io_error in this case too and would
  // hide the kernel's failure.
  if (kernel_failed) return std::unexpected(exchange_error::Kernel{failure});
  if (!written) return std::unexpected(exchange_error::Io{written.error(), path.string()});
  return {};
}

}  // namespace vx::io
