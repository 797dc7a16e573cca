// Reading records and enums from trees: every error text of the reading rules, in object and array forms.
#include <gtest/gtest.h>

#include "record/tests/test_records.hpp"

using namespace vx::record;

namespace {

// Parses test input. Bad JSON is recorded as a failure, yet the test goes on with a default Json,
// because the fatal ASSERT macros cannot be used in a function that returns a value.
Json J(std::string_view text) {
  auto v = parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : Json();
}

// The error text of reading `text` as T, or "ok".
template <class T>
std::string read_error(std::string_view text) {
  auto r = from_value<T>(J(text));
  return r ? std::string("ok") : r.error().message;
}

// Reads input that is expected to be valid. On failure it records the error text and returns T{},
// so T must be default constructible and the caller's own comparison may then fail as a second
// symptom.
template <class T>
T read_ok(std::string_view text) {
  auto r = from_value<T>(J(text));
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

// Holds the complete expected message, not a prefix: any change of wording in the reader breaks
// the comparison.
struct Case {
  const char* input;
  const char* error;
};

// An input that unexpectedly reads well shows up as "ok" against the expected message. The checks
// are not fatal, so one bad row does not hide the rows after it.
template <class T>
void expect_errors(std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(read_error<T>(c.input), c.error) << "input: " << c.input;
}

}  // namespace

// Two orders meet here. With both values bad, the error is about rotation, whose key sorts first,
// although translation stands first in the text. With both keys missing, the error names
// translation, which is declared first. Keys are case-sensitive, so "Translation" counts as
// unknown and the real key as missing.
TEST(ObjectForm, TransformExample) {
  expect_errors<vxt::Transform>({
      {R"({"translation": 5, "rotation": true})", "invalid type: boolean `true`, expected an array of length 4"},
      {R"({"rotation": [0, 0, 0, 1]})", "missing field `translation`"},
      {R"({})", "missing field `translation`"},
      {R"({"translation": [0, 0, 0]})", "missing field `rotation`"},
      {R"({"Translation": [0, 0, 0], "rotation": [0, 0, 0, 1]})", "missing field `translation`"},
      {R"({"translation": [1, 2], "rotation": [0, 0, 0, 1]})", "invalid length 2, expected an array of length 3"},
      {R"(null)", "invalid type: null, expected struct Transform"},
      {R"("abc")", "invalid type: string \"abc\", expected struct Transform"},
      {R"(5)", "invalid type: integer `5`, expected struct Transform"},
      {R"(-5)", "invalid type: integer `-5`, expected struct Transform"},
      {R"(2.5)", "invalid type: floating point `2.5`, expected struct Transform"},
      {R"(5.0)", "invalid type: floating point `5.0`, expected struct Transform"},
      {R"([[0, 0, 0]])", "invalid length 1, expected struct Transform with 2 elements"},
      {R"([[0, 0, 0], [0, 0, 0, 1], 3])", "invalid length 3, expected fewer elements in array"},
  });
  // Keys may come in any order, and an unknown key is skipped together with its whole nested
  // value.
  auto t = read_ok<vxt::Transform>(R"({"rotation": [0, 0, 0, 1], "extra": {"deep": [null]}, "translation": [1, 2, 3]})");
  EXPECT_EQ(t, (vxt::Transform{{1, 2, 3}, {0, 0, 0, 1}}));
  // The array form has no keys, so its items follow the declared order: translation, then
  // rotation.
  EXPECT_EQ(read_ok<vxt::Transform>("[[1, 2, 3], [0, 0, 0, 1]]"), t);
}

TEST(ObjectForm, BadValueBeforeMissingAndFirstKeyWins) {
  // `center` sorts before `radius`; a bad value is reported before a missing key.
  expect_errors<vxt::Circle>({
      {R"({"radius": "x", "center": true})", "invalid type: boolean `true`, expected usize"},
      {R"({"radius": "x"})", "invalid type: string \"x\", expected f64"},
      {R"({"construction": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"center": 1})", "missing field `radius`"},
  });
  // An integer is accepted for an f64 member, so 3 reads as 3.0, and the omitted construction
  // stays false.
  auto c = read_ok<vxt::Circle>(R"({"center": 1, "radius": 3})");
  EXPECT_EQ(c.radius, 3.0);
  EXPECT_FALSE(c.construction);
}

// Circle has three elements, but the last may be left out, so "[3]" is too short while "[3, 2.5]"
// reads. Items are checked before the length: "[true]" and "[true, 2.5, false, 9]" both report the
// boolean, not the count. A surplus error gives the full length, 4 or 5 here, not the place of the
// first extra item. A null that is present does not stand for the default of construction.
TEST(ArrayForm, CircleExamples) {
  expect_errors<vxt::Circle>({
      {"[3]", "invalid length 1, expected struct Circle with 3 elements"},
      {"[]", "invalid length 0, expected struct Circle with 3 elements"},
      {"[3, 2.5, false, 7]", "invalid length 4, expected fewer elements in array"},
      {"[3, 2.5, false, 7, 8]", "invalid length 5, expected fewer elements in array"},
      {"[3, 2.5, null]", "invalid type: null, expected a boolean"},
      {"[3.0, 2]", "invalid type: floating point `3.0`, expected usize"},
      {"[-1, 2]", "invalid value: integer `-1`, expected usize"},
      {"[true, 2.5, false, 9]", "invalid type: boolean `true`, expected usize"},
      {"[true]", "invalid type: boolean `true`, expected usize"},
  });
  EXPECT_EQ(read_ok<vxt::Circle>("[3, 2.5]"), (vxt::Circle{3, 2.5, false}));
  EXPECT_EQ(read_ok<vxt::Circle>("[3, 2, true]"), (vxt::Circle{3, 2.0, true}));
  // A record with one member uses the singular "1 element" in the message.
  expect_errors<vxt::Mirror1>({{"[]", "invalid length 0, expected struct Mirror1 with 1 element"}});
}

// DVec2 reads from an array only, so the usual x and y object is refused as a map. Its length
// error also lacks the "with 2 elements" that Link's has. A failure inside link is worded by Link
// itself and does not mention that the member is optional.
TEST(ArrayForm, PointLinkAndDVec2) {
  expect_errors<vxt::Point>({
      {R"([[1, 2], false, 5])", "invalid type: integer `5`, expected struct Link"},
      {R"([[1, 2], false, [1]])", "invalid length 1, expected struct Link with 2 elements"},
      {R"({"pos": {"x": 1, "y": 2}, "fixed": true})", "invalid type: map, expected struct DVec2"},
      {R"([[1], false])", "invalid length 1, expected struct DVec2"},
      {R"([[], false])", "invalid length 0, expected struct DVec2"},
      {R"([[1, 2, 3], false])", "invalid length 3, expected fewer elements in array"},
      {R"([[true, 2], false])", "invalid type: boolean `true`, expected f64"},
      {"[]", "invalid length 0, expected struct Point with 3 elements"},
      {"5", "invalid type: integer `5`, expected struct Point"},
  });
  // A null link and a link left out of the array must give equal values.
  auto p = read_ok<vxt::Point>("[[1, 2], true, null]");
  EXPECT_EQ(p, (vxt::Point{{1, 2}, true, std::nullopt}));
  EXPECT_EQ(read_ok<vxt::Point>("[[1, 2], true]"), p);
  EXPECT_EQ(read_ok<vxt::Point>(R"({"pos": [1, 2], "fixed": true, "link": [4, 5]})").link,
            (vxt::PointLink{4, 5}));
}

// Two kinds of refusal are kept apart. An integer outside the range is an "invalid value", as with
// -1 for u32. A number with a fraction or exponent part is an "invalid type" even when it is
// whole, as with 2.0.
TEST(Scalars, IntegerAndFloatWords) {
  expect_errors<std::uint32_t>({
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"2.0", "invalid type: floating point `2.0`, expected u32"},
      {"\"7\"", "invalid type: string \"7\", expected u32"},
  });
  // The largest u32, one below the 4294967296 refused above.
  EXPECT_EQ(read_ok<std::uint32_t>("4294967295"), 4294967295u);
  expect_errors<std::uint8_t>({{"256", "invalid value: integer `256`, expected u8"},
                               {"-1", "invalid value: integer `-1`, expected u8"}});
  expect_errors<std::int8_t>({{"200", "invalid value: integer `200`, expected i8"},
                              {"-129", "invalid value: integer `-129`, expected i8"},
                              {"1.5", "invalid type: floating point `1.5`, expected i8"}});
  EXPECT_EQ(read_ok<std::int8_t>("-128"), -128);
  // This is 2^63, one more than the largest int64_t. It must be refused rather than wrap round to
  // a negative number.
  expect_errors<std::int64_t>({{"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"}});
  EXPECT_EQ(read_ok<std::int64_t>("-9223372036854775808"), INT64_MIN);
  expect_errors<std::uint64_t>({{"-1", "invalid value: integer `-1`, expected usize"},
                                {"3.5", "invalid type: floating point `3.5`, expected usize"}});
  // A bare std::uint64_t calls itself "usize" in errors, while this record's hash member says
  // "u64". The two names must not be merged, since the messages are compared word for word.
  expect_errors<vxt::BrepForm>({{"[3.5]", "invalid type: floating point `3.5`, expected u64"},
                                {"[-1]", "invalid value: integer `-1`, expected u64"}});
  EXPECT_EQ(read_ok<vxt::BrepForm>("[18446744073709551615]").hash, UINT64_MAX);
  expect_errors<double>({{"null", "invalid type: null, expected f64"},
                         {"true", "invalid type: boolean `true`, expected f64"},
                         {"\"3\"", "invalid type: string \"3\", expected f64"}});
  EXPECT_EQ(read_ok<double>("3"), 3.0);
  // 1e40 is beyond the largest float, about 3.4e38. Narrowing gives infinity and is not treated as
  // an error, unlike an integer that is out of range.
  EXPECT_EQ(read_ok<float>("1e40"), std::numeric_limits<float>::infinity());
  expect_errors<float>({{"[]", "invalid type: sequence, expected f32"}});
  expect_errors<bool>({{"1", "invalid type: integer `1`, expected a boolean"}});
  expect_errors<std::string>({{"7", "invalid type: integer `7`, expected a string"},
                              {"{}", "invalid type: map, expected a string"}});
}

