/*
 * Turns a viewport, a camera and theme colours into the record one frame is drawn from.
 * build_draw_data assembles it: it gets the tinted ranges from face_ranges, picks the viewport's
 * own mesh or a derived one, then adds colours, light and camera values. The derived mesh comes
 * from mesh_without_hidden_faces and analysis_colours and stays in the viewport's analysis cache,
 * which is read and replaced under its lock. Both meshes must keep triangles at the same index
 * positions, because the ranges are computed on the original and stored beside the derived one.
 * Hover tinting is computed separately by hover_ranges.
 */
#include "render/draw_data.hpp"

#include <algorithm>
#include <cmath>

#include "tessellate/display_mesh.hpp"

namespace vx::render {

namespace {

using F3 = std::array<float, 3>;

F3 unit_or_zero(F3 v) {
  const float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero length gives an infinite inverse and an overflowing length gives an inverse of 0; both,
  // and NaN, end as the zero vector, so callers never divide by a bad length.
  if (!std::isfinite(inv) || !(inv > 0.0f)) return {0, 0, 0};
  return {v[0] * inv, v[1] * inv, v[2] * inv};
}

Rgba linear3(F3 srgb) {
  return {srgb_to_linear(srgb[0]), srgb_to_linear(srgb[1]), srgb_to_linear(srgb[2]), 1.0f};
}

// Returns 0 for a mesh without face ids as well as for one whose only id is 0, so face_ranges
// checks for an empty list first.
std::uint32_t largest_face(const tessellate::DisplayMesh& mesh) {
  std::uint32_t top = 0;
  for (std::uint32_t f : mesh.triangle_faces) top = std::max(top, f);
  return top;
}

bool same_analysis(const std::optional<AnalysisMode>& a, const std::optional<AnalysisMode>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->index() != b->index()) return false;
  if (const auto* da = std::get_if<DraftAnalysis>(&*a)) {
    const auto& db = std::get<DraftAnalysis>(*b);
    // Plain comparison: a NaN counts as a change.
    return da->pull[0] == db.pull[0] && da->pull[1] == db.pull[1] && da->pull[2] == db.pull[2] &&
           da->angle == db.angle;
  }
  // Alternatives other than the draft one are equal as soon as their variant index matches.
  return true;
}

}  // namespace

// The straight segment near black also takes negative input, which pow could not raise to 2.4. For
// example 0.5 becomes about 0.214.
float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

Rgba linear_rgba(Rgba8 c) {
  return {srgb_to_linear(c[0] / 255.0f), srgb_to_linear(c[1] / 255.0f), srgb_to_linear(c[2] / 255.0f), 1.0f};
}

ViewColours paper_view_colours() {
  ViewColours c;
  c.palette = 0;
  c.backdrop = false;
  c.background = {0xF6, 0xF7, 0xFA, 0xFF};
  c.edge = {0x0C, 0x0E, 0x14, 0xFF};
  c.accent = {0x1E, 0x3A, 0x8A, 0xFF};
  c.backdrop_color = {0xFD, 0xFC, 0xFA, 0xFF};
  return c;
}

Rgba8 view_background(const ViewColours& colours) {
  return colours.backdrop ? colours.backdrop_color : colours.background;
}

ModelColours theme_model_colours(const ViewColours& colours) {
  // Palettes 0 and 1 have fixed colours; 2 to 4 derive theirs from the view's own background and
  // edge.
  const std::uint32_t p = colours.palette > 4 ? 0 : colours.palette;
  if (p == 0) return {{0.75f, 0.78f, 0.83f, 1.0f}, {0.16f, 0.18f, 0.21f, 1.0f}};
  if (p == 1) return {{0.56f, 0.59f, 0.65f, 1.0f}, {0.82f, 0.84f, 0.88f, 1.0f}};
  const Rgba b = linear_rgba(view_background(colours)), e = linear_rgba(colours.edge);
  Rgba model{};
  // Mixes in linear light, 45% of the way from background to edge: a background of 0.1 and an edge
  // of 0.9 give 0.46.
  for (int i = 0; i < 3; ++i) model[i] = b[i] + 0.45f * (e[i] - b[i]);
  model[3] = 1.0f;
  return {model, {e[0], e[1], e[2], 1.0f}};
}

