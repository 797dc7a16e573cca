#pragma once
// `FeatureKind`, the payload of a feature: one variant per kind over the payload records of the feature
// families (feature_records_base/solid/surface/construction.hpp) and the 3D sketch.
#include <variant>

#include "doc-model/records/feature_records_base.hpp"
#include "doc-model/records/feature_records_construction.hpp"
#include "doc-model/records/feature_records_solid.hpp"
#include "doc-model/records/feature_records_surface.hpp"
#include "doc-model/records/sketch3d_records.hpp"

namespace vx::doc {

namespace feature_kind {
#define VX_DOC_KIND(Name, Payload)                \
  struct Name {                                   \
    Payload value;                                \
    bool operator==(const Name&) const = default; \
  };
VX_DOC_KIND(Sketch, SketchFeature)
VX_DOC_KIND(Extrude, ExtrudeFeature)
VX_DOC_KIND(Revolve, RevolveFeature)
VX_DOC_KIND(Primitive, PrimitiveFeature)
VX_DOC_KIND(Fillet, FinishFeature)
VX_DOC_KIND(Chamfer, FinishFeature)
VX_DOC_KIND(Shell, ShellFeature)
VX_DOC_KIND(DeleteFace, DeleteFaceFeature)
VX_DOC_KIND(Thread, ThreadFeature)
VX_DOC_KIND(Rib, RibFeature)
VX_DOC_KIND(RemoveBody, RemoveBodyFeature)
VX_DOC_KIND(Combine, CombineFeature)
VX_DOC_KIND(Import, ImportFeature)
VX_DOC_KIND(Solid, SolidFeature)
VX_DOC_KIND(Construction, vx::doc::Construction)
VX_DOC_KIND(Sweep, SweepFeature)
VX_DOC_KIND(Loft, LoftFeature)
VX_DOC_KIND(Pipe, PipeFeature)
VX_DOC_KIND(Coil, CoilFeature)
VX_DOC_KIND(Hole, HoleFeature)
VX_DOC_KIND(Thicken, ThickenFeature)
VX_DOC_KIND(PressPull, PressPullFeature)
VX_DOC_KIND(Draft, DraftFeature)
VX_DOC_KIND(Split, SplitFeature)
VX_DOC_KIND(Scale, ScaleFeature)
VX_DOC_KIND(Move, MoveBodyFeature)
VX_DOC_KIND(Mirror, MirrorFeature)
VX_DOC_KIND(Pattern, PatternFeature)
VX_DOC_KIND(Surface, SurfaceOp)
VX_DOC_KIND(Form, FormFeature)
VX_DOC_KIND(Sketch3d, Sketch3dFeature)
VX_DOC_KIND(Emboss, EmbossFeature)
#undef VX_DOC_KIND
}  // namespace feature_kind
using FeatureKind =
    std::variant<feature_kind::Sketch, feature_kind::Extrude, feature_kind::Revolve, feature_kind::Primitive,
                 feature_kind::Fillet, feature_kind::Chamfer, feature_kind::Shell, feature_kind::DeleteFace,
                 feature_kind::Thread, feature_kind::Rib, feature_kind::RemoveBody, feature_kind::Combine,
                 feature_kind::Import, feature_kind::Solid, feature_kind::Construction, feature_kind::Sweep,
                 feature_kind::Loft, feature_kind::Pipe, feature_kind::Coil, feature_kind::Hole, feature_kind::Thicken,
                 feature_kind::PressPull, feature_kind::Draft, feature_kind::Split, feature_kind::Scale,
                 feature_kind::Move, feature_kind::Mirror, feature_kind::Pattern, feature_kind::Surface,
                 feature_kind::Form, feature_kind::Sketch3d, feature_kind::Emboss>;
static_assert(std::variant_size_v<FeatureKind> == 32);

}  // namespace vx::doc

VX_ENUM(vx::doc::FeatureKind, VX_NEWTYPE(vx::doc::feature_kind::Sketch, value),
        VX_NEWTYPE(vx::doc::feature_kind::Extrude, value), VX_NEWTYPE(vx::doc::feature_kind::Revolve, value),
        VX_NEWTYPE(vx::doc::feature_kind::Primitive, value), VX_NEWTYPE(vx::doc::feature_kind::Fillet, value),
        VX_NEWTYPE(vx::doc::feature_kind::Chamfer, value), VX_NEWTYPE(vx::doc::feature_kind::Shell, value),
        VX_NEWTYPE(vx::doc::feature_kind::DeleteFace, value), VX_NEWTYPE(vx::doc::feature_kind::Thread, value),
        VX_NEWTYPE(vx::doc::feature_kind::Rib, value), VX_NEWTYPE(vx::doc::feature_kind::RemoveBody, value),
        VX_NEWTYPE(vx::doc::feature_kind::Combine, value), VX_NEWTYPE(vx::doc::feature_kind::Import, value),
        VX_NEWTYPE(vx::doc::feature_kind::Solid, value), VX_NEWTYPE(vx::doc::feature_kind::Construction, value),
        VX_NEWTYPE(vx::doc::feature_kind::Sweep, value), VX_NEWTYPE(vx::doc::feature_kind::Loft, value),
        VX_NEWTYPE(vx::doc::feature_kind::Pipe, value), VX_NEWTYPE(vx::doc::feature_kind::Coil, value),
        VX_NEWTYPE(vx::doc::feature_kind::Hole, value), VX_NEWTYPE(vx::doc::feature_kind::Thicken, value),
        VX_NEWTYPE(vx::doc::feature_kind::PressPull, value), VX_NEWTYPE(vx::doc::feature_kind::Draft, value),
        VX_NEWTYPE(vx::doc::feature_kind::Split, value), VX_NEWTYPE(vx::doc::feature_kind::Scale, value),
        VX_NEWTYPE(vx::doc::feature_kind::Move, value), VX_NEWTYPE(vx::doc::feature_kind::Mirror, value),
        VX_NEWTYPE(vx::doc::feature_kind::Pattern, value), VX_NEWTYPE(vx::doc::feature_kind::Surface, value),
        VX_NEWTYPE(vx::doc::feature_kind::Form, value), VX_NEWTYPE(vx::doc::feature_kind::Sketch3d, value),
        VX_NEWTYPE(vx::doc::feature_kind::Emboss, value))

// Compiled once each, in feature_records.cpp.
VX_RECORD_EXTERN(vx::doc::FeatureKind)