TEST(Scalars, DescriptionsOfFloatsAndTexts) {
  expect_errors<std::uint32_t>({
      {"1e16", "invalid type: floating point `1e16`, expected u32"},
      {"2.5e-7", "invalid type: floating point `2.5e-7`, expected u32"},
      {"1e3", "invalid type: floating point `1000.0`, expected u32"},
      {"0.00001", "invalid type: floating point `0.00001`, expected u32"},
      {"1.5e20", "invalid type: floating point `1.5e20`, expected u32"},
      {"-0.0", "invalid type: floating point `-0.0`, expected u32"},
      {R"("a\"b\\c\n\t\r\u0000\u001b")", R"(invalid type: string "a\"b\\c\n\t\r\0\u{1b}", expected u32)"},
      {R"("é\u0301")", "invalid type: string \"é\\u{301}\", expected u32"},
      {"[1]", "invalid type: sequence, expected u32"},
  });
}

// For a fixed array, a bad item is reported before a short length, as "[true]" shows. An item
// beyond the end is only counted, never read as the element type: "[1, 2, true]" complains of
// length 3, not of the boolean.
TEST(Arrays, FixedArraysTuplesAndLists) {
  using P = std::array<double, 2>;
  expect_errors<P>({
      {"[]", "invalid length 0, expected an array of length 2"},
      {"[1]", "invalid length 1, expected an array of length 2"},
      {"[1, 2, 3]", "invalid length 3, expected fewer elements in array"},
      {"[1, 2, true]", "invalid length 3, expected fewer elements in array"},
      {"[true, 2]", "invalid type: boolean `true`, expected f64"},
      {"[true]", "invalid type: boolean `true`, expected f64"},
      {"\"abc\"", "invalid type: string \"abc\", expected an array of length 2"},
  });
  EXPECT_EQ(read_ok<P>("[3, 4]"), (P{3, 4}));
  expect_errors<std::array<double, 3>>({{"{}", "invalid type: map, expected an array of length 3"}});
  expect_errors<std::array<double, 4>>({{"null", "invalid type: null, expected an array of length 4"}});
  using Seg = std::array<P, 2>;
  // The message comes from the innermost array that failed, so the length 1 here belongs to the
  // second point, not to the segment.
  expect_errors<Seg>({{"[[0, 0], [1]]", "invalid length 1, expected an array of length 2"},
                      {"[[0, 0], 5]", "invalid type: integer `5`, expected an array of length 2"}});
  using Idx = std::array<std::uint64_t, 2>;
  expect_errors<Idx>({{"[1.5, 2]", "invalid type: floating point `1.5`, expected usize"},
                      {"[-1, 2]", "invalid value: integer `-1`, expected usize"}});
  using Opt = std::array<std::optional<std::uint64_t>, 2>;
  // Optional elements accept null but still occupy a place, so the array needs its full count of
  // items.
  EXPECT_EQ(read_ok<Opt>("[null, 2]"), (Opt{std::nullopt, 2}));
  using Opt3 = std::array<std::optional<double>, 3>;
  expect_errors<Opt3>({{"[null, true, null]", "invalid type: boolean `true`, expected f64"}});
  using Named = std::pair<vxt::PointLink, std::string>;
  // A std::pair reads as a tuple of two and has its own wording, apart from that of arrays. As
  // with arrays, a bad item is reported in the words of the item's type.
  expect_errors<Named>({{R"([[1, 2]])", "invalid length 1, expected a tuple of size 2"},
                        {R"({})", "invalid type: map, expected a tuple of size 2"},
                        {R"(["x", "y"])", "invalid type: string \"x\", expected struct Link"}});
  using L = std::vector<P>;
  // A vector has no length of its own to enforce, so "[]" is valid below, but null is not taken
  // for an empty list.
  expect_errors<L>({{"{}", "invalid type: map, expected a sequence"},
                    {"null", "invalid type: null, expected a sequence"},
                    {"[[0, 0], [1]]", "invalid length 1, expected an array of length 2"}});
  EXPECT_TRUE(read_ok<L>("[]").empty());
  EXPECT_EQ(read_ok<std::vector<std::uint32_t>>("[1, 2, 3]"), (std::vector<std::uint32_t>{1, 2, 3}));
}

