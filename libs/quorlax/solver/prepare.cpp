/*
 * Turns a study and one mesh per body into a single problem by laying the bodies' nodes end to
 * end, so that a running offset per body converts local node indices to global ones. Supports are
 * handled first, then contacts, then a grouping of bodies joined by contacts that stops with an
 * error when a group has no support, and last the loads, summed into one force vector per case.
 * Lesser conditions are gathered as warnings that carry the position of the support, load or
 * contact in the study. The text functions at the end turn both kinds of record into messages in
 * French or English.
 */
#include "quorlax/solver/prepare.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "quorlax/solver/loads.hpp"

namespace vx::quorlax {
namespace {

// Absolute values keep forces that balance each other from cancelling in the sum. The load loop
// takes it before and after each load to see whether the case's vector changed.
double abs_sum(const std::vector<Vec3>& v) {
  double s = 0.0;
  for (const Vec3& x : v) s += std::fabs(x[0]) + std::fabs(x[1]) + std::fabs(x[2]);
  return s;
}

// f has one force per local node of a body, and offset moves it to that body's range. Adding
// instead of assigning lets several loads of one case superpose.
void add_at(std::vector<Vec3>& v, std::uint32_t offset, const NodeForces& f) {
  for (std::size_t n = 0; n < f.size(); ++n)
    for (int c = 0; c < 3; ++c) v[offset + n][c] += f[n][c];
}

// Gathers one side of a contact as triangles in global node indices. Entities that are not faces,
// or whose body is out of range, are passed over, so the result can be empty; the caller checks
// for that before measuring or pairing.
std::vector<FaceTriangle> contact_side_triangles(std::span<const FemMesh* const> meshes,
                                                 const std::vector<std::uint32_t>& offsets,
                                                 const std::vector<EntityRef>& entities) {
  std::vector<FaceTriangle> out;
  for (const EntityRef& r : entities) {
    if (r.kind != EntityKind::Face || r.body >= meshes.size()) continue;
    const FemMesh& m = *meshes[r.body];
    const std::uint32_t o = offsets[r.body];
    for (const BoundaryTriangle& t : m.boundary_triangles) {
      if (t.face != r.id) continue;
      FaceTriangle f;
      // With an offset of 100, corner 7 becomes 107. Mid-edge indices are shifted only for a
      // quadratic mesh; for a linear one they are copied as stored and the quadratic flag is 0.
      f.nodes = {t.corner0 + o, t.corner1 + o, t.corner2 + o, t.mid01, t.mid12, t.mid20};
      if (m.quadratic)
        for (int k = 3; k < 6; ++k) f.nodes[k] += o;
      f.quadratic = m.quadratic ? 1 : 0;
      out.push_back(f);
    }
  }
  return out;
}

// Estimates the mesh size of a surface from the first edge of each triangle alone. The list must
// not be empty, since the sum is divided by its size.
double mean_first_edge(std::span<const Vec3> coords, const std::vector<FaceTriangle>& tris) {
  double s = 0.0;
  for (const FaceTriangle& t : tris) {
    const Vec3& a = coords[t.nodes[0]];
    const Vec3& b = coords[t.nodes[1]];
    s += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  }
  return s / static_cast<double>(tris.size());
}

// Follows parents up to the entry that is its own parent, then links b straight to it to shorten
// later walks. With 0 -> 1 -> 2, asking for 0 returns 2 and leaves parent[0] = 2.
std::uint64_t find_root(std::vector<std::uint64_t>& parent, std::uint64_t b) {
  std::uint64_t r = b;
  while (parent[r] != r) r = parent[r];
  parent[b] = r;
  return r;
}

// Normal constraints of one support: unit normals per face, at most three distinct ones per node.
void normal_constraints(const FemSupport& s, std::span<const FemMesh* const> meshes,
                        const std::vector<std::uint32_t>& offsets, const std::vector<std::uint32_t>& nodes,
                        std::vector<NodeConstraint>& out) {
  // Keyed by global node, with one unit normal for each listed face that touches the node.
  std::map<std::uint32_t, std::vector<Vec3>> normals;
  for (const EntityRef& r : s.entities) {
    if (r.kind != EntityKind::Face || r.body >= meshes.size()) continue;
    const FemMesh& m = *meshes[r.body];
    std::map<std::uint32_t, Vec3> sum;
    for (const BoundaryTriangle& t : m.boundary_triangles) {
      if (t.face != r.id) continue;
      const Vec3& x0 = m.nodes[t.corner0];
      const Vec3& x1 = m.nodes[t.corner1];
      const Vec3& x2 = m.nodes[t.corner2];
      const Vec3 u{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]}, v{x2[0] - x0[0], x2[1] - x0[1], x2[2] - x0[2]};
      // The cross product is left unnormalised: its length is twice the triangle's area, so the
      // sum at a node is weighted by area and large triangles count more than slivers.
      const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const std::uint32_t ids[6] = {t.corner0, t.corner1, t.corner2, t.mid01, t.mid12, t.mid20};
      for (int k = 0; k < (m.quadratic ? 6 : 3); ++k) {
        Vec3& acc = sum[ids[k]];
        for (int c = 0; c < 3; ++c) acc[c] += n[c];
      }
    }
    for (const auto& [node, v] : sum) {
      const double l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      // Written as a negation so that a NaN is dropped along with a zero sum, before the division
      // by the length.
      if (!(l2 > 0.0)) continue;
      const double l = std::sqrt(l2);
      normals[offsets[r.body] + node].push_back({v[0] / l, v[1] / l, v[2] / l});
    }
  }
  for (std::uint32_t g : nodes) {
    auto it = normals.find(g);
    if (it == normals.end()) continue;
    std::vector<Vec3> kept;
    // A normal within about 11.5 degrees of one already kept (cosine above 0.98) is dropped, since
    // two nearly parallel constraints would hold the same direction twice. The absolute value
    // makes opposite normals count as equal. On the edge between two perpendicular faces the
    // product is 0, so both stay.
    for (const Vec3& n : it->second) {
      bool distinct = true;
      for (const Vec3& k : kept)
        if (std::fabs(n[0] * k[0] + n[1] * k[1] + n[2] * k[2]) > 0.98) distinct = false;
      if (distinct) kept.push_back(n);
    }
    // A node has three translations, so a fourth normal could add no independent direction.
    for (std::size_t i = 0; i < kept.size() && i < 3; ++i)
      out.push_back(NodeConstraint{{}, kept[i][0], kept[i][1], kept[i][2], 0.0, g});
  }
}

}  // namespace

