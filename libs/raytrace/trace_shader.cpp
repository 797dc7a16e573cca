// The GLSL text of the graphics-card tracer, compiled twice: with TRACE_MAIN and with RESOLVE_MAIN.
namespace vx::raytrace {

// Holds the graphics-card tracer as one string whose two entry points share their helpers and meet
// in the accumulation buffer. The trace pass sends a jittered camera ray per pixel through the
// hierarchy, follows its bounces and adds the result; the resolve pass averages, tone maps and
// packs it. Samples are only ever added, so the buffer must be zero before the first pass. The
// text has no #version or #define of its own, so both must be put in front of it. The extern
// declaration gives the constant external linkage, which a const at namespace scope otherwise
// lacks.
extern const char* const TRACE_SHADER_SOURCE;
// Buffer layouts are a contract with the uploading code. A Node takes 32 bytes in std430 but
// orders its fields bmin, count, bmax, offset, unlike BvhNode, so nodes cannot be copied byte for
// byte. Spare w components carry data: n0.w holds the bits of the material index, color.w the
// roughness, dir.w the cosine of a light's half-angle, and radiance.w acts as the cone's solid
// angle in direct(). params holds finish and emission. maps.x is the map set plus one, so 0 means
// no maps and 4 means set 3, whose colour and data lie in layers 6 and 7.
const char* const TRACE_SHADER_SOURCE = R"glsl(
// The path-tracing model as a GLSL compute program: TRACE_MAIN adds one sample per pixel of a
// dispatch, RESOLVE_MAIN turns the accumulation into RGBA8 pixels.
layout(std140, binding = 0) uniform Params {
  vec4 eye;
  vec4 target_;
  vec4 forward;
  vec4 right;
  vec4 up;
  vec4 center;      // xyz scene centre, w wood scale
  vec4 background;  // rgb linear colour, w mode
  vec4 camera;      // tan_half_fov, aspect, focus_distance, ortho_offset
  vec4 scene;       // epsilon, ground height, ground reflection, exposure
  vec4 env;         // kind, brightness, light count, aperture
  uvec4 size;       // width, height, pass count, first row of the dispatch
  uvec4 flags;      // orthographic, ground, bounce limit, triangle count
  uvec4 band;       // first row, rows, first resolved pixel, 0
} P;

struct Node { vec3 bmin; uint count; vec3 bmax; uint offset; };
struct Tri { vec4 v0; vec4 e1; vec4 e2; };
struct Shade { vec4 n0; vec4 n1; vec4 n2; };
struct Mat { vec4 color; vec4 params; vec4 maps; };
struct Light { vec4 dir; vec4 radiance; };

layout(std430, binding = 1) readonly buffer NodeBuf { Node nodes[]; };
layout(std430, binding = 2) readonly buffer TriBuf { Tri tris[]; };
layout(std430, binding = 3) readonly buffer ShadeBuf { Shade shades[]; };
layout(std430, binding = 4) readonly buffer MatBuf { Mat mats[]; };
layout(std430, binding = 5) readonly buffer LightBuf { Light lights[]; };
layout(std430, binding = 6) buffer AccumBuf { vec4 accum[]; };
layout(std430, binding = 7) buffer PixelBuf { uint pixels[]; };
layout(binding = 0) uniform sampler2DArray maps;

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float INF = 1e30;
const float IOR = 1.5;
const float GROUND_ALBEDO = 0.3;
const float FIREFLY = 64.0;
const int STACK = 64;

uint seed;

uint pcg(uint v) {
  uint state = v * 747796405u + 2891336453u;
  uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
  return (word >> 22u) ^ word;
}

float rand() {
  seed = pcg(seed);
  return float(seed >> 8u) / 16777216.0;
}

void basis(vec3 n, out vec3 t, out vec3 b) {
  float s = n.z >= 0.0 ? 1.0 : -1.0;
  float a = -1.0 / (s + n.z);
  float bb = n.x * n.y * a;
  t = vec3(1.0 + s * n.x * n.x * a, s * bb, -s * n.x);
  b = vec3(bb, s + n.y * n.y * a, -n.y);
}

vec3 cosine(vec3 n) {
  float u = rand();
  float v = rand();
  float r = sqrt(u);
  float phi = TAU * v;
  vec3 t, b;
  basis(n, t, b);
  return normalize(t * (r * cos(phi)) + b * (r * sin(phi)) + n * sqrt(max(1.0 - u, 0.0)));
}

vec3 in_sphere() {
  for (int i = 0; i < 16; ++i) {
    float x = rand();
    float y = rand();
    float z = rand();
    vec3 p = vec3(x, y, z) * 2.0 - 1.0;
    if (dot(p, p) <= 1.0) return p;
  }
  return vec3(0.0);
}

vec3 glossy(vec3 d, float roughness) {
  if (roughness <= 1e-3) return d;
  vec3 v = d + in_sphere() * roughness;
  float l = length(v);
  return l > 1e-12 ? v / l : d;
}

struct Hit { float t; float u; float v; uint tri; bool found; };

bool hit_tri(uint k, vec3 o, vec3 d, float tmax, out float t, out float u, out float v) {
  vec3 e1 = tris[k].e1.xyz;
  vec3 e2 = tris[k].e2.xyz;
  vec3 p = cross(d, e2);
  float det = dot(e1, p);
  t = 0.0;
  u = 0.0;
  v = 0.0;
  if (abs(det) < 1e-30) return false;
  vec3 s = o - tris[k].v0.xyz;
  u = dot(s, p) / det;
  if (u < 0.0 || u > 1.0) return false;
  vec3 q = cross(s, e1);
  v = dot(d, q) / det;
  if (v < 0.0 || u + v > 1.0) return false;
  t = dot(e2, q) / det;
  return t > 0.0 && t < tmax;
}

vec3 inverse_dir(vec3 d) {
  vec3 s = vec3(abs(d.x) < 1e-20 ? 1e-20 : d.x, abs(d.y) < 1e-20 ? 1e-20 : d.y, abs(d.z) < 1e-20 ? 1e-20 : d.z);
  return 1.0 / s;
}

float enter(uint n, vec3 o, vec3 inv, float tmax) {
  vec3 t0 = (nodes[n].bmin - o) * inv;
  vec3 t1 = (nodes[n].bmax - o) * inv;
  vec3 lo = min(t0, t1);
  vec3 hi = max(t0, t1);
  float near = max(max(max(lo.x, lo.y), lo.z), 0.0);
  float far = min(min(min(hi.x, hi.y), hi.z), tmax);
  return near <= far ? near : INF;
}

Hit intersect(vec3 o, vec3 d) {
  Hit h;
  h.t = INF;
  h.u = 0.0;
  h.v = 0.0;
  h.tri = 0u;
  h.found = false;
  if (P.flags.w == 0u) return h;
  vec3 inv = inverse_dir(d);
  if (enter(0u, o, inv, h.t) >= INF) return h;
  uint stack[STACK];
  int sp = 0;
  uint node = 0u;
  for (;;) {
    bool next = false;
    if (nodes[node].count > 0u) {
      uint first = nodes[node].offset;
      uint last = first + nodes[node].count;
      for (uint k = first; k < last; ++k) {
        float t, u, v;
        if (hit_tri(k, o, d, h.t, t, u, v)) {
          h.t = t;
          h.u = u;
          h.v = v;
          h.tri = k;
          h.found = true;
        }
      }
    } else {
      uint l = node + 1u;
      uint r = nodes[node].offset;
      float el = enter(l, o, inv, h.t);
      float er = enter(r, o, inv, h.t);
      bool hl = el < INF;
      bool hr = er < INF;
      if (hl && hr) {
        if (sp < STACK) {
          if (er < el) {
            stack[sp] = l;
            node = r;
          } else {
            stack[sp] = r;
            node = l;
          }
          ++sp;
        } else {
          node = l;
        }
        next = true;
      } else if (hl) {
        node = l;
        next = true;
      } else if (hr) {
        node = r;
        next = true;
      }
    }
    if (next) continue;
    if (sp == 0) break;
    --sp;
    node = stack[sp];
  }
  return h;
}

vec3 transmittance(vec3 o, vec3 d) {
  vec3 tr = vec3(1.0);
  if (P.flags.w == 0u) return tr;
  vec3 inv = inverse_dir(d);
  if (enter(0u, o, inv, INF) >= INF) return tr;
  uint stack[STACK];
  int sp = 0;
  uint node = 0u;
  for (;;) {
    bool next = false;
    if (nodes[node].count > 0u) {
      uint first = nodes[node].offset;
      uint last = first + nodes[node].count;
      for (uint k = first; k < last; ++k) {
        float t, u, v;
        if (hit_tri(k, o, d, INF, t, u, v)) {
          uint m = floatBitsToUint(shades[k].n0.w);
          if (int(mats[m].params.x + 0.5) != 3) return vec3(0.0);
          tr *= mats[m].color.rgb * 0.92;
          if (max(tr.r, max(tr.g, tr.b)) < 1e-3) return vec3(0.0);
        }
      }
    } else {
      uint l = node + 1u;
      uint r = nodes[node].offset;
      bool hl = enter(l, o, inv, INF) < INF;
      bool hr = enter(r, o, inv, INF) < INF;
      if (hl) {
        if (hr && sp < STACK) {
          stack[sp] = r;
          ++sp;
        }
        node = l;
        next = true;
      } else if (hr) {
        node = r;
        next = true;
      }
    }
    if (next) continue;
    if (sp == 0) break;
    --sp;
    node = stack[sp];
  }
  return tr;
}

float ground_height() { return P.scene.y; }

float ground_hit(vec3 o, vec3 d) {
  if (P.flags.y != 0u && P.flags.w != 0u && d.z < 0.0 && o.z > ground_height()) return (ground_height() - o.z) / d.z;
  return INF;
}

vec3 sky(vec3 d) {
  float z = clamp(d.z, -1.0, 1.0);
  float up = sqrt(max(z, 0.0));
  float down = sqrt(max(-z, 0.0));
  int kind = int(P.env.x + 0.5);
  vec3 v;
  if (kind == 0) {
    v = vec3(z >= 0.0 ? 0.62 + 0.33 * up : 0.62 - 0.32 * down);
  } else if (kind == 1) {
    v = z >= 0.0 ? mix(vec3(0.70, 0.80, 0.95), vec3(0.20, 0.38, 0.85), up)
                 : mix(vec3(0.55, 0.52, 0.48), vec3(0.30, 0.27, 0.22), down);
  } else if (kind == 2) {
    v = vec3(z >= 0.0 ? 1.1 * (1.0 + 2.0 * z) / 3.0 : 0.36 - 0.12 * down);
  } else if (kind == 3) {
    v = vec3(0.62 + 0.12 * z);
  } else if (kind == 4) {
    v = vec3(z >= 0.0 ? 0.045 - 0.025 * up : 0.045 - 0.03 * down);
  } else {
    v = vec3(1.0);
  }
  return v * P.env.y;
}

int light_count() { return int(P.env.z + 0.5); }

vec3 radiance(vec3 d, bool lights_already_sampled) {
  vec3 r = sky(d);
  if (!lights_already_sampled) {
    for (int i = 0; i < light_count(); ++i)
      if (dot(d, lights[i].dir.xyz) >= lights[i].dir.w) r += lights[i].radiance.rgb;
  }
  return r;
}

vec3 sample_light(int i) {
  float u = rand();
  float v = rand();
  float c = 1.0 - u * (1.0 - lights[i].dir.w);
  float s = sqrt(max(1.0 - c * c, 0.0));
  float phi = TAU * v;
  vec3 t, b;
  basis(lights[i].dir.xyz, t, b);
  return t * (s * cos(phi)) + b * (s * sin(phi)) + lights[i].dir.xyz * c;
}

vec3 direct(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < light_count(); ++i) {
    vec3 l = sample_light(i);
    float nl = dot(n, l);
    if (nl <= 0.0) continue;
    sum += lights[i].radiance.rgb * transmittance(p, l) * (nl * lights[i].radiance.w / PI);
  }
  return sum;
}

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

