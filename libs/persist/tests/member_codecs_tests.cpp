#include "persist/member_codecs.hpp"

#include <gtest/gtest.h>
#include <optional>

#include "record/record.hpp"

namespace vxp {
struct Add {
  std::optional<std::size_t> index;
  std::string name;
  bool operator==(const Add&) const = default;
};
struct Move {
  std::uint32_t id = 0;
  std::size_t to = 0;
  bool operator==(const Move&) const = default;
};
struct Removed {
  std::size_t position = 0;
  Add add;
  std::vector<std::string> names;
  bool operator==(const Removed&) const = default;
};
struct Remove {
  std::optional<Removed> removed;
  std::optional<std::optional<Move>> before;
  bool operator==(const Remove&) const = default;
};
}  // namespace vxp

VX_RECORD(vxp::Add, VX_F(index, vx::record::def()), VX_F(name))
VX_RECORD(vxp::Move, VX_F(id), VX_F(to))
VX_RECORD(vxp::Remove,
          VX_F(removed, vx::record::def(),
               vx::record::via<vx::persist::OptionalTupleCodec<vxp::Removed, &vxp::Removed::position, &vxp::Removed::add,
                                                               &vxp::Removed::names>>()),
          VX_F(before, vx::record::def(), vx::record::via<vx::persist::TwoLevelCodec<vxp::Move>>()))

namespace vx::persist {
namespace {

using record::Json;

TEST(MemberCodecs, TupleAndTwoLevelMembers) {
  vxp::Remove r{vxp::Removed{2, {std::nullopt, "S"}, {"a"}}, std::optional<vxp::Move>{}};
  // Recorded as "there was none" is written as null, like not recorded, and reads back as not recorded.
  EXPECT_EQ(record::to_value(r),
            Json::parse(R"({"removed": [2, {"index": null, "name": "S"}, ["a"]], "before": null})"));
  auto back = record::from_value<vxp::Remove>(record::to_value(r));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->removed, r.removed);
  EXPECT_EQ(back->before, std::nullopt);
  r.before = std::optional<vxp::Move>{vxp::Move{1, 4}};
  back = record::from_value<vxp::Remove>(record::to_value(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);

  const std::pair<const char*, const char*> errors[] = {
      {R"({"removed": [2, {"name": "S"}]})", "invalid length 2, expected a tuple of size 3"},
      {R"({"removed": [2, {"name": "S"}, [], 4]})", "invalid length 4, expected fewer elements in array"},
      {R"({"removed": 3})", "invalid type: integer `3`, expected a tuple of size 3"},
  };
  for (const auto& [in, message] : errors) {
    auto e = record::from_value<vxp::Remove>(Json::parse(in));
    ASSERT_FALSE(e) << in;
    EXPECT_EQ(e.error().message, message) << in;
  }
  auto empty = record::from_value<vxp::Remove>(Json::parse("{}"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, vxp::Remove{});
}

}  // namespace
}  // namespace vx::persist