// A value other than null is read as the inner type, and errors use the inner type's words, with
// nothing said about null being allowed.
TEST(Optional, NullIsNoneOtherwiseInner) {
  expect_errors<std::optional<std::string>>({{"true", "invalid type: boolean `true`, expected a string"},
                                             {"7", "invalid type: integer `7`, expected a string"}});
  EXPECT_EQ(read_ok<std::optional<std::string>>("null"), std::nullopt);
  expect_errors<std::optional<vxt::PointLink>>({{"\"b1\"", "invalid type: string \"b1\", expected struct Link"}});
  expect_errors<std::optional<std::array<double, 2>>>(
      {{"[0]", "invalid length 1, expected an array of length 2"},
       {"false", "invalid type: boolean `false`, expected an array of length 2"}});
}

// A unit enum reads from its name or from a map with that name as single key and null as value.
// The number of keys is checked before the names, so two unknown keys give the "single key" error.
// Names must match exactly, including case and the trailing space in "Free ".
TEST(UnitEnums, FormsAndTexts) {
  expect_errors<vxt::MoveMode>({
      {R"({"Free": 0})", "invalid type: integer `0`, expected unit"},
      {R"({"Free": {}})", "invalid type: map, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Free": null, "Align": null})", "invalid value: map, expected map with a single key"},
      {R"({"x": null, "y": null})", "invalid value: map, expected map with a single key"},
      {R"("free")", "unknown variant `free`, expected one of `Free`, `PointToPoint`, `Align`"},
      {R"({"Free ": null})", "unknown variant `Free `, expected one of `Free`, `PointToPoint`, `Align`"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"true", "invalid type: boolean `true`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
      {"-5", "invalid type: integer `-5`, expected string or map"},
      {"1.5", "invalid type: floating point `1.5`, expected string or map"},
  });
  EXPECT_EQ(read_ok<vxt::MoveMode>(R"("Align")"), vxt::MoveMode::Align);
  EXPECT_EQ(read_ok<vxt::MoveMode>(R"({"Free": null})"), vxt::MoveMode::Free);
  // Two choices are joined by "or"; the three or more of the other enums are listed after "one
  // of".
  expect_errors<vxt::RibExtent>({{R"("Up")", "unknown variant `Up`, expected `ToNext` or `Depth`"}});
  // "Xor" is a second name for Union that is accepted when reading. Writing uses "Union", so a
  // value read as "Xor" does not come back under that name. The error below lists the second name
  // among the choices, right after Union.
  EXPECT_EQ(read_ok<vxt::BooleanOp>(R"("Xor")"), vxt::BooleanOp::Union);
  EXPECT_EQ(to_compact(to_value(vxt::BooleanOp::Union)), "\"Union\"");
  expect_errors<vxt::BooleanOp>(
      {{R"("x")", "unknown variant `x`, expected one of `Union`, `Xor`, `Difference`, `Intersection`, `NewBody`"}});
  // The names in JSON are lower case here, unlike the enumerators, so "Text" is unknown.
  expect_errors<vxt::Encoding>({{R"("Text")", "unknown variant `Text`, expected `text` or `base64`"}});
  EXPECT_EQ(read_ok<vxt::Encoding>(R"("base64")"), vxt::Encoding::Base64);
}

