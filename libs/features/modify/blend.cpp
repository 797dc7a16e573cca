// Fillets and chamfers: the feature's main group and its sets, applied largest value first, each group on
// the body the previous one made.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <fmt/format.h>

#include "features/evaluation_stop.hpp"
#include "features/kind_hooks.hpp"
#include "features/ref_lists.hpp"
#include "features/modify/blend.hpp"
#include "features/modify/selections.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

// The IEEE total order as a signed integer key: negatives reversed, -0 before +0, NaNs at the ends.
std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  // Flipping the 63 low bits of a negative turns a larger magnitude into a smaller key: -0.0
  // becomes -1, just under the 0 of +0.0, and -2.0 lands below -1.0.
  return bits < 0 ? bits ^ INT64_MAX : bits;
}

// The group borrows `r.edges`, so the record must outlive it. `flip` swaps or converts the values
// given to the kernel but leaves `size` alone, so the order of the groups and their error labels
// do not depend on it.
BlendGroup main_group(const doc::FinishFeature& r, bool chamfer) {
  BlendGroup g;
  g.edges = &r.edges;
  // A variable fillet ranks by its larger end: 2 to 5 has size 5 in either direction.
  g.size = r.style == doc::BlendStyle::Variable ? std::max(r.value, r.value2) : r.value;
  const double v = r.value, w = r.value2;
  if (!chamfer) {
    if (r.style == doc::BlendStyle::Variable) {
      g.kind = 1;
      g.first = r.flip ? w : v;
      g.second = r.flip ? v : w;
    } else {
      g.kind = 0;
      g.first = v;
      g.second = r.flip ? v : w;
    }
    return g;
  }
  switch (r.style) {
    case doc::BlendStyle::TwoDistances:
      g.kind = 3;
      g.first = r.flip ? w : v;
      g.second = r.flip ? v : w;
      break;
    case doc::BlendStyle::DistanceAngle:
      g.kind = 4;
      // Flipped, the chamfer is described from the other leg of its right triangle: 2 at 30
      // degrees becomes 2 * tan(30°), about 1.155, at 60 degrees. The factor turns degrees into
      // radians for `std::tan`, while `second` stays in degrees.
      g.first = r.flip ? v * std::tan(w * 0.017453292519943295) : v;
      g.second = r.flip ? 90 - w : w;
      break;
    case doc::BlendStyle::Equal:
    // A chamfer has no variable kind, so this style is cut as an equal chamfer of `value`.
    case doc::BlendStyle::Variable:
      g.kind = 2;
      g.first = v;
      g.second = w;
      break;
  }
  return g;
}

// Normals closer than this along an edge: the faces meet smoothly, with no angle to blend.
constexpr double kSmoothEdgeAngle = 1e-3;

// Why the picked edges take no blend, before the kernel is asked: a face's seam parts no two faces, and
// two tangent faces meet at no angle. None when every edge has its two faces at an angle.
bool is_seam(const TopologyEdge& e) { return !e.face_a || !e.face_b || *e.face_a == *e.face_b; }

// `edges` holds indices into the body's topology, which must be in range as they are not checked.
// The first edge that cannot be blended ends the search and gives the message.
std::optional<std::string> picked_edges_refusal(const BodyData& body, std::span<const std::int32_t> edges, bool chamfer) {
  const BodyTopology& topology = body.topology;
  const std::vector<bool> smooth = kernel::adapter::smooth_edges(body.shape, edges, kSmoothEdgeAngle);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const bool seam = is_seam(topology.edges[static_cast<std::size_t>(edges[k])]);
    // `smooth` answers by position in `edges`; a position it does not cover counts as not smooth,
    // which leaves that edge to the kernel.
    if (!seam && !(k < smooth.size() && smooth[k])) continue;
    const std::string op(chamfer ? model("chanfrein impossible", "chamfer failed") : model("conge impossible", "fillet failed"));
    // The number shown is the place in the list passed in, counted from 1, not the index in the
    // body: the third of five reads "edge 3 of 5".
    const std::string edge =
        edges.size() == 1 ? std::string(model("l'arete choisie", "the edge picked"))
                          : fmt::format(fmt::runtime(model("l'arete {} sur {}", "edge {} of {}")), k + 1, edges.size());
    if (seam)
      return fmt::format(fmt::runtime(model("{} : {} est la couture d'une face, elle ne separe pas deux faces",
                                            "{}: {} is the seam of a face, which parts no two faces")),
                         op, edge);
    return fmt::format(fmt::runtime(model("{} : {} joint deux faces tangentes, sans angle entre elles",
                                          "{}: {} joins two tangent faces, with no angle between them")),
                       op, edge);
  }
  return std::nullopt;
}

