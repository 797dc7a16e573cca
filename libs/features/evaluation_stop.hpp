#pragma once
// A stop asked of the part evaluations that run on this thread, read before each feature: the rebuild
// thread sets it around its evaluation, so that the window's Stop ends a long history early.
#include <atomic>
#include <string>

namespace vx::features {

// While alive, `evaluate_part` on this thread computes no feature once `stop` is set: each one left
// gets the failure evaluation_stopped_text() and no cache entry, so that the next run computes it.
// Scopes nest; the one before is put back.
class EvaluationStopScope {
 public:
  explicit EvaluationStopScope(const std::atomic<bool>* stop);
  ~EvaluationStopScope();
  EvaluationStopScope(const EvaluationStopScope&) = delete;
  EvaluationStopScope& operator=(const EvaluationStopScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// Whether the evaluation on this thread was asked to stop.
bool evaluation_stop_requested();
// The stop of the evaluation on this thread (null outside one), for work it hands to another thread.
const std::atomic<bool>* evaluation_stop_flag();

// "Reconstruction arretee" / "Rebuild stopped", in the model language.
std::string evaluation_stopped_text();

}  // namespace vx::features
