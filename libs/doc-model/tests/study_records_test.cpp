// Reading, writing and printing of the study, appearance, render, assembly, drawing and settings
// records: one table of JSON texts and what each reads as (the value written back, or the error).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "doc-model/records/record_entries.hpp"
#include "doc-model/records/settings_records.hpp"
#include "doc-model/tests/record_cases.hpp"
#include "pennox/i18n/text.hpp"

using namespace vx::doc;
using namespace vx::doc::testing;

namespace {

using Case = NamedReadCase;
// The expected column is plain text for both outcomes, so a row carries no flag saying whether it
// should read or fail. A change in the wording of an error therefore breaks these rows just as a
// changed value does. The type given to `as` decides how the text is read: the same `{}` is a
// complete study for Simulation but an error for Assembly.
void run(const std::vector<Case>& cases) { run_named_cases(cases); }

// A face with a name and a hint but no path. Where it is spliced into the load row below, the hint
// comes back as 1.0, 2.0, 3.0 and no `path` key is written, because an empty path is left out of
// the JSON.
const char* kFace = R"({"name":"F1","hint":[1,2,3]})";

}  // namespace

// Rows that fail in two ways fix which error wins. A value that is present and wrong is reported
// before an absent field: `{"name":5,"hint":[1,2]}` complains about the short hint, not the name.
// For a face, the path is read ahead of the hint and name. When the name and hint are both absent,
// the name is the one reported. Reordering the reads in a record changes these messages.
TEST(StudyRecords, Read) {
  // Built as a std::string so that the load row can join it to its own text with `+`; kFace alone
  // is a char pointer and cannot be concatenated with literals.
  std::string face_list = std::string("[") + kFace + "]";
  // The load row passes `c_str()` of a temporary string, which lives until the end of this whole
  // call expression. Keep the table inside the call: moved to a named variable first, a row that
  // keeps the bare pointer would outlive its text. Several records also read from an array by
  // position, so `[0.4,1.5]` sets volume_fraction and filter_radius and leaves the other topology
  // fields at their defaults. Ten elements are one too many for a topology. SimFace has no array
  // form, its name and hint being spread among its own keys.
  run({
      {"empty study", as<Simulation>(), "{}",
       R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":0.0,"thin_layers":1.0},"supports":[]})"},
      {"empty array study", as<Simulation>(), "[]",
       R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":0.0,"thin_layers":1.0},"supports":[]})"},
      {"mesh order only", as<SimMesh>(), R"({"order":"Linear"})",
       R"({"curvature":2.0,"grading":0.3,"order":"Linear","size":0.0,"thin_layers":1.0})"},
      {"thin layers boolean", as<SimMesh>(), R"({"thin_layers":true})", "invalid type: boolean `true`, expected f64"},
      {"mesh null", as<Simulation>(), R"({"mesh":null})", "invalid type: null, expected struct SimMesh"},
      {"topology null", as<Simulation>(), R"({"topology":null})", "invalid type: null, expected struct Topology"},
      {"iterations", as<Topology>(), R"({"max_iterations":100,"keep_conditions":false})",
       R"({"filter_radius":0.0,"keep_conditions":false,"kept_depth":0.0,"max_iterations":100,"patch_size":0.0,"threshold":0.5,"volume_fraction":0.3})"},
      {"iterations float", as<Topology>(), R"({"max_iterations":100.0})",
       "invalid type: floating point `100.0`, expected usize"},
      {"topology array", as<Topology>(), "[0.4,1.5]",
       R"({"filter_radius":1.5,"keep_conditions":true,"kept_depth":0.0,"max_iterations":60,"patch_size":0.0,"threshold":0.5,"volume_fraction":0.4})"},
      {"topology array too long", as<Topology>(), "[0,0,60,0,true,[],0,[],0,1]",
       "invalid length 10, expected fewer elements in array"},
      {"face with path", as<LocalSize>(), R"({"name":"L","faces":[{"path":[0,2],"name":"F","hint":[1,2,3]}],"size":2})",
       R"({"faces":[{"hint":[1.0,2.0,3.0],"name":"F","path":[0,2]}],"name":"L","size":2.0})"},
      {"face nested under face", as<LocalSize>(),
       R"({"name":"L","faces":[{"face":{"name":"F","hint":[1,2,3]}}],"size":2})", "missing field `name`"},
      {"face missing hint", as<LocalSize>(), R"({"name":"L","faces":[{"name":"F"}],"size":2})", "missing field `hint`"},
      {"face path error first", as<LocalSize>(), R"({"faces":[{"hint":[1,2],"path":"p"}]})",
       "invalid type: string \"p\", expected a sequence"},
      {"face bad hint before name", as<LocalSize>(), R"({"faces":[{"name":5,"hint":[1,2]}]})",
       "invalid length 2, expected an array of length 3"},
      {"face as array", as<LocalSize>(), R"({"faces":[["F",[1,2,3]]]})",
       "invalid type: sequence, expected struct SimFace"},
      {"contact without b", as<SimContact>(), R"({"name":"C","a":[]})", "missing field `b`"},
      {"contact empty sides", as<SimContact>(), R"({"name":"C","a":[],"b":[],"kind":"Sliding","tolerance":0.1})",
       R"({"a":[],"b":[],"kind":"Sliding","name":"C","tolerance":0.1})"},
      {"material without fy", as<SimMaterial>(), R"({"name":"S","e":1,"nu":0.3,"density":7.8})", "missing field `fy`"},
      {"material integer", as<SimMaterial>(), R"({"name":"S","e":210000,"nu":0.3,"density":7.8,"fy":235})",
       R"({"density":7.8,"e":210000.0,"fy":235.0,"name":"S","nu":0.3})"},
      {"body material without body", as<BodyMaterial>(), "{}", "missing field `body`"},
      {"body material", as<BodyMaterial>(),
       R"({"body":{"feature":3,"index":1},"material":{"name":"S","e":1,"nu":0.3,"density":7.8,"fy":2}})",
       R"({"body":{"feature":3,"index":1},"material":{"density":7.8,"e":1.0,"fy":2.0,"name":"S","nu":0.3}})"},
      {"study body array", as<StudyBody>(), R"([[1],{"feature":2,"index":0}])",
       R"({"body":{"feature":2,"index":0},"path":[1]})"},
      {"material missing nu", as<Simulation>(), R"({"material":{"name":"S","e":1,"density":7.8,"fy":2}})",
       "missing field `nu`"},
      {"unknown key skipped", as<Simulation>(), R"({"extra":5,"material":null})",
       R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":0.0,"thin_layers":1.0},"supports":[]})"},
      {"displacement", as<SupportType>(), R"({"Displacement":[null,null,2]})", R"({"Displacement":[null,null,2.0]})"},
      {"fixed with content", as<SupportType>(), R"({"Fixed":3})", "invalid type: integer `3`, expected unit"},
      {"support as array", as<SupportType>(), R"(["Fixed"])", "invalid type: sequence, expected string or map"},
      {"support unknown", as<SupportType>(), R"("Free")",
       "unknown variant `Free`, expected one of `Fixed`, `Displacement`, `Normal`"},
      {"load", as<SimLoad>(), std::string(R"({"name":"P","faces":)" + face_list + R"(,"kind":{"Pressure":2}})").c_str(),
       R"({"faces":[{"hint":[1.0,2.0,3.0],"name":"F1"}],"kind":{"Pressure":2.0},"name":"P"})"},
  });
}

