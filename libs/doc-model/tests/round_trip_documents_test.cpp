// The generated round trip over the study, appearance, render, assembly, drawing, settings and view
// records.
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/settings_records.hpp"
#include "doc-model/records/view_records.hpp"
#include "round_trip.hpp"

namespace vx::doc::testing {

using DocumentRecords =
    ::testing::Types<SimFace, LocalSize, SimMesh, SimMaterial, SupportType, LoadType, SimSupport, SimLoad, SimContact,
                     BodyMaterial, StudyBody, Topology, Simulation, AppearanceTexture, Appearance, AppearanceTarget,
                     AppearanceOverride, RenderBackground, RenderSettings, ComponentSource, Transform, Component,
                     MateKind, Mate, Assembly, DrawingSource, ViewKind, AnnotationKind, DimTarget, ViewBreak, AxisEnd,
                     MarkEnd, DrawingView, Annotation, DimRef, Dimension, ItemNumber, PartsList, TitleBlock, Sheet,
                     Drawing, Settings, Visibility, DocumentItem, ObjectKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Documents, RoundTrip, DocumentRecords);

}  // namespace vx::doc::testing
