#include "render/pick_index.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "cube_fixture.hpp"
#include "jobs/thread.hpp"
#include "render/picking.hpp"

namespace vx::render {
namespace {

using tessellate::DisplayMesh;

// A wavy sphere, one face per band of rings: a curved surface seen from outside and, past it, from inside.
DisplayMesh bumpy_sphere(int rings, int segments) {
  DisplayMesh m;
  const float pi = 3.14159265f;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const float th = pi * static_cast<float>(i) / static_cast<float>(rings);
      const float ph = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
      const float r = 2.0f + 0.3f * std::sin(5 * th) * std::cos(7 * ph);
      m.positions.push_back({r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th)});
    }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * segments + j % segments); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      m.triangle_faces.insert(m.triangle_faces.end(), {std::uint32_t(i / 4), std::uint32_t(i / 4)});
    }
  return m;
}

// Overlapping random triangles, with exact duplicates (equal distances, so the lower index must win),
// slivers, a broken index, a NaN corner and fewer face ids than triangles.
DisplayMesh soup() {
  DisplayMesh m;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  for (int t = 0; t < 300; ++t) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int k = 0; k < 3; ++k) m.positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
    if (t % 10 == 0) m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2});
    if (t % 37 == 0) m.triangles.insert(m.triangles.end(), {base, base + 1, base + 1});
  }
  m.triangles.insert(m.triangles.end(), {0, 1, 100000});
  const auto nan = static_cast<std::uint32_t>(m.positions.size());
  m.positions.push_back({std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
  m.triangles.insert(m.triangles.end(), {nan, 0, 1});
  for (std::size_t t = 0; t + 20 < m.triangles.size() / 3; ++t) m.triangle_faces.push_back(static_cast<std::uint32_t>(t % 9));
  return m;
}

// The index's hit, the triangle it names checked to be the one met there.
MeshHit named_hit(const PickIndex& index, const DisplayMesh& m, const Ray& ray, const std::optional<SectionPlane>& plane,
                  const std::vector<std::uint32_t>& hidden) {
  const PickIndex::Nearest n = index.nearest(ray, plane, hidden);
  if (!n.hit.found) return n.hit;
  const std::size_t t = 3 * std::size_t{n.triangle};
  EXPECT_LT(t + 2, m.triangles.size());
  if (t + 2 >= m.triangles.size()) return {};
  const Point3f a = m.positions[m.triangles[t]], b = m.positions[m.triangles[t + 1]], c = m.positions[m.triangles[t + 2]];
  const auto d = ray_triangle_distance(ray, a, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {c[0] - a[0], c[1] - a[1], c[2] - a[2]});
  EXPECT_EQ(d, std::optional(n.hit.distance));
  EXPECT_EQ(n.triangle < m.triangle_faces.size() ? m.triangle_faces[n.triangle] : 0u, n.hit.face);
  return n.hit;
}

TEST(PickIndex, FindsTheSameHitsAsTheWalkOverEveryTriangle) {
  struct Case {
    const char* name;
    DisplayMesh mesh;
    std::optional<SectionPlane> plane;
    std::vector<std::uint32_t> hidden;
  };
  const std::vector<Case> cases = {
      {"cube", test::unit_cube(), std::nullopt, {}},
      {"cube cut and hidden", test::unit_cube(), SectionPlane{{0.6f, 0.0f, 0.8f}, 0.7f}, {1}},
      {"sphere", bumpy_sphere(24, 30), std::nullopt, {}},
      {"sphere cut open", bumpy_sphere(24, 30), SectionPlane{{0.0f, 0.0f, 1.0f}, 0.5f}, {0, 3}},
      {"soup", soup(), std::nullopt, {}},
      {"soup hidden", soup(), std::nullopt, {2, 5}},
  };
  // Both searches: eight lanes at a time (where the processor has AVX) and four.
  const bool has_avx = allow_avx_pick_walks(true);
  for (const bool avx : {true, false}) {
    if (avx && !has_avx) continue;
    allow_avx_pick_walks(avx);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (avx ? ", eight lanes" : ", four lanes"));
      const PickIndex index(c.mesh);
      std::size_t hits = 0;
      for (const float yaw : {-0.785f, 2.0f, 3.9f})
        for (const float pitch : {0.615f, -1.1f, 1.5707963f}) {
          OrbitCamera camera;
          camera.yaw = yaw;
          camera.pitch = pitch;
          camera.distance = 8.0f;
          camera.target = {0.5f, 0.4f, 0.3f};
          const ScreenRect rect{0, 0, 120, 80};
          for (float x = 0.5f; x < 120.0f; x += 4.0f)
            for (float y = 0.5f; y < 80.0f; y += 4.0f) {
              const Ray ray = screen_ray(camera, rect, {x, y});
              const MeshHit walked = ray_mesh_hit(c.mesh, ray, c.plane, c.hidden);
              ASSERT_EQ(named_hit(index, c.mesh, ray, c.plane, c.hidden), walked) << x << ", " << y;
              hits += walked.found;
            }
        }
      // Rays along the axes and through vertices and edges, where boxes are flat and ties are common.
      for (const auto& p : c.mesh.positions)
        for (const Point3f direction : {Point3f{0, 0, -1}, Point3f{1, 0, 0}, Point3f{0.6f, -0.8f, 0}}) {
          const Ray ray{{p[0] - 5 * direction[0], p[1] - 5 * direction[1], p[2] - 5 * direction[2]}, direction, true};
          ASSERT_EQ(named_hit(index, c.mesh, ray, c.plane, c.hidden), ray_mesh_hit(c.mesh, ray, c.plane, c.hidden));
        }
      EXPECT_GT(hits, 50u);  // enough rays met the mesh for the comparison to mean something
    }
  }
  allow_avx_pick_walks(true);
}

