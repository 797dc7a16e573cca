#include "kernel/model/solid/shell.hpp"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

#include <map>

#include "kernel/model/base/model_shape_impl.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

TEST(Shell, OpenBoxWallsAndOrigins) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  // Face 5 (0-based) of a kernel box is its top (z = 10).
  struct Case {
    std::vector<std::int32_t> faces;
    bool done;
    double volume;
    int result_faces;
  };
  const Case cases[] = {
      {{5}, true, 1000 - 8 * 8 * 9, 11},
      {{4, 5}, true, 1000 - 8 * 8 * 10, 10},
      {{6}, false, 0, 0},
      {{-1}, false, 0, 0},
  };
  for (const Case& c : cases) {
    FaceHistory history;
    bool done = !c.done;
    const Shape out = make_shell(make_shape(cube), c.faces, 1, history, done);
    ASSERT_EQ(done, c.done);
    EXPECT_EQ(static_cast<bool>(out), c.done);
    if (!c.done) continue;
    EXPECT_NEAR(testing::volume_of(shape_of(out)), c.volume, 1e-6);
    ASSERT_EQ(history.size(), static_cast<std::size_t>(2 * c.result_faces));
    std::map<std::int32_t, int> kinds;
    for (std::size_t i = 0; i < history.size(); i += 2) {
      ++kinds[history[i]];
      EXPECT_GE(history[i + 1], 0);
      EXPECT_LT(history[i + 1], 6);
    }
    EXPECT_EQ(kinds[0] + kinds[2], c.result_faces);
  }
}

TEST(Shell, EmptyOpeningListAndNullShape) {
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  FaceHistory history;
  bool done = false;
  const Shape out = make_shell(make_shape(cube), {}, 1, history, done);
  EXPECT_EQ(done, static_cast<bool>(out));  // whatever the kernel makes of it, reported consistently
  EXPECT_FALSE(make_shell(nullptr, {}, 1, history, done));
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace vx::kernel::model
