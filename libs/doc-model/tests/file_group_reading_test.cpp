// The file form of the feature, reference, study, appearance, drawing, hole-standard, cage-symmetry,
// surface-operation, 3D-sketch and mate-element records: JSON text in, the value written back (or the
// reading error) out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "doc-model/records/record_entries.hpp"
#include "doc-model/tests/record_cases.hpp"
#include "pennox/i18n/text.hpp"

using namespace vx::doc;
using namespace vx::doc::testing;

namespace {

using Case = ReadCase;
// A case has three parts: the reader that as<T>() picks for a record type, the JSON text given to
// it, and the expected text. That last part is either the value written back or the message of the
// reading error, and nothing in the table marks which. A case that starts to fail with an error
// instead of a value therefore shows up as a plain difference between two strings. The tests go
// through this one call, so a table mixes record types freely.
void run(const std::vector<Case>& cases) { run_cases(cases); }

}  // namespace

// A cosmetic thread is stored without `modeled`; a modelled one keeps it. Both read back the same.
TEST(FileGroupReading, HoleStandardLeavesOutACosmeticThread) {
  // Leaving `modeled` out and giving it as false must produce the same text; true is the one value
  // that gets written. The array form follows field order, so ["Clearance",6,1] sets fit, diameter
  // and pitch, and the fourth place may be missing because `modeled` has a default. Absent
  // required fields are named in that same order: with only `fit` given, `diameter` is reported
  // and not `pitch`. A wrong value wins over an absent key, which is why the lone "1.25" complains
  // about its type although fit and diameter are missing too.
  run({
      {as<HoleStandard>(), R"({"fit":"Tapped","diameter":6,"pitch":1})",
       R"({"diameter":6.0,"fit":"Tapped","pitch":1.0})"},
      {as<HoleStandard>(), R"({"fit":"Tapped","diameter":6,"pitch":1,"modeled":false})",
       R"({"diameter":6.0,"fit":"Tapped","pitch":1.0})"},
      {as<HoleStandard>(), R"({"fit":"Tapped","diameter":6,"pitch":1,"modeled":true})",
       R"({"diameter":6.0,"fit":"Tapped","modeled":true,"pitch":1.0})"},
      {as<HoleStandard>(), R"(["Clearance",6,1])", R"({"diameter":6.0,"fit":"Clearance","pitch":1.0})"},
      {as<HoleStandard>(), R"({"fit":"Tapped","diameter":6})", "missing field `pitch`"},
      {as<HoleStandard>(), R"({"fit":"Tapped"})", "missing field `diameter`"},
      {as<HoleStandard>(), R"({"pitch":"1.25"})", "invalid type: string \"1.25\", expected f64"},
      {as<HoleStandard>(), R"({"modeled":1})", "invalid type: integer `1`, expected a boolean"},
  });
  // The braces fill the members in declaration order, the same order the array form uses: fit,
  // diameter, pitch, modeled.
  const HoleStandard cosmetic{HoleFit::Tapped, 6, 1, false};
  // Here the value is built in code rather than read from text, which ties the omission to the
  // writer: it drops the key because the flag is false, not because the input lacked it.
  EXPECT_EQ(json_of(cosmetic), R"({"diameter":6.0,"fit":"Tapped","pitch":1.0})");
  // The written text has no `modeled` key, so equality holds only if the reader fills in false.
  // Changing that default would turn stored cosmetic threads into modelled ones, and this line
  // would fail.
  EXPECT_EQ(from_json<HoleStandard>(json_of(cosmetic)), cosmetic);
  // The text form lists every field.
  EXPECT_EQ(text_of(cosmetic), "HoleStandard { fit: Tapped, diameter: 6.0, pitch: 1.0, modeled: false }");
  // The record is checked again inside its parent, since a nested value has to follow the same
  // omission rule as one written on its own.
  HoleFeature hole;
  hole.standard = cosmetic;
  // Only the fragment for `standard` is searched for, so changes to other fields of the hole do
  // not disturb this check. The fragment runs from the key to the closing brace, so an extra
  // `modeled` key inside it would break the match.
  EXPECT_NE(json_of(hole).find(R"("standard":{"diameter":6.0,"fit":"Tapped","pitch":1.0})"), std::string::npos);
}

// The object-reading rules every record follows: value descriptions, key matching, check order.
TEST(FileGroupReading, ObjectReading) {
  run({
      {as<EdgeSet>(), R"({"edges":[],"value":3})", R"({"edges":[],"value":3.0})"},
      {as<EdgeSet>(), R"({"Edges":[],"value":1})", "missing field `edges`"},
      {as<EdgeSet>(), R"({"value":"x","edges":5})", "invalid type: integer `5`, expected a sequence"},
      {as<EdgeSet>(), R"({"edges":[],"value":"a\"b\\\n\r\t\u001b\u007f'é"})",
       "invalid type: string \"a\\\"b\\\\\\n\\r\\t\\u{1b}\\u{7f}'é\", expected f64"},
      {as<EdgeSet>(), R"({"edges":[5],"value":1})", "invalid type: integer `5`, expected struct EdgeRef"},
      {as<EdgeSet>(), R"({"edges":null})", "invalid type: null, expected a sequence"},
      {as<EdgeSet>(), R"([[]])", "invalid length 1, expected struct EdgeSet with 2 elements"},
      {as<EdgeSet>(), R"([[],1,2])", "invalid length 3, expected fewer elements in array"},
      {as<EdgeSet>(), "null", "invalid type: null, expected struct EdgeSet"},
      {as<Topology>(), R"({"max_iterations":1e16})", "invalid type: floating point `1e16`, expected usize"},
      {as<Topology>(), R"({"max_iterations":1e-7})", "invalid type: floating point `1e-7`, expected usize"},
      {as<Topology>(), R"({"max_iterations":0.00001})", "invalid type: floating point `0.00001`, expected usize"},
      {as<Topology>(), R"({"max_iterations":-2.5})", "invalid type: floating point `-2.5`, expected usize"},
      {as<Topology>(), R"({"max_iterations":-9223372036854775808})",
       "invalid value: integer `-9223372036854775808`, expected usize"},
  });
}

