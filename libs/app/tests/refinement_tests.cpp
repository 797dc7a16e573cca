#include "app/rebuild/refinement.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "jobs/thread.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
using tessellate::FaceRefiner;
using tessellate::RefinerPtr;
using tessellate::SharedDisplayMesh;

struct Counts {
  std::atomic<int> alive{0};
  std::atomic<int> mesh_calls{0};
  std::atomic<bool> hold{false};  // meshing waits while set, so that requests queue behind a step
};

// A kernel refiner that counts its live instances and its meshing calls.
class CountingRefiner final : public FaceRefiner {
 public:
  CountingRefiner(RefinerPtr inner, std::shared_ptr<Counts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {
    ++counts_->alive;
  }
  ~CountingRefiner() override { --counts_->alive; }
  std::uint64_t face_count() const override { return inner_->face_count(); }
  std::expected<kernel::adapter::RefinedArrays, tessellate::BindingError> mesh_faces(std::span<const std::int32_t> faces,
                                                                                 double deflection,
                                                                                 double angle) override {
    ++counts_->mesh_calls;
    while (counts_->hold.load()) std::this_thread::yield();
    return inner_->mesh_faces(faces, deflection, angle);
  }
  std::expected<RefinerPtr, tessellate::BindingError> combine(std::uint64_t kept,
                                                              const FaceRefiner* added) const override {
    const auto* counted = dynamic_cast<const CountingRefiner*>(added);
    auto joined = inner_->combine(kept, counted != nullptr ? counted->inner_.get() : added);
    if (!joined) return std::unexpected(joined.error());
    return std::make_unique<CountingRefiner>(std::move(*joined), counts_);
  }

 private:
  RefinerPtr inner_;
  std::shared_ptr<Counts> counts_;
};

// A cylinder: its curved face gains triangles when refined.
struct CylinderSource {
  kernel::bridge::ShapeHandle shape = kernel::bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, 50, 100);
  SharedDisplayMesh mesh;
  double deflection = 0;
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();

  CylinderSource() {
    deflection = tessellate::display_deflection(tessellate::shape_bounds(shape));
    mesh = std::make_shared<const tessellate::DisplayMesh>(*tessellate::mesh_shape(shape, deflection));
  }
  RefinerSeed fresh() const {
    return tessellate::FreshSeed{std::make_unique<CountingRefiner>(*tessellate::kernel_refiner(shape), counts),
                                 deflection};
  }
};

// Close up and orthographic: every face of the cylinder is large on screen.
tessellate::RefineView close_view() {
  tessellate::RefineView view;
  view.view_projection = {{{0.005f, 0, 0, 0}, {0, 0.005f, 0, 0}, {0, 0, 0.001f, 0}, {0, 0, 0.5f, 1}}};
  view.projection = 1;
  view.ortho_pixel = 0.01f;
  view.height = 1000;
  return view;
}

// Sources hold refiners, which cannot be copied out of an initializer list.
template <class... S>
std::vector<RefineSource> list(S&&... sources) {
  std::vector<RefineSource> out;
  (out.push_back(std::forward<S>(sources)), ...);
  return out;
}

refine_request::View view_of(std::uint64_t generation, std::uint64_t key = 0) {
  return {generation, {ViewEntry{key, {close_view()}}}};
}

// The worker on a thread of its own, fed with requests queued before it starts so that they form
// one batch.
struct Harness {
  jobs::Channel<RefineRequest> requests = jobs::make_channel<RefineRequest>();
  jobs::Channel<RefineReply> replies = jobs::make_channel<RefineReply>();
  std::thread thread;
  tessellate::RefineBudgets budgets;

  void send(RefineRequest r) { ASSERT_TRUE(requests.sender.send(std::move(r))); }
  void start() {
    thread = std::thread([r = std::move(requests.receiver), s = std::move(replies.sender), b = budgets]() mutable {
      kernel::bridge::init_kernel_thread();
      refine_worker(std::move(r), std::move(s), b);
    });
  }
  RefineReply next() {
    auto reply = replies.receiver.recv_for(30s);
    EXPECT_TRUE(reply.has_value());
    return reply ? std::move(*reply) : RefineReply{};
  }
  bool quiet() { return replies.receiver.recv_for(100ms).error() == jobs::RecvError::Empty; }
  void stop() {
    { auto gone = std::move(requests.sender); }
    thread.join();
  }
};

