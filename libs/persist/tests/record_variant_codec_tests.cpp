/*
 * Checks how a variant codec writes and reads the `Step` variant: one object key names the
 * alternative, and its value holds that alternative's fields. The record macros describe the two
 * structs, the `Codec` specialization ties `Step` to its names, and the test then goes through
 * values, pretty text and parsed text. Refused inputs are compared by their whole message.
 */
#include "persist/record_variant_codec.hpp"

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
using Step = std::variant<Add, Move>;
// Names pair with the alternatives of `Step` by position, so the two lists must keep the same
// order.
inline constexpr std::array<std::string_view, 2> kStepNames = {"Add", "Move"};
}  // namespace vxp

// `def()` lets `index` be absent on reading, while an absent `name` is an error; `{"Add": {}}`
// therefore complains of `name` alone.
VX_RECORD(vxp::Add, VX_F(index, vx::record::def()), VX_F(name))
VX_RECORD(vxp::Move, VX_F(id), VX_F(to))
template <>
struct vx::record::Codec<vxp::Step> : vx::persist::RecordVariantCodec<vxp::Step, vxp::kStepNames> {};

namespace vx::persist {
namespace {

using record::Json;

TEST(RecordVariantCodec, FormsAndErrors) {
  vxp::Step add = vxp::Add{std::nullopt, "S"};
  EXPECT_EQ(record::to_value(add), Json::parse(R"({"Add": {"index": null, "name": "S"}})"));
  EXPECT_EQ(record::to_pretty_stream(add), "{\n  \"Add\": {\n    \"index\": null,\n    \"name\": \"S\"\n  }\n}");
  EXPECT_EQ(record::text_form(add), "Add(Add { index: None, name: \"S\" })");

  // Fields may also come as an array, taken in the order of the `VX_F` entries: 7 goes to `id` and
  // 2 to `to`.
  auto move = record::from_value<vxp::Step>(Json::parse(R"({"Move": [7, 2]})"));
  ASSERT_TRUE(move) << move.error().message;
  EXPECT_EQ(*move, vxp::Step(vxp::Move{7, 2}));
  // The unknown key `extra` is skipped, and the absent `index` reads as `nullopt`.
  auto text = record::from_text<vxp::Step>(R"({"Add": {"name": "T", "extra": 1}})");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, vxp::Step(vxp::Add{std::nullopt, "T"}));

  const std::pair<const char*, const char*> errors[] = {
      {R"("Add")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Undo": {}})", "unknown variant `Undo`, expected `Add` or `Move`"},
      {R"({"Add": 3})", "invalid type: integer `3`, expected struct Add"},
      {R"({"Add": {}})", "missing field `name`"},
      {R"({"Add": {}, "Move": {}})", "invalid value: map, expected map with a single key"},
      {R"(5)", "invalid type: integer `5`, expected string or map"},
  };
  for (const auto& [in, message] : errors) {
    auto r = record::from_value<vxp::Step>(Json::parse(in));
    ASSERT_FALSE(r) << in;
    EXPECT_EQ(r.error().message, message) << in;
  }
}

}  // namespace
}  // namespace vx::persist
