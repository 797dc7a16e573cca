#include "materials/materialx.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "materials/map_set.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

using Kind = MaterialExpr::Kind;

constexpr int MAX_DEPTH = 64;

std::string_view local_name(const char* name) {
  std::string_view s(name);
  std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Attribute by local name.
std::optional<std::string_view> attr(const pugi::xml_node& n, std::string_view name) {
  for (const pugi::xml_attribute& a : n.attributes())
    if (local_name(a.name()) == name) return std::string_view(a.value());
  return std::nullopt;
}

// First direct child element with that tag (any tag when empty) whose "name" is `name`.
pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view tag, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (!tag.empty() && local_name(c.name()) != tag) continue;
    if (attr(c, "name") == name) return c;
  }
  return {};
}

pugi::xml_node first_child_tag(const pugi::xml_node& parent, std::string_view tag) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c.name()) == tag) return c;
  return {};
}

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<float> parse_number(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return v;
}

std::vector<float> numbers(std::string_view text) {
  std::vector<float> out;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < text.size()) {
    while (i < text.size() && sep(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !sep(text[j])) ++j;
    if (j > i)
      if (auto v = parse_number(text.substr(i, j - i))) out.push_back(*v);
    i = j;
  }
  return out;
}

Value4 splat(float v) { return {v, v, v, v}; }

struct MaterialReadState {
  pugi::xml_node root;
  std::vector<TextureRef> textures;
  std::optional<float> uv_tiling;
};

MaterialExpr build_node(MaterialReadState& st, const pugi::xml_node& scope, const pugi::xml_node& node,
                        std::string_view output, int depth);

MaterialExpr resolve_input(MaterialReadState& st, const pugi::xml_node& scope, const pugi::xml_node& owner,
                           std::string_view name, Value4 def, int depth) {
  pugi::xml_node input = child_named(owner, "input", name);
  if (!input || depth > MAX_DEPTH) return MaterialExpr::constant(def);
  if (auto graph_name = attr(input, "nodegraph")) {
    pugi::xml_node graph = child_named(st.root, "nodegraph", *graph_name);
    if (!graph) return MaterialExpr::constant(def);
    pugi::xml_node out;
    if (auto out_name = attr(input, "output"))
      out = child_named(graph, "output", *out_name);
    else
      out = first_child_tag(graph, "output");
    if (!out) return MaterialExpr::constant(def);
    if (auto node_name = attr(out, "nodename")) {
      pugi::xml_node node = child_named(graph, "", *node_name);
      if (!node) return MaterialExpr::constant(def);
      return build_node(st, graph, node, attr(out, "output").value_or(""), depth + 1);
    }
    if (auto v = attr(out, "value")) return MaterialExpr::constant(parse_value(*v));
    return MaterialExpr::constant(def);
  }
  if (auto node_name = attr(input, "nodename")) {
    pugi::xml_node node = child_named(scope, "", *node_name);
    if (!node) return MaterialExpr::constant(def);
    return build_node(st, scope, node, attr(input, "output").value_or(""), depth + 1);
  }
  if (auto iface = attr(input, "interfacename")) return resolve_input(st, st.root, scope, *iface, def, depth + 1);
  if (auto v = attr(input, "value")) return MaterialExpr::constant(parse_value(*v));
  return MaterialExpr::constant(def);
}

std::uint32_t channel_of(char c) {
  switch (c) {
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return 0;
  }
}

// The first number of a multiply factor: its own value, or the value input of the constant node it
// names.
std::optional<float> factor(const pugi::xml_node& scope, const pugi::xml_node& multiply, std::string_view in) {
  pugi::xml_node input = child_named(multiply, "input", in);
  if (!input) return std::nullopt;
  if (auto v = attr(input, "value")) {
    std::vector<float> n = numbers(*v);
    if (n.empty()) return std::nullopt;
    return n[0];
  }
  if (auto node_name = attr(input, "nodename")) {
    pugi::xml_node node = child_named(scope, "", *node_name);
    if (!node || local_name(node.name()) != "constant") return std::nullopt;
    pugi::xml_node value = child_named(node, "input", "value");
    if (!value) return std::nullopt;
    std::vector<float> n = numbers(attr(value, "value").value_or(""));
    if (n.empty()) return std::nullopt;
    return n[0];
  }
  return std::nullopt;
}

