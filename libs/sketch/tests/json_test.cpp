/*
 * Fixes the JSON form of sketches and their parts, along with the text form that identifies
 * constraints. Reading goes from parsed JSON to a typed value or an error message, and writing
 * goes the other way through the matching to_value functions. The tests take in turn exact error
 * messages, defaults for absent fields, which fields the writer leaves out, a full round trip, the
 * text form, and structs given as arrays. Messages and texts are compared literally, so a change
 * of wording or field order shows up here.
 */
#include "sketch/records/sketch_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

using namespace kind;

// Gives the message of a failed read, or the word read on success, so that good and bad inputs can
// share one table of strings.
template <class T>
std::string read_error(const char* text) {
  auto r = read_value<T>(Json::parse(text));
  return r ? std::string("read") : r.error().message;
}

// The smallest object that reads as a Sketch: ellipses, conics, texts and labels may be absent.
// Its origin and axes name entities that are not in the lists, and it still reads, because reading
// does not check that an index exists.
const char* const base_sketch =
    R"({"points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[],"driven":[],"origin":0,"axes":[0,1]})";

TEST(SketchJson, ReadErrors) {
  struct Case {
    std::string got;
    const char* want;
  };
  // Some rows fix less obvious rules. A wrong type in a present field is reported ahead of a
  // missing one, as with the circle that has no centre. Circle can do without construction but
  // Line cannot. An index must be a whole number without a decimal point, so 2.0 is refused, while
  // a length may be written as the integer 2. Unknown keys such as colour are skipped.
  std::vector<Case> cases = {
      {read_error<Sketch>(base_sketch), "read"},
      {read_error<Sketch>(R"({"points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[],"origin":0,"axes":[0,1]})"),
       "missing field `driven`"},
      {read_error<Sketch>(R"({"points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[],"driven":[]})"),
       "missing field `origin`"},
      {read_error<Sketch>(R"({"points":[],"lines":[],"circles":[],"arcs":[],"splines":[],"constraints":[],"driven":[],"origin":0,"axes":[0]})"),
       "invalid length 1, expected an array of length 2"},
      {read_error<Line>(R"({"a":0,"b":1})"), "missing field `construction`"},
      {read_error<Circle>(R"({"center":0,"radius":2})"), "read"},
      {read_error<Circle>(R"({"radius":"x"})"), "invalid type: string \"x\", expected f64"},
      {read_error<Point>(R"({"pos":[null,1],"fixed":true})"), "invalid type: null, expected f64"},
      {read_error<Line>(R"({"a":2.0,"b":1,"construction":false})"), "invalid type: floating point `2.0`, expected usize"},
      {read_error<Line>(R"({"a":-1,"b":1,"construction":false})"), "invalid value: integer `-1`, expected usize"},
      {read_error<Line>(R"({"a":99,"b":1,"construction":false,"colour":{"any":[1]}})"), "read"},
      {read_error<Line>("7"), "invalid type: integer `7`, expected struct Line"},
      {read_error<Spline>("[]"), "invalid length 0, expected struct Spline with 7 elements"},
      {read_error<TextPath>(R"({"curve":"Line"})"), "invalid type: unit variant, expected newtype variant"},
      {read_error<TextPath>(R"({"curve":{"Lime":0}})"),
       "unknown variant `Lime`, expected one of `Line`, `Circle`, `Arc`, `Spline`, `Ellipse`, `Conic`"},
      {read_error<Constraint>(R"({"Horizontal":[3]})"), "invalid type: sequence, expected usize"},
      {read_error<Constraint>(R"("Coincident")"), "invalid type: unit variant, expected tuple variant"},
      {read_error<Constraint>(R"({"Coincident":[0]})"),
       "invalid length 1, expected tuple variant Constraint::Coincident with 2 elements"},
      {read_error<Constraint>(R"({"Coincident":[0,1,2]})"), "invalid length 3, expected fewer elements in array"},
      {read_error<Constraint>(R"({"Coincident":5})"), "invalid type: integer `5`, expected tuple variant"},
      {read_error<Constraint>(R"({"Distance":[0,1,null]})"), "invalid type: null, expected f64"},
      {read_error<Constraint>(R"({"TangentRoundLine":["Arc",2]})"), "invalid type: unit variant, expected newtype variant"},
      {read_error<Constraint>("3"), "invalid type: integer `3`, expected string or map"},
      {read_error<Constraint>(R"({"a":1,"b":2})"), "invalid value: map, expected map with a single key"},
      {read_error<Constraint>(R"({"ArcEndpoint":[4,1,"Middle"]})"), "unknown variant `Middle`, expected `Start` or `End`"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // The full message lists every kind, so just its start and its last two names are compared.
  // Calling rfind with position 0 tests for a prefix.
  auto unknown = read_error<Constraint>(R"({"Nope":1})");
  EXPECT_EQ(unknown.rfind("unknown variant `Nope`, expected one of `Coincident`, `Horizontal`, ", 0), 0u);
  EXPECT_NE(unknown.find("`TangentSplineAt`, `SplineJoin`"), std::string::npos);
  EXPECT_EQ(constraint_kind_name(55), "SplineJoin");  // the last of the 56 kinds, as the error lists them
}