float ground_light(vec3 p) {
  vec3 o = p + vec3(0.0, 0.0, P.scene.x);
  float total = 0.0;
  float lit = 0.0;
  for (int i = 0; i < light_count(); ++i) {
    vec3 l = sample_light(i);
    if (l.z <= 0.0) continue;
    float w = luminance(lights[i].radiance.rgb) * l.z * lights[i].radiance.w;
    total += w;
    lit += w * luminance(transmittance(o, l));
  }
  vec3 d = cosine(vec3(0.0, 0.0, 1.0));
  float w = luminance(sky(d)) * PI;
  total += w;
  lit += w * luminance(transmittance(o, d));
  return total > 0.0 ? clamp(lit / total, 0.0, 1.0) : 1.0;
}

float hash3(uint x, uint y, uint z) {
  uint h = (x * 0x8da6b343u) ^ (y * 0xd8163841u) ^ (z * 0xcb1ab31fu);
  h ^= h >> 13u;
  h *= 0x5bd1e995u;
  h ^= h >> 15u;
  return float(h & 0xffffu) / 65535.0;
}

float noise(vec3 p) {
  vec3 f = floor(p);
  vec3 t = p - f;
  vec3 s = t * t * (3.0 - 2.0 * t);
  uvec3 i = uvec3(ivec3(f));
  float sum = 0.0;
  for (uint dz = 0u; dz < 2u; ++dz)
    for (uint dy = 0u; dy < 2u; ++dy)
      for (uint dx = 0u; dx < 2u; ++dx) {
        float w = (dx == 1u ? s.x : 1.0 - s.x) * (dy == 1u ? s.y : 1.0 - s.y) * (dz == 1u ? s.z : 1.0 - s.z);
        sum += w * hash3(i.x + dx, i.y + dy, i.z + dz);
      }
  return sum;
}