MaterialExpr image_node(MaterialReadState& st, const pugi::xml_node& scope, const pugi::xml_node& node) {
  pugi::xml_node file = child_named(node, "input", "file");
  std::string_view value = file ? trim(attr(file, "value").value_or("")) : std::string_view();
  if (!file || value.empty()) return MaterialExpr::constant(splat(0.5f));
  std::vector<std::string_view> prefixes;
  for (pugi::xml_node n = file; n && n.type() == pugi::node_element; n = n.parent())
    if (auto p = attr(n, "fileprefix")) prefixes.push_back(*p);
  std::string path;
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) path += *it;
  path += value;

  if (!st.uv_tiling) {
    std::optional<float> tiling;
    if (pugi::xml_node uv = child_named(node, "input", "uvtiling")) {
      tiling = parse_value(attr(uv, "value").value_or(""))[0];
    } else if (pugi::xml_node tc = child_named(node, "input", "texcoord")) {
      if (auto tc_name = attr(tc, "nodename")) {
        pugi::xml_node mul = child_named(scope, "", *tc_name);
        if (mul && local_name(mul.name()) == "multiply") {
          tiling = factor(scope, mul, "in1");
          if (!tiling) tiling = factor(scope, mul, "in2");
        }
      }
    }
    if (tiling && std::isfinite(*tiling) && *tiling > 1e-6f) st.uv_tiling = tiling;
  }

  std::string_view type = attr(node, "type").value_or("");
  bool srgb = false;
  if (type == "color3" || type == "color4") {
    for (pugi::xml_node n = file; n && n.type() == pugi::node_element; n = n.parent()) {
      if (auto cs = attr(n, "colorspace")) {
        std::string lower(*cs);
        for (char& c : lower)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        srgb = lower.find("srgb") != std::string::npos;
        break;
      }
    }
  }
  TextureRef ref{path, srgb};
  auto it = std::find(st.textures.begin(), st.textures.end(), ref);
  std::uint32_t index = static_cast<std::uint32_t>(it - st.textures.begin());
  if (it == st.textures.end()) st.textures.push_back(ref);
  MaterialExpr img;
  img.kind = Kind::Image;
  img.index = index;
  if (type == "float") {
    MaterialExpr ex;
    ex.kind = Kind::Extract;
    ex.index = 0;
    ex.operands.push_back(std::move(img));
    return ex;
  }
  return img;
}

MaterialExpr node_of(Kind kind, std::vector<MaterialExpr> operands) {
  MaterialExpr e;
  e.kind = kind;
  e.operands = std::move(operands);
  return e;
}