// The bare string form is only for variants without content. A newtype hands its content to the
// inner type, so null for Distance fails as an f64. A struct variant requires an object: unlike a
// plain record, it does not take the array form.
TEST(VariantEnums, NewtypeStructAndUnit) {
  expect_errors<vxt::MateKind>({
      {R"("Distance")", "invalid type: unit variant, expected newtype variant"},
      {R"({"Distance": null})", "invalid type: null, expected f64"},
      {R"({"Distance": true})", "invalid type: boolean `true`, expected f64"},
  });
  EXPECT_EQ(read_ok<vxt::MateKind>(R"({"Distance": 5})"), vxt::MateKind(vxt::mate_kind::Distance{5.0}));
  expect_errors<vxt::Symmetry>({
      {R"("Mirror")", "invalid type: unit variant, expected struct variant"},
      {R"({"Mirror": [0, 0]})", "invalid type: sequence, expected struct variant"},
      {R"({"Mirror": null})", "invalid type: null, expected struct variant"},
      {R"({"Mirror": {}})", "missing field `origin`"},
      {R"({"Sym": 5})", "unknown variant `Sym`, expected one of `None`, `Mirror`, `Circular`"},
  });
  EXPECT_EQ(read_ok<vxt::Symmetry>(R"("None")"), vxt::Symmetry(vxt::symmetry::None{}));
  // Unknown keys are skipped inside a struct variant too, here "x".
  EXPECT_EQ(read_ok<vxt::Symmetry>(R"({"Circular": {"origin": [0,0,0], "axis": [0,0,1], "count": 3, "x": 1}})"),
            vxt::Symmetry(vxt::symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 3}));
  // Fields a struct variant may leave out take their defaults.
  auto st = read_ok<vxt::SurfaceOp>(R"({"Stitch": {"op": "Union"}})");
  EXPECT_EQ(std::get<vxt::surface_op::Stitch>(st).tolerance, 0.01);
  // A unit variant written as a map takes only null, so the 1 is refused.
  expect_errors<vxt::SurfaceOp>({{R"({"Unstitch": 1})", "invalid type: integer `1`, expected unit"},
                                 {R"("Stitch")", "invalid type: unit variant, expected struct variant"}});
  EXPECT_EQ(read_ok<vxt::SurfaceOp>(R"("Unstitch")").index(), 1u);
  // The newtype's content is itself a unit enum, read by its own rules. An unknown name inside it
  // is reported with the choices of the inner enum, not those of PlaneRef.
  auto pr = read_ok<vxt::PlaneRef>(R"({"Base": "XZ"})");
  EXPECT_EQ(pr, vxt::PlaneRef(vxt::plane_ref::Base{vxt::BasePlane::XZ}));
  expect_errors<vxt::PlaneRef>({{R"({"Base": "xy"})", "unknown variant `xy`, expected one of `XY`, `XZ`, `YZ`"}});
}

