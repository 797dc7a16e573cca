// Every record of the study, appearance, render, assembly, drawing, settings and view families, filled
// with non-default values, written and read back in the object form and in the array form.
#include <gtest/gtest.h>

#include <tuple>

#include "doc-model/records/record_entries.hpp"
#include "doc-model/records/settings_records.hpp"
#include "doc-model/records/view_records.hpp"
#include "doc-model/tests/record_io.hpp"

using namespace vx::doc;
using namespace vx::doc::testing;

namespace {

// Written as a tree (sorted keys) and as the declaration-order stream, then read back.
template <class T>
void check(const T& v) {
  const std::string json = json_of(v);
  auto back = from_json<T>(json);
  ASSERT_TRUE(back) << json << ": " << back.error();
  EXPECT_EQ(*back, v) << json;
  auto streamed = from_json<T>(vx::record::to_pretty_stream(v));
  ASSERT_TRUE(streamed) << streamed.error();
  EXPECT_EQ(*streamed, v);
}

SimFace face(std::uint32_t c) { return SimFace{{ComponentId{c}}, FaceRef{"F" + std::to_string(c), {1, 2, 3}}}; }

Simulation study() {
  Simulation s;
  s.mesh = {ElementOrder::Linear, 2.5, 0.4, 1.5, 2.0, {LocalSize{"L", {face(1)}, 0.5}}};
  s.material = SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 235};
  s.supports = {SimSupport{"S", {face(0)}, support_type::Displacement{{1.0, std::nullopt, -0.0}}},
                SimSupport{"N", {}, support_type::Normal{}}};
  s.loads = {SimLoad{"F", {face(2)}, load_type::Force{{0, 0, -10}}},
             SimLoad{"G", {}, load_type::Gravity{{0, 0, -9.81}}}};
  s.contacts = {SimContact{"C", {face(1)}, {face(2)}, ContactType::Unilateral, 0.01}};
  s.body_materials = {
      BodyMaterial{{ComponentId{3}}, BodyId{FeatureId{4}, 1}, SimMaterial{"Al", 70000, 0.33, 2.7e-9, 95}}};
  s.topology = {0.25, 1.5, 80, 0.4, false, {face(5)}, 2, {StudyBody{{}, BodyId{FeatureId{2}, 0}}}, 3};
  return s;
}

Drawing drawing() {
  Sheet sh{"S1", SheetFormat::A0, true, TitleBlock{"T", "N", "A", "D", "R", "C"}, {}, 3, {}, {}, {}};
  DrawingView base{1,
                   view_kind::Base{ViewOrientation::Iso},
                   {10, 20},
                   0.5,
                   true,
                   false,
                   "A",
                   {ViewBreak{true, 1, 2}},
                   false,
                   {AxisEnd{{-1, 7}, {0.5, 1}}},
                   {MarkEnd{{3, -4}, {1, 2, 3, 4}}},
                   true};
  sh.views = {
      base, DrawingView{2, view_kind::Projected{1, {-1, 1}}, {}, 1, false, true, "", {}, true, {}, {}, false},
      DrawingView{
          3, view_kind::Section{1, {{{0, -40}, {0, 40}}}, -1, "B"}, {}, 1, false, true, "", {}, true, {}, {}, false},
      DrawingView{4, view_kind::Detail{1, {5, 5}, 10, "C"}, {}, 2, false, true, "", {}, true, {}, {}, false}};
  using namespace annotation_kind;
  for (AnnotationKind k : std::vector<AnnotationKind>{
           CenterMark{{0, 0}, 6, {1, 1, 1, 1}}, CenterLine{{0, 0}, {10, 0}}, Text{{1, 2}, "note", 5},
           Leader{{0, 0}, {5, 5}, "L"}, Surface{{0, 0}, {5, 5}, SurfaceProcess::NoRemoval, "3.2", true},
           Tolerance{{0, 0}, {5, 5}, GdtSymbol::CircularRunout, "0.05", true, {"A", "B"}}, Datum{{0, 0}, {5, 5}, "A"},
           Balloon{{0, 0}, {5, 5}, "3"}})
    sh.annotations.push_back(Annotation{static_cast<std::uint32_t>(sh.annotations.size() + 1), 1, k});
  sh.dimensions = {
      Dimension{1,
                1,
                DimKind::Aligned,
                {DimRef{{ComponentId{2}}, dim_target::Edge{EdgeRef{{"A", "B"}, {0, 0, 1}}, DimPoint::Center}},
                 DimRef{{}, dim_target::Outline{FaceRef{"F", {}}, -1}},
                 DimRef{{}, dim_target::Axis{FaceRef{"G", {1, 0, 0}}}}, DimRef{{}, dim_target::Annotation{4}}},
                {30, 40},
                3,
                Vec2{-0.1, 0.2},
                "Ø"}};
  sh.tables = {PartsList{1, {100, 10}, {ItemNumber{"Bolt", 2}}}};
  return Drawing{"D", drawing_source::Assembly{1}, DrawingStandard::Asme, {sh}};
}

