/*
 * Supplies the GLSL text that draws a mesh with physically based light and turns the result into a
 * finished picture. kLook holds the uniform block L and helpers and has to stand before the pieces
 * that use them; kScene adds materials, shadows and shading for the mesh and background stages.
 * Data passes between stages through textures: normals with a depth key feed occlusion, and lit
 * colour goes through resolve, bloom, tone curve, average and composite. The alpha of the lit
 * colour is a tag that later stages test: 0 is empty, 1 is linear light, 2 is colour already on
 * the display curve.
 */
#include "render-gl/realistic/realistic_shaders.hpp"

namespace vx::render_gl::realistic_shaders {

// L is std140, so member order and sizes must match the bytes written to its buffer. u_sky is read
// as 8 rows: row 0 is irradiance, row 1 the sharp sky, later rows blurrier ones; alpha 0.25 gives
// 1 + 0.5 * 6 = row 4. A negative accum.w means the view is moving, which shaders use to take
// fewer samples. unaces solves the quadratic of aces; clamping its input to 1 keeps the divisor
// negative, never zero, and turns 1 into about 7.24. depth_key grows away from the viewer and is 0
// at the centre in L.model, so it can be negative.
const char* const kLook = R"(
struct Light {
  vec4 dir;
  vec4 rad;
};
layout(std140) uniform Look {
  mat4 inv_view_proj;
  mat4 shadow[4];
  mat4 ground_map;
  Light lights[4];
  vec4 counts;
  vec4 background;
  vec4 model;
  vec4 params;
  vec4 extra;
  vec4 frame;
  vec4 lens;
  vec4 post;
  vec4 accum;
  vec4 shadow_fit;
} L;
uniform sampler2D u_sky;
uniform samplerBuffer u_materials;
uniform usamplerBuffer u_face_materials;
const float PI = 3.14159265;
const float GOLDEN = 2.39996323;
float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
vec3 sky_row(float z, float row) { return texture(u_sky, vec2(clamp(z * 0.5 + 0.5, 0.0, 1.0), (row + 0.5) / 8.0)).rgb; }
vec3 irradiance(float z) { return sky_row(z, 0.0); }
vec3 sky(float z) { return sky_row(z, 1.0); }
vec3 blurred(float z, float alpha) { return sky_row(z, 1.0 + clamp(sqrt(alpha) * 6.0, 0.0, 6.0)); }
float dither(vec2 f) { return fract(52.9829189 * fract(0.06711056 * f.x + 0.00583715 * f.y)); }
vec2 disk(int k, int n, float theta) {
  float r = sqrt((float(k) + 0.5) / float(n));
  float a = float(k) * GOLDEN + theta;
  return r * vec2(cos(a), sin(a));
}
bool moving() { return L.accum.w < 0.0; }
float frame_rotation() { return max(L.accum.w, 0.0) * GOLDEN; }
vec3 aces(vec3 x) {
  vec3 c = max(x, vec3(0.0));
  return clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}
vec3 unaces(vec3 y) {
  vec3 c = clamp(y, 0.0, 1.0);
  vec3 a = 2.43 * c - 2.51;
  vec3 b = 0.59 * c - 0.03;
  vec3 d = sqrt(max(b * b - 4.0 * a * (0.14 * c), vec3(0.0)));
  return max((-b - d) / (2.0 * a), vec3(0.0));
}
vec3 view_dir(vec3 p, vec4 eye) { return eye.w < 0.5 ? normalize(eye.xyz) : normalize(eye.xyz - p); }
float depth_key(vec3 p) {
  vec3 c = L.model.xyz;
  return u.eye.w < 0.5 ? dot(c - p, u.eye.xyz) : length(p - u.eye.xyz) - length(c - u.eye.xyz);
}
vec3 world_at_ndc(vec2 ndc, float d) {
  vec4 h = L.inv_view_proj * vec4(ndc, d, 1.0);
  return h.xyz / h.w;
}
)";

// The offset accum.yz is multiplied by c.w because the later division by w would otherwise shrink
// it with distance: 0.001 at w = 50 adds 0.05, which divides back to 0.001, one pixel on an image
// 2000 wide. v_world stays without the offset, so clipping, materials and light don't move with
// it. The invariant qualifier makes programs that share this text produce identical positions, so
// a depth laid down by one can be matched by another; changing the position maths in one program
// alone would break that.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in uint face;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
flat out uint v_face;
invariant gl_Position;
void main() {
  vec4 c = u.view_proj * vec4(pos, 1.0);
  c.xy += L.accum.yz * c.w;
  v_world = pos;
  v_normal = normal;
  v_color = color;
  v_face = face;
  gl_Position = to_gl_depth(c);
}
)";

// Reflects the mesh in the ground plane z = L.counts.z: with the plane at 1, a point at z = 3 is
// drawn at 2 * 1 - 3 = -1. Just the projected position is reflected; v_world and v_normal remain
// those of the real mesh, so the clip test, face materials and shadows still fit, and
// kMirrorFragment reflects the eye to match. The sub-pixel offset is scaled by shadow_fit.y before
// it is applied.
const char* const kMirrorVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in uint face;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
flat out uint v_face;
void main() {
  vec4 c = u.view_proj * vec4(pos.xy, 2.0 * L.counts.z - pos.z, 1.0);
  c.xy += L.accum.yz * L.shadow_fit.y * c.w;
  v_world = pos;
  v_normal = normal;
  v_color = color;
  v_face = face;
  gl_Position = to_gl_depth(c);
}
)";

// Builds one triangle from gl_VertexID with no vertex attributes: ids 0, 1 and 2 give (-1, -1),
// (3, -1) and (-1, 3), which covers the whole target without a diagonal seam. Draw exactly three
// vertices starting at 0; a core profile still wants a vertex array bound. v_uv runs from 0 to 2
// over the triangle, hence 0 to 1 over its visible part.
const char* const kScreenVertex = R"(
out vec2 v_uv;
void main() {
  int i = gl_VertexID;
  float x = float((i << 1) & 2) * 2.0 - 1.0;
  float y = float(i & 2) * 2.0 - 1.0;
  v_uv = vec2(x, y) * 0.5 + 0.5;
  gl_Position = vec4(x, y, 0.0, 1.0);
}
)";

