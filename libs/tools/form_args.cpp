/*
 * Reads the JSON arguments of Form operations into typed values, applies them to a cage and
 * describes a cage as JSON. An edit runs in two steps: read_form_op reads the arguments against
 * the present vertex and face counts and returns a FormOp that holds all the operation needs, then
 * apply_form_op hands it to the freeform functions. The indices in a FormOp belong to the cage it
 * was read from, so it has to be applied before that cage changes in another way. The summary
 * numbers vertices and faces with the same indices that operations take.
 */
#include "tools/form_args.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-model/records/app_values.hpp"
#include "freeform/cage.hpp"
#include "freeform/edit.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"
#include "tools/answers.hpp"
#include "tools/helpers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using record::Kind;
using record::kind_of;

// Radians in one degree, for angles given in degrees.
constexpr double kDegree = 0.017453292519943295;

// A point the operation cannot go without: absent or null is missing, another form is refused.
Read<Vec3> required_point(const Json& args, std::string_view key) {
  auto p = arg_point3(arg_value(args, key), key);
  if (!p) return Fail(p.error());
  if (!*p) return Fail(missing_argument_error(key));
  return **p;
}

// Only a JSON number counts; anything else is as good as absent.
Read<double> required_number(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || !v->is_number()) return Fail(missing_argument_error(key));
  return v->get<double>();
}

// Only an absent center falls back to the mean of the selection; a malformed one is an error. The
// selection must hold valid indices of this same cage, as form_selection returns them.
Read<Vec3> center_or_centroid(const doc::Cage& cage, const Json& args, const std::vector<std::uint32_t>& selection) {
  auto c = arg_point3(arg_value(args, "center"), "center");
  if (!c) return Fail(c.error());
  return *c ? **c : selection_centroid(cage, selection);
}

// Unlike required_number, this reports nothing: a value of another type, such as the string "5",
// gives the fallback just as an absent one does.
double optional_number(const Json& args, std::string_view key, double fallback) {
  const Json* v = arg_value(args, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// The normal is the sum of the cross products of successive corners, which takes in the whole loop
// and so works for any number of corners, even when they are not quite in one plane. The square
// (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to (0,0,2) and gives the unit normal (0,0,1); the
// reverse corner order would give (0,0,-1). Corner indices are used unchecked.
Json form_face_record(const doc::Cage& cage, std::size_t i) {
  const auto& loop = cage.faces[i];
  Vec3 sum{}, normal{};
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const Vec3& p = cage.vertices[loop[k]];
    const Vec3& q = cage.vertices[loop[(k + 1) % loop.size()]];
    for (int a = 0; a < 3; ++a) sum[a] += p[a];
    normal[0] += p[1] * q[2] - p[2] * q[1];
    normal[1] += p[2] * q[0] - p[0] * q[2];
    normal[2] += p[0] * q[1] - p[1] * q[0];
  }
  // An empty loop divides its zero sum by 1, which gives the center (0,0,0) instead of NaN.
  const double n = loop.empty() ? 1.0 : static_cast<double>(loop.size());
  // A face without area has a zero sum, so s is infinite and the normal is written as (0,0,0). If
  // the squares overflow, s is 0 and the second test leads to the same result.
  const double s = 1.0 / std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  const bool directed = std::isfinite(s) && s > 0.0;
  Json r = Json::object();
  r["index"] = record::num_u(i);
  Json vertices = Json::array();
  for (auto v : loop) vertices.push_back(record::num_u(v));
  r["vertices"] = std::move(vertices);
  r["center"] = point_json(sum[0] / n, sum[1] / n, sum[2] / n);
  r["normal"] = directed ? point_json(normal[0] * s, normal[1] * s, normal[2] * s) : point_json(0.0, 0.0, 0.0);
  return r;
}

Json form_vertex_record(const doc::Cage& cage, std::size_t i) {
  Json r = Json::object();
  r["index"] = record::num_u(i);
  const Vec3& p = cage.vertices[i];
  r["at"] = point_json(p[0], p[1], p[2]);
  // The search relies on no order in the frozen list, and a summary repeats it for each vertex.
  r["frozen"] = std::find(cage.frozen.begin(), cage.frozen.end(), i) != cage.frozen.end();
  return r;
}

}  // namespace

Read<std::vector<std::uint32_t>> parse_index_list(const Json* value, std::string_view name, std::size_t bound) {
  // An absent list is not an error here, so a caller that needs at least one index has to test for
  // empty itself, as form_selection and the extrude operation do.
  if (!value || !value->is_array()) return std::vector<std::uint32_t>();
  // Capping the bound at the largest 32-bit value lets each accepted index fit the narrower type
  // of the returned vector.
  auto list = read_index_list(*value, name, std::min<std::size_t>(bound, std::numeric_limits<std::uint32_t>::max()));
  if (!list) return Fail(list.error());
  return std::vector<std::uint32_t>(list->begin(), list->end());
}