// A tuple variant takes an array with an exact count. An empty array is the odd case: it is
// reported as null, with the full variant name, whereas a real null gives the shorter "tuple
// variant". Horizontal holds a single value and is a newtype, so its content is written bare: 3
// reads, [3] does not.
TEST(VariantEnums, TupleVariants) {
  expect_errors<vxt::Constraint>({
      {R"({"Coincident": [0]})", "invalid length 1, expected tuple variant Constraint::Coincident with 2 elements"},
      {R"({"Coincident": []})", "invalid type: null, expected tuple variant Constraint::Coincident"},
      {R"({"Coincident": null})", "invalid type: null, expected tuple variant"},
      {R"({"Coincident": 0})", "invalid type: integer `0`, expected tuple variant"},
      {R"("Coincident")", "invalid type: unit variant, expected tuple variant"},
      {R"({"Coincident": [0, 1, 2]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Distance": [0, 1, true]})", "invalid type: boolean `true`, expected f64"},
      {R"({"Coincident": [0, -1]})", "invalid value: integer `-1`, expected usize"},
      {R"({"Horizontal": [3]})", "invalid type: sequence, expected usize"},
      {R"({"Horizontal": null})", "invalid type: null, expected usize"},
      {R"("Horizontal")", "invalid type: unit variant, expected newtype variant"},
  });
  EXPECT_EQ(read_ok<vxt::Constraint>(R"({"Distance": [0, 1, 12.5]})"),
            vxt::Constraint(vxt::constraint::Distance{0, 1, 12.5}));
  // The third item is an enum inside the tuple, given in its map form, which must work here as it
  // does at the top level.
  EXPECT_EQ(read_ok<vxt::Constraint>(R"({"ArcEndpoint": [4, 0, {"End": null}]})"),
            vxt::Constraint(vxt::constraint::ArcEndpoint{4, 0, vxt::ArcEnd::End}));
  EXPECT_EQ(read_ok<vxt::Constraint>(R"({"Horizontal": 3})"), vxt::Constraint(vxt::constraint::Horizontal{3}));
}