TEST(RefineWorker, ViewsOfOneBatchAnswerTheOlderEmptyAndRefineTheNewest) {
  CylinderSource src;
  Harness h;
  h.send(refine_request::Sources{1, list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0})});
  h.send(view_of(1));
  h.send(view_of(1));
  h.start();
  RefineReply first = h.next();
  EXPECT_TRUE(first.meshes.empty());
  EXPECT_TRUE(first.answers_view);
  EXPECT_EQ(first.generation, 1u);
  RefineReply second = h.next();
  EXPECT_TRUE(second.answers_view);
  ASSERT_EQ(second.meshes.size(), 1u);
  EXPECT_EQ(second.meshes[0].first, 0u);
  EXPECT_GT(second.meshes[0].second->triangles.size(), src.mesh->triangles.size());
  EXPECT_TRUE(h.quiet());
  h.stop();
  EXPECT_EQ(src.counts->alive.load(), 0);  // the table went with the worker
}

TEST(RefineWorker, BoundedStepsReplyOncePerStepAndStaleViewsAreAnsweredEmpty) {
  CylinderSource src;
  Harness h;
  h.budgets.step_triangles = 200;
  h.budgets.chunk = 1;
  h.send(refine_request::Sources{4, list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0})});
  h.send(view_of(5));  // the client already moved on: nothing is refined
  h.start();
  RefineReply stale = h.next();
  EXPECT_TRUE(stale.meshes.empty());
  EXPECT_TRUE(stale.answers_view);
  EXPECT_EQ(stale.generation, 5u);
  EXPECT_EQ(src.counts->mesh_calls.load(), 0);

  h.send(view_of(4));
  RefineReply step = h.next();
  EXPECT_TRUE(step.answers_view);
  EXPECT_EQ(step.generation, 4u);
  // Each reply says whether another step follows: counting by silence would end early on a busy machine.
  int steps = 1;
  while (step.more && steps < 10'000) {
    step = h.next();
    EXPECT_FALSE(step.answers_view);
    EXPECT_EQ(step.generation, 4u);
    ++steps;
  }
  EXPECT_GT(steps, 1);
  EXPECT_FALSE(step.more);
  EXPECT_TRUE(h.quiet());
  h.stop();
}

TEST(RefineWorker, SourcesKeepOrDropStatesByBodyAndSeed) {
  CylinderSource src;
  auto body = std::make_shared<int>(1);
  Harness h;
  h.send(refine_request::Sources{
      1, list(RefineSource{src.fresh(), body, src.mesh, 0}, RefineSource{src.fresh(), body, src.mesh, 7})});
  h.send(view_of(1));
  h.start();
  ASSERT_EQ(h.next().meshes.size(), 1u);
  EXPECT_EQ(src.counts->alive.load(), 2);

  // The same body without a seed keeps its refinement and shows it at once on the new base mesh;
  // key 7 disappears and its refiner is destroyed.
  h.send(refine_request::Sources{2, list(RefineSource{std::nullopt, body, src.mesh, 0})});
  RefineReply kept = h.next();
  EXPECT_FALSE(kept.answers_view);
  EXPECT_EQ(kept.generation, 2u);
  ASSERT_EQ(kept.meshes.size(), 1u);
  EXPECT_GT(kept.meshes[0].second->triangles.size(), src.mesh->triangles.size());
  EXPECT_TRUE(h.quiet());
  EXPECT_EQ(src.counts->alive.load(), 1);

  // Another body without a seed loses the state: nothing comes back, the next view refines nothing.
  h.send(refine_request::Sources{3, list(RefineSource{std::nullopt, std::make_shared<int>(2), src.mesh, 0})});
  h.send(view_of(3));
  RefineReply empty = h.next();
  EXPECT_TRUE(empty.meshes.empty());
  EXPECT_TRUE(empty.answers_view);
  EXPECT_EQ(src.counts->alive.load(), 0);

  // Clear with no pending job sends nothing.
  h.send(refine_request::Clear{});
  EXPECT_TRUE(h.quiet());
  h.stop();
}