// `body` is the result of the group before, so edges are looked up in its topology each time;
// indices found on an earlier body would not fit this one.
Outcome<SharedBody> apply_group(const SharedBody& body, doc::FeatureId id, const BlendGroup& g) {
  const BodyTopology& topology = body->topology;
  std::vector<std::int32_t> edges;
  if (g.edges->empty()) {
    for (const std::size_t e : unmarked_edges(topology, 0, topology.edges.size()))
      edges.push_back(static_cast<std::int32_t>(e));
  } else {
    auto resolved = resolve_edge_refs(topology, *g.edges);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    for (const std::size_t e : *resolved) edges.push_back(static_cast<std::int32_t>(e));
    // Every edge of the body leaves seams and tangent edges to the kernel, which passes over them.
    if (auto refused = picked_edges_refusal(*body, edges, g.kind >= 2)) return failure(std::move(*refused));
  }
  // The window's Stop reaches the kernel between its blends, which a body of many edges makes long.
  auto blended = kernel::adapter::blend_edges(body->shape, edges, {g.kind, g.first, g.second}, evaluation_stop_flag());
  // Tested ahead of the general case so that a stop gives the stop text instead of a kernel error.
  if (!blended && blended.error().kind == BuildErrorKind::Cancelled) return failure(evaluation_stopped_text());
  if (!blended) return failure(blended.error());
  auto named = make_named_body(id, std::move(*blended), naming::Blend{&topology, edges});
  if (!named) return std::unexpected(std::move(named.error()));
  return share(std::move(*named));
}

}  // namespace

// Filters by the same two tests, at the same angle, that `picked_edges_refusal` refuses on, so on
// the same body the edges kept here pass it. Input indices must be in range.
std::vector<std::size_t> blendable_edges(const BodyData& body, std::span<const std::size_t> edges) {
  std::vector<std::int32_t> picked;
  picked.reserve(edges.size());
  for (const std::size_t e : edges) picked.push_back(static_cast<std::int32_t>(e));
  const std::vector<bool> smooth = kernel::adapter::smooth_edges(body.shape, picked, kSmoothEdgeAngle);
  std::vector<std::size_t> kept;
  kept.reserve(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k)
    if (!is_seam(body.topology.edges[edges[k]]) && !(k < smooth.size() && smooth[k])) kept.push_back(edges[k]);
  return kept;
}

std::string shortest_decimal(double value) {
  // Without an exponent the smallest double, 5e-324, already takes 326 characters and the largest
  // 309 digits, so the buffer is sized for such lengths.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc{}) return fmt::format("{}", value);
  // `to_chars` writes no terminating null, hence the string built from both ends.
  return std::string(buffer, end);
}

Outcome<std::vector<BlendGroup>> blend_groups(const doc::FinishFeature& r, bool chamfer) {
  std::vector<BlendGroup> groups;
  const bool any_set =
      std::any_of(r.sets.begin(), r.sets.end(), [](const doc::EdgeSet& s) { return !s.edges.empty(); });
  // An empty main group means every edge, so it is left out when only the sets have edges;
  // otherwise picking one edge in a set would blend the whole body. With no edges anywhere it
  // stays.
  if (!(r.edges.empty() && any_set)) groups.push_back(main_group(r, chamfer));
  for (const doc::EdgeSet& set : r.sets) {
    if (set.edges.empty()) continue;
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(set.value > 0)) return failure(std::string(model("valeur nulle", "zero value")));
    // `set` is a reference into the record, which keeps this pointer valid after the loop; a copy
    // would leave it dangling. Sets have no style: always a constant fillet or an equal chamfer.
    groups.push_back(BlendGroup{static_cast<std::uint8_t>(chamfer ? 2 : 0), set.value, 0, &set.edges, set.value});
  }
  // Stable, so equal sizes keep the main group first, then the sets in record order: main 1 with
  // sets 3 and 1 gives 3, main, 1.
  std::stable_sort(groups.begin(), groups.end(), [](const BlendGroup& a, const BlendGroup& b) {
    // Comparing keys keeps the order strict even with a NaN, where a plain `>` would break what
    // the sort requires.
    return total_order_key(a.size) > total_order_key(b.size);
  });
  return groups;
}

Outcome<SharedBody> blend_edges(const SharedBody& target, doc::FeatureId id, const doc::FinishFeature& r,
                                bool chamfer) {
  if (!target) return failure(std::string(model("aucun solide a traiter", "no body to fillet or chamfer")));
  auto made = blend_groups(r, chamfer);
  if (!made) return std::unexpected(std::move(made.error()));
  const std::vector<BlendGroup>& groups = *made;
  // Each group replaces `current` only once it succeeds; the first failure ends the feature and
  // drops the bodies made so far, leaving `target` as it was.
  SharedBody current = target;
  for (const BlendGroup& g : groups) {
    auto next = apply_group(current, id, g);
    if (!next) {
      // With a single group there is nothing to tell apart, so its error goes out unlabelled;
      // among several, a group of size 2.5 reads "value 2.5: ...".
      if (groups.size() == 1) return next;
      FeatureError error = std::move(next.error());
      error.text =
          fmt::format(fmt::runtime(model("valeur {} : {}", "value {}: {}")), shortest_decimal(g.size), error.text);
      return std::unexpected(std::move(error));
    }
    current = std::move(*next);
  }
  return current;
}

}  // namespace vx::features