// With no variant name in the input, the content alone decides. When no alternative fits, the
// reason each one failed is dropped and only the general message is left, so the row with wrong
// curve items and the row with no curves read the same. The array [2, ["a"]] is refused: Sketch
// needs its keys here.
TEST(Untagged, PathRefAndLoftSection) {
  EXPECT_EQ(read_ok<vxt::PathRef>(R"({"sketch": 2, "curves": ["a", "b"]})"),
            vxt::PathRef(vxt::path_ref::Sketch{2, {"a", "b"}}));
  EXPECT_EQ(read_ok<vxt::PathRef>(R"([["F1", "F2"], [0, 0, 1]])"),
            vxt::PathRef(vxt::path_ref::Edge{{{"F1", "F2"}, {0, 0, 1}}}));
  expect_errors<vxt::PathRef>({
      {R"({"sketch": 2, "curves": [1, 2]})", "data did not match any variant of untagged enum PathRef"},
      {R"({"sketch": 2})", "data did not match any variant of untagged enum PathRef"},
      {R"([2, ["a"]])", "data did not match any variant of untagged enum PathRef"},
  });
  // An integer selects Id and an array selects Edges, even when it is empty. 4.0 matches neither,
  // since a float is never taken for an integer.
  EXPECT_EQ(read_ok<vxt::LoftSection>("4"), vxt::LoftSection(vxt::loft_section::Id{4}));
  EXPECT_EQ(read_ok<vxt::LoftSection>("[]"), vxt::LoftSection(vxt::loft_section::Edges{}));
  expect_errors<vxt::LoftSection>({{"4.0", "data did not match any variant of untagged enum LoftSection"},
                                   {"4.5", "data did not match any variant of untagged enum LoftSection"},
                                   {"-1", "data did not match any variant of untagged enum LoftSection"}});
  // Written as the content alone.
  EXPECT_EQ(to_compact(to_value(vxt::LoftSection(vxt::loft_section::Id{4}))), "4");
}

