/*
 * Exercises the adapter from history tags and error texts through shape building to the kernel
 * lock. The shape tests build through an adapter call, check that a result came back and then
 * compare its bounding box, volume of history or error with known values. Errors are compared as
 * whole values, so a test that expects a given message text first fixes the language with a scope
 * object. The lock tests run last and use real threads, because the lock treats its own holder
 * differently from other threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/kernel_lock.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;
using T = FaceOriginTag;

// Each row gives a rule, a history pair of kind and index, and the tag expected. For a solid
// sweep, kind 3 means a cap: index 0 is the start cap, while 1 and 7 both give the end cap. A
// negative kind or index has no source.
TEST(FaceOrigins, RuleTable) {
  struct Case {
    OriginRule rule;
    bridge::HistoryPair pair;
    FaceOriginTag tag;
  };
  const Case cases[] = {
      {OriginRule::SolidSweep, {3, 0}, T::StartCap},   {OriginRule::SolidSweep, {3, 1}, T::EndCap},
      {OriginRule::SolidSweep, {3, 7}, T::EndCap},     {OriginRule::SolidSweep, {2, 4}, T::FromProfile},
      {OriginRule::SolidSweep, {0, 4}, T::NoSource},   {OriginRule::SolidSweep, {-1, 0}, T::NoSource},
      {OriginRule::Boolean, {0, 2}, T::FromBody},      {OriginRule::Boolean, {1, 2}, T::FromTool},
      {OriginRule::Boolean, {3, 0}, T::NoSource},      {OriginRule::Boolean, {0, -2}, T::NoSource},
      {OriginRule::Body, {0, 1}, T::FromBody},         {OriginRule::Body, {1, 1}, T::NoSource},
      {OriginRule::BodyAndProfile, {2, 1}, T::FromProfile}, {OriginRule::BodyAndProfile, {0, 1}, T::FromBody},
      {OriginRule::Blend, {2, 3}, T::FromEdge},        {OriginRule::Blend, {0, 3}, T::FromBody},
      {OriginRule::Shell, {2, 3}, T::FromOffset},      {OriginRule::Shell, {1, 3}, T::NoSource},
      {OriginRule::ProfileOnly, {2, 9}, T::FromProfile}, {OriginRule::ProfileOnly, {0, 9}, T::NoSource},
  };
  for (const Case& c : cases) {
    const FaceOrigin origin = map_origin(c.rule, c.pair);
    EXPECT_EQ(origin.tag, c.tag) << static_cast<int>(c.rule) << " (" << c.pair.kind << ", " << c.pair.index << ")";
    // The index is compared only where a source exists; for NoSource the table makes no promise
    // about it.
    if (c.tag != T::NoSource) {
      EXPECT_EQ(origin.index, static_cast<std::uint64_t>(c.pair.index));
    }
  }
  // The pair without a source still yields an entry, so origins stay aligned in number with the
  // history: two in, two out.
  const std::vector<bridge::HistoryPair> history{{0, 1}, {-1, 0}};
  EXPECT_EQ(map_origins(OriginRule::Boolean, history).size(), 2u);
}

TEST(Messages, LanguageIsPickedWhenTheErrorIsMade) {
  BuildError made_in_english;
  {
    i18n::LanguageScope english(true);
    made_in_english = failed(msg::transform_failed);
  }
  // From here on French is active. The stored error keeps its English text, while the prefix added
  // by build_error_text is chosen at the time of that call, which is why the two languages mix
  // below.
  i18n::LanguageScope french(false);
  EXPECT_EQ(made_in_english.text, "transform failed");
  EXPECT_EQ(failed(msg::transform_failed).text, "transformation impossible");
  EXPECT_EQ(kernel::traits::build_error_text(made_in_english), "la construction a echoue : transform failed");
  EXPECT_EQ(kernel_error(msg::mass_failed), BuildError::kernel("proprietes de masse incalculables"));
}

// Three rows of four numbers, the fourth of each row being the translation along x, y or z.
const std::vector<double> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// A gtest ASSERT cannot be used in a function that returns a value, so a missing box is recorded
// as a failure and a default box lets the caller carry on.
bridge::KernelBox box_of(const ShapeHandle& shape) {
  auto box = bridge::kernel_bounding_box(shape);
  EXPECT_TRUE(box.has_value());
  return box.value_or(bridge::KernelBox{});
}

void expect_span(const ShapeHandle& shape, Point3 lo, Point3 hi) {
  const bridge::KernelBox box = box_of(shape);
  const double tol = 1e-6;
  EXPECT_NEAR(box.min.x, lo.x, tol);
  EXPECT_NEAR(box.min.y, lo.y, tol);
  EXPECT_NEAR(box.min.z, lo.z, tol);
  EXPECT_NEAR(box.max.x, hi.x, tol);
  EXPECT_NEAR(box.max.y, hi.y, tol);
  EXPECT_NEAR(box.max.z, hi.z, tol);
}

TEST(MakePrimitive, CentredOnTheOriginThenMoved) {
  struct Case {
    Primitive primitive;
    Point3 offset, lo, hi;
  };
  // The bounds are half the size either side of the origin, plus the offset: the box is 2 wide, so
  // x runs from -1 to 1, and moving it by 1 gives 0 to 2.
  const Case cases[] = {
      {primitive::Box{2, 4, 6}, {1, 0, 0}, {0, -2, -3}, {2, 2, 3}},
      {primitive::Cylinder{1, 10}, {0, 0, 0}, {-1, -1, -5}, {1, 1, 5}},
      {primitive::Sphere{2}, {0, 0, 1}, {-2, -2, -1}, {2, 2, 3}},
      {primitive::Cone{2, 1, 4}, {0, 0, 0}, {-2, -2, -2}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    auto shape = make_primitive(c.primitive, c.offset);
    ASSERT_TRUE(shape.has_value()) << c.primitive.index();
    expect_span(*shape, c.lo, c.hi);
  }
  // The kernel's box of a torus whose minor angles run from -pi to pi is flat; its area is not.
  auto torus = make_primitive(primitive::Torus{5, 1}, {0, 0, 0});
  ASSERT_TRUE(torus.has_value());
  // The area of a torus is 4 * pi^2 * R * r, here with R = 5 and r = 1.
  EXPECT_NEAR(bridge::shape_area(*torus), 4 * std::numbers::pi * std::numbers::pi * 5, 1e-6);
  // The measured box falls back to the triangles: a torus of radii 5 and 1 spans 6 across and 1 up.
  const BoundingBox torus_box = bounding_box(*torus);
  // The outer reach is 5 + 1 = 6. Triangles only approximate the curved surface, hence the looser
  // tolerance of 1e-3.
  EXPECT_NEAR(torus_box.min.x, -6, 1e-3);
  EXPECT_NEAR(torus_box.max.y, 6, 1e-3);
  EXPECT_NEAR(torus_box.min.z, -1, 1e-3);
  EXPECT_NEAR(torus_box.max.z, 1, 1e-3);
  EXPECT_EQ(make_primitive(primitive::Sphere{-1}, {0, 0, 0}).error(), BuildError::empty_solid());
}

TEST(TransformAndPlace, ThroughTheAdapter) {
  i18n::LanguageScope english(true);
  const ShapeHandle box = bridge::make_box({0, 0, 0}, {1, 1, 1});
  const std::vector<double> scale{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  // A scaling matrix is no placement: it falls back to the transform.
  auto placed = place_shape(box, scale);
  ASSERT_TRUE(placed.has_value());
  expect_span(*placed, {0, 0, 0}, {2, 2, 2});
  const std::vector<double> shift{1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0};
  auto moved = place_shape(box, shift);
  ASSERT_TRUE(moved.has_value());
  expect_span(*moved, {3, 0, 0}, {4, 1, 1});
  auto copied = transform_shape(box, shift);
  ASSERT_TRUE(copied.has_value());
  expect_span(*copied, {3, 0, 0}, {4, 1, 1});

  // The zero third row squashes z, so the matrix has no inverse. Both calls must refuse it with
  // the same error.
  const std::vector<double> flat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(transform_shape(box, flat).error(), BuildError::failed("transform failed"));
  EXPECT_EQ(place_shape(box, flat).error(), BuildError::failed("transform failed"));
  // With the identity matrix, only the emptiness of the shape can cause the refusal.
  const ShapeHandle nothing = make_compound({});
  EXPECT_EQ(transform_shape(nothing, kIdentity).error(), BuildError::empty_solid());
  EXPECT_EQ(place_shape(nothing, kIdentity).error(), BuildError::empty_solid());
}

TEST(MakeCompound, JoinsShapesInOrder) {
  std::vector<ShapeHandle> shapes;
  shapes.push_back(bridge::make_box({0, 0, 0}, {1, 1, 1}));
  shapes.push_back(bridge::make_box({5, 5, 5}, {6, 6, 6}));
  const ShapeHandle joined = make_compound(shapes);
  // The span reaches from the first box's low corner to the second's high one, so losing either
  // box would show.
  expect_span(joined, {0, 0, 0}, {6, 6, 6});
  EXPECT_TRUE(bridge::nth_solid(joined, 1).has_value());
  EXPECT_TRUE(is_empty_shape(make_compound({})));
  EXPECT_FALSE(is_empty_shape(joined));
}

TEST(PressPullOp, RefusalsAndResult) {
  i18n::LanguageScope english(true);
  const ShapeHandle box = bridge::make_box({0, 0, 0}, {10, 10, 10});
  // Both the body and the face list are empty here, and the error expected is the body's: that
  // check has to come first.
  EXPECT_EQ(press_pull(make_compound({}), {}, 1).error(), BuildError::empty_solid());
  EXPECT_EQ(press_pull(box, {}, 1).error(), BuildError::failed("no face"));
  // A box has six faces, so 42 names none of them.
  const std::vector<std::int32_t> bad{42};
  EXPECT_EQ(press_pull(box, bad, 1).error(), BuildError::failed("press pull failed (planar faces only)"));
  const std::vector<std::int32_t> first{0};
  auto pulled = press_pull(box, first, 2);
  ASSERT_TRUE(pulled.has_value());
  // The body's six faces keep their identity; the prism's four side faces have no source.
  ASSERT_EQ(pulled->origins.size(), 10u);
  int from_body = 0;
  // The comparison adds 1 or 0, which counts the faces tagged as coming from the body.
  for (const FaceOrigin& o : pulled->origins) from_body += o.tag == T::FromBody;
  EXPECT_EQ(from_body, 6);
}

// The second taker must be another thread: the holder may take the lock again, so a lock left held
// by the exception would go unnoticed on this one. If it did stay held, join would hang rather
// than fail an expectation.
TEST(KernelLock, AFailedHolderDoesNotBlockLaterTakers) {
  EXPECT_THROW(with_kernel_lock([]() -> int { throw std::runtime_error("kernel blew up"); }), std::runtime_error);
  std::atomic<bool> taken{false};
  std::thread other([&] { with_kernel_lock([&] { taken = true; }); });
  other.join();
  EXPECT_TRUE(taken);
}

// The inner call runs on the thread that already holds the lock. Without re-entry it would wait
// for itself for ever.
TEST(KernelLock, ACallbackRunningUnderTheLockMayTakeItAgain) {
  int inner = 0;
  const auto report_progress = [&] { with_kernel_lock([&] { ++inner; }); };
  with_kernel_lock([&] { report_progress(); });
  EXPECT_EQ(inner, 1);
}

TEST(KernelLock, SerialisesHolders) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 50; ++k) {
        with_kernel_lock([&] {
          // Records the highest number of holders seen at once; two threads inside together would
          // raise it to 2.
          most = std::max(most.load(), ++inside);
          // Staying inside for a moment gives the other threads time to overlap if the lock let
          // them.
          std::this_thread::sleep_for(std::chrono::microseconds(10));
          --inside;
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
}  // namespace vx::kernel::adapter
