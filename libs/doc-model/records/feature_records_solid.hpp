/*
 * Holds the settings of the solid operations as comparable value structs, and tells the record
 * layer how to read and write each of them. The payloads refer to sketches and paths by feature
 * id, and to faces, edges, points, axes and planes by reference records, so they store inputs and
 * not resulting bodies. Defaults matter twice: they fill a fresh payload, and they must agree with
 * the skip rules in the key lists, which drop a value on writing. Adding a type takes a struct, a
 * key list, an extern line and an instantiation in one of the two source files.
 */
#pragma once
// The payloads of the solid operations from thicken to combine: thicken, press-pull, draft, split, scale, move,
// mirror, pattern, form, rib, emboss, face deletion, sweep, loft, pipe, coil, hole, body removal and combine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/feature_records_options.hpp"
#include "doc-model/records/form_records.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

struct ThickenFeature {
  std::vector<FaceRef> faces;
  double thickness = 0.0;
  bool symmetric = false;
  bool flip = false;
  BooleanOp op = BooleanOp::Union;
  bool operator==(const ThickenFeature&) const = default;
};

// Carries no BooleanOp, unlike ThickenFeature; the distance is the whole instruction for the
// listed faces.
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

// Covers two ways to split in one payload. The by_sketch, sketch and curves keys are left out at
// their defaults, so a split by plane is written with only plane and keep. The plane has no def()
// mark and belongs to the record even when by_sketch is set.
struct SplitFeature {
  PlaneRef plane;
  SplitKeep keep = SplitKeep::Both;
  bool by_sketch = false;
  FeatureId sketch{};
  std::vector<std::string> curves;
  bool operator==(const SplitFeature&) const = default;
};

