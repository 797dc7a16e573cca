/*
 * Flattens a nested assembly into placed part instances, turns an instance into a draw item and
 * merges the items' meshes into one coloured mesh. The merge first sizes the lists and gives every
 * drawn item its own ranges, then fills those ranges in parallel, copying from the last scene
 * where an item is unchanged. Face ids in the merged mesh index `face_map`, which leads back to
 * the scene instance and its local face id. The visibility test relies on that map to tell which
 * instance owns a pixel.
 */
#include "app/assembly_scene/scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "assembly/frame.hpp"
#include "jobs/guarded.hpp"
#include "jobs/parallel.hpp"

namespace vx::app {

// Walks depth-first in component order, so the parts of a subassembly stand together at its
// component's place in the list. The top assembly is depth 0 and depth 8 is the last one opened;
// the limit also ends the recursion when an assembly contains itself.
void flatten_instances(const doc::Document& document, std::size_t assembly, const doc::Transform& parent,
                       const std::vector<doc::ComponentId>& parent_path, unsigned depth,
                       std::vector<SceneInstance>& out) {
  if (depth > 8 || assembly >= document.assemblies.size()) return;
  for (const doc::Component& c : document.assemblies[assembly].components) {
    const doc::Transform placement = assembly::compose_transform(parent, c.transform);
    // Siblings share `parent_path`, so each component extends a copy of its own.
    std::vector<doc::ComponentId> path = parent_path;
    path.push_back(c.id);
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source)) {
      flatten_instances(document, sub->value, placement, path, depth + 1, out);
    } else {
      // Whatever is not an assembly is taken to be a part; std::get throws if the variant holds
      // anything else.
      const auto& part = std::get<doc::component_source::Part>(c.source);
      out.push_back(SceneInstance{std::move(path), part.value, placement.rotation, placement.translation});
    }
  }
}

std::vector<SceneInstance> assembly_instances(const doc::Document& document, std::size_t assembly) {
  std::vector<SceneInstance> out;
  flatten_instances(document, assembly, doc::Transform{{}, assembly::identity_rotation}, {}, 0, out);
  return out;
}

std::optional<doc::MateRef> mate_ref_from_pick(const std::vector<SceneInstance>& instances,
                                               const std::vector<std::shared_ptr<const features::BodyData>>& parts,
                                               std::size_t instance, std::size_t face) {
  if (instance >= instances.size()) return std::nullopt;
  const SceneInstance& inst = instances[instance];
  if (inst.part >= parts.size() || !parts[inst.part]) return std::nullopt;
  const features::BodyTopology& t = parts[inst.part]->topology;
  // The name and the centroid come from two lists read at the same index, so the face has to lie
  // within both.
  if (face >= t.names.size() || face >= t.faces.size()) return std::nullopt;
  // The centroid is taken as the part's topology holds it, without the instance's placement, so
  // moving the component does not change the hint.
  const auto& c = t.faces[face].centroid;
  return doc::MateRef{inst.path, doc::mate_element::Face{{t.names[face], {c.x, c.y, c.z}}}};
}

std::optional<std::array<float, 16>> instance_matrix(const std::vector<SceneInstance>& instances,
                                                     std::size_t instance) {
  if (instance >= instances.size()) return std::nullopt;
  const SceneInstance& inst = instances[instance];
  const auto [x, y, z, w] = assembly::quat_normalized(inst.rotation);
  const auto& t = inst.translation;
  // Each group of four is one column: the translation sits at indices 12 to 14, and the rotation
  // terms stand transposed against the rows of a row-major matrix.
  const std::array<double, 16> m{1 - 2 * (y * y + z * z),
                                 2 * (x * y + z * w),
                                 2 * (x * z - y * w),
                                 0,
                                 2 * (x * y - z * w),
                                 1 - 2 * (x * x + z * z),
                                 2 * (y * z + x * w),
                                 0,
                                 2 * (x * z + y * w),
                                 2 * (y * z - x * w),
                                 1 - 2 * (x * x + y * y),
                                 0,
                                 t[0],
                                 t[1],
                                 t[2],
                                 1};
  std::array<float, 16> out{};
  for (std::size_t i = 0; i < 16; ++i) out[i] = static_cast<float>(m[i]);
  return out;
}

