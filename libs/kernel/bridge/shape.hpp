#pragma once
// Owned shape handles, face histories and the shape utilities that the application uses directly: copy,
// compounds, typed views, face walking, solids, area, bounding box and the primitive solids. Every
// function takes the shapes it reads by reference and returns new owned handles.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kernel/traits/curves.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "kernel/bridge/owned.hpp"
#include "kernel/model/base/model_common.hpp"

namespace vx::kernel::bridge {

using kernel::traits::Point3;

namespace bound {
struct TopoDSShape { static constexpr std::string_view value = "TopoDS_Shape"; };
struct TopoDSFace { static constexpr std::string_view value = "TopoDS_Face"; };
struct TopoDSCompound { static constexpr std::string_view value = "TopoDS_Compound"; };
struct TopExpExplorer { static constexpr std::string_view value = "TopExp_Explorer"; };
struct MeshedShape { static constexpr std::string_view value = "BRepMesh_IncrementalMesh"; };
}  // namespace bound

// Faces and compounds are shapes of the kernel; their handles are kept apart so that a typed view is
// taken once, where the type is checked.
using ShapeHandle = Owned<model::Shape, bound::TopoDSShape>;
using FaceHandle = Owned<model::Shape, bound::TopoDSFace>;
using CompoundHandle = Owned<model::Shape, bound::TopoDSCompound>;

struct ExplorerData;
struct ExplorerDeleter {
  void operator()(ExplorerData* data) const noexcept;
};
using ExplorerHandle = Owned<std::unique_ptr<ExplorerData, ExplorerDeleter>, bound::TopExpExplorer>;

// One face's provenance: source kind (0 body face, 1 tool face, 2 generated from profile element, 3 cap)
// and source index; (-1, 0) for a face without source.
struct HistoryPair {
  std::int32_t kind = -1;
  std::int32_t index = 0;
  bool operator==(const HistoryPair&) const = default;
};

// The flat list two values at a time; a trailing single value is dropped.
std::vector<HistoryPair> history_pairs(std::span<const std::int32_t> flat);

struct ShapeWithHistory {
  ShapeHandle shape;
  std::vector<HistoryPair> history;
};

// The application side of a modelling call: a full shape with ok true gives the shape and its history;
// anything else OperationFailed, releasing what came back.
std::expected<ShapeWithHistory, BindingError> wrap_shape_with_history(model::Shape shape, bool ok,
                                                                      std::vector<std::int32_t> history);

// Kernel set-up: process-wide once at program start (later calls do nothing), then once per thread before
// its first kernel call.
void init_kernel_signals();
// True while the calling thread runs inside a kernel call that turns faults into errors: a fatal
// signal there belongs to the kernel's handler, which the crash handler then calls.
bool kernel_catches_faults() noexcept;
void init_kernel_thread();

ShapeHandle clone_shape_handle(const ShapeHandle& shape);
// Deep copy (geometry copied, triangulations not); the input's own topology when the copy does not
// complete. Never fails.
ShapeHandle copy_shape(const ShapeHandle& shape);

CompoundHandle new_compound();
void compound_add(CompoundHandle& compound, const ShapeHandle& shape);
ShapeHandle compound_to_shape(CompoundHandle&& compound);

// Typed views. A shape of another type is a broken invariant (fatal); a null shape passes.
FaceHandle as_face(const ShapeHandle& shape);
CompoundHandle as_compound(const ShapeHandle& shape);
ShapeHandle face_to_shape(FaceHandle&& face);

enum class SubShape : std::uint8_t { Solid, Shell, Face, Wire, Edge, Vertex };
ExplorerHandle explore_shapes(const ShapeHandle& shape, SubShape type);
// The current face, the explorer moved on; none when it is exhausted.
std::optional<FaceHandle> next_face(ExplorerHandle& explorer);

// The solid at `index` in exploration order; OperationFailed when there are `index` solids or fewer.
std::expected<ShapeHandle, BindingError> nth_solid(const ShapeHandle& shape, std::int32_t index);

double shape_area(const ShapeHandle& shape);

struct KernelBox {
  bool is_void = true;
  Point3 min;  // corners with the box's gap applied
  Point3 max;
};
// None when the kernel raised.
std::optional<KernelBox> kernel_bounding_box(const ShapeHandle& shape);

ShapeHandle make_box(Point3 p1, Point3 p2);
ShapeHandle make_cylinder(Point3 base, Point3 direction, double radius, double height);
ShapeHandle make_sphere(Point3 centre, double radius, double angle);
ShapeHandle make_cone(Point3 base, double height, double radius1, double radius2, double angle);
ShapeHandle make_torus(Point3 centre, Point3 axis, double radius1, double radius2, double angle1, double angle2,
                       double angle);
ShapeHandle translate_shape(const ShapeHandle& shape, Point3 vector);

}  // namespace vx::kernel::bridge
