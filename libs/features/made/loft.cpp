/*
 * Turns loft sections into a body by one of two routes and combines it with the target.
 * evaluate_loft passes whole sketches straight to the kernel when no rail, centerline or end
 * tangency is asked for. Otherwise build_loft_shape has loft_sections resample and align the
 * sections, builds patch grids from them, pulls the grids onto the rails and has the kernel sew
 * them. An open sewn result is capped by close_loft, whereas build_loft_body hands it back open
 * with a flag. The order matters: grids index every section by the same groups and columns, so
 * alignment comes first and sewing last.
 */
#include "features/made/loft.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/bodies.hpp"
#include "features/combine.hpp"
#include "features/creation/section_profiles.hpp"
#include "features/kind_hooks.hpp"
#include "features/made/mappings.hpp"
#include "features/regions.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/adapter/adapter_surfaces.hpp"
#include "kernel/adapter/adapter_sweeps.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::features {

using i18n::model;

namespace {

// One section as points in model space. When edges is set it runs parallel to points, giving the
// topology index of the edge each point came from, so the two must grow and shrink together.
// normal is left empty for edge sections and for solved 3D sketches.
struct Outline {
  std::vector<Point3> points;
  std::optional<std::vector<std::uint64_t>> edges;
  Point3 centre;
  bool closed = false;
  std::optional<Point3> normal;
};

// None when the sketch has no placement or its axes give no cross product; the section then simply
// carries no end direction.
std::optional<Point3> sketch_normal(const FeatureContext& c, doc::FeatureId id) {
  auto placed = sketch_placement(c.part, c.sketch_frames, id);
  if (!placed) return std::nullopt;
  const Point3 n = normalize_or_zero(cross(placed->frame.x_axis, placed->frame.y_axis));
  if (is_zero(n)) return std::nullopt;
  return n;
}

const SolvedSketch3d* sketch3d(const FeatureContext& c, doc::FeatureId id) {
  const auto it = c.sketches3d.find(id);
  return it != c.sketches3d.end() && it->second ? it->second.get() : nullptr;
}

// Reads a section into an Outline by its kind: a sketch (3D if one is solved under that id, else
// placed on its plane), chosen sketch curves, or edges of edge_body. edge_body may be null unless
// the section is made of edges.
Outcome<Outline> outline_of(const FeatureContext& c, const doc::LoftSection& section, const BodyData* edge_body) {
  Outline o;
  if (const auto* s = std::get_if<doc::loft_section::Sketch>(&section)) {
    if (const SolvedSketch3d* s3 = sketch3d(c, s->value)) {
      auto path = sketch3d_paths(*s3, {});
      if (!path) return failure(fmt::format(fmt::runtime(model("section : {}", "section: {}")), path.error().text));
      o.points = path_polyline_3d(*path);
    } else {
      auto placed = sketch_placement(c.part, c.sketch_frames, s->value);
      if (!placed) return std::unexpected(std::move(placed.error()));
      auto chain = sketch_chain(*placed->sketch, placed->frame);
      if (!chain) return failure(profile_error_text(chain.error()));
      for (const Point2 p : profile_polyline(chain->curves)) o.points.push_back(place_on_frame(placed->frame, p));
      o.normal = sketch_normal(c, s->value);
    }
  } else if (const auto* curves = std::get_if<doc::loft_section::Curves>(&section)) {
    auto points = path_polyline(c.references(), doc::path_ref::Sketch{curves->sketch, curves->curves});
    if (!points) return std::unexpected(std::move(points.error()));
    o.points = std::move(*points);
    if (!sketch3d(c, curves->sketch)) o.normal = sketch_normal(c, curves->sketch);
  } else {
    const auto& edges = std::get<doc::loft_section::Edges>(section).value;
    if (!edge_body) return failure(std::string(model("aucun corps", "no body")));
    std::vector<EdgePiece> pieces;
    for (const doc::EdgeRef& ref : edges) {
      const auto index = find_edge(edge_body->topology, ref);
      if (!index) return failure(std::string(model("arete introuvable", "edge not found")));
      const auto& points = edge_body->topology.edges[*index].points;
      // An edge with fewer than two points has no direction to chain by and is left out; the
      // others must still join up without it.
      if (points.size() >= 2) pieces.push_back({points.to_vector(), *index});
    }
    auto chained = chain_section_edges(std::move(pieces));
    if (!chained) return std::unexpected(std::move(chained.error()));
    o.edges.emplace();
    for (const ChainedPoint& p : *chained) {
      o.points.push_back(p.point);
      o.edges->push_back(p.edge);
    }
  }
  if (o.points.size() < 2) return failure(std::string(model("section degeneree", "degenerate section")));
  Point3 sum{0, 0, 0};
  for (const Point3 p : o.points) sum = sum + p;
  // The mean is taken before the repeated end point is dropped, so a closed outline counts its
  // first point twice here.
  o.centre = sum * (1.0 / static_cast<double>(o.points.size()));
  double radius = 0;
  for (const Point3 p : o.points) radius = std::max(radius, distance(p, o.centre));
  // Closure is judged relative to size: with a radius of 20 the ends must lie less than 0.0002
  // apart. The 1e-6 floor keeps the limit above zero when all points coincide.
  o.closed = distance(o.points.front(), o.points.back()) < std::max(radius, 1e-6) * 1e-5;
  // A closed outline is stored without its repeated end point, because split_outline and
  // outline_corners wrap round by index. The matching edge entry goes too, to keep both lists
  // parallel.
  if (o.closed && o.points.size() > 2) {
    o.points.pop_back();
    if (o.edges) o.edges->pop_back();
  }
  return o;
}

// The direction along which the loft leaves the model face at an edge: of its two faces, the one that
// leads more towards the neighbouring section (the second on a tie).
Point3 edge_face_direction(const ReferenceContext& references, std::uint64_t edge, Point3 point, Point3 tangent,
                           Point3 neighbour_centre) {
  const BodyTopology& t = *references.topology;
  // A tangent plane that cannot be found becomes none rather than an error, so a failing face does
  // not abort the whole loft.
  const tessellate::TangentNormal normal_at = [&](const std::string& name, Point3 hint, Point3 at) {
    auto n = tangent_plane_at(references, doc::FaceRef{name, {hint.x, hint.y, hint.z}}, at);
    return n ? std::optional<Point3>(*n) : std::nullopt;
  };
  std::vector<Point3> found;
  const TopologyEdge& e = t.edges[edge];
  for (const auto face : {e.face_a, e.face_b}) {
    if (!face) continue;
    if (const auto d = tessellate::face_tangent_direction(t.faces, t.names, normal_at, point, tangent, *face))
      found.push_back(*d);
  }
  if (found.size() == 2) {
    // Both directions are measured against the same vector, so its length does not affect the
    // choice.
    const Point3 toward = neighbour_centre - point;
    return dot(found[0], toward) > dot(found[1], toward) ? found[0] : found[1];
  }
  // With no usable face the direction is zero, which gives a zero tangent at that point if
  // tangency is requested.
  return found.empty() ? Point3{0, 0, 0} : found[0];
}

}  // namespace