// An import treats two unknown names differently. An unknown `op` such as "Xor" is quietly read as
// Union, while an unknown `format` is an error, and its names are case-sensitive: "stl" is refused
// where "Stl" is accepted. The fallback is lossy, because writing the record back stores Union and
// the original word is gone. `options` has no default, so both leaving it out and giving null
// fail, each with its own message.
TEST(FileGroupReading, ImportSketchAndReferenceRecords) {
  // The `source` of an ExternalRef may be null or absent, and is written as null in both cases.
  // When present, it needs a path plus either an `element` or a `face`; a `face` is turned into
  // the element {"Face":...}, and that is the only form written back. With neither, the message is
  // "missing mate element" instead of the usual missing-field text. In the three-item array,
  // `label` at index 3 falls back to its default and `geometry` at index 4 cannot, hence "invalid
  // length 4" for an array of length 3.
  run({
      {as<ImportFeature>(), "{}", "missing field `path`"},
      {as<ImportFeature>(),
       R"({"path":"a","format":"Step","options":{"heal":true,"tolerance":1},"op":"Xor","item":null})",
       R"({"format":"Step","item":null,"op":"Union","options":{"heal":true,"tolerance":1.0},"path":"a"})"},
      {as<ImportFeature>(), R"({"path":"a","format":"Iges","options":[false,1],"op":"NewBody","item":2})",
       R"({"format":"Iges","item":2,"op":"NewBody","options":{"heal":false,"tolerance":1.0},"path":"a"})"},
      {as<ImportFeature>(), R"({"path":"a","format":"Stl","options":[false,1],"op":"NewBody","item":2.0})",
       "invalid type: floating point `2.0`, expected usize"},
      {as<ImportFeature>(), R"({"path":"a","format":"stl"})",
       "unknown variant `stl`, expected one of `Step`, `Iges`, `Stl`"},
      {as<ImportFeature>(), R"({"path":"a","format":"Stl","op":"Union"})", "missing field `options`"},
      {as<ImportFeature>(), R"({"path":"a","format":"Stl","op":"Union","options":null})",
       "invalid type: null, expected struct ImportOptions"},
      {as<ImportOptions>(), R"({"heal":1})", "invalid type: integer `1`, expected a boolean"},
      {as<ImportOptions>(), R"({"heal":true})", "missing field `tolerance`"},
      {as<SketchFeature>(), "{}", "missing field `plane`"},
      {as<SketchFeature>(), R"({"plane":{"Datum":1}})", "missing field `sketch`"},
      {as<SketchFeature>(), R"({"plane":{"Datum":1},"sketch":5})", "invalid type: integer `5`, expected struct Sketch"},
      {as<SketchLink>(), R"({"source":{"Edge":{"faces":["a","b"],"hint":[0,0,0]}}})", "missing field `shape`"},
      {as<SketchLink>(), R"({"source":{"Edge":{"faces":["a","b"],"hint":[0,0,0]}},"shape":"Arc"})",
       R"({"shape":"Arc","source":{"Edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]}}})"},
      {as<ExternalRef>(), "{}", "missing field `assembly`"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1,2],"geometry":{"Point":[1,2,3]}})",
       R"({"assembly":"A","geometry":{"Point":[1.0,2.0,3.0]},"host":[1,2],"label":"","source":null})"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"geometry":{"Point":[1,2,3]},"source":{"path":[]}})",
       "missing mate element"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"geometry":{"Point":[1,2,3]},"source":[[1],{"Datum":3}]})",
       R"({"assembly":"A","geometry":{"Point":[1.0,2.0,3.0]},"host":[1],"label":"","source":{"element":{"Datum":3},"path":[1]}})"},
      {as<ExternalRef>(),
       R"({"assembly":"A","host":[1],"geometry":{"Point":[1,2,3]},"source":{"path":[1],"face":{"name":"F","hint":[0,0,0]}}})",
       R"({"assembly":"A","geometry":{"Point":[1.0,2.0,3.0]},"host":[1],"label":"","source":{"element":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"path":[1]}})"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"geometry":{"Point":[1,2,3]},"source":5})",
       "invalid type: integer `5`, expected struct MateRefData"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"label":null})", "invalid type: null, expected a string"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[4294967296]})",
       "invalid value: integer `4294967296`, expected u32"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1]})", "missing field `geometry`"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"geometry":"Plane"})",
       "invalid type: unit variant, expected struct variant"},
      {as<ExternalRef>(), R"({"assembly":"A","host":[1],"geometry":"Point"})",
       "invalid type: unit variant, expected newtype variant"},
      {as<ExternalRef>(), R"(["A",[1],null,"l",{"Point":[1,2,3]}])",
       R"({"assembly":"A","geometry":{"Point":[1.0,2.0,3.0]},"host":[1],"label":"l","source":null})"},
      // The count names the first required field the array does not reach (here `geometry`).
      {as<ExternalRef>(), R"(["A",[1],null])", "invalid length 4, expected struct ExternalRef with 5 elements"},
      {as<EdgeSet>(), "{}", "missing field `edges`"},
      {as<EdgeSet>(), R"({"edges":[],"value":"3"})", "invalid type: string \"3\", expected f64"},
  });
  // The table above expects the English "missing mate element", so it has to run before this
  // object exists. The object needs a name: an unnamed temporary would be destroyed at the end of
  // its own statement, before the next line reads anything.
  vx::i18n::LanguageScope french(false);
  // The assembly, the empty host list and the geometry are acceptable here, which leaves the
  // source without an element as the thing to report. The reader's error arrives as the returned
  // text, so it can be compared directly with the translated message.
  EXPECT_EQ(reread<ExternalRef>(R"({"assembly":"A","host":[],"geometry":{"Point":[0,0,0]},"source":{"path":[]}})"),
            "element de contrainte manquant");
}