MaterialExpr build_node(MaterialReadState& st, const pugi::xml_node& scope, const pugi::xml_node& node,
                        std::string_view output, int depth) {
  if (depth > MAX_DEPTH) return MaterialExpr::constant(splat(0.5f));
  std::string_view tag = local_name(node.name());
  auto in = [&](std::string_view name, float def) { return resolve_input(st, scope, node, name, splat(def), depth + 1); };
  auto arith = [&](ArithmeticOp op, float d1, float d2) {
    MaterialExpr a = in("in1", d1);
    MaterialExpr b = in("in2", d2);
    MaterialExpr e = node_of(Kind::Arithmetic, {});
    e.op = op;
    e.operands.push_back(std::move(a));
    e.operands.push_back(std::move(b));
    return e;
  };
  if (tag == "mix") {
    MaterialExpr fg = in("fg", 0), bg = in("bg", 0), mix = in("mix", 0);
    return node_of(Kind::Mix, {std::move(fg), std::move(bg), std::move(mix)});
  }
  if (tag == "add") return arith(ArithmeticOp::Add, 0, 0);
  if (tag == "subtract") return arith(ArithmeticOp::Subtract, 0, 0);
  if (tag == "multiply") return arith(ArithmeticOp::Multiply, 1, 1);
  if (tag == "divide") return arith(ArithmeticOp::Divide, 1, 1);
  if (tag == "min") return arith(ArithmeticOp::Min, 0, 0);
  if (tag == "max") return arith(ArithmeticOp::Max, 0, 0);
  if (tag == "power") return arith(ArithmeticOp::Power, 0, 1);
  if (tag == "clamp") {
    MaterialExpr i = in("in", 0), lo = in("low", 0), hi = in("high", 1);
    return node_of(Kind::Clamp, {std::move(i), std::move(lo), std::move(hi)});
  }
  if (tag == "remap" || tag == "range") {
    MaterialExpr i = in("in", 0), il = in("inlow", 0), ih = in("inhigh", 1), ol = in("outlow", 0),
                 oh = in("outhigh", 1);
    return node_of(Kind::Remap, {std::move(i), std::move(il), std::move(ih), std::move(ol), std::move(oh)});
  }
  if (tag == "invert") {
    MaterialExpr amount = in("amount", 1), i = in("in", 0);
    return node_of(Kind::Invert, {std::move(amount), std::move(i)});
  }
  if (tag == "extract") {
    MaterialExpr index = in("index", 0);
    std::uint32_t channel = 0;
    if (!uses_image(index)) {
      float x = std::fmax(evaluate_expr(index, {}, 0)[0], 0.0f);
      channel = std::isnan(x) ? 0 : (x >= 4294967295.0f ? 4294967295u : static_cast<std::uint32_t>(x));
    }
    MaterialExpr e = node_of(Kind::Extract, {in("in", 0)});
    e.index = channel;
    return e;
  }
  if (tag == "separate2" || tag == "separate3" || tag == "separate4") {
    MaterialExpr e = node_of(Kind::Extract, {in("in", 0)});
    e.index = output.empty() ? 0 : channel_of(output.back());
    return e;
  }
  if (tag == "swizzle") {
    std::string_view chars;
    if (pugi::xml_node ch = child_named(node, "input", "channels")) chars = attr(ch, "value").value_or("");
    MaterialExpr i = in("in", 0);
    if (chars.empty()) return i;
    MaterialExpr e = node_of(Kind::Swizzle, {std::move(i)});
    for (char c : chars) e.channels.push_back(channel_of(c));
    return e;
  }
  if (tag == "combine2" || tag == "combine3" || tag == "combine4") {
    int n = tag.back() - '0';
    std::vector<MaterialExpr> ops;
    for (int k = 1; k <= n; ++k) ops.push_back(in("in" + std::to_string(k), 0));
    return node_of(Kind::Combine, std::move(ops));
  }
  if (tag == "constant") return in("value", 0);
  if (tag == "luminance") return node_of(Kind::Luminance, {in("in", 0)});
  if (tag == "normalmap") {
    return node_of(Kind::NormalMap, {resolve_input(st, scope, node, "in", {0.5f, 0.5f, 1, 1}, depth + 1)});
  }
  if (tag == "image" || tag == "tiledimage") return image_node(st, scope, node);
  if (child_named(node, "input", "in")) return in("in", 0);
  return MaterialExpr::constant(splat(0.5f));
}

bool is_shader(std::string_view tag) {
  return tag == "gltf_pbr" || tag == "UsdPreviewSurface" || tag == "standard_surface" || tag == "open_pbr_surface";
}