// A material is two texels; its kind selects the path: 0 has no specular, 2 is metal, 3 glass, 4
// emits only, 5 is wood. Unknown faces or indices keep the base colour. Map rank 3 reads layers 4
// and 5, colour then normal, roughness and metal. soft_shadow returns 1 outside its map; otherwise
// it averages the blockers' depth to size the filter: depth 0.6, blockers 0.4 and spread 0.1 give
// radius 0.02. The slope term tilts the compared depth along the surface, so wide filters don't
// shadow their own plane. occlusion_at weighs half-size texels by depth key, which stops occlusion
// leaking over edges.
const char* const kScene = R"(
uniform sampler2DArrayShadow u_shadow_cmp;
uniform sampler2DArray u_shadow_raw;
uniform sampler2D u_ground;
uniform sampler2DArray u_maps;
uniform sampler2D u_ao;
uniform sampler2D u_mirror;
uniform sampler2D u_scene;
uniform sampler2D u_normals;

struct Surface {
  vec3 color;
  float rough;
  int kind;
  float emission;
  float metal;
  int rank;
  float tile;
};

Surface surface_of(uint face, vec4 t) {
  Surface s = Surface(u.base_color.rgb, 0.3, 1, 0.0, 0.0, 0, 1.0);
  bool assigned = false;
  if (face < uint(textureSize(u_face_materials))) {
    uint index = texelFetch(u_face_materials, int(face)).r;
    int count = min(textureSize(u_materials) / 2, int(floor(L.extra.w + 0.5)));
    if (index < uint(max(count, 0))) {
      vec4 m0 = texelFetch(u_materials, int(2u * index));
      vec4 m1 = texelFetch(u_materials, int(2u * index + 1u));
      s.color = m0.rgb;
      s.rough = m0.a;
      s.kind = int(floor(m1.x + 0.5));
      s.emission = m1.y;
      s.metal = s.kind == 2 ? 1.0 : 0.0;
      s.rank = int(floor(m1.z + 0.5));
      s.tile = m1.w;
      assigned = true;
    }
  }
  if (t.a > 0.0 && (L.params.y > 0.5 || !assigned)) {
    s.color = mix(s.color, t.rgb, t.a);
    if (L.params.y > 0.5) {
      s.kind = 1;
      s.metal = 0.0;
      s.rank = 0;
    }
  }
  return s;
}

vec3 srgb_linear(vec3 c) {
  return mix(pow((c + 0.055) / 1.055, vec3(2.4)), c / 12.92, lessThanEqual(c, vec3(0.04045)));
}

void apply_maps(inout Surface s, vec3 p, inout vec3 n, float footprint) {
  if (s.rank <= 0 || s.kind == 3 || s.kind == 4) return;
  float tile = max(s.tile, 1e-6);
  float lod = clamp(log2(max(footprint * 1024.0 / tile, 1e-6)), 0.0, 16.0);
  vec3 w = n * n;
  w = w * w;
  w /= max(w.x + w.y + w.z, 1e-12);
  vec3 q = p / tile;
  float layer = float(2 * s.rank - 2);
  vec2 uvs[3] = vec2[3](vec2(q.y, -q.z), vec2(q.x, -q.z), vec2(q.x, -q.y));
  vec3 colour = vec3(0.0);
  vec3 bent = vec3(0.0);
  float rough = 0.0;
  float metal = 0.0;
  for (int i = 0; i < 3; ++i) {
    vec4 c = textureLod(u_maps, vec3(uvs[i], layer), lod);
    vec4 r = textureLod(u_maps, vec3(uvs[i], layer + 1.0), lod);
    colour += w[i] * srgb_linear(c.rgb);
    rough += w[i] * r.z;
    metal += w[i] * r.w;
    vec2 t = 2.0 * r.xy - 1.0;
    float h = sqrt(max(1.0 - dot(t, t), 0.0));
    vec3 axis;
    if (i == 0) axis = vec3(h * n.x, t.x + n.y, t.y + n.z);
    else if (i == 1) axis = vec3(t.x + n.x, h * n.y, t.y + n.z);
    else axis = vec3(t.x + n.x, t.y + n.y, h * n.z);
    bent += w[i] * axis;
  }
  s.color = colour;
  s.rough = rough;
  s.metal = metal;
  s.kind = 1;
  if (length(bent) >= 1e-6) n = normalize(bent);
}

float lattice(ivec3 c) {
  uint h = (uint(c.x) * 0x8da6b343u) ^ (uint(c.y) * 0xd8163841u) ^ (uint(c.z) * 0xcb1ab31fu);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xffffu) / 65535.0;
}
float value_noise(vec3 p) {
  vec3 i = floor(p);
  vec3 f = p - i;
  vec3 w = f * f * (3.0 - 2.0 * f);
  ivec3 b = ivec3(i);
  float x00 = mix(lattice(b), lattice(b + ivec3(1, 0, 0)), w.x);
  float x10 = mix(lattice(b + ivec3(0, 1, 0)), lattice(b + ivec3(1, 1, 0)), w.x);
  float x01 = mix(lattice(b + ivec3(0, 0, 1)), lattice(b + ivec3(1, 0, 1)), w.x);
  float x11 = mix(lattice(b + ivec3(0, 1, 1)), lattice(b + ivec3(1, 1, 1)), w.x);
  return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}
vec3 wood(vec3 colour, vec3 p) {
  vec3 q = (p - L.model.xyz) / max(L.model.w, 1e-6);
  float warp = value_noise(1.7 * q) * 0.9;
  float ring = fract(sqrt(q.x * q.x + q.z * q.z) * 2.5 + warp + 0.15 * q.y);
  float t = clamp((ring - 0.55) / 0.45, 0.0, 1.0);
  float band = t * t * (3.0 - 2.0 * t);
  float grain = value_noise(vec3(40.0 * q.x, 2.0 * q.y, 40.0 * q.z)) * 0.15;
  return mix(colour, colour * 0.5, clamp(0.85 * band + grain, 0.0, 1.0));
}