// Fixes what is left out when writing. A study drops its topology while that is default, but
// writes the mesh, the empty lists and a null material even when nothing was set.
TEST(StudyRecords, Write) {
  Simulation s;
  EXPECT_EQ(
      json_of(s),
      R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":0.0,"thin_layers":1.0},"supports":[]})");
  // Default here covers the topology too, and it is judged by value, so a study that was edited
  // and then set back counts as default again.
  EXPECT_TRUE(simulation_is_default(s));
  EXPECT_TRUE(topology_is_default(s.topology));
  // A lone boolean is enough to make the topology non-default. A field forgotten in that
  // comparison would vanish from the stored study without an error, since the topology is written
  // only when it differs.
  Topology kept;
  kept.keep_conditions = false;
  EXPECT_FALSE(topology_is_default(kept));
  // The default is 60 iterations, so 61 is the smallest step up from it.
  s.topology.max_iterations = 61;
  EXPECT_FALSE(topology_is_default(s.topology));
  // Written by itself, a topology lists its plain settings in full, including those still at their
  // defaults. Its two list fields are absent here because they are empty.
  EXPECT_EQ(
      json_of(s.topology),
      R"({"filter_radius":0.0,"keep_conditions":true,"kept_depth":0.0,"max_iterations":61,"patch_size":0.0,"threshold":0.5,"volume_fraction":0.3})");
  // The same 61 iterations now bring the `topology` key into the study's own JSON, which the first
  // write above did not have.
  EXPECT_NE(json_of(s).find("\"topology\""), std::string::npos);
  // Clears the 61 iterations; without this reset the next check would fail whatever the filter
  // radius held.
  s = {};
  // Negative zero compares equal to 0.0, so it still counts as default. A comparison of raw bytes
  // would tell the two apart and make this check fail.
  s.topology.filter_radius = -0.0;
  EXPECT_TRUE(simulation_is_default(s));
  s.topology.filter_radius = std::nan("");
  EXPECT_FALSE(simulation_is_default(s));  // a NaN setting always writes the topology

  // JSON has no notation for NaN, so the number is written as null. The pressure's place in the
  // record is kept, but its value is not.
  SimLoad p{"P", {}, load_type::Pressure{std::nan("")}};
  EXPECT_EQ(json_of(p), R"({"faces":[],"kind":{"Pressure":null},"name":"P"})");
  // The list is compared with a copy of itself and still differs, because NaN is unequal to
  // itself. Code that takes unequal to mean changed will see a change every time such a load is
  // present.
  EXPECT_FALSE(sim_loads_equal({p}, {p}));
  // The two free components become null rather than being dropped. Position gives the axis, so 2.5
  // must stay third to remain the z value.
  SimSupport d{
      "D", {SimFace{{}, FaceRef{"F", {0, 0, 0}}}}, support_type::Displacement{{std::nullopt, std::nullopt, 2.5}}};
  EXPECT_EQ(json_of(d),
            R"({"faces":[{"hint":[0.0,0.0,0.0],"name":"F"}],"kind":{"Displacement":[null,null,2.5]},"name":"D"})");
  // `reread` returns the text written after reading, or the error message if reading fails, so one
  // string comparison covers both. It also shows that the path omitted from the face is restored
  // as empty, since the second writing matches the first.
  EXPECT_EQ(reread<SimSupport>(json_of(d)), json_of(d));
  // The two contacts differ only in name, so swapping them tests order alone. Equality goes
  // position by position: the same contacts in another order are a different list.
  SimContact c1{"A", {}, {}, ContactType::Bonded, 0}, c2{"B", {}, {}, ContactType::Bonded, 0};
  EXPECT_FALSE(sim_contacts_equal({c1, c2}, {c2, c1}));
  EXPECT_TRUE(sim_contacts_equal({c1, c2}, {c1, c2}));
}

