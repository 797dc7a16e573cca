/*
 * Decides whether points lie strictly inside a solid, and uses that to look for overlap between
 * two shapes. Faces are boxed first, so that a ray or point meets the costly kernel tests only for
 * faces whose box it can touch. Axis-parallel rays vote on each point, and the kernel's full
 * classifier is called only when the votes are too few or disagree. The overlap sampler lays a
 * grid on one shape's faces and asks a single probe of the other about each point until one is
 * inside.
 */
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <Precision.hxx>
#include <Standard_RangeError.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/model/solid/point_in_solid_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

// Entry i of both lists belongs to face map index i + 1; callers rely on the two lists staying
// parallel.
FaceBoxes face_boxes(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  FaceBoxes out;
  out.faces.reserve(static_cast<std::size_t>(faces.Extent()));
  out.boxes.resize(static_cast<std::size_t>(faces.Extent()));
  // The lists are ours and the boxes measure the faces' geometry: each measure is a guarded step, so that
  // a kernel fault unwinds the lists as an exception does rather than jumping past them.
  for (int i = 1; i <= faces.Extent(); ++i) {
    out.faces.push_back(TopoDS::Face(faces(i)));
    kernel_step([&] { BRepBndLib::Add(faces(i), out.boxes[static_cast<std::size_t>(i - 1)], true); });
  }
  return out;
}

// The temporary boxes live until the delegated constructor ends, and what the probe needs is
// copied there. The shape itself is held by reference only.
SolidProbe::SolidProbe(const TopoDS_Shape& shape) : SolidProbe(shape, face_boxes(shape)) {}

SolidProbe::SolidProbe(const TopoDS_Shape& shape, const FaceBoxes& faces) : shape_(shape) {
  Bnd_Box all;
  for (std::size_t i = 0; i < faces.faces.size(); ++i) {
    const Bnd_Box& box = faces.boxes[i];
    // A void or open box has no finite limits to test a ray against, so its face is left out of
    // all three parallel lists.
    if (box.IsVoid() || box.IsOpen()) continue;
    std::array<double, 6> v{};
    box.Get(v[0], v[1], v[2], v[3], v[4], v[5]);
    faces_.push_back(faces.faces[i]);
    boxes_.push_back(v);
    all.Add(box);
  }
  // When a face was left out, a ray that meets no box proves nothing, and `classify_ray` must not
  // call the point outside.
  every_face_boxed_ = faces_.size() == faces.faces.size();
  intersectors_.resize(faces_.size());
  if (!all.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    all.Get(x0, y0, z0, x1, y1, z1);
    const double gap2 = 2 * all.GetGap();
    const double dx = x1 - x0 + gap2, dy = y1 - y0 + gap2, dz = z1 - z0 + gap2;
    // Twice the diagonal plus 1 takes a ray from any point in the overall box out past its far
    // side. With no gap, a box of 3 by 4 by 12 has diagonal 13 and gives length 27.
    ray_length_ = 2 * std::sqrt(dx * dx + dy * dy + dz * dz) + 1;
  }
}

// The nearest clean crossing decides: a ray that leaves the solid there started inside, one that
// enters started outside. Crossings farther along do not matter.
int SolidProbe::classify_ray(const gp_Pnt& p, int k, bool positive, double t) {
  if (k < 0 || k > 2) throw Standard_RangeError("ray axis");
  const double c[3] = {p.X(), p.Y(), p.Z()};
  gp_Dir direction(k == 0 ? 1 : 0, k == 1 ? 1 : 0, k == 2 ? 1 : 0);
  if (!positive) direction.Reverse();
  const gp_Lin ray(p, direction);
  if (faces_.empty()) return kRayUndetermined;

  constexpr double far = std::numeric_limits<double>::max();
  double clean = far, ambiguous = far;
  int verdict = kRayOutside;
  bool any_candidate = false;
  const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
  for (std::size_t f = 0; f < faces_.size(); ++f) {
    const auto& b = boxes_[f];
    // Entries 0 to 2 of a box are its minima and 3 to 5 its maxima. The ray moves only along k, so
    // its other two coordinates must fall in the box grown by t.
    if (c[k1] < b[k1] - t || c[k1] > b[k1 + 3] + t || c[k2] < b[k2] - t || c[k2] > b[k2 + 3] + t) continue;
    // Drops boxes wholly behind the start: from z = 5 towards +z, a box ending at z = 3 cannot be
    // hit.
    if (positive ? c[k] > b[k + 3] + t : c[k] < b[k] - t) continue;
    any_candidate = true;
    if (!intersectors_[f]) intersectors_[f] = std::make_unique<IntCurvesFace_Intersector>(faces_[f], 1e-7, true, true);
    IntCurvesFace_Intersector& hit = *intersectors_[f];
    // The ray starts slightly behind the point, so that a face lying just behind it is still met
    // and reported as on the face.
    hit.Perform(ray, -10 * t, ray_length_);
    if (!hit.IsDone()) return kRayUndetermined;
    for (int j = 1; j <= hit.NbPnt(); ++j) {
      const double w = hit.WParameter(j);
      if (std::abs(w) <= t) return kRayOnFace;
      if (w < 0) continue;
      // Only a non-tangent hit in the face's interior is a sure crossing. A hit on an edge may
      // belong to two faces, and a tangent one may not cross at all.
      if (hit.State(j) == TopAbs_IN && hit.Transition(j) != IntCurveSurface_Tangent) {
        if (w < clean) {
          clean = w;
          verdict = hit.Transition(j) == IntCurveSurface_Out ? kRayInside : kRayOutside;
        }
      } else {
        ambiguous = std::min(ambiguous, w);
      }
    }
  }
  // A ray that meets no face's box cannot cross the boundary, when every face has a finite box: the point
  // is outside. A ray that meets boxes but no face stays undetermined (a crossing may have been missed).
  if (!any_candidate && every_face_boxed_) return kRayOutside;
  // An ambiguous hit before or level with the nearest clean one spoils the verdict: clean at 4 and
  // ambiguous at 2 is undetermined, the reverse stands. With no hit both are the largest double,
  // where adding 1e-7 changes nothing, so this also returns undetermined.
  if (clean + 1e-7 >= ambiguous) return kRayUndetermined;
  return verdict;
}

