/*
 * Checks how tool arguments are read: feature ids, numbers, points, sketch item names, selectors,
 * word lists and camera members. Each reader is called directly on parsed JSON or text, with no
 * application behind it, and gives a value or an error text. Many tests are tables whose expected
 * column holds either one as a string. Errors are expected in French unless an English scope is
 * open, so the place of such a scope within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "sketch/model/model.hpp"
#include "tessellate/display_mesh.hpp"
#include "tool_test_support.hpp"
#include "tools/args.hpp"
#include "tools/selectors.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

// Folds the value or the error into one string, so that a table row can expect either.
std::string outcome(const Read<doc::FeatureId>& r) { return r ? std::to_string(r->value) : r.error(); }

TEST(ToolArguments, FeatureIdsInEveryForm) {
  struct Case {
    const char* args;
    const char* fr;
    const char* en;
  };
  // Any number of leading f or F is dropped, then digits with an optional plus must fill the rest,
  // up to 4294967295, the largest 32-bit value. A number written 7.0 is refused although it is
  // whole. The error quotes the argument as JSON, so strings keep their quotes, and null counts as
  // missing.
  const Case cases[] = {
      {R"({"id": "F7"})", "7", "7"},
      {R"({"id": "f7"})", "7", "7"},
      {R"({"id": "ff12"})", "12", "12"},
      {R"({"id": 7})", "7", "7"},
      {R"({"id": "+7"})", "7", "7"},
      {R"({"id": 4294967295})", "4294967295", "4294967295"},
      {R"({"id": 7.0})", "identifiant de fonction invalide : 7.0", "invalid feature id : 7.0"},
      {R"({"id": -7})", "identifiant de fonction invalide : -7", "invalid feature id : -7"},
      {R"({"id": "F-7"})", "identifiant de fonction invalide : \"F-7\"", "invalid feature id : \"F-7\""},
      {R"({"id": " 7"})", "identifiant de fonction invalide : \" 7\"", "invalid feature id : \" 7\""},
      {R"({"id": "F"})", "identifiant de fonction invalide : \"F\"", "invalid feature id : \"F\""},
      {R"({"id": "+"})", "identifiant de fonction invalide : \"+\"", "invalid feature id : \"+\""},
      {R"({"id": 4294967296})", "identifiant de fonction invalide : 4294967296", "invalid feature id : 4294967296"},
      {R"({"id": "4294967296"})", "identifiant de fonction invalide : \"4294967296\"",
       "invalid feature id : \"4294967296\""},
      {R"({"id": null})", "argument manquant : id", "missing argument : id"},
      {R"({})", "argument manquant : id", "missing argument : id"},
  };
  for (const auto& c : cases) {
    for (bool en : {false, true}) {
      English lang(en);
      EXPECT_EQ(outcome(arg_feature_id(json(c.args), "id")), en ? c.en : c.fr) << c.args;
    }
  }
}

TEST(ToolArguments, NumbersStringsAndIgnoredForms) {
  // No form is converted: the text "5" is not a number, 1 is not a string and "true" is not a
  // boolean. A wrong type is an error for numbers, but reads as absent for strings and booleans.
  Json args = json(R"({"width": "5", "w": 5, "x": 5.5, "n": null, "s": 1, "b": "true",
                       "near": [1, 2, 3, 4], "near2": [1, 2]})");
  {
    English lang(true);
    EXPECT_EQ(arg_number(args, "width").error(), "width : number expected");
    EXPECT_EQ(arg_required_number(args, "missing").error(), "missing argument : missing");
  }
  EXPECT_EQ(arg_number(args, "width").error(), "width : nombre attendu");
  EXPECT_EQ(*arg_number(args, "w"), 5.0);
  EXPECT_EQ(*arg_number(args, "x"), 5.5);
  // Null succeeds with an empty optional inside the result, so "not given" stays distinct from
  // "wrong".
  EXPECT_FALSE(arg_number(args, "n")->has_value());
  EXPECT_EQ(arg_str(args, "s"), std::nullopt);
  EXPECT_EQ(arg_bool(args, "b"), std::nullopt);
  // A fourth coordinate is ignored, while too few make the point absent rather than an error.
  EXPECT_EQ(arg_near_point(args), (Vec3{1, 2, 3}));
  EXPECT_EQ(arg_near_point(json(R"({"near": [1, 2]})")), std::nullopt);
  EXPECT_EQ(arg_value(json("5"), "w"), nullptr);  // not an object: every key absent
}

TEST(ToolArguments, PointsOperationsAndComponents) {
  Json center = json("[1, 2]");
  EXPECT_EQ(arg_point3(&center, "center").error(), "center : [x, y, z] attendu");
  Json good = json("[1, -2, 3.5]");
  // The first star opens the result, the second the optional inside it; a null pointer below
  // succeeds with that optional empty.
  EXPECT_EQ(**arg_point3(&good, "center"), (Vec3{1, -2, 3.5}));
  EXPECT_FALSE(arg_point3(nullptr, "center")->has_value());

  EXPECT_EQ(*arg_boolean_op(json(R"({"operation": "cut"})"), doc::BooleanOp::Union), doc::BooleanOp::Difference);
  EXPECT_EQ(*arg_boolean_op(json(R"({"operation": "new_body"})"), doc::BooleanOp::Union), doc::BooleanOp::NewBody);
  // An operation that is not a string falls back to the default passed in, whereas an unknown
  // word, or a known one in another case, is an error.
  EXPECT_EQ(*arg_boolean_op(json(R"({"operation": 1})"), doc::BooleanOp::Union), doc::BooleanOp::Union);
  EXPECT_EQ(arg_boolean_op(json(R"({"operation": "Cut"})"), doc::BooleanOp::Union).error(), "operation inconnue : Cut");

  // A bare number reads as a list of one. One bad element refuses the whole list, and the error
  // names that element only.
  Json ids = json("[3, 4]"), one = json("3"), text = json(R"("3")"), big = json("[1, 4294967296]");
  EXPECT_EQ(parse_number_list(&ids)->size(), 2u);
  EXPECT_EQ(parse_number_list(&one)->at(0).value, 3u);
  EXPECT_EQ(parse_number_list(&text).error(), "identifiant de composant invalide : \"3\"");
  EXPECT_EQ(parse_number_list(&big).error(), "identifiant de composant invalide : 4294967296");
  EXPECT_EQ(parse_number_list(nullptr).error(), "identifiant de composant invalide : null");
}

// Origin P0, axis ends P1 and P2; a line P3-P4 (L2), a circle about P5 (C0), an arc about P0 (A0).
sketch::Sketch fixture_sketch() {
  // The numbers in the tests depend on this order of calls. The empty sketch already holds P0 to
  // P2 and the axes L0 and L1, so `a` is P3, `b` is P4 and their line is L2. The circle's centre
  // is P5, and the arc adds its start and end as P6 and P7.
  sketch::Sketch s = sketch::empty_sketch();
  auto a = sketch::add_point(s, 0, 5), b = sketch::add_point(s, 10, 5);
  sketch::add_line(s, a, b);
  sketch::add_circle(s, sketch::add_point(s, 20, 0), 3);
  sketch::add_arc(s, s.origin, 4, 0, 1.5);
  return s;
}

// A single item is wrapped in a list to reuse the list's text form, hence the brackets in the
// expected results.
std::string ref_outcome(const sketch::Sketch& s, std::string_view name) {
  auto r = parse_sketch_ref(s, name);
  if (!r) return r.error();
  std::vector<SketchItemRef> one{*r};
  return sketch_refs_text(one);
}

TEST(ToolArguments, SketchItemNames) {
  auto s = fixture_sketch();
  struct Case {
    const char* name;
    const char* result;
  };
  // The letter may be in either case and the number may carry a plus or leading zeros, but
  // suffixes and the words origin, x_axis and y_axis must match exactly: "l2.end" works,
  // "L2.START" does not. L3 is refused because the last line is L2. An error repeats the name as
  // it was given.
  const Case cases[] = {
      {"p3", "[Point(3)]"},
      {"P3", "[Point(3)]"},
      {"P03", "[Point(3)]"},
      {"P+3", "[Point(3)]"},
      {"origin", "[Point(0)]"},
      {"x_axis", "[Line(0)]"},
      {"y_axis", "[Line(1)]"},
      {"L2", "[Line(2)]"},
      {"L2.start", "[Point(3)]"},
      {"l2.end", "[Point(4)]"},
      {"C0.center", "[Point(5)]"},
      {"A0", "[Arc(0)]"},
      {"A0.center", "[Point(0)]"},
      {"A0.start", "[Point(6)]"},
      {"A0.end", "[Point(7)]"},
      {"L0.start", "[Point(0)]"},
      {"L0.end", "[Point(1)]"},
      {"l0.START", "element d'esquisse introuvable : l0.START"},
      {"L2.START", "element d'esquisse introuvable : L2.START"},
      {"P3.start", "element d'esquisse introuvable : P3.start"},
      {"L2.", "element d'esquisse introuvable : L2."},
      {"L3", "element d'esquisse introuvable : L3"},
      {"X0", "element d'esquisse introuvable : X0"},
      {"P", "element d'esquisse introuvable : P"},
      {"S0", "element d'esquisse introuvable : S0"},
      {"", "element d'esquisse introuvable : "},
      {"Origin", "element d'esquisse introuvable : Origin"},
  };
  for (const auto& c : cases) EXPECT_EQ(ref_outcome(s, c.name), c.result) << c.name;

  // Order and duplicates are kept, so naming P3 twice gives two references.
  Json items = json(R"(["P3", "L2", "P3"])");
  auto refs = parse_sketch_refs(s, &items);
  ASSERT_TRUE(refs);
  EXPECT_EQ(sketch_refs_text(*refs), "[Point(3), Line(2), Point(3)]");
  Json bad = json(R"(["P3", 4])");
  EXPECT_EQ(parse_sketch_refs(s, &bad).error(), "nom d'element attendu : 4");
  EXPECT_EQ(parse_sketch_refs(s, nullptr).error(),
            "items : liste de noms d'elements attendue (P3, L2, C0, A1, L2.start\u2026)");
}

TEST(ToolArguments, MergesPartialRecords) {
  Json target = json(R"({"Extrude": {"distance": 10, "operation": "Union", "profile": 3}})");
  merge_json_patch(target, json(R"({"Extrude": {"distance": 5}})"));
  // Both sides have Extrude, so the merge goes inside it: only the distance changes, and operation
  // and profile stay.
  EXPECT_EQ(target, json(R"({"Extrude": {"distance": 5, "operation": "Union", "profile": 3}})"));
  merge_json_patch(target, json(R"({"Revolve": {"angle": 90}})"));
  // A different single key replaces the record whole; joining the keys would leave both Extrude
  // and Revolve in it.
  EXPECT_EQ(target, json(R"({"Revolve": {"angle": 90}})"));
  Json obj = json(R"({"a": 1, "b": 2})");
  merge_json_patch(obj, json(R"({"a": null})"));
  // Null is stored as a value. An RFC 7396 merge patch would remove the key instead.
  EXPECT_EQ(obj, json(R"({"a": null, "b": 2})"));
}

TEST(ToolArguments, NearestFaceAndEdge) {
  tessellate::DisplayMesh mesh;
  // Face 7: a unit triangle in z = 0; face 9: the same triangle lifted to z = 2.
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  mesh.triangles = {0, 1, 2, 3, 4, 5};
  // One entry per triangle, while `triangles` takes three indices for each. The lookup answers
  // with these face numbers, not with the triangle's position.
  mesh.triangle_faces = {7, 9};
  // The point is 0.4 above face 7 and 1.6 below face 9; the next line reverses the two distances.
  EXPECT_EQ(nearest_face(mesh, {0.2, 0.2, 0.4}), 7u);
  EXPECT_EQ(nearest_face(mesh, {0.2, 0.2, 1.6}), 9u);
  EXPECT_EQ(nearest_face(mesh, {5, 5, 1}), 7u);  // equal distance: the first triangle
  EXPECT_EQ(nearest_face(tessellate::DisplayMesh{}, {0, 0, 0}), std::nullopt);

  std::vector<DisplayEdge> edges{
      {{}, false},                        // never chosen
      {{{0, 0, 0}, {1, 0, 0}}, false},    // along x
      {{{0, 2, 0}, {1, 2, 0}}, true},     // skipped
      {{{0, -2, 0}, {1, -2, 0}}, false},  // as far from y = 0 as the next one
      {{{0, 2, 0}, {1, 2, 0}}, false},
      {{{5, 5, 5}}, false},  // a single point
  };
  // The nearest point of edge 1 is its end (1, 0, 0), at distance 2. Measured to its endless line
  // the distance would be 0.
  EXPECT_EQ(nearest_edge(edges, {3, 0, 0}), 1u);  // beyond the end: the end point counts
  EXPECT_EQ(nearest_edge(edges, {0.5, 0, 0}), 1u);
  // Indices count from the start of the span passed in. Here 0 is the flagged edge, which is just
  // as near but passed over, and 1 and 2 lie 2 away on either side.
  EXPECT_EQ(nearest_edge(std::span(edges).subspan(2), {0.5, 0, 0}), 1u);  // the earlier of two ties
  // An edge of one point can be chosen, here from 0.1 away; an edge with no points cannot, as the
  // next check shows.
  EXPECT_EQ(nearest_edge(edges, {5, 5, 4.9}), 5u);
  EXPECT_EQ(nearest_edge(std::span(edges).subspan(0, 1), {0, 0, 0}), std::nullopt);
}

TEST(ToolWords, ViewsDisplaysMatesAndExportFormats) {
  EXPECT_EQ(*parse_standard_view("front"), StandardView::Front);
  EXPECT_EQ(parse_standard_view("Front").error(), "vue inconnue : Front");
  EXPECT_EQ(*parse_display_mode("edges"), DisplayMode::ShadedEdges);
  EXPECT_EQ(parse_display_mode("Shaded").error(), "affichage inconnu : Shaded");
  // An angle mate given without a value starts at 0.
  EXPECT_EQ(*parse_mate_kind("angle", std::nullopt), doc::MateKind(doc::mate_kind::Angle{0.0}));
  EXPECT_EQ(*parse_mate_kind("distance", 4.0), doc::MateKind(doc::mate_kind::Distance{4.0}));
  EXPECT_EQ(parse_mate_kind("glue", std::nullopt).error(), "contrainte inconnue : glue");

  struct Case {
    const char* args;
    const char* path;
    const char* result;
  };
  // A result that is a digit is the format's enum value. The path's extension is read in any case,
  // but the format word must match exactly, so ".STEP" works and "STEP" does not. A name such as
  // ".glb" or ".." has no extension. A format that is not a string is ignored and the path
  // decides. With a format given, an extension that is not known, like ".mesh", raises no
  // conflict.
  const Case cases[] = {
      {"{}", "C:/out/Part.STEP", "0"},
      {R"({"format": "STEP"})", "C:/out/Part.STEP", "format d'export inconnu : STEP"},
      {"{}", "C:/out/part", "format d'export absent : donner format= ou un chemin finissant par .step, .iges, .stl ou .gltf"},
      {"{}", "model.stp242", "format d'export inconnu : stp242"},
      {R"({"format": "step242"})", "model.stp242", "1"},
      {"{}", "a.IGS", "2"},
      {"{}", "a.stl", "3"},
      {"{}", "out/a.glb", "4"},
      {"{}", "out/.glb", "format d'export absent : donner format= ou un chemin finissant par .step, .iges, .stl ou .gltf"},
      {"{}", "out/..", "format d'export absent : donner format= ou un chemin finissant par .step, .iges, .stl ou .gltf"},
      {R"({"format": 5})", "a.gltf", "4"},
      // A format given against the path's own is refused, the STEP schemas sharing one name.
      {R"({"format": "stl"})", "e5.step", "format : stl ne correspond pas a l'extension .step du chemin"},
      {R"({"format": "step"})", "out/a.GLB", "format : step ne correspond pas a l'extension .glb du chemin"},
      {R"({"format": "step242"})", "e5.step", "1"},
      {R"({"format": "iges"})", "e5.igs", "2"},
      {R"({"format": "stl"})", "e5.mesh", "3"},
  };
  for (const auto& c : cases) {
    auto r = export_format(json(c.args), c.path);
    EXPECT_EQ(r ? std::to_string(static_cast<int>(*r)) : r.error(), c.result) << c.args << " " << c.path;
  }

  // This scope lasts to the end of the test, so the French expectations have to come before it.
  English en(true);
  EXPECT_EQ(parse_standard_view("Front").error(), "unknown view : Front");
  EXPECT_EQ(parse_display_mode("Shaded").error(), "unknown display mode : Shaded");
  EXPECT_EQ(parse_mate_kind("glue", std::nullopt).error(), "unknown constraint : glue");
  EXPECT_EQ(export_format(json(R"({"format": "STEP"})"), "C:/out/Part.STEP").error(), "unknown export format : STEP");
}

TEST(ToolWords, CameraMembers) {
  CameraState cam;
  cam.distance = 50;
  // The return value is the error, so nullopt means success. Angles arrive in degrees and are
  // stored in radians: 90 becomes 1.5707963. Members that are not given keep their value, as the
  // distance of 50 does.
  EXPECT_EQ(read_camera_args(json(R"({"yaw": 90})"), cam), std::nullopt);
  EXPECT_FLOAT_EQ(cam.yaw, 1.5707963f);
  EXPECT_EQ(cam.distance, 50.0f);
  EXPECT_EQ(read_camera_args(json(R"({"distance": 0})"), cam), "camera.distance : positive");
  // A failure does not put the camera back, so a caller that wants all or nothing has to read into
  // a copy.
  EXPECT_EQ(read_camera_args(json(R"({"pitch": 45, "target": [0, 0]})"), cam), "camera.target : [x, y, z] attendu");
  EXPECT_FLOAT_EQ(cam.pitch, 0.7853982f);  // read before the failing member
  EXPECT_EQ(read_camera_args(json(R"({"yaw": "x"})"), cam), "yaw : nombre attendu");
  CameraState before = cam;
  // Arguments that are not an object hold no members, so nothing is read and nothing fails.
  EXPECT_EQ(read_camera_args(json("5"), cam), std::nullopt);
  EXPECT_EQ(cam, before);
}

TEST(ToolWords, DrawingWordsAndSheetPoints) {
  EXPECT_EQ(*view_orientation_from_name("iso"), doc::ViewOrientation::Iso);
  EXPECT_EQ(view_orientation_from_name("Top").error(), "orientation inconnue : Top");
  EXPECT_EQ(*dim_kind_from_name("aligned"), doc::DimKind::Aligned);
  EXPECT_EQ(dim_kind_from_name("chord").error(), "cote inconnue : chord");
  // `null` is a default Json, which counts as a point not given. A list of the wrong length or an
  // object is an error naming the argument.
  Json p = json("[3, -2]"), three = json("[1, 2, 3]"), obj = json(R"({"x": 1})"), null;
  EXPECT_EQ(**point_arg(&p, "at"), (std::array<double, 2>{3.0, -2.0}));
  EXPECT_EQ(point_arg(&three, "at").error(), "at : [x, y] attendu");
  EXPECT_EQ(point_arg(&obj, "side").error(), "side : [x, y] attendu");
  EXPECT_FALSE(point_arg(&null, "at")->has_value());
}

TEST(ToolSelectors, NamesAndPositions) {
  // Two parts share a name, and the first one is chosen.
  std::vector<doc::Part> parts(3);
  parts[0].name = "Bracket";
  parts[1].name = "Bracket";
  parts[2].name = "Cover";
  struct Case {
    const char* selector;
    const char* result;
  };
  // A string selects by exact name and an integer by position from 0, so 3 is just past the end of
  // three parts. 2.0 is refused although it is whole.
  const Case cases[] = {
      {R"("Bracket")", "0"},
      {R"("Cover")", "2"},
      {"2", "2"},
      {R"("cover")", "piece introuvable : \"cover\""},
      {"3", "piece introuvable : 3"},
      {"-1", "piece introuvable : -1"},
      {"1.5", "piece introuvable : 1.5"},
      {"2.0", "piece introuvable : 2.0"},
      {"true", "piece introuvable : true"},
      {"null", "piece introuvable : null"},
  };
  for (const auto& c : cases) {
    auto r = select_part_index(parts, json(c.selector));
    EXPECT_EQ(r ? std::to_string(*r) : r.error(), c.result) << c.selector;
  }
  EXPECT_EQ(select_drawing_index({}, json("0")).error(), "mise en plan introuvable : 0");
  EXPECT_EQ(select_assembly_index({}, json(R"("A")")).error(), "assemblage introuvable : \"A\"");
  std::vector<std::string> faces{"top", "side"};
  EXPECT_EQ(*select_face_index(faces, json(R"("side")")), 1u);

  std::vector<Json> values{json(R"("a b")"), json("3"), json(R"({"k": [1, 2]})")};
  // Strings lose their quotes; other values become compact JSON.
  EXPECT_EQ(json_values_to_strings(values), (std::vector<std::string>{"a b", "3", R"({"k":[1,2]})"}));
  std::vector<std::optional<std::filesystem::path>> paths{std::filesystem::path("/d/a.vxtl"), std::nullopt};
  // A document without a path keeps its place in the list as null.
  EXPECT_EQ(other_document_paths(paths), json(R"(["/d/a.vxtl", null])"));
  const std::vector<std::string> recent{"/d/b.vxtl", "/d/a.vxtl"};
  EXPECT_EQ(recent_file_texts(recent), json(R"(["/d/b.vxtl", "/d/a.vxtl"])"));
}

TEST(ToolSelectors, ListElements) {
  EXPECT_EQ(*read_size_list(json("[10, 12.5, 3]")), (std::vector<double>{10, 12.5, 3}));
  EXPECT_EQ(read_size_list(json(R"([1, "2"])")).error(), "size : nombres attendus");
  {
    // A null element is reported as a missing argument under the list's name, while one with too
    // few coordinates gets the shape error.
    English lang(true);
    EXPECT_EQ(read_curve_points(json("[[0, 0, 0], null]")).error(), "points : missing argument");
  }
  EXPECT_EQ(read_curve_points(json("[[0, 0, 0], null]")).error(), "points : argument manquant");
  EXPECT_EQ(read_curve_points(json("[[0, 0]]")).error(), "points : [x, y, z] attendu");
  // Only the first two numbers of an entry are read, so the 9 passes although vertices run from 0
  // to 5. Vertex 6 is refused, and so is 1.0, which is not written as an integer.
  EXPECT_EQ(*read_vertex_pairs(json("[[0, 5, 9]]"), 6), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 5}}));
  EXPECT_EQ(read_vertex_pairs(json("[[0, 1.0]]"), 6).error(), "edges : paire de sommets invalide [0,1.0]");
  EXPECT_EQ(read_vertex_pairs(json("[[0, 6]]"), 6).error(), "edges : paire de sommets invalide [0,6]");
  // Repeated indices are kept as given; each must be below the count of 4.
  EXPECT_EQ(*read_index_list(json("[3, 3]"), "vertices", 4), (std::vector<std::size_t>{3, 3}));
  EXPECT_EQ(read_index_list(json("[4]"), "faces", 4).error(), "faces : indice invalide 4");
  EXPECT_EQ(read_face_names(json(R"(["a", 1])"), "fixed").error(), "fixed : noms de faces attendus");

  NearLookup nothing = [](Vec3) { return std::optional<std::size_t>(); };
  NearLookup second = [](Vec3) { return std::optional<std::size_t>(1); };
  // Indices and near positions may be mixed in one list: 0 is taken as it is, and the position
  // becomes 1 through the lookup.
  EXPECT_EQ(*read_edge_elements(json(R"([0, {"near": [9, 9, 9]}])"), 3, second), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(read_edge_elements(json(R"([{"near": [9, 9, 9]}])"), 3, nothing).error(),
            "arete introuvable : {\"near\":[9,9,9]}");
  // With three edges the last index is 2. The lookup would answer 1, but a plain index does not
  // use it.
  EXPECT_EQ(read_edge_elements(json("[3]"), 3, second).error(), "arete introuvable : 3");
}

}  // namespace
}  // namespace vx::tools
