#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <memory>
#include <optional>

#include "kernel/model/base/face_cache_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/measure/face_integrals_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/mesh/topology_export_kernel.hpp"

namespace vx::kernel::model {

void RefitFaceBox::operator()(std::int32_t i) const {
  const auto pos = static_cast<std::size_t>(positions[static_cast<std::size_t>(i)]);
  if (kernel_guard([&] { BRepBndLib::AddOptimal(faces[pos], boxes[pos], false, false); })) {
    values[pos] = -1.0;
  } else {
    failed[pos] = 1;
  }
}

namespace {

// The integrals of a face placed the other way round: the normal's sign flips the volume and the
// inertia, and leaves the centre where it is.
struct OppositeFace : GProp_GProps {
  explicit OppositeFace(const GProp_GProps& props) : GProp_GProps(props) {
    dim = -dim;
    inertia.Multiply(-1.0);
  }
};

// Where a face record holds what the volume of a plane face follows from: its kind, its normal, its
// area and its centroid.
constexpr std::size_t kRecordNormalAt = 4, kRecordAreaAt = 7, kRecordCentroidAt = 8;

// Below this many faces that the cache cannot answer, the faces are measured on the calling thread: a
// boolean's check after a cut measures the cut's few new faces and reads the rest from the cache, and
// workers started for them cost processor time without shortening the check.
constexpr std::size_t kFewFacesToMeasure = 16;

bool plane_record(const std::vector<double>& record) {
  return record.size() > kRecordCentroidAt + 2 && record[0] == static_cast<double>(GeomAbs_Plane);
}

bool on_plane(const TopoDS_Face& face) {
  TopLoc_Location location;
  Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
  if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
  return !surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_Plane));
}

// The volume a plane face adds about the origin, from its record: every point of the plane is as far
// along the normal as its centroid, so the cone from the origin holds area x (centroid . normal) / 3.
// Equal to the face's integrals but for rounding, and never cached as them.
struct PlaneFaceVolume : GProp_GProps {
  explicit PlaneFaceVolume(const std::vector<double>& r) {
    const gp_XYZ n(r[kRecordNormalAt], r[kRecordNormalAt + 1], r[kRecordNormalAt + 2]);
    const gp_XYZ c(r[kRecordCentroidAt], r[kRecordCentroidAt + 1], r[kRecordCentroidAt + 2]);
    dim = r[kRecordAreaAt] * c.Dot(n) / 3.0;
    g = gp_Pnt(0.75 * c);
  }
};

struct FaceSlots {
  std::vector<GProp_GProps> volume, area;
  std::vector<Bnd_Box> mesh_box, exact_box;
  std::vector<double> margin;
  std::vector<unsigned char> failed, from_cache, computed;
  // Spline faces' bounded area properties found in the cache, and those integrated here (kept for the
  // cache in bounded_area, also when the area was not asked for).
  std::vector<unsigned char> area_from_cache, area_computed;
  std::vector<GProp_GProps> bounded_area;
  // Exact boxes found in the face cache (checked against the face before use) and those measured here.
  std::vector<std::shared_ptr<const FaceBox>> cached_box, measured_box;
  // Face records found in the face cache, or written here for a plane face's volume (new_record).
  std::vector<std::vector<double>> record;
  std::vector<unsigned char> new_record;

  explicit FaceSlots(std::size_t n)
      : volume(n),
        area(n),
        mesh_box(n),
        exact_box(n),
        margin(n, -1.0),
        failed(n, 0),
        from_cache(n, 0),
        computed(n, 0),
        area_from_cache(n, 0),
        area_computed(n, 0),
        bounded_area(n),
        cached_box(n),
        measured_box(n),
        record(n),
        new_record(n, 0) {}

  const Bnd_Box& box(std::size_t i) const { return margin[i] < 0 ? exact_box[i] : mesh_box[i]; }
};

struct FaceProperties {
  const std::vector<TopoDS_Shape>& faces;
  const TopTools_IndexedMapOfShape& solid_faces;
  bool with_volume, with_area, with_box, plane_volume_from_record;
  FaceSlots& slots;

  // A plane face's volume from its record, written now when the cache had none; false for any other
  // face, or when its record cannot be made.
  bool volume_from_record(std::size_t i, const TopoDS_Face& face) const {
    if (slots.record[i].empty()) {
      if (!on_plane(face)) return false;
      std::vector<double> record;
      if (!kernel_guard([&] { write_face_record(face, record); })) return false;
      slots.record[i] = std::move(record);
      slots.new_record[i] = 1;
    }
    if (!plane_record(slots.record[i])) return false;
    slots.volume[i] = PlaneFaceVolume(slots.record[i]);
    return true;
  }

