#include "doc-model/records/reference_records.hpp"

#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::doc {

std::expected<MateRef, std::string> mate_ref_from_data(MateRefData data) {
  if (data.element) return MateRef{std::move(data.path), std::move(*data.element)};
  if (data.face) return MateRef{std::move(data.path), mate_element::Face{std::move(*data.face)}};
  return std::unexpected(std::string(i18n::model("element de contrainte manquant", "missing mate element")));
}

}  // namespace vx::doc

VX_RECORD_INSTANTIATE(vx::doc::FaceRef)
VX_RECORD_INSTANTIATE(vx::doc::EdgeRef)
VX_RECORD_INSTANTIATE(vx::doc::PlaneRef)
VX_RECORD_INSTANTIATE(vx::doc::SketchPlane)
VX_RECORD_INSTANTIATE(vx::doc::AxisRef)
VX_RECORD_INSTANTIATE(vx::doc::PointRef)
VX_RECORD_INSTANTIATE(vx::doc::PathRef)
VX_RECORD_INSTANTIATE(vx::doc::MateElement)
VX_RECORD_INSTANTIATE(vx::doc::detail::MateRefForm)
VX_RECORD_INSTANTIATE(vx::doc::MateRefData)
VX_RECORD_INSTANTIATE(vx::doc::ExternalCircle)
VX_RECORD_INSTANTIATE(vx::doc::ExternalEdge)
VX_RECORD_INSTANTIATE(vx::doc::ExternalGeometry)
VX_RECORD_INSTANTIATE(vx::doc::ExternalRef)
VX_RECORD_INSTANTIATE(vx::doc::LinkSource)
VX_RECORD_INSTANTIATE(vx::doc::SketchLink)
VX_RECORD_INSTANTIATE(vx::doc::BodyId)