TEST(SketchJson, DefaultsOnReading) {
  auto s = sketch_from_value_app(Json::parse(base_sketch));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->ellipses.empty() && s->conics.empty() && s->texts.empty() && s->labels.empty());

  auto sp = spline_from_value_app(Json::parse(R"({"points":[0,1,2]})"));
  ASSERT_TRUE(sp);
  // With the points alone given, the remaining members take their defaults, among them the 3.
  EXPECT_EQ(*sp, (Spline{{PointId(0), PointId(1), PointId(2)}, false, 3, false, false, {}, {}}));

  auto t = text_from_value_app(Json::parse(R"({"anchor":3,"content":"A","height":2})"));
  ASSERT_TRUE(t);
  // The fields not set here keep the struct's own defaults, so the comparison shows that reader
  // and struct agree. The two spacing checks further down then pin the actual numbers, which
  // equality alone would let drift.
  Text want;
  want.anchor = PointId(3);
  want.content = "A";
  want.height = 2;
  EXPECT_EQ(*t, want);
  EXPECT_EQ(t->line_spacing, 1.6);
  EXPECT_EQ(t->spacing, 1.0);

  // An explicit null for link reads the same as leaving it out.
  auto p = point_from_value_app(Json::parse(R"({"pos":[1,2],"fixed":false,"link":null})"));
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->link);
  auto path = text_path_from_value_app(Json::parse(R"({"curve":{"Line":0}})"));
  ASSERT_TRUE(path);
  // The missing second member reads as false.
  EXPECT_EQ(*path, (TextPath{LineId(0), false}));
  // The integer 10 is accepted where a double is expected.
  EXPECT_EQ(*constraint_from_value_app(Json::parse(R"({"Radius":[2,10]})")), (Constraint{Radius{CircleId(2), 10.0}}));
  // An end may be written as an object with a null value as well as the plain string, which is
  // read a few lines below.
  EXPECT_EQ(*constraint_from_value_app(Json::parse(R"({"ArcEndpoint":[4,1,{"End":null}]})")),
            (Constraint{ArcEndpoint{PointId(4), ArcId(1), ArcEnd::End}}));
  EXPECT_EQ(*constraint_from_value_app(Json::parse(R"({"TangentRoundLine":[{"Arc":0},2]})")),
            (Constraint{TangentRoundLine{ArcId(0), LineId(2)}}));
  EXPECT_EQ(*arc_end_from_value_app(Json::parse(R"("End")")), ArcEnd::End);
}