// With vertices [5, 2] and a face whose corners are 2, 3, 4 and 5, the joined list 5, 2, 2, 3, 4,
// 5 becomes 2, 3, 4, 5.
Read<std::vector<std::uint32_t>> form_selection(const doc::Cage& cage, const Json& args) {
  std::vector<std::uint32_t> out;
  auto vertices = parse_index_list(arg_value(args, "vertices"), "vertices", cage.vertices.size());
  if (!vertices) return Fail(vertices.error());
  out = std::move(*vertices);
  auto faces = parse_index_list(arg_value(args, "faces"), "faces", cage.faces.size());
  if (!faces) return Fail(faces.error());
  const std::vector<std::uint32_t> corners = freeform::vertices_of_faces(cage, *faces);
  out.insert(out.end(), corners.begin(), corners.end());
  // Sorting comes first because unique drops only neighbouring duplicates. A vertex left in twice
  // would count double in selection_centroid.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.empty()) return Fail(missing_argument_error("vertices | faces"));
  return out;
}

Read<std::vector<VertexPairArg>> parse_edge_list(const Json* value, std::size_t vertex_count) {
  if (!value || !value->is_array()) return Fail(missing_argument_error("edges ([[a, b], ...])"));
  return read_vertex_pairs(*value, vertex_count);
}

// Each vertex weighs the same, whatever the size of the faces around it: (0,0,0) and (4,2,0) give
// (2,1,0). Indices are not checked against the cage.
Vec3 selection_centroid(const doc::Cage& cage, const std::vector<std::uint32_t>& selection) {
  Vec3 sum{};
  for (auto v : selection)
    for (int a = 0; a < 3; ++a) sum[a] += cage.vertices[v][a];
  const double n = selection.empty() ? 1.0 : static_cast<double>(selection.size());
  return {sum[0] / n, sum[1] / n, sum[2] / n};
}

std::uint32_t arg_count(const Json& args, std::string_view key, std::uint32_t fallback) {
  const Json* v = arg_value(args, key);
  // A negative number, a fraction or a string gives the fallback, while 0 passes this test and is
  // raised to 1 below.
  if (!v || kind_of(*v) != Kind::Unsigned) return fallback;
  const std::uint64_t n = v->get<std::uint64_t>();
  // The clamp works on 64 bits, before the cast: 4294967296 becomes 4294967295, where a bare cast
  // would wrap it to 0.
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, std::numeric_limits<std::uint32_t>::max()));
}

Read<FormPrimitive> parse_form_primitive(const Json& args) {
  // The diameter is read before the shape is known, so an error in it is reported even for a box,
  // which does not use it.
  auto diameter = arg_number(args, "diameter");
  if (!diameter) return Fail(diameter.error());
  auto shape = arg_str(args, "shape");
  if (!shape) return Fail(missing_argument_error("shape"));
  const double d = diameter->value_or(20.0);
  if (*shape == "box" || *shape == "plane") {
    // A box takes three side lengths and three face counts, a plane two of each; n keeps both
    // readings to the same number of axes.
    const std::size_t n = *shape == "box" ? 3 : 2;
    auto size = read_size_argument(args, n);
    if (!size) return Fail(size.error());
    auto faces = read_faces_argument(args, n);
    if (n == 3) return freeform::primitive::Box{{(*size)[0], (*size)[1], (*size)[2]}, {faces[0], faces[1], faces[2]}};
    return freeform::primitive::Plane{{(*size)[0], (*size)[1]}, {faces[0], faces[1]}};
  }
  if (*shape == "cylinder")
    return freeform::primitive::Cylinder{d, optional_number(args, "height", 20.0), arg_count(args, "around", 8),
                                         arg_count(args, "along", 2)};
  if (*shape == "sphere")
    return freeform::primitive::Sphere{d, arg_count(args, "around", 8), arg_count(args, "rings", 4)};
  // The torus goes back to the argument itself, because d already has the default of 20 filled in;
  // without a diameter it gets 30.
  if (*shape == "torus")
    return freeform::primitive::Torus{diameter->value_or(30.0), optional_number(args, "tube", 8.0),
                                      arg_count(args, "around", 8), arg_count(args, "section", 6)};
  if (*shape == "quadball") return freeform::primitive::Quadball{d, arg_count(args, "faces", 2)};
  return Fail(std::string(i18n::ui("forme inconnue : ", "unknown shape : ")) + *shape);
}

