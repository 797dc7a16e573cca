/*
 * Checks the readers that turn JSON tool arguments into typed values, the builders that turn
 * document data back into JSON answers, and the geometry helpers beside them. Most tests walk a
 * table of cases in which a result or an error is flattened to one string, so values and messages
 * are compared the same way. Messages are French unless a scoped language object is alive, and
 * that setting is shared by the code under test, so each switch is held in a block or at the end
 * of a test. The form tests start from one small cube whose vertex and face numbering their
 * expected numbers rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "app/assembly_scene/interference.hpp"
#include "app/render/appearance_edit.hpp"
#include "doc-model/records/app_values.hpp"
#include "kernel/adapter/adapter.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/answers.hpp"
#include "tools/form_args.hpp"
#include "tools/output_args.hpp"
#include "tools/placements.hpp"
#include "control/folder_listing.hpp"
#include "tools/workspace_args.hpp"

namespace vx::tools {
namespace {

using app::ComponentBodyEntry;

template <class T>
std::string text_of(const Read<T>& r, auto&& show) {
  // The callback runs only on success because it receives the dereferenced value. The prefix keeps
  // a message from being mistaken for a shown value.
  return r ? show(*r) : "error: " + r.error();
}

// ---- drawing, appearance and simulation arguments

TEST(WorkspaceArgs, SheetAndDrawingFileFormats) {
  // Matching ignores case by raising the text to capitals first, which is why the refusal of
  // "Letter" quotes LETTER.
  EXPECT_EQ(parse_sheet_format("a3"), doc::SheetFormat::A3);
  EXPECT_EQ(parse_sheet_format("A0"), doc::SheetFormat::A0);
  EXPECT_EQ(parse_sheet_format("Letter").error(), "format de feuille inconnu : LETTER");
  EXPECT_EQ(parse_sheet_format("A5").error(), "format de feuille inconnu : A5");
  // Spaces are not trimmed. The message holds two spaces, its own and the one that came with the
  // argument.
  EXPECT_EQ(parse_sheet_format(" a4").error(), "format de feuille inconnu :  A4");

  struct Case {
    const char* args;
    const char* path;
    const char* result;
  };
  // A textual "format" wins over the extension, a value of another type is ignored, and a path
  // without extension means Pdf. Only the last path component counts, so "dir.dxf/plan" is Pdf,
  // and ".dxf" is a bare name that begins with a dot rather than an extension. Unknown formats are
  // quoted in small letters from either source.
  const Case cases[] = {
      {"{}", "plan.DXF", "Dxf"},
      {"{}", "plan", "Pdf"},
      {"{}", "sheets/plan.svg", "Svg"},
      {"{}", "dir.dxf/plan", "Pdf"},
      {"{}", ".dxf", "Pdf"},
      {"{}", "a/..", "Pdf"},
      {"{}", "", "Pdf"},
      {R"({"format": "SVG"})", "plan.pdf", "Svg"},
      {R"({"format": 5})", "plan.dxf", "Dxf"},
      {"{}", "plan.png", "error: format de mise en plan inconnu : png"},
      {R"({"format": "DWG"})", "plan.pdf", "error: format de mise en plan inconnu : dwg"},
  };
  // Indexed by the enumerator's value, so this order must follow that of DrawingFileFormat.
  const char* names[] = {"Pdf", "Dxf", "Svg"};
  for (const auto& c : cases)
    EXPECT_EQ(text_of(drawing_file_format(json(c.args), c.path),
                      [&](DrawingFileFormat f) { return std::string(names[static_cast<int>(f)]); }),
              c.result)
        << c.args << " " << c.path;
}

TEST(WorkspaceArgs, AppearanceSearchInTheLanguageOfTheMoment) {
  EXPECT_EQ(find_appearance("CHROME")->name, "Chrome");
  EXPECT_EQ(find_appearance("aluminium poli")->finish, doc::Finish::Metal);
  EXPECT_EQ(find_appearance("laiton")->color, (doc::Rgb{0.91f, 0.78f, 0.42f}));
  // A beginning is enough when a single preset matches it.
  EXPECT_EQ(find_appearance("Lait")->name, "Laiton");
  // Two names begin so: the text lists every preset.
  auto ambiguous = find_appearance("Aluminium");
  // Stops the test here, since the checks below read the error of a failed search.
  ASSERT_FALSE(ambiguous);
  EXPECT_TRUE(
      ambiguous.error().starts_with("apparence inconnue ou ambigue : Aluminium (Plastique blanc brillant, "
                                    "Plastique noir brillant, "))
      << ambiguous.error();
  // Chrome does not begin with the searched word, so finding it shows that the list is not limited
  // to the candidates.
  EXPECT_NE(ambiguous.error().find(", Chrome, "), std::string::npos);
  EXPECT_TRUE(find_appearance("zzz").error().starts_with("apparence inconnue ou ambigue : zzz ("));
  // The presets are named in the model's language.
  i18n::LanguageScope en(true);
  // The scope above lasts to the end of the test, so the French name that matched earlier must now
  // fail.
  EXPECT_EQ(find_appearance("brass")->name, "Brass");
  EXPECT_FALSE(find_appearance("laiton"));
}

TEST(WorkspaceArgs, FaceNamesComponentPathsAndVectors) {
  // Brackets show where each name ends: two names give "[Top][Side 2]", and an empty list gives an
  // empty string.
  auto names = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& n : v) out += "[" + n + "]";
    return out;
  };
  struct Case {
    const char* args;
    const char* result;
  };
  // An absent key and a null both mean no faces, and a lone string is a list of one. A wrong
  // element inside an array gets the plain message, while a value of the wrong type altogether is
  // quoted after it as compact JSON.
  const Case faces[] = {
      {"{}", ""},
      {R"({"faces": null})", ""},
      {R"({"faces": "Top"})", "[Top]"},
      {R"({"faces": ["Top", "Side 2"]})", "[Top][Side 2]"},
      {R"({"faces": ["Top", 4]})", "error: faces : noms de faces attendus"},
      {R"({"faces": 4})", "error: faces : noms de faces attendus, 4"},
      {R"({"faces": {"a": 1}})", "error: faces : noms de faces attendus, {\"a\":1}"},
  };
  for (const auto& c : faces) EXPECT_EQ(text_of(arg_face_names(json(c.args), "faces"), names), c.result) << c.args;

  auto ids = [](const std::vector<doc::ComponentId>& v) {
    std::string out;
    for (const auto& id : v) out += "[" + std::to_string(id.value) + "]";
    return out;
  };
  // A lone number is a path of one component. The largest id is 4294967295; cut to 32 bits,
  // 4294967297 would become 1. Inside an array, a negative or textual element gets the general
  // message, whereas an unsigned number that is too large is quoted.
  const Case paths[] = {
      {"{}", ""},
      {R"({"component": [1, 2]})", "[1][2]"},
      {R"({"component": 3})", "[3]"},
      {R"({"component": []})", ""},
      {R"({"component": 4294967295})", "[4294967295]"},
      // Ids beyond 32 bits, negative or fractional would name another component: refused.
      {R"({"component": -1})", "error: identifiant de composant invalide : -1"},
      {R"({"component": 2.5})", "error: identifiant de composant invalide : 2.5"},
      {R"({"component": 4294967297})", "error: identifiant de composant invalide : 4294967297"},
      {R"({"component": [1, 4294967296]})", "error: identifiant de composant invalide : 4294967296"},
      {R"({"component": [1, "2"]})", "error: component : identifiants de composants attendus"},
      {R"({"component": [1, -2]})", "error: component : identifiants de composants attendus"},
      {R"({"component": "1"})", "error: component : chemin de composants attendu, \"1\""},
  };
  for (const auto& c : paths)
    EXPECT_EQ(text_of(arg_component_path(json(c.args), "component"), ids), c.result) << c.args;

  // An absent vector is a successful read holding nothing, so "none" must stay distinct from the
  // error text.
  auto triple = [](const std::optional<Vec3>& v) {
    return v ? record::to_compact(Json::array({(*v)[0], (*v)[1], (*v)[2]})) : std::string("none");
  };
  // Whole numbers are accepted and become doubles, hence 0 prints as 0.0. A wrong count, a wrong
  // element and a value that is no array share one message.
  const Case vectors[] = {
      {"{}", "none"},
      {R"({"vector": [0, 0, -9.81]})", "[0.0,0.0,-9.81]"},
      {R"({"vector": [0, -9.81]})", "error: vector : trois nombres attendus"},
      {R"({"vector": [0, 0, "1"]})", "error: vector : trois nombres attendus"},
      {R"({"vector": 3})", "error: vector : trois nombres attendus"},
  };
  for (const auto& c : vectors) EXPECT_EQ(text_of(arg_vector3(json(c.args), "vector"), triple), c.result) << c.args;
}

// ---- drawing answers

TEST(WorkspaceArgs, SheetAndViewRecords) {
  doc::Sheet sheet;
  sheet.name = "Feuille 1";
  sheet.format = doc::SheetFormat::A3;
  sheet.portrait = true;
  // Sizes are width then height, so portrait A3 is 297 by 420. Views are written out as records,
  // while dimensions, annotations and tables appear only as counts.
  EXPECT_EQ(drawing_sheet_json(sheet), json(R"({"name": "Feuille 1", "format": "A3", "portrait": true,
      "size_mm": [297.0, 420.0], "views": [], "dimensions": 0, "annotations": 0, "tables": 0})"));
  // Landscape swaps the two sides and leaves the format name alone.
  sheet.portrait = false;
  EXPECT_EQ(drawing_sheet_json(sheet)["size_mm"], json("[420.0, 297.0]"));
  // The flag means portrait: false puts the long side first.
  EXPECT_EQ(sheet_size_mm(doc::SheetFormat::A0, false), (std::array<double, 2>{1189, 841}));
  EXPECT_EQ(sheet_size_mm(doc::SheetFormat::A4, true), (std::array<double, 2>{210, 297}));

  doc::DrawingView view;
  view.id = 4;
  view.kind = doc::view_kind::Projected{};
  // JSON has no infinity and no NaN, so this coordinate and the scale below must come out as null,
  // while the finite 120.5 beside them is kept.
  view.at = {120.5, std::numeric_limits<double>::infinity()};
  view.scale = std::nan("");
  view.label = "B";
  view.shaded = true;
  EXPECT_EQ(drawing_view_json(view), json(R"({"id": 4, "kind": "Projected", "at": [120.5, null], "scale": null,
                                             "label": "B", "hidden": false, "shaded": true})"));
  // The counts differ from one another, 2 views, 3 dimensions and 1 table, so that a mix-up
  // between the lists would show.
  sheet.views = {view, view};
  sheet.dimensions.resize(3);
  sheet.tables.resize(1);
  Json counted = drawing_sheet_json(sheet);
  EXPECT_EQ(counted["views"].size(), 2u);
  EXPECT_EQ(counted["dimensions"], 3u);
  EXPECT_EQ(counted["tables"], 1u);
  EXPECT_EQ(view_kind_name(doc::view_kind::Base{}), "Base");

  // The flag tells whether a reference was found: true reads "ok" and false "orphan". A reference
  // absent from the table, like e3, has not been resolved yet and reads "pending".
  const ResolvedReferences table{{"e1", true}, {"e2", false}};
  EXPECT_EQ(dimension_ref_statuses({"e1", "e2", "e3"}, table), (std::vector<std::string>{"ok", "orphan", "pending"}));
  // With an empty table nothing is called an orphan.
  EXPECT_EQ(dimension_ref_statuses({"e1"}, {}), std::vector<std::string>{"pending"});
}

TEST(WorkspaceArgs, FolderListingSortedWithoutFollowingLinks) {
  testing::TempFolder folder;
  const auto root = folder.path();
  // An empty folder is a success with no entries and a missing one is a failure, so a caller can
  // tell them apart.
  EXPECT_TRUE(control::list_folder_sorted(root)->empty());
  EXPECT_FALSE(control::list_folder_sorted(root / "missing"));
  // Entries are created out of order, b, c.mtlx, a.txt, so that the sorted result cannot come from
  // creation order. Folders and files are sorted together, not in two groups.
  std::filesystem::create_directory(root / "b");
  std::ofstream(root / "c.mtlx") << "x";
  std::ofstream(root / "a.txt") << "x";
  // The link points to a real folder and must still be listed with a false folder flag, so that a
  // walk which descends into folders does not go through it.
  std::filesystem::create_directory_symlink(root / "b", root / "link");
  auto listed = control::list_folder_sorted(root);
  ASSERT_TRUE(listed);
  // The entries are indexed below, so a wrong count has to end the test first.
  ASSERT_EQ(listed->size(), 4u);
  EXPECT_EQ((*listed)[0], (control::FolderEntry{root / "a.txt", false}));
  EXPECT_EQ((*listed)[1], (control::FolderEntry{root / "b", true}));
  EXPECT_EQ((*listed)[2], (control::FolderEntry{root / "c.mtlx", false}));
  EXPECT_EQ((*listed)[3], (control::FolderEntry{root / "link", false}));
}

// ---- placements and the assembly helpers

void expect_near(const Vec3& got, const Vec3& want) {
  // Rotations go through square roots and products, so coordinates are compared within a small
  // absolute tolerance rather than exactly.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST(WorkspaceArgs, PlacementsAndTheirInverses) {
  // Rotations are stored x, y, z, w. This one is the identity with length 2, and the length must
  // not scale the point: (1, 2, 3) only moves to (11, 2, 3).
  const doc::Transform shifted{{10, 0, 0}, {0, 0, 0, 2}};
  expect_near(apply_placement(placement_matrix(shifted), {1, 2, 3}), {11, 2, 3});
  expect_near(apply_placement(placement_matrix(inverse_placement(shifted)), {11, 2, 3}), {1, 2, 3});
  // A quarter turn about z, not of unit length as stored.
  const doc::Transform turned{{1, 2, 3}, {0, 0, 1, 1}};
  // The turn takes (1, 0, 0) to (0, 1, 0), and adding the translation (1, 2, 3) gives (1, 3, 3).
  // Rotation therefore comes before translation.
  expect_near(apply_placement(placement_matrix(turned), {1, 0, 0}), {1, 3, 3});
  const auto inverse = inverse_placement(turned);
  // Going there and back must return the starting point, which also fails if the inverse merely
  // negates the translation without turning it.
  expect_near(apply_placement(placement_matrix(inverse), apply_placement(placement_matrix(turned), {4, -5, 6})),
              {4, -5, 6});
  // The unit inverse has z and w of size 1/√2 with opposite signs, hence a product of -0.5. The
  // product is tested because a quaternion and its negative are the same rotation. Without
  // normalisation, (0, 0, -1, 1) would give -1.
  EXPECT_NEAR(inverse.rotation[2] * inverse.rotation[3], -0.5, 1e-12);

  // Path and key must pass through unchanged, since they are what ties an inverse to its
  // component.
  const std::vector<ComponentPlacementEntry> entries{{{{3}, {4}}, "3/4", turned}};
  auto inverses = inverse_placements(entries);
  ASSERT_EQ(inverses.size(), 1u);
  EXPECT_EQ(inverses[0].path, (std::vector<doc::ComponentId>{{3}, {4}}));
  EXPECT_EQ(inverses[0].key, "3/4");
  EXPECT_EQ(inverses[0].inverse, inverse);

  // A missing placement keeps its slot with the flag down, so matrix indices still match those of
  // the input.
  const std::vector<std::optional<doc::Transform>> optional{shifted, std::nullopt};
  auto matrices = placement_matrices(optional);
  ASSERT_EQ(matrices.size(), 2u);
  EXPECT_TRUE(matrices[0].placed);
  // The translation sits in the last column of each row.
  EXPECT_EQ(matrices[0].matrix[0][3], 10.0);
  EXPECT_FALSE(matrices[1].placed);

  // The origin takes the whole placement, (1, 0, 0) to (1, 3, 3), but the axes are directions and
  // only turn.
  const auto frame = frame_in_assembly(reference_frame::TwoAxes{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, turned);
  expect_near(frame.origin, {1, 3, 3});
  expect_near(frame.x, {0, 1, 0});
  expect_near(frame.y, {0, 0, 1});
  expect_near(frame.z, {1, 0, 0});  // (x × z) = -y, turned a quarter about z
  // A pure shift moves the world origin and leaves the axes as they were.
  const auto world = frame_in_assembly(reference_frame::World{}, shifted);
  expect_near(world.origin, {10, 0, 0});
  expect_near(world.z, {0, 0, 1});
}

TEST(WorkspaceArgs, InterferenceRecordsAndComponentPaths) {
  const std::vector<std::string> paths{"Carter", "Carter / Axe"};
  // The first two numbers index the list of paths. Index 5 lies past its two names and gives a
  // null name, and a volume that is not a number gives null too, so the record is kept rather than
  // dropped.
  const std::vector<Interference> found{{0, 1, 12.5}, {1, 5, std::nan("")}};
  EXPECT_EQ(interference_json(paths, found), json(R"([{"a": "Carter", "b": "Carter / Axe", "volume_mm3": 12.5},
                                                      {"a": "Carter / Axe", "b": null, "volume_mm3": null}])"));

  // Component 1 of assembly 0 is itself assembly 1, which holds component 7. Component 2 is a
  // part.
  std::vector<doc::Assembly> assemblies(2);
  assemblies[0].components = {doc::Component{{1}, "Carter", doc::component_source::Assembly{1}, {}, false},
                              doc::Component{{2}, "Vis", doc::component_source::Part{0}, {}, false}};
  assemblies[1].components = {doc::Component{{7}, "Axe", doc::component_source::Part{0}, {}, false}};
  // Captures the assemblies by reference, so the duplicate added further down is seen by later
  // calls.
  auto text = [&](std::vector<doc::ComponentId> path, std::size_t top = 0) {
    return component_path_text(assemblies, top, path);
  };
  // Id 1 is found in assembly 0 and leads into assembly 1, where id 7 is found.
  EXPECT_EQ(text({{1}, {7}}), "Carter / Axe");
  // An id that is not found ends the walk, and the names gathered so far are kept.
  EXPECT_EQ(text({{1}, {9}}), "Carter");
  EXPECT_EQ(text({{2}}), "Vis");
  EXPECT_EQ(text({}), "");
  // A starting assembly past the end of the list gives an empty text.
  EXPECT_EQ(text({{7}}, 5), "");
  // A part component keeps the search in the same assembly.
  EXPECT_EQ(text({{2}, {1}}), "Vis / Carter");
  // Of two components with one id the first names it; one namer for many paths names each alike.
  assemblies[0].components.push_back(doc::Component{{2}, "Double", doc::component_source::Part{0}, {}, false});
  EXPECT_EQ(text({{2}}), "Vis");
  // Built after the last change to the assemblies, so that the namer and component_path_text
  // answer from the same components.
  app::ComponentPathNamer namer(assemblies);
  // The paths cover a nested component, the duplicate id, an unknown id, a part followed by an
  // assembly and the empty path. The results are compared with the single-path function, so the
  // two ways of naming cannot drift apart.
  for (const std::vector<doc::ComponentId>& path : std::vector<std::vector<doc::ComponentId>>{
           {{1}, {7}}, {{2}}, {{1}, {9}}, {{2}, {1}, {7}}, {}})
    EXPECT_EQ(namer.text(0, path), text(path));
  EXPECT_EQ(namer.text(5, std::vector<doc::ComponentId>{{7}}), "");

  // French uses the comma for decimals, which is why coordinates are separated by semicolons. Both
  // languages print three decimals.
  EXPECT_EQ(point_text({1, 2.5, 3}), "1,000 ; 2,500 ; 3,000");
  English en(true);
  EXPECT_EQ(point_text({1, 2.5, 3}), "1.000 ; 2.500 ; 3.000");
}

TEST(WorkspaceArgs, InterferencesOfPlacedCubes) {
  std::vector<kernel::bridge::ShapeHandle> solids;
  // The box is centred on its position: along x it spans -5 to 5, as the bounds checked below for
  // the shifted copy confirm.
  solids.push_back(*kernel::adapter::make_primitive(kernel::adapter::primitive::Box{10, 10, 10}, {0, 0, 0}));
  solids.emplace_back();  // a part without a body
  const doc::Transform here{{0, 0, 0}, {0, 0, 0, 1}};
  const doc::Transform beside{{10, 0, 0}, {0, 0, 0, 1}};  // sharing one face
  const doc::Transform across{{5, 0, 0}, {0, 0, 1, 1}};   // half over, turned a quarter
  // Each entry pairs an index into the solids with a placement. Index 1 has no shape and index 7
  // lies past the two solids.
  const std::vector<ComponentBodyEntry> entries{{0, here}, {1, here}, {0, here}, {0, beside}, {7, here}, {0, across}};
  auto placed = place_component_bodies(entries, solids);
  // Unusable entries keep their place, so the indices of a found pair can be read as indices of
  // this list.
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_TRUE(placed[0].usable);
  EXPECT_FALSE(placed[1].usable);
  EXPECT_FALSE(placed[4].usable);
  EXPECT_NEAR(placed[0].volume, 1000, 1e-6);
  // Shifted by 10, the span -5 to 5 becomes 5 to 15. Bounds get a looser tolerance than volumes.
  EXPECT_NEAR(placed[3].min[0], 5, 1e-3);
  EXPECT_NEAR(placed[3].max[0], 15, 1e-3);
  // Pairs come with the smaller index first and in rising order: 0-2, 0-5, 2-5, 3-5. Entries 1 and
  // 4 are skipped as unusable.
  auto found = find_interferences(placed);
  // The identical pair, and the turned cube against the three in place; never the neighbours by a face.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].first, 0u);
  EXPECT_EQ(found[0].second, 2u);
  EXPECT_NEAR(found[0].volume, 1000, 1e-6);
  EXPECT_EQ(found[1].second, 5u);
  // A quarter turn leaves the cube's outline as it was, so moved by 5 it spans 0 to 10 in x. It
  // shares 0 to 5 with the cube in place: 5 x 10 x 10 = 500.
  EXPECT_NEAR(found[1].volume, 500, 1e-6);
  EXPECT_EQ(found[2].first, 2u);
  EXPECT_EQ(found[3].first, 3u);
  // The neighbour spans 5 to 15 and shares 5 to 10 with the turned cube, again 500.
  EXPECT_NEAR(found[3].volume, 500, 1e-6);
}

TEST(WorkspaceArgs, ClosestPointOfATriangle) {
  const Vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  struct Case {
    Vec3 p, want;
  };
  // One point for each region around the triangle: the face, three corners and three edges. The
  // last case is the least direct: (3, 3) is nearest to the line x + y = 4 at (2, 2), and its
  // height of -2 is dropped.
  const Case cases[] = {
      {{1, 1, 5}, {1, 1, 0}},    // over the face: its projection
      {{-1, -2, 3}, {0, 0, 0}},  // beyond a
      {{6, -1, 0}, {4, 0, 0}},   // beyond b
      {{-1, 7, 0}, {0, 4, 0}},   // beyond c
      {{2, -3, 1}, {2, 0, 0}},   // beside ab
      {{-3, 2, 0}, {0, 2, 0}},   // beside ac
      {{3, 3, -2}, {2, 2, 0}},   // beside bc
  };
  for (const auto& c0 : cases) expect_near(closest_point_on_triangle(c0.p, a, b, c), c0.want);
}

TEST(WorkspaceArgs, ChainPolygonClosesWithinAMillionth) {
  using kernel::traits::Point2;
  namespace profile = kernel::traits::profile;
  // Three lines that end at (gap, 0) instead of the origin, so the argument is exactly the
  // distance left open.
  auto chain = [](double gap) {
    return std::vector<kernel::traits::ProfileCurve>{profile::Line{{0, 0}, {10, 0}}, profile::Line{{10, 0}, {10, 10}},
                                                    profile::Line{{10, 10}, {gap, 0}}};
  };
  // 5e-7 is under the limit of 1e-6, so the end counts as the start and is not repeated: three
  // points remain.
  auto closed = chain_polygon(chain(5e-7));
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.points.size(), 3u);
  // 2e-6 is over the limit, so the chain stays open and its true end is kept as a fourth point.
  auto open = chain_polygon(chain(2e-6));
  EXPECT_FALSE(open.closed);
  ASSERT_EQ(open.points.size(), 4u);
  EXPECT_EQ(open.points.back(), (Point2{2e-6, 0}));
  // An empty chain is accepted and gives an empty polygon.
  EXPECT_TRUE(chain_polygon({}).points.empty());
  // Two points back at the start make no polygon and add nothing.
  auto there_and_back = chain_polygon(std::vector<kernel::traits::ProfileCurve>{profile::Line{{0, 0}, {0, 0}}});
  EXPECT_FALSE(there_and_back.closed);
}

// ---- Form arguments

doc::Cage unit_cube() {
  doc::Cage cage;
  // Vertices 0 to 3 go round the bottom at z = 0, and each of 4 to 7 stands above the one numbered
  // four lower.
  cage.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Face 0 is the bottom and face 1 the top. The loops are wound so that normals point outwards,
  // and each edge is run once in each direction by its two faces, which makes the cage closed.
  // Changing the order would break the indices and normals expected by the tests below.
  cage.faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  return cage;
}

std::string op_text(const doc::Cage& cage, std::string_view args) {
  // Keeps only success or the message, for tables that do not look at the operation itself.
  auto op = read_form_op(cage, json(args));
  return op ? std::string("ok") : "error: " + op.error();
}

TEST(WorkspaceArgs, FormOperationArguments) {
  const doc::Cage cage = unit_cube();
  // Vertices and faces may be given together. Face 0 brings 0, 3, 2, 1 and the list brings 7 and
  // 0; the union is sorted and holds 0 once, so that no vertex is moved twice.
  auto move = read_form_op(cage, json(R"({"op": "move", "faces": [0], "vertices": [7, 0], "delta": [0, 0, 5]})"));
  ASSERT_TRUE(move);
  EXPECT_EQ(std::get<form_op::Move>(*move), (form_op::Move{{0, 1, 2, 3, 7}, {0, 0, 5}}));
  // A single factor serves all three axes. Without a center, the middle of the selection is used,
  // here vertex 1 itself at (1, 0, 0).
  auto scale = read_form_op(cage, json(R"({"op": "scale", "vertices": [1], "factor": 2})"));
  EXPECT_EQ(std::get<form_op::Scale>(*scale), (form_op::Scale{{1}, {2, 2, 2}, {1, 0, 0}}));
  // Degrees become radians, the axis keeps its given length, and the default center is the mean of
  // the top face's corners, (0.5, 0.5, 1).
  auto rotate = read_form_op(cage, json(R"({"op": "rotate", "faces": [1], "axis": [0, 0, 2], "angle": 90})"));
  const auto& r = std::get<form_op::Rotate>(*rotate);
  EXPECT_EQ(r.axis, (Vec3{0, 0, 2}));
  EXPECT_NEAR(r.radians, std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(r.center, (Vec3{0.5, 0.5, 1}));
  // Zero iterations are raised to one instead of being refused.
  EXPECT_EQ(
      std::get<form_op::Smooth>(*read_form_op(cage, json(R"({"op": "smooth", "vertices": [0], "iterations": 0})")))
          .iterations,
      1u);
  // A fractional count is rounded, so 2.5 becomes 3.
  EXPECT_EQ(
      std::get<form_op::Smooth>(*read_form_op(cage, json(R"({"op": "smooth", "vertices": [0], "iterations": 2.5})")))
          .iterations,
      3u);
  // Without arguments the mirror plane passes through the origin and faces x.
  EXPECT_EQ(std::get<form_op::Mirror>(*read_form_op(cage, json(R"({"op": "mirror"})"))),
            (form_op::Mirror{{0, 0, 0}, {1, 0, 0}}));
  // A zero normal is kept as it is, since dividing by its length would give NaN.
  EXPECT_EQ(std::get<form_op::Mirror>(*read_form_op(cage, json(R"({"op": "mirror", "normal": [0, 0, 0]})"))).normal,
            (Vec3{0, 0, 0}));
  // Other normals are brought to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  const Vec3 unit =
      std::get<form_op::Mirror>(*read_form_op(cage, json(R"({"op": "mirror", "normal": [0, 3, 4]})"))).normal;
  EXPECT_NEAR(unit[1], 0.6, 1e-15);
  EXPECT_NEAR(unit[2], 0.8, 1e-15);
  // An optional number of the wrong type falls back to its default, 0.25, whereas a required one
  // is reported as missing in the table below.
  EXPECT_EQ(std::get<form_op::Bevel>(*read_form_op(cage, json(R"({"op": "bevel", "edges": [[0, 1]], "ratio": "x"})"))),
            (form_op::Bevel{{{0, 1}}, 0.25}));
  // Removing a crease is the same operation with its flag false. An empty edge list is accepted;
  // only an absent one is an error.
  EXPECT_EQ(std::get<form_op::Crease>(*read_form_op(cage, json(R"({"op": "uncrease", "edges": []})"))),
            (form_op::Crease{{}, false}));
  // Flags must be JSON booleans, so the number 1 leaves sharp at false.
  EXPECT_EQ(std::get<form_op::Thicken>(*read_form_op(cage, json(R"({"op": "thicken", "thickness": 2, "sharp": 1})"))),
            (form_op::Thicken{2, false}));
  EXPECT_TRUE(std::holds_alternative<form_op::ClearSymmetry>(*read_form_op(cage, json(R"({"op": "clear_symmetry"})"))));

  struct Case {
    const char* args;
    const char* fr;
    const char* en;
  };
  // Required values of the wrong type get the same "missing argument" message as absent ones,
  // except vectors, which have their own. The cube has vertices 0 to 7 and faces 0 to 5, so 8 and
  // 6 are the first indices past the end. Indices and vertex pairs are quoted as they were given.
  const Case cases[] = {
      {R"({"delta": [0, 0, 1]})", "error: argument manquant : op", "error: missing argument : op"},
      {R"({"op": 3})", "error: argument manquant : op", "error: missing argument : op"},
      {R"({"op": "twist"})", "error: operation inconnue : twist", "error: unknown operation : twist"},
      {R"({"op": "move", "delta": [0, 0, 1]})", "error: argument manquant : vertices | faces",
       "error: missing argument : vertices | faces"},
      {R"({"op": "move", "vertices": [8], "delta": [0, 0, 1]})", "error: vertices : indice invalide 8",
       "error: vertices : invalid index 8"},
      {R"({"op": "move", "faces": [0, 6], "delta": [0, 0, 1]})", "error: faces : indice invalide 6",
       "error: faces : invalid index 6"},
      {R"({"op": "move", "vertices": [0]})", "error: argument manquant : delta", "error: missing argument : delta"},
      {R"({"op": "move", "vertices": [0], "delta": 1})", "error: delta : [x, y, z] attendu",
       "error: delta : [x, y, z] expected"},
      {R"({"op": "scale", "vertices": [0], "factor": [1, 2]})", "error: factor : [x, y, z] attendu",
       "error: factor : [x, y, z] expected"},
      {R"({"op": "scale", "vertices": [0], "factor": 2, "center": [1]})", "error: center : [x, y, z] attendu",
       "error: center : [x, y, z] expected"},
      {R"({"op": "rotate", "vertices": [0], "axis": [0, 0, 1], "angle": "90"})", "error: argument manquant : angle",
       "error: missing argument : angle"},
      {R"({"op": "bevel", "edges": [[0, 99]]})", "error: edges : paire de sommets invalide [0,99]",
       "error: edges : invalid vertex pair [0,99]"},
      {R"({"op": "bevel"})", "error: argument manquant : edges ([[a, b], ...])",
       "error: missing argument : edges ([[a, b], ...])"},
      {R"({"op": "crease", "edges": [[0]]})", "error: edges : paire de sommets invalide [0]",
       "error: edges : invalid vertex pair [0]"},
      {R"({"op": "extrude", "faces": [0]})", "error: argument manquant : distance",
       "error: missing argument : distance"},
      {R"({"op": "extrude", "distance": 2})", "error: argument manquant : faces", "error: missing argument : faces"},
      {R"({"op": "thicken", "thickness": "1"})", "error: argument manquant : thickness",
       "error: missing argument : thickness"},
      {R"({"op": "delete", "faces": [-1]})", "error: faces : indice invalide -1", "error: faces : invalid index -1"},
  };
  for (const auto& c : cases)
    for (bool en : {false, true}) {
      // Lives for one pass of the loop, so the language is set back before the next case.
      English lang(en);
      EXPECT_EQ(op_text(cage, c.args), en && c.en ? c.en : c.fr) << c.args;
    }
  // A null pointer stands for an absent list and gives an empty result, not an error.
  EXPECT_EQ(parse_index_list(nullptr, "points", 3)->size(), 0u);
  const Json indices = json("[2, 0]");
  // The limit of 3 admits 0 to 2, and the given order is kept, unlike the sorted selection of a
  // move.
  EXPECT_EQ(*parse_index_list(&indices, "points", 3), (std::vector<std::uint32_t>{2, 0}));
}

TEST(WorkspaceArgs, FormPrimitives) {
  auto read = [](std::string_view args) { return parse_form_primitive(json(args)); };
  // One number sets all three sides, and the face counts default to 2 each.
  EXPECT_EQ(std::get<freeform::primitive::Box>(*read(R"({"shape": "box", "size": 10})")),
            (freeform::primitive::Box{{10, 10, 10}, {2, 2, 2}}));
  // A face count of 0 is raised to 1, since a side needs at least one face.
  EXPECT_EQ(std::get<freeform::primitive::Plane>(*read(R"({"shape": "plane", "size": [4, 6], "faces": [0, 3]})")),
            (freeform::primitive::Plane{{4, 6}, {1, 3}}));
  // Each dimension has a default that depends on the shape; giving one, as in the next check,
  // replaces only that one.
  EXPECT_EQ(std::get<freeform::primitive::Torus>(*read(R"({"shape": "torus"})")),
            (freeform::primitive::Torus{30, 8, 8, 6}));
  EXPECT_EQ(std::get<freeform::primitive::Torus>(*read(R"({"shape": "torus", "diameter": 12})")).diameter, 12.0);
  // The count 2.5 gives 2 here, while the same number as smoothing iterations gives 3.
  EXPECT_EQ(std::get<freeform::primitive::Cylinder>(*read(R"({"shape": "cylinder", "around": 0, "along": 2.5})")),
            (freeform::primitive::Cylinder{20, 20, 1, 2}));
  EXPECT_EQ(std::get<freeform::primitive::Sphere>(*read(R"({"shape": "sphere", "diameter": 5, "rings": 6})")),
            (freeform::primitive::Sphere{5, 8, 6}));
  EXPECT_EQ(std::get<freeform::primitive::Quadball>(*read(R"({"shape": "quadball", "faces": 4})")),
            (freeform::primitive::Quadball{20, 4}));
  // A list must have as many numbers as the shape has sides; wrong length and wrong element type
  // have separate messages.
  EXPECT_EQ(read(R"({"shape": "box", "size": [10, 20]})").error(), "size : nombre ou liste de 3 nombres");
  EXPECT_EQ(read(R"({"shape": "box", "size": [10, "a", 3]})").error(), "size : nombres attendus");
  EXPECT_EQ(read(R"({"shape": "cone"})").error(), "forme inconnue : cone");
  // The type of diameter is checked even for a box, whose value holds only sizes and face counts.
  EXPECT_EQ(read(R"({"shape": "box", "diameter": "x"})").error(), "diameter : nombre attendu");
  EXPECT_EQ(read("{}").error(), "argument manquant : shape");
}

TEST(WorkspaceArgs, FormSummaryListsEveryVertexAndFace) {
  doc::Cage cage = unit_cube();
  cage.frozen = {6};
  cage.creases = {{0, 1}};
  Json summary = form_summary(cage);
  EXPECT_EQ(summary["vertex_count"], 8u);
  EXPECT_EQ(summary["face_count"], 6u);
  // Six faces of four sides make 24, and each edge is shared by two faces: 12.
  EXPECT_EQ(summary["edge_count"], 12u);
  EXPECT_EQ(summary["closed"], true);
  EXPECT_EQ(summary["creases"], json("[[0, 1]]"));
  EXPECT_EQ(summary["symmetry"], json(R"("None")"));
  EXPECT_EQ(summary["vertices"][6], json(R"({"index": 6, "at": [1.0, 1.0, 1.0], "frozen": true})"));
  // The center is the mean of the corners, and the normal follows from the winding of the loop,
  // here straight up.
  EXPECT_EQ(summary["faces"][1], json(R"({"index": 1, "vertices": [4, 5, 6, 7], "center": [0.5, 0.5, 1.0],
                                          "normal": [0.0, 0.0, 1.0]})"));
  cage.faces.pop_back();
  // Without its last face the cube has four edges with a face on one side only.
  EXPECT_EQ(form_summary(cage)["closed"], false);
  // A loop with no area has no normal.
  cage.faces.push_back({0, 1, 0});
  // The new loop runs from 0 to 1 and back. Its normal must be zeros, because scaling a zero
  // vector to unit length would give NaN.
  EXPECT_EQ(form_summary(cage)["faces"][5]["normal"], json("[0.0, 0.0, 0.0]"));

  doc::Cage large;
  // Large enough to show that the lists are not cut short. 800 vertices make 266 triangles, using
  // 0 to 797; the last two belong to no face and are listed all the same.
  large.vertices.resize(800);
  for (std::uint32_t i = 0; i + 2 < 800; i += 3) large.faces.push_back({i, i + 1, i + 2});
  Json big = form_summary(large);
  EXPECT_EQ(big["vertex_count"], 800u);
  ASSERT_EQ(big["vertices"].size(), 800u);
  EXPECT_EQ(big["vertices"][799]["index"], 799u);
  ASSERT_EQ(big["faces"].size(), 266u);
  EXPECT_EQ(big["faces"][265]["vertices"], json("[795, 796, 797]"));
}

TEST(WorkspaceArgs, FormOperationsEditTheCageOnlyWhenEverythingReads) {
  doc::Cage cage = unit_cube();
  // The result is the error text, empty on success, so EXPECT_FALSE here means that the edit went
  // through.
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "move", "faces": [0], "delta": [0, 0, 5]})")));
  // Only the bottom four vertices move, from z = 0 to 5, which puts them above the top at 1.
  for (std::size_t v = 0; v < 8; ++v) EXPECT_EQ(cage.vertices[v][2], v < 4 ? 5.0 : 1.0) << v;
  // Kept to show that the two refused edits below change nothing. In the first, vertex 0 is valid
  // and only 9 is wrong, so a cage edited while reading would already have moved.
  const doc::Cage before = cage;
  EXPECT_EQ(edit_form_op(cage, json(R"({"op": "move", "vertices": [0, 9], "delta": [1, 0, 0]})")),
            "vertices : indice invalide 9");
  EXPECT_EQ(edit_form_op(cage, json(R"({"op": "rotate", "vertices": [0], "axis": [0, 0, 1]})")),
            "argument manquant : angle");
  EXPECT_EQ(cage, before);
  EXPECT_FALSE(
      edit_form_op(cage, json(R"({"op": "scale", "vertices": [1, 2], "factor": [2, 1, 1], "center": [0, 0, 0]})")));
  // Doubling x about the origin takes (1, 0, 5) to (2, 0, 5); y and z have factor 1.
  EXPECT_EQ(cage.vertices[1], (Vec3{2, 0, 5}));
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "crease", "edges": [[1, 0]]})")));
  EXPECT_EQ(cage.creases.size(), 1u);
  // Given as 6, 2 and stored sorted, so the list can be compared directly.
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "freeze", "vertices": [6, 2]})")));
  EXPECT_EQ(cage.frozen, (std::vector<std::uint32_t>{2, 6}));
  // Face 1 stands for vertices 4 to 7, so 6 is released. Vertex 2 is not part of it and stays
  // frozen.
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "unfreeze", "faces": [1]})")));
  EXPECT_EQ(cage.frozen, (std::vector<std::uint32_t>{2}));
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "mirror", "origin": [0.5, 0, 0]})")));
  EXPECT_TRUE(std::holds_alternative<doc::symmetry::Mirror>(cage.symmetry));
  // Set by hand to show that clearing the symmetry empties this list as well.
  cage.isolated = {3};
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "clear_symmetry"})")));
  EXPECT_TRUE(std::holds_alternative<doc::symmetry::None>(cage.symmetry));
  EXPECT_TRUE(cage.isolated.empty());
  const auto faces = cage.faces.size();
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "extrude", "faces": [1], "distance": 2})")));
  // The extruded face itself becomes the cap, so only its four side walls are added.
  EXPECT_EQ(cage.faces.size(), faces + 4);
  EXPECT_FALSE(edit_form_op(cage, json(R"({"op": "delete", "faces": [0]})")));
  EXPECT_EQ(cage.faces.size(), faces + 3);
  // Deleting a face leaves a hole, and the cage stops being closed.
  EXPECT_FALSE(form_summary(cage)["closed"].get<bool>());

  // create_form's box: a closed cage of 2 x 2 x 2 faces a side.
  const doc::Cage box = freeform::primitive_cage(*parse_form_primitive(json(R"({"shape": "box", "size": 10})")));
  // Six sides of 2 x 2 faces make 24. The vertices are a 3 x 3 x 3 grid without its middle point,
  // 26, so corners and edges are shared between sides.
  Json summary = form_summary(box);
  EXPECT_EQ(summary["face_count"], 24u);
  EXPECT_EQ(summary["vertex_count"], 26u);
  EXPECT_EQ(summary["closed"], true);
}

// ---- pictures and scripts

TEST(WorkspaceArgs, ScreenshotArguments) {
  struct Case {
    const char* args;
    const char* result;  // width x height, view index or "current", display, inline
  };
  auto show = [](const ScreenshotArgs& a) {
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " " +
           (a.view ? std::to_string(static_cast<int>(*a.view)) : "current") + " " +
           (a.display ? std::to_string(static_cast<int>(*a.display)) : "-") + (a.camera ? " camera" : "") +
           (a.inline_png ? " inline" : "");
  };
  // Unsigned sizes are clamped to 16 to 4096, while negative or fractional ones are ignored in
  // favour of 1024x768. A camera object selects the current view unless a view is named, and a
  // null camera counts as absent. The picture is returned inline unless a path is given, and only
  // a real boolean overrides that. View names are case-sensitive, but a view that is no string is
  // ignored.
  const Case cases[] = {
      {"{}", "1024x768 0 - inline"},
      {R"({"width": 0, "height": 10000})", "16x4096 0 - inline"},
      {R"({"width": -5, "height": 600.5})", "1024x768 0 - inline"},
      {R"({"width": 4096, "height": 17})", "4096x17 0 - inline"},
      {R"({"camera": {"yaw": 10}})", "1024x768 current - camera inline"},
      {R"({"camera": null})", "1024x768 0 - inline"},
      {R"({"camera": {}, "view": "top"})", "1024x768 1 - camera inline"},
      {R"({"view": "current", "display": "realistic"})", "1024x768 current 4 inline"},
      {R"({"view": 2})", "1024x768 0 - inline"},
      {R"({"path": "a.png"})", "1024x768 0 -"},
      {R"({"path": "a.png", "inline": true})", "1024x768 0 - inline"},
      {R"({"inline": "no"})", "1024x768 0 - inline"},
      {R"({"inline": false})", "1024x768 0 -"},
      {R"({"view": "Top"})", "error: vue inconnue : Top"},
      {R"({"display": "flat"})", "error: affichage inconnu : flat"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(read_screenshot_args(json(c.args)), show), c.result) << c.args;
  // A file name without extension gets the picture's, as a document's gets ".vxtl"; screenshot and
  // render_image alike.
  const doc::RenderSettings settings;
  // Only the last component is examined: the dot in "v1.2/a" belongs to the folder, so ".png" is
  // still added. "shots/" names no file and is left alone, and an existing extension keeps its
  // capitals.
  for (const auto& [given, written] : std::initializer_list<std::pair<const char*, const char*>>{
           {"shots/a", "shots/a.png"}, {"a.PNG", "a.PNG"}, {"v1.2/a", "v1.2/a.png"}, {"shots/", "shots/"}}) {
    const Json args = Json::object({{"path", given}});
    EXPECT_EQ(read_screenshot_args(args)->path, written) << given;
    EXPECT_EQ(read_render_image_args(args, settings)->path, written) << given;
  }
}

TEST(WorkspaceArgs, RenderImageSizeRule) {
  doc::RenderSettings settings;  // 1920 x 1080, 256 passes
  auto show = [](const RenderImageArgs& a) {
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " " + std::to_string(a.passes) +
           (a.view ? " view" + std::to_string(static_cast<int>(*a.view)) : "") + (a.inline_png ? " inline" : "");
  };
  struct Case {
    const char* args;
    const char* result;
  };
  // With no size the settings apply. One size alone fixes the other in the ratio 4 to 3, so 800
  // gives 600 and not the 450 of the settings' shape. Clamping to 16 to 4000 comes after that: the
  // huge width would otherwise give a height of 3000 instead of 4000. Passes are held between 1
  // and 20000.
  const Case cases[] = {
      {"{}", "1920x1080 256 inline"},
      {R"({"width": 800})", "800x600 256 inline"},
      {R"({"height": 600})", "800x600 256 inline"},
      {R"({"width": 5, "height": 100000})", "16x4000 256 inline"},
      {R"({"width": 18446744073709551615})", "4000x4000 256 inline"},
      {R"({"width": 800.0})", "800x600 256 inline"},  // a whole number, as the dispatcher admits it
      {R"({"passes": 0})", "1920x1080 1 inline"},
      {R"({"passes": 50000})", "1920x1080 20000 inline"},
      {R"({"view": "top", "path": "r.png"})", "1920x1080 256 view1"},
      {R"({"view": "current", "path": "r.png", "inline": true})", "1920x1080 256 inline"},
      {R"({"view": 5})", "1920x1080 256 inline"},
      {R"({"view": "dessus"})", "error: vue inconnue : dessus"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(read_render_image_args(json(c.args), settings), show), c.result) << c.args;
  // Sizes taken from the settings pass through the same limits as arguments: 10 becomes 16 and
  // 5000 becomes 4000.
  settings.width = 10;
  settings.height = 5000;
  EXPECT_EQ(text_of(read_render_image_args(json("{}"), settings), show), "16x4000 256 inline");

  // With the inline flag off the picture bytes are left out, and only the path tells where the
  // picture is.
  EXPECT_EQ(picture_answer(800, 600, std::string("r.png"), "abc", false),
            json(R"({"width": 800, "height": 600, "path": "r.png"})"));
  // Without a path the key is omitted rather than null. The bytes travel as base64, "abc" as
  // "YWJj".
  EXPECT_EQ(picture_answer(16, 16, std::nullopt, "abc", true),
            json(R"({"width": 16, "height": 16, "png_base64": "YWJj"})"));
}

TEST(WorkspaceArgs, CadScriptArgumentsAndAnswer) {
  auto show = [](const CadScriptArgs& a) {
    return a.path + (a.target == CadScriptTarget::SolidWorks ? " solidworks" : " fusion");
  };
  struct Case {
    const char* args;
    const char* fr;
    // Null where the same text is expected in both languages.
    const char* en;
  };
  // A missing target or one that is no string means Fusion. Names must match exactly, so
  // "SolidWorks" with capitals is refused.
  const Case cases[] = {
      {R"({"path": "a"})", "a fusion", nullptr},
      {R"({"path": "a", "target": 3})", "a fusion", nullptr},
      {R"({"path": "a", "target": "fusion360"})", "a fusion", nullptr},
      {R"({"path": "a", "target": "solidworks"})", "a solidworks", nullptr},
      {R"({"path": "a", "target": "SolidWorks"})", "error: cible inconnue : SolidWorks", nullptr},
      {R"({"path": 5})", "error: argument manquant : path", "error: missing argument : path"},
      {"{}", "error: argument manquant : path", "error: missing argument : path"},
  };
  for (const auto& c : cases)
    for (bool en : {false, true}) {
      English lang(en);
      EXPECT_EQ(text_of(read_cad_script_args(json(c.args)), show), en && c.en ? c.en : c.fr) << c.args;
    }
  // Without a status report the answer falls back on the path.
  EXPECT_EQ(*cad_script_answer(std::nullopt, "out.py"), json(R"({"path": "out.py"})"));
  // When there is a report, its text is the answer and the path is not repeated. Ok and Info both
  // count as written.
  EXPECT_EQ(*cad_script_answer(app::StatusReport{"out.py \u2014 hint", app::StatusKind::Ok}, "out.py"),
            json(R"({"written": "out.py \u2014 hint"})"));
  EXPECT_EQ(*cad_script_answer(app::StatusReport{"note", app::StatusKind::Info}, "x"), json(R"({"written": "note"})"));
  // Warn and Critical turn the report's text into the error of the call.
  EXPECT_EQ(cad_script_answer(app::StatusReport{"Aucune piece evaluee", app::StatusKind::Warn}, "x").error(),
            "Aucune piece evaluee");
  EXPECT_EQ(cad_script_answer(app::StatusReport{"Ecriture impossible : x", app::StatusKind::Critical}, "x").error(),
            "Ecriture impossible : x");
}

// A merged assembly record may name parts, assemblies and components that are not there.
TEST(WorkspaceArgs, AssemblyAnswersNeverIndexPastTheirLists) {
  const doc::Component dangling{{4}, "Perdu", doc::component_source::Part{9}, {{1, 2, 3}, {0, 0, 0, 1}}, false};
  // Part 9 is looked up in empty lists, so its name and link must be null while the rest of the
  // record is still produced.
  Json record = component_record(dangling, {}, {});
  EXPECT_TRUE(record["source"]["name"].is_null()) << record;
  EXPECT_TRUE(record["source"]["link"].is_null());
  const doc::Component nested{{5}, "Sous", doc::component_source::Assembly{3}, {}, false};
  EXPECT_TRUE(component_record(nested, {}, {})["source"]["name"].is_null());
  std::vector<doc::Assembly> assemblies(1);
  assemblies[0].components = {nested};
  // The component is named before its source is followed. Assembly 3 lies past the list of one, so
  // the walk ends there and keeps "Sous".
  EXPECT_EQ(component_path_text(assemblies, 0, std::vector<doc::ComponentId>{{5}, {1}}), "Sous");
  EXPECT_EQ(interference_json(std::vector<std::string>{}, std::vector<Interference>{{3, 4, 1.0}}),
            json(R"([{"a": null, "b": null, "volume_mm3": 1.0}])"));
}

// ---- appearance lists and feature kind entries

TEST(WorkspaceArgs, OverridesAndFeatureTypeEntries) {
  const doc::Appearance gold = *find_appearance("or");
  const std::vector<doc::AppearanceTarget> targets{doc::appearance_target::Face{{"Top", {}}},
                                                   doc::appearance_target::Face{{"Side", {}}},
                                                   doc::appearance_target::Body{{doc::FeatureId{2}, 0}}};
  // One override for each target, in the same order, all with the one appearance.
  auto overrides = app::appearance_overrides_for_targets(targets, gold);
  ASSERT_EQ(overrides.size(), 3u);
  EXPECT_EQ(overrides[2].target, targets[2]);
  EXPECT_EQ(app::override_appearances(overrides), (std::vector<doc::Appearance>{gold, gold, gold}));

  const Json box = doc::feature_kind_to_value_app(doc::feature_kind::Primitive{});
  FeatureTypeDescriptor extrude{"box", "Boite", "base", box};
  // The expected fields are read from the box's own record, so the test follows when the primitive
  // gains or loses one.
  Json fields = Json::array();
  for (auto it = box["Primitive"].begin(); it != box["Primitive"].end(); ++it) fields.push_back(it.key());
  EXPECT_EQ(
      feature_type_json(extrude, false),
      Json::object(
          {{"name", "box"}, {"label", "Boite"}, {"category", "base"}, {"kind", "Primitive"}, {"fields", fields}}));
  // Fields are listed in alphabetical order, not in the order written: sketch comes last.
  EXPECT_EQ(feature_type_json(FeatureTypeDescriptor{"e", "E", "base",
                                                    json(R"({"Extrude": {"sketch": 1, "depth": 10, "op": "Union"}})")},
                              false)["fields"],
            json(R"(["depth", "op", "sketch"])"));
  // The example is added only when asked for; the first comparison above shows an entry without
  // it.
  EXPECT_EQ(feature_type_json(extrude, true)["example"], extrude.example);
  FeatureTypeDescriptor nested{"plane", "Plan", "construction",
                               json(R"({"Construction": {"Plane": {"plane": "XY", "offset": 5}}})")};
  // When the kind holds one more named object, the fields are those of the inner object, not the
  // name "Plane".
  EXPECT_EQ(feature_type_json(nested, false)["fields"], json(R"(["offset", "plane"])"));
  FeatureTypeDescriptor empty{"x", "X", "base", json(R"({"Extrude": {}})")};
  EXPECT_EQ(feature_type_json(empty, false)["fields"], json("[]"));
  // An example that is no object must still give an entry, with an empty kind and no fields,
  // instead of failing on the lookup of its first key.
  FeatureTypeDescriptor wrong{"y", "Y", "base", json("5")};
  EXPECT_EQ(feature_type_json(wrong, false)["kind"], "");
  EXPECT_EQ(feature_type_json(wrong, false)["fields"], json("[]"));
}

}  // namespace
}  // namespace vx::tools