// The printed form follows other rules than the JSON. Fields come in declaration order instead of
// alphabetically, ids carry their type name, and empty values are shown rather than left out.
TEST(StudyRecords, TextForm) {
  // The first brace is the component path and the second the face reference. In print the
  // reference stays nested under `face`, while in JSON its name and hint sit directly beside
  // `path`.
  SimFace f{{ComponentId{1}}, FaceRef{"F", {1, 2, 3}}};
  EXPECT_EQ(text_of(f), R"(SimFace { path: [ComponentId(1)], face: FaceRef { name: "F", hint: [1.0, 2.0, 3.0] } })");
  // An absent optional prints as None, where the JSON of the same study has null.
  EXPECT_EQ(text_of(Simulation{}.material), "None");
  // The empty path is printed as `[]`, though the JSON row for a body material leaves it out.
  // Whole numbers held as floating point gain a decimal, so 1 prints as 1.0.
  BodyMaterial m{{}, BodyId{FeatureId{2}, 0}, SimMaterial{"S", 1, 0.3, 7.8, 2}};
  EXPECT_EQ(
      text_of(m),
      R"(BodyMaterial { path: [], body: BodyId { feature: FeatureId(2), index: 0 }, material: SimMaterial { name: "S", e: 1.0, nu: 0.3, density: 7.8, fy: 2.0 } })");
}