float soft_shadow(int i, vec3 p, vec3 n, vec2 f) {
  vec4 q = L.shadow[i] * vec4(p + n * L.params.w, 1.0);
  vec2 uv = q.xy * 0.5 + 0.5;
  if (uv.x <= 0.0 || uv.y <= 0.0 || uv.x >= 1.0 || uv.y >= 1.0 || q.z <= 0.0 || q.z >= 1.0) return 1.0;
  float size = L.extra.y;
  float c = L.lights[i].dir.w;
  float spread = sqrt(max(1.0 - c * c, 0.0)) / max(c, 1e-3) * L.shadow_fit.x;
  float depth = q.z - 1.0 / size;
  mat4 m = L.shadow[i];
  vec3 ra = vec3(m[0][0], m[1][0], m[2][0]);
  vec3 rb = vec3(m[0][1], m[1][1], m[2][1]);
  vec3 rc = vec3(m[0][2], m[1][2], m[2][2]);
  float det = dot(ra, cross(rb, n));
  vec2 slope = abs(det) < 1e-12 ? vec2(0.0)
                                : clamp(vec2(2.0 * dot(rc, cross(rb, n)), 2.0 * dot(rc, cross(n, ra))) / det, -16.0, 16.0);
  float theta = dither(f) * 2.0 * PI + frame_rotation();
  float layer = float(i);
  if (moving()) {
    float lit = 0.0;
    for (int k = 0; k < 4; ++k) {
      vec2 o = disk(k, 4, theta) * 1.5 / size;
      lit += texture(u_shadow_cmp, vec4(uv + o, layer, depth + dot(slope, o)));
    }
    return lit / 4.0;
  }
  float search = clamp(spread * 0.5, 3.0 / size, 0.08);
  float blockers = 0.0;
  int found = 0;
  for (int k = 0; k < 4; ++k) {
    vec2 o = disk(k, 4, theta) * search;
    ivec2 t = ivec2(floor(clamp((uv + o) * size, vec2(0.0), vec2(size - 1.0))));
    float d = texelFetch(u_shadow_raw, ivec3(t, i), 0).r;
    if (d < depth + dot(slope, o) - 1.0 / size) {
      blockers += d;
      ++found;
    }
  }
  if (found == 0) return 1.0;
  float penumbra = (depth - blockers / float(found)) * spread;
  float radius = clamp(penumbra, 1.5 / size, 0.08);
  float lit = 0.0;
  for (int k = 0; k < 4; ++k) {
    vec2 o = disk(k, 4, theta + 1.0) * radius;
    lit += texture(u_shadow_cmp, vec4(uv + o, layer, depth + dot(slope, o)));
  }
  return lit / 4.0;
}

vec3 direct(vec3 p, vec3 n, vec3 v, float nv, float alpha, vec3 f0, vec3 diffuse, float specular, vec2 f) {
  vec3 sum = vec3(0.0);
  int count = int(L.counts.x + 0.5);
  for (int i = 0; i < 4; ++i) {
    if (i >= count) break;
    vec3 l = L.lights[i].dir.xyz;
    float nl = dot(n, l);
    if (nl <= 0.0) continue;
    vec3 e = L.lights[i].rad.rgb * L.lights[i].rad.w * nl * soft_shadow(i, p, n, f);
    vec3 h = normalize(l + v);
    float vh = clamp(dot(v, h), 0.0, 1.0);
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - vh, 5.0);
    float cone = acos(clamp(L.lights[i].dir.w, -1.0, 1.0));
    float a = min(1.0, sqrt(alpha * alpha + 0.25 * cone * cone));
    float nh = max(dot(n, h), 0.0);
    float dd = nh * nh * (a * a - 1.0) + 1.0;
    float D = a * a / (PI * dd * dd);
    float k = a * 0.5;
    float G = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
    sum += e * (diffuse / PI * (1.0 - F * specular) + F * D * G / (4.0 * nl * nv) * specular);
  }
  return sum;
}

struct Shaded {
  vec3 radiance;
  vec3 weight;
  float alpha;
};

Shaded shade(Surface s, vec3 p, vec3 n, float o, vec2 f, vec4 eye) {
  if (s.kind == 4) return Shaded(s.color * s.emission, vec3(0.0), 1.0);
  vec3 albedo = s.kind == 5 ? wood(s.color, p) : s.color;
  vec3 v = view_dir(p, eye);
  float alpha = clamp(s.rough * 0.5, 0.02, 1.0);
  vec3 f0 = mix(vec3(0.04), albedo, s.metal);
  vec3 diffuse = s.kind == 3 ? vec3(0.0) : albedo * (1.0 - s.metal);
  float specular = s.kind == 0 ? 0.0 : 1.0;
  float nv = max(dot(n, v), 1e-4);
  vec3 r = reflect(-v, n);
  vec4 k = sqrt(alpha) * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a = min(k.x * k.x, exp2(-9.28 * nv)) * k.x + k.y;
  vec2 ab = vec2(-1.04, 1.04) * a + k.zw;
  vec3 env = (f0 * ab.x + ab.y) * specular;
  vec3 ga = 2.0404 * diffuse - 0.3324;
  vec3 gb = -4.7951 * diffuse + 0.6417;
  vec3 gc = 2.7552 * diffuse + 0.6903;
  vec3 bounce = max(vec3(o), ((ga * o + gb) * o + gc) * o);
  float so = clamp(pow(nv + o, exp2(-16.0 * alpha - 1.0)) - 1.0 + o, 0.0, 1.0);
  vec3 radiance = diffuse * irradiance(n.z) * (1.0 - env) * bounce + env * so * blurred(r.z, alpha);
  if (s.kind == 3) radiance += (1.0 - env) * albedo * blurred(-v.z, alpha);
  radiance += direct(p, n, v, nv, alpha, f0, diffuse, specular, f);
  return Shaded(radiance, env * so, alpha);
}

float occlusion_at(vec2 f, float key) {
  if (L.frame.z < 0.5) return 1.0;
  vec2 h = (f - 0.5) / 2.0;
  ivec2 b = ivec2(floor(h));
  vec2 w = h - floor(h);
  ivec2 size = textureSize(u_ao, 0);
  float sum = 0.0, total = 0.0, best = 1.0, nearest = 1e30;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      vec2 s = texelFetch(u_ao, clamp(b + ivec2(i, j), ivec2(0), size - 1), 0).xy;
      float bw = (i == 0 ? 1.0 - w.x : w.x) * (j == 0 ? 1.0 - w.y : w.y);
      float weight = (bw + 1e-3) * exp(-abs(s.y - key) / (0.02 * L.extra.x));
      sum += s.x * weight;
      total += weight;
      if (abs(s.y - key) < nearest) {
        nearest = abs(s.y - key);
        best = s.x;
      }
    }
  return total < 1e-4 ? best : sum / total;
}

