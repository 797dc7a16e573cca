/*
 * Turns the parts of a 3D sketch into JSON records, one function for each of points, curves and
 * relations. Each record carries the caller's index, so a curve's point list can be matched to the
 * point records. The functions only read their arguments and share no state.
 */
#include <cmath>

#include "doc-model/records/app_values.hpp"
#include "tools/answers.hpp"

namespace vx::tools {

Json sketch3d_point_record(const doc::Point3d& point, std::size_t index, std::span<const Vec3> solved) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  // With two solved positions, points 0 and 1 report those and point 2 falls back to its stored
  // position; an empty span gives stored positions throughout.
  const Vec3& at = index < solved.size() ? solved[index] : point.position;
  r["at"] = point_json(at[0], at[1], at[2]);
  r["anchored"] = point.anchor.has_value();
  return r;
}

Json sketch3d_curve_record(const doc::Curve3d& curve, std::size_t index) {
  static constexpr std::string_view kinds[] = {"line", "arc", "spline", "circle", "helix"};
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["name"] = "C" + std::to_string(index);
  // The enum's numeric value picks the word, so the table must keep the order and length of
  // doc::Curve3dKind.
  r["type"] = std::string(kinds[static_cast<std::size_t>(curve.kind)]);
  Json points = Json::array();
  for (auto p : curve.points) points.push_back(record::num_u(p));
  r["points"] = std::move(points);
  r["construction"] = curve.construction;
  return r;
}

Json sketch3d_relation_record(const doc::Relation3d& relation, std::size_t index) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["constraint"] = doc::constraint3d_to_value_app(relation.constraint);
  r["driven"] = relation.driven;
  return r;
}

}  // namespace vx::tools
