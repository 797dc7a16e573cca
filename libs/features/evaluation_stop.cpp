/*
 * Holds one stop flag pointer per thread, which nested scopes swap in and put back while the query
 * functions read it.
 */
#include "features/evaluation_stop.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {
thread_local const std::atomic<bool>* current_stop = nullptr;
}  // namespace

EvaluationStopScope::EvaluationStopScope(const std::atomic<bool>* stop) : previous_(current_stop) {
  current_stop = stop;
}

EvaluationStopScope::~EvaluationStopScope() { current_stop = previous_; }

// Relaxed order suffices because the flag guards no other data; a null pointer counts as no stop.
bool evaluation_stop_requested() { return current_stop && current_stop->load(std::memory_order_relaxed); }

const std::atomic<bool>* evaluation_stop_flag() { return current_stop; }

std::string evaluation_stopped_text() { return std::string(i18n::model("Reconstruction arretee", "Rebuild stopped")); }

}  // namespace vx::features
