#pragma once
// Private to the kernel libraries' .cpp files: the caller's stop as the kernel hears it, through the
// progress indicator its algorithms ask between their steps.
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>

#include <atomic>

namespace vx::kernel::model {

class StopIndicator : public Message_ProgressIndicator {
 public:
  explicit StopIndicator(const std::atomic<bool>* stop) : stop_(stop) {}
  Standard_Boolean UserBreak() override { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  const std::atomic<bool>* stop_;
};

inline bool stop_set(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

}  // namespace vx::kernel::model