std::vector<std::uint32_t> entity_nodes(const FemMesh& mesh, const EntityRef& ref) {
  switch (ref.kind) {
    case EntityKind::Face:
      return mesh.face_nodes(ref.id);
    case EntityKind::Edge:
      return mesh.edge_nodes(ref.id);
    case EntityKind::Vertex:
      // A vertex may have no node in the mesh, which kNone marks; it then yields an empty list, as
      // an id out of range does.
      if (ref.id < mesh.vertex_nodes.size() && mesh.vertex_nodes[ref.id] != kNone) return {mesh.vertex_nodes[ref.id]};
      return {};
  }
  return {};
}

std::expected<StaticProblem, PrepareError> prepare_static_problem(const FemStudy& study,
                                                                  std::span<const FemMesh* const> meshes) {
  StaticProblem p;
  // Ends up with one entry more than there are meshes: bodies of 10 and 5 nodes give {0, 10, 15},
  // the last being the total.
  std::vector<std::uint32_t> offsets{0};
  for (const FemMesh* m : meshes) offsets.push_back(offsets.back() + static_cast<std::uint32_t>(m->nodes.size()));
  const std::uint32_t n_nodes = offsets.back();
  // A study without named cases still gets one force vector, so the clamp of the case index below
  // has a valid target.
  const std::size_t cases = std::max<std::size_t>(1, study.case_names.size());
  p.load_cases.assign(cases, std::vector<Vec3>(n_nodes, Vec3{}));
  auto valid = [&](const EntityRef& r) { return r.body < meshes.size(); };

  for (std::size_t i = 0; i < study.supports.size(); ++i) {
    const FemSupport& s = study.supports[i];
    std::vector<std::uint32_t> nodes;
    for (const EntityRef& r : s.entities) {
      if (!valid(r)) continue;
      for (std::uint32_t n : entity_nodes(*meshes[r.body], r)) nodes.push_back(offsets[r.body] + n);
    }
    // Faces of one support share the nodes along their common edges. Sorting must come first
    // because std::unique removes only neighbouring duplicates.
    sort_node_indices(nodes);
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::size_t added = 0;
    if (std::holds_alternative<doc::support_type::Normal>(s.kind)) {
      const std::size_t before = p.constraints.size();
      normal_constraints(s, meshes, offsets, nodes, p.constraints);
      added = p.constraints.size() - before;
    } else {
      // Kinds other than Normal and Displacement hold all three components at zero. A Displacement
      // replaces them with its own optional values, where an empty one leaves that component free
      // and a zero holds it.
      std::array<std::optional<double>, 3> held{0.0, 0.0, 0.0};
      if (const auto* d = std::get_if<doc::support_type::Displacement>(&s.kind)) held = d->value;
      // Walks the entities again rather than the merged list, so a node shared by two faces of
      // this support appears in prescribed once per face, with the same value.
      for (const EntityRef& r : s.entities) {
        if (!valid(r)) continue;
        for (std::uint32_t n : entity_nodes(*meshes[r.body], r))
          for (std::uint8_t c = 0; c < 3; ++c)
            if (held[c]) {
              p.prescribed.push_back({*held[c], offsets[r.body] + n, c});
              ++added;
            }
      }
    }
    if (added == 0) p.warnings.push_back({PrepareWarningTag::SupportHoldsNothing, i, 0, 0});
    // Pushed even when empty, so that support_nodes keeps the same positions as study.supports.
    p.support_nodes.push_back(std::move(nodes));
  }

  // Joined in the same order as the offsets, so a global node index addresses its coordinates
  // directly.
  std::vector<Vec3> coords;
  coords.reserve(n_nodes);
  for (const FemMesh* m : meshes) coords.insert(coords.end(), m->nodes.begin(), m->nodes.end());

  for (std::size_t k = 0; k < study.contacts.size(); ++k) {
    const FemContact& c = study.contacts[k];
    std::vector<FaceTriangle> a = contact_side_triangles(meshes, offsets, c.a);
    std::vector<FaceTriangle> b = contact_side_triangles(meshes, offsets, c.b);
    if (a.empty() || b.empty()) {
      p.warnings.push_back({PrepareWarningTag::ContactTiesNothing, k, 0, 0});
      continue;
    }
    // Side 1 makes a the master and side 2 makes b the master. With 0 the coarser surface is
    // chosen, a winning ties: mean edges of 4.0 and 2.5 make the first one master.
    bool a_master = c.master_side == 1;
    if (c.master_side == 0) a_master = mean_first_edge(coords, a) >= mean_first_edge(coords, b);
    else if (c.master_side == 2) a_master = false;
    const auto& master = a_master ? a : b;
    const auto& slave = a_master ? b : a;
    // The search distance grows with the master's mesh size: a tolerance of 0.1 and a mean edge of
    // 4.0 give 1.1.
    const double d = c.tolerance + 0.25 * mean_first_edge(coords, master);
    ContactPairing pairing = pair_contact(coords, master, slave, d);
    const auto cons = contact_constraints(pairing, c.kind);
    p.constraints.insert(p.constraints.end(), cons.begin(), cons.end());
    if (pairing.nodes.empty())
      p.warnings.push_back({PrepareWarningTag::ContactTiesNothing, k, 0, 0});
    else if (c.kind != ContactType::Unilateral && pairing.unpaired > 0)
      p.warnings.push_back(
          {PrepareWarningTag::UnmatchedContactNodes, k, pairing.unpaired, pairing.unpaired + pairing.paired});
    // Moves the pairing, so it has to follow the constraints and warnings that read it. The study
    // index k is stored because contacts skipped above shift the positions in this list.
    p.contacts.push_back({std::move(pairing), k, c.kind});
  }

  // Each body starts as its own group, and a contact merges the groups of the bodies listed on its
  // two sides. With contacts 0-1 and 1-2, body 0 ends under root 2, so a support on body 2 holds
  // all three.
  std::vector<std::uint64_t> parent(meshes.size());
  for (std::size_t b = 0; b < parent.size(); ++b) parent[b] = b;
  for (const FemContact& c : study.contacts)
    for (const EntityRef& ra : c.a) {
      if (!valid(ra)) continue;
      for (const EntityRef& rb : c.b) {
        if (!valid(rb)) continue;
        const std::uint64_t x = find_root(parent, ra.body);
        const std::uint64_t y = find_root(parent, rb.body);
        parent[x] = y;
      }
    }
  // Marks roots, not bodies, so it must run after the last merge; an earlier mark could sit on an
  // entry that is no longer a root.
  std::vector<std::uint8_t> held(meshes.size(), 0);
  for (const FemSupport& s : study.supports)
    for (const EntityRef& r : s.entities)
      if (valid(r)) held[find_root(parent, r.body)] = 1;
  std::vector<std::uint64_t> unsupported;
  for (std::size_t b = 0; b < meshes.size(); ++b)
    if (!held[find_root(parent, b)]) unsupported.push_back(b);
  if (!unsupported.empty()) return std::unexpected(PrepareError{PrepareError::UnsupportedBodies{unsupported}});

  for (std::size_t l = 0; l < study.loads.size(); ++l) {
    const FemLoad& load = study.loads[l];
    // An index past the last case falls into the last one: with 2 cases, index 5 goes to case 1.
    const std::size_t c = std::min<std::uint64_t>(load.case_index, cases - 1);
    std::vector<Vec3>& v = p.load_cases[c];
    const double before = abs_sum(v);
    if (load.kind == FemLoadKind::Gravity) {
      // Gravity acts on every body, so the first one without a valid material ends the
      // preparation. Density times acceleration gives force per volume: 2 and (0, 0, -10) make (0,
      // 0, -20).
      for (std::size_t b = 0; b < meshes.size(); ++b) {
        if (b >= study.bodies.size() || !study.bodies[b].material || *study.bodies[b].material >= study.materials.size())
          return std::unexpected(PrepareError{PrepareError::NoMaterial{b}});
        const double rho = study.materials[*study.bodies[b].material].density;
        add_at(v, offsets[b], gravity_nodal_forces(*meshes[b], {rho * load.values[0], rho * load.values[1], rho * load.values[2]}));
      }
    } else if (load.kind == FemLoadKind::Pressure) {
      // Face ids are grouped by body because the force routine works on one mesh and returns local
      // nodes. Entities of other kinds are ignored here.
      for (std::size_t b = 0; b < meshes.size(); ++b) {
        std::vector<std::uint32_t> ids;
        for (const EntityRef& r : load.entities)
          if (r.body == b && r.kind == EntityKind::Face) ids.push_back(r.id);
        if (!ids.empty()) add_at(v, offsets[b], pressure_nodal_forces(*meshes[b], ids, load.values[0]));
      }
    } else {
      // Must leave before front() is read below, which needs at least one entity.
      if (load.entities.empty()) {
        p.warnings.push_back({PrepareWarningTag::LoadWithoutEffect, l, 0, 0});
        continue;
      }
      const EntityKind kind = load.entities.front().kind;
      if (std::any_of(load.entities.begin(), load.entities.end(), [&](const EntityRef& r) { return r.kind != kind; }))
        p.warnings.push_back({PrepareWarningTag::MixedEntityKinds, l, 0, 0});
      std::vector<std::vector<std::uint32_t>> ids(meshes.size());
      for (const EntityRef& r : load.entities)
        if (valid(r) && r.kind == kind) ids[r.body].push_back(r.id);
      // Total area, length or vertex count over all bodies, so that a resultant is shared across
      // bodies and not applied once to each.
      double measure = 0.0;
      for (std::size_t b = 0; b < meshes.size(); ++b) {
        if (kind == EntityKind::Face)
          measure += face_area(*meshes[b], ids[b]);
        else if (kind == EntityKind::Edge)
          measure += edge_length(*meshes[b], ids[b]);
        else
          measure += static_cast<double>(ids[b].size());
      }
      Vec3 values = load.values;
      // A resultant becomes a value per unit of measure: 100 over faces of 20 and 30 gives 2 per
      // unit area, hence 40 and 60. A zero measure gives zero forces instead of a division by
      // zero.
      if (!load.per_unit) {
        if (measure > 0.0)
          for (double& x : values) x /= measure;
        else
          values = {0, 0, 0};
      }
      for (std::size_t b = 0; b < meshes.size(); ++b) {
        if (ids[b].empty()) continue;
        const FemMesh& m = *meshes[b];
        if (kind == EntityKind::Face) {
          add_at(v, offsets[b], traction_nodal_forces(m, ids[b], values));
        } else if (kind == EntityKind::Edge) {
          add_at(v, offsets[b], line_load_nodal_forces(m, ids[b], values));
        } else {
          for (std::uint32_t id : ids[b])
            if (id < m.vertex_nodes.size() && m.vertex_nodes[id] != kNone)
              for (int k = 0; k < 3; ++k) v[offsets[b] + m.vertex_nodes[id]][k] += values[k];
        }
      }
    }
    // Exact equality works for a load that adds nothing, because the same numbers are then summed
    // in the same order.
    if (abs_sum(v) == before) p.warnings.push_back({PrepareWarningTag::LoadWithoutEffect, l, 0, 0});
  }
  return p;
}

