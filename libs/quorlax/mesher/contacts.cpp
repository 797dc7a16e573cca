/*
 * Turns display meshes into triangle lists per face and searches them for pairs of faces on
 * different bodies that lie close together with opposed normals. find_contact_pairs reads the
 * meshes through contact_faces, then narrows the candidates by box tests, body against body, face
 * against body, face against face, before it pays for overlap_area. Boxes start inverted, with an
 * infinite minimum and a minus infinite maximum, so that a body or face without triangles fails
 * the box tests and needs no case of its own.
 */
#include "quorlax/mesher/contacts.hpp"

#include <algorithm>
#include <cmath>

#include "quorlax/mesher/geometry.hpp"

namespace vx::quorlax {

namespace {

// With gap 0.1, a box ending at 1.0 and one starting at 1.05 overlap, since 1.0 >= 0.95. The test
// is written as a negated condition so that a NaN bound counts as apart.
bool boxes_overlap(const Point& amin, const Point& amax, const Point& bmin, const Point& bmax, double gap) {
  for (int k = 0; k < 3; ++k) {
    if (!(bmax[k] >= amin[k] - gap && amax[k] >= bmin[k] - gap)) return false;
  }
  return true;
}

}  // namespace

std::expected<std::vector<ContactFace>, i18n::TextPair> contact_faces(const tessellate::DisplayMesh& mesh) {
  std::uint32_t count = 0;
  for (std::uint32_t f : mesh.triangle_faces) count = std::max(count, f + 1);
  // Sized by the highest face index, so a face without triangles keeps an empty entry and
  // positions still equal B-rep face numbers.
  std::vector<ContactFace> faces(mesh.triangle_faces.empty() ? 0 : count);
  const std::size_t n = std::min(mesh.triangles.size() / 3, mesh.triangle_faces.size());
  for (std::size_t t = 0; t < n; ++t) {
    std::array<Point, 3> p;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = mesh.triangles[3 * t + k];
      if (v >= mesh.positions.size()) {
        return std::unexpected(i18n::TextPair{
            "maillage d'affichage incoherent : le triangle " + std::to_string(t) + " cite le sommet " +
                std::to_string(v) + " sur " + std::to_string(mesh.positions.size()),
            "inconsistent display mesh: triangle " + std::to_string(t) + " names vertex " + std::to_string(v) +
                " of " + std::to_string(mesh.positions.size())});
      }
      const auto& q = mesh.positions[v];
      p[k] = {q[0], q[1], q[2]};
    }
    const Point c = geo::cross(geo::sub(p[1], p[0]), geo::sub(p[2], p[0]));
    const double len = geo::norm(c);
    // A triangle without area has no normal: the division by len below would give NaN or infinity.
    if (len == 0) continue;
    ContactFace& face = faces[mesh.triangle_faces[t]];
    for (const Point& q : p) {
      for (int k = 0; k < 3; ++k) {
        face.min[k] = std::min(face.min[k], q[k]);
        face.max[k] = std::max(face.max[k], q[k]);
      }
    }
    // The cross product is twice the triangle's area: legs of 3 and 4 at a right angle give len 12
    // and area 6.
    face.area += 0.5 * len;
    face.triangles.push_back({p, geo::scale(c, 1 / len), 0.5 * len});
  }
  return faces;
}

