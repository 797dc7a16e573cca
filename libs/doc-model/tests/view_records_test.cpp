/*
 * Checks the text forms of the view records: visibility is written and read back, object kinds and
 * document items are only read. Accepted texts are compared by value, refused ones by the start of
 * their message, so the wording of errors is part of what is held fixed here.
 */
#include "doc-model/records/view_records.hpp"

#include <gtest/gtest.h>

using namespace vx::doc;

// Each search starts at the previous hit, so a key written too early is not found and the
// assertion stops the test. The pattern has a space after the colon, as the indented form writes
// it, and expects empty lists to be present.
TEST(ViewRecords, VisibilityTextInDeclarationOrder) {
  const std::string empty = visibility_to_text(Visibility{});
  std::size_t at = 0;
  for (const char* key : {"toggled", "bodies", "solids", "surfaces", "components", "planes", "objects", "flipped"}) {
    const std::size_t next = empty.find(std::string("\"") + key + "\": []", at);
    ASSERT_NE(next, std::string::npos) << key << " in " << empty;
    at = next;
  }

  // Every list gets an entry so that the round trip below would notice a field lost in writing or
  // reading. Ids are expected as bare numbers and enumerators as their names.
  Visibility v;
  v.toggled = {{0, 3}};
  v.bodies = {2};
  v.solids = {{0, BodyId{FeatureId{4}, 1}}};
  v.surfaces = {{1, 2}};
  v.components = {{0, {ComponentId{1}, ComponentId{2}}}};
  v.planes = {BasePlane::XY};
  v.objects = {ObjectKind::Sketches3d};
  v.flipped = {"Sketch1"};
  const std::string text = visibility_to_text(v);
  EXPECT_NE(text.find(R"("feature": 4)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("XY")"), std::string::npos);
  EXPECT_NE(text.find(R"("Sketches3d")"), std::string::npos);
  auto back = visibility_from_text(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, v);
}

// Absent keys leave their lists at the default and an unknown key is passed over, but a known key
// given twice is an error.
TEST(ViewRecords, VisibilityReading) {
  auto skipped = visibility_from_text(R"({"objects":["Axes","Axes"],"extra":1})");
  ASSERT_TRUE(skipped) << skipped.error().message;
  EXPECT_EQ(skipped->objects.size(), 2u);  // kept as read; the view makes a set of them
  struct Bad {
    const char* text;
    const char* error;
  };
  for (const Bad& b : {
           Bad{"3", "invalid type: integer `3`, expected struct Visibility"},
           Bad{R"({"bodies":[],"bodies":[1]})", "duplicate field `bodies`"},
           Bad{R"({"objects":[5]})", "expected value"},
           Bad{R"({"objects":[{5:null}]})", "invalid type: integer `5`, expected variant identifier"},
           Bad{R"({"planes":["xy"]})", "unknown variant `xy`, expected one of `XY`, `XZ`, `YZ`"},
           Bad{R"({"solids":[[0]]})", "invalid length 1, expected a tuple of size 2"},
       }) {
    auto r = visibility_from_text(b.text);
    ASSERT_FALSE(r) << b.text;
    // A reverse search limited to position 0 is a prefix test. The line number is checked and the
    // column number after it is left open.
    EXPECT_EQ(r.error().message.rfind(std::string(b.error) + " at line 1 column ", 0), 0u)
        << b.text << " -> " << r.error().message;
  }
  // The closing parenthesis belongs to the raw string delimiter: the text read ends right after
  // the 1, with list and object still open.
  auto broken = visibility_from_text(R"({"bodies":[1)");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message.rfind("EOF while parsing a list", 0), 0u) << broken.error().message;
}

// A plain kind can be written as a string or as an object whose value is null; leading blanks are
// accepted.
TEST(ViewRecords, ObjectKindAndDocumentItemFromText) {
  EXPECT_EQ(object_kind_from_text(R"( "Measures")"), ObjectKind::Measures);
  EXPECT_EQ(object_kind_from_text(R"({"BasePlanes":null})"), ObjectKind::BasePlanes);
  struct Bad {
    const char* text;
    const char* starts;
  };
  for (const Bad& b : {
           Bad{"", "EOF while parsing a value"},
           Bad{"[", "expected value"},
           Bad{"@", "expected value"},
           Bad{R"({"Axes":1})", "invalid type: integer `1`, expected unit"},
           Bad{R"("Lines")",
               "unknown variant `Lines`, expected one of `Sketches`, `Sketches3d`, `Axes`, `Points`, "
               "`Planes`, `Frames`, `BasePlanes`, `Measures`"},
       }) {
    auto r = object_kind_from_text(b.text);
    ASSERT_FALSE(r) << b.text;
    EXPECT_EQ(r.error().message.rfind(b.starts, 0), 0u) << b.text << " -> " << r.error().message;
  }
  // Unlike the kinds above, an item carries an index, so the bare name is refused, and so is a
  // negative index.
  EXPECT_EQ(document_item_from_text(R"({"Drawing":2})"), DocumentItem{document_item::Drawing{2}});
  auto bare = document_item_from_text(R"("Drawing")");
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error().message.rfind("invalid type: unit variant, expected newtype variant", 0), 0u);
  auto unknown = document_item_from_text(R"({"Sheet":0})");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("unknown variant `Sheet`, expected one of `Part`, `Assembly`, `Drawing`", 0),
            0u);
  EXPECT_FALSE(document_item_from_text(R"({"Part":-1})"));
}