// Study records combine required fields, defaulted ones and one optional record. The same
// SimMaterial may be null or absent in a Simulation but is required in a BodyMaterial, where null
// is refused. Whether null is allowed is thus decided by the field that holds a record, not by the
// record's own type.
TEST(FileGroupReading, StudyRecords) {
  // Of these values only the mesh size comes from the input, where it is the integer 2 and is
  // written as 2.0. The rest are the defaults of Simulation and its mesh, so changing any of them
  // means changing this text, and also changes what files lacking those keys read as.
  const char* defaults =
      R"({"loads":[],"material":null,"mesh":{"curvature":2.0,"grading":0.3,"order":"Quadratic","size":2.0,"thin_layers":1.0},"supports":[]})";
  // A default stands in for an absent key, not for null: `supports` may be left out, yet null is
  // refused as not being a sequence. An empty array given as `material` is not taken as "none"
  // either. It is read as the array form of SimMaterial and fails at its first field, hence length
  // 0 with 5 elements expected. Unknown keys are skipped inside nested records too, together with
  // their whole value, as `zzz` shows. A missing key in a nested face gives the same bare message
  // as one at the top, with no path to the place.
  run({
      {as<Simulation>(), R"({"mesh":{"size":2}})", defaults},
      {as<Simulation>(), R"({"supports":null})", "invalid type: null, expected a sequence"},
      {as<Simulation>(), R"({"material":[]})", "invalid length 0, expected struct SimMaterial with 5 elements"},
      {as<Simulation>(), "5", "invalid type: integer `5`, expected struct Simulation"},
      {as<LocalSize>(), R"({"name":"L","faces":[{"name":"F","hint":[1,2,3],"zzz":[1]}],"size":1})",
       R"({"faces":[{"hint":[1.0,2.0,3.0],"name":"F"}],"name":"L","size":1.0})"},
      {as<LocalSize>(), R"({"name":"L","faces":[{"hint":[1,2,3]}],"size":1})", "missing field `name`"},
      {as<LocalSize>(), R"({"name":"L"})", "missing field `faces`"},
      {as<SimContact>(), "{}", "missing field `name`"},
      {as<SimContact>(), R"({"name":"c"})", "missing field `a`"},
      {as<SimSupport>(), R"({"name":"L","faces":[]})", "missing field `kind`"},
      {as<SimLoad>(), R"({"name":"L","faces":[],"kind":"Force"})",
       "invalid type: unit variant, expected newtype variant"},
      {as<BodyMaterial>(), R"({"body":{"feature":1},"material":null})",
       "invalid type: null, expected struct SimMaterial"},
      {as<BodyMaterial>(), R"({"body":5})", "invalid type: integer `5`, expected struct BodyId"},
      {as<StudyBody>(), "{}", "missing field `body`"},
      {as<SimMaterial>(), R"({"name":"s","e":1,"nu":1})", "missing field `density`"},
      {as<SimMesh>(), R"({"order":"Cubic"})", "unknown variant `Cubic`, expected `Linear` or `Quadratic`"},
      {as<Topology>(), R"({"keep_conditions":1})", "invalid type: integer `1`, expected a boolean"},
  });
}

// These records store 32-bit floats, and the conversion shows in the output. A number read from
// JSON is rounded to the nearest 32-bit value and then written with the digits of a 64-bit one, so
// 0.1 comes back as 0.10000000149011612. A value too small for the type becomes zero and keeps its
// sign: -1e-50 is written as -0.0. Messages name the type as f32, which tells these fields apart
// from the f64 ones in other records.
TEST(FileGroupReading, AppearanceAndRenderRecords) {
  // Keys are written in alphabetical order, so everything after `brightness` can be kept as one
  // piece that also closes the object. It holds default values, among them a reflection of 0.2
  // shown with its 32-bit rounding.
  const std::string render_tail =
      R"("depth_of_field":false,"environment":"Studio","exposure":0.0,"ground":true,"height":1080,"passes":256,"reflection":0.20000000298023224,"rotation":0.0,"transparent":false,"width":1920})";
  // This is a named variable and not a temporary because the table below takes its c_str()
  // pointer, which must stay valid until the cases have run.
  const std::string huge = R"({"aperture":1.0,"background":"Environment","brightness":null,)" + render_tail;
  // The largest 32-bit float is about 3.4e38, so 1e39 overflows. The case with `ground` set to
  // false spells out its whole text because the shared tail has true there. Numbers are not parsed
  // out of strings: "0.5" is refused for `roughness`. An Appearance has six fields, but five are
  // written when there is no texture, since that key is left out instead of being stored as null.
  // The array ["n","Matte"] stops at `color`, the third field, so the reported length is 2.
  run({
      // Beyond the 32-bit range a number becomes an infinity, written as null (which does not read back).
      {as<RenderSettings>(), R"({"brightness":1e39})", huge.c_str()},
      {as<RenderSettings>(), R"({"ground":false,"background":{"Environment":null}})",
       R"({"aperture":1.0,"background":"Environment","brightness":1.0,"depth_of_field":false,"environment":"Studio","exposure":0.0,"ground":false,"height":1080,"passes":256,"reflection":0.20000000298023224,"rotation":0.0,"transparent":false,"width":1920})"},
      {as<RenderSettings>(), R"({"width":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {as<RenderSettings>(), R"({"background":{"Color":[1,1,1,1]}})",
       "invalid length 4, expected fewer elements in array"},
      {as<RenderSettings>(), R"({"background":"Color"})", "invalid type: unit variant, expected newtype variant"},
      {as<RenderSettings>(), R"({"environment":5})", "invalid type: integer `5`, expected string or map"},
      {as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,1,1],"roughness":1})",
       R"({"color":[1.0,1.0,1.0],"emission":0.0,"finish":"Matte","name":"n","roughness":1.0})"},
      {as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,1,1],"roughness":"0.5"})",
       "invalid type: string \"0.5\", expected f32"},
      {as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,1,1],"roughness":null})",
       "invalid type: null, expected f32"},
      {as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,"1",1]})",
       "invalid type: string \"1\", expected f32"},
      {as<Appearance>(), R"({"finish":"Matte"})", "missing field `name`"},
      {as<Appearance>(), R"({"name":"n","color":[1,1,1]})", "missing field `finish`"},
      {as<Appearance>(), R"({"name":"n","finish":"Matte","color":[1,1,1],"texture":5})",
       "invalid type: integer `5`, expected struct AppearanceTexture"},
      {as<Appearance>(), R"(["n","Matte"])", "invalid length 2, expected struct Appearance with 6 elements"},
      {as<AppearanceTexture>(), R"({"file":"f","material":"m","size":0.1})",
       R"({"file":"f","material":"m","size":0.10000000149011612})"},
      {as<AppearanceTexture>(), R"({"file":"f","material":"m","size":-1e-50})",
       R"({"file":"f","material":"m","size":-0.0})"},
      {as<AppearanceOverride>(), R"({"target":{"Body":{"feature":1,"index":0}},"appearance":5})",
       "invalid type: integer `5`, expected struct Appearance"},
      {as<AppearanceOverride>(), R"({"target":"Edge"})", "unknown variant `Edge`, expected `Body` or `Face`"},
  });
}