Rgba key_light_direction(const OrbitCamera& camera) {
  const F3 r = camera_view(camera), u = camera_up(camera), d = unit_or_zero(camera_direction(camera));
  F3 l{};
  // The squared weights add up to 1, so perpendicular unit inputs already give a unit vector; the
  // normalisation after it covers inputs that are not.
  for (int i = 0; i < 3; ++i) l[i] = 0.57735f * r[i] + 0.66689265f * u[i] + 0.47108465f * d[i];
  l = unit_or_zero(l);
  return {l[0], l[1], l[2], 0.0f};
}

tessellate::DisplayMesh mesh_without_hidden_faces(const tessellate::DisplayMesh& mesh,
                                                  const std::vector<std::uint32_t>& hidden) {
  tessellate::DisplayMesh out = mesh;
  if (hidden.empty()) return out;
  // One flag per vertex, set for the corners of hidden triangles and used below to drop the lines
  // that touch them.
  std::vector<char> marked(out.positions.size(), 0);
  const std::size_t triangles = out.triangles.size() / 3;
  for (std::size_t t = 0; t < triangles; ++t) {
    // A triangle without a face id gets the largest 32-bit value, so it stays visible unless that
    // value is itself listed.
    const std::uint32_t face = t < out.triangle_faces.size() ? out.triangle_faces[t] : 0xFFFFFFFFu;
    // The binary search requires `hidden` to be sorted in ascending order.
    if (!std::binary_search(hidden.begin(), hidden.end(), face)) continue;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = out.triangles[3 * t + k];
      if (v < marked.size()) marked[v] = 1;
    }
    // Collapsing to a zero-area triangle instead of erasing keeps every later triangle at its
    // index, so ranges from face_ranges on the source mesh still fit. The corners must be flagged
    // before this, as two of the three indices are lost here.
    out.triangles[3 * t + 1] = out.triangles[3 * t];
    out.triangles[3 * t + 2] = out.triangles[3 * t];
  }
  const auto is_marked = [&](std::uint32_t v) { return v < marked.size() && marked[v]; };
  std::erase_if(out.edges, [&](const auto& e) { return is_marked(e[0]) || is_marked(e[1]); });
  std::erase_if(out.silhouettes, [&](const auto& s) {
    return is_marked(s[0]) || is_marked(s[1]) || is_marked(s[2]) || is_marked(s[3]);
  });
  return out;
}

std::vector<float> vertex_curvature(const tessellate::DisplayMesh& mesh) {
  std::vector<float> k(mesh.positions.size(), 0.0f);
  // Vertices without both a position and a normal are skipped and keep a curvature of 0.
  const std::size_t limit = std::min(mesh.positions.size(), mesh.normals.size());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = mesh.triangles[t + e], b = mesh.triangles[t + (e + 1) % 3];
      if (a >= limit || b >= limit) continue;
      const auto& pa = mesh.positions[a];
      const auto& pb = mesh.positions[b];
      const float l = std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
      // Skips edges of almost no length, which would blow up the quotient; the negated test also
      // rejects a NaN length.
      if (!(l > 1e-9f)) continue;
      const auto& na = mesh.normals[a];
      const auto& nb = mesh.normals[b];
      // On a sphere of radius 10 the unit normals at two points differ by a tenth of their
      // distance, so kappa is 0.1.
      const float kappa = std::hypot(na[0] - nb[0], na[1] - nb[1], na[2] - nb[2]) / l;
      if (std::isnan(kappa)) continue;
      k[a] = std::max(k[a], kappa);
      k[b] = std::max(k[b], kappa);
    }
  }
  return k;
}

