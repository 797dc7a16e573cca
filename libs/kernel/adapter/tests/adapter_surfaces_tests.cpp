/*
 * Checks the making and editing of surfaces at two levels: the encoding of a request into a
 * numeric code with flat lists, and the shapes that come back from the kernel. surface_call and
 * surface_edit_call are compared number by number without building a shape, while
 * surface_from_curves, form_to_solid and surface_edit run to the end and are judged by their face
 * origins, their flag and their error texts. A few calls go straight to bound_ops, where a failure
 * is a BindingError without a worded text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "kernel/adapter/adapter_surfaces.hpp"
#include "kernel/adapter/bound_ops_surfaces.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;
namespace k = surface_edit_kind;
namespace sk = surface_kind;
namespace pc = kernel::traits::profile;

using kernel::traits::Placement;
using kernel::traits::PatchGrid;

// A plane through (0, 0, 5) whose sketch axes are x and z (normal -y).
const Placement kSide{{0, 0, 5}, {1, 0, 0}, {0, 0, 1}};

// An open path of three sides, (0, 0) to (4, 0) to (4, 2) to (0, 2). It has three curves, so an
// extrusion should give three walls with origins 0 to 2.
sk::Path2d three_lines() {
  return {{pc::Line{{0, 0}, {4, 0}}, pc::Line{{4, 0}, {4, 2}}, pc::Line{{4, 2}, {0, 2}}}, Placement{}};
}

// The six faces of the cube [0, 2]^3 as 2 x 2 grids.
std::vector<PatchGrid> cube_grids() {
  using P = Point3;
  // The four corners are listed row by row, a and b then c and d. Neighbouring grids repeat the
  // same corner coordinates, which lets them meet along the cube's edges.
  const auto grid = [](P a, P b, P c, P d) { return PatchGrid{{a, b, c, d}, 2, 2}; };
  return {grid({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}), grid({0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 2}),
          grid({0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}), grid({0, 2, 0}, {2, 2, 0}, {0, 2, 2}, {2, 2, 2}),
          grid({0, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 2, 2}), grid({2, 0, 0}, {2, 2, 0}, {2, 0, 2}, {2, 2, 2})};
}

TEST(SurfaceCall, KindsStreamsAndNumbers) {
  const auto extrude = surface_call(sk::Extrude{{{pc::Line{{0, 0}, {1, 0}}}, kSide}, 2, -3});
  ASSERT_TRUE(extrude.has_value());
  EXPECT_EQ(extrude->kind, 0);
  // The stream is one curve, record type 0 for a line, then its ends in space. On kSide (u, v)
  // becomes (u, 0, 5 + v), so (1, 0) lands on (1, 0, 5).
  EXPECT_EQ(extrude->first, (CurveStream{1, 0, 0, 0, 5, 1, 0, 5}));
  EXPECT_TRUE(extrude->second.empty());
  // The plane's normal, then the two extents as given: the second may be negative.
  EXPECT_EQ(extrude->numbers, (std::vector<double>{0, -1, 0, 2, -3}));

  const auto revolve = surface_call(sk::Revolve{{{pc::Line{{1, 0}, {1, 1}}}, kSide}, {0, 1}, {0, 1}, 1.5});
  ASSERT_TRUE(revolve.has_value());
  EXPECT_EQ(revolve->kind, 1);
  // The axis point (0, 1) becomes (0, 0, 6), its direction (0, 1) turns into (0, 0, 1) without the
  // plane's offset, and the angle passes unchanged.
  EXPECT_EQ(revolve->numbers, (std::vector<double>{0, 0, 6, 0, 0, 1, 1.5}));

  const auto sweep3d = surface_call(sk::SweepAlongPath3d{
      three_lines(), {kernel::traits::space::Line{{0, 0, 0}, {0, 0, 5}}}, SweepOrientation::Parallel});
  ASSERT_TRUE(sweep3d.has_value());
  EXPECT_EQ(sweep3d->kind, 2);
  // The profile goes in the first stream and the path in the second. The one number is the
  // orientation: 1 for Parallel, 0 for the default used by the 2D sweep below.
  EXPECT_EQ(sweep3d->second, (CurveStream{1, 0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(sweep3d->numbers, (std::vector<double>{1}));
  const auto sweep2d = surface_call(sk::SweepAlongPath2d{three_lines(), {{pc::Line{{0, 0}, {0, 3}}}, kSide}, {}});
  ASSERT_TRUE(sweep2d.has_value());
  EXPECT_EQ(sweep2d->numbers, (std::vector<double>{0}));

  const sk::Path2d one{{pc::Line{{0, 0}, {1, 0}}}, Placement{}};
  const auto loft = surface_call(sk::Loft{{one, one}, true, false});
  ASSERT_TRUE(loft.has_value());
  EXPECT_EQ(loft->kind, 3);
  // The section count 2 comes first, then each section as a path stream of its own with its own
  // curve count.
  EXPECT_EQ(loft->first, (CurveStream{2, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(loft->numbers, (std::vector<double>{1, 0}));

  const i18n::LanguageScope english(true);
  EXPECT_EQ(surface_call(sk::Loft{{one}, false, false}).error(),
            BuildError::failed("a loft needs at least two sections"));
  EXPECT_EQ(surface_call(sk::Extrude{{{}, Placement{}}, 0, 1}).error(), BuildError::failed("empty path"));
  const auto patch = surface_call(sk::Patch{{{kernel::traits::ProfileRegion{{pc::Circle{{0, 0}, 1}}, {}}}, {}}});
  ASSERT_TRUE(patch.has_value());
  EXPECT_EQ(patch->kind, 4);
  EXPECT_TRUE(patch->numbers.empty());
}

TEST(SurfaceFromCurves, BuildsAndNamesTheFailure) {
  const i18n::LanguageScope english(true);
  auto walls = surface_from_curves(sk::Extrude{three_lines(), 0, 10});
  ASSERT_TRUE(walls.has_value());
  ASSERT_EQ(walls->origins.size(), 3u);
  std::vector<std::uint64_t> curves;
  for (const FaceOrigin& o : walls->origins) {
    EXPECT_EQ(o.tag, FaceOriginTag::FromProfile);
    curves.push_back(o.index);
  }
  // Sorted because the order of the faces is not part of what is tested, just that each curve made
  // one wall.
  std::sort(curves.begin(), curves.end());
  EXPECT_EQ(curves, (std::vector<std::uint64_t>{0, 1, 2}));

  auto disc = surface_from_curves(sk::Patch{{{kernel::traits::ProfileRegion{{pc::Circle{{0, 0}, 1}}, {}}}, {}}});
  ASSERT_TRUE(disc.has_value());
  EXPECT_EQ(disc->origins, (std::vector<FaceOrigin>{{FaceOriginTag::FromProfile, 0}}));

  // Equal extents, 2 to 2, leave an extrusion without height, and a zero axis direction leaves a
  // revolution without an axis. Each is named after its own operation.
  EXPECT_EQ(surface_from_curves(sk::Extrude{three_lines(), 2, 2}).error(), BuildError::failed("surface extrude failed"));
  EXPECT_EQ(surface_from_curves(sk::Revolve{three_lines(), {0, 0}, {0, 0}, 1}).error(),
            BuildError::failed("surface revolve failed"));
  // The English scope is still alive; the inner one takes over from here to the end of the test.
  const i18n::LanguageScope french(false);
  EXPECT_EQ(surface_from_curves(sk::Extrude{three_lines(), 2, 2}).error(),
            BuildError::failed("extrusion surfacique impossible"));
}

TEST(FormToSolid, CubeAndRefusedGrids) {
  const i18n::LanguageScope english(true);
  auto cube = form_to_solid(cube_grids(), 1e-4);
  ASSERT_TRUE(cube.has_value());
  // The flag tells a closed result from an open one: six grids close into a cube, the single one
  // below stays a sheet.
  EXPECT_TRUE(cube->flag);
  ASSERT_EQ(cube->result.origins.size(), 6u);
  std::vector<std::uint64_t> grids;
  for (const FaceOrigin& o : cube->result.origins) {
    EXPECT_EQ(o.tag, FaceOriginTag::FromProfile);
    grids.push_back(o.index);
  }
  std::sort(grids.begin(), grids.end());
  EXPECT_EQ(grids, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));

  std::vector<PatchGrid> one = {cube_grids().front()};
  auto sheet = form_to_solid(one, 1e-4);
  ASSERT_TRUE(sheet.has_value());
  EXPECT_FALSE(sheet->flag);

  // A 3 x 4 grid needs 12 points and has 11, so the count check refuses it.
  const PatchGrid short_grid{std::vector<Point3>(11), 3, 4};
  EXPECT_EQ(form_to_solid(std::vector<PatchGrid>{short_grid}, 1e-4).error(), BuildError::failed("incomplete patch"));
  EXPECT_EQ(form_to_solid({}, 1e-4).error(), BuildError::failed("empty form"));
  // The count is right here, 1 x 2 = 2 points, but a single row spans no surface, so the failure
  // is the general one of the conversion.
  const PatchGrid line{{{0, 0, 0}, {1, 0, 0}}, 1, 2};
  EXPECT_EQ(form_to_solid(std::vector<PatchGrid>{line}, 1e-4).error(), BuildError::failed("form conversion failed"));
  const i18n::LanguageScope french(false);
  EXPECT_EQ(form_to_solid({}, 1e-4).error(), BuildError::failed("forme vide"));
}

TEST(BoundSurfaceRows, AnswersAndFailures) {
  const ShapeHandle box = bridge::make_box({0, 0, 0}, {1, 1, 1});
  const ShapeHandle apart = bridge::make_box({5, 0, 0}, {6, 1, 1});
  const std::vector<std::int32_t> none;
  const std::vector<double> no_numbers;
  // Code 14 lies past the highest edit code in the table of SurfaceEditCall, 13, and is refused.
  // The kind 7 below is likewise past the surface kinds 0 to 4.
  EXPECT_EQ(bound_ops::trim_faces(14, box, none, no_numbers).error(), bridge::BindingError::OperationFailed);
  auto solids = bound_ops::trim_faces(9, box, none, no_numbers);
  ASSERT_TRUE(solids.has_value());
  EXPECT_TRUE(solids->flag);
  EXPECT_EQ(bound_ops::surface(7, no_numbers, no_numbers, no_numbers).error(), bridge::BindingError::OperationFailed);
  // A stream announcing zero patches fails at this level too, without the worded text that
  // form_to_solid gives.
  EXPECT_EQ(bound_ops::form_solid(std::vector<double>{0}, 1e-4).error(), bridge::BindingError::OperationFailed);

  auto pair = bound_ops::compound_pair(box, apart);
  ASSERT_TRUE(pair.has_value());
  // Two unit cubes of area 6 each, so 12 if both are in the compound.
  EXPECT_NEAR(bridge::shape_area(*pair), 12, 1e-9);
  EXPECT_TRUE(bound_ops::no_shared_vertex(box, apart));
  // The pair contains the box itself, so their vertices coincide; the two separate boxes above
  // have none in common.
  EXPECT_FALSE(bound_ops::no_shared_vertex(box, *pair));
}

TEST(FormToSolid, PatchStreamLayout) {
  const PatchGrid grid{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}}, 2, 3};
  const auto stream = encode_patches(std::vector<PatchGrid>{grid});
  ASSERT_TRUE(stream.has_value());
  // The patch count 1, the grid's 2 and 3, then the six points in their given order: 1 + 2 + 18 =
  // 21 values.
  EXPECT_EQ(*stream, (CurveStream{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

// Each edit becomes a code, a list of face or edge indices and a list of numbers. The codes are
// passed on as bare integers, so changing one here means changing whatever reads it as well.
TEST(SurfaceEditCall, CodesIndicesAndNumbers) {
  struct Case {
    const char* name;
    SurfaceEdit request;
    SurfaceEditCall call;
  };
  // The normal is x cross y = (0, 0, 1). Trim and split both send the point and this normal; trim
  // adds a number for the side kept, 2 for OppositeSide. For the ruled edit, 180 degrees go out as
  // pi.
  const kernel::traits::Placement plane{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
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

// The pair is a sort of source and an index. Sort 0 is a face of the body, whatever its index from
// zero up. Sort 2 depends on the edit code: an edge for 1, an offset for 2 and 13, the profile for
// 0. Sort 1 under code 6, or a negative index, gives the default origin.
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
  // Taking one of six faces away leaves five that still come from the body, and a shell that is no
  // longer closed, hence the false flag.
  auto removed = surface_edit(box, k::Remove{{0}});
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->result.origins.size(), 5u);
  for (const FaceOrigin& o : removed->result.origins) EXPECT_EQ(o.tag, FaceOriginTag::FromBody);
  EXPECT_FALSE(removed->flag);

  // The open shell stitched back is still open; its closed shells give an empty compound.
  auto open = surface_edit(removed->result.shape, k::ClosedShells{true});
  EXPECT_EQ(open.error(), BuildError::empty_solid());

  // The same edit as above succeeds on the intact box, whose shell is closed.
  auto solids = surface_edit(box, k::ClosedShells{true});
  ASSERT_TRUE(solids.has_value());
  EXPECT_TRUE(solids->flag);
  auto stitched = surface_edit(box, k::Stitch{{}, 1e-4});
  ASSERT_TRUE(stitched.has_value());
  EXPECT_TRUE(stitched->flag);
  EXPECT_EQ(stitched->result.origins.size(), 6u);

  // Removing nothing is a failed edit rather than an unchanged shape. An empty input shape is
  // reported as such, even with an index that names no face.
  EXPECT_EQ(surface_edit(box, k::Remove{{}}).error(), BuildError::failed("surface removal failed"));
  EXPECT_EQ(surface_edit(make_compound({}), k::Remove{{0}}).error(), BuildError::empty_solid());
  const i18n::LanguageScope french(false);
  EXPECT_EQ(surface_edit(box, k::Remove{{}}).error(), BuildError::failed("retrait de surface impossible"));
}

}  // namespace
}  // namespace vx::kernel::adapter