namespace {

// One instance's ranges in the merged lists, with the offsets to add to its vertex indices and
// face ids. The spans point into the merged vectors, which must not be resized while slices are in
// use.
struct Slices {
  std::span<std::array<float, 3>> positions, normals;
  std::span<LinearRgba> colours;
  std::span<std::uint32_t> triangles, face_ids;
  std::span<std::array<std::uint32_t, 2>> segments;
  std::span<std::array<std::uint32_t, 4>> quads;
  std::uint32_t first_vertex = 0, first_face = 0;
};

// Computes in double and narrows to float at the end. With a zero `t` it turns a direction, which
// is how normals go through it.
std::array<float, 3> turned(const assembly::Quat& q, const std::array<float, 3>& p, const assembly::Vec3& t) {
  const assembly::Vec3 v = assembly::add(assembly::rotate(q, {p[0], p[1], p[2]}), t);
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Moves and colours one instance from its own mesh. The copying loops stop at the shorter of
// source and slice, so a mesh with fewer normals than positions leaves the rest at the zeros the
// merged list was sized with.
void copy_instance_mesh(const InstanceMesh& instance, const Slices& s) {
  const tessellate::DisplayMesh& m = *instance.mesh;
  const assembly::Vec3 zero{};
  for (std::size_t i = 0; i < std::min(m.positions.size(), s.positions.size()); ++i)
    s.positions[i] = turned(instance.rotation, m.positions[i], instance.translation);
  for (std::size_t i = 0; i < std::min(m.normals.size(), s.normals.size()); ++i)
    s.normals[i] = turned(instance.rotation, m.normals[i], zero);
  std::fill(s.colours.begin(), s.colours.end(), instance.base);
  if (!instance.face_colors.empty()) {
    // Colours are held per vertex, so a face colour is written to the three corners of its
    // triangles. A corner shared by two faces ends with the colour of the later triangle.
    for (std::size_t t = 0; t < m.triangle_faces.size() && 3 * t + 2 < m.triangles.size(); ++t) {
      const std::uint32_t f = m.triangle_faces[t];
      // A face beyond the colour list keeps the base colour filled in above.
      if (f >= instance.face_colors.size()) continue;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t v = m.triangles[3 * t + k];
        if (v < s.colours.size()) s.colours[v] = instance.face_colors[f];
      }
    }
  }
  // Local indices become merged ones: with `first_vertex` 100, the triangle 0, 1, 2 becomes 100,
  // 101, 102.
  for (std::size_t i = 0; i < std::min(m.triangles.size(), s.triangles.size()); ++i)
    s.triangles[i] = m.triangles[i] + s.first_vertex;
  for (std::size_t i = 0; i < std::min(m.triangle_faces.size(), s.face_ids.size()); ++i)
    s.face_ids[i] = m.triangle_faces[i] + s.first_face;
  for (std::size_t i = 0; i < std::min(m.edges.size(), s.segments.size()); ++i)
    s.segments[i] = {m.edges[i][0] + s.first_vertex, m.edges[i][1] + s.first_vertex};
  for (std::size_t i = 0; i < std::min(m.silhouettes.size(), s.quads.size()); ++i) {
    const auto& q = m.silhouettes[i];
    s.quads[i] = {q[0] + s.first_vertex, q[1] + s.first_vertex, q[2] + s.first_vertex, q[3] + s.first_vertex};
  }
}

// The same instance as a kept item: the very mesh, the placement and the colours.
bool same_item(const InstanceMesh& a, const InstanceMesh& b) {
  // `scene_index` is left out on purpose of the comparison: it reaches only `instance_ranges` and
  // `face_map`, which every merge builds anew, so an item with a new index can still be copied.
  return a.mesh == b.mesh && a.rotation == b.rotation && a.translation == b.translation &&
         a.base == b.base && a.face_colors == b.face_colors;
}

// Where a kept item's lists start in the last scene.
struct KeptSlice {
  std::uint32_t vertex = 0, triangle = 0, face = 0, segment = 0, quad = 0;
  // Unlike `face`, which is a position in the list of triangle face ids, this is the offset that
  // was added to those ids, an index into the last `face_map`.
  std::uint32_t first_face = 0;
};

// Reads the last scene without bounds checks. That holds because the item has the very same mesh,
// hence the same list sizes, and `kept_slices` has matched the scene's totals to its items.
void copy_kept_instance(const tessellate::DisplayMesh& last, const KeptSlice& from, const Slices& s) {
  const auto take = [](const auto& source, std::size_t at, auto target) {
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(at), target.size(), target.begin());
  };
  take(last.positions, from.vertex, s.positions);
  take(last.normals, from.vertex, s.normals);
  take(last.colors, from.vertex, s.colours);
  // Unsigned wrap-around shifts down as well as up.
  const std::uint32_t dv = s.first_vertex - from.vertex, df = s.first_face - from.first_face;
  // An item that started at vertex 100 and now starts at 40 has `dv` = 2^32 - 60, so its index 105
  // wraps to 45.
  for (std::size_t i = 0; i < s.triangles.size(); ++i) s.triangles[i] = last.triangles[from.triangle + i] + dv;
  for (std::size_t i = 0; i < s.face_ids.size(); ++i) s.face_ids[i] = last.triangle_faces[from.face + i] + df;
  for (std::size_t i = 0; i < s.segments.size(); ++i) {
    const auto& e = last.edges[from.segment + i];
    s.segments[i] = {e[0] + dv, e[1] + dv};
  }
  for (std::size_t i = 0; i < s.quads.size(); ++i) {
    const auto& q = last.silhouettes[from.quad + i];
    s.quads[i] = {q[0] + dv, q[1] + dv, q[2] + dv, q[3] + dv};
  }
}