// The keys of the face sit beside path in one object, with no key for the face itself. A missing
// name is therefore reported as if it were SimFace's own member, and unknown keys are still
// skipped. A record of this kind has no array form.
TEST(Flatten, SimFaceCollectsTheFaceKeys) {
  auto f = read_ok<vxt::SimFace>(R"({"path": [1], "name": "F1", "hint": [0, 0, 1], "other": 5})");
  EXPECT_EQ(f, (vxt::SimFace{{1}, {"F1", {0, 0, 1}}}));
  expect_errors<vxt::SimFace>({
      {R"({"path": [1], "hint": [0, 0, 1]})", "missing field `name`"},
      {R"({"name": "F1", "hint": [0, 0, 1]})", "missing field `path`"},
      {R"([[1], "F1"])", "invalid type: sequence, expected struct SimFace"},
  });
  // The face's keys and path are merged into one object and sorted together, so path comes last.
  EXPECT_EQ(to_compact(to_value(f)), R"({"hint":[0.0,0.0,1.0],"name":"F1","path":[1]})");
}


namespace vxt {
struct Renamed {
  std::uint32_t count = 0;
  bool operator==(const Renamed&) const = default;
};
}  // namespace vxt
// The key "n" is the one written and the one named in errors; "count" is accepted only when
// reading. The text form uses neither setting and prints the member's own name.
VX_RECORD(vxt::Renamed, VX_F(count, vx::record::key("n"), vx::record::alias("count")))

TEST(Keys, RenamedKeyAliasAndDuplicate) {
  EXPECT_EQ(read_ok<vxt::Renamed>(R"({"n": 3})").count, 3u);
  EXPECT_EQ(read_ok<vxt::Renamed>(R"({"count": 4})").count, 4u);
  // Giving both names counts as giving the member twice. The error uses "n" even though "count"
  // came first.
  expect_errors<vxt::Renamed>({{R"({"count": 1, "n": 2})", "duplicate field `n`"}, {"{}", "missing field `n`"}});
  EXPECT_EQ(to_compact(to_value(vxt::Renamed{5})), R"({"n":5})");
  EXPECT_EQ(text_form(vxt::Renamed{5}), "Renamed { count: 5 }");
}