// A view that is still waiting for its answer when new sources come: their immediate mesh goes out
// first, then the view's empty answer.
TEST(RefineWorker, SourcesWhileAViewIsPendingSendTheirMeshesFirst) {
  CylinderSource src;
  auto body = std::make_shared<int>(1);
  Harness h;
  h.send(refine_request::Sources{1, list(RefineSource{src.fresh(), body, src.mesh, 0})});
  h.send(view_of(1));
  src.counts->hold = true;
  h.start();
  // While the first view's step meshes, a second view and the new sources queue up: the worker takes
  // them as one batch, the second view pending and not answered when the sources arrive.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (src.counts->mesh_calls.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_GT(src.counts->mesh_calls.load(), 0);
  h.send(view_of(1));
  h.send(refine_request::Sources{2, list(RefineSource{std::nullopt, body, src.mesh, 0})});
  src.counts->hold = false;
  RefineReply first = h.next();
  EXPECT_TRUE(first.answers_view);
  EXPECT_EQ(first.generation, 1u);
  ASSERT_EQ(first.meshes.size(), 1u);
  ASSERT_FALSE(first.more);
  RefineReply immediate = h.next();
  EXPECT_EQ(immediate.generation, 2u);
  EXPECT_FALSE(immediate.answers_view);
  EXPECT_EQ(immediate.meshes.size(), 1u);
  RefineReply cancelled = h.next();
  EXPECT_EQ(cancelled.generation, 1u);
  EXPECT_TRUE(cancelled.answers_view);
  EXPECT_TRUE(cancelled.meshes.empty());
  EXPECT_TRUE(h.quiet());
  h.stop();
}

// New colours on the same faces: the refined faces come back at once on the new base mesh, without a
// view request.
TEST(RefineWorker, AReplacedMeshIsAnsweredRefinedAtOnce) {
  CylinderSource src;
  Harness h;
  h.send(refine_request::Sources{1, list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0})});
  h.send(view_of(1));
  h.start();
  RefineReply refined = h.next();
  ASSERT_EQ(refined.meshes.size(), 1u);
  ASSERT_FALSE(refined.more);
  tessellate::DisplayMesh recoloured = *src.mesh;
  recoloured.colors.assign(recoloured.positions.size(), {0.25f, 0.5f, 0.75f, 1.0f});
  h.send(refine_request::ReplaceMesh{2, 0, std::make_shared<const tessellate::DisplayMesh>(std::move(recoloured))});
  RefineReply answer = h.next();
  EXPECT_EQ(answer.generation, 2u);
  EXPECT_FALSE(answer.answers_view);
  ASSERT_EQ(answer.meshes.size(), 1u);
  const tessellate::DisplayMesh& mesh = *answer.meshes[0].second;
  EXPECT_EQ(mesh.triangles.size(), refined.meshes[0].second->triangles.size());
  ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
  EXPECT_EQ(mesh.colors.front(), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
  // A key without a state answers nothing.
  h.send(refine_request::ReplaceMesh{3, 9, src.mesh});
  EXPECT_TRUE(h.quiet());
  h.stop();
}

TEST(RefinementClient, StartsOnFirstSourcesAndKeepsOnlyCurrentMeshes) {
  CylinderSource src;
  RefinementClient client;
  client.update_view({ViewEntry{0, {close_view()}}});  // no worker yet: skipped
  EXPECT_EQ(client.unanswered_views(), 0u);
  EXPECT_FALSE(client.running());

  ASSERT_TRUE(client.set_sources(list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0})));
  EXPECT_TRUE(client.running());
  EXPECT_EQ(client.generation(), 1u);
  client.update_view({ViewEntry{0, {close_view()}}});
  ASSERT_TRUE(client.wait_for_views(30s));
  client.poll();
  ASSERT_NE(client.refined_mesh(0), nullptr);

  // A replaced mesh makes every reply for the old generation stale; the refinement comes back on the
  // new mesh under the new generation.
  const SharedDisplayMesh before = client.refined_mesh(0);
  client.update_view({ViewEntry{0, {close_view()}}});
  client.replace_mesh(0, src.mesh);
  EXPECT_EQ(client.generation(), 2u);
  EXPECT_EQ(client.refined_mesh(0), nullptr);
  ASSERT_TRUE(client.wait_for_views(30s));
  EXPECT_EQ(client.unanswered_views(), 0u);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!client.refined_mesh(0) && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    std::this_thread::yield();
  }
  ASSERT_NE(client.refined_mesh(0), nullptr);
  EXPECT_NE(client.refined_mesh(0), before);
  EXPECT_GT(client.refined_mesh(0)->triangles.size(), src.mesh->triangles.size());
}

TEST(RefinementClient, AWorkerThatCannotStartLeavesTheCoarseMeshes) {
  CylinderSource src;
  RefinementClient client;
  jobs::testing::fail_next_thread_starts(1);
  auto started = client.set_sources(list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0}));
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().en, "failed to spawn thread");
  EXPECT_FALSE(client.running());
  EXPECT_EQ(src.counts->alive.load(), 0);  // the seed went back with the closure and was dropped
  ASSERT_TRUE(client.set_sources(list(RefineSource{src.fresh(), std::make_shared<int>(0), src.mesh, 0})));
  EXPECT_TRUE(client.running());
}

}  // namespace
}  // namespace vx::app