  void operator()(std::int32_t index) const {
    const auto i = static_cast<std::size_t>(index);
    const bool ok = kernel_guard([&] {
      const TopoDS_Shape& shape = faces[i];
      if (shape.ShapeType() != TopAbs_FACE) {
        slots.failed[i] = 1;
        return;
      }
      const TopoDS_Face& face = TopoDS::Face(shape);
      const bool counts_for_volume = with_volume && (solid_faces.IsEmpty() || solid_faces.Contains(face));
      // Spline faces by the error-bounded integration, which gives the area with the volume.
      std::optional<BoundedFaceIntegrals> bounded;
      const auto bounded_integrals = [&]() -> const BoundedFaceIntegrals& {
        if (!bounded) bounded = bounded_face_integrals(face);
        return *bounded;
      };
      const bool spline = needs_bounded_integration(face);
      if (counts_for_volume && !slots.from_cache[i] &&
          (face.Orientation() == TopAbs_FORWARD || face.Orientation() == TopAbs_REVERSED) &&
          !(plane_volume_from_record && volume_from_record(i, face))) {
        if (spline) {
          slots.volume[i] = bounded_integrals().volume;
        } else {
          BRepGProp_Face surface(face);
          const gp_Pnt origin(0, 0, 0);
          if (TopExp_Explorer(face, TopAbs_WIRE).More()) {
            BRepGProp_Domain domain(face);
            slots.volume[i] = BRepGProp_Vinert(surface, domain, origin);
          } else {
            slots.volume[i] = BRepGProp_Vinert(surface, origin);
          }
        }
        slots.computed[i] = 1;
      }
      if (with_area && spline && !slots.area_from_cache[i]) bounded_integrals();
      // The area comes with the volume's integration: kept for the cache even when not asked for.
      if (bounded) {
        slots.bounded_area[i] = bounded->area;
        slots.area_computed[i] = 1;
        if (with_area) slots.area[i] = bounded->area;
      } else if (with_area && !slots.area_from_cache[i]) {
        TopoDS_Compound alone;
        BRep_Builder builder;
        builder.MakeCompound(alone);
        builder.Add(alone, face);
        BRepGProp::SurfaceProperties(alone, slots.area[i], false, false);
      }
      if (with_box) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh = BRep_Tool::Triangulation(face, location);
        if (!mesh.IsNull() && mesh->Deflection() > 0 && mesh->NbNodes() >= 1) {
          const gp_Trsf move = location.Transformation();
          for (int n = 1; n <= mesh->NbNodes(); ++n) slots.mesh_box[i].Add(mesh->Node(n).Transformed(move));
          slots.margin[i] = 2 * mesh->Deflection();
        } else {
          if (slots.cached_box[i] && face_box_source_is(face, slots.cached_box[i]->source)) {
            slots.exact_box[i] = slots.cached_box[i]->box;
          } else {
            BRepBndLib::AddOptimal(face, slots.exact_box[i], false, false);
            slots.measured_box[i] =
                std::make_shared<const FaceBox>(FaceBox{slots.exact_box[i], face_box_source(face)});
          }
        }
      }
    });
    if (!ok) slots.failed[i] = 1;
  }
};

// What the measure keeps of its own while it calls the kernel: held by the caller, outside its guard, as a
// kernel fault jumps back to the guard past every frame in between.
struct PropertyLists {
  std::vector<TopoDS_Shape> faces;
  std::optional<FaceSlots> slots;
  std::vector<std::int32_t> candidates;
};