// Reflection and colours are single precision and are widened when written, so 0.2 becomes
// 0.20000000298023224 and 0.1 becomes 0.10000000149011612. Switching those fields to double would
// change these expected texts.
TEST(AppearanceRecords, ReadWriteAndText) {
  // Reading checks types and the range of the integer type, not whether a value is sensible: zero
  // passes and a texture size of -2 are kept, while -1 passes fails because the field is unsigned.
  // A null texture reads like an absent one and is not written back. Names of choices are matched
  // with their case, so `studio` is refused.
  run({
      {"render defaults", as<RenderSettings>(), "{}",
       R"({"aperture":1.0,"background":"Environment","brightness":1.0,"depth_of_field":false,"environment":"Studio","exposure":0.0,"ground":true,"height":1080,"passes":256,"reflection":0.20000000298023224,"rotation":0.0,"transparent":false,"width":1920})"},
      {"width float", as<RenderSettings>(), R"({"width":1920.0})",
       "invalid type: floating point `1920.0`, expected u32"},
      {"passes negative", as<RenderSettings>(), R"({"passes":-1})", "invalid value: integer `-1`, expected u32"},
      {"environment case", as<RenderSettings>(), R"({"environment":"studio"})",
       "unknown variant `studio`, expected one of `Studio`, `Outdoor`, `Overcast`, `Neutral`, `Dark`"},
      {"background colour", as<RenderSettings>(), R"({"background":{"Color":[1,0,0]},"passes":0})",
       R"({"aperture":1.0,"background":{"Color":[1.0,0.0,0.0]},"brightness":1.0,"depth_of_field":false,"environment":"Studio","exposure":0.0,"ground":true,"height":1080,"passes":0,"reflection":0.20000000298023224,"rotation":0.0,"transparent":false,"width":1920})"},
      {"appearance minimal", as<Appearance>(),
       R"({"name":"Steel","finish":"Metal","color":[0.1,1,1],"texture":null,"other":1})",
       R"({"color":[0.10000000149011612,1.0,1.0],"emission":0.0,"finish":"Metal","name":"Steel","roughness":0.0})"},
      {"colour read first", as<Appearance>(), R"({"color":"red"})",
       "invalid type: string \"red\", expected an array of length 3"},
      {"colour short", as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,1]})",
       "invalid length 2, expected an array of length 3"},
      {"texture", as<Appearance>(),
       R"({"name":"n","finish":"Wood","color":[1,1,1],"texture":{"file":"oak.png","material":"Oak","size":-2}})",
       R"({"color":[1.0,1.0,1.0],"emission":0.0,"finish":"Wood","name":"n","roughness":0.0,"texture":{"file":"oak.png","material":"Oak","size":-2.0}})"},
      {"texture missing size", as<AppearanceTexture>(), R"({"file":"a","material":"b"})", "missing field `size`"},
      {"target bare", as<AppearanceOverride>(), R"({"target":"Body"})",
       "invalid type: unit variant, expected newtype variant"},
      {"override missing appearance", as<AppearanceOverride>(), R"({"target":{"Body":{"feature":1,"index":0}}})",
       "missing field `appearance`"},
      {"override face", as<AppearanceOverride>(),
       R"({"target":{"Face":{"name":"F1","hint":[0,0,1]}},"appearance":["A","Glass",[1,1,1]]})",
       R"({"appearance":{"color":[1.0,1.0,1.0],"emission":0.0,"finish":"Glass","name":"A","roughness":0.0},"target":{"Face":{"hint":[0.0,0.0,1.0],"name":"F1"}}})"},
      {"face target missing hint", as<AppearanceOverride>(), R"({"target":{"Face":{"name":"F1"}}})",
       "missing field `hint`"},
  });
  // Infinity has no JSON notation either and is written as null, as NaN is. Only that key is
  // searched for, so the other defaults can change without touching this check.
  RenderSettings r;
  r.brightness = std::numeric_limits<float>::infinity();
  EXPECT_NE(json_of(r).find(R"("brightness":null)"), std::string::npos);
  // The printed form uses the shortest digits that identify the single-precision value, giving 0.2
  // here against the long number in the JSON row above.
  EXPECT_EQ(text_of(RenderSettings{}),
            "RenderSettings { environment: Studio, brightness: 1.0, rotation: 0.0, background: Environment, "
            "ground: true, reflection: 0.2, exposure: 0.0, depth_of_field: false, aperture: 1.0, width: 1920, "
            "height: 1080, passes: 256, transparent: false }");
  EXPECT_EQ(text_of(Finish::Emissive), "Emissive");
}

