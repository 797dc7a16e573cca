#pragma once
// What a rebuild measured about itself, and the line it leaves in the operation log.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::app {

using Duration = std::chrono::nanoseconds;

enum class MeshReuse : std::uint8_t { NoMesh = 0, Kept = 1, Partial = 2, Whole = 3 };

struct FeatureTiming {
  std::string name;
  Duration duration{};
  bool operator==(const FeatureTiming&) const = default;
};

struct RebuildStats {
  MeshReuse reuse = MeshReuse::NoMesh;
  std::uint64_t meshed = 0;  // read for Partial only
  std::uint64_t total = 0;
  std::vector<FeatureTiming> timings;  // evaluation order
  Duration evaluation{};
  Duration mesh{};
  Duration preview{};
  Duration mass{};
  Duration seed{};
  bool operator==(const RebuildStats&) const = default;
};

// "<name> <ms> ms" per timing, in its order: the whole milliseconds of its duration, cut, not rounded.
std::vector<std::string> phase_duration_texts(std::span<const FeatureTiming> phases);

// The difference of two readings of one monotonic clock, never below zero.
Duration elapsed(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);

// "Reconstruction 412 ms : evaluation 300 ms (Fillet2 180 ms, ..., +3) ; maillage 90 ms (2/5 morceaux
// mailles) ; masse 15 ms ; graine du raffineur 7 ms", in the interface language; whole milliseconds,
// rounded down.
std::string rebuild_status_line(const RebuildStats& stats);

}  // namespace vx::app