float clamp01(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

LibraryMaterial build_library_material(const pugi::xml_node& root, const pugi::xml_node& shader, std::string name) {
  MaterialReadState st{root, {}, std::nullopt};
  std::string_view kind = local_name(shader.name());
  const bool gltf = kind == "gltf_pbr";
  const bool standard = kind == "standard_surface";
  auto pick = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (child_named(shader, "input", n)) return n;
    return *names.begin();
  };
  auto resolve = [&](std::initializer_list<std::string_view> names, Value4 def) {
    return resolve_input(st, root, shader, pick(names), def, 0);
  };
  auto constant_input = [&](std::initializer_list<std::string_view> names, float def) {
    MaterialExpr e = resolve(names, splat(def));
    return uses_image(e) ? splat(def) : evaluate_expr(e, {}, 0);
  };
  LibraryMaterial m;
  m.name = std::move(name);
  m.base_color = resolve({"base_color", "diffuseColor"}, {0.8f, 0.8f, 0.8f, 1});
  m.base_weight = resolve({"base", "base_weight"}, splat(standard ? 0.8f : 1.0f));
  m.roughness = resolve({"specular_roughness", "roughness"}, splat(gltf ? 1.0f : 0.3f));
  m.metalness = resolve({"metalness", "metallic", "base_metalness"}, splat(gltf ? 1.0f : 0.0f));
  m.normal = resolve({"normal", "geometry_normal"}, {0.5f, 0.5f, 1, 1});
  Value4 transmission = constant_input({"transmission", "transmission_weight"}, 0);
  Value4 emission_color = constant_input({"emission_color", "emissive"}, gltf ? 0.0f : 1.0f);
  Value4 emission_amount = constant_input({"emission", "emission_luminance", "emissive_strength"}, gltf ? 1.0f : 0.0f);

  float lum = (LUMA_R * emission_color[0] + LUMA_G * emission_color[1] + LUMA_B * emission_color[2]) * emission_amount[0];
  float w = clamp01(evaluate_expr(m.base_weight, {}, 0)[0]);
  bool emissive_look = transmission[0] < 0.5f && lum > 0.001f;
  Value4 c;
  if (emissive_look)
    c = emission_color;
  else if (uses_image(m.base_color))
    c = splat(0.5f * w);
  else {
    c = evaluate_expr(m.base_color, {}, 0);
    for (int i = 0; i < 3; ++i) c[i] *= w;
  }
  float r = clamp01(evaluate_expr(m.roughness, {}, 0)[0]);
  m.color = {clamp01(c[0]), clamp01(c[1]), clamp01(c[2]), std::fmin(1.0f, 2 * r * r)};
  m.metal = clamp01(evaluate_expr(m.metalness, {}, 0)[0]);
  m.emission = std::fmax(lum, 0.0f);
  m.uv_tiling = st.uv_tiling.value_or(1.0f);
  m.kind = transmission[0] >= 0.5f ? LibraryMaterialKind::Transmissive
           : lum > 0.001f          ? LibraryMaterialKind::Emissive
                                   : LibraryMaterialKind::Opaque;
  m.textures = std::move(st.textures);
  m.textured = !m.textures.empty();
  return m;
}

bool has_doctype(const pugi::xml_node& n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_doctype) return true;
  return false;
}

}  // namespace

Value4 parse_value(std::string_view text) {
  std::vector<float> n = numbers(text);
  switch (n.size()) {
    case 0:
      return trim(text) == "true" ? splat(1) : splat(0);
    case 1:
      return splat(n[0]);
    case 2:
      return {n[0], n[1], 0, 1};
    case 3:
      return {n[0], n[1], n[2], 1};
    default:
      return {n[0], n[1], n[2], n[3]};
  }
}

bool uses_image(const MaterialExpr& e) {
  if (e.kind == Kind::Image) return true;
  return std::any_of(e.operands.begin(), e.operands.end(), [](const MaterialExpr& o) { return uses_image(o); });
}