vec2 ground_uv(vec2 q) {
  vec4 g = L.ground_map * vec4(q, L.counts.z, 1.0);
  return g.xy * 0.5 + 0.5;
}
bool outside_map(vec2 uv) { return any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))); }
float height_at_texel(vec2 t) {
  float d = texelFetch(u_ground, ivec2(clamp(t, vec2(0.0), vec2(1023.0))), 0).r;
  return L.model.z + 2.0 * L.extra.x - d * 4.0 * L.extra.x;
}
float ground_height(vec2 q, vec2 jitter) {
  vec2 uv = ground_uv(q);
  if (outside_map(uv)) return -1e9;
  return height_at_texel(uv * 1024.0 + jitter);
}
float coverage(vec2 q, float theta) {
  vec2 uv = ground_uv(q);
  if (outside_map(uv)) return 0.0;
  int n = moving() ? 2 : 8;
  float covered = 0.0;
  for (int k = 0; k < n; ++k) {
    if (height_at_texel(uv * 1024.0 + disk(k, n, theta) * 3.0) > L.counts.z + 0.005 * L.extra.x) covered += 1.0;
  }
  return covered / float(n);
}
float ground_visibility(vec3 p, vec2 f) {
  float theta = dither(f) * PI / 4.0 + frame_rotation();
  float covered = coverage(p.xy, 8.0 * theta);
  if (covered >= 1.0) return 0.0;
  float spread = fract(dither(f) + max(L.accum.w, 0.0) * 0.6180340);
  float t = frame_rotation();
  vec2 jitter = fract(vec2(t * 0.6180340, t * 0.7548777)) - 0.5;
  int directions = moving() ? 4 : 8;
  float blocking = 0.0;
  for (int a = 0; a < directions; ++a) {
    float angle = float(a) * 2.0 * PI / float(directions) + theta;
    vec2 d = vec2(cos(angle), sin(angle));
    float most = 0.0;
    for (int s = 1; s <= 4; ++s) {
      float ff = (float(s) - 0.5 + spread) / 4.0;
      float dist = 0.9 * L.extra.x * ff * ff;
      float h = ground_height(p.xy + d * dist, jitter) - L.counts.z;
      if (h > 0.0) most = max(most, h * h / (h * h + dist * dist));
    }
    blocking += most;
  }
  return (1.0 - covered) * (1.0 - blocking / float(directions));
}
float ground_lighting(vec3 p, vec2 f) {
  float total = L.params.z;
  float lit = total * ground_visibility(p, f);
  int count = int(L.counts.x + 0.5);
  for (int i = 0; i < 4; ++i) {
    if (i >= count) break;
    if (L.lights[i].dir.z <= 0.0) continue;
    float w = luminance(L.lights[i].rad.rgb) * L.lights[i].dir.z * L.lights[i].rad.w;
    total += w;
    lit += w * soft_shadow(i, p, vec3(0.0, 0.0, 1.0), f);
  }
  return total <= 0.0 ? 1.0 : clamp(lit / total, 0.0, 1.0);
}

float dielectric_fresnel(float cos_i, float eta) {
  float sin2 = eta * eta * (1.0 - cos_i * cos_i);
  if (sin2 >= 1.0) return 1.0;
  float cos_t = sqrt(1.0 - sin2);
  float rs = (eta * cos_i - cos_t) / (eta * cos_i + cos_t);
  float rp = (eta * cos_t - cos_i) / (eta * cos_t + cos_i);
  return 0.5 * (rs * rs + rp * rp);
}
)";

// Writes the normal facing the viewer and, in w, the depth key, which kGlassFragment compares to
// tell what lies behind a pane. Keys are negative in front of the model centre (eye 10 away from
// it, point 8 away: -2), so the target must hold signed floats. Glass is left out so that the
// surfaces behind it keep their depth and normal. The discards must agree with those of
// kMainFragment, or a pixel could have depth with no colour.
const char* const kPrepassFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
flat in uint v_face;
layout(location = 0) out vec4 out_normal;
void main() {
  if (clipped(v_world)) discard;
  Surface s = surface_of(v_face, v_color);
  if (s.kind == 3) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  out_normal = vec4(n, depth_key(v_world));
}
)";

// The derivatives are taken before any discard, while neighbouring pixels still run the same path;
// after it they could be undefined. footprint is the world size of a pixel and picks the map
// level: 1/256 unit on a tile of 1 unit spans 4 of 1024 texels, so level 2. Occlusion is fetched
// for the plain surface before apply_maps bends the normal. out_spec keeps the weight with which
// the sky reflection went into the colour, so that kResolveFragment can later swap that part for a
// screen reflection; emitters write zero and get none.
const char* const kMainFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
flat in uint v_face;
layout(location = 0) out vec4 out_hdr;
layout(location = 1) out vec4 out_spec;
void main() {
  float footprint = max(length(dFdx(v_world)), length(dFdy(v_world)));
  if (clipped(v_world)) discard;
  Surface s = surface_of(v_face, v_color);
  if (s.kind == 3) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float o = occlusion_at(gl_FragCoord.xy, depth_key(v_world));
  apply_maps(s, v_world, n, footprint);
  Shaded r = shade(s, v_world, n, o, gl_FragCoord.xy, u.eye);
  out_hdr = vec4(r.radiance, 1.0);
  out_spec = vec4(r.weight, r.alpha);
}
)";

// Keeps just the glass that the other passes drop. The refracted ray is followed for 0.25 *
// L.extra.x and projected, and its pixel is used when the stored key there lies farther than the
// pane; otherwise the pixel straight behind is taken, so objects in front never show through. Head
// on, F is 0.04, so 0.96 * 0.96 of the tinted light behind comes through. Scene colour tagged 2 is
// first taken back to linear light. u_scene must be a copy, since GL leaves reading the texture
// being drawn to undefined. The output already includes the light behind, so adding it again by
// blending would count it twice.
const char* const kGlassFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
flat in uint v_face;
layout(location = 0) out vec4 out_hdr;
layout(location = 1) out vec4 out_spec;
void main() {
  if (clipped(v_world)) discard;
  Surface s = surface_of(v_face, v_color);
  if (s.kind != 3) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 p = v_world;
  vec3 v = view_dir(p, u.eye);
  float nv = max(dot(n, v), 1e-4);
  float alpha = clamp(s.rough * 0.5, 0.02, 1.0);
  float F = dielectric_fresnel(nv, 1.0 / 1.5);
  vec3 radiance = F * blurred(reflect(-v, n).z, alpha) +
                  direct(p, n, v, nv, alpha, vec3(0.04), vec3(0.0), 1.0, gl_FragCoord.xy);
  ivec2 size = textureSize(u_scene, 0);
  ivec2 px = ivec2(gl_FragCoord.xy);
  vec3 t = refract(-v, n, 1.0 / 1.5);
  if (dot(t, t) > 0.0) {
    vec4 c = u.view_proj * vec4(p + t * 0.25 * L.extra.x, 1.0);
    if (c.w > 1e-6) {
      ivec2 q = clamp(ivec2(floor((c.xy / c.w * 0.5 + 0.5) * vec2(size))), ivec2(0), size - 1);
      if (texelFetch(u_normals, q, 0).w > depth_key(p)) px = q;
    }
  }
  vec4 b = texelFetch(u_scene, px, 0);
  vec3 behind = b.a > 1.5 ? unaces(b.rgb) / max(u.tone.x, 1e-6) : b.rgb;
  radiance += (1.0 - F) * 0.96 * s.color * behind;
  out_hdr = vec4(radiance, 1.0);
  out_spec = vec4(0.0);
}
)";

