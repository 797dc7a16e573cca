/*
 * Keeps the outline where the view's clip plane cuts the model, cached in
 * `app.interaction->section_caps` under a key made of the plane, the stored evaluation count and
 * the hidden faces. `update_cap_outline` compares that key with the current one and cuts the model
 * again when they differ, at once or, after a slow cut, when the plane has rested. `drawable_caps`
 * only reads the cache and yields nothing while its key is out of date, so the update has to come
 * first.
 */
#include "app/interaction/section_caps.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "render/camera_ops.hpp"

namespace vx::app {

namespace {

SectionCaps& caps_of(AppState& app) {
  auto& slot = app.interaction->section_caps;
  if (!slot) slot = std::make_shared<SectionCaps>();
  return *slot;
}

void drop_caps(AppState& app) {
  if (!app.interaction->section_caps) return;
  SectionCaps& c = *app.interaction->section_caps;
  // Emptied in place: other holders of the shared pointer see the cleared object too.
  c = SectionCaps{};
}

// Any orthonormal pair in the plane, x × y along the normal.
kernel::traits::Placement cutting_plane(const CapKey& key) {
  std::array<double, 3> n{key.normal[0], key.normal[1], key.normal[2]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= length;
  // The helper must not be near parallel to the normal, or the cross product shrinks towards zero.
  // For normal (0, 0, 1) it is (1, 0, 0), which gives y = (0, 1, 0) and x = (1, 0, 0).
  const std::array<double, 3> helper = std::abs(n[0]) < 0.9 ? std::array<double, 3>{1, 0, 0} : std::array<double, 3>{0, 1, 0};
  auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  std::array<double, 3> y = cross(n, helper);
  const double ly = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
  for (double& c : y) c /= ly;
  const std::array<double, 3> x = cross(y, n);
  const double d = key.offset;
  kernel::traits::Placement p;
  p.origin = {n[0] * d, n[1] * d, n[2] * d};
  p.x_axis = {x[0], x[1], x[2]};
  p.y_axis = {y[0], y[1], y[2]};
  return p;
}

}  // namespace

// Floats are compared by their bits, so a NaN plane equals itself and is not cut anew on each
// call; 0 and -0 count as different.
bool CapKey::operator==(const CapKey& o) const {
  for (int i = 0; i < 3; ++i)
    if (std::bit_cast<std::uint32_t>(normal[i]) != std::bit_cast<std::uint32_t>(o.normal[i])) return false;
  return std::bit_cast<std::uint32_t>(offset) == std::bit_cast<std::uint32_t>(o.offset) && evaluation == o.evaluation &&
         hidden_faces == o.hidden_faces;
}

std::uint64_t hidden_face_hash(std::span<const std::uint32_t> hidden) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const std::uint32_t w : hidden) h = (h ^ w) * 0x100000001b3ull;
  return h;
}