// Unlike a study, an assembly has required fields: the name, both lists and the two counters must
// be present. With both counters absent, the error names next_component, the earlier of the two.
TEST(AssemblyRecords, ReadWrite) {
  // Despite its name, this text is used for side `b` of the full mate row. It uses the `element`
  // key, while side `a` of that row gives a `face` key directly. Both spellings are read, and both
  // are written back in the `element` form.
  const std::string mate_a = R"({"path":[1],"element":{"Origin":"Point"}})";
  // A null link is accepted and dropped on writing, whereas a null simulation is an error: the
  // link is optional, while the simulation is a record with defaults that may be absent but not
  // null. A mate side that has only a path fails while it is being read, so its error comes before
  // any complaint about the mate's own missing id or name. The joined mate text is again a
  // temporary that must last through the call.
  run({
      {"empty", as<Assembly>(), "{}", "missing field `name`"},
      {"no counters", as<Assembly>(), R"({"name":"A","components":[],"mates":[]})", "missing field `next_component`"},
      {"minimal", as<Assembly>(),
       R"({"name":"A","components":[],"mates":[],"next_component":0,"next_mate":0,"link":null})",
       R"({"components":[],"mates":[],"name":"A","next_component":0,"next_mate":0})"},
      {"simulation null", as<Assembly>(),
       R"({"name":"A","components":[],"mates":[],"next_component":0,"next_mate":0,"simulation":null})",
       "invalid type: null, expected struct Simulation"},
      {"component without grounded", as<Component>(),
       R"({"id":1,"name":"C","source":{"Part":0},"transform":{"translation":[0,0,0],"rotation":[1,0,0,0]}})",
       "missing field `grounded`"},
      {"component", as<Component>(),
       R"({"id":1,"name":"C","source":{"Assembly":2},"transform":[[1,2,3],[1,0,0,0]],"grounded":true})",
       R"({"grounded":true,"id":1,"name":"C","source":{"Assembly":2},"transform":{"rotation":[1.0,0.0,0.0,0.0],"translation":[1.0,2.0,3.0]}})"},
      {"rotation three", as<Transform>(), R"({"translation":[0,0,0],"rotation":[1,0,0]})",
       "invalid length 3, expected an array of length 4"},
      {"mate path only", as<Mate>(), R"({"a":{"path":[]}})", "missing mate element"},
      {"mate reference before id", as<Mate>(), R"({"a":{"path":[]},"name":"M"})", "missing mate element"},
      {"mate", as<Mate>(),
       std::string(
           R"({"id":1,"name":"M","kind":{"Distance":5},"a":{"path":[],"face":{"name":"F","hint":[0,0,0]}},"b":)" +
           mate_a + R"(,"suppressed":false,"limits":[0,10]})")
           .c_str(),
       R"({"a":{"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"path":[]},"b":{"element":{"Origin":"Point"},"path":[1]},"id":1,"kind":{"Distance":5.0},"limits":[0.0,10.0],"name":"M","suppressed":false})"},
      {"mate kind unit", as<MateKind>(), R"("Parallel")", R"("Parallel")"},
      {"mate kind bare distance", as<MateKind>(), R"("Distance")",
       "invalid type: unit variant, expected newtype variant"},
  });
  // Passing false gives French, as the next line shows. The scope has to come after the table,
  // whose expected messages are in English.
  vx::i18n::LanguageScope french(false);
  // The same input as the "mate path only" row, so the language is the only difference between the
  // two results.
  EXPECT_EQ(reread<Mate>(R"({"a":{"path":[]}})"), "element de contrainte manquant");
}