// Reads all outlines first, since closure, corner counts and neighbour centres are compared across
// sections, then splits, resamples and aligns them one by one. On success the sections have equal
// numbers of groups and of points per group, which loft_grid relies on when it sizes everything
// from the first section.
Outcome<std::vector<PreparedSection>> loft_sections(const FeatureContext& c,
                                                    const std::vector<doc::LoftSection>& sections,
                                                    const BodyData* edges_on) {
  const BodyData* edge_body = edges_on ? edges_on : c.snapshot.get();
  std::vector<Outline> outlines;
  for (const doc::LoftSection& s : sections) {
    auto o = outline_of(c, s, edge_body);
    if (!o) return std::unexpected(std::move(o.error()));
    outlines.push_back(std::move(*o));
  }
  if (outlines.empty()) return std::vector<PreparedSection>{};
  for (const Outline& o : outlines) {
    if (o.closed != outlines.front().closed) {
      return failure(std::string(model("les sections doivent etre toutes ouvertes ou toutes fermees",
                                       "the sections must be all open or all closed")));
    }
  }
  std::vector<std::vector<std::size_t>> corners;
  for (const Outline& o : outlines) corners.push_back(outline_corners(o.points, o.closed));
  // Corners split the outlines only if every section has the same number of them. A square (4)
  // against a finely sampled circle (0) falls back to one group each, so that groups still
  // correspond.
  const bool use_corners =
      std::all_of(corners.begin(), corners.end(), [&](const auto& k) { return k.size() == corners.front().size(); });
  std::vector<PreparedSection> out;
  for (std::size_t j = 0; j < outlines.size(); ++j) {
    const Outline& o = outlines[j];
    // The next section, the previous one for the last, or the section itself when it is alone.
    const Outline& neighbour = j + 1 < outlines.size() ? outlines[j + 1] : outlines[j == 0 ? 0 : j - 1];
    const auto groups = split_outline(o.points.size(), o.closed, use_corners ? corners[j] : std::vector<std::size_t>{});
    const std::size_t k = groups.size();
    // Points per group: about 48 shared among the groups, but never below 9. One group gets 48,
    // four get 12 each, and five get 9, because 48 / 5 is under 10.
    const std::size_t m = k && 48 / k >= 10 ? 48 / k : 9;
    PreparedSection prepared;
    prepared.closed = o.closed;
    for (const auto& g : groups) {
      std::vector<Point3> poly;
      for (std::size_t i : g) poly.push_back(o.points[i]);
      std::vector<Point3> resampled = resample_polyline(poly, m);
      if (o.edges && edge_body) {
        // The edge indices were found in edge_body, so directions must be resolved against that
        // body's topology.
        const ReferenceContext references = c.references(&edge_body->topology);
        std::vector<Point3> dirs =
            loft_section_directions(resampled, g, o.points, o.closed, [&](std::size_t at, Point3 q, Point3 tangent) {
              return edge_face_direction(references, (*o.edges)[at], q, tangent, neighbour.centre);
            });
        if (!prepared.directions) prepared.directions.emplace();
        prepared.directions->push_back(std::move(dirs));
      } else if (o.normal) {
        Point3 d = *o.normal;
        // The normal is turned towards the neighbour. For sections at z = 0 and z = 10 the first
        // gets +z and the last -z, as its neighbour lies behind it; section_tangent negates the
        // last one to compensate.
        if (dot(neighbour.centre - o.centre, d) < 0) d = -d;
        if (!prepared.directions) prepared.directions.emplace();
        prepared.directions->push_back(std::vector<Point3>(resampled.size(), d));
      }
      prepared.groups.push_back(std::move(resampled));
    }
    // Each section is aligned with the already aligned one before it, not with the first, so the
    // matching follows gradual turns along the loft.
    out.push_back(j == 0 ? std::move(prepared) : align_section(out.back(), prepared));
  }
  return out;
}