// Finds the branch for the operation's name and returns the first error met. The cage is only
// read, for its counts and for the centroid, and keys that the chosen operation does not use are
// ignored.
Read<FormOp> read_form_op(const doc::Cage& cage, const Json& args) {
  const Json* op_value = arg_value(args, "op");
  if (!op_value || !op_value->is_string()) return Fail(missing_argument_error("op"));
  const std::string& op = op_value->get_ref<const std::string&>();
  const std::size_t vertex_count = cage.vertices.size(), face_count = cage.faces.size();
  // These two readers run only in the branches that call them, so a malformed list cannot fail an
  // operation that has no use for it.
  auto faces = [&]() { return parse_index_list(arg_value(args, "faces"), "faces", face_count); };
  auto edges = [&]() { return parse_edge_list(arg_value(args, "edges"), vertex_count); };

  // These operations all act on vertices, so the selection is read once for the group, and an
  // empty one fails before their own arguments are looked at.
  if (op == "move" || op == "scale" || op == "rotate" || op == "freeze" || op == "unfreeze" || op == "smooth" ||
      op == "flatten") {
    auto selection = form_selection(cage, args);
    if (!selection) return Fail(selection.error());
    if (op == "move") {
      auto delta = required_point(args, "delta");
      if (!delta) return Fail(delta.error());
      return form_op::Move{std::move(*selection), *delta};
    }
    if (op == "scale") {
      Vec3 factor{};
      const Json* f = arg_value(args, "factor");
      // A single number scales all axes alike, so 2 becomes (2,2,2); otherwise a point gives one
      // factor per axis, and [1, 1, 3] stretches along z only.
      if (f && f->is_number()) {
        const double k = f->get<double>();
        factor = {k, k, k};
      } else {
        auto p = required_point(args, "factor");
        if (!p) return Fail(p.error());
        factor = *p;
      }
      auto center = center_or_centroid(cage, args, *selection);
      if (!center) return Fail(center.error());
      // The selection may be moved out only now, since the centroid above was computed from it.
      return form_op::Scale{std::move(*selection), factor, *center};
    }
    if (op == "rotate") {
      auto axis = required_point(args, "axis");
      if (!axis) return Fail(axis.error());
      auto angle = required_number(args, "angle");
      if (!angle) return Fail(angle.error());
      auto center = center_or_centroid(cage, args, *selection);
      if (!center) return Fail(center.error());
      // The angle arrives in degrees and is stored in radians: 90 becomes about 1.5708. The axis
      // is passed on with the length it was given.
      return form_op::Rotate{std::move(*selection), *axis, *angle * kDegree, *center};
    }
    // One type serves both names, with the flag telling them apart: true freezes, false unfreezes.
    if (op == "freeze" || op == "unfreeze") return form_op::Freeze{std::move(*selection), op == "freeze"};
    if (op == "smooth") return form_op::Smooth{std::move(*selection), arg_count(args, "iterations", 3)};
    return form_op::Flatten{std::move(*selection)};
  }
  if (op == "bevel") {
    auto e = edges();
    if (!e) return Fail(e.error());
    return form_op::Bevel{std::move(*e), optional_number(args, "ratio", 0.25)};
  }
  // Absent faces are passed on here as an empty list, whereas extrude below refuses one.
  if (op == "delete" || op == "subdivide") {
    auto f = faces();
    if (!f) return Fail(f.error());
    if (op == "delete") return form_op::Delete{std::move(*f)};
    return form_op::Subdivide{std::move(*f)};
  }
  if (op == "extrude") {
    auto distance = required_number(args, "distance");
    if (!distance) return Fail(distance.error());
    auto f = faces();
    if (!f) return Fail(f.error());
    if (f->empty()) return Fail(missing_argument_error("faces"));
    return form_op::Extrude{*distance, std::move(*f)};
  }
  if (op == "crease" || op == "uncrease") {
    auto e = edges();
    if (!e) return Fail(e.error());
    return form_op::Crease{std::move(*e), op == "crease"};
  }
  if (op == "uniform") return form_op::Uniform{arg_count(args, "iterations", 3)};
  if (op == "thicken") {
    auto thickness = required_number(args, "thickness");
    if (!thickness) return Fail(thickness.error());
    return form_op::Thicken{*thickness, arg_bool(args, "sharp").value_or(false)};
  }
  if (op == "mirror") {
    auto origin = arg_point3(arg_value(args, "origin"), "origin");
    if (!origin) return Fail(origin.error());
    auto normal = arg_point3(arg_value(args, "normal"), "normal");
    if (!normal) return Fail(normal.error());
    Vec3 n = normal->value_or(Vec3{1, 0, 0});
    // Scales the normal to unit length: (0,0,2) has the inverse 0.5 and becomes (0,0,1). A zero
    // vector gives an infinite inverse, which fails the test, and the normal is stored as (0,0,0).
    const double inverse = 1.0 / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (std::isfinite(inverse) && inverse > 0.0) n = {n[0] * inverse, n[1] * inverse, n[2] * inverse};
    else n = {0, 0, 0};
    return form_op::Mirror{origin->value_or(Vec3{}), n};
  }
  if (op == "clear_symmetry") return form_op::ClearSymmetry{};
  return Fail(std::string(i18n::ui("operation inconnue : ", "unknown operation : ")) + op);
}