// Shades the real surface as seen from the eye reflected in the ground: with the plane at 1 and
// the eye at z = 5, the eye goes to -3. For a parallel view eye.xyz is a direction, so just its z
// changes sign. Occlusion is passed as 1 because the occlusion texture belongs to the ordinary
// view and its pixels show other points. Glass is kept here and shade gives it the sky seen
// through it. Alpha 1 marks covered pixels, which kBackgroundFragment needs to undo filtered
// edges.
const char* const kMirrorFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
flat in uint v_face;
layout(location = 0) out vec4 out_mirror;
void main() {
  float footprint = max(length(dFdx(v_world)), length(dFdy(v_world)));
  if (clipped(v_world)) discard;
  Surface s = surface_of(v_face, v_color);
  vec3 n = normalize(v_normal);
  if (gl_FrontFacing) n = -n;  // the mirror turns the winding over
  apply_maps(s, v_world, n, footprint);
  vec4 eye = u.eye.w < 0.5 ? vec4(u.eye.xy, -u.eye.z, 0.0) : vec4(u.eye.xy, 2.0 * L.counts.z - u.eye.z, 1.0);
  out_mirror = vec4(shade(s, v_world, n, 1.0, gl_FragCoord.xy, eye).radiance, 1.0);
}
)";

const char* const kBackgroundFragment = R"(
layout(location = 0) out vec4 out_hdr;
layout(location = 1) out vec4 out_spec;
void main() {
  vec2 ndc = gl_FragCoord.xy * L.frame.xy * 2.0 - 1.0;
  vec3 o = world_at_ndc(ndc, 0.0);
  vec3 d = normalize(world_at_ndc(ndc, 1.0) - o);
  out_spec = vec4(0.0);
  if (L.counts.y > 0.5 && d.z < -1e-6 && o.z > L.counts.z) {
    vec3 p = o + d * ((L.counts.z - o.z) / d.z);
    vec3 base = L.background.w > 0.5 ? L.background.rgb : aces(sky(d.z) * u.tone.x);
    vec3 c = base * ground_lighting(p, gl_FragCoord.xy);
    if (L.counts.w > 0.0) {
      vec4 m = texture(u_mirror, gl_FragCoord.xy * L.frame.xy);
      if (m.a > 1e-3) {
        float g = clamp(L.counts.w, 0.0, 1.0) * min(m.a, 1.0);
        c = g * aces(m.rgb / m.a * u.tone.x) + (1.0 - g) * c;
      }
    }
    out_hdr = vec4(c, 2.0);
    return;
  }
  if (L.background.w > 0.5) {
    out_hdr = vec4(L.background.rgb, 2.0);
    return;
  }
  vec3 c = sky(d.z);
  if (L.params.x > 0.5) {
    int count = int(L.counts.x + 0.5);
    for (int i = 0; i < 4; ++i)
      if (i < count && dot(d, L.lights[i].dir.xyz) >= L.lights[i].dir.w) c += L.lights[i].rad.rgb;
  }
  out_hdr = vec4(c, 1.0);
}
)";

// The matrix yields depth from 0 to w, while GL clips from -w to w, hence 2 * z - w: z = 0.25 with
// w = 1 becomes -0.5, which the default depth range stores as 0.25 again. soft_shadow compares the
// stored value with its own 0 to 1 depth, so dropping the remap would shift the shadows and cut
// off the near half of the range. Attributes 0 and 3 match the mesh layout of the other passes.
// Caster must be declared the same in both stages or the program fails to link.
const char* const kShadowVertex = R"(
layout(std140) uniform Caster {
  mat4 matrix;
  vec4 clip;
  vec4 params;
} K;
layout(location = 0) in vec3 pos;
layout(location = 3) in uint face;
out vec3 v_world;
flat out uint v_face;
void main() {
  vec4 c = K.matrix * vec4(pos, 1.0);
  v_world = pos;
  v_face = face;
  gl_Position = vec4(c.xy, 2.0 * c.z - c.w, c.w);
}
)";

// Has no colour output; its work is to decide which fragments leave depth. A zero clip vector
// means no plane, while a unit normal passes the 0.5 test and drops what lies beyond clip.w, so
// cut-away parts cast no shadow. Glass casts none either, unless params.y is above 0.5. The kind
// sits in the second texel of a material, so material 3 is read at texel 7. The range checks
// follow surface_of: a face with no valid material is a solid caster.
const char* const kShadowFragment = R"(
layout(std140) uniform Caster {
  mat4 matrix;
  vec4 clip;
  vec4 params;
} K;
uniform samplerBuffer u_materials;
uniform usamplerBuffer u_face_materials;
in vec3 v_world;
flat in uint v_face;
void main() {
  if (dot(K.clip.xyz, K.clip.xyz) > 0.5 && dot(K.clip.xyz, v_world) > K.clip.w) discard;
  if (K.params.y < 0.5 && v_face < uint(textureSize(u_face_materials))) {
    uint index = texelFetch(u_face_materials, int(v_face)).r;
    int count = min(textureSize(u_materials) / 2, int(floor(K.params.x + 0.5)));
    if (index < uint(max(count, 0)) && int(floor(texelFetch(u_materials, int(2u * index + 1u)).x + 0.5)) == 3) discard;
  }
}
)";