vec3 wood(vec3 p, vec3 base) {
  vec3 q = (p - P.center.xyz) / P.center.w;
  float warp = noise(q * 1.7) * 0.9;
  float ring = fract(sqrt(q.x * q.x + q.z * q.z) * 2.5 + warp + q.y * 0.15);
  float band = clamp((ring - 0.55) / 0.45, 0.0, 1.0);
  band = band * band * (3.0 - 2.0 * band);
  float grain = noise(vec3(q.x * 40.0, q.y * 2.0, q.z * 40.0)) * 0.15;
  return mix(base, base * 0.5, clamp(band * 0.85 + grain, 0.0, 1.0));
}

float to_linear(float c) { return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4); }

struct Texel { vec3 color; vec3 normal; float rough; float metal; };

Texel triplanar(int set, vec3 p, vec3 n, float size) {
  vec3 w = n * n;
  w = w * w;
  w = w / max(w.x + w.y + w.z, 1e-12);
  vec3 q = p / max(size, 1e-6);
  vec3 s = vec3(n.x < 0.0 ? -1.0 : 1.0, n.y < 0.0 ? -1.0 : 1.0, n.z < 0.0 ? -1.0 : 1.0);
  vec2 uv[3] = vec2[3](vec2(q.y, -q.z), vec2(q.x, -q.z), vec2(q.x, -q.y));
  float color_layer = float(2 * set);
  float data_layer = float(2 * set + 1);
  Texel r;
  r.color = vec3(0.0);
  r.rough = 0.0;
  r.metal = 0.0;
  vec3 nsum = vec3(0.0);
  for (int a = 0; a < 3; ++a) {
    vec4 c = textureLod(maps, vec3(uv[a], color_layer), 0.0);
    vec4 d = textureLod(maps, vec3(uv[a], data_layer), 0.0);
    vec2 t = d.xy * 2.0 - 1.0;
    float h = sqrt(max(1.0 - dot(t, t), 0.0));
    vec3 an;
    if (a == 0) an = vec3(h * abs(n.x) * s.x, t.x + n.y, t.y + n.z);
    else if (a == 1) an = vec3(t.x + n.x, h * abs(n.y) * s.y, t.y + n.z);
    else an = vec3(t.x + n.x, t.y + n.y, h * abs(n.z) * s.z);
    nsum += an * w[a];
    r.color += vec3(to_linear(c.r), to_linear(c.g), to_linear(c.b)) * w[a];
    r.rough += d.z * w[a];
    r.metal += d.w * w[a];
  }
  float l = length(nsum);
  r.normal = l > 1e-6 ? nsum / l : n;
  return r;
}