struct ScaleFeature {
  // Has no def() mark, so the key is part of the record even when non_uniform is set and the
  // factors are given per axis.
  double factor = 0.0;
  bool non_uniform = false;
  // Starts at 1.0 per axis, the neutral scale; a zero vector would flatten the body in every
  // direction.
  Vec3 factors{1.0, 1.0, 1.0};
  Vec3 center{};
  // An optional reference beside the fixed center coordinates; left out of the record when not
  // set, while center is written even at zero.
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
  // A reference to feature 0 stands for "not set" here, so a real reference to a Datum with id 0
  // could not be told from an empty one. The skip rules test for this value: a default Free move
  // is written with only translation, axis, angle and copy.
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

// One row of a pattern. PatternFeature uses it for both directions, and its three keys have no
// def() mark, so a direction is given whole or not at all.
struct PatternDirection {
  AxisRef axis;
  Index count = 0;
  double spacing = 0.0;
  bool operator==(const PatternDirection&) const = default;
};

struct PatternFeature {
  bool circular = false;
  PatternDirection first;
  // Both second and path have a def() mark but no skip rule, so their keys may be missing when
  // read and are still written when empty.
  std::optional<PatternDirection> second;
  std::optional<PathRef> path;
  bool orient = false;
  bool operator==(const PatternFeature&) const = default;
};

struct FormFeature {
  Cage cage;
  // Has a def() mark, so the key may be missing when read; it has no skip rule and is written even
  // at its initial value of 3.
  std::uint32_t smoothness = 3;
  BooleanOp op = BooleanOp::Union;
  bool operator==(const FormFeature&) const = default;
};

// Only sketch and thickness have no def() mark, so a short record with these two keys is enough to
// read a rib. On writing, just curves and web can be left out; a rib with default settings still
// writes the other ten keys.
struct RibFeature {
  FeatureId sketch{};
  double thickness = 0.0;
  bool flip = false;
  // Starts true, unlike the field of the same name in ThickenFeature, which starts false.
  bool symmetric = true;
  bool other_side = false;
  RibExtent extent = RibExtent::ToNext;
  // Has a nonzero start value although extent starts at ToNext, so switching extent to Depth finds
  // a usable depth.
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
  // Left out when empty. The face, listed after it, has no def() mark and is part of the record in
  // any case.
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

// Names two features by id, one for the section and one for the path. Do not mix up profile, a
// feature id, with profiles, a list of 2D points; the latter and path_curves are left out of the
// record when empty.
struct SweepFeature {
  FeatureId profile{};
  FeatureId path{};
  SweepOrientation orientation = SweepOrientation::Perpendicular;
  BooleanOp op = BooleanOp::Union;
  std::vector<Vec2> profiles;
  std::vector<std::string> path_curves;
  bool operator==(const SweepFeature&) const = default;
};

struct LoftFeature {
  // The order of the sections is part of the value: the same sections in another order make an
  // unequal payload. Each entry picks its own form, so a sketch and a list of edges can stand in
  // one loft.
  std::vector<LoftSection> sections;
  bool ruled = false;
  bool closed = false;
  BooleanOp op = BooleanOp::Union;
  // Both ends start with tangent = false and weight = 1.0, and either key may be missing when
  // read.
  LoftEnd start;
  LoftEnd end;
  std::vector<PathRef> rails;
  std::optional<PathRef> centerline;
  bool operator==(const LoftFeature&) const = default;
};

struct PipeFeature {
  // Has no def() mark, so the id stays in the record even when the edges list is filled.
  FeatureId path{};
  Section section = Section::Circle;
  double size = 0.0;
  bool hollow = false;
  // Written even when hollow is false, so a wall that was set survives turning hollow off and on
  // again.
  double wall = 1.0;
  BooleanOp op = BooleanOp::Union;
  std::vector<std::string> path_curves;
  std::vector<EdgeRef> edges;
  // Each limit is set on its own, and one that is not set is left out of the record, unlike the
  // empty optionals of PatternFeature.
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
  // The only coil field that is left out when false; clockwise is written either way.
  bool spiral = false;
  bool operator==(const CoilFeature&) const = default;
};

struct HoleStandard {
  HoleFit fit = HoleFit::Tapped;
  // Separate from the diameter in HoleFeature: both are stored, and neither struct derives one
  // from the other.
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
  // This and head_angle start at usable angles, while the lengths start at 0.0. Both may be
  // missing when read and are written even when unchanged.
  double tip_angle = 118.0;
  double head_diameter = 0.0;
  double head_depth = 0.0;
  double head_angle = 90.0;
  bool flip = false;
  std::vector<PointRef> points;
  // Uses feature 0 for "not set", as MoveBodyFeature does, but its key list has no skip rule, so
  // the unset reference is written too.
  PlaneRef plane = plane_ref::Datum{0};
  // No value means a hole without standard data, and the key is then left out.
  std::optional<HoleStandard> standard;
  bool operator==(const HoleFeature&) const = default;
};

struct RemoveBodyFeature {
  std::vector<BodyId> bodies;
  bool operator==(const RemoveBodyFeature&) const = default;
};

struct CombineFeature {
  // Kept apart from the tools because the roles are not interchangeable: in a Difference, target
  // minus tool is not tool minus target.
  BodyId target;
  std::vector<BodyId> tools;
  BooleanOp op = BooleanOp::Union;
  bool keep_tools = false;
  bool operator==(const CombineFeature&) const = default;
};

}  // namespace vx::doc

// As each skip rule drops a key, the same field also has def(), so that the shortened record can
// be read again. The three kinds of "not set" need different rules: skip_if_none for optionals,
// skip_if_empty for lists, and the unset_point and unset_axis tests for references that use
// feature 0. A rule that does not match its field's default would lose a real value on writing.
VX_RECORD(vx::doc::ThickenFeature, VX_F(faces), VX_F(thickness), VX_F(symmetric, vx::record::def()),
          VX_F(flip, vx::record::def()), VX_F(op))
VX_RECORD(vx::doc::PressPullFeature, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::DraftFeature, VX_F(faces), VX_F(plane), VX_F(angle), VX_F(flip, vx::record::def()))
VX_RECORD(vx::doc::SplitFeature, VX_F(plane), VX_F(keep, vx::record::def()),
          VX_F(by_sketch, vx::record::def(), vx::record::skip_if_false()),
          VX_F(sketch, vx::record::def(), vx::record::skip_if_default()),
          VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ScaleFeature, VX_F(factor), VX_F(non_uniform, vx::record::def()), VX_F(factors, vx::record::def()),
          VX_F(center, vx::record::def()), VX_F(point, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::MoveBodyFeature, VX_F(translation), VX_F(axis), VX_F(angle, vx::record::def()),
          VX_F(copy, vx::record::def()), VX_F(mode, vx::record::def(), vx::record::skip_if_default()),
          VX_F(from, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_point)),
          VX_F(to, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_point)),
          VX_F(align_from, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_axis)),
          VX_F(align_to, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::unset_axis)),
          VX_F(flip, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::MirrorFeature, VX_F(plane))
