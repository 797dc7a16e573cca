#pragma once
// The guard under which a saved undo journal is replayed against its document: a fault inside the
// replay makes the history inconsistent, never ends the program, and writes no crash report.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vx::persist {

// This thread's count of open guarded sections; the crash hook writes no report while it is not zero.
std::uint32_t crash_report_suppression();

// Raises this thread's count for its lifetime.
class CrashReportSuppression {
 public:
  CrashReportSuppression();
  ~CrashReportSuppression();
  CrashReportSuppression(const CrashReportSuppression&) = delete;
  CrashReportSuppression& operator=(const CrashReportSuppression&) = delete;
};

// Runs `replay` with crash reports suppressed; its result says whether the history is consistent, and an
// exception thrown out of it (an internal fault of a step) counts as inconsistent.
bool guarded_replay(const std::function<bool()>& replay);

// The reference and the replayed document as JSON values: equal when both are missing, unequal when only
// one is; otherwise integers never equal floats and objects compare key by key.
bool replay_values_equal(const std::optional<nlohmann::json>& reference,
                         const std::optional<nlohmann::json>& replayed);

// "undo history inconsistent with the document: ignored", in the current language (MODEL_ENGLISH).
std::string history_inconsistent_text();

}  // namespace vx::persist