vec3 mirror(vec3 d, vec3 n) { return d - n * (2.0 * dot(d, n)); }

float fresnel(float c, float eta) {
  float sin2 = eta * eta * (1.0 - c * c);
  if (sin2 >= 1.0) return 1.0;
  float cos_t = sqrt(1.0 - sin2);
  float s = (eta * c - cos_t) / (eta * c + cos_t);
  float p = (c - eta * cos_t) / (c + eta * cos_t);
  return (s * s + p * p) / 2.0;
}

vec3 trace(vec3 o, vec3 d, Hit hit) {
  vec3 sum = vec3(0.0);
  vec3 throughput = vec3(1.0);
  bool lights_already_sampled = false;
  uint limit = max(P.flags.z, 1u);
  float eps = P.scene.x;
  for (uint bounce = 0u; bounce < limit; ++bounce) {
    if (bounce > 0u) hit = intersect(o, d);
    float gd = ground_hit(o, d);
    vec3 p, g, n, albedo;
    bool diffuse = false;
    if (gd < hit.t) {
      p = o + d * gd;
      g = vec3(0.0, 0.0, 1.0);
      n = g;
      albedo = vec3(GROUND_ALBEDO);
      diffuse = true;
    } else if (hit.found) {
      uint k = hit.tri;
      g = normalize(cross(tris[k].e1.xyz, tris[k].e2.xyz));
      vec3 blended = shades[k].n0.xyz * (1.0 - hit.u - hit.v) + shades[k].n1.xyz * hit.u + shades[k].n2.xyz * hit.v;
      float bl = length(blended);
      n = bl > 1e-12 ? blended / bl : g;
      if (dot(g, n) < 0.0) g = -g;
      p = o + d * hit.t;
      uint m = floatBitsToUint(shades[k].n0.w);
      int kind = int(mats[m].params.x + 0.5);
      vec3 color = mats[m].color.rgb;
      float roughness = mats[m].color.w;
      int set = int(mats[m].maps.x + 0.5) - 1;
      if (set >= 0 && kind != 3 && kind != 4) {
        Texel tx = triplanar(set, p, n, mats[m].maps.y);
        color = tx.color;
        roughness = tx.rough;
        n = tx.normal;
        kind = rand() < tx.metal ? 2 : 1;
      }
      bool front = dot(d, g) < 0.0;
      if (!front) {
        g = -g;
        n = -n;
      }
      if (dot(n, g) <= 0.0) n = g;
      if (kind == 4) {
        sum += throughput * color * mats[m].params.y;
        break;
      }
      float c = clamp(-dot(d, n), 0.0, 1.0);
      if (kind == 0) {
        albedo = color;
        diffuse = true;
      } else if (kind == 2) {
        vec3 F = color + (1.0 - color) * pow(1.0 - c, 5.0);
        vec3 nd = glossy(mirror(d, n), roughness);
        if (dot(nd, g) <= 0.0) break;
        throughput *= F;
        o = p + g * eps;
        d = nd;
        lights_already_sampled = false;
      } else if (kind == 3) {
        float eta = front ? 1.0 / IOR : IOR;
        float F = fresnel(c, eta);
        float sin2 = eta * eta * (1.0 - c * c);
        if (rand() >= F && sin2 < 1.0) {
          vec3 t = normalize(d * eta + n * (eta * c - sqrt(1.0 - sin2)));
          vec3 nd = glossy(t, roughness);
          if (dot(nd, g) >= 0.0) nd = t;
          if (front) throughput *= color;
          o = p - g * eps;
          d = nd;
        } else {
          vec3 r = mirror(d, n);
          vec3 nd = glossy(r, roughness);
          if (dot(nd, g) <= 0.0) nd = r;
          o = p + g * eps;
          d = nd;
        }
        lights_already_sampled = false;
      } else {
        float F = 0.04 + 0.96 * pow(1.0 - c, 5.0);
        float Pr = min(0.1 + F, 0.9);
        if (rand() < Pr) {
          vec3 nd = glossy(mirror(d, n), roughness);
          if (dot(nd, g) <= 0.0) break;
          throughput *= F / Pr;
          o = p + g * eps;
          d = nd;
          lights_already_sampled = false;
        } else {
          throughput *= (1.0 - F) / (1.0 - Pr);
          albedo = kind == 5 ? wood(p, color) : color;
          diffuse = true;
        }
      }
    } else {
      sum += throughput * radiance(d, lights_already_sampled);
      break;
    }
    if (diffuse) {
      vec3 origin = p + g * eps;
      sum += throughput * albedo * direct(origin, n);
      throughput *= albedo;
      vec3 nd = cosine(n);
      if (dot(nd, g) <= 0.0) nd = cosine(g);
      o = origin;
      d = nd;
      lights_already_sampled = true;
    }
    if (bounce >= 3u) {
      float q = clamp(max(throughput.r, max(throughput.g, throughput.b)), 0.05, 0.95);
      if (rand() > q) break;
      throughput /= q;
    }
  }
  return sum;
}