std::vector<Rgba> analysis_colours(const tessellate::DisplayMesh& mesh, const AnalysisMode& mode) {
  std::vector<Rgba> out;
  if (const auto* draft = std::get_if<DraftAnalysis>(&mode)) {
    const F3 d = unit_or_zero(draft->pull);
    // The dot product of normal and pull is the sine of the draft angle, so the limit is compared
    // as a sine: 3 degrees gives about 0.052. Negative angles count as 0.
    const float s = std::sin(std::max(draft->angle, 0.0f) * 0.017453292f);
    const Rgba green = linear3({0.20f, 0.62f, 0.25f}), red = linear3({0.80f, 0.16f, 0.14f}),
               yellow = linear3({0.95f, 0.78f, 0.10f});
    out.reserve(mesh.normals.size());
    for (const auto& n : mesh.normals) {
      const F3 u = unit_or_zero(n);
      const float c = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
      // The second test matters at an angle of 0, where walls parallel to the pull would otherwise
      // turn green. A zero pull or zero normal gives 0 and ends up yellow.
      if (c >= s - 0.0001f && c > 0.0001f) out.push_back(green);
      else if (c <= 0.0001f - s && c < -0.0001f) out.push_back(red);
      else out.push_back(yellow);
    }
    return out;
  }
  if (std::holds_alternative<CurvatureAnalysis>(mode)) {
    const std::vector<float> k = vertex_curvature(mesh);
    float diagonal = 1.0f;
    if (!mesh.positions.empty()) {
      F3 lo = mesh.positions.front(), hi = lo;
      for (const auto& p : mesh.positions)
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], p[i]);
          hi[i] = std::max(hi[i], p[i]);
        }
      // The floor keeps the diagonal above zero when all vertices coincide.
      diagonal = std::max(std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]), 1e-6f);
    }
    static constexpr F3 stops[4] = {
        {0.15f, 0.30f, 0.85f}, {0.15f, 0.70f, 0.80f}, {0.30f, 0.75f, 0.25f}, {0.90f, 0.20f, 0.15f}};
    out.reserve(k.size());
    for (float kv : k) {
      // Multiplying by the box diagonal makes the colour independent of model scale. A sphere of
      // radius 10 in a box of diagonal 34.6 has k 0.1, so t is about 0.29 and the colour lies 88%
      // of the way from the first stop to the second.
      const float t = std::clamp(1.0f - std::exp(-diagonal * kv / 10.0f), 0.0f, 1.0f);
      const float u = 3.0f * t;
      // At t = 1 the floor is 3; capping at 2 keeps stops[i + 1] inside the table and lets f reach
      // 1.
      const int i = std::min(static_cast<int>(std::floor(u)), 2);
      const float f = u - static_cast<float>(i);
      F3 c{};
      for (int j = 0; j < 3; ++j) c[j] = stops[i][j] + f * (stops[i + 1][j] - stops[i][j]);
      out.push_back(linear3(c));
    }
    return out;
  }
  // For the remaining modes the mesh's own colours are used if there is one per vertex, otherwise
  // a uniform grey.
  if (mesh.colors.size() == mesh.positions.size()) return {mesh.colors.begin(), mesh.colors.end()};
  out.assign(mesh.positions.size(), Rgba{0.6f, 0.6f, 0.6f, 1.0f});
  return out;
}

std::vector<IndexRange> face_ranges(const tessellate::DisplayMesh& mesh, const std::vector<std::uint32_t>& faces) {
  std::vector<IndexRange> ranges;
  if (faces.empty() || mesh.triangle_faces.empty()) return ranges;
  const std::uint32_t top = largest_face(mesh);
  // A lookup table by face id makes repeated ids in `faces` harmless. The sum is done in
  // std::size_t so that the largest 32-bit id does not wrap to 0.
  std::vector<char> marks(static_cast<std::size_t>(top) + 1, 0);
  bool any = false;
  for (std::uint32_t f : faces)
    if (f <= top) marks[f] = 1, any = true;
  if (!any) return ranges;
  for (std::size_t i = 0; i < mesh.triangle_faces.size(); ++i) {
    if (!marks[mesh.triangle_faces[i]]) continue;
    const auto start = static_cast<std::uint32_t>(3 * i);
    // Triangles are visited in index order, so only the last range can touch the new one. With
    // triangle faces 4, 7, 7, 4 and face 7 marked, the result is the single range [3, 9).
    if (!ranges.empty() && ranges.back().end == start) ranges.back().end = start + 3;
    else ranges.push_back({start, start + 3});
  }
  return ranges;
}