// Measures how much of the hemisphere over a half-size pixel is open by finding the horizon on
// both sides of two slices, then integrating the arc between. The slices turn with a 4 by 4
// pattern: pixel (1, 2) has index 9 and turn 9.5 / 16, and kBlurFragment averages the pattern
// away. Samples count fully up to 0.385 of the radius and fade to nothing at the radius, so
// distant objects don't cast dark halos. Squaring t packs steps near the centre, with at least 1 +
// k pixels. Empty pixels write key 60000, which a 16-bit float can hold; the blur looks for it.
const char* const kAoFragment = R"(
uniform sampler2D u_depth;
uniform sampler2D u_normals;
layout(location = 0) out vec2 out_ao;
vec2 full_size() { return vec2(1.0) / L.frame.xy; }
vec3 world_px(vec2 x, float d) { return world_at_ndc(x / full_size() * 2.0 - 1.0, d); }
void main() {
  ivec2 half_px = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(u_depth, 0);
  ivec2 texel = min(2 * half_px, size - 1);
  float d = texelFetch(u_depth, texel, 0).r;
  if (d >= 1.0) {
    out_ao = vec2(1.0, 60000.0);
    return;
  }
  vec2 centre = vec2(texel) + 0.5;
  vec3 p = world_px(centre, d);
  float key = depth_key(p);
  vec3 stored = texelFetch(u_normals, texel, 0).xyz;
  if (dot(stored, stored) < 1e-6) {
    out_ao = vec2(1.0, key);
    return;
  }
  vec3 n = normalize(stored);
  vec3 v = view_dir(p, u.eye);
  float pixel = length(world_px(centre + vec2(1.0, 0.0), d) - p);
  float radius = 0.35 * L.extra.x;
  float span = min(radius / max(pixel, 1e-9), 0.15 * float(size.x));
  if (span < 2.0) {
    out_ao = vec2(1.0, key);
    return;
  }
  int index = (half_px.y & 3) * 4 + (half_px.x & 3);
  float turn = (float(index) + 0.5) / 16.0;
  float jitter = fract(float(index) * 0.6180339 + 0.5);
  float range = 0.615 * radius;
  float visibility = 0.0;
  for (int s = 0; s < 2; ++s) {
    float phi = (float(s) + turn) * PI / 2.0;
    vec2 om = vec2(cos(phi), sin(phi));
    vec3 dir = normalize(world_px(centre + om, d) - p);
    vec3 ortho = dir - dot(dir, v) * v;
    vec3 axis = normalize(cross(ortho, v));
    vec3 projected = n - axis * dot(n, axis);
    float len = length(projected);
    float cos_n = clamp(dot(projected, v) / max(len, 1e-6), -1.0, 1.0);
    float angle_n = acos(cos_n);
    if (dot(ortho, projected) < 0.0) angle_n = -angle_n;
    float low_pos = cos(angle_n + PI / 2.0), low_neg = cos(angle_n - PI / 2.0);
    float c_pos = low_pos, c_neg = low_neg;
    for (int k = 0; k < 6; ++k) {
      float t = (float(k) + jitter) / 6.0;
      vec2 offset = om * max(t * t * span, 1.0 + float(k));
      for (int side = 0; side < 2; ++side) {
        vec2 q = side == 0 ? centre + offset : centre - offset;
        if (q.x < 0.0 || q.y < 0.0 || q.x >= float(size.x) || q.y >= float(size.y)) continue;
        float sd = texelFetch(u_depth, ivec2(q), 0).r;
        if (sd >= 1.0) continue;
        vec3 delta = world_px(floor(q) + 0.5, sd) - p;
        float dist = length(delta);
        if (dist < 1e-9) continue;
        float c = dot(delta / dist, v);
        float w = clamp(-dist / range + (radius - range) / range + 1.0, 0.0, 1.0);
        if (side == 0) c_pos = max(c_pos, mix(low_pos, c, w));
        else c_neg = max(c_neg, mix(low_neg, c, w));
      }
    }
    float h0 = angle_n + clamp(-acos(clamp(c_neg, -1.0, 1.0)) - angle_n, -PI / 2.0, PI / 2.0);
    float h1 = angle_n + clamp(acos(clamp(c_pos, -1.0, 1.0)) - angle_n, -PI / 2.0, PI / 2.0);
    float arc0 = (cos_n + 2.0 * h0 * sin(angle_n) - cos(2.0 * h0 - angle_n)) / 4.0;
    float arc1 = (cos_n + 2.0 * h1 * sin(angle_n) - cos(2.0 * h1 - angle_n)) / 4.0;
    visibility += len * (arc0 + arc1);
  }
  out_ao = vec2(clamp(visibility / 2.0, 0.0, 1.0), key);
}
)";

// The window from -1 to 2 is 4 by 4 on purpose: away from the border, any such window holds the 16
// rotations of kAoFragment once, so their noise averages out. A changed pattern size needs a
// changed window. Neighbours count less as their key differs: a gap of 0.03 * L.extra.x weighs
// about 0.37. The pixel itself weighs 1, so the sum is never empty. Empty pixels pass through, and
// the key is kept in y because occlusion_at needs it to enlarge the result.
const char* const kBlurFragment = R"(
uniform sampler2D u_src;
layout(location = 0) out vec2 out_ao;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(u_src, 0);
  vec2 c = texelFetch(u_src, px, 0).xy;
  if (c.y >= 30000.0) {
    out_ao = c;
    return;
  }
  float sum = 0.0, total = 0.0;
  for (int y = -1; y <= 2; ++y)
    for (int x = -1; x <= 2; ++x) {
      vec2 s = texelFetch(u_src, clamp(px + ivec2(x, y), ivec2(0), size - 1), 0).xy;
      float w = exp(-abs(s.y - c.y) / (0.03 * L.extra.x));
      sum += s.x * w;
      total += w;
    }
  out_ao = vec2(sum / max(total, 1e-12), c.y);
}
)";