std::string problem_warning_text(const PrepareWarning& w, const FemStudy& study) {
  // Generic over the list type, so supports, loads and contacts share one bounds check.
  auto name_of = [](const auto& list, std::uint64_t i) { return i < list.size() ? list[i].name : std::string("?"); };
  switch (w.tag) {
    case PrepareWarningTag::SupportHoldsNothing:
      return name_of(study.supports, w.index) + std::string(i18n::model(" : aucun noeud tenu", ": no node held"));
    case PrepareWarningTag::LoadWithoutEffect:
      return name_of(study.loads, w.index) + std::string(i18n::model(" : charge sans effet", ": load without effect"));
    case PrepareWarningTag::MixedEntityKinds:
      return name_of(study.loads, w.index) + std::string(i18n::model(" : seule la premiere sorte d'entites est chargee",
                                                                      ": only the first kind of entities is loaded"));
    case PrepareWarningTag::ContactTiesNothing:
      return name_of(study.contacts, w.index) + std::string(i18n::model(" : faces trop eloignees, rien n'est lie",
                                                                         ": faces too far apart, nothing is tied"));
    case PrepareWarningTag::UnmatchedContactNodes:
      return name_of(study.contacts, w.index) +
             (i18n::model_english() ? fmt::format(": {} of {} nodes without a facing surface", w.unpaired, w.total)
                                    : fmt::format(" : {} noeuds sur {} sans vis-a-vis", w.unpaired, w.total));
  }
  return {};
}

std::string prepare_error_text(const PrepareError& e, const std::function<std::string(std::uint64_t)>& body_name) {
  if (const auto* u = std::get_if<PrepareError::UnsupportedBodies>(&e.value)) {
    std::string names;
    for (std::size_t i = 0; i < u->bodies.size(); ++i) {
      if (i) names += ", ";
      names += body_name(u->bodies[i]);
    }
    return i18n::model_english() ? "unsupported bodies: " + names + " (add a support or a contact with a held body)"
                                 : "corps sans appui : " + names + " (ajoutez un appui ou un contact avec un corps tenu)";
  }
  // Relies on the variant having just two alternatives; with a third one std::get would throw
  // here.
  const auto& m = std::get<PrepareError::NoMaterial>(e.value);
  return body_name(m.body) + std::string(i18n::model(" : pas de materiau", ": no material"));
}

}  // namespace vx::quorlax
