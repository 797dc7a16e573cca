#pragma once
// View-dependent refinement in the background: each model view owns a client on the UI thread, which
// starts one worker thread on first use and talks to it over two channels. The worker keeps one
// refinement state per source, re-meshes in bounded steps the faces that look large on screen, and
// sends each source's refined mesh back. Replies of an older generation than the client's are dropped.
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "jobs/channel.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/refine.hpp"

namespace vx::app {

// What a rebuild hands on: nothing, an update of the previous refiner, or a fresh one.
using RefinerSeed = std::optional<tessellate::RefineSeed>;

// The evaluated body a source shows, kept alive and compared by identity only.
using BodyHandle = std::shared_ptr<const void>;

struct RefineSource {
  RefinerSeed seed;
  BodyHandle body;
  tessellate::SharedDisplayMesh mesh;  // the coarse mesh the source shows now
  std::uint64_t key = 0;
};

struct ViewEntry {
  std::uint64_t key = 0;
  std::vector<tessellate::RefineView> instances;  // one per place the source is drawn
};

namespace refine_request {
struct Sources {
  std::uint64_t generation = 0;
  std::vector<RefineSource> sources;
};
// The source shows a variant of its mesh with the same faces and triangles.
struct ReplaceMesh {
  std::uint64_t generation = 0;
  std::uint64_t key = 0;
  tessellate::SharedDisplayMesh mesh;
};
struct View {
  std::uint64_t generation = 0;
  std::vector<ViewEntry> views;
};
struct Clear {};
}  // namespace refine_request

using RefineRequest =
    std::variant<refine_request::Sources, refine_request::ReplaceMesh, refine_request::View, refine_request::Clear>;

struct RefineReply {
  std::vector<std::pair<std::uint64_t, tessellate::SharedDisplayMesh>> meshes;
  std::uint64_t generation = 0;
  bool answers_view = false;  // exactly one reply per View request carries it
  bool more = false;          // the worker goes on refining for the same view
};

// The worker's body: runs until every sender of `requests` is gone.
void refine_worker(jobs::Receiver<RefineRequest> requests, jobs::Sender<RefineReply> replies,
                   const tessellate::RefineBudgets& budgets = {});

class RefinementClient {
 public:
  explicit RefinementClient(tessellate::RefineBudgets budgets = {}) : budgets_(budgets) {}

  // A new generation of sources; starts the worker the first time. An error when its thread cannot
  // start: the view then shows its coarse meshes, and the next call tries again.
  std::expected<void, i18n::TextPair> set_sources(std::vector<RefineSource> sources);
  void replace_mesh(std::uint64_t key, tessellate::SharedDisplayMesh mesh);
  void update_view(std::vector<ViewEntry> views);
  void clear();
  // Lets the worker go: its channels close, so its thread ends after the step it is in. The next
  // `set_sources` starts a new one.
  void stop();

  // Takes every reply already there; true when a refined mesh changed.
  bool poll();
  // Waits until every View sent has been answered; false when `timeout` passed first.
  bool wait_for_views(std::chrono::milliseconds timeout);
  // Waits until the worker has nothing left to refine; false when `timeout` passed first.
  bool wait_until_idle(std::chrono::milliseconds timeout);
  // A new generation without new sources: replies still on their way are ignored, refined meshes are
  // forgotten, and views refine nothing until the next `set_sources`.
  void drop_results();

  // The latest refined mesh of a source in the current generation; null when there is none.
  tessellate::SharedDisplayMesh refined_mesh(std::uint64_t key) const;
  std::uint64_t generation() const { return generation_; }
  std::size_t unanswered_views() const { return unanswered_views_; }
  // Replies are still due: a view not answered yet, or a refinement that goes on for the last one.
  bool refining() const { return worker_.has_value() && (unanswered_views_ > 0 || worker_busy_); }
  bool running() const { return worker_.has_value(); }

 private:
  struct Worker {
    jobs::Sender<RefineRequest> requests;
    jobs::Receiver<RefineReply> replies;
  };
  bool take(RefineReply reply);
  void send(RefineRequest request);
  // The worker failed or was let go: nothing is awaited from it any more.
  void lose_worker();
  // Takes replies until every View is answered and, with `until_idle`, the worker has nothing left.
  bool wait(std::chrono::milliseconds timeout, bool until_idle);

  tessellate::RefineBudgets budgets_;
  std::optional<Worker> worker_;
  std::uint64_t generation_ = 0;
  std::size_t unanswered_views_ = 0;
  bool worker_busy_ = false;  // the last reply said more was coming
  std::map<std::uint64_t, tessellate::SharedDisplayMesh> refined_;
};

}  // namespace vx::app
