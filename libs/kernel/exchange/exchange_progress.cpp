/*
 * Carries progress from a file read to the application and its wish to cancel back into the
 * kernel. Bytes pulled by the parser and position changes of the kernel's indicator both end in
 * report_progress, which thins them out and records a cancellation in the shared state. That flag
 * is never cleared here: it ends the byte stream, answers UserBreak and prevents a second attempt
 * at reading.
 */
#include "kernel/exchange/exchange_progress.hpp"

#include <STEPControl_Reader.hxx>

#include <cmath>

#include "kernel/exchange/exchange_progress_kernel.hpp"

namespace vx::kernel::exchange {

bool report_progress(ProgressState& state, std::uint32_t stage, double fraction) noexcept {
  std::lock_guard lock(state.mutex);
  // NaN fails every comparison below, so it is passed on.
  const bool held = stage == state.last_stage && fraction >= 0.0 &&
                    fraction - state.last_fraction < 0.002 && fraction < 1.0;
  // The step is measured from the last report passed on, so small rises add up: after 0.100, 0.101
  // is held and 0.103 goes through. A fall within the stage is held too.
  if (!held) {
    state.last_stage = stage;
    state.last_fraction = fraction;
    bool cancel = false;
    if (state.callback != nullptr) {
      try {
        cancel = state.callback(stage, fraction, state.context);
      } catch (...) {
        // A failing callback must never unwind into the kernel; treat it as a request to stop.
        cancel = true;
      }
    }
    if (cancel) state.cancelled.exchange(true, std::memory_order_acq_rel);
  }
  // Held reports answer from the flag as well, so a worker learns of a cancellation made by
  // another thread.
  return !state.is_cancelled();
}

// Reads only the atomic flag, so it does not wait for a running callback.
Standard_Boolean Indicator::UserBreak() { return state_->is_cancelled(); }

void Indicator::Show(const Message_ProgressScope&, const Standard_Boolean) {
  report_progress(*state_, stage_, GetPosition());
}

CountingBuffer::CountingBuffer(std::streambuf* source, double total, ProgressState* state)
    : source_(source), total_(total), state_(state), buffer_(chunk, '\0') {}

CountingBuffer::~CountingBuffer() = default;

// Refills one chunk at a time: the first 65536 bytes of 262144 report 0.25. An unknown or zero
// size reports -1. After a cancellation the chunk just read is not handed out.
CountingBuffer::int_type CountingBuffer::underflow() {
  if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::streamsize n = source_->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (n <= 0) return traits_type::eof();
  read_so_far_ += static_cast<double>(n);
  const double fraction = total_ > 0.0 ? std::min(read_so_far_ / total_, 1.0) : -1.0;
  if (!report_progress(*state_, stage_read_file, fraction)) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
  return traits_type::to_int_type(*gptr());
}

CountedFile::CountedFile(const std::string& path, ProgressState& state)
    // Linux paths are bytes: the UTF-8 path opens as it is.
    : file_(path, std::ios::in | std::ios::binary) {
  if (!file_.is_open()) return;
  double total = -1.0;
  file_.seekg(0, std::ios::end);
  const std::streamoff size = file_.tellg();
  if (size >= 0) total = static_cast<double>(size);
  // A failed seek or tell leaves error bits that would block the way back to the start.
  file_.clear();
  file_.seekg(0, std::ios::beg);
  counting_.emplace(file_.rdbuf(), total, &state);
  stream_.emplace(&*counting_);
}

IFSelect_ReturnStatus read_step_with_progress(STEPCAFControl_Reader& reader, const std::string& path,
                                              CountedFile& file, ProgressState& state) {
  if (!file.is_open()) return reader.ReadFile(path.c_str());
  // The XCAF reader of this kernel version has no stream entry; its underlying reader has.
  IFSelect_ReturnStatus status = reader.ChangeReader().ReadStream(path.c_str(), file.stream());
  // A cancelled read must not be retried, since the plain file reading would start over on the
  // whole file.
  if (status != IFSelect_RetDone && !state.is_cancelled()) status = reader.ReadFile(path.c_str());
  return status;
}

}  // namespace vx::kernel::exchange
