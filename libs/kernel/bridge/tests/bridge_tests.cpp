/*
 * Runs the bridge against the real kernel, mostly on boxes whose area, corners and face count can
 * be worked out by hand. Shapes come from the primitive makers, pass through the utility under
 * test and are then measured with shape_area, kernel_bounding_box or a face walk, so a fault in a
 * measuring function shows up in several tests at once. Conditions that end the process are
 * checked in child processes, and so is a kernel fault that must not leave the triangulation lock
 * held. The progress and modelling tests fix the meaning of answers and arguments at the border to
 * the application.
 */
#include <gtest/gtest.h>

#include <BRep_Builder.hxx>
#include <OSD.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "kernel/bridge/modelling.hpp"
#include "kernel/bridge/progress.hpp"
#include "kernel/bridge/shape.hpp"
#include "kernel/bridge/slice.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/mesh/display_mesh.hpp"
#include "kernel/model/tests/faulting_surface.hpp"

namespace vx::kernel::bridge {
namespace {

// A full turn in radians, so that the round primitives below come out closed.
constexpr double tau = 2 * std::numbers::pi;

TEST(BindingError, EveryVariantDisplaysItsText) {
  // The texts are spelled out again here, so a change of wording has to be made in both places.
  const std::pair<BindingError, const char*> cases[] = {
      {BindingError::StlWriteFailed, "failed to write STL file"},
      {BindingError::StepReadFailed, "failed to read STEP file"},
      {BindingError::IgesReadFailed, "failed to read IGES file"},
      {BindingError::StepWriteNoShape, "at least one shape is required to write a STEP file"},
      {BindingError::StepTransferFailed, "failed to transfer shape to STEP writer"},
      {BindingError::StepWriteFailed, "failed to write STEP file"},
      {BindingError::IgesWriteFailed, "failed to write IGES file"},
      {BindingError::BrepReadFailed, "failed to read BREP file"},
      {BindingError::BrepWriteFailed, "failed to write BREP file"},
      {BindingError::TriangulationFailed, "failed to triangulate Shape"},
      {BindingError::UntriangulatedFace, "encountered a face with no triangulation"},
      {BindingError::WireNeedsTwoPoints, "at least 2 points are required for creating a wire"},
      {BindingError::OperationFailed, "the operation failed: invalid input for the OpenCASCADE kernel"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(binding_error_text(error), text);
}

// Six values give three pairs, and an empty list gives none. In {1, 2, 9} the 9 has no partner, so
// only (1, 2) is left.
TEST(HistoryPairs, TakesTwoValuesAtATime) {
  EXPECT_TRUE(history_pairs({}).empty());
  const std::vector<std::int32_t> even{0, 3, -1, 0, 2, 7};
  EXPECT_EQ(history_pairs(even), (std::vector<HistoryPair>{{0, 3}, {-1, 0}, {2, 7}}));
  const std::vector<std::int32_t> odd{1, 2, 9};
  EXPECT_EQ(history_pairs(odd), (std::vector<HistoryPair>{{1, 2}}));
}

TEST(WrapShapeWithHistory, OkAndFullShapeOnly) {
  const ShapeHandle box = make_box({0, 0, 0}, {1, 1, 1});
  // release() gives up the raw shape, which the wrapper then owns. Cloning first keeps `box` full,
  // so that the refused case below can clone it again.
  auto good = wrap_shape_with_history(clone_shape_handle(box).release(), true, {0, 1, 3, 0});
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE(good->shape.full());
  EXPECT_EQ(good->history, (std::vector<HistoryPair>{{0, 1}, {3, 0}}));
  // A full shape with ok false is released and fails.
  auto refused = wrap_shape_with_history(clone_shape_handle(box).release(), false, {0, 1});
  EXPECT_EQ(refused.error(), BindingError::OperationFailed);
  // The flag alone is not enough: a null shape fails even with ok true.
  auto empty = wrap_shape_with_history(nullptr, true, {});
  EXPECT_EQ(empty.error(), BindingError::OperationFailed);
}

// Walks the faces until the explorer runs dry; a shape without faces gives 0.
std::size_t count_faces(const ShapeHandle& shape) {
  ExplorerHandle e = explore_shapes(shape, SubShape::Face);
  std::size_t n = 0;
  while (next_face(e)) ++n;
  return n;
}

// The box measures 1 by 2 by 3 whichever corner comes first, so its area is 2 * (1*2 + 1*3 + 2*3)
// = 22. The corners include the box's gap and are therefore compared with a wider tolerance than
// the area.
TEST(ShapeUtilities, BoxCornersInAnyOrder) {
  for (const auto& [a, b] : {std::pair<Point3, Point3>{{1, 2, 3}, {0, 0, 0}}, {{0, 0, 0}, {1, 2, 3}}}) {
    const ShapeHandle box = make_box(a, b);
    const auto bb = kernel_bounding_box(box);
    ASSERT_TRUE(bb.has_value());
    EXPECT_FALSE(bb->is_void);
    EXPECT_NEAR(bb->min.x, 0, 1e-6);
    EXPECT_NEAR(bb->max.y, 2, 1e-6);
    EXPECT_NEAR(bb->max.z, 3, 1e-6);
    EXPECT_NEAR(shape_area(box), 2 * (2 + 3 + 6), 1e-9);
  }
}

TEST(ShapeUtilities, ExplorerCompoundAndSolids) {
  const ShapeHandle box = make_box({0, 0, 0}, {1, 1, 1});
  ExplorerHandle e = explore_shapes(box, SubShape::Face);
  double area = 0;
  int faces = 0;
  while (auto face = next_face(e)) {
    // The area is taken from a shape handle, so the face gives up its handle to become one; the
    // next turn of the loop brings a new face.
    area += shape_area(face_to_shape(std::move(*face)));
    ++faces;
  }
  EXPECT_EQ(faces, 6);
  EXPECT_NEAR(area, 6, 1e-9);
  EXPECT_FALSE(next_face(e).has_value());  // stays exhausted
  EXPECT_FALSE(next_face(e).has_value());

  CompoundHandle compound = new_compound();
  compound_add(compound, box);
  compound_add(compound, make_cylinder({5, 0, 0}, {0, 0, 1}, 1, 2));
  ShapeHandle joined = compound_to_shape(std::move(compound));
  // The conversion takes the kernel shape out of the compound handle, which must be left empty.
  EXPECT_FALSE(compound.full());
  // Six faces of the box, then the cylinder's side and its two end discs.
  EXPECT_EQ(count_faces(joined), 6u + 3u);

  EXPECT_TRUE(nth_solid(box, 0).has_value());
  EXPECT_EQ(nth_solid(box, 1).error(), BindingError::OperationFailed);
  EXPECT_TRUE(nth_solid(joined, 1).has_value());
  // Indices start at 0: the two solids of `joined` are 0 and 1, so 2 is the first one refused. A
  // negative index is refused in the same way.
  EXPECT_EQ(nth_solid(joined, 2).error(), BindingError::OperationFailed);
  EXPECT_EQ(nth_solid(joined, -1).error(), BindingError::OperationFailed);
}

TEST(ShapeUtilities, CopyAndCloneOutliveTheOriginal) {
  ShapeHandle box = make_box({0, 0, 0}, {2, 2, 2});
  ShapeHandle clone = clone_shape_handle(box);
  ShapeHandle copy = copy_shape(box);
  // Dropping the first handle shows that the clone and the copy each keep their shape alive. The
  // area is 6 * 2 * 2 = 24.
  box.reset();
  EXPECT_NEAR(shape_area(clone), 24, 1e-9);
  EXPECT_NEAR(shape_area(copy), 24, 1e-9);
}

TEST(ShapeUtilities, PrimitivesAndTranslation) {
  const ShapeHandle moved = translate_shape(make_sphere({0, 0, 0}, 1, tau), {0, 0, 10});
  const auto bb = kernel_bounding_box(moved);
  ASSERT_TRUE(bb.has_value());
  // The middle of the two z corners is compared because a gap of equal size on both sides cancels
  // out there.
  EXPECT_NEAR((bb->min.z + bb->max.z) / 2, 10, 1e-6);
  EXPECT_GT(count_faces(make_cone({0, 0, 0}, 2, 1, 0.5, tau)), 0u);
  EXPECT_GT(count_faces(make_torus({0, 0, 0}, {0, 0, 1}, 5, 1, -std::numbers::pi, std::numbers::pi, tau)), 0u);
  // A degenerate size gives a shape without faces instead of a kernel exception.
  EXPECT_EQ(count_faces(make_cylinder({0, 0, 0}, {0, 0, 1}, -1, 1)), 0u);
}

// Death tests match what the child writes to stderr, so the hook prints there. The length is
// passed along because a string_view need not end in a zero byte.
void print_hooked(std::string_view message) {
  std::fprintf(stderr, "hooked<%.*s>\n", static_cast<int>(message.size()), message.data());
}

TEST(BridgeDeathTest, EmptyHandlesIndicesAndTypesAreFatal) {
  // In this style the child starts the test binary anew instead of going on from a bare fork,
  // which would copy locks held by other threads but not the threads that release them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The wording tells reading from changing access and names the bound type, so this case and the
  // next one need different handles and calls.
  EXPECT_DEATH(
      {
        ShapeHandle none;
        (void)shape_area(none);
      },
      "read access through an empty handle of TopoDS_Shape");
  EXPECT_DEATH(
      {
        CompoundHandle none;
        compound_add(none, make_box({0, 0, 0}, {1, 1, 1}));
      },
      "mutable access through an empty handle of TopoDS_Compound");
  const std::vector<double> values{1, 2, 3};
  const F64Slice slice(values);
  // Three values have the indices 0 to 2, so 3 is the first one outside. The pattern is a regular
  // expression, hence the escaped brackets.
  EXPECT_DEATH((void)slice[3], "n < this->size\\(\\)");
  EXPECT_DEATH((void)as_face(make_box({0, 0, 0}, {1, 1, 1})), "not a face");
  // The hook is set inside the statement, so it is installed in the child only and the other tests
  // keep theirs.
  EXPECT_DEATH(
      {
        set_crash_hook(&print_hooked);
        fatal_error("boom");
      },
      "hooked<boom>");
  // An exception from the application's callback must not leave the adapter: the process ends,
  // with a message that names the operation.
  const ProgressFn throws = [](double) -> bool { throw std::runtime_error("x"); };
  EXPECT_DEATH((void)brep_write_progress(throws).cancel(0.0), "B-rep write");
}

// The two sides speak in opposite senses: the application returns true to go on, the kernel's
// cancel returns true to stop. A missing callback never cancels.
TEST(Progress, EntriesNegateTheApplicationAnswer) {
  std::vector<double> seen;
  const ProgressFn go_on = [&](double f) {
    seen.push_back(f);
    return true;
  };
  const ProgressFn stop = [](double) { return false; };
  EXPECT_FALSE(brep_write_progress(go_on).cancel(0.0));
  EXPECT_FALSE(brep_read_progress(go_on).cancel(0.5));
  EXPECT_TRUE(brep_read_progress(stop).cancel(0.5));
  EXPECT_EQ(seen, (std::vector<double>{0.0, 0.5}));
  const ProgressFn none;
  EXPECT_FALSE(brep_write_progress(none).cancel(1.0));

  // Starts at a value that is not reported below, so the later check proves that the callback ran
  // and got the stage.
  std::uint32_t stage_seen = 9;
  const StagedProgressFn staged = [&](std::uint32_t stage, double) {
    stage_seen = stage;
    return stage != 2;
  };
  EXPECT_FALSE(model_read_progress(staged).cancel(1, -1.0));
  EXPECT_EQ(stage_seen, 1u);
  EXPECT_TRUE(model_read_progress(staged).cancel(2, 0.3));
}

TEST(Modelling, TransformPlaceAndPressPullThroughTheBridge) {
  const ShapeHandle box = make_box({0, 0, 0}, {1, 1, 1});
  // Three rows of four numbers, the last of each row being the shift: this one moves the box by 5
  // along x.
  const std::vector<double> shift{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_TRUE(transform(box, shift).has_value());
  EXPECT_TRUE(place(box, shift).has_value());
  const std::vector<double> eleven(11, 0.0);
  EXPECT_EQ(transform(box, eleven).error(), BindingError::OperationFailed);
  // Doubles every axis. Placing accepts the pure shift above but must refuse a matrix that changes
  // size.
  const std::vector<double> scale{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  EXPECT_FALSE(place(box, scale).has_value());
  // A box has six faces, so this index names none of them.
  const std::vector<std::int32_t> bad_face{99};
  EXPECT_EQ(press_pull(box, bad_face, 1.0).error(), BindingError::OperationFailed);
}

TEST(KernelThread, SetUpOnAWorker) {
  // The order matters: signals once for the process, then the thread's own set-up before its first
  // kernel call.
  init_kernel_signals();
  std::thread worker([] {
    init_kernel_thread();
    EXPECT_NEAR(shape_area(make_box({0, 0, 0}, {1, 1, 1})), 6, 1e-9);
  });
  worker.join();
}

// The box reads the faces' triangulations under the shared triangulation lock. A kernel fault while it
// measures (a face on the surface above, beside a box) jumps back to its guard past every frame in
// between: the box fails, and the lock must be free afterwards, or every later mesher waits for good.
// In a child process with the kernel's signal handlers, as the program installs them.
TEST(ShapeUtilitiesDeathTest, AKernelFaultInTheBoundingBoxLeavesTheTriangulationLockFree) {
  // The exit code collects bits: 1 when the faulting compound still gave a box, 2 when the lock is
  // held, 4 when the later box is missing, void or has the wrong corner. A held lock exits at
  // once, because measuring again could wait for good.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        OSD::SetSignal(OSD_SignalMode_Set, false);
        BRep_Builder builder;
        TopoDS_Face faulting;
        builder.MakeFace(faulting, new model::FaultingSurface(), 1e-7);
        TopoDS_Compound both;
        builder.MakeCompound(both);
        builder.Add(both, model::shape_of(make_box({0, 0, 0}, {1, 1, 1}).read()));
        builder.Add(both, faulting);
        int code = kernel_bounding_box(ShapeHandle(model::make_shape(both))) ? 1 : 0;
        if (!model::triangulation_mutex().try_lock()) std::_Exit(code | 2);
        model::triangulation_mutex().unlock();
        const auto box = kernel_bounding_box(make_box({0, 0, 0}, {2, 1, 1}));
        if (!box || box->is_void || std::abs(box->max.x - 2.0) > 1e-6) code |= 4;
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx::kernel::bridge
