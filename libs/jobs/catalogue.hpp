#pragma once
// Every background thread of the program, with what its body does around the work it runs: whether
// it carries a name, which progress it writes, whether it reads a cancel or stop flag, and whether it
// sets up the kernel for itself. The starters take thread names from here.
#include <cstdint>
#include <span>
#include <string_view>

namespace vx::jobs {

inline constexpr std::string_view kControlThread = "vextrel-control";
inline constexpr std::string_view kDrawingThread = "vextrel-drawing";
inline constexpr std::string_view kSessionThread = "vextrel-session";
inline constexpr std::string_view kRebuildThread = "vextrel-rebuild";
inline constexpr std::string_view kMeshThread = "vextrel-mesh";
inline constexpr std::string_view kSolveThread = "vextrel-solve";
inline constexpr std::string_view kTopologyThread = "vextrel-topopt";
inline constexpr std::string_view kSmoothThread = "vextrel-smooth";
inline constexpr std::string_view kContactThread = "vextrel-contact";
inline constexpr std::string_view kSpaceMouseThread = "vextrel-spacemouse";
// TBB's pool threads, once they join a job's work: TBB makes them from the first thread that hands it
// work, and they bore that thread's name.
inline constexpr std::string_view kPoolWorkerName = "vextrel-worker";

enum class ThreadKind : std::uint8_t {
  Job,      // one thread per request, ends after its answer
  Service,  // started once, runs until stopped or its requests end
  Scoped,   // inside one call of its starter, which waits for it
};

enum class ProgressKind : std::uint8_t {
  None,
  JobProgress,    // the job's text and fraction
  FirstTextOnly,  // the job's slot, one text at the start
  Fraction,       // a guarded fraction of the owner's
  LatestRecord,   // the latest intermediate record
  PartsCounter,   // a shared count of finished items
  Owner,          // as the owning code defines
};

enum class CancelKind : std::uint8_t { No, Yes, BetweenFiles, StopFlag, Owner };

enum class KernelSetup : std::uint8_t {
  No,
  Yes,      // the body calls init_kernel_thread first
  PerItem,  // before every item of its queue
  Owner,    // inside the work it runs
};

struct ThreadRow {
  std::string_view body;
  std::string_view thread_name;  // empty: unnamed
  ThreadKind kind;
  ProgressKind progress;
  CancelKind cancel;
  KernelSetup kernel;
};

std::span<const ThreadRow> background_threads();
// The row of a thread body; nullptr for a name that is not one.
const ThreadRow* find_thread(std::string_view body);

}  // namespace vx::jobs
