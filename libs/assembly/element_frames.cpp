#include "assembly/element_frames.hpp"

#include <algorithm>
#include <cmath>

#include "record/overloaded.hpp"

namespace vx::assembly {

namespace efk = element_frame_kind;
namespace me = doc::mate_element;

namespace {

Vec3 v3(const features::Point3& p) { return {p.x, p.y, p.z}; }

const doc::Component* find_component(const doc::Assembly& assembly, doc::ComponentId id) {
  auto it = std::find_if(assembly.components.begin(), assembly.components.end(),
                         [&](const doc::Component& c) { return c.id == id; });
  return it == assembly.components.end() ? nullptr : &*it;
}

const features::BodyTopology* topology_of(const PartTopologies& topologies, std::size_t part) {
  if (part >= topologies.size() || !topologies[part]) return nullptr;
  return &topologies[part]->topology;
}

std::optional<ElementFrame> edge_frame(const features::TopologyEdge& edge) {
  if (edge.circle) {
    const Vec3 n = unit(v3(edge.circle->axis));
    if (norm(n) == 0.0) return std::nullopt;
    return efk::Axis{v3(edge.circle->centre), n, edge.circle->radius};
  }
  if (edge.points.size() == 2) {
    const Vec3 a = v3(edge.points[0]);
    const Vec3 d = sub(v3(edge.points[1]), a);
    const double l = norm(d);
    if (l > 1e-12 && std::isfinite(l)) return efk::Axis{a, scale(d, 1.0 / l), 0.0};
  }
  return std::nullopt;
}

std::optional<ElementFrame> datum_frame(const features::ConstructionGeometry& g) {
  namespace cv = features::construction_value;
  return std::visit(record::overloaded{
                        [](const cv::Plane& p) -> std::optional<ElementFrame> {
                          return efk::Plane{v3(p.origin), unit(cross(v3(p.x_dir), v3(p.y_dir)))};
                        },
                        [](const cv::Axis& a) -> std::optional<ElementFrame> {
                          return efk::Axis{v3(a.origin), unit(v3(a.direction)), 0.0};
                        },
                        [](const cv::Point& p) -> std::optional<ElementFrame> { return efk::Point{v3(p.position)}; },
                        [](const cv::Frame& f) -> std::optional<ElementFrame> {
                          return efk::Frame{v3(f.origin), unit(v3(f.x_dir)), unit(v3(f.y_dir))};
                        },
                    },
                    g);
}

std::optional<ElementFrame> part_element_frame(const PartTopologies& topologies, const PartDatums& datums,
                                               std::size_t part, const doc::MateElement& element) {
  return std::visit(record::overloaded{
                        [&](const me::Face& f) -> std::optional<ElementFrame> {
                          const auto* t = topology_of(topologies, part);
                          if (!t) return std::nullopt;
                          auto i = features::find_face(*t, f.value);
                          if (!i || *i >= t->faces.size()) return std::nullopt;
                          return face_element_frame(t->faces[*i]);
                        },
                        [&](const me::Edge& e) -> std::optional<ElementFrame> {
                          const auto* t = topology_of(topologies, part);
                          if (!t) return std::nullopt;
                          auto i = features::find_edge(*t, e.value);
                          if (!i || *i >= t->edges.size()) return std::nullopt;
                          return edge_frame(t->edges[*i]);
                        },
                        [&](const me::Vertex& v) -> std::optional<ElementFrame> {
                          const auto* t = topology_of(topologies, part);
                          if (!t) return std::nullopt;
                          auto i = features::find_edge(*t, v.edge);
                          if (!i || *i >= t->edges.size()) return std::nullopt;
                          const auto& points = t->edges[*i].points;
                          if (points.empty()) return std::nullopt;
                          return efk::Point{v3(v.end != 0 ? points.back() : points.front())};
                        },
                        [&](const me::Datum& d) -> std::optional<ElementFrame> {
                          if (part >= datums.size() || !datums[part]) return std::nullopt;
                          auto it = datums[part]->find(d.value);
                          if (it == datums[part]->end()) return std::nullopt;
                          return datum_frame(it->second);
                        },
                        [&](const me::Origin& o) -> std::optional<ElementFrame> { return origin_frame(o.value); },
                    },
                    element);
}

}  // namespace

ElementFrame origin_frame(doc::OriginElement element) {
  switch (element) {
    case doc::OriginElement::Point: return efk::Point{};
    case doc::OriginElement::AxisX: return efk::Axis{{}, {1, 0, 0}, 0.0};
    case doc::OriginElement::AxisY: return efk::Axis{{}, {0, 1, 0}, 0.0};
    case doc::OriginElement::AxisZ: return efk::Axis{{}, {0, 0, 1}, 0.0};
    case doc::OriginElement::PlaneXY: return efk::Plane{{}, {0, 0, 1}};
    case doc::OriginElement::PlaneXZ: return efk::Plane{{}, {0, 1, 0}};
    case doc::OriginElement::PlaneYZ: return efk::Plane{{}, {1, 0, 0}};
    case doc::OriginElement::Frame: break;
  }
  return efk::Frame{{}, {1, 0, 0}, {0, 1, 0}};
}

std::optional<ElementFrame> face_element_frame(const features::TopologyFace& face) {
  const features::SurfaceKind kind = features::surface_kind(face);
  if (face.axis && kind != features::SurfaceKind::Sphere) {
    const Vec3 d = unit(v3(face.axis->direction));
    if (norm(d) == 0.0) return std::nullopt;
    return efk::Axis{v3(face.axis->point), d, face.axis->radius};
  }
  if (!face.axis && kind == features::SurfaceKind::Plane) {
    const Vec3 n = unit(v3(face.normal));
    if (norm(n) == 0.0) return std::nullopt;
    return efk::Plane{v3(face.centroid), n};
  }
  return std::nullopt;
}

std::optional<ElementFrame> element_frame(const doc::Document& document, const PartTopologies& topologies,
                                          const PartDatums& datums, std::size_t assembly, const doc::MateRef& ref) {
  if (ref.path.empty()) {
    if (const auto* o = std::get_if<me::Origin>(&ref.element)) return origin_frame(o->value);
    return std::nullopt;
  }
  if (assembly >= document.assemblies.size()) return std::nullopt;
  const doc::Component* c = find_component(document.assemblies[assembly], ref.path.front());
  if (!c) return std::nullopt;
  doc::Transform placement{{0, 0, 0}, identity_rotation};
  std::size_t next = 1;
  // Sub-assemblies nest as deep as the path goes; a cycle cannot loop, the path is finite.
  while (const auto* sub = std::get_if<doc::component_source::Assembly>(&c->source)) {
    if (next >= ref.path.size() || sub->value >= document.assemblies.size()) return std::nullopt;
    c = find_component(document.assemblies[sub->value], ref.path[next++]);
    if (!c) return std::nullopt;
    placement = compose_transform(placement, c->transform);
  }
  if (next != ref.path.size()) return std::nullopt;  // the path goes on after a part
  const std::size_t part = std::get<doc::component_source::Part>(c->source).value;
  auto frame = part_element_frame(topologies, datums, part, ref.element);
  if (!frame) return std::nullopt;
  return place_element_frame(*frame, quat_normalized(placement.rotation), placement.translation);
}

std::optional<ElementFrame> element_world_frame(const doc::Document& document, const PartTopologies& topologies,
                                                const PartDatums& datums, std::size_t assembly,
                                                const doc::MateRef& ref) {
  auto frame = element_frame(document, topologies, datums, assembly, ref);
  if (!frame || ref.path.empty()) return frame;
  const doc::Component* c = find_component(document.assemblies[assembly], ref.path.front());
  if (!c) return std::nullopt;
  return place_element_frame(*frame, quat_normalized(c->transform.rotation), c->transform.translation);
}

ElementResolver element_resolver(const doc::Document& document, const PartTopologies& topologies,
                                 const PartDatums& datums, std::size_t assembly) {
  return [&document, &topologies, &datums, assembly](const doc::MateRef& ref) {
    return element_frame(document, topologies, datums, assembly, ref);
  };
}

}  // namespace vx::assembly
