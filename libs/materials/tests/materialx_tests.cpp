#include "materials/materialx.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/map_set.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {
namespace {

std::vector<LibraryMaterial> read_ok(const std::string& text) {
  auto r = read_materialx(text);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? *r : std::vector<LibraryMaterial>{};
}

Value4 constant_of(const MaterialExpr& e) { return evaluate_expr(e, {}, 0); }

TEST(MaterialX, DocumentErrors) {
  i18n::LanguageScope english(true);
  EXPECT_EQ(read_materialx("<other/>").error(), "this file is not a MaterialX document");
  EXPECT_EQ(read_materialx("<materialx><nodegraph name='g'/></materialx>").error(),
            "no surface material in this MaterialX document");
  EXPECT_FALSE(read_materialx("<materialx>").has_value());
  auto doctype = read_materialx("<!DOCTYPE materialx [<!ENTITY e 'x'>]><materialx/>");
  ASSERT_FALSE(doctype);
  i18n::LanguageScope french(false);
  EXPECT_EQ(read_materialx("<other/>").error(), "ce fichier n'est pas un document MaterialX");
}

TEST(MaterialX, SurfaceMaterialNamesItsShaderAndReadsOnlyKnownInputs) {
  auto mats = read_ok(R"(<?xml version="1.0"?>
<materialx version="1.38">
  <UsdPreviewSurface name="sr" type="surfaceshader">
    <input name="diffuseColor" type="color3" value="0.2, 0.4, 0.6"/>
    <input name="roughness" type="float" value="0.5"/>
    <input name="metallic" type="float" value="1"/>
    <input name="opacity" type="float" value="0.1"/>
  </UsdPreviewSurface>
  <surfacematerial name="Blue_Steel" type="material">
    <input name="surfaceshader" type="surfaceshader" nodename="sr"/>
  </surfacematerial>
</materialx>)");
  ASSERT_EQ(mats.size(), 1u);
  const LibraryMaterial& m = mats[0];
  EXPECT_EQ(m.name, "Blue_Steel");
  EXPECT_FLOAT_EQ(m.color[0], 0.2f);
  EXPECT_FLOAT_EQ(m.color[2], 0.6f);
  EXPECT_FLOAT_EQ(m.color[3], 0.5f);  // min(1, 2 x 0.5^2)
  EXPECT_FLOAT_EQ(m.metal, 1);
  EXPECT_EQ(m.kind, LibraryMaterialKind::Opaque);
  EXPECT_FALSE(m.textured);
  EXPECT_FLOAT_EQ(m.uv_tiling, 1);
}

TEST(MaterialX, ShaderDefaultsWithoutSurfaceMaterial) {
  auto mats = read_ok(R"(<materialx>
  <standard_surface name="plain_stone" type="surfaceshader"/>
  <gltf_pbr name="gl" type="surfaceshader"/>
  <surfacematerial name="broken"><input name="surfaceshader" nodename="missing"/></surfacematerial>
</materialx>)");
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0].name, "plain_stone");
  EXPECT_FLOAT_EQ(constant_of(mats[0].base_weight)[0], 0.8f);
  EXPECT_FLOAT_EQ(mats[0].color[0], 0.8f * 0.8f);
  EXPECT_FLOAT_EQ(constant_of(mats[0].roughness)[0], 0.3f);
  EXPECT_EQ(mats[1].name, "gl");
  EXPECT_FLOAT_EQ(constant_of(mats[1].roughness)[0], 1);
  EXPECT_FLOAT_EQ(mats[1].metal, 1);
  EXPECT_FLOAT_EQ(mats[1].emission, 0);
  EXPECT_EQ(mats[1].kind, LibraryMaterialKind::Opaque);
}

TEST(MaterialX, KindsFromTransmissionAndEmission) {
  auto mats = read_ok(R"(<materialx>
  <standard_surface name="glass"><input name="transmission" value="0.6"/><input name="emission" value="5"/></standard_surface>
  <standard_surface name="lamp"><input name="emission" value="2"/><input name="emission_color" value="1, 0.5, 0"/></standard_surface>
</materialx>)");
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0].kind, LibraryMaterialKind::Transmissive);
  EXPECT_EQ(mats[1].kind, LibraryMaterialKind::Emissive);
  EXPECT_FLOAT_EQ(mats[1].emission, (0.2126f + 0.7152f * 0.5f) * 2);
  EXPECT_FLOAT_EQ(mats[1].color[0], 1);  // the emission colour, not times the amount
  EXPECT_FLOAT_EQ(mats[1].color[1], 0.5f);
}

