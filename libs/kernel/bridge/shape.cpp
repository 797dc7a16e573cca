/*
 * Implements the handle operations on kernel shapes: copying and converting handles, building
 * compounds, walking faces, measuring, and making primitive solids. Kernel shapes are wrapped by
 * model::make_shape before a handle owns them, and inputs are reached through read() or write(),
 * which end the program on an empty handle. Primitives and translation run inside a guard that
 * turns a kernel exception into a null shape within a full handle. A shape also carries cached
 * measurements, which the box query fills and adding to a compound clears.
 */
#include "kernel/bridge/shape.hpp"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_ErrorHandler.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/measure/measure.hpp"
#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/solid/split_trim.hpp"

namespace vx::kernel::bridge {

struct ExplorerData {
  TopExp_Explorer explorer;
};

// Defined here, where ExplorerData is complete; deleting it through a mere forward declaration
// would not run the explorer's destructor properly.
void ExplorerDeleter::operator()(ExplorerData* data) const noexcept { delete data; }

void empty_handle_access(bool mutable_access, std::string_view type_name) noexcept {
  std::string message =
      mutable_access ? "mutable access through an empty handle of " : "read access through an empty handle of ";
  message += type_name;
  fatal_error(message);
}

namespace {

// The reference points into the given model shape and is good only as long as that shape lives.
const TopoDS_Shape& kernel(const model::Shape& shape) { return model::shape_of(shape); }

gp_Pnt pnt(Point3 p) { return {p.x, p.y, p.z}; }

// gp_Dir normalises the direction and raises on a zero vector, so this has to be called inside the
// lambda given to built, as the primitives below do.
gp_Ax2 axis_frame(Point3 point, Point3 direction) {
  return gp_Ax2(pnt(point), gp_Dir(direction.x, direction.y, direction.z));
}

// Builders of primitive solids raise on degenerate sizes; that gives a shape without faces, which the
// adapter reports as an empty solid, rather than ending the program.
template <class Build>
ShapeHandle built(Build&& build) {
  // Stays null if the build raises, and the null shape is wrapped all the same: the handle is full
  // but holds no geometry.
  TopoDS_Shape shape;
  model::kernel_guard([&] { shape = build(); });
  return ShapeHandle(model::make_shape(shape));
}

}  // namespace

std::vector<HistoryPair> history_pairs(std::span<const std::int32_t> flat) {
  std::vector<HistoryPair> pairs;
  pairs.reserve(flat.size() / 2);
  // Testing k + 1 drops an unpaired last value: {5, 7, 9} gives the single pair (5, 7).
  for (std::size_t k = 0; k + 1 < flat.size(); k += 2) pairs.push_back({flat[k], flat[k + 1]});
  return pairs;
}

std::expected<ShapeWithHistory, BindingError> wrap_shape_with_history(model::Shape shape, bool ok,
                                                                      std::vector<std::int32_t> history) {
  // A shape that arrives without the ok flag is dropped together with its history, so callers
  // never see a half-finished result.
  if (!ok || !shape) return std::unexpected(BindingError::OperationFailed);
  return ShapeWithHistory{ShapeHandle(std::move(shape)), history_pairs(history)};
}

void init_kernel_signals() {
  // Once only: a second call would put the kernel's handlers back over the crash hook that chains to them.
  static std::once_flag once;
  std::call_once(once, &model::install_kernel_signals);
}

void init_kernel_thread() { model::prepare_kernel_thread(); }

bool kernel_catches_faults() noexcept {
  // The function is noexcept, so an exception leaving the query would terminate the program; it is
  // answered as "not caught" instead.
  try {
    return Standard_ErrorHandler::IsInTryBlock();
  } catch (...) {
    return false;
  }
}

ShapeHandle clone_shape_handle(const ShapeHandle& shape) {
  // Copying a TopoDS_Shape copies a reference to the underlying topology, so the new handle shares
  // geometry with the old one. Use copy_shape where the geometry itself has to be duplicated.
  return ShapeHandle(model::make_shape(kernel(shape.read())));
}

ShapeHandle copy_shape(const ShapeHandle& shape) {
  bool ok = false;
  // The unit hands back the input itself when the copy does not complete.
  model::Shape copy = model::duplicate_shape(shape.read(), ok);
  if (!copy) return clone_shape_handle(shape);
  return ShapeHandle(std::move(copy));
}

CompoundHandle new_compound() {
  TopoDS_Compound compound;
  // A default TopoDS_Compound is null and cannot take parts; MakeCompound gives it an empty body
  // first.
  BRep_Builder().MakeCompound(compound);
  return CompoundHandle(model::make_shape(compound));
}

void compound_add(CompoundHandle& compound, const ShapeHandle& shape) {
  TopoDS_Shape& target = compound.write()->shape;
  // The cached box and volume describe the contents before the addition, so both flags are
  // cleared; otherwise later queries would return the old values.
  compound.write()->measures.has_box = false;
  compound.write()->measures.has_box_and_volume = false;
  const TopoDS_Shape& part = kernel(shape.read());
  if (part.IsNull()) return;  // the kernel builder refuses a null shape
  BRep_Builder().Add(target, part);
}

ShapeHandle compound_to_shape(CompoundHandle&& compound) {
  // Moving into a local empties the caller's handle even though the parameter is only a reference.
  // A handle that was already empty is fatal at write() below.
  CompoundHandle taken = std::move(compound);
  return ShapeHandle(std::move(taken.write()));
}

FaceHandle as_face(const ShapeHandle& shape) {
  const TopoDS_Shape& s = kernel(shape.read());
  // A null shape passes and gives a face handle around a null shape; only a non-null shape of
  // another type is fatal.
  if (!s.IsNull() && s.ShapeType() != TopAbs_FACE) fatal_error("TopoDS::Face: shape is not a face");
  return FaceHandle(model::make_shape(s));
}

CompoundHandle as_compound(const ShapeHandle& shape) {
  const TopoDS_Shape& s = kernel(shape.read());
  if (!s.IsNull() && s.ShapeType() != TopAbs_COMPOUND) {
    fatal_error("TopoDS::Compound: shape is not a compound");
  }
  return CompoundHandle(model::make_shape(s));
}

ShapeHandle face_to_shape(FaceHandle&& face) {
  FaceHandle taken = std::move(face);
  return ShapeHandle(std::move(taken.write()));
}

ExplorerHandle explore_shapes(const ShapeHandle& shape, SubShape type) {
  // Indexed by the numeric value of SubShape, so the order here must follow that enumeration; a
  // new kind has to be added in both places.
  static constexpr TopAbs_ShapeEnum kinds[] = {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE,
                                               TopAbs_WIRE,  TopAbs_EDGE,  TopAbs_VERTEX};
  auto data = std::unique_ptr<ExplorerData, ExplorerDeleter>(new ExplorerData);
  data->explorer.Init(kernel(shape.read()), kinds[static_cast<int>(type)]);
  return ExplorerHandle(std::move(data));
}

std::optional<FaceHandle> next_face(ExplorerHandle& explorer) {
  TopExp_Explorer& e = explorer.write()->explorer;
  if (!e.More()) return std::nullopt;
  // The current shape is taken before Next() moves on. The explorer must have been opened for
  // faces, as as_face is fatal for anything else. A face shared by two solids is met once under
  // each of them.
  FaceHandle face = as_face(ShapeHandle(model::make_shape(e.Current())));
  e.Next();
  return face;
}

std::expected<ShapeHandle, BindingError> nth_solid(const ShapeHandle& shape, std::int32_t index) {
  model::Shape solid = model::vextrel_solid_at(shape.read(), index);
  if (!solid) return std::unexpected(BindingError::OperationFailed);
  return ShapeHandle(std::move(solid));
}

double shape_area(const ShapeHandle& shape) {
  GProp_GProps props;
  // The two false arguments count shared faces every time they occur and integrate the exact
  // surfaces rather than the triangulation. The "mass" of surface properties is the area.
  BRepGProp::SurfaceProperties(kernel(shape.read()), props, false, false);
  return props.Mass();
}

std::optional<KernelBox> kernel_bounding_box(const ShapeHandle& shape) {
  const TopoDS_Shape& s = kernel(shape.read());
  model::ShapeMeasures& measures = shape.read()->measures;
  KernelBox out;
  // The box reads the faces' triangulations, which display meshing replaces under the same lock.
  const auto lock_meshes = [] { return std::shared_lock(model::triangulation_mutex()); };
  const bool done = model::kernel_guard_holding(lock_meshes, [&] {
    // Read once, so that the epoch compared with the cache and the epoch stored with a new box are
    // the same number.
    const std::uint64_t epoch = model::triangulation_epoch();
    {
      // Held only for the lookup and released before the box is computed. Two threads may then
      // compute the same box at once, but remember can take the mutex again without blocking on
      // itself.
      const std::lock_guard measured(measures.mutex);
      // A box from an earlier epoch may rest on triangulations since replaced, so it counts as
      // absent and is computed afresh.
      if (measures.has_box && measures.box_epoch == epoch) {
        out.is_void = measures.box_void;
        out.min = {measures.box[0], measures.box[1], measures.box[2]};
        out.max = {measures.box[3], measures.box[4], measures.box[5]};
        return;
      }
    }
    const auto remember = [&] {
      const std::lock_guard measured(measures.mutex);
      measures.has_box = true;
      measures.box_epoch = epoch;
      measures.box_void = out.is_void;
      const double corners[6] = {out.min.x, out.min.y, out.min.z, out.max.x, out.max.y, out.max.z};
      std::copy(corners, corners + 6, measures.box);
    };
    Bnd_Box box;
    BRepBndLib::Add(s, box, true);
    out.is_void = box.IsVoid();
    // A void box has no corners and the kernel raises when asked for them. The void result is
    // still remembered, so an empty shape is also answered from the cache next time.
    if (!out.is_void) {
      const gp_Pnt lo = box.CornerMin();
      const gp_Pnt hi = box.CornerMax();
      out.min = {lo.X(), lo.Y(), lo.Z()};
      out.max = {hi.X(), hi.Y(), hi.Z()};
    }
    remember();
  });
  // If the kernel raised, remember was not reached, so no unfinished box is in the cache and a
  // later call tries again.
  if (!done) return std::nullopt;
  return out;
}

ShapeHandle make_box(Point3 p1, Point3 p2) {
  return built([&] {
    // Any two opposite corners will do: (2, 0, 5) and (0, 3, 1) give the corner (0, 0, 1) and the
    // sizes 2, 3 and 4. Corners sharing a coordinate give a size of zero, which the kernel
    // refuses, leaving a null shape.
    const gp_Pnt corner(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z));
    return BRepPrimAPI_MakeBox(corner, std::abs(p2.x - p1.x), std::abs(p2.y - p1.y), std::abs(p2.z - p1.z)).Shape();
  });
}

