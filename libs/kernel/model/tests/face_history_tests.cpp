#include "kernel/model/base/face_history.hpp"

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

TEST(FaceHistory, ResetAndSet) {
  FaceHistory history(10, 7);
  reset_face_history(history, 3);
  EXPECT_EQ(history, (FaceHistory{-1, 0, -1, 0, -1, 0}));
  set_face_origin(history, 0, 5, 5);
  set_face_origin(history, -4, 5, 5);
  set_face_origin(history, 4, 5, 5);  // beyond the reset count: ignored rather than written out of range
  EXPECT_EQ(history, (FaceHistory{-1, 0, -1, 0, -1, 0}));
  set_face_origin(history, 2, 3, 1);
  EXPECT_EQ(history, (FaceHistory{-1, 0, 3, 1, -1, 0}));
  reset_face_history(history, 0);
  EXPECT_TRUE(history.empty());
  reset_face_history(history, -2);
  EXPECT_TRUE(history.empty());
}

}  // namespace
}  // namespace vx::kernel::model
