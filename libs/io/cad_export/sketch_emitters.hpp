#pragma once
// What the two script writers need of a sketch, computed once: point texts in each language, model
// positions of sketch points, arc and ellipse points, the points and lines worth drawing, and the
// description of each dimension. Also the three helpers with which the preparation makes sketches.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "io/cad_export/cad_export_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::io {

struct SketchFrame {
  Vec3d origin{};
  Vec3d x_axis{1, 0, 0};
  Vec3d y_axis{0, 1, 0};
};

inline SketchFrame frame_of(const SketchExport& s) { return {s.origin, s.x_axis, s.y_axis}; }

std::string vba_point_text(const Vec3d& p);     // "x, y, z"
std::string python_point_text(const Vec3d& p);  // "(x, y, z)"

// origin + x X + y Y. A plane point, or a sketch point by index (an index outside the list gives the
// frame's origin).
Vec3d plane_point_in_model(const SketchFrame& frame, double x, double y);
Vec3d sketch_point_in_model(const SketchFrame& frame, const sketch::Sketch& sketch, std::uint64_t point);

struct ArcScriptPoints {
  Vec3d start{}, mid{}, end{};
};
ArcScriptPoints arc_script_points(const SketchExport& s, std::size_t arc);

struct EllipseScriptPoints {
  Vec3d major{}, minor{};
};
EllipseScriptPoints ellipse_script_points(const SketchExport& s, std::size_t ellipse);

// Every point except the origin and the axes' far ends, unless something uses those.
std::vector<std::uint64_t> drawn_sketch_points(const SketchExport& s);
// Every line except an axis line that no constraint names.
std::vector<std::uint64_t> drawn_sketch_lines(const sketch::Sketch& sketch);

struct ScriptDimension {
  std::vector<std::string> references;  // entity keys "P3", "L0", ...
  std::string kind;  // length, aligned, horizontal, vertical, radius, diameter, angle, offset, major,
                     // minor, lineardiameter, concentric
  Vec3d text_position{};
};
// None for a kind that is not a dimension or that names entities outside the sketch.
std::optional<ScriptDimension> script_dimension(const SketchExport& s, const sketch::Constraint& c);

// An Angle constraint's value in degrees as both writers write it, in [0, 180].
double angle_dimension_value(const sketch::Sketch& sketch, const sketch::Constraint& c);

// The dimension's value as written: the stored value, degrees for an angle.
double script_dimension_value(const sketch::Sketch& sketch, const sketch::Constraint& c);

// The points tied to an arc's start and end by ArcEndpoint constraints.
std::optional<std::uint64_t> arc_end_point_index(const sketch::Sketch& sketch, std::size_t arc, bool end);

// Outline of a pipe section (Circle of that diameter, Square, triangles of that side) centred on the
// sketch origin.
void add_section_outline(doc::Section section, sketch::Sketch& sketch, double size);
// Free points joined by lines, the last back to the first; nothing for an empty list.
void add_closed_polygon(sketch::Sketch& sketch, const std::vector<std::pair<double, double>>& points);
std::pair<Vec3d, Vec3d> line_ends_in_model(const sketch::Sketch& sketch, const SketchFrame& frame, std::size_t line);

}  // namespace vx::io
