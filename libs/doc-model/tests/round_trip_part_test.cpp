// The generated round trip over the part records, and stored bodies inside a part.
#include <map>

#include "round_trip.hpp"

namespace vx::doc::testing {

using PartRecords = ::testing::Types<FeatureKind, Parameter, Binding, Material, ColorTarget, BodyColor, MeasureRef,
                                     SavedMeasure, PartProperties, Link, Feature, Part>;
INSTANTIATE_TYPED_TEST_SUITE_P(Part, RoundTrip, PartRecords);

namespace {

TEST(RoundTrip, BlobReferencesReadBackWhileTheTableIsLoaded) {
  Generator gen(7);
  Part part;
  for (int i = 0; i < 20; ++i) {
    SolidFeature solid;
    gen.fill(solid);
    part.features.push_back(Feature{FeatureId{std::uint32_t(i + 1)}, "Solide", false, feature_kind::Solid{solid}, {}});
  }
  std::string text;
  std::map<std::string, SharedBytes, std::less<>> table;
  {
    BlobWriteScope scope;
    text = json_of(part);
    for (auto& [id, bytes] : scope.take()) table.emplace(id, bytes);
  }
  EXPECT_EQ(text.find("\"text\""), std::string::npos);
  BlobReadScope scope(std::move(table));
  auto back = from_json<Part>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, part);
}

}  // namespace
}  // namespace vx::doc::testing