namespace {

// The lofted shape before its topology is read: a closed solid, or the open sheet a solid loft caps.
struct LoftShape {
  kernel::adapter::ShapeWithOrigins result;
  bool solid = false;
  std::vector<Point3> first_section;
};

// Shared by build_loft_body, evaluate_loft and close_loft, so the side faces are named by one rule
// whether or not the loft needed caps.
const NamingRule kLoftFaces = naming::Indexed{'l', FaceOriginTag::FromProfile};

Outcome<LoftShape> build_loft_shape(const FeatureContext& c, const std::vector<doc::LoftSection>& section_refs,
                                    const std::vector<doc::PathRef>& rail_refs,
                                    const std::optional<doc::PathRef>& centerline_ref, const doc::LoftEnd& start,
                                    const doc::LoftEnd& end, bool ruled, bool closed) {
  // Without edges_on, edge sections resolve against the context's snapshot.
  auto sections = loft_sections(c, section_refs);
  if (!sections) return std::unexpected(std::move(sections.error()));
  const ReferenceContext refs = c.references();
  std::vector<std::vector<Point3>> rails;
  for (const doc::PathRef& r : rail_refs) {
    auto p = path_polyline(refs, r);
    if (!p) return std::unexpected(std::move(p.error()));
    rails.push_back(std::move(*p));
  }
  std::optional<std::vector<Point3>> spine;
  if (centerline_ref) {
    auto p = path_polyline(refs, *centerline_ref);
    if (!p) return std::unexpected(std::move(p.error()));
    // A centerline that yields no points counts as absent, which lets a rail take its place below.
    if (!p->empty()) spine = std::move(*p);
  }
  if (!spine) {
    // The first rail that runs through the inside of all sections becomes the centerline. It is
    // removed from the rails, since apply_rails would otherwise look for its contact with the
    // outlines and fail.
    for (std::size_t i = 0; i < rails.size(); ++i) {
      if (rail_is_centerline(*sections, rails[i])) {
        spine = std::move(rails[i]);
        rails.erase(rails.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  std::vector<LoftGrid> grids;
  if (spine) {
    auto g = centerline_grid(*sections, *spine, start, end, ruled);
    if (!g) return std::unexpected(std::move(g.error()));
    grids = std::move(*g);
  } else {
    grids = loft_grid(*sections, start, end, ruled, closed);
  }
  // centerline_grid always builds an open loft, so the rails must count spans as open too, even
  // when closed was requested.
  auto railed = apply_rails(grids, *sections, rails, spine ? false : closed);
  if (!railed) return std::unexpected(std::move(railed.error()));
  double reach = 0;
  for (const LoftGrid& g : grids) {
    for (const Point3 p : g.points) reach = std::max(reach, length(p));
  }
  // The sewing tolerance grows with the distance from the origin: points reaching 200 give 0.002,
  // and it stays at 1e-5 for anything within 1.
  const double tolerance = 1e-5 * std::max(1.0, reach);
  auto sewn = kernel::adapter::form_to_solid(grids, tolerance);
  if (!sewn) return failure(sewn.error());
  std::vector<Point3> first;
  if (!sections->empty()) {
    for (const auto& g : sections->front().groups) first.insert(first.end(), g.begin(), g.end());
  }
  return LoftShape{std::move(sewn->result), sewn->flag, std::move(first)};
}

}  // namespace

// Names the sewn shape without capping it. When solid is false the caller receives the open sheet,
// and first_section tells which end is the first.
Outcome<LoftBody> build_loft_body(const FeatureContext& c, doc::FeatureId id,
                                  const std::vector<doc::LoftSection>& section_refs,
                                  const std::vector<doc::PathRef>& rail_refs,
                                  const std::optional<doc::PathRef>& centerline_ref, const doc::LoftEnd& start,
                                  const doc::LoftEnd& end, bool ruled, bool closed) {
  auto built = build_loft_shape(c, section_refs, rail_refs, centerline_ref, start, end, ruled, closed);
  if (!built) return std::unexpected(std::move(built.error()));
  auto body = make_named_body(id, std::move(built->result), kLoftFaces);
  if (!body) return std::unexpected(std::move(body.error()));
  return LoftBody{share(std::move(*body)), built->solid, std::move(built->first_section)};
}

namespace {

Point3 centroid(const std::vector<Point3>& points) {
  Point3 sum{0, 0, 0};
  for (const Point3 p : points) sum = sum + p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// The open loft capped at its two ends; the start cap is the one nearer the first section. Only the open
// sheet's edges are read: its faces' records would be read again, of the capped body.
Outcome<SharedBody> close_loft(doc::FeatureId id, const kernel::adapter::ShapeWithOrigins& open,
                               const std::vector<Point3>& first_points) {
  auto edges = kernel::adapter::read_shape_edges(open.shape);
  if (!edges) return failure(edges.error());
  const std::vector<TopologyEdge>& t_edges = *edges;
  const auto loops = edge_chains(t_edges, free_edges(t_edges, 0, t_edges.size()));
  // Exactly two free loops are needed, one per end. A sheet lofted through open sections has its
  // whole border in one chain and is refused here.
  if (loops.size() != 2) return failure(solid_loft_text());
  std::vector<Point3> loop_centres;
  for (const auto& loop : loops) {
    std::vector<Point3> mids;
    for (std::size_t e : loop) mids.push_back(t_edges[e].mid_point);
    loop_centres.push_back(centroid(mids));
  }
  // Without section points the first loop serves as the start; on equal distances it does as well.
  const Point3 first = first_points.empty() ? loop_centres[0] : centroid(first_points);
  const std::size_t start_loop = distance(loop_centres[1], first) < distance(loop_centres[0], first) ? 1 : 0;
  // The tube and its two caps in one compound, faces in that order, sewn together.
  std::vector<ShapeHandle> pieces;
  // Cloned because the open shape is still needed to patch both ends.
  pieces.push_back(kernel::bridge::clone_shape_handle(open.shape));
  // naming::Kept receives these names as one list, so they must follow the order of the pieces:
  // side faces, start cap, end cap.
  std::vector<std::string> names = name_faces(id, open.origins.size(), open.origins, kLoftFaces);
  const std::string tag = feature_tag(id);
  for (const auto& [loop, word] : {std::pair{start_loop, "start"}, std::pair{1 - start_loop, "end"}}) {
    kernel::adapter::surface_edit_kind::PatchFromEdges patch;
    // The indices come from read_shape_edges on this same shape and mean nothing for another one,
    // so both caps are patched from open.shape.
    for (std::size_t e : loops[loop]) patch.edges.push_back(static_cast<std::uint32_t>(e));
    auto cap = kernel::adapter::surface_edit(open.shape, patch);
    if (!cap) return failure(solid_loft_text());
    for (const FaceOrigin& o : cap->result.origins) {
      names.push_back(o.tag == FaceOriginTag::NoSource ? tag + "/new" : fmt::format("{}/{}", tag, word));
    }
    pieces.push_back(std::move(cap->result.shape));
  }
  // The caps are bounded by the tube's own free edges: its longest edge is the capped body's.
  double longest = 1;
  // The stitching tolerance is a thousandth of the longest edge: 0.05 for a length of 50, and
  // never less than 0.001.
  for (const TopologyEdge& e : t_edges) longest = std::max(longest, e.length);
  auto stitched = kernel::adapter::surface_edit(kernel::adapter::make_compound(pieces),
                                            kernel::adapter::surface_edit_kind::Stitch{{}, 0.001 * longest});
  if (!stitched) return failure(stitched.error());
  if (!stitched->flag) return failure(solid_loft_text());
  auto named = make_named_body(id, std::move(stitched->result), naming::Kept{names});
  if (!named) return std::unexpected(std::move(named.error()));
  return share(std::move(*named));
}

// The first feature with this id decides; an unknown id or a feature of another kind gives false,
// which sends the loft down the general route.
bool is_sketch_feature(const doc::Part& part, doc::FeatureId id) {
  for (const doc::Feature& f : part.features) {
    if (f.id == id) return std::holds_alternative<doc::feature_kind::Sketch>(f.kind);
  }
  return false;
}

}  // namespace

Outcome<SharedBody> evaluate_loft(const FeatureContext& c, doc::FeatureId id, const doc::LoftFeature& r,
                                  const SharedBody& target) {
  // With fewer than two sections there is nothing to loft yet, so the target passes through
  // unchanged instead of failing.
  if (r.sections.size() < 2) return target;
  // A section of model edges keeps to the section rules: edges that resolve, at least one, in one plane,
  // chained. (A surface's extended edges, lofted the same way, need no plane.)
  if (c.snapshot)
    for (const doc::LoftSection& s : r.sections)
      if (std::holds_alternative<doc::loft_section::Edges>(s))
        if (auto checked = section_profile(c.references(), &c.snapshot->topology, s); !checked)
          return std::unexpected(std::move(checked.error()));
  // The kernel loft takes only profiles and the ruled and closed flags. A rail, centerline,
  // tangent end, or section that is not a whole sketch feature therefore needs the grid route.
  const bool direct = !r.centerline && r.rails.empty() && !r.start.tangent && !r.end.tangent &&
                      std::all_of(r.sections.begin(), r.sections.end(), [&](const doc::LoftSection& s) {
                        const auto* sketch = std::get_if<doc::loft_section::Sketch>(&s);
                        return sketch && is_sketch_feature(c.part, sketch->value);
                      });
  if (direct) {
    std::vector<kernel::adapter::LoftProfile> profiles;
    std::vector<std::string> names;
    const ReferenceContext references = c.references();
    for (std::size_t k = 0; k < r.sections.size(); ++k) {
      auto regions = check_section_profile(references, target ? &target->topology : nullptr, r.sections[k]);
      if (!regions) return std::unexpected(std::move(regions.error()));
      kernel::adapter::LoftProfile profile;
      profile.placement = regions->frame;
      for (const ProfileRegion& region : regions->regions) {
        std::vector<ProfileCurve> loop;
        for (const NamedCurve& curve : region.outer) {
          loop.push_back(curve.curve);
          // Names are collected in the order the curves enter the loops. The section number keeps
          // equal curve names apart: a curve c1 gives c1@0 in the first section and c1@1 in the
          // second.
          names.push_back(fmt::format("{}@{}", curve.name, k));
        }
        profile.loops.push_back(std::move(loop));
      }
      if (profile.loops.empty()) return failure(std::string(model("profil vide", "empty profile")));
      profiles.push_back(std::move(profile));
    }
    auto lofted = kernel::adapter::loft(profiles, r.ruled, r.closed);
    if (!lofted) return failure(lofted.error());
    auto tool = make_named_body(id, std::move(*lofted), naming::Swept{names});
    if (!tool) return std::unexpected(std::move(tool.error()));
    return combine_with_target(id, target, share(std::move(*tool)), r.op);
  }
  auto built = build_loft_shape(c, r.sections, r.rails, r.centerline, r.start, r.end, r.ruled, r.closed);
  if (!built) return std::unexpected(std::move(built.error()));
  SharedBody solid;
  // A solid result is named as it stands; an open one must first gain its caps, and a failure
  // there ends the loft before the target is touched.
  if (built->solid) {
    auto body = make_named_body(id, std::move(built->result), kLoftFaces);
    if (!body) return std::unexpected(std::move(body.error()));
    solid = share(std::move(*body));
  } else {
    auto closed = close_loft(id, built->result, built->first_section);
    if (!closed) return closed;
    solid = std::move(*closed);
  }
  return combine_with_target(id, target, std::move(solid), r.op);
}

Outcome<SharedBody> construct_loft(const FeatureContext& c, doc::FeatureId id, const doc::LoftFeature& r,
                                   const SharedBody& target) {
  return evaluate_loft(c, id, r, target);
}

}  // namespace vx::features
