#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/model/base/face_cache_kernel.hpp"

namespace vx::kernel::model {
namespace {

TopoDS_Shape first_face(const TopoDS_Shape& shape) { return TopExp_Explorer(shape, TopAbs_FACE).Current(); }

class FaceCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard lock(face_cache().mutex);
    face_cache().entries.clear();
    face_cache().size_after_prune = 0;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(FaceCacheTest, PlacementsShareAKeyAndTheOldestOfFiveIsDropped) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  const TopoDS_Shape face = first_face(box);
  std::lock_guard lock(face_cache().mutex);
  FaceCacheEntry& entry = cached_face_entry(face);
  entry.volume_valid = true;
  EXPECT_EQ(&cached_face_entry(face), find_cached_face(face));
  EXPECT_TRUE(find_cached_face(face)->volume_valid);
  EXPECT_EQ(find_cached_face(face.Reversed()), nullptr);

  cached_face_entry(face.Reversed());
  std::vector<TopoDS_Shape> moved;
  for (int i = 1; i <= 3; ++i) {
    gp_Trsf t;
    t.SetTranslation(gp_Vec(i, 0, 0));
    moved.push_back(face.Moved(TopLoc_Location(t)));
    cached_face_entry(moved.back());
  }
  EXPECT_EQ(face_cache().entries.size(), 1u);
  EXPECT_EQ(face_cache().entries.begin()->second.size(), 4u);
  EXPECT_EQ(find_cached_face(face), nullptr);  // the first placement stored went out
  EXPECT_NE(find_cached_face(face.Reversed()), nullptr);
  EXPECT_NE(find_cached_face(moved[2]), nullptr);
}

TEST_F(FaceCacheTest, PruneDropsFacesNoLiveShapeUses) {
  const TopoDS_Shape kept = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  {
    const TopoDS_Shape gone = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    std::lock_guard lock(face_cache().mutex);
    cached_face_entry(first_face(kept));
    cached_face_entry(first_face(gone));
  }
  std::lock_guard lock(face_cache().mutex);
  EXPECT_EQ(face_cache().entries.size(), 2u);
  prune_face_cache();
  EXPECT_EQ(face_cache().entries.size(), 1u);
  EXPECT_NE(find_cached_face(first_face(kept)), nullptr);
}

// Reads prune only a grown cache: from the start size on, once it has doubled since the last pass.
TEST_F(FaceCacheTest, ReadsPruneOnlyOnceTheCacheHasGrown) {
  const TopoDS_Shape kept = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const auto add_gone_faces = [](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) cached_face_entry(first_face(BRepPrimAPI_MakeBox(1, 1, 1).Shape()));
  };
  std::lock_guard lock(face_cache().mutex);
  auto& cache = face_cache();
  cached_face_entry(first_face(kept));
  add_gone_faces(kFaceCachePruneStart - 2);
  prune_grown_face_cache();
  EXPECT_EQ(cache.entries.size(), kFaceCachePruneStart - 1);  // below the start size: kept
  add_gone_faces(1);
  prune_grown_face_cache();
  EXPECT_EQ(cache.entries.size(), 1u);  // the faces no shape uses went
  EXPECT_EQ(cache.size_after_prune, 1u);
  add_gone_faces(kFaceCachePruneStart - 2);
  prune_grown_face_cache();
  EXPECT_EQ(cache.entries.size(), kFaceCachePruneStart - 1);
  add_gone_faces(1);
  prune_grown_face_cache();
  EXPECT_EQ(cache.entries.size(), 1u);
  EXPECT_NE(find_cached_face(first_face(kept)), nullptr);
}

TEST_F(FaceCacheTest, ANewKeyPastTheLimitClearsTheMap) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(ex.Current());
  std::lock_guard lock(face_cache().mutex);
  auto& map = face_cache().entries;
  cached_face_entry(faces[0]);
  // Fill up with distinct dummy keys; they are never dereferenced.
  static char dummies[kFaceCacheKeyLimit];
  for (std::size_t i = 0; map.size() <= kFaceCacheKeyLimit; ++i) {
    map[reinterpret_cast<const TopoDS_TShape*>(&dummies[i])];
  }
  ASSERT_EQ(map.size(), kFaceCacheKeyLimit + 1);
  cached_face_entry(faces[0]);  // existing key: no clearing
  EXPECT_EQ(map.size(), kFaceCacheKeyLimit + 1);
  cached_face_entry(faces[1]);  // new key past the limit
  EXPECT_EQ(map.size(), 1u);
  EXPECT_NE(find_cached_face(faces[1]), nullptr);
}

// The in-place comparison answers as comparing a freshly built source would, including for a stored
// source that is a prefix of the face's or runs past it.
TEST_F(FaceCacheTest, BoxSourceComparedInPlaceAgreesWithABuiltOne) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) faces.push_back(TopoDS::Face(ex.Current()));
  ASSERT_EQ(faces.size(), 6u);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const FaceBoxSource own = face_box_source(faces[i]);
    EXPECT_TRUE(face_box_source_is(faces[i], own)) << i;
    const FaceBoxSource other = face_box_source(faces[(i + 1) % faces.size()]);
    EXPECT_EQ(face_box_source_is(faces[i], other), own == other) << i;

    FaceBoxSource shorter = own;
    shorter.values.pop_back();
    EXPECT_FALSE(face_box_source_is(faces[i], shorter)) << i;
    FaceBoxSource longer = own;
    longer.locations.push_back(TopLoc_Location());
    EXPECT_FALSE(face_box_source_is(faces[i], longer)) << i;
    FaceBoxSource moved_range = own;
    moved_range.values.back() += 1e-9;
    EXPECT_FALSE(face_box_source_is(faces[i], moved_range)) << i;
  }
}

// The face a child process hands the cache; its own exit check reads how many still hold it.
const TopoDS_Shape* exit_probe = nullptr;

// A fresh child (re-executed for this case alone) registers its check before the cache's first use, so
// the check runs after the cache has had its turn at exit: the probe must be the face's only holder then.
TEST(FaceCacheAtExit, TheCacheLetsGoOfItsFacesWhenTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(exit_probe->TShape()->GetRefCount() == 1 ? 0 : 1); });
        exit_probe = new TopoDS_Shape(first_face(BRepPrimAPI_MakeBox(1, 2, 3).Shape()));
        {
          std::lock_guard lock(face_cache().mutex);
          cached_face_entry(*exit_probe);
          if (exit_probe->TShape()->GetRefCount() != 2) std::_Exit(3);
        }
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx::kernel::model
