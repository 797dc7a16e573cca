/*
 * Upgrades a linear mesh in place by appending midside nodes and rewriting the connectivity.
 * make_quadratic validates its inputs, records which B-rep edge or face owns each skin edge in a
 * MidsideNodes, then asks it for the node of every element and boundary edge. Ownership has to be
 * complete before the first request, because a node is placed once and then reused.
 */
#include "quorlax/mesher/quadratic.hpp"

#include <unordered_map>

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

namespace {

struct EdgeOwner {
  bool on_edge = false;  // a B-rep edge, else a B-rep face
  std::uint32_t index = 0;
};

class MidsideNodes {
 public:
  MidsideNodes(FemMesh& mesh, const SkinProjector& projector) : mesh_(mesh), projector_(projector) {}

  // A later owner replaces an earlier one for the same edge.
  void own(std::uint32_t a, std::uint32_t b, EdgeOwner owner) { owners_.insert_or_assign(EdgeKey(a, b), owner); }

  std::uint32_t midside_node(std::uint32_t a, std::uint32_t b) {
    const EdgeKey key(a, b);
    if (const auto it = nodes_.find(key); it != nodes_.end()) return it->second;
    // Held by value, as the push_back below may reallocate the nodes. The straight midpoint stays
    // when the edge has no owner, the owner's index is out of range or the projection finds
    // nothing.
    Point m = geo::midpoint(mesh_.nodes[a], mesh_.nodes[b]);
    if (const auto it = owners_.find(key); it != owners_.end()) {
      const EdgeOwner& o = it->second;
      if (o.on_edge && o.index < projector_.curves.size()) {
        if (const auto hit = nearest_point_on_polyline(projector_.curves[o.index], m)) m = hit->point;
      } else if (!o.on_edge && o.index < projector_.faces.size()) {
        if (const auto hit = projector_.faces[o.index].nearest_point(m)) m = hit->point;
      }
    }
    const auto id = static_cast<std::uint32_t>(mesh_.nodes.size());
    mesh_.nodes.push_back(m);
    nodes_.emplace(key, id);
    return id;
  }

 private:
  FemMesh& mesh_;
  const SkinProjector& projector_;
  std::unordered_map<EdgeKey, EdgeOwner, EdgeKeyHash> owners_;
  std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> nodes_;
};

}  // namespace

std::expected<std::size_t, i18n::TextPair> make_quadratic(FemMesh& mesh, const SurfaceMesh& surface,
                                                          const SkinProjector& projector) {
  if (mesh.quadratic) {
    return std::unexpected(i18n::TextPair{"maillage deja quadratique", "mesh already quadratic"});
  }
  // All checks come before the first change, so an error leaves the mesh as it was.
  if (auto fault = mesh_fault(mesh)) return std::unexpected(*fault);
  const std::size_t n = mesh.nodes.size();
  for (const auto& t : surface.triangles) {
    for (std::uint32_t c : t) {
      if (c >= n) return std::unexpected(i18n::TextPair{"surface incoherente avec le maillage", "surface inconsistent with the mesh"});
    }
  }
  for (const auto& s : surface.feature_segments) {
    if (s[0] >= n || s[1] >= n) return std::unexpected(i18n::TextPair{"surface incoherente avec le maillage", "surface inconsistent with the mesh"});
  }
  MidsideNodes mid(mesh, projector);
  const std::size_t tris = std::min(surface.triangles.size(), surface.triangle_faces.size());
  for (std::size_t t = 0; t < tris; ++t) {
    const auto& c = surface.triangles[t];
    for (int k = 0; k < 3; ++k) mid.own(c[k], c[(k + 1) % 3], {false, surface.triangle_faces[t]});
  }
  // Registered after the triangles so that a feature edge overrides its adjacent faces and its
  // node lands on the curve.
  for (const auto& s : surface.feature_segments) mid.own(s[0], s[1], {true, s[2]});

  // Fixes the local node order: node 4 lies between corners 0 and 1, node 9 between corners 2 and
  // 3.
  static constexpr int pairs[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  std::vector<std::uint32_t> elements;
  elements.reserve(mesh.elements.size() / 4 * 10);
  for (std::size_t e = 0; e + 4 <= mesh.elements.size(); e += 4) {
    const std::uint32_t c[4] = {mesh.elements[e], mesh.elements[e + 1], mesh.elements[e + 2], mesh.elements[e + 3]};
    elements.insert(elements.end(), c, c + 4);
    for (const auto& p : pairs) elements.push_back(mid.midside_node(c[p[0]], c[p[1]]));
  }
  // Edges already met in the elements return the same node ids, which ties the boundary to the
  // volume.
  for (BoundaryTriangle& t : mesh.boundary_triangles) {
    t.mid01 = mid.midside_node(t.corner0, t.corner1);
    t.mid12 = mid.midside_node(t.corner1, t.corner2);
    t.mid20 = mid.midside_node(t.corner2, t.corner0);
  }
  for (BoundaryEdge& s : mesh.boundary_edges) s.mid = mid.midside_node(s.end0, s.end1);
  // Replaced only now, since the loop above reads the four-corner list.
  mesh.elements = std::move(elements);
  mesh.quadratic = true;
  // Runs last because it needs the projected nodes and the ten-node elements together.
  return straighten_invalid_elements(mesh.nodes, mesh.elements);
}

}  // namespace vx::quorlax