// Where each of `last`'s items starts in its scene, in the order the merge laid them out; none when the
// scene is not the one its items make.
std::optional<std::vector<KeptSlice>> kept_slices(const MergedItems& last) {
  if (!last.mesh) return std::nullopt;
  const tessellate::DisplayMesh& m = *last.mesh;
  // One entry per item, drawn or not, so the result can be indexed by the item's place; an item
  // without a mesh keeps zeros.
  std::vector<KeptSlice> out(last.items.size());
  std::size_t v = 0, t = 0, f = 0, s = 0, q = 0, drawn = 0;
  for (std::size_t i = 0; i < last.items.size(); ++i) {
    const InstanceMesh& item = last.items[i];
    if (!item.mesh) continue;
    // `instance_starts` has entries only for items with a mesh, so it is followed by its own
    // counter. A start that differs from the running vertex count means the scene was laid out
    // from other items.
    if (drawn >= last.instance_starts.size() || last.instance_starts[drawn].first != v) return std::nullopt;
    const auto first_face = last.instance_starts[drawn++].second;
    out[i] = KeptSlice{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(f),
                       static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(q), first_face};
    v += item.mesh->positions.size();
    t += item.mesh->triangles.size();
    f += item.mesh->triangle_faces.size();
    s += item.mesh->edges.size();
    q += item.mesh->silhouettes.size();
  }
  // The totals must match exactly, or copying a kept slice could read past the end of a list.
  // Normals and colours must also come one per vertex, since they are copied by vertex range.
  if (drawn != last.instance_starts.size() || v != m.positions.size() || t != m.triangles.size() || f != m.triangle_faces.size() || s != m.edges.size() ||
      q != m.silhouettes.size() || m.normals.size() != v || m.colors.size() != v)
    return std::nullopt;
  return out;
}

}  // namespace

std::uint64_t merged_scene_bytes(const std::vector<InstanceMesh>& instances) {
  std::uint64_t merged = 0, triangles = 0;
  for (const InstanceMesh& i : instances) {
    if (!i.mesh) continue;
    const tessellate::DisplayMesh& m = *i.mesh;
    // Normals and colours are counted by positions because the merge allocates one of each per
    // position, whatever the item's own normals list holds.
    merged += m.positions.size() * (sizeof(std::array<float, 3>) * 2 + sizeof(LinearRgba)) +
              m.triangles.size() * sizeof(m.triangles[0]) + m.triangle_faces.size() * (sizeof(std::uint32_t) * 3) +
              m.edges.size() * sizeof(m.edges[0]) + m.silhouettes.size() * sizeof(m.silhouettes[0]);
    // This counts indices, three per triangle: 1000 triangles add 3000 here and so 144000 bytes to
    // the result.
    triangles += m.triangles.size();
  }
  // The merged lists, which the view shares, and the pick index over their triangles.
  return merged + triangles * 48;
}

