#pragma once
// The payload records of the feature kinds, their small companion records and option enums, the
// construction and surface-operation sum types, and `FeatureKind` itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/brep_form.hpp"
#include "doc-model/records/form_records.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "doc-model/records/sketch_payload.hpp"
#include "doc-model/records/record_codecs.hpp"

namespace vx::doc {

// ---- option enums -------------------------------------------------------------------------------

enum class Extent { OneSide, Reversed, Symmetric, TwoSides };
enum class BooleanOp { Union, Difference, Intersection, NewBody };  // "Xor" reads as Union
enum class SplitKeep { Both, Above, Below };
enum class Section { Circle, Square, TriangleOut, TriangleIn };
enum class SectionPosition { Inside, Center, Outside };
enum class BlendStyle { Equal, Variable, TwoDistances, DistanceAngle };
enum class FileFormat { Step, Iges, Stl };
enum class MoveMode { Free, PointToPoint, Align };
enum class RibExtent { ToNext, Depth };
enum class SweepOrientation { Perpendicular, Parallel };
enum class HoleKind { Simple, Counterbore, Countersink };
enum class HoleFit { Tapped, Clearance };

namespace extrude_limit {
struct Distance {
    bool operator==(const Distance&) const = default;
};
struct All {
    bool operator==(const All&) const = default;
};
struct To {
    PlaneRef value;
    bool operator==(const To&) const = default;
};
struct Next {
    bool operator==(const Next&) const = default;
};
}  // namespace extrude_limit
using ExtrudeLimit = std::variant<extrude_limit::Distance, extrude_limit::All, extrude_limit::To, extrude_limit::Next>;

namespace revolve_axis {
struct SketchX {
    bool operator==(const SketchX&) const = default;
};
struct SketchY {
    bool operator==(const SketchY&) const = default;
};
struct Centerline {
    bool operator==(const Centerline&) const = default;
};
struct Datum {
    FeatureId value{};
    bool operator==(const Datum&) const = default;
};
}  // namespace revolve_axis
using RevolveAxis = std::variant<revolve_axis::SketchX, revolve_axis::SketchY, revolve_axis::Centerline, revolve_axis::Datum>;

namespace primitive {
struct Box {
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    bool operator==(const Box&) const = default;
};
struct Cylinder {
    double radius = 0.0;
    double height = 0.0;
    bool operator==(const Cylinder&) const = default;
};
struct Sphere {
    double radius = 0.0;
    bool operator==(const Sphere&) const = default;
};
struct Cone {
    double bottom_radius = 0.0;
    double top_radius = 0.0;
    double height = 0.0;
    bool operator==(const Cone&) const = default;
};
struct Torus {
    double major_radius = 0.0;
    double minor_radius = 0.0;
    bool operator==(const Torus&) const = default;
};
}  // namespace primitive
using Primitive = std::variant<primitive::Box, primitive::Cylinder, primitive::Sphere, primitive::Cone, primitive::Torus>;

// ---- sketch, extrude, revolve, primitive, finish, import ----------------------------------------

struct SketchFeature {
    SketchPlane plane;
    SketchData sketch;
    std::vector<SketchLink> links;
    bool operator==(const SketchFeature&) const = default;
};

struct ExtrudeFeature {
    FeatureId sketch{};
    double depth = 0.0;
    Extent extent = Extent::OneSide;
    BooleanOp op = BooleanOp::Union;
    double depth2 = 0.0;
    ExtrudeLimit limit;
    double taper = 0.0;
    double start = 0.0;
    double end_offset = 0.0;
    std::vector<Vec2> profiles;
    bool operator==(const ExtrudeFeature&) const = default;
};

struct RevolveFeature {
    FeatureId sketch{};
    RevolveAxis axis;
    double angle = 0.0;
    BooleanOp op = BooleanOp::Union;
    std::vector<Vec2> profiles;
    bool operator==(const RevolveFeature&) const = default;
};

struct PrimitiveFeature {
    Primitive shape;
    Vec3 translation{};
    BooleanOp op = BooleanOp::Union;
    bool operator==(const PrimitiveFeature&) const = default;
};

struct EdgeSet {
    std::vector<EdgeRef> edges;
    double value = 0.0;
    bool operator==(const EdgeSet&) const = default;
};

// Payload of both the Fillet and the Chamfer kind.
struct FinishFeature {
    std::vector<EdgeRef> edges;
    double value = 0.0;
    BlendStyle style = BlendStyle::Equal;
    double value2 = 0.0;
    bool flip = false;
    std::vector<EdgeSet> sets;
    bool operator==(const FinishFeature&) const = default;
};

struct ImportOptions {
    bool heal = false;
    double tolerance = 0.0;
    bool operator==(const ImportOptions&) const = default;
};

struct ImportFeature {
    std::string path;
    FileFormat format = FileFormat::Step;
    std::optional<Index> item;  // one body of the file
    ImportOptions options;
    BooleanOp op = BooleanOp::Union;
    bool operator==(const ImportFeature&) const = default;
};

// ---- solid, shell, thread, thicken, press-pull, draft, split, scale, move, mirror, pattern, form --

struct SolidFeature {
    BrepForm brep;
    BooleanOp op = BooleanOp::Union;
    std::string source;
    bool operator==(const SolidFeature&) const = default;
};

struct FaceThickness {
    FaceRef face;
    double thickness = 0.0;
    bool operator==(const FaceThickness&) const = default;
};

struct ShellFeature {
    std::vector<FaceRef> faces;
    double thickness = 0.0;
    bool outward = false;
    std::vector<FaceThickness> walls;
    bool operator==(const ShellFeature&) const = default;
};

struct ThreadFeature {
    FaceRef face;
    double pitch = 0.0;
    double diameter = 0.0;
    bool entry_chamfer = false;
    double length = 0.0;
    double offset = 0.0;
    bool left_hand = false;
    bool cosmetic = false;
    bool operator==(const ThreadFeature&) const = default;
};

struct ThickenFeature {
    std::vector<FaceRef> faces;
    double thickness = 0.0;
    bool symmetric = false;
    bool flip = false;
    BooleanOp op = BooleanOp::Union;
    bool operator==(const ThickenFeature&) const = default;
};

struct PressPullFeature {
    std::vector<FaceRef> faces;
    double distance = 0.0;
    bool operator==(const PressPullFeature&) const = default;
};

struct DraftFeature {
    std::vector<FaceRef> faces;
    PlaneRef plane;
    double angle = 0.0;
    bool flip = false;
    bool operator==(const DraftFeature&) const = default;
};

struct SplitFeature {
    PlaneRef plane;
    SplitKeep keep = SplitKeep::Both;
    bool by_sketch = false;
    FeatureId sketch{};
    std::vector<std::string> curves;
    bool operator==(const SplitFeature&) const = default;
};

struct ScaleFeature {
    double factor = 0.0;
    bool non_uniform = false;
    Vec3 factors{1.0, 1.0, 1.0};
    Vec3 center{};
    std::optional<PointRef> point;
    bool operator==(const ScaleFeature&) const = default;
};

// The unset point and axis references are the Datum with feature id 0.
struct MoveBodyFeature {
    Vec3 translation{};
    AxisRef axis;
    double angle = 0.0;
    bool copy = false;
    MoveMode mode = MoveMode::Free;
    PointRef from = point_ref::Datum{0};
    PointRef to = point_ref::Datum{0};
    AxisRef align_from = axis_ref::Datum{0};
    AxisRef align_to = axis_ref::Datum{0};
    bool flip = false;
    bool operator==(const MoveBodyFeature&) const = default;
};

struct MirrorFeature {
    PlaneRef plane;
    bool operator==(const MirrorFeature&) const = default;
};

struct PatternDirection {
    AxisRef axis;
    Index count = 0;
    double spacing = 0.0;
    bool operator==(const PatternDirection&) const = default;
};

struct PatternFeature {
    bool circular = false;
    PatternDirection first;
    std::optional<PatternDirection> second;
    std::optional<PathRef> path;
    bool orient = false;
    bool operator==(const PatternFeature&) const = default;
};

struct FormFeature {
    Cage cage;
    std::uint32_t smoothness = 3;
    BooleanOp op = BooleanOp::Union;
    bool operator==(const FormFeature&) const = default;
};

// ---- rib, emboss, delete-face, sweep, loft, pipe, coil, hole, bodies -----------------------------

struct RibFeature {
    FeatureId sketch{};
    double thickness = 0.0;
    bool flip = false;
    bool symmetric = true;
    bool other_side = false;
    RibExtent extent = RibExtent::ToNext;
    double depth = 10.0;
    double draft = 0.0;
    bool from_top = false;
    double fillet = 0.0;
    std::vector<std::string> curves;
    bool web = false;
    bool operator==(const RibFeature&) const = default;
};

struct EmbossFeature {
    FeatureId sketch{};
    std::vector<Vec2> profiles;
    FaceRef face;
    double depth = 0.0;
    bool engrave = false;
    bool operator==(const EmbossFeature&) const = default;
};

struct DeleteFaceFeature {
    std::vector<FaceRef> faces;
    bool operator==(const DeleteFaceFeature&) const = default;
};

struct SweepFeature {
    FeatureId profile{};
    FeatureId path{};
    SweepOrientation orientation = SweepOrientation::Perpendicular;
    BooleanOp op = BooleanOp::Union;
    std::vector<Vec2> profiles;
    std::vector<std::string> path_curves;
    bool operator==(const SweepFeature&) const = default;
};

// Untagged: a sketch by id, a list of edges, or chosen curves of a sketch.
namespace loft_section {
struct Sketch {
    FeatureId value{};
    bool operator==(const Sketch&) const = default;
};
struct Edges {
    std::vector<EdgeRef> value;
    bool operator==(const Edges&) const = default;
};
struct Curves {
    FeatureId sketch{};
    std::vector<std::string> curves;
    bool operator==(const Curves&) const = default;
};
}  // namespace loft_section
using LoftSection = std::variant<loft_section::Sketch, loft_section::Edges, loft_section::Curves>;

struct LoftEnd {
    bool tangent = false;
    double weight = 1.0;
    bool operator==(const LoftEnd&) const = default;
};

struct LoftFeature {
    std::vector<LoftSection> sections;
    bool ruled = false;
    bool closed = false;
    BooleanOp op = BooleanOp::Union;
    LoftEnd start;
    LoftEnd end;
    std::vector<PathRef> rails;
    std::optional<PathRef> centerline;
    bool operator==(const LoftFeature&) const = default;
};

struct PipeFeature {
    FeatureId path{};
    Section section = Section::Circle;
    double size = 0.0;
    bool hollow = false;
    double wall = 1.0;
    BooleanOp op = BooleanOp::Union;
    std::vector<std::string> path_curves;
    std::vector<EdgeRef> edges;
    std::optional<PlaneRef> start_limit;
    std::optional<PlaneRef> end_limit;
    bool operator==(const PipeFeature&) const = default;
};

struct CoilFeature {
    AxisRef axis;
    double offset = 0.0;
    double diameter = 0.0;
    double pitch = 0.0;
    double turns = 0.0;
    double taper = 0.0;
    Section section = Section::Circle;
    double size = 0.0;
    SectionPosition position = SectionPosition::Center;
    bool clockwise = false;
    BooleanOp op = BooleanOp::Union;
    bool spiral = false;
    bool operator==(const CoilFeature&) const = default;
};

struct HoleStandard {
    HoleFit fit = HoleFit::Tapped;
    double diameter = 0.0;
    double pitch = 0.0;
    bool modeled = false;
    bool operator==(const HoleStandard&) const = default;
};

struct HoleFeature {
    FeatureId sketch{};
    HoleKind kind = HoleKind::Simple;
    double diameter = 0.0;
    double depth = 0.0;
    bool through = false;
    double tip_angle = 118.0;
    double head_diameter = 0.0;
    double head_depth = 0.0;
    double head_angle = 90.0;
    bool flip = false;
    std::vector<PointRef> points;
    PlaneRef plane = plane_ref::Datum{0};
    std::optional<HoleStandard> standard;
    bool operator==(const HoleFeature&) const = default;
};

struct RemoveBodyFeature {
    std::vector<BodyId> bodies;
    bool operator==(const RemoveBodyFeature&) const = default;
};

struct CombineFeature {
    BodyId target;
    std::vector<BodyId> tools;
    BooleanOp op = BooleanOp::Union;
    bool keep_tools = false;
    bool operator==(const CombineFeature&) const = default;
};

// ---- surface operations -------------------------------------------------------------------------

namespace surface_op {
struct Extrude {
    FeatureId sketch{};
    double depth = 0.0;
    Extent extent = Extent::OneSide;
    double depth2 = 0.0;
    std::vector<std::string> curves;
    bool operator==(const Extrude&) const = default;
};
struct Revolve {
    FeatureId sketch{};
    RevolveAxis axis;
    double angle = 0.0;
    std::vector<std::string> curves;
    bool operator==(const Revolve&) const = default;
};
struct Sweep {
    FeatureId profile{};
    FeatureId path{};
    SweepOrientation orientation = SweepOrientation::Perpendicular;
    std::vector<std::string> profile_curves;
    std::vector<std::string> path_curves;
    bool operator==(const Sweep&) const = default;
};
struct Loft {
    std::vector<LoftSection> sections;
    bool ruled = false;
    bool closed = false;
    LoftEnd start;
    LoftEnd end;
    std::vector<PathRef> rails;
    std::optional<PathRef> centerline;
    bool operator==(const Loft&) const = default;
};
struct Patch {
    std::optional<FeatureId> sketch;
    std::vector<EdgeRef> edges;
    bool operator==(const Patch&) const = default;
};
struct Ruled {
    std::vector<EdgeRef> edges;
    double distance = 0.0;
    double angle = 0.0;
    bool tangent = false;
    bool operator==(const Ruled&) const = default;
};
struct Offset {
    std::vector<FaceRef> faces;
    double distance = 0.0;
    bool operator==(const Offset&) const = default;
};
struct Extract {
    std::vector<FaceRef> faces;
    bool operator==(const Extract&) const = default;
};
struct Trim {
    PlaneRef plane;
    SplitKeep keep = SplitKeep::Both;
    bool operator==(const Trim&) const = default;
};
struct Untrim {
    std::vector<FaceRef> faces;
    bool operator==(const Untrim&) const = default;
};
struct Extend {
    std::vector<FaceRef> faces;
    double distance = 0.0;
    bool operator==(const Extend&) const = default;
};
struct Stitch {
    double tolerance = 0.01;
    BooleanOp op = BooleanOp::Union;
    std::vector<FaceRef> faces;
    bool operator==(const Stitch&) const = default;
};
struct Unstitch {
    bool operator==(const Unstitch&) const = default;
};
struct ExtendEdges {
    std::vector<EdgeRef> edges;
    double distance = 0.0;
    bool operator==(const ExtendEdges&) const = default;
};
struct Remove {
    std::vector<FaceRef> faces;
    bool whole = false;
    bool operator==(const Remove&) const = default;
};
struct Split {
    PlaneRef plane;
    std::vector<FaceRef> faces;
    bool operator==(const Split&) const = default;
};
struct Mirror {
    PlaneRef plane;
    std::vector<FaceRef> faces;
    bool operator==(const Mirror&) const = default;
};
struct UnstitchSurfaces {
    std::vector<FaceRef> faces;
    bool operator==(const UnstitchSurfaces&) const = default;
};
struct Reverse {
    std::vector<FaceRef> faces;
    bool operator==(const Reverse&) const = default;
};
}  // namespace surface_op
using SurfaceOp = std::variant<surface_op::Extrude, surface_op::Revolve, surface_op::Sweep, surface_op::Loft,
                               surface_op::Patch, surface_op::Ruled, surface_op::Offset, surface_op::Extract,
                               surface_op::Trim, surface_op::Untrim, surface_op::Extend, surface_op::Stitch,
                               surface_op::Unstitch, surface_op::ExtendEdges, surface_op::Remove, surface_op::Split,
                               surface_op::Mirror, surface_op::UnstitchSurfaces, surface_op::Reverse>;

// ---- construction geometry ----------------------------------------------------------------------

namespace construction {
struct OffsetPlane {
    PlaneRef plane;
    double distance = 0.0;
    bool operator==(const OffsetPlane&) const = default;
};
struct AnglePlane {
    AxisRef axis;
    PlaneRef plane;
    double angle = 0.0;
    bool operator==(const AnglePlane&) const = default;
};
struct TangentPlane {
    FaceRef face;
    PlaneRef plane;
    double angle = 0.0;
    bool operator==(const TangentPlane&) const = default;
};
struct MidPlane {
    PlaneRef a;
    PlaneRef b;
    bool operator==(const MidPlane&) const = default;
};
struct TwoEdgesPlane {
    AxisRef a;
    AxisRef b;
    bool operator==(const TwoEdgesPlane&) const = default;
};
struct ThreePointsPlane {
    PointRef a;
    PointRef b;
    PointRef c;
    bool operator==(const ThreePointsPlane&) const = default;
};
struct TangentAtPointPlane {
    FaceRef face;
    PointRef point;
    bool operator==(const TangentAtPointPlane&) const = default;
};
struct PathPlane {
    PathRef path;
    double ratio = 0.0;
    bool operator==(const PathPlane&) const = default;
};
struct CylinderAxis {
    FaceRef face;
    bool operator==(const CylinderAxis&) const = default;
};
struct PerpendicularAxis {
    FaceRef face;
    PointRef point;
    bool operator==(const PerpendicularAxis&) const = default;
};
struct TwoPlanesAxis {
    PlaneRef a;
    PlaneRef b;
    bool operator==(const TwoPlanesAxis&) const = default;
};
struct TwoPointsAxis {
    PointRef a;
    PointRef b;
    bool operator==(const TwoPointsAxis&) const = default;
};
struct EdgeAxis {
    AxisRef edge;
    bool operator==(const EdgeAxis&) const = default;
};
struct VertexPoint {
    PointRef point;
    bool operator==(const VertexPoint&) const = default;
};
struct TwoEdgesPoint {
    AxisRef a;
    AxisRef b;
    bool operator==(const TwoEdgesPoint&) const = default;
};
struct ThreePlanesPoint {
    PlaneRef a;
    PlaneRef b;
    PlaneRef c;
    bool operator==(const ThreePlanesPoint&) const = default;
};
struct CenterPoint {
    PointRef center;
    bool operator==(const CenterPoint&) const = default;
};
struct EdgePlanePoint {
    AxisRef edge;
    PlaneRef plane;
    bool operator==(const EdgePlanePoint&) const = default;
};
struct PathPoint {
    PathRef path;
    double ratio = 0.0;
    bool operator==(const PathPoint&) const = default;
};
struct CoordinatesPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const CoordinatesPoint&) const = default;
};
struct PlanePoint {
    PlaneRef plane;
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlanePoint&) const = default;
};
struct FacePoint {
    FaceRef face;
    Vec3 at{};
    Vec3 anchor{};
    bool operator==(const FacePoint&) const = default;
};
struct CoordinateSystem {
    PointRef origin;
    std::optional<AxisRef> x;
    std::optional<AxisRef> y;
    std::optional<AxisRef> z;
    std::array<bool, 3> flip{};
    Vec3 offset{};
    Vec3 rotation{};
    bool operator==(const CoordinateSystem&) const = default;
};
struct External {
    ExternalRef value;
    bool operator==(const External&) const = default;
};
}  // namespace construction
using Construction =
    std::variant<construction::OffsetPlane, construction::AnglePlane, construction::TangentPlane,
                 construction::MidPlane, construction::TwoEdgesPlane, construction::ThreePointsPlane,
                 construction::TangentAtPointPlane, construction::PathPlane, construction::CylinderAxis,
                 construction::PerpendicularAxis, construction::TwoPlanesAxis, construction::TwoPointsAxis,
                 construction::EdgeAxis, construction::VertexPoint, construction::TwoEdgesPoint,
                 construction::ThreePlanesPoint, construction::CenterPoint, construction::EdgePlanePoint,
                 construction::PathPoint, construction::CoordinatesPoint, construction::PlanePoint,
                 construction::FacePoint, construction::CoordinateSystem, construction::External>;