// Marches the reflected ray through the depth image in 32 steps, then halves the bracket 5 times.
// A ray that would pass behind the eye is shortened to end at 0.01 of its starting w. Adding
// weight * (hit - blurred sky) replaces the sky reflection already in the colour, so a miss or
// zero fade leaves it untouched. Hits on display colours or surfaces facing away are refused. The
// output is linear, with alpha 100 plus the signed blur radius: -3 is stored as 97, negative when
// nearer than the focus, and still distinct from the 0 of empty pixels. lens.w must therefore stay
// well below 100.
const char* const kResolveFragment = R"(
uniform sampler2D u_hdr;
uniform sampler2D u_depth;
uniform sampler2D u_normals;
uniform sampler2D u_specular;
layout(location = 0) out vec4 out_scene;
vec2 image_size() { return vec2(textureSize(u_hdr, 0)); }
ivec2 texel_of(vec3 q) {
  vec2 size = image_size();
  return min(ivec2(floor(max(q.xy * 0.5 + 0.5, vec2(0.0)) * size)), ivec2(size) - 1);
}
vec3 reflection(ivec2 px) {
  if (L.frame.w < 0.5) return vec3(0.0);
  vec4 s = texelFetch(u_specular, px, 0);
  float glossy = 1.0 - smoothstep(0.06, 0.2, s.a);
  float d = texelFetch(u_depth, px, 0).r;
  if (glossy <= 0.0 || max(s.r, max(s.g, s.b)) < 1e-3 || d >= 1.0) return vec3(0.0);
  vec2 size = image_size();
  vec3 p = world_at_ndc((vec2(px) + 0.5) / size * 2.0 - 1.0, d);
  vec3 n = normalize(texelFetch(u_normals, px, 0).xyz);
  vec3 r = reflect(-view_dir(p, u.eye), n);
  float reach = 2.0 * L.extra.x;
  vec4 h0 = u.view_proj * vec4(p, 1.0);
  vec4 h1 = u.view_proj * vec4(p + r * reach, 1.0);
  if (h1.w < 0.01 * h0.w) h1 = u.view_proj * vec4(p + r * reach * (0.99 * h0.w / (h0.w - h1.w)), 1.0);
  vec3 q0 = h0.xyz / h0.w, q1 = h1.xyz / h1.w;
  float pixels = length((q1.xy - q0.xy) * size * 0.5);
  if (pixels < 2.0) return vec3(0.0);
  float start = min(1.5 / pixels, 0.5);
  float jitter = dither(vec2(px));
  float thickness = 0.04 * L.extra.x;
  float miss = 0.0, hit = -1.0;
  vec3 last = p;
  for (int k = 0; k < 32; ++k) {
    float t = start + (1.0 - start) * (float(k) + jitter) / 32.0;
    vec3 q = mix(q0, q1, t);
    if (abs(q.x) >= 1.0 || abs(q.y) >= 1.0 || q.z <= 0.0 || q.z >= 1.0) break;
    float sd = texelFetch(u_depth, texel_of(q), 0).r;
    vec3 here = world_at_ndc(q.xy, q.z);
    if (sd < 1.0 && q.z > sd && distance(here, world_at_ndc(q.xy, sd)) < thickness + distance(here, last)) {
      hit = t;
      break;
    }
    miss = t;
    last = here;
  }
  if (hit < 0.0) return vec3(0.0);
  for (int i = 0; i < 5; ++i) {
    float m = 0.5 * (miss + hit);
    vec3 q = mix(q0, q1, m);
    float sd = texelFetch(u_depth, texel_of(q), 0).r;
    if (sd < 1.0 && q.z > sd) hit = m;
    else miss = m;
  }
  vec3 q = mix(q0, q1, hit);
  ivec2 at = texel_of(q);
  vec4 c = texelFetch(u_hdr, at, 0);
  if (c.a < 0.5 || c.a > 1.5) return vec3(0.0);
  if (dot(texelFetch(u_normals, at, 0).xyz, r) > 0.0) return vec3(0.0);
  float edge = min(1.0 - abs(q.x), 1.0 - abs(q.y));
  float fade = glossy * smoothstep(0.0, 0.1, edge) * (1.0 - smoothstep(0.7, 1.0, hit));
  return s.rgb * fade * (c.rgb - blurred(r.z, s.a));
}
float confusion(ivec2 px) {
  if (L.lens.x <= 0.0) return 0.0;
  float d = texelFetch(u_depth, px, 0).r;
  vec2 ndc = (vec2(px) + 0.5) / image_size() * 2.0 - 1.0;
  float z = 1e9;
  if (d < 1.0) {
    z = (u.view_proj * vec4(world_at_ndc(ndc, d), 1.0)).w;
  } else {
    vec3 o = world_at_ndc(ndc, 0.0);
    vec3 dir = normalize(world_at_ndc(ndc, 1.0) - o);
    if (L.counts.y > 0.5 && dir.z < -1e-6 && o.z > L.counts.z)
      z = (u.view_proj * vec4(o + dir * ((L.counts.z - o.z) / dir.z), 1.0)).w;
  }
  return clamp(L.lens.x * (z - L.lens.y) / max(z, 1e-6) * L.lens.z, -L.lens.w, L.lens.w);
}
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  vec4 h = texelFetch(u_hdr, px, 0);
  if (h.a < 0.5) {
    out_scene = vec4(0.0);
    return;
  }
  vec3 rgb = h.a < 1.5 ? h.rgb + reflection(px) : unaces(h.rgb) / max(u.tone.x, 1e-6);
  out_scene = vec4(max(rgb, vec3(0.0)), 100.0 + confusion(px));
}
)";

// Halves the image and keeps the light above 1 after exposure: luminance 5 leaves 4, and anything
// up to 1 leaves nothing. Brightness is capped at 64, and texels are averaged with weight 1 / (1 +
// luminance), so a lone bright texel can't flicker: one that leaves 63 beside three black ones
// gives about 0.33 where a plain mean gives 15.75. Display colours and empty pixels count as
// black. On odd sizes min repeats the last row or column.
const char* const kPrefilterFragment = R"(
uniform sampler2D u_src;
layout(location = 0) out vec4 out_bloom;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(u_src, 0);
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      vec4 h = texelFetch(u_src, min(2 * px + ivec2(i, j), size - 1), 0);
      vec3 c = h.a > 0.5 && h.a < 1.5 ? h.rgb * u.tone.x : vec3(0.0);
      float l = luminance(c);
      if (l > 64.0) {
        c *= 64.0 / l;
        l = 64.0;
      }
      c *= max(min(l, 64.0) - 1.0, 0.0) / max(min(l, 64.0), 1e-4);
      float w = 1.0 / (1.0 + luminance(c));
      sum += c * w;
      weights += w;
    }
  out_bloom = vec4(sum / weights, 1.0);
}
)";

// Weights 4 + 1 + 1 + 1 + 1 are divided by 8, so an even colour passes unchanged. At an exact
// halving, the sample points fall on corners between source texels, and with linear filtering five
// reads cover 16 texels. u_target must be the size of the level being drawn, not of the source, or
// the picture is scaled wrongly.
const char* const kDownFragment = R"(
uniform sampler2D u_src;
uniform vec2 u_target;
layout(location = 0) out vec4 out_bloom;
void main() {
  vec2 uv = gl_FragCoord.xy / u_target;
  vec2 t = vec2(1.0) / vec2(textureSize(u_src, 0));
  vec3 c = 4.0 * texture(u_src, uv).rgb + texture(u_src, uv + vec2(-t.x, -t.y)).rgb +
           texture(u_src, uv + vec2(t.x, -t.y)).rgb + texture(u_src, uv + vec2(-t.x, t.y)).rgb +
           texture(u_src, uv + t).rgb;
  out_bloom = vec4(c / 8.0, 1.0);
}
)";

// Enlarges a level with a tent-like filter: four reads one source texel away weigh 1 and four
// diagonal ones half a texel away weigh 2, which makes the 12 in the divisor. h is half a texel of
// the smaller source, so the blur widens with each coarser level. The shader cannot see the level
// it draws onto, so keeping that level's own light is up to the blend state. kTonemapFragment
// divides the sum by post.w.
const char* const kUpFragment = R"(
uniform sampler2D u_src;
uniform vec2 u_target;
layout(location = 0) out vec4 out_bloom;
void main() {
  vec2 uv = gl_FragCoord.xy / u_target;
  vec2 h = 0.5 / vec2(textureSize(u_src, 0));
  vec3 c = texture(u_src, uv + vec2(-2.0 * h.x, 0.0)).rgb + texture(u_src, uv + vec2(2.0 * h.x, 0.0)).rgb +
           texture(u_src, uv + vec2(0.0, -2.0 * h.y)).rgb + texture(u_src, uv + vec2(0.0, 2.0 * h.y)).rgb;
  c += 2.0 * (texture(u_src, uv + vec2(-h.x, -h.y)).rgb + texture(u_src, uv + vec2(h.x, -h.y)).rgb +
              texture(u_src, uv + vec2(-h.x, h.y)).rgb + texture(u_src, uv + h).rgb);
  out_bloom = vec4(c / 12.0, 1.0);
}
)";