TEST(SketchJson, WritingLeavesOutWhatThePartsSay) {
  Sketch s = empty_sketch();
  Json j = sketch_to_value_app(s);
  // Empty lists are written too, so even an empty sketch has all 13 keys.
  EXPECT_EQ(j.size(), 13u);
  EXPECT_EQ(j["texts"], Json::array());
  // Point 0 is there because an empty sketch already holds its origin. An absent link is left out
  // and not written as null.
  EXPECT_FALSE(j["points"][0].contains("link"));

  Spline sp;
  sp.points = {PointId(0), PointId(1)};
  Json js = spline_to_value_app(sp);
  // Absent values are not treated alike: an empty inner list is dropped, while missing handles
  // still appear as two nulls. Reading the result back gives an equal spline either way.
  EXPECT_FALSE(js.contains("inner"));
  EXPECT_EQ(js["handles"], Json::parse("[null,null]"));
  EXPECT_EQ(*spline_from_value_app(js), sp);

  Text t;
  t.anchor = PointId(0);
  // The default alignment is left out, so the key appears once align is set to something else, as
  // with Center below.
  EXPECT_FALSE(text_to_value_app(t).contains("align"));
  EXPECT_FALSE(text_to_value_app(t).contains("path"));
  t.align = TextAlign::Center;
  EXPECT_EQ(text_to_value_app(t)["align"], "Center");

  Ellipse e{PointId(1), PointId(2), 1.5, false, std::nullopt};
  Json je = ellipse_to_value_app(e);
  // Unlike link and path, missing ends are written as null.
  EXPECT_TRUE(je["ends"].is_null());
  EXPECT_EQ(*ellipse_from_value_app(je), e);

  // JSON has no number for NaN, so it is written as null. A null coordinate is refused on reading,
  // so such a point does not make the round trip.
  Point nan_point{{std::numeric_limits<double>::quiet_NaN(), 1}, false, std::nullopt};
  Json jp = point_to_value_app(nan_point);
  EXPECT_TRUE(jp["pos"][0].is_null());
  EXPECT_FALSE(point_from_value_app(jp));

  // A constraint with one member holds it bare; with several it holds an array in member order. A
  // member that can be of more than one kind is an object naming its kind, as in the two cases
  // that follow.
  EXPECT_EQ(constraint_to_value_app(Horizontal{LineId(4)}), Json::parse(R"({"Horizontal":4})"));
  EXPECT_EQ(constraint_to_value_app(Distance{PointId(0), PointId(3), 25.0}), Json::parse(R"({"Distance":[0,3,25.0]})"));
  EXPECT_EQ(constraint_to_value_app(TangentRounds{CircleId(0), ArcId(2), false}),
            Json::parse(R"({"TangentRounds":[{"Circle":0},{"Arc":2},false]})"));
  EXPECT_EQ(constraint_to_value_app(SplineJoin{SplineId(0), ArcEnd::Start, LineId(7), true}),
            Json::parse(R"({"SplineJoin":[0,"Start",{"Line":7},true]})"));
  EXPECT_EQ(constraint_to_value_app(Distance{PointId(0), PointId(1), std::nan("")}),
            Json::parse(R"({"Distance":[0,1,null]})"));
}