double overlap_area(const ContactFace& a, const ContactFace& b, double gap) {
  if (a.triangles.empty()) return 0;
  // Area each sample should stand for. Faces of 400 and 1000 give 400 / 200 = 2, so a triangle of
  // 50 in a gets n = ceil(sqrt(25)) = 5, that is 25 samples of 2 each. The floor keeps the
  // division below away from zero.
  const double target = std::max(std::min(a.area, b.area) / 200, 1e-12);
  const double gap2 = gap * gap;
  double sum = 0;
  for (const ContactTriangle& t : a.triangles) {
    double nd = std::ceil(std::sqrt(t.area / target));
    if (std::isnan(nd)) nd = 1;
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // The cap of 40 means at most 1600 samples in a triangle.
    const int n = static_cast<int>(std::clamp(nd, 1.0, 40.0));
    const double sample_area = t.area / (static_cast<double>(n) * n);
    const Point e1 = geo::sub(t.corners[1], t.corners[0]), e2 = geo::sub(t.corners[2], t.corners[0]);
    auto sample = [&](double u, double w) {
      const Point q = geo::add(t.corners[0], geo::add(geo::scale(e1, u), geo::scale(e2, w)));
      for (int k = 0; k < 3; ++k) {
        if (q[k] < b.min[k] - gap || q[k] > b.max[k] + gap) return;
      }
      for (const ContactTriangle& o : b.triangles) {
        // Below -0.5 the normals are more than 120 degrees apart, so the faces look at each other.
        if (!(geo::dot(t.normal, o.normal) < -0.5)) continue;
        const auto [v, x] = closest_triangle_params(q, o.corners[0], o.corners[1], o.corners[2]);
        const Point c = geo::add(o.corners[0], geo::add(geo::scale(geo::sub(o.corners[1], o.corners[0]), v),
                                                        geo::scale(geo::sub(o.corners[2], o.corners[0]), x)));
        if (geo::dist2(c, q) <= gap2) {
          sum += sample_area;
          // Leaving at the first hit counts a sample once, even where several triangles of b lie
          // within reach.
          return;
        }
      }
    };
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j + i < n; ++j) {
        // The samples are the centroids of n * n equal small triangles, the upright ones here and
        // the inverted ones on the next line: for n = 2, three upright and one inverted.
        sample((i + 1.0 / 3) / n, (j + 1.0 / 3) / n);
        if (i + j + 1 < n) sample((i + 2.0 / 3) / n, (j + 2.0 / 3) / n);
      }
    }
  }
  return sum;
}

std::expected<std::vector<ContactPair>, i18n::TextPair> find_contact_pairs(std::span<const ContactBody> bodies,
                                                                          double tolerance, const CancelFn& cancel) {
  CancelPoll stop(cancel, 16);
  std::vector<std::vector<ContactFace>> faces;
  std::vector<std::pair<Point, Point>> boxes;
  for (const ContactBody& body : bodies) {
    std::vector<ContactFace> f;
    if (body.mesh) {
      auto read = contact_faces(*body.mesh);
      if (!read) return std::unexpected(read.error());
      f = std::move(*read);
    }
    Point lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const ContactFace& face : f) {
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], face.min[k]);
        hi[k] = std::max(hi[k], face.max[k]);
      }
    }
    faces.push_back(std::move(f));
    boxes.emplace_back(lo, hi);
  }
  std::vector<ContactPair> pairs;
  for (std::size_t a = 0; a < bodies.size(); ++a) {
    for (std::size_t b = a + 1; b < bodies.size(); ++b) {
      // Either mesh may stray from its surface by its deflection: tolerance 0.1 with deflections
      // 0.05 and 0.02 gives a gap of 0.2.
      const double gap = tolerance + 2 * std::max(bodies[a].deflection, bodies[b].deflection);
      if (!boxes_overlap(boxes[a].first, boxes[a].second, boxes[b].first, boxes[b].second, gap)) continue;
      for (std::uint32_t fa = 0; fa < faces[a].size(); ++fa) {
        if (stop()) return pairs;
        const ContactFace& A = faces[a][fa];
        if (A.triangles.empty() || !boxes_overlap(A.min, A.max, boxes[b].first, boxes[b].second, gap)) continue;
        for (std::uint32_t fb = 0; fb < faces[b].size(); ++fb) {
          const ContactFace& B = faces[b][fb];
          if (B.triangles.empty() || !boxes_overlap(B.min, B.max, A.min, A.max, gap)) continue;
          // overlap_area samples its first argument, so the two directions can give different
          // estimates; the larger one is kept and compared with 2 % of the smaller face.
          const double area = std::max(overlap_area(A, B, gap), overlap_area(B, A, gap));
          if (area > 0.02 * std::min(A.area, B.area)) pairs.push_back({a, fa, b, fb, area});
        }
      }
    }
  }
  return pairs;
}

}  // namespace vx::quorlax
