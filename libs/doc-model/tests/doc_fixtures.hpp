#pragma once
// Small features and parts for the document model's tests.
#include <string>
#include <utility>
#include <vector>

#include "doc-model/document/document.hpp"

namespace vx::doc::test {

inline Feature sketch_feature(std::uint32_t id, std::string name) {
  return Feature{feature_id(id), std::move(name), false, feature_kind::Sketch{}, std::nullopt};
}

inline Feature extrude_feature(std::uint32_t id, std::string name, std::uint32_t sketch, double depth = 10.0) {
  ExtrudeFeature e;
  e.sketch = feature_id(sketch);
  e.depth = depth;
  return Feature{feature_id(id), std::move(name), false, feature_kind::Extrude{e}, std::nullopt};
}

// A fillet on edges between faces named after the given features.
inline Feature fillet_feature(std::uint32_t id, std::string name,
                              std::vector<std::pair<std::string, std::string>> edges) {
  FinishFeature f;
  for (auto& [a, b] : edges) f.edges.push_back(EdgeRef{{a, b}, {}});
  f.value = 1.0;
  return Feature{feature_id(id), std::move(name), false, feature_kind::Fillet{f}, std::nullopt};
}

// Sketch1 (F1), Extrusion1 (F2) of it, Conge1 (F3) on the extrusion's faces.
inline Part three_feature_part() {
  Part p;
  p.features = {sketch_feature(1, "Esquisse1"), extrude_feature(2, "Extrusion1", 1),
                fillet_feature(3, "Conge1", {{"F2_side0", "F2_top"}})};
  p.next_id = decltype(p.next_id){4};
  return p;
}

inline Document document_with(Part p) {
  Document d = new_document();
  d.parts[0] = std::move(p);
  return d;
}

}  // namespace vx::doc::test
