#pragma once
// The kernel's messenger prints its reports (transfer statistics with temporary file names, parse
// errors, misleading "File not found" lines) on the standard output of whatever program runs it. Its
// printers are replaced once at start-up by one that prints nothing and hands the alarms and failures
// a thread reports to the collector that thread has open, so that a failed read can tell why.
#include <cstddef>
#include <string>
#include <vector>

namespace vx::kernel::model {

// Once per process; the modelling unit does it when the program starts, later calls do nothing.
void silence_kernel_console() noexcept;

// While it lives, the kernel's alarm and failure reports sent from this thread are kept in order (each
// once, at most kMaxKept, trimmed of the kernel's banner stars). Collectors nest: the innermost keeps
// them.
class KernelReports {
 public:
  static constexpr std::size_t kMaxKept = 8;

  KernelReports() noexcept;
  ~KernelReports();
  KernelReports(const KernelReports&) = delete;
  KernelReports& operator=(const KernelReports&) = delete;

  const std::vector<std::string>& messages() const noexcept { return messages_; }
  // The reports joined with "; ", empty when there were none.
  std::string joined() const;
  void add(std::string text);

 private:
  KernelReports* outer_;
  std::vector<std::string> messages_;
};

// A kernel report without its banner: "**** ERR StepFile : Undefined Parsing: Line 7: ... ****" gives
// "Line 7: ...".
std::string trimmed_kernel_report(std::string text);

}  // namespace vx::kernel::model
