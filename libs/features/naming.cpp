/*
 * Turns the origin that the kernel reports for each face of a result into a face name. name_faces
 * visits the naming rule once per face with a Namer, which either copies the name of an input face
 * or builds one from the feature's tag. make_named_body reads the topology first, since the number
 * of faces read decides how many names are made, and then joins names, faces and edges by
 * position. body_with_names skips the rules and fits names supplied by the caller to the faces
 * read.
 */
#include "features/naming.hpp"

#include <fmt/format.h>

namespace vx::features {

namespace {

using T = FaceOriginTag;

// One Namer serves one face: std::visit picks the overload for the rule's type, and a rule added
// to NamingRule without an overload here does not compile. It only refers to the origin, so it
// must not outlive the origin list.
struct Namer {
  std::string tag;
  const FaceOrigin& origin;

  std::string fresh() const { return tag + "/new"; }
  std::string copy(Names names) const { return origin.index < names.size() ? names[origin.index] : fresh(); }
  bool is(T t) const { return origin.tag == t; }

  std::string operator()(const naming::Kept& r) const { return is(T::FromBody) ? copy(r.input) : fresh(); }
  std::string operator()(const naming::TwoInputs& r) const {
    if (is(T::FromBody)) return copy(r.first);
    if (is(T::FromTool)) return copy(r.second);
    return fresh();
  }
  // With tag F12 and generators {a, b}, a profile origin of index 1 gives "F12/b".
  std::string operator()(const naming::Swept& r) const {
    if (is(T::StartCap)) return tag + "/start";
    if (is(T::EndCap)) return tag + "/end";
    if (is(T::FromProfile) && origin.index < r.generators.size()) return tag + "/" + r.generators[origin.index];
    return fresh();
  }
  std::string operator()(const naming::KeptOrFixed& r) const {
    if (is(T::FromProfile)) return r.fixed;
    return is(T::FromBody) ? copy(r.input) : fresh();
  }
  std::string operator()(const naming::KeptOrEnd& r) const {
    if (is(T::FromProfile)) return tag + "/end";
    return is(T::FromBody) ? copy(r.input) : fresh();
  }
  // There is no "/new" fallback here: an origin with another tag gives the tag and prefix without
  // an index, so several such faces get the same name.
  std::string operator()(const naming::Prefixed& r) const {
    if (is(T::FromProfile) || is(T::FromOffset)) return fmt::format("{}/{}{}", tag, r.prefix, origin.index);
    if (is(T::StartCap)) return fmt::format("{}/{}start", tag, r.prefix);
    if (is(T::EndCap)) return fmt::format("{}/{}end", tag, r.prefix);
    return fmt::format("{}/{}", tag, r.prefix);
  }
  std::string operator()(const naming::Indexed& r) const {
    return is(r.trigger) ? fmt::format("{}/{}{}", tag, r.letter, origin.index) : fresh();
  }
  std::string operator()(const naming::Split& r) const {
    if (is(T::FromProfile)) return tag + "/split";
    return is(T::FromBody) ? copy(r.input) : fresh();
  }
  // Unlike Split, every origin that is not from the body counts as a split face, whatever its tag.
  std::string operator()(const naming::SplitAny& r) const {
    if (is(T::FromBody)) return origin.index < r.input.size() ? r.input[origin.index] : fresh();
    return tag + "/split";
  }
  std::string operator()(const naming::Inner& r) const {
    if (is(T::FromOffset))
      return origin.index < r.input.size() ? fmt::format("{}/inner({})", tag, r.input[origin.index]) : fresh();
    return is(T::FromBody) ? copy(r.input) : fresh();
  }
  // The index goes through two lists: origin.index picks an entry of r.edges, and that entry is an
  // edge number in the input topology. With edges {7, 3} and index 1, edge 3 is read and the names
  // of its two faces form the blend's name.
  std::string operator()(const naming::Blend& r) const {
    if (is(T::FromBody) && r.input) return copy(r.input->names);
    if (!is(T::FromEdge) || !r.input || origin.index >= r.edges.size()) return fresh();
    const std::int32_t e = r.edges[origin.index];
    if (e < 0 || static_cast<std::size_t>(e) >= r.input->edges.size()) return fresh();
    const TopologyEdge& edge = r.input->edges[static_cast<std::size_t>(e)];
    const auto& names = r.input->names;
    if (!edge.face_a || *edge.face_a >= names.size()) return fresh();
    const std::string& first = names[*edge.face_a];
    // An edge with no usable second face stands between its first face and itself, so the blend
    // still gets a name.
    const std::string& second = edge.face_b && *edge.face_b < names.size() ? names[*edge.face_b] : first;
    const auto key = edge_key(first, second);
    return fmt::format("{}/blend({}|{})", tag, key.first, key.second);
  }
  std::string operator()(const naming::Offset& r) const {
    if (is(T::FromOffset) && origin.index < r.input.size())
      return fmt::format("{}/offset({})", tag, r.input[origin.index]);
    return fresh();
  }
  std::string operator()(const naming::Extract& r) const {
    if (is(T::FromOffset) && origin.index < r.input.size())
      return fmt::format("{}/extract({})", tag, r.input[origin.index]);
    return fresh();
  }
  // With first_face 4, a profile origin of index 2 gives "F12/t4.2", and other origins give
  // "F12/t4".
  std::string operator()(const naming::ThickenPiece& r) const {
    if (is(T::FromProfile)) return fmt::format("{}/t{}.{}", tag, r.first_face, origin.index);
    return fmt::format("{}/t{}", tag, r.first_face);
  }
  std::string operator()(const naming::ThickenJoined& r) const { return fmt::format("{}/j{}", tag, r.edge); }
};

}  // namespace

std::vector<std::string> name_faces(doc::FeatureId feature, std::size_t n, std::span<const FaceOrigin> origins,
                                    const NamingRule& rule) {
  const std::string tag = feature_tag(feature);
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= origins.size()) {
      names.push_back(tag + "/new");
      continue;
    }
    names.push_back(std::visit(Namer{tag, origins[i]}, rule));
  }
  return names;
}

Outcome<BodyData> make_named_body(doc::FeatureId feature, ShapeWithOrigins result, const NamingRule& rule) {
  auto topology = kernel::adapter::read_shape_topology(result.shape);
  if (!topology) return failure(topology.error());
  BodyData body;
  // The names must be made before the faces are moved out on the next line, because their count
  // comes from that list.
  body.topology.names = name_faces(feature, topology->faces.size(), result.origins, rule);
  body.topology.faces = std::move(topology->faces);
  body.topology.edges = std::move(topology->edges);
  body.shape = std::move(result.shape);
  return body;
}

Outcome<BodyData> body_with_names(ShapeHandle shape, std::vector<std::string> names) {
  auto topology = kernel::adapter::read_shape_topology(shape);
  if (!topology) return failure(topology.error());
  // Padding adds empty names, not "/new" ones, as no feature is known here; surplus names at the
  // end are dropped.
  names.resize(topology->faces.size());
  return BodyData{BodyTopology{std::move(names), std::move(topology->faces), std::move(topology->edges)},
                  std::move(shape)};
}

}  // namespace vx::features