TEST(AssemblyRecords, WriteAndText) {
  // Coincident carries no data and is written as a bare string, while a kind with data, such as
  // Distance, becomes an object with one key. The missing limits at the end are left out of the
  // JSON rather than written as null.
  Mate m{2,
         "V",
         mate_kind::Coincident{},
         MateRef{{ComponentId{1}}, mate_element::Vertex{EdgeRef{{"A", "B"}, {0, 0, 0}}, 1}},
         MateRef{{}, mate_element::Datum{FeatureId{3}}},
         true,
         std::nullopt};
  EXPECT_EQ(
      json_of(m),
      R"({"a":{"element":{"Vertex":{"edge":{"faces":["A","B"],"hint":[0.0,0.0,0.0]},"end":1}},"path":[1]},"b":{"element":{"Datum":3},"path":[]},"id":2,"kind":"Coincident","name":"V","suppressed":true})");
  // A new assembly starts with the name Assembly1 and both counters at 1. These defaults serve
  // construction only: reading `{}` does not fall back on them but reports the missing name.
  Assembly a;
  a.link = Link{"other.vxd", "Base"};
  // One changed mesh field makes the study non-default and brings the `simulation` key into the
  // output. The topology inside it is still default and stays out.
  a.simulation.mesh.size = 2;
  EXPECT_EQ(
      json_of(a),
      R"({"components":[],"link":{"item":"Base","path":"other.vxd"},"mates":[],"name":"Assembly1","next_component":1,"next_mate":1,"simulation":{"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":2.0,"thin_layers":1.0},"supports":[]}})");
  // An id prints with its type name, ComponentId(4), but is a plain number in JSON. Empty braces
  // leave all seven numbers of the transform at zero, and they are printed as they stand.
  EXPECT_EQ(text_of(Component{ComponentId{4}, "C", component_source::Part{0}, {}, false}),
            "Component { id: ComponentId(4), name: \"C\", source: Part(0), transform: Transform { translation: "
            "[0.0, 0.0, 0.0], rotation: [0.0, 0.0, 0.0, 0.0] }, grounded: false }");
}

