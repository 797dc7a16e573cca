// Records whose reading, writing and printing are compiled once, elsewhere, behave as if expanded here.
#include <gtest/gtest.h>

#include "record/tests/ool_records.hpp"

using namespace vx::record;

namespace {

// All three members differ from those of a default Holder, so a read that dropped one would fail
// the round-trip comparison. Part "p" keeps the default size and side on purpose: the expected
// output still shows them, since a default only matters when reading.
vxo::Holder sample() {
  vxo::Holder h;
  h.first = {"a", 2.0, vxo::Side::Right};
  h.shape = vxo::shape::Box{3.0, {{"p", 1.5, vxo::Side::Left}, {"q", 0.25, vxo::Side::Right}}};
  h.sides = {vxo::Side::Right, vxo::Side::Left};
  return h;
}

}  // namespace

TEST(OutOfLine, AllFiveOperationsThroughNestedInstances) {
  const vxo::Holder h = sample();
  // The compact form has its keys sorted (name, side, size), and both the tree route and the
  // direct text route must give it. The text form below keeps the declared order instead (name,
  // size, side).
  const char* compact =
      R"({"first":{"name":"a","side":"Right","size":2.0},)"
      R"("shape":{"Box":{"parts":[{"name":"p","side":"Left","size":1.5},{"name":"q","side":"Right","size":0.25}],"width":3.0}},)"
      R"("sides":["Right","Left"]})";
  EXPECT_EQ(to_compact(to_value(h)), compact);
  EXPECT_EQ(to_compact_text(h), compact);
  EXPECT_EQ(text_form(h),
            "Holder { first: Inner { name: \"a\", size: 2.0, side: Right }, shape: Some(Box { width: 3.0, parts: "
            "[Inner { name: \"p\", size: 1.5, side: Left }, Inner { name: \"q\", size: 0.25, side: Right }] }), "
            "sides: [Right, Left] }");
  // Unlike the compact text, the pretty stream keeps the declared order, with size before side.
  EXPECT_EQ(to_pretty_stream(vxo::Inner{"x", 1.5, vxo::Side::Left}),
            "{\n  \"name\": \"x\",\n  \"size\": 1.5,\n  \"side\": \"Left\"\n}");

  auto tree = from_value<vxo::Holder>(to_value(h));
  ASSERT_TRUE(tree.has_value()) << tree.error().message;
  EXPECT_EQ(*tree, h);
  auto text = from_text<vxo::Holder>(compact);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(*text, h);
}

TEST(OutOfLine, ReadingFormsDefaultsAndErrors) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"first":["n"],"shape":{"Named":["m",3.0,"Right"]}})", ""},
      {R"({"first":{"name":"n"},"shape":"Empty"})", ""},
      {R"({"first":{}})", "missing field `name`"},
      {R"({"first":{"name":"n","side":"Up"}})", "unknown variant `Up`, expected `Left` or `Right`"},
      {R"({"first":{"name":"n"},"shape":{"Box":{"parts":[]}}})", "missing field `width`"},
      {R"({"first":{"name":"n"},"shape":"Named"})", "invalid type: unit variant, expected newtype variant"},
  };
  // The tree reader and the text reader take the same input and must agree, on the value as well
  // as on the failure.
  for (const auto& c : cases) {
    auto tree = from_value<vxo::Holder>(parse(c.json).value());
    auto text = from_text<vxo::Holder>(c.json);
    if (*c.error == 0) {
      ASSERT_TRUE(tree.has_value()) << c.json << ": " << tree.error().message;
      ASSERT_TRUE(text.has_value()) << c.json << ": " << text.error().message;
      EXPECT_EQ(*tree, *text) << c.json;
    } else {
      ASSERT_FALSE(tree.has_value()) << c.json;
      EXPECT_EQ(tree.error().message, c.error) << c.json;
      ASSERT_FALSE(text.has_value()) << c.json;
      // Only the opening of the text reader's message is compared, so it may carry further words
      // after the shared ones.
      EXPECT_EQ(text.error().message.substr(0, std::string(c.error).size()), c.error) << c.json;
    }
  }
  auto named = from_value<vxo::Holder>(parse(R"({"first":["n"],"shape":{"Named":["m",3.0,"Right"]}})").value());
  ASSERT_TRUE(named.has_value());
  // The one-element array fills name alone; size and side come from their defaults.
  EXPECT_EQ(named->first, (vxo::Inner{"n", 1.5, vxo::Side::Left}));
  EXPECT_EQ(named->shape, vxo::Shape(vxo::shape::Named{{"m", 3.0, vxo::Side::Right}}));
}

// The declared functions are the ones that run, wherever the type is nested, and only for that exact type.
TEST(OutOfLine, DeclaredFunctionsAreTheOnesCalled) {
  // The 7 must not show up in any result below. Each route has its own mark: "marked" from
  // ool_write, "<marked>" from ool_text, "streamed" from ool_stream, 1000 from the tree reader and
  // 2000 from the text reader. A wrong value therefore tells which function ran in its place.
  const vxo::MarkedHolder h{{7}};
  EXPECT_EQ(to_compact(to_value(h)), R"({"marked":"marked"})");
  EXPECT_EQ(text_form(h), "MarkedHolder { marked: <marked> }");
  EXPECT_EQ(to_compact_text(h), R"({"marked":"streamed"})");
  auto tree = from_value<vxo::MarkedHolder>(parse(R"({"marked":{"n":7}})").value());
  ASSERT_TRUE(tree.has_value()) << tree.error().message;
  EXPECT_EQ(tree->marked.n, 1000u);
  auto text = from_text<vxo::MarkedHolder>(R"({"marked":{"n":7}})");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  EXPECT_EQ(text->marked.n, 2000u);

  // A struct alternative converts to its variant, yet keeps its own generic form.
  const vxo::tagged::Plain plain{{1}, 2};
  // Inside the generic object, member m still goes to the functions of Marked. The same value
  // wrapped in vxo::Tagged goes to those of Tagged.
  EXPECT_EQ(to_compact(to_value(plain)), R"({"k":2,"m":"marked"})");
  EXPECT_EQ(to_compact(to_value(vxo::Tagged(plain))), R"("tagged")");
  EXPECT_EQ(text_form(vxo::Tagged(plain)), "<tagged>");
}