TEST(PickIndex, AnEmptyOrBrokenMeshHitsNothing) {
  DisplayMesh broken;
  broken.positions = {{0, 0, 0}, {1, 0, 0}};
  broken.triangles = {0, 1, 2};
  const Ray ray{{0.2f, 0.1f, 5.0f}, {0, 0, -1}, true};
  EXPECT_FALSE(PickIndex(DisplayMesh{}).hit(ray, std::nullopt, {}).found);
  EXPECT_FALSE(PickIndex(broken).hit(ray, std::nullopt, {}).found);
  EXPECT_EQ(PickIndex(broken).triangle_count(), 0u);
  EXPECT_FALSE(PickIndex(test::unit_cube()).hit(Ray{}, std::nullopt, {}).found);
}

TEST(PickIndex, TheViewportKeepsItsIndexUntilTheMeshChanges) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  const Ray down{{0.5f, 0.5f, 5.0f}, {0, 0, -1}, true};
  EXPECT_EQ(viewport_ray_hit(v, down).face, 5u);
  const auto kept = pick_index_for(*v.pick_index, v.mesh);
  EXPECT_EQ(pick_index_for(*v.pick_index, v.mesh), kept);

  auto lower = std::make_shared<DisplayMesh>(test::unit_cube());
  for (auto& p : lower->positions) p[2] -= 3.0f;
  set_scene_mesh(v, lower);
  const MeshHit hit = viewport_ray_hit(v, down);
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.point[2], -2.0f, 1e-5f);
  EXPECT_NE(pick_index_for(*v.pick_index, v.mesh), kept);
  v.mesh.reset();
  EXPECT_FALSE(viewport_ray_hit(v, down).found);
}

// A pick walks the finished index in place; while another pick walks it, a pick takes the slot's lock
// and finds the same hit, and an index installed meanwhile waits for that walk to end.
TEST(PickIndex, APickWalksTheFinishedIndexInPlaceBesideOtherPicksAndBuilds) {
  Viewport v = new_viewport();
  set_scene_mesh_fitted(v, test::shared_cube());
  PickIndexSlot& slot = *v.pick_index;
  const Ray down{{0.5f, 0.5f, 5.0f}, {0, 0, -1}, true};
  const auto in_place = [&](const std::shared_ptr<const DisplayMesh>& mesh) -> std::optional<MeshHit> {
    MeshHit hit;
    if (!hit_if_indexed(slot, mesh, down, std::nullopt, {}, hit)) return std::nullopt;
    return hit;
  };
  EXPECT_FALSE(in_place(v.mesh));  // a small mesh: indexed by its first pick
  const MeshHit first = viewport_ray_hit(v, down);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(in_place(v.mesh), first);
  EXPECT_EQ(first, ready_pick_index(v.pick_index, v.mesh)->hit(down, std::nullopt, {}));
  EXPECT_FALSE(in_place(nullptr));
  EXPECT_FALSE(in_place(std::make_shared<const DisplayMesh>(test::unit_cube())));

  slot.walking = true;  // another pick's walk
  EXPECT_FALSE(in_place(v.mesh));
  EXPECT_EQ(viewport_ray_hit(v, down), first);
  auto lower = std::make_shared<DisplayMesh>(test::unit_cube());
  for (auto& p : lower->positions) p[2] -= 3.0f;
  const std::shared_ptr<const DisplayMesh> next = lower;
  auto installed = std::async(std::launch::async, [&] { return pick_index_for(slot, next); });
  EXPECT_EQ(installed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  slot.walking = false;
  ASSERT_NE(installed.get(), nullptr);
  const auto moved = in_place(next);
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->point[2], -2.0f, 1e-5f);
  EXPECT_FALSE(in_place(v.mesh));
}

