#pragma once
// Private to the kernel libraries' .cpp files: a cheap strict-inside test for many points against one
// solid, and the overlap sampler built on it.
#include <BRepClass3d_SolidClassifier.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <memory>
#include <vector>

namespace vx::kernel::model {

// Ray verdicts.
inline constexpr int kRayUndetermined = -1;
inline constexpr int kRayOutside = 0;
inline constexpr int kRayInside = 1;
inline constexpr int kRayOnFace = 2;

// Every face of a shape in its face map's order, with its box (void or open where the kernel gives no
// finite one): measured once when both directions of an overlap check need them.
struct FaceBoxes {
  std::vector<TopoDS_Face> faces;
  std::vector<Bnd_Box> boxes;
};
FaceBoxes face_boxes(const TopoDS_Shape& shape);

// Probes one solid (kept alive by the caller) with axis-parallel rays; kernel helpers are made on first
// need and reused for every later point. Used by one thread.
class SolidProbe {
 public:
  explicit SolidProbe(const TopoDS_Shape& shape);
  // `faces` are the shape's own, from `face_boxes`.
  SolidProbe(const TopoDS_Shape& shape, const FaceBoxes& faces);

  // Axis 0, 1, 2 for x, y, z; any other axis raises the kernel's range error.
  int classify_ray(const gp_Pnt& point, int axis, bool positive, double tolerance);
  // Strictly inside: not on a face, not within the tolerance of one.
  bool is_inside(const gp_Pnt& point, double tolerance);
  // Within the tolerance of a face, or a distance that could not be computed.
  bool is_near_face(const gp_Pnt& point, double tolerance);

 private:
  const TopoDS_Shape& shape_;
  std::vector<TopoDS_Face> faces_;
  std::vector<std::array<double, 6>> boxes_;
  std::vector<std::unique_ptr<IntCurvesFace_Intersector>> intersectors_;
  std::unique_ptr<BRepClass3d_SolidClassifier> classifier_;
  double ray_length_ = 1;
  bool every_face_boxed_ = false;
};

// True when a grid point of `sampled`'s faces (about 600 points in all) lies strictly inside `probed`.
bool sample_faces_inside(const TopoDS_Shape& sampled, const TopoDS_Shape& probed, const Bnd_Box& probed_box,
                         double tolerance);
// The same with both shapes' face boxes already measured.
bool sample_faces_inside(const FaceBoxes& sampled, const TopoDS_Shape& probed, const FaceBoxes& probed_faces,
                         const Bnd_Box& probed_box, double tolerance);

}  // namespace vx::kernel::model