// Blurs by gathering 32 points on a spiral of radius lens.w; a point counts if its own blur circle
// reaches this pixel. A farther point is also limited by this pixel's blur: with a sharp centre
// (0) and a background point of blur 8 at distance 5, the weight is 0, so background doesn't smear
// over a sharp edge, while a blurred foreground still spreads over it. Exposure follows the blur,
// and bloom is added after that because kPrefilterFragment has already exposed it. The curve comes
// last. Alpha becomes plain coverage, 0 or 1.
const char* const kTonemapFragment = R"(
uniform sampler2D u_scene;
uniform sampler2D u_src;
layout(location = 0) out vec4 out_ldr;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  ivec2 size = textureSize(u_scene, 0);
  vec4 centre = texelFetch(u_scene, px, 0);
  if (centre.a < 0.5) {
    out_ldr = vec4(0.0);
    return;
  }
  vec3 rgb = centre.rgb;
  if (L.lens.x > 0.0) {
    float own = centre.a - 100.0;
    vec3 sum = centre.rgb;
    float total = 1.0;
    for (int k = 0; k < 32; ++k) {
      float r = sqrt((float(k) + 0.5) / 32.0) * L.lens.w;
      float a = float(k) * GOLDEN;
      ivec2 q = clamp(px + ivec2(round(vec2(cos(a), sin(a)) * r)), ivec2(0), size - 1);
      vec4 s = texelFetch(u_scene, q, 0);
      if (s.a < 0.5) continue;
      float theirs = s.a - 100.0;
      float w = clamp(abs(theirs) - r + 1.0, 0.0, 1.0);
      if (theirs > own) w = min(w, clamp(abs(own) - r + 1.0, 0.0, 1.0));
      sum += s.rgb * w;
      total += w;
    }
    rgb = sum / total;
  }
  vec3 exposed = rgb * u.tone.x;
  if (L.post.x > 0.0)
    exposed += texture(u_src, (vec2(px) + 0.5) / vec2(size)).rgb / max(L.post.w, 1.0) * L.post.x;
  out_ldr = vec4(aces(exposed), 1.0);
}
)";

// With weights 1, 1/2 and 1/3 the result is an even mean: 0.2, 0.4 and 0.9 give 0.2, then 0.3,
// then 0.5. The copy is a separate branch because mix would still multiply the old texel by 0, and
// a NaN there would survive. u_history must be a different texture from the target, so two have to
// take turns. Alpha is averaged as well, which leaves fractions at edges whose coverage varies
// between frames.
const char* const kAccumulateFragment = R"(
uniform sampler2D u_src;
uniform sampler2D u_history;
layout(location = 0) out vec4 out_history;
void main() {
  ivec2 px = ivec2(gl_FragCoord.xy);
  vec4 current = texelFetch(u_src, px, 0);
  // A weight of 1 copies, whatever the other history held.
  out_history = L.accum.x >= 1.0 ? current : mix(texelFetch(u_history, px, 0), current, L.accum.x);
}
)";

// Empty pixels, with averaged alpha below 0.5, are discarded so the view's own background stays.
// fxaa blurs along the edge and falls back to the narrower blend when the wider one leaves the
// local brightness range; encoding follows it. Depth is the nearest of the image texels under the
// view pixel, so thin parts still hide later drawing. With post.z = 2, pixel 2 has its centre at
// 5.0 and covers texels 4 and 5; the 0.01 keeps rounding from adding a neighbour. u_depth must be
// as large as u_src. GL stores gl_FragDepth only while the depth test is enabled.
const char* const kCompositeFragment = R"(
uniform sampler2D u_src;
uniform sampler2D u_depth;
uniform vec4 u_view;  // the view's origin and size in pixels of the bound target
layout(location = 0) out vec4 out_colour;
float luma(vec3 c) { return sqrt(dot(c, vec3(0.299, 0.587, 0.114))); }
vec3 fxaa(vec2 uv, vec2 t, vec3 centre) {
  float nw = luma(texture(u_src, uv + vec2(-1.0, -1.0) * t).rgb);
  float ne = luma(texture(u_src, uv + vec2(1.0, -1.0) * t).rgb);
  float sw = luma(texture(u_src, uv + vec2(-1.0, 1.0) * t).rgb);
  float se = luma(texture(u_src, uv + vec2(1.0, 1.0) * t).rgb);
  float m = luma(centre);
  float lo = min(m, min(min(nw, ne), min(sw, se)));
  float hi = max(m, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.25 * (1.0 / 8.0), 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * t;
  vec3 a = 0.5 * (texture(u_src, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(u_src, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(u_src, uv - dir * 0.5).rgb + texture(u_src, uv + dir * 0.5).rgb);
  float lb = luma(b);
  return lb < lo || lb > hi ? a : b;
}
void main() {
  vec2 uv = (gl_FragCoord.xy - u_view.xy) / u_view.zw;
  vec2 size = vec2(textureSize(u_src, 0));
  vec4 c = texture(u_src, max(uv, vec2(0.0)));
  if (c.a < 0.5) discard;
  vec3 rgb = L.post.y > 0.5 ? fxaa(uv, vec2(1.0) / size, c.rgb) : c.rgb;
  if (u.tone.y > 0.5) rgb = encoded(clamp(rgb, 0.0, 1.0));
  float half_px = 0.5 * max(L.post.z, 1.0);
  vec2 at = uv * size;
  ivec2 top = ivec2(size) - 1;
  ivec2 lo = clamp(ivec2(floor(at - (half_px - 0.01))), ivec2(0), top);
  ivec2 hi = clamp(ivec2(ceil(at + (half_px - 0.01))) - 1, lo, top);
  float nearest = 1.0;
  for (int y = lo.y; y <= hi.y; ++y)
    for (int x = lo.x; x <= hi.x; ++x) nearest = min(nearest, texelFetch(u_depth, ivec2(x, y), 0).r);
  gl_FragDepth = nearest;
  out_colour = vec4(rgb, 1.0);
}
)";

}  // namespace vx::render_gl::realistic_shaders