ViewportDrawData build_draw_data(Viewport& viewport, const ScreenRect& rect, float pixels_per_point,
                                 const OrbitCamera& camera, const ViewColours& colours) {
  ViewportDrawData d;
  const float w = rect.width, h = rect.height;
  const F3 dir = camera_direction(camera);
  if (camera.orthographic) {
    d.eye = {dir[0], dir[1], dir[2], 0.0f};
  } else {
    const F3 eye = camera_eye(camera);
    d.eye = {eye[0], eye[1], eye[2], 1.0f};
  }
  d.view_proj = projection_matrix(camera, w / std::max(h, 1.0f));
  const ModelColours model = theme_model_colours(colours);
  d.base_color = model.model;
  d.edge_color = model.edge;
  d.viewport_px = {w * pixels_per_point, h * pixels_per_point};
  const float height_px = std::max(h * pixels_per_point, 1.0f);
  const float half_tan = std::tan(camera.fov_y / 2.0f);
  // In the orthographic case this is the world height of 1.5 pixels divided by 2·far. With
  // distance 100, half_tan 0.5, 1000 pixels and far 1000 it is 0.15 / 2000 = 0.000075.
  d.line_depth_offset = camera.orthographic
                            ? 2.0f * camera.distance * half_tan * 1.5f / height_px / (2.0f * camera.far)
                            : 2.0f * camera.near * camera.far / (camera.far - camera.near) * half_tan * 1.5f /
                                  height_px;
  if (viewport.mesh) {
    std::vector<std::uint32_t> marked;
    for (const auto& pick : viewport.selection.picks)
      if (pick.kind == kFacePick) marked.push_back(pick.index);
    marked.insert(marked.end(), viewport.marked_faces.begin(), viewport.marked_faces.end());
    // Uses the viewport's mesh even when a derived one is drawn below.
    d.selected_ranges = face_ranges(*viewport.mesh, marked);

    d.mesh = viewport.mesh;
    d.mesh_generation = viewport.mesh_generation;
    if ((viewport.analysis || !viewport.hidden_faces.empty()) && viewport.analysis_cache) {
      AnalysisSlot& slot = *viewport.analysis_cache;
      // Held through the rebuild, so a second caller waits and then finds the finished entry.
      std::unique_lock lock(slot.lock);
      if (!slot.poisoned) {
        try {
          // The hidden list is compared element by element, so the same faces in another order
          // force a rebuild.
          const bool reuse = slot.cache && slot.cache->source_generation == viewport.mesh_generation &&
                             same_analysis(slot.cache->analysis, viewport.analysis) &&
                             slot.cache->hidden_faces == viewport.hidden_faces;
          if (!reuse) {
            auto derived = std::make_shared<tessellate::DisplayMesh>(
                mesh_without_hidden_faces(*viewport.mesh, viewport.hidden_faces));
            // Colours come from the full mesh: collapsed triangles have no edge lengths, so hiding
            // a face would otherwise change the curvature of vertices it shares.
            if (viewport.analysis) derived->colors = analysis_colours(*viewport.mesh, *viewport.analysis);
            slot.cache = AnalysisCache{viewport.hidden_faces, std::move(derived), viewport.mesh_generation,
                                       next_generation(), viewport.analysis};
          }
          d.mesh = slot.cache->mesh;
          d.mesh_generation = slot.cache->generation;
        } catch (...) {
          // After a failed rebuild the slot is no longer used, and later frames draw the
          // viewport's own mesh.
          slot.poisoned = true;
          throw;
        }
      }
    }
  } else {
    d.mesh_generation = viewport.mesh_generation;
  }
  d.look = viewport.look;
  const Rgba bg = linear_rgba(view_background(colours));
  d.fill_color = {bg[0], bg[1], bg[2], 1.0f};
  // The linear form of kSelectedEdgeStroke's orange (240, 140, 32); the hover tint is the same
  // colour at about half the opacity.
  d.overlay_color = {0.871367f, 0.262251f, 0.014444f, 0.55f};
  d.hover_color = {0.871367f, 0.262251f, 0.014444f, 0.28f};
  if (viewport.clip_plane) {
    const auto& p = *viewport.clip_plane;
    d.clip_plane = {p.normal[0], p.normal[1], p.normal[2], p.offset};
  }
  const Rgba accent = linear_rgba(colours.accent);
  for (int i = 0; i < 3; ++i) d.section_color[i] = 0.55f * model.model[i] + 0.45f * accent[i];
  d.section_color[3] = 1.0f;
  d.viewport_rect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  d.camera_params = {camera.distance, half_tan, camera.orthographic ? 1.0f : 0.0f, 0.0f};
  d.light_dir = key_light_direction(camera);
  d.show_grid = viewport.show_grid;
  d.show_axes = viewport.show_axes;
  d.show_model = viewport.show_model;
  d.analysis_active = viewport.analysis.has_value();
  d.display_mode = viewport.display_mode;
  return d;
}

std::vector<IndexRange> hover_ranges(const Viewport& viewport, bool show_hover) {
  if (!viewport.mesh) return {};
  std::vector<std::uint32_t> faces = viewport.highlighted_faces;
  // A hovered face that is already selected is left out, so it does not get both tints.
  if (show_hover && viewport.hover && viewport.hover->kind == kFacePick && !viewport.hover_highlight_off &&
      std::find(viewport.selection.picks.begin(), viewport.selection.picks.end(), *viewport.hover) ==
          viewport.selection.picks.end())
    faces.push_back(viewport.hover->index);
  return face_ranges(*viewport.mesh, faces);
}

}  // namespace vx::render