// The order of fields is part of the file form here, because a whole view can be stored as a bare
// array. The Sheet case gives a view as twelve positions and expects an object with twelve keys
// back. Inserting or moving a field in the middle would change the meaning of such arrays, and
// where neighbouring fields share a type no reading error would reveal it.
TEST(FileGroupReading, DrawingRecords) {
  // Fixed-length arrays report the two wrong lengths differently: [1] for `at` says an array of
  // length 2 was expected, while [1,2,3] says fewer elements were. The `extra` array has two
  // numbers in an AxisEnd and four in a MarkEnd, so [1,2] suits the first and is too short for the
  // second. Keys cover the full signed 64-bit range: 9223372036854775807 is kept exactly and one
  // more is refused. Integer fields also refuse floats with a whole value, such as an id of 3.0.
  // The sheet's `next_view` stays at its default 0 although view 1 is present, as reading does not
  // derive it.
  run({
      {as<Sheet>(), "{}", "missing field `name`"},
      {as<Sheet>(), R"({"name":"S"})", "missing field `format`"},
      {as<Sheet>(), R"({"name":"S","format":"A5"})",
       "unknown variant `A5`, expected one of `A4`, `A3`, `A2`, `A1`, `A0`"},
      {as<Sheet>(),
       R"({"name":"S","format":"A4","views":[[1,{"Base":{"orientation":"Top"}},[0,0],1,false,true,"",[],true,[],[],false]]})",
       R"({"annotations":[],"dimensions":[],"format":"A4","name":"S","next_view":0,"portrait":false,"tables":[],"title":{"author":"","company":"","date":"","number":"","revision":"","title":""},"views":[{"at":[0.0,0.0],"axis_ends":[],"breaks":[],"centers":true,"hidden":false,"id":1,"kind":{"Base":{"orientation":"Top"}},"label":"","mark_ends":[],"scale":1.0,"shaded":false,"tangent":true}]})"},
      {as<TitleBlock>(), "{}", R"({"author":"","company":"","date":"","number":"","revision":"","title":""})"},
      {as<TitleBlock>(), R"({"title":null})", "invalid type: null, expected a string"},
      {as<Drawing>(), R"({"name":"D","source":{"Part":0}})", "missing field `sheets`"},
      {as<Drawing>(), R"({"name":"D","source":{"Part":-1},"sheets":[]})",
       "invalid value: integer `-1`, expected usize"},
      {as<DrawingView>(), R"({"id":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {as<DrawingView>(), R"({"at":[1,2,3]})", "invalid length 3, expected fewer elements in array"},
      {as<DrawingView>(), R"({"at":[1]})", "invalid length 1, expected an array of length 2"},
      {as<DrawingView>(), R"({"at":5})", "invalid type: integer `5`, expected an array of length 2"},
      {as<AxisEnd>(), R"({"key":[3,-7],"extra":[1,2]})", R"({"extra":[1.0,2.0],"key":[3,-7]})"},
      {as<AxisEnd>(), R"({"key":[3,-7],"extra":[1,2,3,4]})", "invalid length 4, expected fewer elements in array"},
      {as<MarkEnd>(), R"({"key":[3,-7],"extra":[1,2]})", "invalid length 2, expected an array of length 4"},
      {as<MarkEnd>(), R"({"key":[3,-7],"extra":5})", "invalid type: integer `5`, expected an array of length 4"},
      {as<MarkEnd>(), R"({"key":[-9223372036854775808,9223372036854775807],"extra":[1,2,3,4]})",
       R"({"extra":[1.0,2.0,3.0,4.0],"key":[-9223372036854775808,9223372036854775807]})"},
      {as<MarkEnd>(), R"({"key":[9223372036854775808,0]})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {as<MarkEnd>(), R"({"key":5})", "invalid type: integer `5`, expected an array of length 2"},
      {as<MarkEnd>(), R"({"key":[1]})", "invalid length 1, expected an array of length 2"},
      {as<MarkEnd>(), R"({"key":["a",1]})", "invalid type: string \"a\", expected i64"},
      {as<ViewBreak>(), R"({"vertical":true,"start":1})", "missing field `end`"},
      {as<ViewBreak>(), R"({"vertical":true,"start":null})", "invalid type: null, expected f64"},
      {as<Dimension>(), R"({"id":1,"view":0,"kind":"Radius","refs":[],"at":[0,0],"tolerance":[1,-1],"precision":0})",
       R"({"at":[0.0,0.0],"id":1,"kind":"Radius","precision":0,"refs":[],"text":"","tolerance":[1.0,-1.0],"view":0})"},
      {as<Dimension>(), R"({"precision":-1})", "invalid value: integer `-1`, expected u8"},
      {as<Dimension>(), R"({"tolerance":5})", "invalid type: integer `5`, expected an array of length 2"},
      {as<Dimension>(), R"({"view":0})", "missing field `id`"},
      {as<Dimension>(), R"({"text":null})", "invalid type: null, expected a string"},
      {as<DimRef>(), "{}", "missing field `target`"},
      {as<DimRef>(), R"({"component":[1.0]})", "invalid type: floating point `1.0`, expected u32"},
      {as<Annotation>(), R"({"id":1,"view":-1})", "invalid value: integer `-1`, expected u32"},
      {as<Annotation>(), R"({"id":1,"view":1})", "missing field `kind`"},
      {as<PartsList>(), R"({"id":1,"at":[1,2]})", R"({"at":[1.0,2.0],"id":1,"numbers":[]})"},
      {as<PartsList>(), R"({"id":1,"at":[1,2],"numbers":[5]})",
       "invalid type: integer `5`, expected struct ItemNumber"},
      {as<ItemNumber>(), R"({"part":"p","number":2.0})", "invalid type: floating point `2.0`, expected u32"},
      {as<ItemNumber>(), R"(["p",2])", R"({"number":2,"part":"p"})"},
  });
}

// An enum value is written either as a bare name or as an object with one key. A variant without
// data accepts both "None" and {"None":null} but is written back as the bare name; {} in place of
// null is refused. The variant name is checked before its content, so "Radial" and {"Radial":{}}
// give the same message.
TEST(FileGroupReading, CageSymmetry) {
  // Reading checks the range of the stored type, not whether the value makes sense for a pattern:
  // a `count` of 0 passes and is written back, while -2 fails because it does not fit a u32. When
  // both `count` and `axis` are bad, `axis` is reported because it sorts first. A bare "Mirror"
  // and {"Mirror":null} both lack the fields, but the first is described as a unit variant and the
  // second as null.
  run({
      {as<Symmetry>(), R"({"None":null})", R"("None")"},
      {as<Symmetry>(), R"({"None":{}})", "invalid type: map, expected unit"},
      {as<Symmetry>(), R"({"Mirror":{"origin":[0,0,0],"normal":[1,0,0]}})",
       R"({"Mirror":{"normal":[1.0,0.0,0.0],"origin":[0.0,0.0,0.0]}})"},
      {as<Symmetry>(), R"({"Mirror":{"normal":[1,0,0]}})", "missing field `origin`"},
      {as<Symmetry>(), R"({"Mirror":{"origin":[0,0,0]}})", "missing field `normal`"},
      // A key of the other variant is skipped like any unknown key.
      {as<Symmetry>(), R"({"Mirror":{"origin":[0,0,0],"normal":[0,0,1],"count":3}})",
       R"({"Mirror":{"normal":[0.0,0.0,1.0],"origin":[0.0,0.0,0.0]}})"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0,0],"axis":[0,0,1]}})", "missing field `count`"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0,0],"axis":[0,0,1],"count":0}})",
       R"({"Circular":{"axis":[0.0,0.0,1.0],"count":0,"origin":[0.0,0.0,0.0]}})"},
      {as<Symmetry>(), R"({"Circular":{"count":-2}})", "invalid value: integer `-2`, expected u32"},
      {as<Symmetry>(), R"({"Circular":{"count":null}})", "invalid type: null, expected u32"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0]}})", "invalid length 2, expected an array of length 3"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,0,0,0]}})", "invalid length 4, expected fewer elements in array"},
      {as<Symmetry>(), R"({"Circular":{"origin":[0,"0",0]}})", "invalid type: string \"0\", expected f64"},
      {as<Symmetry>(), R"({"Circular":{"count":"x","axis":5}})",
       "invalid type: integer `5`, expected an array of length 3"},
      {as<Symmetry>(), R"("Mirror")", "invalid type: unit variant, expected struct variant"},
      {as<Symmetry>(), R"({"Mirror":null})", "invalid type: null, expected struct variant"},
      {as<Symmetry>(), R"("Radial")", "unknown variant `Radial`, expected one of `None`, `Mirror`, `Circular`"},
      {as<Symmetry>(), R"({"Radial":{}})", "unknown variant `Radial`, expected one of `None`, `Mirror`, `Circular`"},
      {as<Symmetry>(), "[]", "invalid type: sequence, expected string or map"},
  });
}