// A build on the worker that waits for the test's word, counting the builds begun.
struct HeldBuild {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::shared_ptr<std::atomic<int>> begun = std::make_shared<std::atomic<int>>(0);

  void install(PickIndexSlot& slot) {
    slot.worker_from = 0;
    slot.build = [gate = gate, begun = begun](const DisplayMesh& mesh) {
      ++*begun;
      gate.wait();
      return std::make_shared<const PickIndex>(mesh);
    };
  }
  bool wait_begun(int count) const {
    for (int i = 0; i < 3000 && *begun < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return *begun >= count;
  }
};

// While the worker indexes a new mesh, picks walk that very mesh, never the one before it; an index
// finished for a mesh replaced meanwhile is dropped, the newest one's kept.
TEST(PickIndex, ALargeMeshIsIndexedOnAWorkerWhilePicksWalkTheNewMesh) {
  Viewport v = new_viewport();
  HeldBuild held;
  held.install(*v.pick_index);
  const Ray down{{0.5f, 0.5f, 5.0f}, {0, 0, -1}, true};

  set_scene_mesh_fitted(v, test::shared_cube());
  const auto first = v.mesh;
  ASSERT_TRUE(held.wait_begun(1));
  EXPECT_EQ(viewport_ray_hit(v, down).face, 5u);
  EXPECT_EQ(ready_pick_index(v.pick_index, v.mesh), nullptr);

  auto lower = std::make_shared<DisplayMesh>(test::unit_cube());
  for (auto& p : lower->positions) p[2] -= 3.0f;
  set_scene_mesh(v, lower);
  MeshHit hit = viewport_ray_hit(v, down);
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.point[2], -2.0f, 1e-5f);

  held.release.set_value();
  ASSERT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
  EXPECT_EQ(*held.begun, 2);  // the first mesh's, then the newest's; none for each pick
  const auto index = ready_pick_index(v.pick_index, v.mesh);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(ready_pick_index(v.pick_index, first), nullptr);
  hit = index->hit(down, std::nullopt, {});
  ASSERT_TRUE(hit.found);
  EXPECT_NEAR(hit.point[2], -2.0f, 1e-5f);
  EXPECT_EQ(viewport_ray_hit(v, down).point, hit.point);
}

// New colours on the same triangles keep the index; a mesh asked for again is not built twice; without a
// thread to be had the index is built at once.
TEST(PickIndex, TheWorkerIsAskedOncePerMeshAndRecolouringKeepsTheIndex) {
  Viewport v = new_viewport();
  HeldBuild held;
  held.install(*v.pick_index);
  set_scene_mesh_fitted(v, test::shared_cube());
  for (int i = 0; i < 3; ++i) index_for_picking(v.pick_index, v.mesh);
  held.release.set_value();
  ASSERT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
  EXPECT_EQ(*held.begun, 1);
  const auto built = ready_pick_index(v.pick_index, v.mesh);
  ASSERT_NE(built, nullptr);

  set_scene_mesh_recoloured(v, std::make_shared<const DisplayMesh>(*v.mesh));
  EXPECT_EQ(ready_pick_index(v.pick_index, v.mesh), built);
  ASSERT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
  EXPECT_EQ(*held.begun, 1);

  jobs::testing::fail_next_thread_starts(1);
  set_scene_mesh(v, std::make_shared<const DisplayMesh>(test::unit_cube()));
  const auto here = ready_pick_index(v.pick_index, v.mesh);
  ASSERT_NE(here, nullptr);
  EXPECT_NE(here, built);
  EXPECT_EQ(*held.begun, 1);  // built in place, by the plain constructor
}

}  // namespace
}  // namespace vx::render
