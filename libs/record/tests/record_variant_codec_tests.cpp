// Enums whose variants are whole records: the one-key object form, both content forms, the text form and
// the reading errors.
#include "record/record_variant_codec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "record/record.hpp"

// g++ 12 sees the other alternatives of a compared std::variant as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vxv {
struct Add {
  std::optional<std::uint64_t> index;
  std::string name;
  bool operator==(const Add&) const = default;
};
struct Move {
  std::uint32_t id = 0;
  std::uint64_t to = 0;
  bool operator==(const Move&) const = default;
};
struct Rename {
  std::string name;
  bool operator==(const Rename&) const = default;
};
using Step = std::variant<Add, Move, Rename>;
inline constexpr std::array<std::string_view, 3> kStepNames = {"Add", "Move", "Rename"};
}  // namespace vxv

VX_RECORD(vxv::Add, VX_F(index, vx::record::def()), VX_F(name))
VX_RECORD(vxv::Move, VX_F(id), VX_F(to))
VX_RECORD(vxv::Rename, VX_F(name))
template <>
struct vx::record::Codec<vxv::Step> : vx::record::RecordVariantCodec<vxv::Step, vxv::kStepNames> {};

namespace vx::record {
namespace {

// Reads through the tree reader, whose message is returned ("ok" on success), and checks that the text
// reader reaches the same value or fails too (its messages carry a position and are its own).
std::string read_both(std::string_view text, vxv::Step& out) {
  auto tree = parse(text);
  if (!tree) return "not JSON";
  auto from_tree = from_value<vxv::Step>(std::move(*tree));
  auto streamed = from_text<vxv::Step>(text);
  EXPECT_EQ(from_tree.has_value(), streamed.has_value()) << text;
  if (!from_tree) return from_tree.error().message;
  EXPECT_EQ(streamed.value_or(vxv::Step{}), *from_tree) << text;
  out = *from_tree;
  return "ok";
}

TEST(RecordVariantCodec, EachVariantWritesAndReadsAsItsOwnRecord) {
  const vxv::Step steps[] = {vxv::Add{std::nullopt, "S"}, vxv::Move{7, 2}, vxv::Rename{"T"}};
  for (const auto& step : steps) {
    vxv::Step back;
    ASSERT_EQ(read_both(to_compact_text(step), back), "ok") << to_compact_text(step);
    EXPECT_EQ(back, step);
    EXPECT_EQ(back.index(), step.index());
  }
  EXPECT_EQ(to_value(steps[0]), Json::parse(R"({"Add": {"index": null, "name": "S"}})"));
  EXPECT_EQ(to_pretty_stream(steps[0]), "{\n  \"Add\": {\n    \"index\": null,\n    \"name\": \"S\"\n  }\n}");
  EXPECT_EQ(text_form(steps[0]), "Add(Add { index: None, name: \"S\" })");
  EXPECT_EQ(text_form(steps[1]), "Move(Move { id: 7, to: 2 })");

  // The content may take the record's array form; keys the record does not know are passed over.
  vxv::Step step;
  ASSERT_EQ(read_both(R"({"Move": [7, 2]})", step), "ok");
  EXPECT_EQ(step, vxv::Step(vxv::Move{7, 2}));
  ASSERT_EQ(read_both(R"({"Rename": {"name": "T", "extra": [1, {"x": null}]}})", step), "ok");
  EXPECT_EQ(step, vxv::Step(vxv::Rename{"T"}));
}

TEST(RecordVariantCodec, ReadingErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("Add")", "invalid type: unit variant, expected newtype variant"},
      {R"("Undo")", "unknown variant `Undo`, expected one of `Add`, `Move`, `Rename`"},
      {R"({"Undo": {}})", "unknown variant `Undo`, expected one of `Add`, `Move`, `Rename`"},
      {R"({"Add": 3})", "invalid type: integer `3`, expected struct Add"},
      {R"({"Add": {}})", "missing field `name`"},
      // The error of a later variant's content is not lost behind the earlier ones.
      {R"({"Move": [7]})", "invalid length 1, expected struct Move with 2 elements"},
      {R"({"Rename": {"name": 4}})", "invalid type: integer `4`, expected a string"},
      {R"({"Add": {"name": "S"}, "Move": [1, 2]})", "invalid value: map, expected map with a single key"},
      {R"(5)", "invalid type: integer `5`, expected string or map"},
  };
  for (const auto& [text, message] : cases) {
    vxv::Step step;
    EXPECT_EQ(read_both(text, step), message) << text;
  }
}

}  // namespace
}  // namespace vx::record