// Does no checking of its own: the indices reach the freeform functions as they were read, so the
// cage must be the one given to read_form_op.
void apply_form_op(doc::Cage& cage, const FormOp& op) {
  namespace ff = freeform;
  std::visit(
      [&](const auto& o) {
        using O = std::decay_t<decltype(o)>;
        // The branch is picked at compile time from the type held. The last else stands for
        // ClearSymmetry, so a type added to FormOp needs a branch of its own before it, or it
        // would clear the symmetry instead.
        if constexpr (std::is_same_v<O, form_op::Move>) ff::move_cage_elements(cage, o.selection, o.delta);
        else if constexpr (std::is_same_v<O, form_op::Scale>)
          ff::scale_cage_elements(cage, o.selection, o.center, o.factor);
        else if constexpr (std::is_same_v<O, form_op::Rotate>)
          ff::rotate_cage_elements(cage, o.selection, o.center, o.axis, o.radians);
        else if constexpr (std::is_same_v<O, form_op::Bevel>) ff::bevel_cage_edges(cage, o.edges, o.ratio);
        else if constexpr (std::is_same_v<O, form_op::Delete>) ff::delete_cage_faces(cage, o.faces);
        else if constexpr (std::is_same_v<O, form_op::Subdivide>) ff::subdivide_cage_faces(cage, o.faces);
        else if constexpr (std::is_same_v<O, form_op::Extrude>) ff::extrude_cage_faces(cage, o.faces, o.distance);
        else if constexpr (std::is_same_v<O, form_op::Crease>) ff::set_cage_creases(cage, o.edges, o.add);
        else if constexpr (std::is_same_v<O, form_op::Freeze>) ff::set_cage_frozen(cage, o.selection, o.add);
        else if constexpr (std::is_same_v<O, form_op::Smooth>) ff::smooth_cage(cage, o.selection, o.iterations);
        else if constexpr (std::is_same_v<O, form_op::Uniform>) ff::make_cage_uniform(cage, o.iterations);
        else if constexpr (std::is_same_v<O, form_op::Flatten>)
          ff::flatten_cage_elements(cage, o.selection, std::nullopt);
        else if constexpr (std::is_same_v<O, form_op::Thicken>) ff::thicken_cage(cage, o.thickness, o.sharp);
        else if constexpr (std::is_same_v<O, form_op::Mirror>) ff::mirror_cage(cage, o.origin, o.normal);
        else {
          cage.symmetry = doc::symmetry::None{};
          cage.isolated.clear();
        }
      },
      op);
}

// An empty result means success; otherwise it holds the text of the argument error.
std::optional<std::string> edit_form_op(doc::Cage& cage, const Json& args) {
  auto op = read_form_op(cage, args);
  if (!op) return op.error();
  apply_form_op(cage, *op);
  return std::nullopt;
}

Json form_summary(const doc::Cage& cage) {
  Json r = Json::object();
  r["vertex_count"] = record::num_u(cage.vertices.size());
  r["face_count"] = record::num_u(cage.faces.size());
  // The edges are counted from a topology built for this call alone, so the count follows the cage
  // as it is now.
  r["edge_count"] = record::num_u(freeform::build_cage_topology(cage).edges.size());
  r["closed"] = freeform::cage_is_closed(cage);
  Json vertices = Json::array(), faces = Json::array(), creases = Json::array();
  // Every index edit_form may address is shown.
  for (std::size_t i = 0; i < cage.vertices.size(); ++i) vertices.push_back(form_vertex_record(cage, i));
  for (std::size_t i = 0; i < cage.faces.size(); ++i) faces.push_back(form_face_record(cage, i));
  for (const auto& [a, b] : cage.creases) creases.push_back(Json::array({record::num_u(a), record::num_u(b)}));
  r["vertices"] = std::move(vertices);
  r["faces"] = std::move(faces);
  r["creases"] = std::move(creases);
  r["symmetry"] = doc::cage_symmetry_to_value_app(cage.symmetry);
  return r;
}

}  // namespace vx::tools
