#pragma once
// The scene that both path tracers read, the trace settings with their lights, and the render camera.
// Plain data: built once, then shared read-only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "materials/map_set.hpp"
#include "materials/vec3.hpp"

namespace vx::raytrace {

using materials::MapSet;
using materials::SharedMapSet;
using materials::Vec3;

// Surface kinds, numbered as the appearance finishes.
enum Surface : std::uint8_t { Matte = 0, Plastic = 1, Metal = 2, Glass = 3, Emissive = 4, Wood = 5 };

// First corner and the two edges from it.
struct Triangle {
  Vec3 v0;
  Vec3 e1;  // v1 - v0
  Vec3 e2;  // v2 - v0
};

// Vertex normals at v0, v1, v2 (not necessarily unit length) and the triangle's material.
struct Shading {
  Vec3 n0;
  Vec3 n1;
  Vec3 n2;
  std::uint32_t material = 0;
};

// Box corners; a leaf (count > 0) holds triangles offset .. offset + count - 1; an inner node
// (count 0) has its left child next in the list and its right child at `offset`.
struct BvhNode {
  Vec3 bmin;
  Vec3 bmax;
  std::uint32_t offset = 0;
  std::uint32_t count = 0;
  bool operator==(const BvhNode&) const = default;
};
static_assert(sizeof(BvhNode) == 32);

// The processor's eight-wide form of the same hierarchy: each node holds the boxes of up to eight
// children side by side, one row per bound (min x, max x, min y, max y, min z, max z), so that one
// node costs four cache lines and one test of eight boxes (two of four without AVX). A child with count > 0 is a leaf over
// triangles child .. child + count - 1; with count 0 it is wide node `child`. An unused slot has an
// empty box (min +inf, max -inf), which no ray enters.
inline constexpr int WIDE = 8;
struct alignas(64) WideNode {
  float bounds[6][WIDE];
  std::uint32_t child[WIDE];
  std::uint32_t count[WIDE];
};
static_assert(sizeof(WideNode) == 32 * WIDE);

// Four triangles of one wide leaf side by side, for the processor's four-at-once triangle test: their
// corners and edges by component, and their positions in the scene's triangle list. An unused lane has
// zero edges, which no ray hits.
struct alignas(16) TrianglePack {
  float v0[3][4];
  float e1[3][4];
  float e2[3][4];
  std::uint32_t triangle[4];
};
static_assert(sizeof(TrianglePack) == 160);

struct RenderMaterial {
  std::optional<std::uint32_t> map_set;  // index into the scene's map sets
  Vec3 color;                            // linear
  float roughness = 0;
  float emission = 0;
  float pattern_size = 100;  // side of one texture tile in model units
  std::uint8_t finish = Plastic;
  bool operator==(const RenderMaterial&) const = default;
};

// The grey plastic used when a scene brings no material at all.
RenderMaterial default_render_material();

struct TraceScene {
  std::vector<Triangle> triangles;  // in hierarchy order
  std::vector<Shading> shading;     // same order
  std::vector<BvhNode> nodes;
  std::vector<WideNode> wide_nodes;       // built from `nodes`; empty: the walks use `nodes`
  std::vector<TrianglePack> packs;        // the wide leaves' triangles, four by four
  std::vector<RenderMaterial> materials;  // never empty in a prepared scene
  std::vector<SharedMapSet> map_sets;
  Vec3 bounds_min;  // box of node 0; zero without triangles
  Vec3 bounds_max;
  float epsilon = 0;     // ray offset, 0.00002 x scene size
  float wood_scale = 0;  // scene size / 12
};
using SharedTraceScene = std::shared_ptr<const TraceScene>;

// max(|bounds diagonal|, 0.001).
float scene_size(Vec3 bounds_min, Vec3 bounds_max);

// A directional cone light at infinity: unit direction towards it, cosine of the half-angle, radiance.
struct TraceLight {
  Vec3 direction;
  float cos_max = 1;
  Vec3 radiance;
  bool operator==(const TraceLight&) const = default;
};

// The lights of an environment kind with the kind, brightness and rotation (radians) they came from.
struct Environment {
  std::uint8_t kind = 0;
  float brightness = 1;
  float rotation = 0;
  std::vector<TraceLight> lights;
  bool operator==(const Environment&) const = default;
};

enum class BackgroundMode : std::uint8_t { Environment = 0, Color = 1, Transparent = 2 };

struct TraceBackground {
  BackgroundMode mode = BackgroundMode::Environment;
  Vec3 color;  // linear; used in mode Color
  bool operator==(const TraceBackground&) const = default;
};

// Environment kinds: 0 Studio, 1 Outdoor, 2 Overcast, 3 Neutral, 4 Dark, 5 uniform white.
inline constexpr std::uint8_t UNIFORM_SKY = 5;

struct TraceSettings {
  std::vector<TraceLight> lights;
  float brightness = 1;  // at least 0
  float rotation = 0;    // radians
  std::uint8_t environment_kind = 0;
  TraceBackground background;
  float reflection = 0;  // ground reflection, 0 when the ground is off
  float exposure = 0;    // EV
  std::uint32_t bounce_limit = 8;
  bool ground = false;
  bool operator==(const TraceSettings&) const = default;
};

struct RenderCamera {
  Vec3 eye;
  Vec3 target;
  Vec3 up;
  float fov = 0.8f;  // vertical, radians
  float aperture = 0;
  bool orthographic = false;
  bool operator==(const RenderCamera&) const = default;
};

}  // namespace vx::raytrace