TEST(Buffered, NullIsAUnitValueAndSurplusItemsNameTheCountWanted) {
  // The same null that a tree read calls "null" is called "unit value" by the buffered read.
  auto r = from_buffered<double>(Json(nullptr));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "invalid type: unit value, expected f64");
  Json kept = *parse(R"({"name": "F", "hint": [0, 0, 1]})");
  EXPECT_EQ(from_buffered<vxt::FaceRef>(kept)->name, "F");
  EXPECT_EQ(kept["name"], "F");  // the buffered read leaves its value whole
  // Surplus items name the count wanted, where a tree read says "fewer elements in array".
  const struct {
    const char* input;
    const char* error;
  } surplus[] = {
      {R"({"name": "F", "hint": [0, 0, 1, 2]})", "invalid length 4, expected 3 elements in sequence"},
      {R"(["F", [0, 0, 1], 7])", "invalid length 3, expected 2 elements in sequence"},
  };
  for (const auto& c : surplus) {
    Json v = *parse(c.input);
    // The buffered read must come first: it works on v itself, and the tree read below moves v
    // away.
    auto buffered = from_buffered<vxt::FaceRef>(v);
    ASSERT_FALSE(buffered.has_value()) << c.input;
    EXPECT_EQ(buffered.error().message, c.error) << c.input;
    auto tree = from_value<vxt::FaceRef>(std::move(v));
    ASSERT_FALSE(tree.has_value()) << c.input;
    EXPECT_NE(tree.error().message.find("fewer elements in array"), std::string::npos) << c.input;
  }
}

TEST(RawJson, FieldKeepsAnyValue) {
  // With Json as the target no conversion takes place: the integer 1 stays an integer beside 2.5,
  // and the null is kept.
  EXPECT_EQ(to_compact(read_ok<Json>(R"({"b": [1, 2.5, null]})")), R"({"b":[1,2.5,null]})");
}

// A reading error says where it arose, from a tree and from text alike, so that a user can find the
// faulty member of a large file.
TEST(ErrorPath, NamesTheMemberThatFailed) {
  struct PathCase {
    const char* input;
    const char* message;
    const char* path;
  };
  // Paths count list items from 0 and join members with dots; a variant's name is a step as well,
  // as Datum is in "[1].plane.Datum". A missing member gives the path of the record that lacks it,
  // "[1]", since the name is already in the message. A failure at the root has an empty path.
  const PathCase cases[] = {
      {R"([{"name": "a"}, {"name": "b", "plane": {"Datum": "x"}}])", "invalid type: string \"x\", expected u32",
       "[1].plane.Datum"},
      {R"([{"name": "a", "body_names": ["x", 3]}])", "invalid type: integer `3`, expected a string", "[0].body_names[1]"},
      {R"([{"name": "a", "next": -1}])", "invalid value: integer `-1`, expected u32", "[0].next"},
      {R"([{"name": "a", "color": [0, 1, "2"]}])", "invalid type: string \"2\", expected f32", "[0].color[2]"},
      {R"([{"name": "a"}, {}])", "missing field `name`", "[1]"},
      {R"(5)", "invalid type: integer `5`, expected a sequence", ""},
  };
  for (const auto& c : cases) {
    auto tree = from_value<std::vector<vxt::Part>>(J(c.input));
    ASSERT_FALSE(tree) << c.input;
    EXPECT_EQ(tree.error().message, c.message) << c.input;
    EXPECT_EQ(tree.error().path, c.path) << c.input;
    // From text, only the path is compared, not the message.
    auto text = from_text<std::vector<vxt::Part>>(c.input);
    ASSERT_FALSE(text) << c.input;
    EXPECT_EQ(text.error().path, c.path) << c.input;
  }
  // The " at " part is added only when there is a path; an error at the root keeps its message
  // unchanged.
  EXPECT_EQ(error_text(Error{"missing field `name`", "[1]"}), "missing field `name` at [1]");
  EXPECT_EQ(error_text(Error{"trailing characters at line 1 column 3", ""}), "trailing characters at line 1 column 3");
  // A failed attempt leaves no step behind: the next failure's path is its own.
  auto ok_then_bad = from_value<std::vector<vxt::Part>>(J(R"([{"name": "a", "plane": {"Base": "XY"}}, {"name": 1}])"));
  ASSERT_FALSE(ok_then_bad);
  // The first item passes through plane and Base before the second one fails. Any step left over
  // from it would appear in this path.
  EXPECT_EQ(ok_then_bad.error().path, "[1].name");
}
