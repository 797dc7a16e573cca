/*
 * Formats what a rebuild measured into one status line. The headline is the checked sum of five
 * phase durations; the phases follow, with the slowest features beside the evaluation and the
 * extent of re-meshing beside the mesh, while a zero preview is left out. Milliseconds are cut for
 * each figure separately, so the parts may add up to less than the total: two phases of 1.6 ms
 * print as 1 ms each under a total of 3 ms.
 */
#include "app/rebuild/rebuild_stats.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "jobs/fatal.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

std::string ms(Duration d) { return fmt::format("{} ms", d.count() / 1'000'000); }

// Adds raw nanosecond counts and stops with a fatal error on overflow, so a wrapped total never
// reaches the log.
Duration checked_sum(std::initializer_list<Duration> parts) {
  Duration::rep total = 0;
  for (Duration d : parts) {
    if (__builtin_add_overflow(total, d.count(), &total)) jobs::fatal_error("rebuild duration overflow");
  }
  return Duration(total);
}

// Sorts pointers, so that at most four timings are copied. The stable sort keeps evaluation order
// among equal durations. Seven timings give the four longest followed by ", +3".
std::string slowest_features(const std::vector<FeatureTiming>& timings) {
  if (timings.empty()) return "-";
  std::vector<const FeatureTiming*> sorted;
  sorted.reserve(timings.size());
  for (const FeatureTiming& t : timings) sorted.push_back(&t);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FeatureTiming* a, const FeatureTiming* b) { return a->duration > b->duration; });
  std::vector<FeatureTiming> slowest;
  for (std::size_t i = 0; i < sorted.size() && i < 4; ++i) slowest.push_back(*sorted[i]);
  std::string out;
  for (const std::string& text : phase_duration_texts(slowest)) out += (out.empty() ? "" : ", ") + text;
  if (sorted.size() > 4) out += fmt::format(", +{}", sorted.size() - 4);
  return out;
}

std::string pieces_text(const RebuildStats& stats) {
  switch (stats.reuse) {
    case MeshReuse::NoMesh:
      return "-";
    case MeshReuse::Kept:
      return std::string(i18n::ui("repris", "kept"));
    case MeshReuse::Partial:
      return fmt::format("{}/{} {}", stats.meshed, stats.total, i18n::ui("morceaux mailles", "pieces meshed"));
    case MeshReuse::Whole:
      return std::string(i18n::ui("complet", "whole"));
  }
  // Reached only if the value matches none of the enumerators.
  return "-";
}

}  // namespace

std::vector<std::string> phase_duration_texts(std::span<const FeatureTiming> phases) {
  std::vector<std::string> out;
  out.reserve(phases.size());
  for (const FeatureTiming& p : phases) out.push_back(p.name + " " + ms(p.duration));
  return out;
}

Duration elapsed(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  return end > start ? std::chrono::duration_cast<Duration>(end - start) : Duration{};
}

std::string rebuild_status_line(const RebuildStats& s) {
  const Duration total = checked_sum({s.evaluation, s.mesh, s.preview, s.mass, s.seed});
  std::string line = fmt::format("{} {} : evaluation {} ({}) ; {} {} ({})", i18n::ui("Reconstruction", "Rebuild"),
                                 ms(total), ms(s.evaluation), slowest_features(s.timings),
                                 i18n::ui("maillage", "mesh"), ms(s.mesh), pieces_text(s));
  if (s.preview != Duration{}) line += fmt::format(" ; {} {}", i18n::ui("apercu", "preview"), ms(s.preview));
  line += fmt::format(" ; {} {} ; {} {}", i18n::ui("masse", "mass"), ms(s.mass),
                      i18n::ui("graine du raffineur", "refiner seed"), ms(s.seed));
  return line;
}

}  // namespace vx::app