MergedSceneMesh merge_instance_meshes(const std::vector<InstanceMesh>& instances, const MergedItems& last,
                                      std::size_t* moved) {
  MergedSceneMesh out;
  // If the last scene does not fit its items, this is empty and every instance is moved and
  // coloured anew.
  const std::optional<std::vector<KeptSlice>> kept = kept_slices(last);
  tessellate::DisplayMesh merged;
  std::size_t nv = 0, nt = 0, nf = 0, ns = 0, nq = 0;
  for (const InstanceMesh& i : instances) {
    if (!i.mesh) continue;
    nv += i.mesh->positions.size();
    nt += i.mesh->triangles.size();
    nf += i.mesh->triangle_faces.size();
    ns += i.mesh->edges.size();
    nq += i.mesh->silhouettes.size();
  }
  // Sized before any span is taken, since a later resize could move the storage and leave the
  // slices dangling.
  merged.positions.resize(nv);
  merged.normals.resize(nv);
  merged.colors.resize(nv);
  merged.triangles.resize(nt);
  merged.triangle_faces.resize(nf);
  merged.edges.resize(ns);
  merged.silhouettes.resize(nq);

  std::vector<Slices> slices;
  std::vector<const InstanceMesh*> work;
  // For each slice, the kept one it is copied from; none where the instance is moved and coloured anew.
  std::vector<std::optional<KeptSlice>> from;
  std::size_t v = 0, t = 0, f = 0, s = 0, q = 0;
  const tessellate::DisplayMesh* largest_of = nullptr;
  std::uint32_t largest = 0;
  for (std::size_t index = 0; index < instances.size(); ++index) {
    const InstanceMesh& i = instances[index];
    if (!i.mesh) continue;
    const tessellate::DisplayMesh& m = *i.mesh;
    const auto first_face = static_cast<std::uint32_t>(out.face_map.size());
    // Items without a mesh get no start and no range, so a place in these lists is not a place in
    // `instances`; the range carries the scene index for that reason.
    out.instance_starts.emplace_back(static_cast<std::uint32_t>(v), first_face);
    out.instance_ranges.push_back(InstanceRange{
        static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s + m.edges.size()), static_cast<std::uint32_t>(q),
        static_cast<std::uint32_t>(q + m.silhouettes.size()), i.scene_index});
    if (!m.triangle_faces.empty()) {
      // Instances of one part mostly follow each other: their mesh's largest face id is found once.
      if (largest_of != &m) {
        largest_of = &m;
        largest = *std::max_element(m.triangle_faces.begin(), m.triangle_faces.end());
      }
      // Every id up to the largest gets an entry, used or not, so a local id plus `first_face` is
      // a direct index. Ids 0 and 2 with `first_face` 10 make entries 10, 11 and 12.
      for (std::uint32_t k = 0; k <= largest; ++k) out.face_map.emplace_back(i.scene_index, k);
    }
    Slices sl;
    sl.positions = std::span(merged.positions).subspan(v, m.positions.size());
    // Sized by positions rather than by the mesh's own normals, because the merged lists share one
    // vertex numbering.
    sl.normals = std::span(merged.normals).subspan(v, m.positions.size());
    sl.colours = std::span(merged.colors).subspan(v, m.positions.size());
    sl.triangles = std::span(merged.triangles).subspan(t, m.triangles.size());
    sl.face_ids = std::span(merged.triangle_faces).subspan(f, m.triangle_faces.size());
    sl.segments = std::span(merged.edges).subspan(s, m.edges.size());
    sl.quads = std::span(merged.silhouettes).subspan(q, m.silhouettes.size());
    sl.first_vertex = static_cast<std::uint32_t>(v);
    sl.first_face = first_face;
    slices.push_back(sl);
    work.push_back(&i);
    // Items are matched by place, meshless ones included. Inserting one at the front shifts the
    // rest, and an item that then meets a different neighbour is made anew.
    from.push_back(kept && index < last.items.size() && same_item(i, last.items[index])
                       ? std::optional((*kept)[index])
                       : std::nullopt);
    v += m.positions.size();
    t += m.triangles.size();
    f += m.triangle_faces.size();
    s += m.edges.size();
    q += m.silhouettes.size();
  }

  const std::size_t n = work.size();
  if (n != 0) {
    // The slices are disjoint: each chunk writes its own components' ranges, no lock taken.
    const jobs::ChunkPlan plan = jobs::placement_chunk_plan(n, jobs::hardware_thread_count());
    // The chunks write straight into the merged lists, so their result slots carry nothing.
    std::vector<jobs::Guarded<bool>> unused(plan.count);
    jobs::parallel_chunks(std::span<const Slices>(slices), plan.size, std::span<jobs::Guarded<bool>>(unused),
                          [&](std::size_t k, std::span<const Slices> chunk, jobs::Guarded<bool>&) {
                            for (std::size_t j = 0; j < chunk.size(); ++j) {
                              // `slices`, `work` and `from` run parallel, so the chunk's offset
                              // finds the matching entries: chunk 2 of size 4 at j = 1 is entry 9.
                              const std::size_t w = k * plan.size + j;
                              if (from[w]) copy_kept_instance(*last.mesh, *from[w], chunk[j]);
                              else copy_instance_mesh(*work[w], chunk[j]);
                            }
                          });
  }
  if (moved) *moved = static_cast<std::size_t>(std::count(from.begin(), from.end(), std::nullopt));
  out.mesh = std::make_shared<const tessellate::DisplayMesh>(std::move(merged));
  return out;
}