// A surface feature nests one enum in another: {"Surface":"Unstitch"} is the outer variant holding
// the inner one. The message shows which level failed. "Surface" alone lacks its content and asks
// for a newtype variant, while {"Surface":"Extrude"} gets as far as the inner name and asks for
// the struct variant's fields.
TEST(FileGroupReading, SurfaceOperations) {
  // Two cases share this text, one without `centerline` and one with it set to null, which proves
  // that both mean no centerline. The `start` and `end` records are filled in as well, each with
  // no tangency and a weight of 1.0.
  const char* loft_defaults =
      R"({"Loft":{"centerline":null,"closed":false,"end":{"tangent":false,"weight":1.0},"rails":[],"ruled":false,"sections":[1,2],"start":{"tangent":false,"weight":1.0}}})";
  // Whether a list may be left out depends on the operation: `faces` defaults to empty in Split
  // and Mirror, but Remove, Extract and Untrim demand the key. Remove does accept an empty list,
  // so absent and empty differ there. Variants with named fields take an object only, so
  // {"Offset":[[],1]} fails although a plain record such as EdgeSet can be read from an array.
  // Untagged values are recognised by their shape, and a mismatch names only the enum, not the
  // value. For Extrude, `extent` and `depth2` are written even when defaulted, while an absent
  // `curves` is left out.
  run({
      {as<FeatureKind>(), R"({"Surface":"Unstitch"})", R"({"Surface":"Unstitch"})"},
      {as<FeatureKind>(), R"({"Surface":{"Unstitch":{}}})", "invalid type: map, expected unit"},
      {as<FeatureKind>(), R"({"Surface":"Extrude"})", "invalid type: unit variant, expected struct variant"},
      {as<FeatureKind>(), R"("Surface")", "invalid type: unit variant, expected newtype variant"},
      {as<SurfaceOp>(), R"({"Extrude":{"depth":10}})", "missing field `sketch`"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":3}})", "missing field `depth`"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":3.0}})", "invalid type: floating point `3.0`, expected u32"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":null}})", "invalid type: null, expected u32"},
      // A defaulted number still refuses null; values are read before absent keys are looked for, in key order.
      {as<SurfaceOp>(), R"({"Extrude":{"depth2":null}})", "invalid type: null, expected f64"},
      {as<SurfaceOp>(), R"({"Offset":{"distance":"x"}})", "invalid type: string \"x\", expected f64"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":-1,"depth":"x"}})", "invalid type: string \"x\", expected f64"},
      {as<SurfaceOp>(), R"({"Extrude":{"sketch":3,"depth":10,"note":"x"}})",
       R"({"Extrude":{"depth":10.0,"depth2":0.0,"extent":"OneSide","sketch":3}})"},
      {as<SurfaceOp>(), R"({"Extrude":{"curves":["a",1]}})", "invalid type: integer `1`, expected a string"},
      {as<SurfaceOp>(), R"({"Extrude":{"curves":"a"}})", "invalid type: string \"a\", expected a sequence"},
      {as<SurfaceOp>(), R"({"Revolve":{"sketch":1,"axis":"SketchX"}})", "missing field `angle`"},
      {as<SurfaceOp>(), R"({"Sweep":{"profile":1,"path":2}})",
       R"({"Sweep":{"orientation":"Perpendicular","path":2,"profile":1}})"},
      {as<SurfaceOp>(), R"({"Loft":{"sections":[1,2]}})", loft_defaults},
      {as<SurfaceOp>(), R"({"Loft":{"sections":[1,2],"centerline":null}})", loft_defaults},
      {as<SurfaceOp>(), R"({"Loft":{"sections":[true]}})",
       "data did not match any variant of untagged enum LoftSection"},
      {as<SurfaceOp>(), R"({"Loft":{"centerline":5}})", "data did not match any variant of untagged enum PathRef"},
      {as<SurfaceOp>(), R"({"Loft":{"start":5}})", "invalid type: integer `5`, expected struct LoftEnd"},
      {as<SurfaceOp>(), R"({"Loft":{"ruled":1}})", "invalid type: integer `1`, expected a boolean"},
      {as<SurfaceOp>(), R"({"Patch":{}})", R"({"Patch":{"edges":[],"sketch":null}})"},
      {as<SurfaceOp>(), R"({"Patch":{"sketch":5}})", R"({"Patch":{"edges":[],"sketch":5}})"},
      {as<SurfaceOp>(), R"({"Ruled":{"edges":[],"distance":1}})",
       R"({"Ruled":{"angle":0.0,"distance":1.0,"edges":[],"tangent":false}})"},
      {as<SurfaceOp>(), R"({"Ruled":{"edges":[5]}})", "invalid type: integer `5`, expected struct EdgeRef"},
      {as<SurfaceOp>(), R"({"Offset":{"faces":[5]}})", "invalid type: integer `5`, expected struct FaceRef"},
      {as<SurfaceOp>(), R"({"Offset":[[],1]})", "invalid type: sequence, expected struct variant"},
      {as<SurfaceOp>(), R"({"Trim":{"plane":{"Base":"XY"}}})", R"({"Trim":{"keep":"Both","plane":{"Base":"XY"}}})"},
      {as<SurfaceOp>(), R"({"Trim":{}})", "missing field `plane`"},
      {as<SurfaceOp>(), R"({"Split":{"plane":{"Base":"XY"}}})", R"({"Split":{"faces":[],"plane":{"Base":"XY"}}})"},
      {as<SurfaceOp>(), R"({"Mirror":{"plane":{"Datum":2}}})", R"({"Mirror":{"faces":[],"plane":{"Datum":2}}})"},
      {as<SurfaceOp>(), R"({"Stitch":{"tolerance":0.1}})", "missing field `op`"},
      {as<SurfaceOp>(), R"({"Remove":{"faces":[]}})", R"({"Remove":{"faces":[],"whole":false}})"},
      {as<SurfaceOp>(), R"({"Remove":{"whole":true}})", "missing field `faces`"},
      {as<SurfaceOp>(), R"({"Extend":{"faces":[]}})", "missing field `distance`"},
      {as<SurfaceOp>(), R"({"ExtendEdges":{"edges":[]}})", "missing field `distance`"},
      {as<SurfaceOp>(), R"({"Extract":{}})", "missing field `faces`"},
      {as<SurfaceOp>(), R"({"Untrim":{}})", "missing field `faces`"},
      {as<SurfaceOp>(), R"({"UnstitchSurfaces":{}})", "missing field `faces`"},
      {as<SurfaceOp>(), R"({"Reverse":{"faces":[]}})", R"({"Reverse":{"faces":[]}})"},
  });
}

