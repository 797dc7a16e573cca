/*
 * Holds GLSL source as string parts to be joined into programs. The parts carry no #version line,
 * so one has to come before them. The mesh, thick and silhouette stages and the line vertex stage
 * use `u` and its helpers undeclared, so `kUniforms` must precede them; the overlay pair needs
 * `kOverlayUniforms` instead. Vertex outputs reach fragment inputs by name, so a varying has to be
 * renamed on both sides. World positions travel along to the fragments that cut against the clip
 * plane.
 */
#include "render-gl/shaders.hpp"

namespace vx::render_gl::shaders {

// The std140 block is a mat4 and ten vec4, 224 bytes without padding, and the buffer filled by the
// application must keep this order. A zero `clip.xyz` turns clipping off; otherwise points further
// than `clip.w` along it are cut. `encoded` is the sRGB curve, with negatives clamped because both
// branches are evaluated before `mix` selects. `wide_corner` offsets in pixels, so a width of 4
// puts corners 2 px either side, then multiplies by `q.w` to undo the perspective division. A
// segment shorter than 1e-5 px falls back to a horizontal direction, since normalizing zero is
// undefined.
const char* const kUniforms = R"(
layout(std140) uniform Uniforms {
  mat4 view_proj;
  vec4 eye;
  vec4 base_color;
  vec4 light_dir;
  vec4 viewport_px;
  vec4 depth;
  vec4 fill;
  vec4 edge;
  vec4 clip;
  vec4 section;
  vec4 tone;
} u;
bool clipped(vec3 p) { return dot(u.clip.xyz, u.clip.xyz) > 0.5 && dot(u.clip.xyz, p) > u.clip.w; }
vec3 encoded(vec3 x) {
  return mix(1.055 * pow(max(x, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055, 12.92 * x, lessThanEqual(x, vec3(0.0031308)));
}
vec2 to_screen(vec4 q) { return (q.xy / q.w * 0.5 + 0.5) * u.viewport_px.xy; }
vec4 to_gl_depth(vec4 c) { return vec4(c.xy, 2.0 * c.z - c.w, c.w); }
// A quad of `width` pixels around the segment a-b, corner k of its two triangles (a-, a+, b-), (b-, a+, b+).
vec4 wide_corner(vec3 a, vec3 b, float width, int k, out vec3 world) {
  vec4 ca = u.view_proj * vec4(a, 1.0);
  vec4 cb = u.view_proj * vec4(b, 1.0);
  vec2 d = to_screen(cb) - to_screen(ca);
  d = length(d) < 1e-5 ? vec2(1.0, 0.0) : normalize(d);
  vec2 m = vec2(-d.y, d.x);
  bool at_b = k == 2 || k == 3 || k == 5;
  float side = (k == 1 || k == 4 || k == 5) ? 1.0 : -1.0;
  vec4 q = at_b ? cb : ca;
  world = at_b ? b : a;
  vec2 px = to_screen(q) + m * side * abs(width) * 0.5;
  vec2 ndc = px / u.viewport_px.xy * 2.0 - 1.0;
  return to_gl_depth(vec4(ndc * q.w, q.z - u.depth.x, q.w));
}
)";

// 112 bytes in std140: a mat4 and three vec4. `hovered` stays outside the block, so it can change
// between draws without rewriting the buffer.
const char* const kOverlayUniforms = R"(
layout(std140) uniform OverlayUniforms {
  mat4 view_proj;
  vec4 color;
  vec4 clip;
  vec4 hover;
} o;
uniform int hovered;
)";

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
void main() {
  v_normal = normal;
  v_world = pos;
  v_color = color;
  gl_Position = to_gl_depth(u.view_proj * vec4(pos, 1.0));
}
)";

