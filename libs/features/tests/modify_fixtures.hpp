#pragma once
// What the tests of the modifying features share: evaluation with every status checked, volumes, and
// faces and edges found by their geometry rather than by their names.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::features::testing {

inline PartEvaluation evaluate_ok(const doc::Part& part) {
  EvaluationCache cache;
  PartEvaluation e = evaluate_part(cache, part, {});
  for (const auto& [id, status] : e.statuses) {
    const auto* failed = std::get_if<feature_status::Failed>(&status);
    EXPECT_EQ(failed, nullptr) << "F" << id.value << ": " << (failed ? failed->text : "");
  }
  return e;
}

inline PartEvaluation evaluate_any(const doc::Part& part) {
  EvaluationCache cache;
  return evaluate_part(cache, part, {});
}

// "ok", the failure text, or "missing".
inline std::string status_of(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses) {
    if (fid.value != id) continue;
    if (const auto* f = std::get_if<feature_status::Failed>(&status)) return f->text;
    return "ok";
  }
  return "missing";
}

inline double volume_of(const SharedBody& body) { return kernel::adapter::measure_volume(body->shape).volume; }

// The planar face whose unit normal is n and whose point p satisfies p · n = offset.
inline std::optional<std::size_t> plane_face(const BodyTopology& t, Point3 n, double offset) {
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    const TopologyFace& f = t.faces[i];
    if (f.kind != 0 || length(normalize_or_zero(f.normal) - n) > 1e-6) continue;
    if (std::abs(dot(f.mid_point, n) - offset) < 1e-6) return i;
  }
  return std::nullopt;
}

inline std::size_t face_named(const BodyTopology& t, const std::string& name) {
  for (std::size_t i = 0; i < t.names.size(); ++i) {
    if (t.names[i] == name) return i;
  }
  ADD_FAILURE() << "no face " << name;
  return 0;
}

inline std::size_t count_named(const BodyTopology& t, const std::string& name) {
  return static_cast<std::size_t>(std::count(t.names.begin(), t.names.end(), name));
}

// The first edge between the two faces.
inline std::optional<std::size_t> edge_between(const BodyTopology& t, std::size_t a, std::size_t b) {
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const TopologyEdge& e = t.edges[i];
    if (e.face_a && e.face_b && ((*e.face_a == a && *e.face_b == b) || (*e.face_a == b && *e.face_b == a))) return i;
  }
  return std::nullopt;
}

inline doc::Feature feature(std::uint32_t id, doc::FeatureKind kind) {
  return doc::Feature{doc::FeatureId{id}, "F" + std::to_string(id), false, std::move(kind), std::nullopt};
}

}  // namespace vx::features::testing
