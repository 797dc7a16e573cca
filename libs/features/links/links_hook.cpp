// A sketch feature's links re-evaluated on the part as the features before it left it; the sections of
// the body and of single faces by the sketch plane are cut by the kernel here.
#include "features/feature_context.hpp"
#include "features/kind_hooks.hpp"
#include "features/links/sketch_links.hpp"
#include "kernel/adapter/adapter_sections.hpp"

namespace vx::features {

namespace {

std::optional<std::vector<TopologyEdge>> section_of(const SharedBody& body, const SketchFrame& frame,
                                                    std::span<const std::uint32_t> faces) {
  if (!body) return std::nullopt;
  auto cut = kernel::adapter::section_curves(body->shape, frame, faces);
  if (!cut) return std::nullopt;
  return std::move(*cut);
}

}  // namespace

SketchLinkUpdate update_sketch_links(const doc::SketchFeature& r, const SketchFrame& frame,
                                     const FeatureContext& context) {
  SectionEdges sections(r.links.size());
  for (std::size_t i = 0; i < r.links.size(); ++i) {
    const doc::LinkSource& source = r.links[i].source;
    if (std::holds_alternative<doc::link_source::BodySection>(source)) {
      sections[i] = section_of(context.snapshot, frame, {});
    } else if (const auto* face = std::get_if<doc::link_source::FaceSection>(&source); face && context.snapshot) {
      if (const auto index = find_face(context.snapshot->topology, face->face)) {
        const std::uint32_t faces[] = {static_cast<std::uint32_t>(*index)};
        sections[i] = section_of(context.snapshot, frame, faces);
      }
    }
  }
  AppliedLinks applied = apply_sketch_links(r, frame, context.references(), sections);
  return SketchLinkUpdate{std::move(applied.sketch), std::move(applied.warning)};
}

}  // namespace vx::features