bool properties_unguarded(const TopoDS_Shape& shape, bool with_volume, bool with_area, PropertySums& sums,
                          bool with_box, bool plane_volume_from_record, PropertyLists& lists) {
  std::vector<TopoDS_Shape>& faces = lists.faces;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(ex.Current());
  // The faces of the shape's solids, needed only when some face lies outside them: otherwise every face
  // counts, as it does for a shape without solids, and the map of them all is not built.
  TopTools_IndexedMapOfShape solid_faces;
  if (TopExp_Explorer(shape, TopAbs_SOLID).More() && TopExp_Explorer(shape, TopAbs_FACE, TopAbs_SOLID).More()) {
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
      TopExp::MapShapes(ex.Current(), TopAbs_FACE, solid_faces);
    }
  }
  const std::size_t n = faces.size();
  FaceSlots& slots = lists.slots.emplace(n);
  std::size_t to_measure = n;

  if (with_volume || with_box || with_area) {
    FaceCache& cache = face_cache();
    std::lock_guard lock(cache.mutex);
    for (std::size_t i = 0; with_area && i < n; ++i) {
      // The area does not depend on the face's orientation.
      const FaceCacheEntry* entry = find_cached_face(faces[i]);
      if (entry == nullptr || !entry->area_valid) entry = find_cached_opposite_face(faces[i]);
      if (entry == nullptr || !entry->area_valid) continue;
      slots.area[i] = entry->area;
      slots.area_from_cache[i] = 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const FaceCacheEntry* entry = find_cached_face(faces[i]);
      if (entry == nullptr) continue;
      if (with_box) slots.cached_box[i] = entry->exact_box;
      // A face outside the shape's solids adds no volume, even when another shape cached it.
      if (!with_volume || (!solid_faces.IsEmpty() && !solid_faces.Contains(faces[i]))) continue;
      if (entry->volume_valid) {
        slots.volume[i] = entry->volume;
        slots.from_cache[i] = 1;
      }
    }
    for (std::size_t i = 0; with_volume && i < n; ++i) {
      if (slots.from_cache[i] || (!solid_faces.IsEmpty() && !solid_faces.Contains(faces[i]))) continue;
      const FaceCacheEntry* opposite = find_cached_opposite_face(faces[i]);
      if (opposite == nullptr || !opposite->volume_valid) continue;
      slots.volume[i] = OppositeFace(opposite->volume);
      slots.from_cache[i] = 1;
      slots.computed[i] = 1;
    }
    for (std::size_t i = 0; plane_volume_from_record && i < n; ++i) {
      if (slots.from_cache[i] || (!solid_faces.IsEmpty() && !solid_faces.Contains(faces[i]))) continue;
      if (const FaceCacheEntry* entry = find_cached_face(faces[i]); entry && !entry->export_values.empty()) {
        slots.record[i] = entry->export_values;
      } else if (const FaceCacheEntry* opposite = find_cached_opposite_face(faces[i]);
                 opposite && plane_record(opposite->export_values)) {
        slots.record[i] = opposite->export_values;
        for (std::size_t k = kRecordNormalAt; k < kRecordNormalAt + 3; ++k) slots.record[i][k] = -slots.record[i][k];
      }
    }
    to_measure = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const bool volume_known = !with_volume || slots.from_cache[i] || plane_record(slots.record[i]) ||
                                (!solid_faces.IsEmpty() && !solid_faces.Contains(faces[i]));
      const bool box_known = !with_box || slots.cached_box[i];
      const bool area_known = !with_area || slots.area_from_cache[i];
      if (!(volume_known && box_known && area_known)) ++to_measure;
    }
  }

  const auto count = static_cast<std::int32_t>(n);
  // One grain of all the faces runs them in order on this thread.
  const std::int32_t grain = to_measure < kFewFacesToMeasure ? std::max(count, 1) : 4;
  if (!parallel_for(0, count,
                    FaceProperties{faces, solid_faces, with_volume, with_area, with_box, plane_volume_from_record, slots},
                    grain)) {
    return false;
  }

  Bnd_Box total;
  for (std::size_t i = 0; i < n; ++i) total.Add(slots.box(i));
  if (!total.IsVoid()) {
    double xmin, ymin, zmin, xmax, ymax, zmax;
    total.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    std::vector<std::int32_t>& candidates = lists.candidates;
    for (std::size_t i = 0; i < n; ++i) {
      const double m = slots.margin[i];
      if (m < 0 || slots.mesh_box[i].IsVoid()) continue;
      double axmin, aymin, azmin, axmax, aymax, azmax;
      slots.mesh_box[i].Get(axmin, aymin, azmin, axmax, aymax, azmax);
      if (xmin > axmin - m || ymin > aymin - m || zmin > azmin - m || axmax + m > xmax || aymax + m > ymax ||
          azmax + m > zmax) {
        candidates.push_back(static_cast<std::int32_t>(i));
      }
    }
    const RefitFaceBox refit{candidates, faces, slots.exact_box, slots.margin, slots.failed};
    if (!parallel_for(0, static_cast<std::int32_t>(candidates.size()), refit, 1)) return false;
  }

  for (std::size_t i = 0; i < n; ++i) {
    if (slots.failed[i]) return false;
  }

  const bool measured_boxes =
      std::any_of(slots.measured_box.begin(), slots.measured_box.end(), [](const auto& box) { return box != nullptr; });
  const bool measured_areas =
      std::any_of(slots.area_computed.begin(), slots.area_computed.end(), [](unsigned char c) { return c != 0; });
  if (with_volume || measured_boxes || measured_areas) {
    FaceCache& cache = face_cache();
    std::lock_guard lock(cache.mutex);
    prune_grown_face_cache();
    for (std::size_t i = 0; i < n; ++i) {
      if (slots.computed[i]) {
        FaceCacheEntry& entry = cached_face_entry(faces[i]);
        entry.volume = slots.volume[i];
        entry.volume_valid = true;
      }
      if (slots.measured_box[i]) cached_face_entry(faces[i]).exact_box = slots.measured_box[i];
      if (slots.area_computed[i]) {
        FaceCacheEntry& entry = cached_face_entry(faces[i]);
        entry.area = slots.bounded_area[i];
        entry.area_valid = true;
      }
      if (slots.new_record[i]) {
        FaceCacheEntry& entry = cached_face_entry(faces[i]);
        if (entry.export_values.empty()) entry.export_values = std::move(slots.record[i]);
      }
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    sums.volume.Add(slots.volume[i], 1.0);
    sums.surface.Add(slots.area[i], 1.0);
    sums.box.Add(slots.box(i));
  }
  return true;
}

}  // namespace

bool properties_by_faces(const TopoDS_Shape& shape, bool with_volume, bool with_area, PropertySums& sums,
                         bool with_box, bool plane_volume_from_record) noexcept {
  bool result = false;
  PropertyLists lists;
  if (!kernel_guard([&] {
        result = properties_unguarded(shape, with_volume, with_area, sums, with_box, plane_volume_from_record, lists);
      })) {
    return false;
  }
  return result;
}

}  // namespace vx::kernel::model