// `hidden` must be sorted ascending for the binary search. With four faces, face 2 not solid and
// face 1 hidden, the result is {0, 3}.
std::vector<std::uint32_t> section_faces(const std::vector<features::TopologyFace>& faces,
                                         std::span<const std::uint32_t> hidden) {
  std::vector<std::uint32_t> out;
  out.reserve(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (faces[f].solid && !std::binary_search(hidden.begin(), hidden.end(), static_cast<std::uint32_t>(f)))
      out.push_back(static_cast<std::uint32_t>(f));
  return out;
}

// An edge of n points gives n - 1 segments, neighbours sharing an end point.
std::vector<CapSegment> section_segments(const std::vector<features::TopologyEdge>& edges) {
  std::vector<CapSegment> out;
  for (const features::TopologyEdge& e : edges) {
    if (e.degenerate || e.points.size() < 2) continue;
    for (std::size_t i = 0; i + 1 < e.points.size(); ++i) {
      const auto& a = e.points[i];
      const auto& b = e.points[i + 1];
      out.push_back({{{a.x, a.y, a.z}, {b.x, b.y, b.z}}});
    }
  }
  return out;
}

std::optional<CapKey> current_cap_key(const AppState& app) {
  const auto& plane = app.viewport.clip_plane;
  if (!plane || !app.evaluation || !app.evaluation->snapshot) return std::nullopt;
  return CapKey{plane->normal, plane->offset, app.evaluations_stored, hidden_face_hash(app.viewport.hidden_faces)};
}

void update_cap_outline(AppState& app, std::chrono::steady_clock::time_point now) {
  const std::optional<CapKey> key = current_cap_key(app);
  if (!key) {
    drop_caps(app);
    return;
  }
  SectionCaps& caps = caps_of(app);
  if (caps.key == key) return;
  // The old segments stay under their old key meanwhile, so `drawable_caps` does not show them for
  // the new plane.
  if (model_jobs_running(app)) return;
  // After a cut slower than 40 ms, a new key must hold for 150 ms first. If it changes at 0 and
  // again at 100 ms, the cut waits until 250 ms; the repaint request brings the next check without
  // any input.
  if (caps.last_seconds > 0.04) {
    using namespace std::chrono_literals;
    const bool rested = caps.pending && caps.pending->first == *key && now - caps.pending->second >= 150ms;
    if (!rested) {
      if (!caps.pending || !(caps.pending->first == *key)) caps.pending.emplace(*key, now);
      if (app.ui) app.ui->request_repaint(30ms);
      return;
    }
  }
  const auto started = std::chrono::steady_clock::now();
  // What the view shows: the solids and the sheets, faces numbered as the view numbers them.
  const features::BodyData& model = *app.evaluation->snapshot;
  std::vector<CapSegment> segments;
  const float n2 = key->normal[0] * key->normal[0] + key->normal[1] * key->normal[1] + key->normal[2] * key->normal[2];
  const std::vector<std::uint32_t> faces = section_faces(model.topology.faces, app.viewport.hidden_faces);
  // No faces must stop here, since an empty span asks for the whole body; a zero normal would
  // divide by zero in `cutting_plane`.
  if (!faces.empty() && std::isfinite(n2) && n2 > 0.0f && std::isfinite(key->offset)) {
    // The whole body when no face is hidden.
    const std::span<const std::uint32_t> chosen =
        faces.size() == model.topology.faces.size() ? std::span<const std::uint32_t>{} : std::span<const std::uint32_t>{faces};
    if (auto cut = kernel::adapter::section_curves(model.shape, cutting_plane(*key), chosen)) segments = section_segments(*cut);
  }
  caps.segments = std::move(segments);
  // Stored even when the cut failed or came out empty, so the same key is not tried again.
  caps.key = *key;
  caps.mesh.reset();
  caps.mesh_key.clear();
  caps.last_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  caps.pending.reset();
}

const SectionCaps* drawable_caps(const AppState& app) {
  const std::optional<CapKey> key = current_cap_key(app);
  const SectionCaps* caps = app.interaction->section_caps.get();
  if (!key || !caps || !(caps->key == key) || caps->segments.empty()) return nullptr;
  const render::OrbitCamera& camera = app.viewport.camera;
  const render::Point3f eye = render::camera_eye(camera);
  const auto& n = key->normal;
  // Parallel rays make only the view direction count; in perspective it is the eye's side of the
  // plane. With normal (0, 0, 1), offset 5 and the eye at z = 4, perspective gives -1 and no caps.
  const float side = camera.orthographic
                         ? n[0] * (eye[0] - camera.target[0]) + n[1] * (eye[1] - camera.target[1]) + n[2] * (eye[2] - camera.target[2])
                         : n[0] * eye[0] + n[1] * eye[1] + n[2] * eye[2] - key->offset;
  return side > 0.0f ? caps : nullptr;
}

}  // namespace vx::app
