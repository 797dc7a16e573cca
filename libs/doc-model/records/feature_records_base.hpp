/*
 * Holds the settings of one modeling feature per struct as plain values and binds them to the
 * record layer. Each struct compares member by member, so two payloads are equal only when every
 * double matches exactly and every list has the same order. The VX_RECORD lists after the
 * namespace name every member, and the extern lines after them refer to code that is generated
 * elsewhere. A member added to a struct alone would take part in comparison but not in the record,
 * so struct and list change together.
 */
#pragma once
// The payloads of the sketch, extrude, revolve, primitive, fillet and chamfer, import, stored solid, shell and
// thread kinds.
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/brep_form.hpp"
#include "doc-model/records/feature_records_options.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/sketch_payload.hpp"

namespace vx::doc {

struct SketchFeature {
  SketchPlane plane;
  SketchData sketch;
  // Left out of the written record when empty, so a sketch without links carries only the plane
  // and sketch keys.
  std::vector<SketchLink> links;
  bool operator==(const SketchFeature&) const = default;
};

struct ExtrudeFeature {
  // Names the sketch by feature id; the sketch's own data stays in its SketchFeature.
  FeatureId sketch{};
  double depth = 0.0;
  Extent extent = Extent::OneSide;
  BooleanOp op = BooleanOp::Union;
  double depth2 = 0.0;
  // A default variant holds its first alternative, so a fresh extrude has the Distance limit.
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
  // One value for all edges of this set; edges that need another value go into another EdgeSet.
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
  // Further edge groups, each with its own value. The style, value2 and flip fields exist once per
  // payload, not once per set.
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
  // Optional, so item 0 and no chosen item stay two different values.
  std::optional<Index> item;  // one body of the file
  ImportOptions options;
  BooleanOp op = BooleanOp::Union;
  bool operator==(const ImportFeature&) const = default;
};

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
  // Pairs single faces with their own thickness, beside the one thickness of the whole shell.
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
  // Left out of the record when false, while entry_chamfer and left_hand are written even when
  // false.
  bool cosmetic = false;
  bool operator==(const ThreadFeature&) const = default;
};

}  // namespace vx::doc

// A def() mark lets a key be missing when read, and a skip rule leaves the key out when written.
// Each skip rule here stands beside a def() mark, because a record written without the key must
// still read back. The skipped value must also be the one that reading restores: outward = false
// writes no key and comes back as false. Fields with def() alone, such as taper, are written even
// at 0.0.
VX_RECORD(vx::doc::SketchFeature, VX_F(plane), VX_F(sketch),
          VX_F(links, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::ExtrudeFeature, VX_F(sketch), VX_F(depth), VX_F(extent), VX_F(op), VX_F(depth2, vx::record::def()),
          VX_F(limit, vx::record::def()), VX_F(taper, vx::record::def()), VX_F(start, vx::record::def()),
          VX_F(end_offset, vx::record::def()), VX_F(profiles, vx::record::def(), vx::record::skip_if_empty()))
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
          VX_F(entry_chamfer, vx::record::def()), VX_F(length, vx::record::def()), VX_F(offset, vx::record::def()),
          VX_F(left_hand, vx::record::def()), VX_F(cosmetic, vx::record::def(), vx::record::skip_if_false()))

// Compiled once each, in feature_records_base.cpp.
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