// Drawing records mix required and defaulted fields, and the rows mark the boundary: a view needs
// `at` but may omit `label`, and a section needs `look` but may omit `letter`. The written form
// spells out the defaults, so a short input grows when it is saved.
TEST(DrawingRecords, ReadWrite) {
  // The result for a sheet that gives only its name and format. The absent title block is filled
  // with empty strings, and the same block given as null is refused in the row after it.
  const char* sheet_defaults =
      R"({"annotations":[],"dimensions":[],"format":"A3","name":"S","next_view":0,"portrait":false,"tables":[],"title":{"author":"","company":"","date":"","number":"","revision":"","title":""},"views":[]})";
  // Wrong array lengths give two messages. One that is too short names the length needed, as two
  // numbers for `extra` do; one that is too long asks for fewer elements, as three numbers for
  // `side` do. Integers must fit their field: 200 exceeds the 127 an i8 can hold, 256 is one past
  // u8, and 4294967296 is one past u32. A float is refused for an integer field even when it is
  // whole, such as 1.0.
  run({
      {"sheet defaults", as<Sheet>(), R"({"name":"S","format":"A3"})", sheet_defaults},
      {"title null", as<Sheet>(), R"({"name":"S","format":"A3","title":null})",
       "invalid type: null, expected struct TitleBlock"},
      {"view defaults", as<DrawingView>(), R"({"id":1,"kind":{"Base":{"orientation":"Iso"}},"at":[0,0],"scale":1})",
       R"({"at":[0.0,0.0],"axis_ends":[],"breaks":[],"centers":true,"hidden":false,"id":1,"kind":{"Base":{"orientation":"Iso"}},"label":"","mark_ends":[],"scale":1.0,"shaded":false,"tangent":true})"},
      {"view missing at first", as<DrawingView>(), R"({"id":1,"kind":{"Base":{"orientation":"Iso"}}})",
       "missing field `at`"},
      {"view scale text", as<DrawingView>(), R"({"scale":"2"})", "invalid type: string \"2\", expected f64"},
      {"dimension defaults", as<Dimension>(), R"({"id":1,"view":0,"kind":"Radius","refs":[],"at":[5,5]})",
       R"({"at":[5.0,5.0],"id":1,"kind":"Radius","precision":2,"refs":[],"text":"","tolerance":null,"view":0})"},
      {"precision 256", as<Dimension>(), R"({"precision":256})", "invalid value: integer `256`, expected u8"},
      {"tolerance three", as<Dimension>(), R"({"tolerance":[1,2,3]})",
       "invalid length 3, expected fewer elements in array"},
      {"dim ref without component", as<DimRef>(), R"({"target":{"Annotation":{"id":4}}})",
       R"({"component":[],"target":{"Annotation":{"id":4}}})"},
      {"annotation id too big", as<DimTarget>(), R"({"Annotation":{"id":4294967296}})",
       "invalid value: integer `4294967296`, expected u32"},
      {"edge without point", as<DimTarget>(), R"({"Edge":{"edge":{"faces":["A","B"],"hint":[0,0,0]}}})",
       "missing field `point`"},
      {"axis end float key", as<AxisEnd>(), R"({"key":[1.0,2],"extra":[0,0]})",
       "invalid type: floating point `1.0`, expected i64"},
      {"source bare", as<Drawing>(), R"({"name":"D","source":"Part","sheets":[]})",
       "invalid type: unit variant, expected newtype variant"},
      {"drawing standard default", as<Drawing>(), R"({"name":"D","source":{"Assembly":1},"sheets":[]})",
       R"({"name":"D","sheets":[],"source":{"Assembly":1},"standard":"Iso"})"},
      {"text height", as<AnnotationKind>(), R"({"Text":{"at":[20,15],"text":"A"}})",
       R"({"Text":{"at":[20.0,15.0],"height":3.5,"text":"A"}})"},
      {"centre mark extra", as<AnnotationKind>(), R"({"CenterMark":{"center":[0,0],"radius":6,"extra":[1,1]}})",
       "invalid length 2, expected an array of length 4"},
      {"section", as<ViewKind>(), R"({"Section":{"parent":1,"line":[[0,-40],[0,40]],"look":-1}})",
       R"({"Section":{"letter":"","line":[[0.0,-40.0],[0.0,40.0]],"look":-1,"parent":1}})"},
      {"section without look", as<ViewKind>(), R"({"Section":{"parent":1,"line":[[0,-40],[0,40]]}})",
       "missing field `look`"},
      {"datum without letter", as<AnnotationKind>(), R"({"Datum":{"target":[0,0],"at":[10,0]}})",
       "missing field `letter`"},
      {"side three", as<ViewKind>(), R"({"Projected":{"parent":1,"side":[1,0,0]}})",
       "invalid length 3, expected fewer elements in array"},
      {"side 200", as<ViewKind>(), R"({"Projected":{"parent":1,"side":[200,0]}})",
       "invalid value: integer `200`, expected i8"},
      {"side float", as<ViewKind>(), R"({"Projected":{"parent":1,"side":[1.0,0]}})",
       "invalid type: floating point `1.0`, expected i8"},
      {"orientation unknown", as<ViewKind>(), R"({"Base":{"orientation":"Isometric"}})",
       "unknown variant `Isometric`, expected one of `Front`, `Back`, `Top`, `Bottom`, `Left`, `Right`, `Iso`"},
      {"tolerance frame", as<AnnotationKind>(),
       R"({"Tolerance":{"target":[0,0],"at":[5,5],"symbol":"TotalRunout","value":"0.05"}})",
       R"({"Tolerance":{"at":[5.0,5.0],"datums":[],"diameter":false,"symbol":"TotalRunout","target":[0.0,0.0],"value":"0.05"}})"},
      {"tolerance value number", as<AnnotationKind>(), R"({"Tolerance":{"value":0.05}})",
       "invalid type: floating point `0.05`, expected a string"},
      {"all around integer", as<AnnotationKind>(),
       R"({"Surface":{"target":[0,0],"at":[5,5],"process":"Removal","roughness":"3.2","all_around":1}})",
       "invalid type: integer `1`, expected a boolean"},
      {"leader at first", as<AnnotationKind>(), R"({"Leader":{"text":5,"at":"x"}})",
       "invalid type: string \"x\", expected an array of length 2"},
      {"text unit", as<AnnotationKind>(), R"("Text")", "invalid type: unit variant, expected struct variant"},
      {"struct variant array", as<AnnotationKind>(), R"({"CenterLine":[[0,0],[10,0]]})",
       "invalid type: sequence, expected struct variant"},
      {"parts list", as<PartsList>(), R"({"id":1,"at":[0,0],"numbers":[["Bolt",3]]})",
       R"({"at":[0.0,0.0],"id":1,"numbers":[{"number":3,"part":"Bolt"}]})"},
      {"item number missing", as<ItemNumber>(), R"({"part":"Bolt"})", "missing field `number`"},
  });
}

