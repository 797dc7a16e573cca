#pragma once
// Shared by the made-feature tests: measures and lookups over an evaluated part.
#include <algorithm>
#include <string_view>

#include "features/evaluate.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::features::testing {

inline double volume(const SharedBody& body) { return kernel::adapter::measure_volume(body->shape).volume; }

inline const feature_status::Failed* failure_of(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value == id) return std::get_if<feature_status::Failed>(&status);
  }
  return nullptr;
}

// Names of the body's faces that start with `prefix`; none without a body.
inline std::size_t count_prefixed(const SharedBody& body, std::string_view prefix) {
  if (!body) return 0;
  const auto& n = body->topology.names;
  return static_cast<std::size_t>(
      std::count_if(n.begin(), n.end(), [&](const auto& s) { return s.starts_with(prefix); }));
}

inline PartEvaluation run(const doc::Part& part) {
  EvaluationCache cache;
  return evaluate_part(cache, part, {});
}

}  // namespace vx::features::testing