TEST(SketchJson, RoundTripOfAFullSketch) {
  // Puts something into every list, so that a field lost by the writer or the reader makes the
  // result differ instead of comparing two empties. Optional members are filled for the same
  // reason: the inner handle, the ellipse ends, the text path and the point link.
  Sketch s = empty_sketch();
  Rectangle r = add_rectangle(s, 0, 0, 4, 2);
  auto [arc, a, b] = add_arc(s, r.p2, 1, 0, 1);
  add_circle(s, r.p1, 3);
  SplineId sp = add_spline(s, {r.p0, r.p1, r.p2});
  s.splines[sp.index].inner.push_back({r.p1, r.p3});
  s.ellipses.push_back(Ellipse{r.p0, r.p1, 0.5, true, std::pair{a, b}});
  s.conics.push_back(Conic{r.p0, r.p2, r.p1, 0.4, false});
  Text t;
  t.anchor = r.p3;
  t.content = "Vx";
  t.height = 3;
  t.path = TextPath{arc, true};
  s.texts.push_back(t);
  s.driven.push_back(Distance{r.p0, r.p2, 4.5});
  s.labels.push_back(DimLabel{"D3-5", {1, -2}});
  s.points[r.p0.index].link = Link{9, 1};
  auto back = sketch_from_value_app(sketch_to_value_app(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(ConstraintTextForm, IdentifiesConstraints) {
  struct Row {
    Constraint c;
    const char* text;
  };
  // The number rows show the rules for doubles: whole values keep a trailing .0, very small and
  // very large ones use an exponent, and the sign of zero is kept.
  std::vector<Row> rows = {
      {Coincident{PointId(0), PointId(5)}, "Coincident(PointId(0), PointId(5))"},
      {Distance{PointId(1), PointId(2), 40.0}, "Distance(PointId(1), PointId(2), 40.0)"},
      {ArcEndpoint{PointId(7), ArcId(1), ArcEnd::End}, "ArcEndpoint(PointId(7), ArcId(1), End)"},
      {TangentRounds{CircleId(0), ArcId(2), false}, "TangentRounds(Circle(CircleId(0)), Arc(ArcId(2)), false)"},
      {Length{LineId(0), 1e-5}, "Length(LineId(0), 1e-5)"},
      {Length{LineId(0), 100}, "Length(LineId(0), 100.0)"},
      {Length{LineId(0), 1.5e16}, "Length(LineId(0), 1.5e16)"},
      {Length{LineId(0), -12.75}, "Length(LineId(0), -12.75)"},
      {Length{LineId(0), -0.0}, "Length(LineId(0), -0.0)"},
      {Length{LineId(0), std::numeric_limits<double>::infinity()}, "Length(LineId(0), inf)"},
      {Horizontal{LineId(4)}, "Horizontal(LineId(4))"},
      {SplineJoin{SplineId(0), ArcEnd::Start, ConicId(1), true}, "SplineJoin(SplineId(0), Start, Conic(ConicId(1)), true)"},
  };
  for (const Row& r : rows) EXPECT_EQ(constraint_text_form(r.c), r.text);
  // Constraints are the same when they are written the same, and swapping the points changes the
  // text.
  EXPECT_FALSE(same_constraint(Coincident{PointId(0), PointId(5)}, Coincident{PointId(5), PointId(0)}));
  // Here the answer is the opposite of what == on doubles gives: 0.0 and -0.0 differ, while two
  // NaN values with different payloads match.
  EXPECT_FALSE(same_constraint(Length{LineId(0), 0.0}, Length{LineId(0), -0.0}));
  EXPECT_TRUE(same_constraint(Length{LineId(0), std::nan("")}, Length{LineId(0), std::nan("1")}));
}

// Writes a value through its codec into a string. The sink refers to out, so out has to exist
// before it and is returned after the codec has finished.
template <class T>
std::string text_of(const T& v) {
  std::string out;
  record::StringSink sink(out);
  record::TextOut o{&sink, false};
  record::Codec<T>::text(v, o);
  return out;
}

TEST(SketchTextForm, IdPairsPrintAsListsOfTwo) {
  // The trailing groups are the handles, with just the second one set, and one inner pair.
  Spline spline{{PointId(0), PointId(1)}, false, 3, false, false, {std::nullopt, PointId(7)},
                {{PointId(1), PointId(2)}}};
  const std::string t = text_of(spline);
  // Looks for fragments so that the other fields are not fixed here; the whole text is printed on
  // failure.
  EXPECT_NE(t.find("handles: [None, Some(PointId(7))]"), std::string::npos) << t;
  EXPECT_NE(t.find("inner: [[PointId(1), PointId(2)]]"), std::string::npos) << t;
  const std::string bare = text_of(Spline{{PointId(0), PointId(1)}, false, 3, false, false, {}, {}});
  EXPECT_NE(bare.find("handles: [None, None]"), std::string::npos) << bare;
  EXPECT_NE(bare.find("inner: []"), std::string::npos) << bare;
  // The pair as a whole is optional here, so Some wraps the list. In handles each element is
  // optional and carries its own Some or None.
  const std::string arc = text_of(Ellipse{PointId(0), PointId(1), 2, false, std::pair{PointId(3), PointId(4)}});
  EXPECT_NE(arc.find("ends: Some([PointId(3), PointId(4)])"), std::string::npos) << arc;
  EXPECT_NE(text_of(Ellipse{PointId(0), PointId(1), 2, false, std::nullopt}).find("ends: None"), std::string::npos);
  EXPECT_EQ(text_of(std::pair{LineId(0), LineId(1)}), "[LineId(0), LineId(1)]");
}

}  // namespace
}  // namespace vx::sketch

namespace vx::sketch {
namespace {

TEST(SketchJson, ArrayForms) {
  // A struct may also come as an array of its fields in order, and trailing fields that have
  // defaults may be left off: here the link, and in the next check everything after the points.
  EXPECT_EQ(*point_from_value_app(Json::parse("[[1,2],true]")), (Point{{1, 2}, true, std::nullopt}));
  EXPECT_EQ(*spline_from_value_app(Json::parse("[[0,1]]")), (Spline{{PointId(0), PointId(1)}, false, 3, false, false, {}, {}}));
  // Construction has no default for a line, so two elements are too few. The message names the
  // full number of fields and not the smallest accepted one.
  EXPECT_EQ(read_error<Line>("[0,1]"), "invalid length 2, expected struct Line with 4 elements");
  // Position decides the field, so lists that an object could omit must hold their place here: ten
  // lists precede the origin. Twelve elements are enough because the last field has a default;
  // with eleven, below, the axes are missing.
  auto s = sketch_from_value_app(Json::parse("[[],[],[],[],[],[],[],[],[],[],0,[0,1]]"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->axes, (std::pair{LineId(0), LineId(1)}));
  EXPECT_EQ(read_error<Sketch>("[[],[],[],[],[],[],[],[],[],[],0]"),
            "invalid length 11, expected struct Sketch with 13 elements");
  EXPECT_EQ(read_error<Text>("[0,\"A\"]"), "invalid length 2, expected struct Text with 11 elements");
}

}  // namespace
}  // namespace vx::sketch