// Starts from default-constructed records instead of JSON, so it fixes the built-in defaults as
// well as the writing.
TEST(DrawingRecords, WriteAndText) {
  Dimension d;
  // The empty component list is written here as `[]`, unlike the empty path of a study face. The
  // side keeps its sign, so -1 must come out as -1.
  d.refs.push_back(DimRef{{}, dim_target::Outline{FaceRef{"F", {0, 0, 0}}, -1}});
  EXPECT_EQ(
      json_of(d),
      R"({"at":[0.0,0.0],"id":0,"kind":"Horizontal","precision":2,"refs":[{"component":[],"target":{"Outline":{"face":{"hint":[0.0,0.0,0.0],"name":"F"},"side":-1}}}],"text":"","tolerance":null,"view":0})");
  // Only the kind is compared, as a fragment of the whole text, which keeps this check independent
  // of the other view defaults. The two side numbers are written as an array, matching the form
  // the reader takes.
  DrawingView v;
  v.kind = view_kind::Projected{1, {-1, 0}};
  EXPECT_NE(json_of(v).find(R"("kind":{"Projected":{"parent":1,"side":[-1,0]}})"), std::string::npos);
  EXPECT_EQ(text_of(DrawingStandard::Asme), "Asme");
  // A variant with named fields prints as its own name followed by them in declaration order,
  // without the outer AnnotationKind.
  EXPECT_EQ(text_of(AnnotationKind{annotation_kind::Text{{1, 2}, "A", 3.5}}),
            R"(Text { at: [1.0, 2.0], text: "A", height: 3.5 })");
}

// Separates two levels of tolerance: reading reports the first bad field as an error, while
// start-up turns the same failure into default settings.
TEST(SettingsRecord, ReadAndStartUp) {
  // No field is required, so each missing one takes its default. Keys are matched with their case:
  // `Theme` is skipped as unknown and the theme stays Paper, while the font size beside it is
  // still read. There is no clamping at this stage, so a scale of 5 and a font size of 100 come
  // back unchanged.
  run({
      {"empty", as<Settings>(), "{}", R"({"buttons":"Filled","font_size":13.0,"scale":1.0,"theme":"Paper"})"},
      {"theme only", as<Settings>(), R"({"theme":"Night"})",
       R"({"buttons":"Filled","font_size":13.0,"scale":1.0,"theme":"Night"})"},
      {"capital key", as<Settings>(), R"({"Theme":"Night","font_size":14})",
       R"({"buttons":"Filled","font_size":14.0,"scale":1.0,"theme":"Paper"})"},
      {"array", as<Settings>(), R"(["Lab",16])", R"({"buttons":"Filled","font_size":16.0,"scale":1.0,"theme":"Lab"})"},
      {"array five", as<Settings>(), R"(["Lab",16,"Filled",1,2])",
       "invalid length 5, expected fewer elements in array"},
      {"text", as<Settings>(), R"("x")", "invalid type: string \"x\", expected struct Settings"},
      {"font text", as<Settings>(), R"({"font_size":"big"})", "invalid type: string \"big\", expected f32"},
      {"unbounded", as<Settings>(), R"({"scale":5,"font_size":100})",
       R"({"buttons":"Filled","font_size":100.0,"scale":5.0,"theme":"Paper"})"},
  });
  // A tree holds a key once; a key given twice is met only when reading straight from text.
  auto twice = vx::record::from_text<Settings>(R"({"scale":5,"scale":2})");
  // Stops the test here if the text was accepted, because the next line asks for an error that
  // would not exist.
  ASSERT_FALSE(twice);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The column number after the prefix is left unchecked, and the full message is printed on
  // failure.
  EXPECT_EQ(twice.error().message.rfind("duplicate field `scale` at line 1 column ", 0), 0u) << twice.error().message;
  // Nothing stored and a stored null both give plain defaults, so a first start needs no special
  // handling by the caller.
  EXPECT_EQ(settings_at_startup(std::nullopt), Settings{});
  EXPECT_EQ(settings_at_startup(vx::record::Json(nullptr)), Settings{});
  // A partial record is valid: the theme is taken from it and the fields it lacks keep their
  // defaults. Contrast the next case, where an unknown theme also discards a good font size of 20.
  EXPECT_EQ(settings_at_startup(vx::record::Json::parse(R"({"theme":"Night"})")).theme, ThemeChoice::Night);
  // One bad field loses every stored setting.
  EXPECT_EQ(settings_at_startup(vx::record::Json::parse(R"({"theme":"Neon","font_size":20})")), Settings{});
  // Settings are written in full even when nothing differs from the defaults, unlike the study,
  // which leaves out a default topology.
  EXPECT_EQ(settings_to_value(Settings{}).dump(),
            R"({"buttons":"Filled","font_size":13.0,"scale":1.0,"theme":"Paper"})");
  EXPECT_EQ(text_of(ThemeChoice::Oscilloscope), "Oscilloscope");
}