vec3 clamp_sample(vec3 c) {
  if (any(isinf(c)) || any(isnan(c))) return vec3(0.0);
  float m = max(c.r, max(c.g, c.b));
  if (m > FIREFLY) c *= FIREFLY / m;
  return c;
}

vec3 view_dir(float px, float py) {
  float sx = 2.0 * px / float(P.size.x) - 1.0;
  float sy = 1.0 - 2.0 * py / float(P.size.y);
  return normalize(P.forward.xyz + P.right.xyz * (sx * P.camera.x * P.camera.y) + P.up.xyz * (sy * P.camera.x));
}

#ifdef TRACE_MAIN
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
void main() {
  uint x = gl_GlobalInvocationID.x;
  uint y = P.size.w + gl_GlobalInvocationID.y;
  if (x >= P.size.x || y >= P.size.y || y >= P.band.x + P.band.y) return;
  seed = pcg(x ^ pcg(y ^ pcg(P.size.z ^ 0x9e3779b9u)));
  float px = float(x) + rand();
  float py = float(y) + rand();
  vec3 o, d;
  if (P.flags.x != 0u) {
    float sx = 2.0 * px / float(P.size.x) - 1.0;
    float sy = 1.0 - 2.0 * py / float(P.size.y);
    float h = P.camera.z * P.camera.x;
    d = P.forward.xyz;
    o = P.target_.xyz + P.right.xyz * (sx * h * P.camera.y) + P.up.xyz * (sy * h) - P.forward.xyz * P.camera.w;
  } else {
    o = P.eye.xyz;
    d = view_dir(px, py);
    if (P.env.w > 0.0) {
      vec3 focal = P.eye.xyz + d * (P.camera.z / dot(d, P.forward.xyz));
      float r = sqrt(rand());
      float a = TAU * rand();
      o = P.eye.xyz + (P.right.xyz * (r * cos(a)) + P.up.xyz * (r * sin(a))) * P.env.w;
      d = normalize(focal - o);
    }
  }
  Hit hit = intersect(o, d);
  float gd = ground_hit(o, d);
  vec3 model = vec3(0.0);
  float coverage = 0.0;
  float bg = 0.0;
  if (hit.found && hit.t <= gd) {
    model = clamp_sample(trace(o, d, hit));
    coverage = 1.0;
  } else if (gd < INF) {
    vec3 p = o + d * gd;
    float light = ground_light(p);
    bg = light;
    float f = clamp(P.scene.z, 0.0, 1.0);
    if (f > 0.0) {
      vec3 mo = p + vec3(0.0, 0.0, P.scene.x);
      vec3 md = vec3(d.x, d.y, -d.z);
      Hit mh = intersect(mo, md);
      if (mh.found) {
        model = clamp_sample(trace(mo, md, mh)) * f;
        coverage = f;
        bg = light * (1.0 - f);
      }
    }
  } else {
    bg = 1.0;
  }
  uint i = ((y - P.band.x) * P.size.x + x) * 2u;
  accum[i] += vec4(model, coverage);
  accum[i + 1u] += vec4(bg, 0.0, 0.0, 0.0);
}
#endif

