#pragma once
// The section view's caps: the model's outline on the cutting plane, cut by the kernel and kept until the
// plane, the evaluated model or the hidden faces change. A slow cut (over 40 ms) waits until its plane has
// rested 150 ms, so pulling the offset does not cut on every frame; nothing is cut while a rebuild or an
// assembly job runs. The window fills, hatches and outlines what is kept here.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "features/topology.hpp"

namespace vx::app {

struct AppState;

using CapSegment = std::array<std::array<double, 3>, 2>;

// What the outline was cut for: the view's plane (bit for bit), the evaluated model (by the count of
// stored evaluations: a freed model's address may come back for another) and the hidden faces (hashed).
struct CapKey {
  std::array<float, 3> normal{};
  float offset = 0.0f;
  std::uint64_t evaluation = 0;
  std::uint64_t hidden_faces = 0;
  bool operator==(const CapKey& o) const;
};

struct SectionCaps {
  std::vector<CapSegment> segments;
  std::optional<CapKey> key;
  std::optional<std::pair<CapKey, std::chrono::steady_clock::time_point>> pending;
  double last_seconds = 0.0;  // how long the last cut took
  // The window's painted mesh and what it was built for (camera, view, colours, outline); opaque here.
  mutable std::vector<double> mesh_key;
  mutable std::shared_ptr<const void> mesh;
};

// FNV-1a over whole face indices (each XORed in as one word).
std::uint64_t hidden_face_hash(std::span<const std::uint32_t> hidden);
// The faces that take part in the cut, ascending: the solids' faces but the hidden ones (sorted, searched
// by halves). A sheet bounds nothing, so it gets no cap.
std::vector<std::uint32_t> section_faces(const std::vector<features::TopologyFace>& faces,
                                         std::span<const std::uint32_t> hidden);
// Consecutive points of each kept section edge's polyline, as segments.
std::vector<CapSegment> section_segments(const std::vector<features::TopologyEdge>& edges);

// None when the section is off or nothing is evaluated.
std::optional<CapKey> current_cap_key(const AppState& app);

// Once a frame, before the views draw.
void update_cap_outline(AppState& app, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// The outline to paint: none while it was cut for another key, when the eye looks at the plane from the
// side that is kept (perspective: n·eye > d; orthographic: by the view direction alone), or when empty.
const SectionCaps* drawable_caps(const AppState& app);

}  // namespace vx::app