TEST(MaterialX, NodeGraphTexturesPrefixesTilingAndColourSpaces) {
  auto mats = read_ok(R"(<materialx fileprefix="textures/">
  <nodegraph name="NG">
    <input name="tile" type="float" value="3"/>
    <constant name="k"><input name="value" value="4"/></constant>
    <texcoord name="uv"/>
    <multiply name="scaled"><input name="in1" nodename="uv"/><input name="in2" nodename="k"/></multiply>
    <image name="col" type="color3">
      <input name="file" type="filename" value=" wood.png " colorspace="SRGB_texture"/>
      <input name="texcoord" nodename="scaled"/>
    </image>
    <image name="rough" type="float"><input name="file" value="wood.png"/></image>
    <image name="again" type="color3"><input name="file" value="wood.png" colorspace="srgb_texture"/></image>
    <image name="iface" type="float"><input name="file" interfacename="tile"/></image>
    <normalmap name="nm"><input name="in" nodename="col"/></normalmap>
    <output name="base_out" nodename="col"/>
    <output name="rough_out" nodename="rough"/>
    <output name="again_out" nodename="again"/>
    <output name="iface_out" nodename="iface"/>
    <output name="n_out" nodename="nm"/>
  </nodegraph>
  <standard_surface name="S">
    <input name="base_color" nodegraph="NG" output="base_out"/>
    <input name="specular_roughness" nodegraph="NG" output="rough_out"/>
    <input name="metalness" nodegraph="NG" output="iface_out"/>
    <input name="normal" nodegraph="NG" output="n_out"/>
    <input name="coat_color" nodegraph="NG" output="again_out"/>
  </standard_surface>
</materialx>)");
  ASSERT_EQ(mats.size(), 1u);
  const LibraryMaterial& m = mats[0];
  ASSERT_EQ(m.textures.size(), 2u);
  EXPECT_EQ(m.textures[0], (TextureRef{"textures/wood.png", true}));
  EXPECT_EQ(m.textures[1], (TextureRef{"textures/wood.png", false}));
  EXPECT_FLOAT_EQ(m.uv_tiling, 4);  // the multiply factor named through the constant node
  EXPECT_TRUE(m.textured);
  EXPECT_EQ(m.base_color.kind, MaterialExpr::Kind::Image);
  EXPECT_EQ(m.roughness.kind, MaterialExpr::Kind::Extract);
  EXPECT_EQ(m.metalness, MaterialExpr::constant({0.5f, 0.5f, 0.5f, 0.5f}));  // file without a value of its own
  EXPECT_EQ(m.normal.kind, MaterialExpr::Kind::NormalMap);
  EXPECT_FLOAT_EQ(m.color[0], 0.5f * 0.8f);  // textured base: 0.5 x base weight
}

TEST(MaterialX, InterfaceNamesAndCircularGraphs) {
  auto mats = read_ok(R"(<materialx>
  <nodegraph name="NG">
    <input name="amount" value="0.25"/>
    <add name="a"><input name="in1" interfacename="amount"/><input name="in2" nodename="b"/></add>
    <add name="b"><input name="in1" nodename="a"/></add>
    <multiply name="m"><input name="in1" interfacename="amount"/><input name="in2" value="2"/></multiply>
    <output name="loop" nodename="a"/>
    <output name="half" nodename="m"/>
  </nodegraph>
  <standard_surface name="S">
    <input name="base_color" nodegraph="NG" output="loop"/>
    <input name="metalness" nodegraph="NG" output="half"/>
  </standard_surface>
</materialx>)");
  ASSERT_EQ(mats.size(), 1u);
  EXPECT_FLOAT_EQ(mats[0].metal, 0.5f);
  EXPECT_TRUE(std::isfinite(constant_of(mats[0].base_color)[0]));
}