// Constraints and links are enums whose variants mostly carry named fields, so a bare name or an
// array is refused for those. A record held directly by a variant is different:
// {"Face":["F",[0,0,0]]} works because the array is read as the face record itself, name first and
// hint second.
TEST(FileGroupReading, Sketch3dRelationsAndLinks) {
  // The message lists the variant names in a fixed order, so adding, renaming or moving a
  // constraint means editing this text. The adjacent literals are joined into one string, which is
  // why each piece but the last ends with a comma and a space. The wording "expected one of" is
  // used from three names upward; with two names the message reads "expected `Intersect` or
  // `Project`".
  const char* names =
      "unknown variant `Lenght`, expected one of `Length`, `LineLine`, `AngleTo`, `Distance`, `PointLine`, "
      "`Radius`, `Diameter`, `Angle`, `Perpendicular`, `Parallel`, `PointOnCurve`, `Coincident`, `Midpoint`, "
      "`Collinear`, `Equal`, `Concentric`, `AtCenter`, `Tangent`, `Fixed`, `AlongAxis`, `Symmetric`";
  // Keys that a variant does not know are dropped without an error: `value` on Perpendicular and
  // `mode` on Project are missing from the text written back. An `axis` of 300 is refused because
  // a u8 ends at 255, which says nothing about which axis numbers are meaningful. In Project an
  // absent `direction` becomes "Closest" and an absent plane `offset` becomes 0.0, but `sources`
  // and `target` are required. A bad `direction` is reported even when those two are absent, since
  // present values are read before missing keys are looked for.
  run({
      {as<Constraint3d>(), R"({"Length":{"line":0,"value":25}})", R"({"Length":{"line":0,"value":25.0}})"},
      {as<Constraint3d>(), R"("Perpendicular")", "invalid type: unit variant, expected struct variant"},
      {as<Constraint3d>(), R"({"Parallel":[0,1]})", "invalid type: sequence, expected struct variant"},
      {as<Constraint3d>(), R"({"Radius":{"curve":1}})", "missing field `value`"},
      {as<Constraint3d>(), R"({"Length":{"line":null,"value":25}})", "invalid type: null, expected usize"},
      {as<Constraint3d>(), R"({"Length":{"line":2.0,"value":5}})",
       "invalid type: floating point `2.0`, expected usize"},
      {as<Constraint3d>(), R"({"Length":{"value":true}})", "invalid type: boolean `true`, expected f64"},
      {as<Constraint3d>(), R"({"Fixed":{"point":3,"at":[1,2.5,-4]}})", R"({"Fixed":{"at":[1.0,2.5,-4.0],"point":3}})"},
      {as<Constraint3d>(), R"({"Fixed":{"at":5}})", "invalid type: integer `5`, expected an array of length 3"},
      {as<Constraint3d>(), R"({"AngleTo":{"direction":[1,0]}})", "invalid length 2, expected an array of length 3"},
      {as<Constraint3d>(), R"({"AlongAxis":{"axis":300}})", "invalid value: integer `300`, expected u8"},
      {as<Constraint3d>(), R"({"Perpendicular":{"a":0,"b":1,"value":5}})", R"({"Perpendicular":{"a":0,"b":1}})"},
      {as<Constraint3d>(), R"({"Symmetric":{"line":2}})", "missing field `a`"},
      {as<Constraint3d>(), R"("Lenght")", names},
      {as<LinkOp3d>(), R"("Intersect")", "invalid type: unit variant, expected struct variant"},
      {as<LinkOp3d>(), R"({"Project":[1,2]})", "invalid type: sequence, expected struct variant"},
      {as<LinkOp3d>(), R"({"Intersect":{"a":{"Plane":{"plane":{"Base":"XY"}}}}})", "missing field `b`"},
      {as<LinkOp3d>(),
       R"({"Intersect":{"a":{"Face":{"name":"F","hint":[0,0,0]}},"b":{"Plane":{"plane":{"Base":"XY"}}}}})",
       R"({"Intersect":{"a":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}},"b":{"Plane":{"offset":0.0,"plane":{"Base":"XY"}}}}})"},
      {as<LinkOp3d>(),
       R"({"Project":{"sources":[{"Own":2}],"target":{"Plane":{"plane":{"Datum":5},"offset":10}},"mode":1}})",
       R"({"Project":{"direction":"Closest","sources":[{"Own":2}],"target":{"Plane":{"offset":10.0,"plane":{"Datum":5}}}}})"},
      {as<LinkOp3d>(), R"({"Project":{"target":{"Plane":{"plane":{"Base":"YZ"}}}}})", "missing field `sources`"},
      {as<LinkOp3d>(), R"({"Project":{"sources":[]}})", "missing field `target`"},
      {as<LinkOp3d>(), R"({"Project":{"sources":{}}})", "invalid type: map, expected a sequence"},
      {as<LinkOp3d>(), R"({"Intersect":{"a":"Plane"}})", "invalid type: unit variant, expected struct variant"},
      {as<LinkOp3d>(), R"({"Intersect":{"a":"Face"}})", "invalid type: unit variant, expected newtype variant"},
      {as<LinkOp3d>(), R"({"Intersect":{"a":{"Plane":{"offset":true}}}})",
       "invalid type: boolean `true`, expected f64"},
      {as<LinkOp3d>(), R"({"Project":{"direction":"Line"}})", "invalid type: unit variant, expected newtype variant"},
      {as<LinkOp3d>(), R"({"Project":{"direction":{"Closest":3}}})", "invalid type: integer `3`, expected unit"},
      {as<LinkOp3d>(), R"({"Project":{"direction":{"Line":-1}}})", "invalid value: integer `-1`, expected usize"},
      {as<LinkOp3d>(), R"({"Project":{"sources":[{"Own":1.0}]}})",
       "invalid type: floating point `1.0`, expected usize"},
      {as<LinkOp3d>(),
       R"({"Project":{"sources":[{"Path":{"sketch":2,"curves":["L0"]}}],"target":{"Plane":{"plane":{"Base":"XZ"},"offset":-2}},"direction":{"Normal":{"Base":"XY"}}}})",
       R"({"Project":{"direction":{"Normal":{"Base":"XY"}},"sources":[{"Path":{"curves":["L0"],"sketch":2}}],"target":{"Plane":{"offset":-2.0,"plane":{"Base":"XZ"}}}}})"},
      {as<LinkOp3d>(),
       R"({"Project":{"direction":{"Axis":{"Base":"Z"}},"sources":[],"target":{"Face":["F",[0,0,0]]}}})",
       R"({"Project":{"direction":{"Axis":{"Base":"Z"}},"sources":[],"target":{"Face":{"hint":[0.0,0.0,0.0],"name":"F"}}}})"},
      {as<LinkOp3d>(), R"({"Project":{"sources":[{"Nope":1}]}})", "unknown variant `Nope`, expected `Path` or `Own`"},
      {as<LinkOp3d>(), R"({"Project":{"direction":"Far"}})",
       "unknown variant `Far`, expected one of `Closest`, `Axis`, `Line`, `Normal`"},
      {as<LinkOp3d>(), R"({"Intersect":{"a":"Edge"}})", "unknown variant `Edge`, expected `Plane` or `Face`"},
      {as<LinkOp3d>(), R"("Cut")", "unknown variant `Cut`, expected `Intersect` or `Project`"},
  });
}

