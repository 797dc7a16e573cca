#pragma once
// JSON entry points of the study, appearance, render, assembly, drawing and view records under the
// names their callers use: the record engine's generic reading and writing.
#include <expected>
#include <utility>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/study_records.hpp"
#include "record/record.hpp"

#define VX_DOC_READER(fn, T)                                              \
  inline std::expected<T, ::vx::record::Error> fn(::vx::record::Json v) { \
    return ::vx::record::from_value<T>(std::move(v));                     \
  }
#define VX_DOC_WRITER(fn, T) \
  inline ::vx::record::Json fn(const T& v) { return ::vx::record::to_value(v); }

namespace vx::doc {

VX_DOC_READER(simulation_from_value, Simulation)
VX_DOC_READER(sim_mesh_from_value, SimMesh)
VX_DOC_READER(local_size_from_value, LocalSize)
VX_DOC_READER(sim_material_from_value, SimMaterial)
VX_DOC_READER(sim_support_from_value, SimSupport)
VX_DOC_READER(sim_load_from_value, SimLoad)
VX_DOC_READER(sim_contact_from_value, SimContact)
VX_DOC_READER(body_material_from_value, BodyMaterial)
VX_DOC_READER(study_body_from_value, StudyBody)
VX_DOC_READER(topology_from_value, Topology)
VX_DOC_READER(element_order_from_value_app, ElementOrder)
VX_DOC_READER(support_type_from_value_app, SupportType)
VX_DOC_READER(load_type_from_value_app, LoadType)
VX_DOC_READER(contact_type_from_value_app, ContactType)
VX_DOC_WRITER(simulation_to_value_app, Simulation)

VX_DOC_READER(appearance_override_from_value, AppearanceOverride)
VX_DOC_READER(appearance_texture_from_value, AppearanceTexture)
VX_DOC_READER(appearance_from_value, Appearance)
VX_DOC_READER(render_settings_from_value, RenderSettings)
VX_DOC_WRITER(appearance_to_value_app, Appearance)
VX_DOC_WRITER(appearance_override_to_value_app, AppearanceOverride)
VX_DOC_WRITER(render_settings_to_value_app, RenderSettings)

VX_DOC_READER(assembly_from_value, Assembly)
VX_DOC_READER(component_from_value, Component)
VX_DOC_READER(transform_from_value, Transform)
VX_DOC_READER(mate_from_value, Mate)
VX_DOC_READER(mate_ref_from_value_app, MateRef)
VX_DOC_READER(component_source_from_value_app, ComponentSource)
VX_DOC_READER(mate_kind_from_value_app, MateKind)
VX_DOC_READER(mate_element_from_value_app, MateElement)
VX_DOC_READER(origin_element_from_value_app, OriginElement)
VX_DOC_WRITER(assembly_to_value_app, Assembly)
VX_DOC_WRITER(mate_to_value_app, Mate)
VX_DOC_WRITER(mate_kind_to_value_app, MateKind)
VX_DOC_WRITER(mate_ref_to_value_app, MateRef)

VX_DOC_READER(drawing_from_value, Drawing)
VX_DOC_READER(sheet_from_value, Sheet)
VX_DOC_READER(title_block_from_value, TitleBlock)
VX_DOC_READER(drawing_view_from_value, DrawingView)
VX_DOC_READER(view_break_from_value, ViewBreak)
VX_DOC_READER(axis_end_from_value, AxisEnd)
VX_DOC_READER(mark_end_from_value, MarkEnd)
VX_DOC_READER(annotation_from_value, Annotation)
VX_DOC_READER(dimension_from_value, Dimension)
VX_DOC_READER(dim_ref_from_value, DimRef)
VX_DOC_READER(parts_list_from_value, PartsList)
VX_DOC_READER(item_number_from_value, ItemNumber)
VX_DOC_READER(annotation_kind_from_value, AnnotationKind)
VX_DOC_WRITER(drawing_to_value_app, Drawing)

}  // namespace vx::doc

#undef VX_DOC_READER
#undef VX_DOC_WRITER
