#pragma once
// MaterialX documents: the surface materials of one document as expressions over the material's
// texture pictures, and their constant summary.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "materials/picture.hpp"

namespace vx::materials {

using Value4 = std::array<float, 4>;

// A texture file as written in the document (file prefix applied) and whether it holds sRGB colour.
struct TextureRef {
  std::string path;
  bool srgb = false;
  bool operator==(const TextureRef&) const = default;
};

enum class ArithmeticOp : std::uint8_t { Multiply = 0, Add = 1, Subtract = 2, Divide = 3, Min = 4, Max = 5, Power = 6 };

// An expression tree; each node owns its operands, listed in the order of its kind:
// Mix (fg, bg, mix), Arithmetic (a, b), Invert (amount, in), Clamp (in, low, high),
// Remap (in, inlow, inhigh, outlow, outhigh), Combine (2 to 4), Extract, Swizzle, Luminance and
// NormalMap (one).
struct MaterialExpr {
  enum class Kind : std::uint8_t {
    Constant,
    Image,
    Extract,
    Mix,
    Arithmetic,
    Invert,
    Clamp,
    Remap,
    Combine,
    Swizzle,
    Luminance,
    NormalMap
  };
  Kind kind = Kind::Constant;
  Value4 value{};                       // Constant
  std::uint32_t index = 0;              // Image: texture index; Extract: channel
  ArithmeticOp op = ArithmeticOp::Multiply;
  std::vector<std::uint32_t> channels;  // Swizzle
  std::vector<MaterialExpr> operands;
  bool operator==(const MaterialExpr&) const = default;

  static MaterialExpr constant(Value4 v) { return MaterialExpr{Kind::Constant, v, 0, {}, {}, {}}; }
};

enum class LibraryMaterialKind : std::uint8_t { Opaque = 0, Transmissive = 1, Emissive = 2 };

struct LibraryMaterial {
  std::string name;
  std::vector<TextureRef> textures;  // in order of first use; Image nodes index this list
  MaterialExpr base_color;
  MaterialExpr base_weight;
  MaterialExpr roughness;
  MaterialExpr metalness;
  MaterialExpr normal;
  Value4 color{};  // linear display colour; w = roughness for the tracer, min(1, 2 r^2)
  float metal = 0;
  float emission = 0;
  float uv_tiling = 1;
  bool textured = false;
  LibraryMaterialKind kind = LibraryMaterialKind::Opaque;
  bool operator==(const LibraryMaterial&) const = default;
};

// The surface materials of a document in document order, or an error text (MODEL_ENGLISH).
std::expected<std::vector<LibraryMaterial>, std::string> read_materialx(std::string_view text);

// Value of an expression at texel `texel` of the pictures (in the order of the material's textures);
// with no pictures every Image reads 0.5 grey.
Value4 evaluate_expr(const MaterialExpr& expr, std::span<const Picture> pictures, std::size_t texel);

bool uses_image(const MaterialExpr& expr);

// The numbers of an attribute value: (v, v, v, v), (a, b, 0, 1), (a, b, c, 1) or the first four;
// "true" is (1, 1, 1, 1) and no number (0, 0, 0, 0).
Value4 parse_value(std::string_view text);

}  // namespace vx::materials