// References are checked for form only. A SketchLine with the curve name "anything" is accepted
// and written back unchanged, because no sketch is at hand while a record is read. Code that uses
// a reference after loading cannot take a successful read as proof that the curve, sketch or datum
// exists.
TEST(FileGroupReading, MateElementsAndReferencePayloads) {
  // The two SketchPoint cases show the order of checks: with `point` 5 the absent `sketch` is
  // reported, while with 5.0 the float is reported first and the absent key is never reached.
  // {"Origin":{"Frame":null}} comes back as {"Origin":"Frame"}, the short form, even when the enum
  // sits inside another variant. A `ratio` may be written as the integer 1 and is stored as 1.0,
  // but the opposite step is refused: a Datum of 7.0 does not pass as a u32.
  run({
      {as<MateElement>(), R"({"Origin":"PlaneXY"})", R"({"Origin":"PlaneXY"})"},
      {as<MateElement>(), R"({"Origin":{"Frame":null}})", R"({"Origin":"Frame"})"},
      {as<MateElement>(), R"({"Origin":"Center"})",
       "unknown variant `Center`, expected one of `Point`, `AxisX`, `AxisY`, `AxisZ`, `PlaneXY`, `PlaneXZ`, `PlaneYZ`, "
       "`Frame`"},
      {as<MateElement>(), R"({"Datum":7.0})", "invalid type: floating point `7.0`, expected u32"},
      {as<MateElement>(), R"("Vertex")", "invalid type: unit variant, expected struct variant"},
      {as<MateElement>(), R"("Origin")", "invalid type: unit variant, expected newtype variant"},
      {as<MateElement>(), R"({"Vertex":{"edge":{"faces":["a","b"],"hint":[0,0,0]}}})", "missing field `end`"},
      {as<MateElement>(), R"({"Vertex":{"end":-1}})", "invalid value: integer `-1`, expected u8"},
      {as<MateElement>(), R"({"Vertex":[1]})", "invalid type: sequence, expected struct variant"},
      {as<MateElement>(), R"({"Corner":1})",
       "unknown variant `Corner`, expected one of `Face`, `Edge`, `Vertex`, `Datum`, `Origin`"},
      {as<SketchPlane>(), R"({"Base":{"plane":"XZ","offset":15}})", R"({"Base":{"offset":15.0,"plane":"XZ"}})"},
      {as<SketchPlane>(), R"("Base")", "invalid type: unit variant, expected struct variant"},
      {as<AxisRef>(), R"({"SketchLine":{"sketch":3,"curve":"anything"}})",
       R"({"SketchLine":{"curve":"anything","sketch":3}})"},
      {as<AxisRef>(), R"({"SketchLine":{"sketch":-1}})", "invalid value: integer `-1`, expected u32"},
      {as<AxisRef>(), R"({"SketchLine":{"curve":"L1"}})", "missing field `sketch`"},
      {as<PointRef>(), R"({"SketchPoint":{"point":5}})", "missing field `sketch`"},
      {as<PointRef>(), R"({"SketchPoint":{"point":5.0}})", "invalid type: floating point `5.0`, expected usize"},
      {as<PointRef>(), R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0,0,0]},"ratio":1}})",
       R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0.0,0.0,0.0]},"ratio":1.0}})"},
      {as<PointRef>(), R"({"OnEdge":{"ratio":true}})", "invalid type: boolean `true`, expected f64"},
      {as<PointRef>(), R"({"OnEdge":{"edge":{"faces":["a","b"],"hint":[0,0,0]}}})", "missing field `ratio`"},
  });
}
