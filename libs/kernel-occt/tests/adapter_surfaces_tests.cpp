#include <gtest/gtest.h>

#include <numbers>

#include "kernel-occt/adapter_surfaces.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel_occt {
namespace {

namespace bridge = kernel::bridge;
namespace k = surface_edit_kind;

TEST(SurfaceEditCall, CodesIndicesAndNumbers) {
  struct Case {
    const char* name;
    SurfaceEdit request;
    SurfaceEditCall call;
  };
  const kernel_traits::Placement plane{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
  const Case cases[] = {
      {"ruled", k::Ruled{{4}, 2.5, 180, false}, {1, {4}, {2.5, std::numbers::pi, 0.0}}},
      {"offset", k::Offset{{}, 1.5}, {2, {}, {1.5}}},
      {"extract", k::Extract{{0, 2}}, {13, {0, 2}, {}}},
      {"trim", k::TrimByPlane{plane, k::KeepSide::OppositeSide}, {3, {}, {1, 2, 3, 0, 0, 1, 2}}},
      {"split", k::SplitByPlane{{1}, plane}, {11, {1}, {1, 2, 3, 0, 0, 1}}},
      {"stitch", k::Stitch{{}, 0.01}, {6, {}, {0.01}}},
      {"closed shells as solids", k::ClosedShells{true}, {9, {}, {}}},
      {"open shells", k::ClosedShells{false}, {10, {}, {}}},
      {"remove", k::Remove{{3}}, {12, {3}, {}}},
      {"reverse", k::ReverseNormal{{1}}, {8, {1}, {}}},
      {"large index reads negative", k::Unstitch{{0x80000000u}}, {7, {-2147483647 - 1}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(surface_edit_call(c.request), c.call);
  }
}

TEST(SurfaceEditOrigin, KindsByCode) {
  EXPECT_EQ(surface_edit_origin(2, {2, 5}), (FaceOrigin{FaceOriginTag::FromOffset, 5}));
  EXPECT_EQ(surface_edit_origin(1, {2, 5}), (FaceOrigin{FaceOriginTag::FromEdge, 5}));
  EXPECT_EQ(surface_edit_origin(13, {2, 1}), (FaceOrigin{FaceOriginTag::FromOffset, 1}));
  EXPECT_EQ(surface_edit_origin(0, {2, 1}), (FaceOrigin{FaceOriginTag::FromProfile, 1}));
  EXPECT_EQ(surface_edit_origin(6, {0, 3}), (FaceOrigin{FaceOriginTag::FromBody, 3}));
  EXPECT_EQ(surface_edit_origin(6, {1, 3}), FaceOrigin{});
  EXPECT_EQ(surface_edit_origin(6, {0, -1}), FaceOrigin{});
}

TEST(SurfaceEdit, PieceEditsOnABox) {
  const i18n::LanguageScope english(true);
  const ShapeHandle box = bridge::make_box({0, 0, 0}, {1, 2, 3});
  auto removed = surface_edit(box, k::Remove{{0}});
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->result.origins.size(), 5u);
  for (const FaceOrigin& o : removed->result.origins) EXPECT_EQ(o.tag, FaceOriginTag::FromBody);
  EXPECT_FALSE(removed->flag);

  // The open shell stitched back is still open; its closed shells give an empty compound.
  auto open = surface_edit(removed->result.shape, k::ClosedShells{true});
  EXPECT_EQ(open.error(), BuildError::empty_solid());

  auto solids = surface_edit(box, k::ClosedShells{true});
  ASSERT_TRUE(solids.has_value());
  EXPECT_TRUE(solids->flag);
  auto stitched = surface_edit(box, k::Stitch{{}, 1e-4});
  ASSERT_TRUE(stitched.has_value());
  EXPECT_TRUE(stitched->flag);
  EXPECT_EQ(stitched->result.origins.size(), 6u);

  EXPECT_EQ(surface_edit(box, k::Remove{{}}).error(), BuildError::failed("surface removal failed"));
  EXPECT_EQ(surface_edit(make_compound({}), k::Remove{{0}}).error(), BuildError::empty_solid());
  const i18n::LanguageScope french(false);
  EXPECT_EQ(surface_edit(box, k::Remove{{}}).error(), BuildError::failed("retrait de surface impossible"));
}

}  // namespace
}  // namespace vx::kernel_occt
