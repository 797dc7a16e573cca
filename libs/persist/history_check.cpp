/*
 * Turns any exception of an undo replay into a plain "inconsistent" result, while a per-thread
 * count tells that no crash report is wanted.
 */
#include "persist/history_check.hpp"

#include "pennox/i18n/text.hpp"
#include "record/json.hpp"

namespace vx::persist {
namespace {
// A count, not a flag, so that guards can nest: when an inner one ends, 2 drops to 1 and the outer
// still holds.
thread_local std::uint32_t suppression = 0;
}  // namespace

std::uint32_t crash_report_suppression() { return suppression; }

CrashReportSuppression::CrashReportSuppression() { ++suppression; }
CrashReportSuppression::~CrashReportSuppression() { --suppression; }

bool guarded_replay(const std::function<bool()>& replay) {
  // Declared outside the try, so the count stays raised while the handler runs.
  CrashReportSuppression quiet;
  try {
    return replay();
  } catch (...) {
    // The fault's payload says nothing the user can act on; the history is dropped with one warning.
    return false;
  }
}

bool replay_values_equal(const std::optional<nlohmann::json>& reference,
                         const std::optional<nlohmann::json>& replayed) {
  if (!reference || !replayed) return !reference && !replayed;
  return record::json_equal(*reference, *replayed);
}

std::string history_inconsistent_text() {
  return std::string(i18n::model("historique d'annulation incoherent avec le document : ignore",
                                 "undo history inconsistent with the document: ignored"));
}

}  // namespace vx::persist
