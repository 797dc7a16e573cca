#pragma once
// A part's history prepared for another CAD program: its parameters, the operations the SolidWorks
// macro and the Fusion 360 script both know, and a note for what does not carry over. Lengths are
// millimetres and angles degrees; rebuilt edges, faces and bodies are named by a point on them.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::io {

using Vec3d = std::array<double, 3>;

struct ExportParameter {
  std::string name;
  std::string expression;  // trimmed; a plain number gets its unit appended ("12.5 mm")
  std::string unit;        // "mm", "deg" or empty
  double value = 0.0;
};

enum class BasePlane : std::uint8_t { XY = 0, XZ = 1, YZ = 2 };

namespace script_plane {
struct Base {
  BasePlane plane = BasePlane::XY;
};
struct OffsetBase {  // the offset is origin · normal of the base plane
  BasePlane plane = BasePlane::XY;
};
struct Face {  // the planar face that holds the point
  Vec3d point{};
};
struct General {};  // given by the sketch's origin and axes
struct PathNormal {  // normal to the path of that sketch at its start
  std::uint32_t path_sketch = 0;
  Vec3d point{};  // on the path, a short way from its start
};
}  // namespace script_plane
using ScriptPlane = std::variant<script_plane::Base, script_plane::OffsetBase, script_plane::Face,
                                 script_plane::General, script_plane::PathNormal>;

struct AxisLine {
  std::string name;  // "X0", "X1", ... in its sketch
  Vec3d start{};
  Vec3d end{};
};

struct SketchExport {
  std::string name;
  sketch::Sketch sketch;
  std::vector<AxisLine> axis_lines;
  ScriptPlane plane;
  std::map<std::size_t, std::string> dimension_expressions;  // by constraint index
  std::uint32_t index = 0;                                   // the sketch number
  Vec3d origin{};
  Vec3d x_axis{1, 0, 0};
  Vec3d y_axis{0, 1, 0};
};

namespace export_op {
struct Sketch {
  std::shared_ptr<SketchExport> sketch;  // large, and grows axis lines after it was appended
};
struct Extrude {
  std::string name;
  std::optional<std::string> depth_expression;
  std::optional<std::string> depth2_expression;
  std::string operation;  // "join", "cut", "intersect" or "new"
  std::uint32_t sketch = 0;
  double depth = 0.0;
  Vec3d direction{0, 0, 1};
  double depth2 = 0.0;
  bool symmetric = false;
};
struct Revolve {
  std::string name;
  std::string axis;  // an axis line of the profile sketch
  std::optional<std::string> angle_expression;
  std::string operation;
  std::uint32_t sketch = 0;
  double angle = 0.0;
};
struct FilletOrChamfer {
  std::string name;
  std::optional<std::vector<Vec3d>> edges;  // none: every edge of every body
  std::optional<std::string> value_expression;
  double value = 0.0;
  bool chamfer = false;
};
struct Shell {
  std::string name;
  std::vector<Vec3d> faces;
  std::optional<std::string> thickness_expression;
  double thickness = 0.0;
};
struct Sweep {
  std::string name;
  std::string operation;
  std::uint32_t profile_sketch = 0;
  std::uint32_t path_sketch = 0;
};
struct Coil {
  std::string name;
  std::string operation;
  std::uint32_t helix_sketch = 0;
  std::uint32_t section_sketch = 0;  // helix_sketch + 1, drawn by the target program itself
  Vec3d axis_direction{0, 0, 1};
  double pitch = 0.0;
  double turns = 0.0;
  double taper = 0.0;
  double size = 0.0;
  bool clockwise = false;
};
struct Split {
  bool remove_side = false;
  Vec3d removed_point{};
  std::string name;
  Vec3d plane_origin{};
  Vec3d plane_x{1, 0, 0};
  Vec3d plane_y{0, 1, 0};
};
struct RemoveBodies {
  std::string name;
  std::vector<Vec3d> bodies;
};
struct MoveBodies {
  std::string name;
  std::vector<Vec3d> bodies;  // empty: every body
  Vec3d translation{};
  Vec3d axis_point{};
  Vec3d axis_direction{0, 0, 1};
  double angle = 0.0;  // about the axis, before the translation
  bool copy = false;
};
}  // namespace export_op

using ExportOperation =
    std::variant<export_op::Sketch, export_op::Extrude, export_op::Revolve, export_op::FilletOrChamfer,
                 export_op::Shell, export_op::Sweep, export_op::Coil, export_op::Split, export_op::RemoveBodies,
                 export_op::MoveBodies>;

struct CadExport {
  std::string part_name;
  std::vector<ExportParameter> parameters;  // the document's, then the part's
  std::vector<ExportOperation> operations;  // history order; a sketch before its users
  std::vector<std::string> notes;           // French, one per thing not carried over
};

// Vector helpers shared by the preparation and the writers.
inline Vec3d add3(const Vec3d& a, const Vec3d& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3d sub3(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3d mul3(const Vec3d& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
inline double dot3(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3d cross3(const Vec3d& a, const Vec3d& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The base plane's normal: XY (0, 0, 1), XZ (0, 1, 0), YZ (1, 0, 0).
Vec3d base_plane_normal(BasePlane plane);

// The base plane a plane of that normal is parallel to (|n · base normal| > 0.999999999, tried in
// the order XY, XZ, YZ), or none.
std::optional<BasePlane> parallel_base_plane(const Vec3d& normal);

}  // namespace vx::io