TEST(MaterialX, ParseValue) {
  EXPECT_EQ(parse_value("0.2, 0.4"), (Value4{0.2f, 0.4f, 0, 1}));
  EXPECT_EQ(parse_value("0.5"), (Value4{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(parse_value("1 2 3"), (Value4{1, 2, 3, 1}));
  EXPECT_EQ(parse_value("1,2,3,4,5"), (Value4{1, 2, 3, 4}));
  EXPECT_EQ(parse_value(" true "), (Value4{1, 1, 1, 1}));
  EXPECT_EQ(parse_value("abc, x"), (Value4{0, 0, 0, 0}));
  EXPECT_EQ(parse_value("+2, nope, 3"), (Value4{2, 3, 0, 1}));
}

MaterialExpr c(float v) { return MaterialExpr::constant({v, v, v, v}); }
MaterialExpr node(MaterialExpr::Kind k, std::vector<MaterialExpr> ops) {
  MaterialExpr e;
  e.kind = k;
  e.operands = std::move(ops);
  return e;
}
MaterialExpr arith(ArithmeticOp op, MaterialExpr a, MaterialExpr b) {
  MaterialExpr e = node(MaterialExpr::Kind::Arithmetic, {std::move(a), std::move(b)});
  e.op = op;
  return e;
}

TEST(MaterialExpr, EvaluationTable) {
  using K = MaterialExpr::Kind;
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    MaterialExpr e;
    float x;
  };
  MaterialExpr swz = node(K::Swizzle, {MaterialExpr::constant({1, 2, 3, 4})});
  swz.channels = {2, 0};
  MaterialExpr ext = node(K::Extract, {MaterialExpr::constant({1, 2, 3, 4})});
  ext.index = 9;
  const Case cases[] = {
      {"divide by zero", arith(ArithmeticOp::Divide, c(1), c(0)), 0},
      {"min with NaN", arith(ArithmeticOp::Min, c(nan), c(3)), 3},
      {"max with NaN", arith(ArithmeticOp::Max, c(2), c(nan)), 2},
      {"power of a negative", arith(ArithmeticOp::Power, c(-2), c(2)), 0},
      {"mix", node(K::Mix, {c(10), c(20), c(0.25f)}), 17.5f},
      {"invert", node(K::Invert, {c(1), c(0.25f)}), 0.75f},
      {"clamp", node(K::Clamp, {c(5), c(0), c(1)}), 1},
      {"remap", node(K::Remap, {c(0.5f), c(0), c(1), c(10), c(20)}), 15},
      {"remap of an empty range", node(K::Remap, {c(0.5f), c(1), c(1), c(10), c(20)}), 10},
      {"luminance", node(K::Luminance, {MaterialExpr::constant({1, 0, 0, 0})}), 0.2126f},
      {"extract clamps the channel", ext, 4},
      {"swizzle", swz, 3},
  };
  for (const Case& k : cases) EXPECT_FLOAT_EQ(evaluate_expr(k.e, {}, 0)[0], k.x) << k.name;
  // Swizzle positions past the list repeat its last index; combine starts from (0, 0, 0, 1).
  EXPECT_EQ(evaluate_expr(swz, {}, 0), (Value4{3, 1, 1, 1}));
  EXPECT_EQ(evaluate_expr(node(K::Combine, {c(7), c(8)}), {}, 0), (Value4{7, 8, 0, 1}));
}

TEST(MaterialExpr, ImagesReadTexelsAndDecodeSrgb) {
  MaterialExpr img;
  img.kind = MaterialExpr::Kind::Image;
  img.index = 0;
  EXPECT_EQ(evaluate_expr(img, {}, 0), (Value4{0.5f, 0.5f, 0.5f, 0.5f}));
  Picture p{std::vector<std::uint32_t>(1024 * 1024, 0), true};
  p.pixels[3] = 0x80FF4000u;  // r 0, g 0x40, b 0xff, a 0x80
  std::vector<Picture> pics = {p};
  Value4 v = evaluate_expr(img, pics, 3);
  EXPECT_FLOAT_EQ(v[1], srgb_decode(64.0f / 255));
  EXPECT_FLOAT_EQ(v[2], 1);
  EXPECT_FLOAT_EQ(v[3], 128.0f / 255);  // alpha is never decoded
  EXPECT_TRUE(uses_image(node(MaterialExpr::Kind::Luminance, {img})));
  EXPECT_FALSE(uses_image(c(1)));
}

}  // namespace
}  // namespace vx::materials