std::optional<InstanceMesh> assembly_draw_item(
    const SceneInstance& instance, std::uint32_t instance_index, const KeyedMesh& display, const KeyedMesh& refined,
    const std::optional<SrgbColor>& color, const std::optional<std::vector<std::optional<SrgbColor>>>& face_colors) {
  if (!display || !display->first) return std::nullopt;
  InstanceMesh item;
  // A refined mesh made from other naming data may number its faces differently, so it is passed
  // over for the display mesh.
  item.mesh = refined && refined->second && refined->first == display->first ? refined->second : display->second;
  item.scene_index = instance_index;
  item.base =
      color ? LinearRgba{srgb_to_linear((*color)[0]), srgb_to_linear((*color)[1]), srgb_to_linear((*color)[2]), 1.0f}
            : LinearRgba{0, 0, 0, 0};
  // The mesh can be null here, as only the naming data was checked; the merge leaves such an item
  // out.
  if (face_colors && item.mesh) {
    std::size_t faces = 0;
    // The face count is the largest id plus one, widened before the addition. With a largest id of
    // 4, only a list of exactly 5 colours is used; otherwise the item stays in its base colour.
    for (std::uint32_t f : item.mesh->triangle_faces) faces = std::max<std::size_t>(faces, std::size_t{f} + 1);
    if (face_colors->size() == faces) {
      item.face_colors.reserve(faces);
      for (const auto& c : *face_colors)
        item.face_colors.push_back(
            c ? LinearRgba{srgb_to_linear((*c)[0]), srgb_to_linear((*c)[1]), srgb_to_linear((*c)[2]), 1.0f}
              : item.base);
    }
  }
  const auto& q = instance.rotation;
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A zero or non-finite length falls back to no rotation, which keeps NaN out of the merged
  // vertices.
  item.rotation = n > 0.0 && std::isfinite(n) ? std::array<double, 4>{q[0] / n, q[1] / n, q[2] / n, q[3] / n}
                                              : std::array<double, 4>{0, 0, 0, 1};
  item.translation = instance.translation;
  return item;
}

// The lower bound on `ratio` keeps zero and negative values from giving an infinite or negative
// height; both end at 1280 rows. A ratio of 1.6 gives 200.
std::uint32_t visibility_image_height(double ratio) {
  const double h = std::round(320.0 / std::max(ratio, 0.001));
  return static_cast<std::uint32_t>(std::clamp(h, 1.0, 1280.0));
}