bool SolidProbe::is_inside(const gp_Pnt& p, double t) {
  int inside = 0, outside = 0;
  // The rays go +x, +y, +z, then -x, -y, -z, and stop once two agree. A ray that throws or is
  // undetermined casts no vote.
  for (int i = 0; i < 6 && inside < 2 && outside < 2; ++i) {
    int verdict = kRayUndetermined;
    try {
      verdict = classify_ray(p, i % 3, i < 3, t);
    } catch (...) {
      continue;
    }
    if (verdict == kRayOnFace) return false;
    if (verdict == kRayOutside) ++outside;
    if (verdict == kRayInside) ++inside;
  }
  if (outside > 0 && inside == 0) return false;
  // Rays see faces along the axes only, so a slanted face within t can go unnoticed; the distance
  // test catches it. Votes of inside, outside, inside fall through to the classifier, as does a
  // lone inside vote.
  if (inside >= 2 && outside == 0) return !is_near_face(p, t);
  if (!classifier_) classifier_ = std::make_unique<BRepClass3d_SolidClassifier>(shape_);
  classifier_->Perform(p, t);
  return classifier_->State() == TopAbs_IN;
}

bool SolidProbe::is_near_face(const gp_Pnt& p, double t) {
  const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(p).Vertex();
  const double c[3] = {p.X(), p.Y(), p.Z()};
  for (std::size_t f = 0; f < faces_.size(); ++f) {
    const auto& b = boxes_[f];
    bool in_box = true;
    for (int k = 0; k < 3; ++k) in_box = in_box && c[k] >= b[k] - t && c[k] <= b[k + 3] + t;
    if (!in_box) continue;
    BRepExtrema_DistShapeShape distance(vertex, faces_[f], Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad);
    // A distance that fails counts as near, so `is_inside` answers no instead of claiming an
    // unproven inside.
    if (!distance.IsDone() || distance.Value() <= t) return true;
  }
  return false;
}

bool sample_faces_inside(const TopoDS_Shape& sampled, const TopoDS_Shape& probed, const Bnd_Box& probed_box,
                         double t) {
  return sample_faces_inside(face_boxes(sampled), probed, face_boxes(probed), probed_box, t);
}

// False does not prove that the shapes are apart: if `sampled` encloses `probed`, none of its face
// points lie inside, and only a call with the roles swapped can find the overlap.
bool sample_faces_inside(const FaceBoxes& sampled, const TopoDS_Shape& probed, const FaceBoxes& probed_faces,
                         const Bnd_Box& probed_box, double t) {
  std::vector<TopoDS_Face> kept;
  for (std::size_t i = 0; i < sampled.faces.size(); ++i) {
    if (!sampled.boxes[i].IsOut(probed_box)) kept.push_back(sampled.faces[i]);
  }
  if (kept.empty()) return false;
  const long m = static_cast<long>(kept.size());
  const long n = std::clamp(static_cast<long>(std::sqrt(600.0 / static_cast<double>(m))), 2L, 7L);
  // Few faces get a fine grid, many a coarse one with faces skipped. 6 faces give n = 7 and stride
  // 1, 294 points; 600 faces give n = 2 and stride 4, so 150 faces with 4 points each.
  const long stride = std::max(1L, m * n * n / 600);

  SolidProbe probe(probed, probed_faces);
  // Each face is sampled in a guarded step: the kept faces and the probe's lists are ours, and a kernel
  // fault in the sampling must unwind them rather than jump past them.
  bool found = false;
  for (long f = 0; f < m && !found; f += stride) {
    const TopoDS_Face& face = kept[static_cast<std::size_t>(f)];
    kernel_step([&] {
      double u0, u1, v0, v1;
      BRepTools::UVBounds(face, u0, u1, v0, v1);
      const BRepAdaptor_Surface surface(face, false);
      BRepTopAdaptor_FClass2d classifier(face, Precision::PConfusion());
      for (long j = 0; j < n; ++j) {
        for (long k = 0; k < n; ++k) {
          // Samples sit at cell centres, at 1/4 and 3/4 of the range for n = 2, which keeps them
          // off the parameter bounds. Points in holes or beyond the trimmed outline are dropped
          // next.
          const double u = u0 + (u1 - u0) * (static_cast<double>(j) + 0.5) / static_cast<double>(n);
          const double v = v0 + (v1 - v0) * (static_cast<double>(k) + 0.5) / static_cast<double>(n);
          if (classifier.Perform(gp_Pnt2d(u, v), true) != TopAbs_IN) continue;
          const gp_Pnt q = surface.Value(u, v);
          if (!probed_box.IsOut(q) && probe.is_inside(q, t)) {
            found = true;
            return;
          }
        }
      }
    });
  }
  return found;
}

}  // namespace vx::kernel::model
