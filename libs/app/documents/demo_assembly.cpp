/*
 * Adds a shaft part to the document, evaluates it once to get references to its faces, then mates
 * it into the first part. The part is pushed before the evaluation because resolve_part works on
 * an index into the document, so the early returns after that leave the shaft part in place
 * without an assembly.
 */
#include "app/documents/demo_assembly.hpp"

#include "app/edit/undo_steps.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {

void add_demo_assembly(doc::Document& document) {
  doc::Part shaft = doc::new_part("Axe");
  doc::Feature cylinder;
  cylinder.id = doc::FeatureId{1};
  doc::PrimitiveFeature primitive;
  primitive.shape = doc::primitive::Cylinder{4, 30};
  cylinder.kind = doc::feature_kind::Primitive{primitive};
  cylinder.name = doc::unique_feature_name(shaft, doc::default_feature_name(cylinder.kind));
  shaft.features.push_back(std::move(cylinder));
  // The cylinder took id 1, so the next feature of this part must get 2.
  shaft.next_id = 2;
  document.parts.push_back(std::move(shaft));
  const std::size_t d = document.parts.size() - 1;

  auto resolved = doc::resolve_part(document, d);
  if (!resolved) return;
  features::EvaluationCache cache;
  const features::PartEvaluation evaluation = features::evaluate_part(cache, resolved->part, {});
  if (!evaluation.snapshot) return;
  const features::BodyTopology& t = evaluation.snapshot->topology;
  std::optional<std::size_t> side, bottom;
  // The first face with an axis is the side; the first plane whose normal has z below -0.9 is the
  // bottom.
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    if (!side && t.faces[i].axis) side = i;
    if (!bottom && features::surface_kind(t.faces[i]) == features::SurfaceKind::Plane && t.faces[i].normal.z < -0.9)
      bottom = i;
  }
  if (!side || !bottom) return;
  auto side_ref = features::face_ref_of(t, *side);
  auto bottom_ref = features::face_ref_of(t, *bottom);
  if (!side_ref || !bottom_ref) return;

  doc::Assembly assembly;
  assembly.name = "Assemblage1";
  const std::uint32_t part1 = add_part_component(assembly, "Part1", 0, {{0, 0, 0}, {0, 0, 0, 1}});
  const std::uint32_t axe = add_part_component(assembly, "Axe", d, {{60, 0, 15}, {0, 0, 0, 1}});
  auto on = [](std::uint32_t id, doc::FaceRef face) {
    return doc::MateRef{{doc::ComponentId{id}}, doc::mate_element::Face{std::move(face)}};
  };
  // These names and points follow demo_document: feature 4 cuts the hole centred on (25, 20), and
  // z 5 is half the block's depth of 10. Changing the feature order there breaks both mates.
  doc::append_mate(assembly, doc::MateKind{doc::mate_kind::Coaxial{}}.index(), 0.0, on(part1, {"F4/C0", {25, 20, 5}}),
                   on(axe, *side_ref));
  doc::append_mate(assembly, doc::MateKind{doc::mate_kind::Align{}}.index(), 0.0, on(part1, {"F2/start", {25, 20, 0}}),
                   on(axe, *bottom_ref));
  document.assemblies.push_back(std::move(assembly));
}

}  // namespace vx::app