// Two-sided lighting: the normal of a back face is flipped, so the inside of a cut mesh is lit as
// well. `eye.xyz` is a position when `eye.w` is at least 0.5, otherwise a constant direction
// towards the viewer. Shade runs from 0.34 facing away from the light to 1.06 facing it, plus up
// to 0.25 of highlight. The vertex colour's alpha is its blend weight over the base colour.
const char* const kMeshShaded = R"(
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
out vec4 frag;
void main() {
  if (clipped(v_world)) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = normalize(u.light_dir.xyz);
  vec3 v = u.eye.w >= 0.5 ? normalize(u.eye.xyz - v_world) : normalize(u.eye.xyz);
  vec3 h = normalize(l + v);
  float diffuse = max(dot(n, l), 0.0);
  float specular = pow(max(dot(n, h), 0.0), 48.0) * 0.25;
  float shade = 0.34 + 0.72 * diffuse;
  vec3 albedo = u.base_color.rgb;
  // Most meshes carry no vertex colours: the encoding is skipped where there is none.
  if (v_color.a > 0.0) albedo = mix(albedo, u.tone.y > 0.5 ? encoded(v_color.rgb) : v_color.rgb, v_color.a);
  frag = vec4(albedo * shade + vec3(specular), 1.0);
  gl_FragDepth = gl_FragCoord.z;
}
)";

const char* const kMeshFill = R"(
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
out vec4 frag;
void main() {
  if (clipped(v_world)) discard;
  // Encoded like vertex colours, so that the fill matches the backdrop on a linear target.
  frag = vec4(u.tone.y > 0.5 ? encoded(u.fill.rgb) : u.fill.rgb, 1.0);
  gl_FragDepth = gl_FragCoord.z;
}
)";

const char* const kLineVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 color;
out vec3 v_color;
void main() {
  v_color = color;
  gl_Position = to_gl_depth(u.view_proj * vec4(pos, 1.0));
}
)";

const char* const kLineFragment = R"(
in vec3 v_color;
out vec4 frag;
void main() { frag = vec4(v_color, 1.0); }
)";

// The sign of `width` is a flag: a positive width lets the clip plane cut the line, while a
// negative one draws at the same thickness, through the `abs` in `wide_corner`, and is never cut.
const char* const kThickVertex = R"(
layout(location = 0) in vec3 a;
layout(location = 1) in vec3 b;
layout(location = 2) in vec3 color;
layout(location = 3) in float width;
out vec3 v_color;
out vec3 v_world;
out float v_cut;
void main() {
  vec3 world;
  gl_Position = wide_corner(a, b, width, gl_VertexID % 6, world);
  v_world = world;
  v_color = color;
  v_cut = width > 0.0 ? 1.0 : 0.0;
}
)";

const char* const kThickFragment = R"(
in vec3 v_color;
in vec3 v_world;
in float v_cut;
out vec4 frag;
void main() {
  if (v_cut > 0.5 && clipped(v_world)) discard;
  frag = vec4(v_color, 1.0);
}
)";

// An edge is a silhouette when one neighbouring face looks towards the viewer and the other away:
// dot products of 0.6 and -0.2 multiply to -0.12 and the edge is drawn, while 0.6 and 0.2 give
// 0.12 and it is dropped. The test uses `a` for every corner, so all six agree. Dropped corners
// land on one point outside the clip volume, x = 2 against w = 1, and produce no pixels.
const char* const kSilhouetteVertex = R"(
layout(location = 0) in vec3 a;
layout(location = 1) in vec3 b;
layout(location = 2) in vec3 n1;
layout(location = 3) in vec3 n2;
out vec3 v_world;
void main() {
  vec3 view = u.eye.w >= 0.5 ? u.eye.xyz - a : u.eye.xyz;
  if (dot(n1, view) * dot(n2, view) > 0.0) {
    v_world = a;
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    return;
  }
  vec3 world;
  gl_Position = wide_corner(a, b, u.depth.y, gl_VertexID % 6, world);
  v_world = world;
}
)";

const char* const kSilhouetteFragment = R"(
in vec3 v_world;
out vec4 frag;
void main() {
  if (clipped(v_world)) discard;
  frag = vec4(u.edge.rgb, 1.0);
}
)";

// Repeats the depth mapping inline, as the fragment stage does the clip test, because the shared
// helpers read `u`, which this program does not declare.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
out vec3 v_world;
void main() {
  v_world = pos;
  vec4 c = o.view_proj * vec4(pos, 1.0);
  gl_Position = vec4(c.xy, 2.0 * c.z - c.w, c.w);
}
)";

const char* const kOverlayFragment = R"(
in vec3 v_world;
out vec4 frag;
void main() {
  if (dot(o.clip.xyz, o.clip.xyz) > 0.5 && dot(o.clip.xyz, v_world) > o.clip.w) discard;
  frag = hovered == 1 ? o.hover : o.color;
}
)";

}  // namespace vx::render_gl::shaders