#ifdef RESOLVE_MAIN
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

// The Outdoor sun shows as a disc behind the model; the other environments show their sky alone.
vec3 background_of(vec3 d) { return int(P.env.x + 0.5) == 1 ? radiance(d, false) : sky(d); }

vec3 aces(vec3 x) {
  vec3 v = max(x, vec3(0.0));
  return clamp(v * (2.51 * v + 0.03) / (v * (2.43 * v + 0.59) + 0.14), 0.0, 1.0);
}

uint to_srgb(float c) {
  float v = clamp(c, 0.0, 1.0);
  float e = v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
  return uint(e * 255.0 + 0.5);
}

void main() {
  uint i = P.band.z + gl_GlobalInvocationID.x;
  if (i >= P.size.x * P.band.y) return;
  uint col = i % P.size.x;
  uint row = P.band.x + i / P.size.x;
  float passes = float(max(P.size.z, 1u));
  float scale = exp2(P.scene.w);
  vec4 m = accum[i * 2u];
  vec4 b = accum[i * 2u + 1u];
  vec3 model = m.w > 0.0 ? aces(m.rgb / m.w * scale) * (m.w / passes) : vec3(0.0);
  float weight = P.size.z == 0u ? 1.0 : b.x / passes;
  int mode = int(P.background.w + 0.5);
  vec3 color;
  float alpha = 1.0;
  if (mode == 0) {
    vec3 d = P.flags.x != 0u ? P.forward.xyz : view_dir(float(col) + 0.5, float(row) + 0.5);
    color = model + aces(background_of(d) * scale) * weight;
  } else if (mode == 1) {
    color = model + P.background.rgb * weight;
  } else {
    alpha = clamp(1.0 - weight, 0.0, 1.0);
    color = alpha > 1e-4 ? model / alpha : model;
  }
  uint a = uint(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  pixels[i] = to_srgb(color.r) | (to_srgb(color.g) << 8u) | (to_srgb(color.b) << 16u) | (a << 24u);
}
#endif
)glsl";

}  // namespace vx::raytrace