Value4 evaluate_expr(const MaterialExpr& e, std::span<const Picture> pictures, std::size_t texel) {
  auto op = [&](std::size_t i) { return evaluate_expr(e.operands[i], pictures, texel); };
  Value4 out{};
  switch (e.kind) {
    case Kind::Constant:
      return e.value;
    case Kind::Image: {
      if (e.index >= pictures.size()) return splat(0.5f);
      const Picture& p = pictures[e.index];
      std::uint32_t w = p.pixels[texel];
      for (int c = 0; c < 4; ++c) out[c] = static_cast<float>((w >> (8 * c)) & 0xff) / 255.0f;
      if (p.srgb)
        for (int c = 0; c < 3; ++c) out[c] = srgb_decode(out[c]);
      return out;
    }
    case Kind::Extract: {
      Value4 v = op(0);
      return splat(v[std::min<std::uint32_t>(e.index, 3)]);
    }
    case Kind::Mix: {
      Value4 fg = op(0), bg = op(1), m = op(2);
      for (int c = 0; c < 4; ++c) out[c] = m[c] * fg[c] + (1 - m[c]) * bg[c];
      return out;
    }
    case Kind::Arithmetic: {
      Value4 a = op(0), b = op(1);
      for (int c = 0; c < 4; ++c) {
        switch (e.op) {
          case ArithmeticOp::Multiply: out[c] = a[c] * b[c]; break;
          case ArithmeticOp::Add: out[c] = a[c] + b[c]; break;
          case ArithmeticOp::Subtract: out[c] = a[c] - b[c]; break;
          case ArithmeticOp::Divide: out[c] = std::fabs(b[c]) > 1e-12f ? a[c] / b[c] : 0; break;
          case ArithmeticOp::Min: out[c] = std::fmin(a[c], b[c]); break;
          case ArithmeticOp::Max: out[c] = std::fmax(a[c], b[c]); break;
          case ArithmeticOp::Power: out[c] = std::pow(std::fmax(a[c], 0.0f), b[c]); break;
        }
      }
      return out;
    }
    case Kind::Invert: {
      Value4 amount = op(0), in = op(1);
      for (int c = 0; c < 4; ++c) out[c] = amount[c] - in[c];
      return out;
    }
    case Kind::Clamp: {
      Value4 in = op(0), lo = op(1), hi = op(2);
      for (int c = 0; c < 4; ++c) out[c] = std::fmin(std::fmax(in[c], lo[c]), hi[c]);
      return out;
    }
    case Kind::Remap: {
      Value4 in = op(0), il = op(1), ih = op(2), ol = op(3), oh = op(4);
      for (int c = 0; c < 4; ++c) {
        float d = ih[c] - il[c];
        float t = std::fabs(d) > 1e-12f ? (in[c] - il[c]) / d : 0;
        out[c] = t * (oh[c] - ol[c]) + ol[c];
      }
      return out;
    }
    case Kind::Combine: {
      out = {0, 0, 0, 1};
      for (std::size_t i = 0; i < e.operands.size() && i < 4; ++i) out[i] = op(i)[0];
      return out;
    }
    case Kind::Swizzle: {
      Value4 v = op(0);
      for (std::size_t j = 0; j < 4; ++j) {
        std::uint32_t idx = e.channels[std::min(j, e.channels.size() - 1)];
        out[j] = v[std::min<std::uint32_t>(idx, 3)];
      }
      return out;
    }
    case Kind::Luminance: {
      Value4 v = op(0);
      return splat(LUMA_R * v[0] + LUMA_G * v[1] + LUMA_B * v[2]);
    }
    case Kind::NormalMap:
      return op(0);
  }
  return out;
}

std::expected<std::vector<LibraryMaterial>, std::string> read_materialx(std::string_view text) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(std::string(parsed.description()));
  if (has_doctype(doc)) return std::unexpected(std::string("Document type declarations are not accepted"));
  pugi::xml_node root = doc.document_element();
  if (!root || local_name(root.name()) != "materialx")
    return std::unexpected(std::string(i18n::model("ce fichier n'est pas un document MaterialX",
                                                   "this file is not a MaterialX document")));
  std::vector<LibraryMaterial> out;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || local_name(c.name()) != "surfacematerial") continue;
    pugi::xml_node input = child_named(c, "input", "surfaceshader");
    if (!input) continue;
    auto shader_name = attr(input, "nodename");
    if (!shader_name) continue;
    pugi::xml_node shader = child_named(root, "", *shader_name);
    if (!shader || !is_shader(local_name(shader.name()))) continue;
    out.push_back(build_library_material(root, shader, std::string(attr(c, "name").value_or(""))));
  }
  if (out.empty()) {
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !is_shader(local_name(c.name()))) continue;
      out.push_back(build_library_material(root, c, std::string(attr(c, "name").value_or(""))));
    }
  }
  if (out.empty())
    return std::unexpected(std::string(i18n::model("aucune matiere de surface dans ce document MaterialX",
                                                   "no surface material in this MaterialX document")));
  return out;
}

}  // namespace vx::materials