Assembly assembly() {
  Assembly a;
  a.name = "Top";
  a.components = {Component{ComponentId{1}, "Base", component_source::Part{0}, {{1, 2, 3}, {1, 0, 0, 0}}, true},
                  Component{ComponentId{2}, "Sub", component_source::Assembly{1}, {{0, 0, 0}, {0, 0, 0, 1}}, false}};
  a.mates = {Mate{1, "M", mate_kind::Angle{45}, MateRef{{ComponentId{1}}, mate_element::Face{FaceRef{"F", {}}}},
                  MateRef{{ComponentId{2}}, mate_element::Origin{OriginElement::PlaneYZ}}, true, Vec2{0, 90}}};
  a.next_component = 3;
  a.next_mate = 2;
  a.link = Link{"lib.vxd", "Top"};
  a.simulation = study();
  return a;
}

}  // namespace

TEST(RecordsRoundTrip, ObjectForm) {
  check(study());
  check(SimMesh{});
  check(Topology{});
  check(assembly());
  check(Assembly{});
  check(drawing());
  check(Sheet{});
  check(Appearance{"A", Finish::Emissive, {0.1f, 0.2f, 0.3f}, 0.5f, 2, AppearanceTexture{"t.png", "Oak", 12.5f}});
  check(AppearanceOverride{appearance_target::Body{BodyId{FeatureId{3}, 2}}, Appearance{}});
  RenderSettings r{RenderEnvironment::Dark,
                   0.5f,
                   90,
                   render_background::Color{{1, 0.5f, 0}},
                   false,
                   0,
                   -1,
                   true,
                   2.8f,
                   640,
                   480,
                   16,
                   true};
  check(r);
  check(Settings{ThemeChoice::Oscilloscope, 15.5f, ButtonStyle::Hairline, 1.25f});
  Visibility v;
  v.objects = {ObjectKind::Frames};
  v.components = {{1, {ComponentId{2}}}};
  check(v);
  check(DocumentItem{document_item::Assembly{4}});
}

TEST(RecordsRoundTrip, ArrayForm) {
  // Records without enums or flattened parts, whose values keep their order through an ordered tree.
  // Every field in declaration order, those the object form leaves out included.
  auto array_of = [](const auto& v) {
    using T = std::remove_cvref_t<decltype(v)>;
    vx::record::Json out = vx::record::Json::array();
    vx::record::pack_apply(
        [&](const auto&... f) {
          ((out.push_back(vx::record::Json{}),
            vx::record::Codec<std::remove_cvref_t<decltype(v.*f.ptr)>>::write(v.*f.ptr, out.back())),
           ...);
        },
        vx::record::RecordOf<T>::desc.fields);
    return out.dump();
  };
  const Topology t{0.25, 1.5, 80, 0.4, false, {}, 2, {StudyBody{{ComponentId{1}}, BodyId{FeatureId{2}, 0}}}, 3};
  auto tr = from_json<Topology>(array_of(t));
  ASSERT_TRUE(tr) << tr.error();
  EXPECT_EQ(*tr, t);
  const RenderSettings r{RenderEnvironment::Neutral, 0.5f, 90, {}, false, 0, -1, true, 2.8f, 640, 480, 16, true};
  auto rr = from_json<RenderSettings>(array_of(r));
  ASSERT_TRUE(rr) << rr.error();
  EXPECT_EQ(*rr, r);
  const TitleBlock tb{"T", "N", "A", "D", "R", "C"};
  auto tbr = from_json<TitleBlock>(array_of(tb));
  ASSERT_TRUE(tbr) << tbr.error();
  EXPECT_EQ(*tbr, tb);
  const SimMaterial m{"Steel", 210000, 0.3, 7.85e-9, 235};
  EXPECT_EQ(from_json<SimMaterial>(array_of(m)), m);
  const Transform tf{{1, 2, 3}, {0, 0, 0, 1}};
  EXPECT_EQ(from_json<Transform>(array_of(tf)), tf);
  const Settings s{ThemeChoice::Draft, 11, ButtonStyle::Hairline, 2};
  EXPECT_EQ(from_json<Settings>(array_of(s)), s);
  // Short arrays: the fields after the last value take their defaults; required fields report the
  // position they needed.
  Sheet a4;
  a4.name = "S";
  a4.format = SheetFormat::A4;
  EXPECT_EQ(from_json<Sheet>(R"(["S","A4"])"), a4);
  EXPECT_EQ(from_json<Sheet>(R"(["S"])").error(), "invalid length 1, expected struct Sheet with 9 elements");
  EXPECT_EQ(from_json<Dimension>(R"([1,2,"Angle",[],[0,0]])")->precision, 2);
  EXPECT_EQ(from_json<AppearanceTexture>(R"(["f","m"])").error(),
            "invalid length 2, expected struct AppearanceTexture with 3 elements");
}