VX_RECORD(vx::doc::PatternDirection, VX_F(axis), VX_F(count), VX_F(spacing))
VX_RECORD(vx::doc::PatternFeature, VX_F(circular, vx::record::def()), VX_F(first), VX_F(second, vx::record::def()),
          VX_F(path, vx::record::def()), VX_F(orient, vx::record::def()))
VX_RECORD(vx::doc::FormFeature, VX_F(cage), VX_F(smoothness, vx::record::def()), VX_F(op))
VX_RECORD(vx::doc::RibFeature, VX_F(sketch), VX_F(thickness), VX_F(flip, vx::record::def()),
          VX_F(symmetric, vx::record::def()), VX_F(other_side, vx::record::def()), VX_F(extent, vx::record::def()),
          VX_F(depth, vx::record::def()), VX_F(draft, vx::record::def()), VX_F(from_top, vx::record::def()),
          VX_F(fillet, vx::record::def()), VX_F(curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(web, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::EmbossFeature, VX_F(sketch), VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(face), VX_F(depth), VX_F(engrave, vx::record::def()))
VX_RECORD(vx::doc::DeleteFaceFeature, VX_F(faces))
VX_RECORD(vx::doc::SweepFeature, VX_F(profile), VX_F(path), VX_F(orientation, vx::record::def()), VX_F(op),
          VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::LoftFeature, VX_F(sections), VX_F(ruled, vx::record::def()), VX_F(closed, vx::record::def()),
          VX_F(op), VX_F(start, vx::record::def()), VX_F(end, vx::record::def()), VX_F(rails, vx::record::def()),
          VX_F(centerline, vx::record::def()))
VX_RECORD(vx::doc::PipeFeature, VX_F(path), VX_F(section, vx::record::def()), VX_F(size),
          VX_F(hollow, vx::record::def()), VX_F(wall, vx::record::def()), VX_F(op),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(edges, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(start_limit, vx::record::def(), vx::record::skip_if_none()),
          VX_F(end_limit, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::CoilFeature, VX_F(axis), VX_F(offset, vx::record::def()), VX_F(diameter), VX_F(pitch), VX_F(turns),
          VX_F(taper, vx::record::def()), VX_F(section, vx::record::def()), VX_F(size),
          VX_F(position, vx::record::def()), VX_F(clockwise, vx::record::def()), VX_F(op),
          VX_F(spiral, vx::record::def(), vx::record::skip_if_false()))
// A cosmetic thread (`modeled` false) is written without the key.
VX_RECORD(vx::doc::HoleStandard, VX_F(fit), VX_F(diameter), VX_F(pitch),
          VX_F(modeled, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::HoleFeature, VX_F(sketch), VX_F(kind, vx::record::def()), VX_F(diameter), VX_F(depth),
          VX_F(through, vx::record::def()), VX_F(tip_angle, vx::record::def()), VX_F(head_diameter, vx::record::def()),
          VX_F(head_depth, vx::record::def()), VX_F(head_angle, vx::record::def()), VX_F(flip, vx::record::def()),
          VX_F(points, vx::record::def()), VX_F(plane, vx::record::def()),
          VX_F(standard, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::RemoveBodyFeature, VX_F(bodies))
VX_RECORD(vx::doc::CombineFeature, VX_F(target), VX_F(tools), VX_F(op), VX_F(keep_tools, vx::record::def()))

// Compiled once each, in feature_records_solid.cpp and feature_records_solid_form_to_combine.cpp.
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
VX_RECORD_EXTERN(vx::doc::LoftFeature)
VX_RECORD_EXTERN(vx::doc::PipeFeature)
VX_RECORD_EXTERN(vx::doc::CoilFeature)
VX_RECORD_EXTERN(vx::doc::HoleStandard)
VX_RECORD_EXTERN(vx::doc::HoleFeature)
VX_RECORD_EXTERN(vx::doc::RemoveBodyFeature)
VX_RECORD_EXTERN(vx::doc::CombineFeature)
