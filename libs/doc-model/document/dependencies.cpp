#include "doc-model/document/dependencies.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "doc-model/document/document.hpp"
#include "doc-model/tables/reference_names.hpp"
#include "record/overloaded.hpp"

namespace vx::doc {

namespace {

struct Inputs {
  std::vector<FeatureInput> list;
  void sketch(const FeatureId& id, bool as_path = false) { list.push_back({InputKind::Sketch, as_path, &id}); }
  void plane(const PlaneRef& r) { list.push_back({InputKind::Plane, false, &r}); }
  void axis(const AxisRef& r) { list.push_back({InputKind::Axis, false, &r}); }
  void point(const PointRef& r) { list.push_back({InputKind::Point, false, &r}); }
  void path(const PathRef& r) { list.push_back({InputKind::Path, false, &r}); }
  void face(const FaceRef& r) { list.push_back({InputKind::Face, false, &r}); }
};

void construction_inputs(const Construction& c, Inputs& in) {
  using namespace construction;
  std::visit(record::overloaded{
                 [&](const OffsetPlane& k) { in.plane(k.plane); },
                 [&](const AnglePlane& k) { in.axis(k.axis), in.plane(k.plane); },
                 [&](const TangentPlane& k) { in.face(k.face), in.plane(k.plane); },
                 [&](const MidPlane& k) { in.plane(k.a), in.plane(k.b); },
                 [&](const TwoEdgesPlane& k) { in.axis(k.a), in.axis(k.b); },
                 [&](const ThreePointsPlane& k) { in.point(k.a), in.point(k.b), in.point(k.c); },
                 [&](const TangentAtPointPlane& k) { in.face(k.face), in.point(k.point); },
                 [&](const PathPlane& k) { in.path(k.path); },
                 [&](const CylinderAxis& k) { in.face(k.face); },
                 [&](const PerpendicularAxis& k) { in.face(k.face), in.point(k.point); },
                 [&](const TwoPlanesAxis& k) { in.plane(k.a), in.plane(k.b); },
                 [&](const TwoPointsAxis& k) { in.point(k.a), in.point(k.b); },
                 [&](const EdgeAxis& k) { in.axis(k.edge); },
                 [&](const VertexPoint& k) { in.point(k.point); },
                 [&](const TwoEdgesPoint& k) { in.axis(k.a), in.axis(k.b); },
                 [&](const ThreePlanesPoint& k) { in.plane(k.a), in.plane(k.b), in.plane(k.c); },
                 [&](const CenterPoint& k) { in.point(k.center); },
                 [&](const EdgePlanePoint& k) { in.axis(k.edge), in.plane(k.plane); },
                 [&](const PathPoint& k) { in.path(k.path); },
                 [&](const CoordinatesPoint&) {},
                 [&](const PlanePoint& k) { in.plane(k.plane); },
                 [&](const FacePoint& k) { in.face(k.face); },
                 [&](const CoordinateSystem& k) { in.point(k.origin); },
                 [&](const External&) {},
             },
             c);
}

void surface_inputs(const SurfaceOp& op, Inputs& in) {
  std::visit(record::overloaded{
                 [&](const surface_op::Extrude& s) { in.sketch(s.sketch); },
                 [&](const surface_op::Revolve& s) { in.sketch(s.sketch); },
                 [&](const surface_op::Sweep& s) { in.sketch(s.profile), in.sketch(s.path, true); },
                 [&](const surface_op::Trim& s) { in.plane(s.plane); },
                 [&](const surface_op::Split& s) { in.plane(s.plane); },
                 [&](const surface_op::Mirror& s) { in.plane(s.plane); },
                 [&](const auto&) {},
             },
             op);
}

bool datum_unset(const auto& ref) {
  using R = std::decay_t<decltype(ref)>;
  if constexpr (std::is_same_v<R, PlaneRef>) {
    const auto* d = std::get_if<plane_ref::Datum>(&ref);
    return d && id_number(d->value) == 0;
  } else if constexpr (std::is_same_v<R, AxisRef>) {
    const auto* d = std::get_if<axis_ref::Datum>(&ref);
    return d && id_number(d->value) == 0;
  } else {
    const auto* d = std::get_if<point_ref::Datum>(&ref);
    return d && id_number(d->value) == 0;
  }
}

// ---- referenced ids -----------------------------------------------------------------------------

struct Refs {
  std::vector<FeatureId> ids;
  // Ids named outright (a sketch, a datum, a path), not through face names or a body: a feature can only
  // name its own faces and body, never itself as an input.
  std::vector<FeatureId> direct;
  void id(FeatureId f) { ids.push_back(f), direct.push_back(f); }
  void name(const std::string& n) {
    if (auto v = feature_id_of_name(n)) ids.push_back(feature_id(*v));
  }
  void face(const FaceRef& f) { name(f.name); }
  void edge(const EdgeRef& e) { name(e.faces[0]), name(e.faces[1]); }
  template <class R>
  void ref(const R& r) {
    std::vector<std::string> faces;
    std::vector<std::uint32_t> found;
    collect_reference_names(r, faces, found);
    for (const auto& f : faces) name(f);
    for (auto v : found) ids.push_back(feature_id(v)), direct.push_back(feature_id(v));
  }
  void path(const PathRef& p) {
    std::visit(record::overloaded{[&](const path_ref::Edge& e) { edge(e.value); },
                                  [&](const path_ref::Sketch& s) { id(s.sketch); }},
               p);
  }
  void body(const BodyId& b) { ids.push_back(b.feature); }
  void faces(const std::vector<FaceRef>& fs) {
    for (const auto& f : fs) face(f);
  }
  void edges(const std::vector<EdgeRef>& es) {
    for (const auto& e : es) edge(e);
  }
  void section(const LoftSection& s) {
    std::visit(record::overloaded{[&](const loft_section::Sketch& k) { id(k.value); },
                                  [&](const loft_section::Edges& k) { edges(k.value); },
                                  [&](const loft_section::Curves& k) { id(k.sketch); }},
               s);
  }
  void link_source(const LinkSource& s) {
    using namespace link_source;
    std::visit(
        record::overloaded{[&](const link_source::Edge& k) { edge(k.value); }, [&](const Curve& k) { id(k.sketch); },
                           [&](const link_source::Point& k) { ref(k.value); },
                           [&](const link_source::Axis& k) { id(k.axis); }, [&](const FaceSection& k) { face(k.face); },
                           [&](const BodySection&) {}, [&](const Crossing& k) { link_source(*k.source); },
                           [&](const PlaneCut& k) { ref(k.plane); }, [&](const link_source::External&) {}},
        s);
  }
  void element3d(const Element3d& e) {
    std::visit(record::overloaded{[&](const element3d::Plane& k) { ref(k.plane); },
                                  [&](const element3d::Face& k) { face(k.value); }},
               e);
  }
};

void construction_refs(const Construction& c, Refs& r) {
  using namespace construction;
  std::visit(record::overloaded{
                 [&](const OffsetPlane& k) { r.ref(k.plane); },
                 [&](const AnglePlane& k) { r.ref(k.axis), r.ref(k.plane); },
                 [&](const TangentPlane& k) { r.face(k.face), r.ref(k.plane); },
                 [&](const MidPlane& k) { r.ref(k.a), r.ref(k.b); },
                 [&](const TwoEdgesPlane& k) { r.ref(k.a), r.ref(k.b); },
                 [&](const ThreePointsPlane& k) { r.ref(k.a), r.ref(k.b), r.ref(k.c); },
                 [&](const TangentAtPointPlane& k) { r.face(k.face), r.ref(k.point); },
                 [&](const PathPlane& k) { r.path(k.path); },
                 [&](const CylinderAxis& k) { r.face(k.face); },
                 [&](const PerpendicularAxis& k) { r.face(k.face), r.ref(k.point); },
                 [&](const TwoPlanesAxis& k) { r.ref(k.a), r.ref(k.b); },
                 [&](const TwoPointsAxis& k) { r.ref(k.a), r.ref(k.b); },
                 [&](const EdgeAxis& k) { r.ref(k.edge); },
                 [&](const VertexPoint& k) { r.ref(k.point); },
                 [&](const TwoEdgesPoint& k) { r.ref(k.a), r.ref(k.b); },
                 [&](const ThreePlanesPoint& k) { r.ref(k.a), r.ref(k.b), r.ref(k.c); },
                 [&](const CenterPoint& k) { r.ref(k.center); },
                 [&](const EdgePlanePoint& k) { r.ref(k.edge), r.ref(k.plane); },
                 [&](const PathPoint& k) { r.path(k.path); },
                 [&](const CoordinatesPoint&) {},
                 [&](const PlanePoint& k) { r.ref(k.plane); },
                 [&](const FacePoint& k) { r.face(k.face); },
                 [&](const CoordinateSystem& k) {
                   r.ref(k.origin);
                   for (const auto* axis : {&k.x, &k.y, &k.z})
                     if (*axis) r.ref(**axis);
                 },
                 [&](const External&) {},
             },
             c);
}

void surface_refs(const SurfaceOp& op, Refs& r) {
  using namespace surface_op;
  std::visit(record::overloaded{
                 [&](const surface_op::Extrude& s) { r.id(s.sketch); },
                 [&](const surface_op::Revolve& s) {
                   r.id(s.sketch);
                   if (const auto* d = std::get_if<revolve_axis::Datum>(&s.axis)) r.id(d->value);
                 },
                 [&](const surface_op::Sweep& s) { r.id(s.profile), r.id(s.path); },
                 [&](const surface_op::Loft& s) {
                   for (const auto& sec : s.sections) r.section(sec);
                 },
                 [&](const Patch& s) {
                   if (s.sketch) r.id(*s.sketch);
                   r.edges(s.edges);
                 },
                 [&](const Ruled& s) { r.edges(s.edges); },
                 [&](const Offset& s) { r.faces(s.faces); },
                 [&](const Extract& s) { r.faces(s.faces); },
                 [&](const Trim& s) { r.ref(s.plane); },
                 [&](const Untrim& s) { r.faces(s.faces); },
                 [&](const Extend& s) { r.faces(s.faces); },
                 [&](const Stitch& s) { r.faces(s.faces); },
                 [&](const Unstitch&) {},
                 [&](const ExtendEdges& s) { r.edges(s.edges); },
                 [&](const Remove& s) { r.faces(s.faces); },
                 [&](const surface_op::Split& s) { r.faces(s.faces), r.ref(s.plane); },
                 [&](const surface_op::Mirror& s) { r.faces(s.faces), r.ref(s.plane); },
                 [&](const UnstitchSurfaces& s) { r.faces(s.faces); },
                 [&](const Reverse& s) { r.faces(s.faces); },
             },
             op);
}

void sketch3d_refs(const Sketch3dFeature& s, Refs& r) {
  for (const auto& link : s.links) {
    std::visit(record::overloaded{[&](const link_op3d::Intersect& k) { r.element3d(k.a), r.element3d(k.b); },
                                  [&](const link_op3d::Project& k) {
                                    for (const auto& src : k.sources)
                                      if (const auto* p = std::get_if<projected3d::Path>(&src)) r.path(p->value);
                                    r.element3d(k.target);
                                    std::visit(record::overloaded{[&](const direction3d::Axis& d) { r.ref(d.value); },
                                                                  [&](const direction3d::Normal& d) { r.ref(d.value); },
                                                                  [&](const auto&) {}},
                                               k.direction);
                                  }},
               link.op);
  }
}

}  // namespace

std::vector<FeatureInput> feature_inputs(const FeatureKind& kind) {
  using namespace feature_kind;
  Inputs in;
  std::visit(record::overloaded{
                 [&](const Extrude& k) { in.sketch(k.value.sketch); },
                 [&](const Revolve& k) { in.sketch(k.value.sketch); },
                 [&](const Thread& k) { in.face(k.value.face); },
                 [&](const Rib& k) { in.sketch(k.value.sketch); },
                 [&](const feature_kind::Construction& k) { construction_inputs(k.value, in); },
                 [&](const Sweep& k) { in.sketch(k.value.profile), in.sketch(k.value.path, true); },
                 [&](const Pipe& k) {
                   if (k.value.edges.empty()) in.sketch(k.value.path, true);
                 },
                 [&](const Coil& k) { in.axis(k.value.axis); },
                 [&](const Hole& k) {
                   if (!k.value.points.empty()) in.plane(k.value.plane);
                   else in.sketch(k.value.sketch);
                 },
                 [&](const Draft& k) { in.plane(k.value.plane); },
                 [&](const Split& k) {
                   if (k.value.by_sketch) in.sketch(k.value.sketch);
                   else in.plane(k.value.plane);
                 },
                 [&](const Move& k) {
                   const auto& m = k.value;
                   switch (m.mode) {
                     case MoveMode::Free: in.axis(m.axis); break;
                     case MoveMode::PointToPoint: in.point(m.from), in.point(m.to); break;
                     case MoveMode::Align: in.axis(m.align_from), in.axis(m.align_to); break;
                   }
                 },
                 [&](const Mirror& k) { in.plane(k.value.plane); },
                 [&](const Pattern& k) {
                   if (k.value.path) {
                     in.path(*k.value.path);
                   } else {
                     in.axis(k.value.first.axis);
                     if (k.value.second) in.axis(k.value.second->axis);
                   }
                 },
                 [&](const Surface& k) { surface_inputs(k.value, in); },
                 [&](const Emboss& k) { in.sketch(k.value.sketch), in.face(k.value.face); },
                 [&](const auto&) {},
             },
             kind);
  return std::move(in.list);
}

bool input_is_unset(const FeatureInput& input) {
  return std::visit(record::overloaded{
                        [](const FeatureId* id) { return id_number(*id) == 0; },
                        [](const PathRef* p) {
                          const auto* s = std::get_if<path_ref::Sketch>(p);
                          return s && id_number(s->sketch) == 0;
                        },
                        [](const FaceRef* f) { return f->name.empty(); },
                        [](const auto* r) { return datum_unset(*r); },
                    },
                    input.reference);
}

bool feature_missing_input(const FeatureKind& kind) {
  using namespace feature_kind;
  switch (kind.index()) {
    case 0:   // Sketch
    case 12:  // Import
    case 13:  // Solid
    case 29:  // Form
    case 30:  // Sketch3d
      return false;
    default: break;
  }
  if (const auto* h = std::get_if<Hole>(&kind)) {
    if (id_number(h->value.sketch) != 0) return false;
    return h->value.points.empty();
  }
  if (const auto* t = std::get_if<Thicken>(&kind); t && t->value.faces.empty()) return true;
  if (const auto* p = std::get_if<PressPull>(&kind); p && p->value.faces.empty()) return true;
  if (const auto* d = std::get_if<Draft>(&kind); d && d->value.faces.empty()) return true;
  if (const auto* s = std::get_if<Surface>(&kind)) {
    const bool empty = std::visit(record::overloaded{
                                      [](const surface_op::Ruled& o) { return o.edges.empty(); },
                                      [](const surface_op::Offset& o) { return o.faces.empty(); },
                                      [](const surface_op::Extract& o) { return o.faces.empty(); },
                                      [](const surface_op::Untrim& o) { return o.faces.empty(); },
                                      [](const surface_op::Extend& o) { return o.faces.empty(); },
                                      [](const surface_op::Reverse& o) { return o.faces.empty(); },
                                      [](const auto&) { return false; },
                                  },
                                  s->value);
    if (empty) return true;
  }
  const auto inputs = feature_inputs(kind);
  return std::any_of(inputs.begin(), inputs.end(), input_is_unset);
}

namespace {

Refs collect_refs(const Feature& feature) {
  using namespace feature_kind;
  Refs r;
  std::visit(record::overloaded{
                 [&](const Sketch& k) {
                   std::visit(record::overloaded{[&](const sketch_plane::Face& p) { r.face(p.value); },
                                                 [&](const sketch_plane::Datum& p) { r.id(p.value); },
                                                 [&](const sketch_plane::Base&) {}},
                              k.value.plane);
                   for (const auto& link : k.value.links) r.link_source(link.source);
                 },
                 [&](const Extrude& k) {
                   r.id(k.value.sketch);
                   if (const auto* to = std::get_if<extrude_limit::To>(&k.value.limit)) r.ref(to->value);
                 },
                 [&](const Revolve& k) {
                   r.id(k.value.sketch);
                   if (const auto* d = std::get_if<revolve_axis::Datum>(&k.value.axis)) r.id(d->value);
                 },
                 [&](const Fillet& k) { r.edges(k.value.edges); },
                 [&](const Chamfer& k) { r.edges(k.value.edges); },
                 [&](const Shell& k) { r.faces(k.value.faces); },
                 [&](const DeleteFace& k) { r.faces(k.value.faces); },
                 [&](const Thicken& k) { r.faces(k.value.faces); },
                 [&](const PressPull& k) { r.faces(k.value.faces); },
                 [&](const Thread& k) { r.face(k.value.face); },
                 [&](const Rib& k) { r.id(k.value.sketch); },
                 [&](const RemoveBody& k) {
                   for (const auto& b : k.value.bodies) r.body(b);
                 },
                 [&](const Combine& k) {
                   r.body(k.value.target);
                   for (const auto& b : k.value.tools) r.body(b);
                 },
                 [&](const feature_kind::Construction& k) { construction_refs(k.value, r); },
                 [&](const Sweep& k) { r.id(k.value.profile), r.id(k.value.path); },
                 [&](const Loft& k) {
                   for (const auto& s : k.value.sections) r.section(s);
                   for (const auto& p : k.value.rails) r.path(p);
                 },
                 [&](const Pipe& k) {
                   if (k.value.edges.empty()) r.id(k.value.path);
                   r.edges(k.value.edges);
                   if (k.value.start_limit) r.ref(*k.value.start_limit);
                   if (k.value.end_limit) r.ref(*k.value.end_limit);
                 },
                 [&](const Coil& k) { r.ref(k.value.axis); },
                 [&](const Hole& k) {
                   r.id(k.value.sketch);
                   for (const auto& p : k.value.points) r.ref(p);
                   r.ref(k.value.plane);
                 },
                 [&](const Draft& k) { r.faces(k.value.faces), r.ref(k.value.plane); },
                 [&](const Split& k) {
                   if (k.value.by_sketch) r.id(k.value.sketch);
                   else r.ref(k.value.plane);
                 },
                 [&](const Scale& k) {
                   if (k.value.point) r.ref(*k.value.point);
                 },
                 [&](const Move& k) {
                   const auto& m = k.value;
                   switch (m.mode) {
                     case MoveMode::Free: r.ref(m.axis); break;
                     case MoveMode::PointToPoint: r.ref(m.from), r.ref(m.to); break;
                     case MoveMode::Align: r.ref(m.align_from), r.ref(m.align_to); break;
                   }
                 },
                 [&](const Mirror& k) { r.ref(k.value.plane); },
                 [&](const Pattern& k) {
                   r.ref(k.value.first.axis);
                   if (k.value.second) r.ref(k.value.second->axis);
                   if (k.value.path) r.path(*k.value.path);
                 },
                 [&](const Surface& k) { surface_refs(k.value, r); },
                 [&](const Sketch3d& k) { sketch3d_refs(k.value, r); },
                 [&](const Emboss& k) { r.id(k.value.sketch), r.face(k.value.face); },
                 [&](const auto&) {},
             },
             feature.kind);
  if (feature.body) r.body(*feature.body);
  return r;
}

}  // namespace

bool refers_to_itself(const Feature& feature) {
  const auto direct = collect_refs(feature).direct;
  return std::find(direct.begin(), direct.end(), feature.id) != direct.end();
}

std::vector<FeatureId> referenced_feature_ids(const Feature& feature) {
  Refs r = collect_refs(feature);
  auto& ids = r.ids;
  std::erase_if(ids, [&](FeatureId id) { return id_number(id) == 0 || id == feature.id; });
  std::sort(ids.begin(), ids.end(), [](FeatureId a, FeatureId b) { return id_number(a) < id_number(b); });
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return std::move(ids);
}

EditResult check_feature_order(const Part& part) {
  const auto& features = part.features;
  // First position of each id, so that the check stays linear in the length of the history.
  std::unordered_map<std::uint32_t, Index> first;
  first.reserve(features.size());
  for (Index i = 0; i < features.size(); ++i) first.emplace(id_number(features[i].id), i);
  for (Index i = 0; i < features.size(); ++i) {
    if (refers_to_itself(features[i])) return std::unexpected(edit_error::RefersToItself{features[i].name});
    for (FeatureId d : referenced_feature_ids(features[i])) {
      const auto at = first.find(id_number(d));
      if (at == first.end()) return std::unexpected(edit_error::RefersToMissing{features[i].name, feature_id_text(d)});
      if (at->second >= i)
        return std::unexpected(edit_error::MustComeAfter{features[i].name, features[at->second].name});
    }
  }
  return {};
}

EditResult check_replaced_feature_order(const Part& part, Index at) {
  const auto& features = part.features;
  if (at >= features.size()) return check_feature_order(part);
  const Feature& feature = features[at];
  if (refers_to_itself(feature)) return std::unexpected(edit_error::RefersToItself{feature.name});
  for (FeatureId d : referenced_feature_ids(feature)) {
    const Index found = feature_position(part, d);
    if (found == features.size())
      return std::unexpected(edit_error::RefersToMissing{feature.name, feature_id_text(d)});
    if (found >= at) return std::unexpected(edit_error::MustComeAfter{feature.name, features[found].name});
  }
  return {};
}

}  // namespace vx::doc