// Rasterises the merged triangles in software, keeping the nearest depth and its instance for each
// pixel. `project` has to return coordinates for an image of exactly this width and height, with
// smaller depths nearer.
std::vector<std::uint32_t> visible_instances(const MergedSceneMesh& scene, const ImageProjection& project, double ratio,
                                             std::span<const std::uint32_t> excluded,
                                             std::span<const std::uint32_t> candidates) {
  if (!scene.mesh) return {};
  const tessellate::DisplayMesh& mesh = *scene.mesh;
  const auto& face_map = scene.face_map;
  constexpr std::uint32_t width = 320;
  const std::uint32_t height = visibility_image_height(ratio);
  std::vector<float> depth(std::size_t{width} * height, std::numeric_limits<float>::infinity());
  std::vector<std::optional<std::uint32_t>> ids(depth.size());
  std::vector<std::optional<std::array<double, 3>>> projected(mesh.positions.size());
  // Triangles share vertices, so each vertex is projected once up front.
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) projected[i] = project(mesh.positions[i]);
  const std::size_t triangles = std::min(mesh.triangles.size() / 3, mesh.triangle_faces.size());
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t f = mesh.triangle_faces[t];
    // `excluded` holds merged face ids, not a part's local ones, and the binary search needs them
    // in ascending order.
    if (std::binary_search(excluded.begin(), excluded.end(), f) || f >= face_map.size()) continue;
    std::array<std::array<double, 3>, 3> v{};
    bool valid = true;
    for (int k = 0; k < 3 && valid; ++k) {
      const std::uint32_t index = mesh.triangles[t * 3 + k];
      valid = index < projected.size() && projected[index];
      if (valid) v[k] = *projected[index];
    }
    // A triangle with a corner that does not project is dropped whole, not clipped.
    if (!valid) continue;
    const double area = (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[2][0] - v[0][0]) * (v[1][1] - v[0][1]);
    // Twice the signed area: either winding passes, and slivers are dropped before the division.
    // Written negated so that a NaN area is rejected too.
    if (!(std::abs(area) >= 1e-12)) continue;
    const double lo_x = std::max(0.0, std::floor(std::min({v[0][0], v[1][0], v[2][0]})));
    // Clamping to the image leaves an empty range for a triangle outside it: x from 330 to 340
    // gives `lo_x` 330 and `hi_x` 319, and the loop does not run.
    const double hi_x = std::min<double>(width - 1, std::floor(std::max({v[0][0], v[1][0], v[2][0]})));
    const double lo_y = std::max(0.0, std::floor(std::min({v[0][1], v[1][1], v[2][1]})));
    const double hi_y = std::min<double>(height - 1, std::floor(std::max({v[0][1], v[1][1], v[2][1]})));
    const std::uint32_t instance = face_map[f].first;
    for (double y = lo_y; y <= hi_y; ++y)
      for (double x = lo_x; x <= hi_x; ++x) {
        // Pixels are sampled at their centres, so a triangle that covers no centre leaves no mark.
        const double px = x + 0.5, py = y + 0.5;
        // Dividing by the signed area makes the weights positive inside the triangle for both
        // windings.
        const double w0 = ((v[1][0] - px) * (v[2][1] - py) - (v[2][0] - px) * (v[1][1] - py)) / area;
        const double w1 = ((v[2][0] - px) * (v[0][1] - py) - (v[0][0] - px) * (v[2][1] - py)) / area;
        const double w2 = 1.0 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const auto z = static_cast<float>(w0 * v[0][2] + w1 * v[1][2] + w2 * v[2][2]);
        const std::size_t pixel = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        // At equal depth the earlier triangle in the mesh keeps the pixel.
        if (z < depth[pixel]) {
          depth[pixel] = z;
          ids[pixel] = instance;
        }
      }
  }
  // Grows only to the largest index that owns a pixel, hence the size check on candidates below.
  std::vector<bool> seen;
  for (const auto& id : ids)
    if (id) {
      if (seen.size() <= *id) seen.resize(*id + 1);
      seen[*id] = true;
    }
  std::vector<std::uint32_t> out;
  // Walking the candidates keeps their order, and a candidate listed twice comes out twice.
  for (std::uint32_t c : candidates)
    if (c < seen.size() && seen[c]) out.push_back(c);
  return out;
}

}  // namespace vx::app