ShapeHandle make_cylinder(Point3 base, Point3 direction, double radius, double height) {
  return built([&] { return BRepPrimAPI_MakeCylinder(axis_frame(base, direction), radius, height).Shape(); });
}

ShapeHandle make_sphere(Point3 centre, double radius, double angle) {
  return built([&] { return BRepPrimAPI_MakeSphere(axis_frame(centre, {0, 0, 1}), radius, angle).Shape(); });
}

ShapeHandle make_cone(Point3 base, double height, double radius1, double radius2, double angle) {
  return built([&] {
    // The kernel takes both radii before the height, while this function's own parameters put the
    // height first.
    return BRepPrimAPI_MakeCone(axis_frame(base, {0, 0, 1}), radius1, radius2, height, angle).Shape();
  });
}

ShapeHandle make_torus(Point3 centre, Point3 axis, double radius1, double radius2, double angle1, double angle2,
                       double angle) {
  return built(
      [&] { return BRepPrimAPI_MakeTorus(axis_frame(centre, axis), radius1, radius2, angle1, angle2, angle).Shape(); });
}

ShapeHandle translate_shape(const ShapeHandle& shape, Point3 vector) {
  const TopoDS_Shape& input = kernel(shape.read());
  return built([&] {
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(vector.x, vector.y, vector.z));
    // The true asks for the geometry to be copied, so the moved shape does not share it with the
    // input.
    return BRepBuilderAPI_Transform(input, trsf, true).Shape();
  });
}

}  // namespace vx::kernel::bridge
