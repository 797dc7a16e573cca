#pragma once
// The surface operations (`SurfaceOp`), one payload each.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/feature_records_options.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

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

}  // namespace vx::doc

VX_RECORD(vx::doc::surface_op::Extrude, VX_F(sketch), VX_F(depth), VX_F(extent, vx::record::def()),
          VX_F(depth2, vx::record::def()), VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Revolve, VX_F(sketch), VX_F(axis), VX_F(angle),
          VX_F(curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Sweep, VX_F(profile), VX_F(path), VX_F(orientation, vx::record::def()),
          VX_F(profile_curves, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(path_curves, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::surface_op::Loft, VX_F(sections), VX_F(ruled, vx::record::def()), VX_F(closed, vx::record::def()),
          VX_F(start, vx::record::def()), VX_F(end, vx::record::def()), VX_F(rails, vx::record::def()),
          VX_F(centerline, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Patch, VX_F(sketch, vx::record::def()), VX_F(edges, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Ruled, VX_F(edges), VX_F(distance), VX_F(angle, vx::record::def()),
          VX_F(tangent, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Offset, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::surface_op::Extract, VX_F(faces))
VX_RECORD(vx::doc::surface_op::Trim, VX_F(plane), VX_F(keep, vx::record::def()))
VX_RECORD(vx::doc::surface_op::Untrim, VX_F(faces))
VX_RECORD(vx::doc::surface_op::Extend, VX_F(faces), VX_F(distance))
VX_RECORD(vx::doc::surface_op::Stitch, VX_F(tolerance, vx::record::def()), VX_F(op), VX_F(faces, vx::record::def()))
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

// Compiled once each, in feature_records_surface.cpp.
VX_RECORD_EXTERN(vx::doc::SurfaceOp)
