#pragma once
// Preparing a part's history for the script writers: one walk over the features of the last
// evaluation, turning each into operations the target programs know, or into a note.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"
#include "io/cad_export/cad_export_model.hpp"

namespace vx::io {

struct Placement3 {  // origin and two unit directions
  Vec3d origin{};
  Vec3d x_axis{1, 0, 0};
  Vec3d y_axis{0, 1, 0};
};

struct SpaceAxis {
  Vec3d point{};
  Vec3d direction{0, 0, 1};
};

struct SnapshotFace {
  std::optional<std::uint64_t> body;
  Vec3d surface_point{};  // a point lying on the face
  double area = 0.0;
  Vec3d centroid{};  // what face reference hints are compared with
};

struct SnapshotEdge {
  std::array<std::string, 2> faces;  // the names of its two faces
  Vec3d mid{};
};

// The bodies after one feature, as their naming data.
struct BodySnapshot {
  std::vector<std::string> face_names;  // one per face
  std::vector<SnapshotFace> faces;
  std::vector<SnapshotEdge> edges;
};

struct PathStart {
  Vec3d point{};
  Vec3d tangent{};
};

struct RigidMove {  // rotation about an axis through the origin, then the translation
  Vec3d axis{0, 0, 1};
  double angle = 0.0;  // degrees
  Vec3d translation{};
};

// What the preparation asks of a part's last evaluation. The feature evaluation answers from its
// results; every query may have no answer, which the preparation turns into a note.
class CadEvaluation {
 public:
  virtual ~CadEvaluation() = default;
  virtual std::optional<Placement3> sketch_placement(doc::FeatureId sketch) const = 0;
  virtual std::optional<doc::SketchData> solved_sketch(doc::FeatureId sketch) const = 0;
  // The construction feature of that id when it is an axis.
  virtual std::optional<SpaceAxis> construction_axis(doc::FeatureId feature) const = 0;
  virtual const BodySnapshot* snapshot(doc::FeatureId feature) const = 0;
  virtual std::optional<PathStart> point_along_path(const doc::Part& part, doc::FeatureId feature,
                                                    const doc::PipeFeature& pipe, double fraction) const = 0;
  virtual std::optional<SpaceAxis> axis_at_feature(const doc::Part& part, doc::FeatureId feature,
                                                   const doc::AxisRef& axis) const = 0;
  virtual std::optional<Placement3> resolve_plane(const doc::PlaneRef& plane) const = 0;
  virtual std::optional<RigidMove> move_transform(const doc::Part& part, doc::FeatureId feature,
                                                  const doc::MoveBodyFeature& move) const = 0;
};

// Snapshot lookups of references: the named face or edge nearest its hint, or none.
std::optional<std::size_t> find_snapshot_face(const BodySnapshot& snapshot, const doc::FaceRef& face);
std::optional<std::size_t> find_snapshot_edge(const BodySnapshot& snapshot, const doc::EdgeRef& edge);

// The trimmed expression, "{text} {unit}" when the unit is not empty and the text is a plain number.
std::string expression_with_unit(std::string_view expression, std::string_view unit);

// The expressions bound to the dimensions of one sketch, by constraint index.
std::map<std::size_t, std::string> sketch_dimension_expressions(const sketch::Sketch& sketch, doc::FeatureId feature,
                                                                const doc::Part& part);

// Never fails: what cannot be carried over becomes a note. The part index must be valid.
CadExport prepare_cad_export(const doc::Document& document, std::size_t part, const CadEvaluation& evaluation);

}  // namespace vx::io