// ---- the feature kind ---------------------------------------------------------------------------

namespace feature_kind {
#define VX_DOC_KIND(Name, Payload)                              \
    struct Name {                                               \
        Payload value;                                          \
        bool operator==(const Name&) const = default;           \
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
                 feature_kind::Loft, feature_kind::Pipe, feature_kind::Coil, feature_kind::Hole,
                 feature_kind::Thicken, feature_kind::PressPull, feature_kind::Draft, feature_kind::Split,
                 feature_kind::Scale, feature_kind::Move, feature_kind::Mirror, feature_kind::Pattern,
                 feature_kind::Surface, feature_kind::Form, feature_kind::Sketch3d, feature_kind::Emboss>;
static_assert(std::variant_size_v<FeatureKind> == 32);

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::Extent, OneSide, Reversed, Symmetric, TwoSides)
VX_UNIT_ENUM_EX(vx::doc::BooleanOp, VX_V(Union, vx::record::alias("Xor")), VX_V(Difference), VX_V(Intersection),
                VX_V(NewBody))
VX_UNIT_ENUM(vx::doc::SplitKeep, Both, Above, Below)
VX_UNIT_ENUM(vx::doc::Section, Circle, Square, TriangleOut, TriangleIn)
VX_UNIT_ENUM(vx::doc::SectionPosition, Inside, Center, Outside)
VX_UNIT_ENUM(vx::doc::BlendStyle, Equal, Variable, TwoDistances, DistanceAngle)
VX_UNIT_ENUM(vx::doc::FileFormat, Step, Iges, Stl)
VX_UNIT_ENUM(vx::doc::MoveMode, Free, PointToPoint, Align)
VX_UNIT_ENUM(vx::doc::RibExtent, ToNext, Depth)
VX_UNIT_ENUM(vx::doc::SweepOrientation, Perpendicular, Parallel)
VX_UNIT_ENUM(vx::doc::HoleKind, Simple, Counterbore, Countersink)
VX_UNIT_ENUM(vx::doc::HoleFit, Tapped, Clearance)
VX_ENUM(vx::doc::ExtrudeLimit, VX_UNIT(vx::doc::extrude_limit::Distance), VX_UNIT(vx::doc::extrude_limit::All),
        VX_NEWTYPE(vx::doc::extrude_limit::To, value), VX_UNIT(vx::doc::extrude_limit::Next))
VX_ENUM(vx::doc::RevolveAxis, VX_UNIT(vx::doc::revolve_axis::SketchX), VX_UNIT(vx::doc::revolve_axis::SketchY),
        VX_UNIT(vx::doc::revolve_axis::Centerline), VX_NEWTYPE(vx::doc::revolve_axis::Datum, value))
VX_RECORD(vx::doc::primitive::Box, VX_F(width), VX_F(depth), VX_F(height))
VX_RECORD(vx::doc::primitive::Cylinder, VX_F(radius), VX_F(height))
VX_RECORD(vx::doc::primitive::Sphere, VX_F(radius))
VX_RECORD(vx::doc::primitive::Cone, VX_F(bottom_radius), VX_F(top_radius), VX_F(height))
VX_RECORD(vx::doc::primitive::Torus, VX_F(major_radius), VX_F(minor_radius))
VX_ENUM(vx::doc::Primitive, VX_STRUCT(vx::doc::primitive::Box), VX_STRUCT(vx::doc::primitive::Cylinder),
        VX_STRUCT(vx::doc::primitive::Sphere), VX_STRUCT(vx::doc::primitive::Cone),
        VX_STRUCT(vx::doc::primitive::Torus))
VX_RECORD(vx::doc::SketchFeature, VX_F(plane), VX_F(sketch),
          VX_F(links, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ExtrudeFeature, VX_F(sketch), VX_F(depth), VX_F(extent), VX_F(op),
          VX_F(depth2, vx::record::def()), VX_F(limit, vx::record::def()), VX_F(taper, vx::record::def()),
          VX_F(start, vx::record::def()), VX_F(end_offset, vx::record::def()),
          VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::RevolveFeature, VX_F(sketch), VX_F(axis), VX_F(angle), VX_F(op),
          VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::PrimitiveFeature, VX_F(shape), VX_F(translation), VX_F(op))
VX_RECORD(vx::doc::EdgeSet, VX_F(edges), VX_F(value))
VX_RECORD(vx::doc::FinishFeature, VX_F(edges), VX_F(value), VX_F(style, vx::record::def()),
          VX_F(value2, vx::record::def()), VX_F(flip, vx::record::def()),
          VX_F(sets, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ImportOptions, VX_F(heal), VX_F(tolerance))
VX_RECORD(vx::doc::ImportFeature, VX_F(path), VX_F(format), VX_F(item), VX_F(options), VX_F(op))
VX_RECORD(vx::doc::SolidFeature, VX_F(brep), VX_F(op), VX_F(source, vx::record::def()))
VX_RECORD(vx::doc::FaceThickness, VX_F(face), VX_F(thickness))
VX_RECORD(vx::doc::ShellFeature, VX_F(faces), VX_F(thickness),
          VX_F(outward, vx::record::def(), vx::record::skip_if_false()),
          VX_F(walls, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ThreadFeature, VX_F(face), VX_F(pitch), VX_F(diameter, vx::record::def()),
          VX_F(entry_chamfer, vx::record::def()), VX_F(length, vx::record::def()),
          VX_F(offset, vx::record::def()), VX_F(left_hand, vx::record::def()),
          VX_F(cosmetic, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::ThickenFeature, VX_F(faces), VX_F(thickness), VX_F(symmetric, vx::record::def()),
          VX_F(flip, vx::record::def()), VX_F(op))
VX_RECORD(vx::doc::PressPullFeature, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::DraftFeature, VX_F(faces), VX_F(plane), VX_F(angle), VX_F(flip, vx::record::def()))
VX_RECORD(vx::doc::SplitFeature, VX_F(plane), VX_F(keep, vx::record::def()),
          VX_F(by_sketch, vx::record::def(), vx::record::skip_if_false()),
          VX_F(sketch, vx::record::def(), vx::record::skip_if_default()),
          VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ScaleFeature, VX_F(factor), VX_F(non_uniform, vx::record::def()),
          VX_F(factors, vx::record::def()), VX_F(center, vx::record::def()),
          VX_F(point, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::MoveBodyFeature, VX_F(translation), VX_F(axis), VX_F(angle, vx::record::def()),
          VX_F(copy, vx::record::def()), VX_F(mode, vx::record::def(), vx::record::skip_if_default()),
          VX_F(from, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_point)),
          VX_F(to, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_point)),
          VX_F(align_from, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_axis)),
          VX_F(align_to, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_axis)),
          VX_F(flip, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::MirrorFeature, VX_F(plane))
VX_RECORD(vx::doc::PatternDirection, VX_F(axis), VX_F(count), VX_F(spacing))
VX_RECORD(vx::doc::PatternFeature, VX_F(circular, vx::record::def()), VX_F(first),
          VX_F(second, vx::record::def()), VX_F(path, vx::record::def()), VX_F(orient, vx::record::def()))
VX_RECORD(vx::doc::FormFeature, VX_F(cage), VX_F(smoothness, vx::record::def()), VX_F(op))
VX_RECORD(vx::doc::RibFeature, VX_F(sketch), VX_F(thickness), VX_F(flip, vx::record::def()),
          VX_F(symmetric, vx::record::def()), VX_F(other_side, vx::record::def()),
          VX_F(extent, vx::record::def()), VX_F(depth, vx::record::def()), VX_F(draft, vx::record::def()),
          VX_F(from_top, vx::record::def()), VX_F(fillet, vx::record::def()),
          VX_F(curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(web, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::EmbossFeature, VX_F(sketch), VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(face), VX_F(depth), VX_F(engrave, vx::record::def()))
VX_RECORD(vx::doc::DeleteFaceFeature, VX_F(faces))
VX_RECORD(vx::doc::SweepFeature, VX_F(profile), VX_F(path), VX_F(orientation, vx::record::def()), VX_F(op),
          VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::loft_section::Curves, VX_F(sketch), VX_F(curves))
VX_UNTAGGED_ENUM(vx::doc::LoftSection, VX_NEWTYPE(vx::doc::loft_section::Sketch, value),
        VX_NEWTYPE(vx::doc::loft_section::Edges, value), VX_STRUCT(vx::doc::loft_section::Curves))
VX_RECORD(vx::doc::LoftEnd, VX_F(tangent), VX_F(weight))
VX_RECORD(vx::doc::LoftFeature, VX_F(sections), VX_F(ruled, vx::record::def()), VX_F(closed, vx::record::def()),
          VX_F(op), VX_F(start, vx::record::def()), VX_F(end, vx::record::def()),
          VX_F(rails, vx::record::def()), VX_F(centerline, vx::record::def()))
VX_RECORD(vx::doc::PipeFeature, VX_F(path), VX_F(section, vx::record::def()), VX_F(size),
          VX_F(hollow, vx::record::def()), VX_F(wall, vx::record::def()), VX_F(op),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(edges, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(start_limit, vx::record::def(), vx::record::skip_if_none()),
          VX_F(end_limit, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::CoilFeature, VX_F(axis), VX_F(offset, vx::record::def()), VX_F(diameter), VX_F(pitch),
          VX_F(turns), VX_F(taper, vx::record::def()), VX_F(section, vx::record::def()), VX_F(size),
          VX_F(position, vx::record::def()), VX_F(clockwise, vx::record::def()), VX_F(op),
          VX_F(spiral, vx::record::def(), vx::record::skip_if_false()))
// A cosmetic thread (`modeled` false) is written without the key.
VX_RECORD(vx::doc::HoleStandard, VX_F(fit), VX_F(diameter), VX_F(pitch),
          VX_F(modeled, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::HoleFeature, VX_F(sketch), VX_F(kind, vx::record::def()), VX_F(diameter), VX_F(depth),
          VX_F(through, vx::record::def()), VX_F(tip_angle, vx::record::def()),
          VX_F(head_diameter, vx::record::def()), VX_F(head_depth, vx::record::def()),
          VX_F(head_angle, vx::record::def()), VX_F(flip, vx::record::def()), VX_F(points, vx::record::def()),
          VX_F(plane, vx::record::def()), VX_F(standard, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::RemoveBodyFeature, VX_F(bodies))
VX_RECORD(vx::doc::CombineFeature, VX_F(target), VX_F(tools), VX_F(op), VX_F(keep_tools, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Extrude, VX_F(sketch), VX_F(depth), VX_F(extent, vx::record::def()),
          VX_F(depth2, vx::record::def()), VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Revolve, VX_F(sketch), VX_F(axis), VX_F(angle),
          VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Sweep, VX_F(profile), VX_F(path), VX_F(orientation, vx::record::def()),
          VX_F(profile_curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Loft, VX_F(sections), VX_F(ruled, vx::record::def()),
          VX_F(closed, vx::record::def()), VX_F(start, vx::record::def()), VX_F(end, vx::record::def()),
          VX_F(rails, vx::record::def()), VX_F(centerline, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Patch, VX_F(sketch, vx::record::def()), VX_F(edges, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Ruled, VX_F(edges), VX_F(distance), VX_F(angle, vx::record::def()),
          VX_F(tangent, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Offset, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::surface_op::Extract, VX_F(faces))
VX_RECORD(vx::doc::surface_op::Trim, VX_F(plane), VX_F(keep, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Untrim, VX_F(faces))
VX_RECORD(vx::doc::surface_op::Extend, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::surface_op::Stitch, VX_F(tolerance, vx::record::def()), VX_F(op),
          VX_F(faces, vx::record::def()))
VX_RECORD(vx::doc::surface_op::ExtendEdges, VX_F(edges), VX_F(distance))
VX_RECORD(vx::doc::surface_op::Remove, VX_F(faces), VX_F(whole, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Split, VX_F(plane), VX_F(faces, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Mirror, VX_F(plane), VX_F(faces, vx::record::def()))
VX_RECORD(vx::doc::surface_op::UnstitchSurfaces, VX_F(faces))
VX_RECORD(vx::doc::surface_op::Reverse, VX_F(faces))
VX_ENUM(vx::doc::SurfaceOp, VX_STRUCT(vx::doc::surface_op::Extrude), VX_STRUCT(vx::doc::surface_op::Revolve),
        VX_STRUCT(vx::doc::surface_op::Sweep), VX_STRUCT(vx::doc::surface_op::Loft),
        VX_STRUCT(vx::doc::surface_op::Patch), VX_STRUCT(vx::doc::surface_op::Ruled),
        VX_STRUCT(vx::doc::surface_op::Offset), VX_STRUCT(vx::doc::surface_op::Extract),
        VX_STRUCT(vx::doc::surface_op::Trim), VX_STRUCT(vx::doc::surface_op::Untrim),
        VX_STRUCT(vx::doc::surface_op::Extend), VX_STRUCT(vx::doc::surface_op::Stitch),
        VX_UNIT(vx::doc::surface_op::Unstitch), VX_STRUCT(vx::doc::surface_op::ExtendEdges),
        VX_STRUCT(vx::doc::surface_op::Remove), VX_STRUCT(vx::doc::surface_op::Split),
        VX_STRUCT(vx::doc::surface_op::Mirror), VX_STRUCT(vx::doc::surface_op::UnstitchSurfaces),
        VX_STRUCT(vx::doc::surface_op::Reverse))
VX_RECORD(vx::doc::construction::OffsetPlane, VX_F(plane), VX_F(distance))
VX_RECORD(vx::doc::construction::AnglePlane, VX_F(axis), VX_F(plane), VX_F(angle))
VX_RECORD(vx::doc::construction::TangentPlane, VX_F(face), VX_F(plane), VX_F(angle))
VX_RECORD(vx::doc::construction::MidPlane, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::TwoEdgesPlane, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::ThreePointsPlane, VX_F(a), VX_F(b), VX_F(c))
VX_RECORD(vx::doc::construction::TangentAtPointPlane, VX_F(face), VX_F(point))
VX_RECORD(vx::doc::construction::PathPlane, VX_F(path), VX_F(ratio))
VX_RECORD(vx::doc::construction::CylinderAxis, VX_F(face))
VX_RECORD(vx::doc::construction::PerpendicularAxis, VX_F(face), VX_F(point))
VX_RECORD(vx::doc::construction::TwoPlanesAxis, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::TwoPointsAxis, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::EdgeAxis, VX_F(edge))
VX_RECORD(vx::doc::construction::VertexPoint, VX_F(point))
VX_RECORD(vx::doc::construction::TwoEdgesPoint, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::ThreePlanesPoint, VX_F(a), VX_F(b), VX_F(c))
VX_RECORD(vx::doc::construction::CenterPoint, VX_F(center))
VX_RECORD(vx::doc::construction::EdgePlanePoint, VX_F(edge), VX_F(plane))
VX_RECORD(vx::doc::construction::PathPoint, VX_F(path), VX_F(ratio))
VX_RECORD(vx::doc::construction::CoordinatesPoint, VX_F(x), VX_F(y), VX_F(z))
VX_RECORD(vx::doc::construction::PlanePoint, VX_F(plane), VX_F(x), VX_F(y))
VX_RECORD(vx::doc::construction::FacePoint, VX_F(face), VX_F(at), VX_F(anchor, vx::record::def()))
VX_RECORD(vx::doc::construction::CoordinateSystem, VX_F(origin), VX_F(x, vx::record::def()),
          VX_F(y, vx::record::def()), VX_F(z, vx::record::def()), VX_F(flip, vx::record::def()),
          VX_F(offset, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::zero_vec3)),
          VX_F(rotation, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::zero_vec3)))
VX_ENUM(vx::doc::Construction, VX_STRUCT(vx::doc::construction::OffsetPlane),
        VX_STRUCT(vx::doc::construction::AnglePlane), VX_STRUCT(vx::doc::construction::TangentPlane),
        VX_STRUCT(vx::doc::construction::MidPlane), VX_STRUCT(vx::doc::construction::TwoEdgesPlane),
        VX_STRUCT(vx::doc::construction::ThreePointsPlane),
        VX_STRUCT(vx::doc::construction::TangentAtPointPlane), VX_STRUCT(vx::doc::construction::PathPlane),
        VX_STRUCT(vx::doc::construction::CylinderAxis), VX_STRUCT(vx::doc::construction::PerpendicularAxis),
        VX_STRUCT(vx::doc::construction::TwoPlanesAxis), VX_STRUCT(vx::doc::construction::TwoPointsAxis),
        VX_STRUCT(vx::doc::construction::EdgeAxis), VX_STRUCT(vx::doc::construction::VertexPoint),
        VX_STRUCT(vx::doc::construction::TwoEdgesPoint), VX_STRUCT(vx::doc::construction::ThreePlanesPoint),
        VX_STRUCT(vx::doc::construction::CenterPoint), VX_STRUCT(vx::doc::construction::EdgePlanePoint),
        VX_STRUCT(vx::doc::construction::PathPoint), VX_STRUCT(vx::doc::construction::CoordinatesPoint),
        VX_STRUCT(vx::doc::construction::PlanePoint), VX_STRUCT(vx::doc::construction::FacePoint),
        VX_STRUCT(vx::doc::construction::CoordinateSystem), VX_NEWTYPE(vx::doc::construction::External, value))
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

// Compiled once each, in the feature_records*.cpp files.
VX_RECORD_EXTERN(vx::doc::ExtrudeLimit)
VX_RECORD_EXTERN(vx::doc::RevolveAxis)
VX_RECORD_EXTERN(vx::doc::Primitive)
VX_RECORD_EXTERN(vx::doc::SketchFeature)
VX_RECORD_EXTERN(vx::doc::ExtrudeFeature)
VX_RECORD_EXTERN(vx::doc::RevolveFeature)
VX_RECORD_EXTERN(vx::doc::PrimitiveFeature)
VX_RECORD_EXTERN(vx::doc::EdgeSet)
VX_RECORD_EXTERN(vx::doc::FinishFeature)
VX_RECORD_EXTERN(vx::doc::ImportOptions)
VX_RECORD_EXTERN(vx::doc::ImportFeature)
VX_RECORD_EXTERN(vx::doc::SolidFeature)
VX_RECORD_EXTERN(vx::doc::FaceThickness)
VX_RECORD_EXTERN(vx::doc::ShellFeature)
VX_RECORD_EXTERN(vx::doc::ThreadFeature)
VX_RECORD_EXTERN(vx::doc::ThickenFeature)
VX_RECORD_EXTERN(vx::doc::PressPullFeature)
VX_RECORD_EXTERN(vx::doc::DraftFeature)
VX_RECORD_EXTERN(vx::doc::SplitFeature)
VX_RECORD_EXTERN(vx::doc::ScaleFeature)
VX_RECORD_EXTERN(vx::doc::MoveBodyFeature)
VX_RECORD_EXTERN(vx::doc::MirrorFeature)
VX_RECORD_EXTERN(vx::doc::PatternDirection)
VX_RECORD_EXTERN(vx::doc::PatternFeature)
VX_RECORD_EXTERN(vx::doc::FormFeature)
VX_RECORD_EXTERN(vx::doc::RibFeature)
VX_RECORD_EXTERN(vx::doc::EmbossFeature)
VX_RECORD_EXTERN(vx::doc::DeleteFaceFeature)
VX_RECORD_EXTERN(vx::doc::SweepFeature)
VX_RECORD_EXTERN(vx::doc::LoftSection)
VX_RECORD_EXTERN(vx::doc::LoftEnd)
VX_RECORD_EXTERN(vx::doc::LoftFeature)
VX_RECORD_EXTERN(vx::doc::PipeFeature)
VX_RECORD_EXTERN(vx::doc::CoilFeature)
VX_RECORD_EXTERN(vx::doc::HoleStandard)
VX_RECORD_EXTERN(vx::doc::HoleFeature)
VX_RECORD_EXTERN(vx::doc::RemoveBodyFeature)
VX_RECORD_EXTERN(vx::doc::CombineFeature)
VX_RECORD_EXTERN(vx::doc::SurfaceOp)
VX_RECORD_EXTERN(vx::doc::Construction)
VX_RECORD_EXTERN(vx::doc::FeatureKind)
