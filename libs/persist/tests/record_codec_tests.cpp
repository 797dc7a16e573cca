#include <gtest/gtest.h>

#include "persist/document_io.hpp"
#include "persist/journal_records.hpp"

namespace vx::persist {
namespace {

using Json = nlohmann::json;

Json record_part_to_value(const doc::Part& part) { return record_codec().part_to_value(part); }
std::optional<doc::Link> record_link_from_value(const Json& value) { return record_codec().link_from_value(value); }

TEST(RecordCodec, LinksFromTheirTwoForms) {
  EXPECT_EQ(record_link_from_value(Json::parse(R"({"path": "/d/b.vxtl", "item": "Gear"})")),
            (doc::Link{"/d/b.vxtl", "Gear"}));
  EXPECT_EQ(record_link_from_value(Json::parse(R"(["/d/b.vxtl", "Gear"])")), (doc::Link{"/d/b.vxtl", "Gear"}));
  for (const char* not_link : {"null", R"({"path": "/d/b.vxtl"})", R"(["/d/b.vxtl"])", R"("Gear")"})
    EXPECT_EQ(record_link_from_value(Json::parse(not_link)), std::nullopt) << not_link;
}

TEST(RecordCodec, StubOfALinkedPartHoldsItsNameAndLinkOnly) {
  const DocumentCodec& codec = record_codec();
  doc::Part linked;
  linked.name = "Gear";
  linked.link = doc::Link{"/d/b.vxtl", "Gear"};
  linked.next_id = 9;
  linked.parameters = {{"m", "2", doc::Unit::Length}};
  Json value = Json{{"parts", Json::array({record_part_to_value(linked), record_part_to_value(doc::Part{})})}};
  strip_linked_parts(codec, value);

  doc::Part stub;
  stub.name = "Gear";
  stub.link = linked.link;
  EXPECT_EQ(value["parts"][0], record_part_to_value(stub));
  EXPECT_EQ(value["parts"][0]["features"], Json::array());
  EXPECT_EQ(value["parts"][0]["next_id"], 1);
  EXPECT_EQ(value["parts"][1], record_part_to_value(doc::Part{}));  // no link: left as it is
}

}  // namespace
}  // namespace vx::persist
