/*
 * Refines display meshes on a worker thread and collects the results in a client. Requests travel
 * over one channel and replies over another, each tagged with a generation; the client stores
 * meshes only from replies that carry its current number. The worker holds at most one view job
 * and reads all waiting requests before each step, so new input waits for one step at most.
 * Superseded jobs are still answered, because the client counts the views it has sent and waits
 * for that count to reach zero.
 */
#include "app/rebuild/refinement.hpp"

#include <unordered_map>

#include "jobs/thread.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::app {
namespace {

using tessellate::RefineState;
using tessellate::SharedDisplayMesh;

// Without a state the source is skipped by view steps. The body is kept so that a later source
// without a seed can be recognised as showing the same one.
struct Entry {
  std::optional<RefineState> state;
  BodyHandle body;
};

// answers_view is true for a job made from a View request and false for its continuation, so a
// view refined in several steps lowers the client's count once.
struct ViewJob {
  std::vector<ViewEntry> views;
  std::uint64_t generation = 0;
  bool answers_view = false;
};

class Worker {
 public:
  Worker(jobs::Sender<RefineReply> replies, const tessellate::RefineBudgets& budgets)
      : replies_(std::move(replies)), budgets_(budgets) {}

  bool has_job() const { return job_.has_value(); }

  void handle(RefineRequest request) {
    std::visit([this](auto& r) { on(std::move(r)); }, request);
  }

  // One bounded step of the pending view job; exactly one reply.
  void step() {
    // The job is taken out first, so job_ stays empty unless this step finds more to do; the
    // worker loop reads that as leave to block.
    ViewJob job = std::move(*job_);
    job_.reset();
    RefineReply reply{{}, job.generation, job.answers_view};
    // The client can raise its number without the worker hearing of it. After sources of
    // generation 3 and a clear(), a view arrives as 4 while generation_ is still 3: it gets an
    // empty reply and nothing is refined.
    if (job.generation != generation_) {
      answer(std::move(reply));
      return;
    }
    bool more = false;
    for (const ViewEntry& view : job.views) {
      auto found = table_.find(view.key);
      if (found == table_.end() || !found->second.state) continue;
      if (auto refined = tessellate::refine_step(*found->second.state, view.instances, budgets_)) {
        reply.meshes.emplace_back(view.key, std::move(refined->mesh));
        more = more || refined->more;
      }
    }
    if (more) job_ = ViewJob{std::move(job.views), generation_, false};
    reply.more = more;
    answer(std::move(reply));
  }

 private:
  void cancel_job() {
    if (!job_) return;
    ViewJob job = std::move(*job_);
    job_.reset();
    // Always a reply: the client learns that this job is over.
    answer(RefineReply{{}, job.generation, job.answers_view, false});
  }

  // Rebuilds the table from the request, so keys it doesn't list lose their refinement. A fresh
  // seed starts a new state, another seed updates the previous state if there is one, and no seed
  // keeps the state only for the same body. In the remaining cases the entry has no state.
  void on(refine_request::Sources r) {
    std::unordered_map<std::uint64_t, Entry> old = std::move(table_);
    table_.clear();
    std::vector<std::pair<std::uint64_t, SharedDisplayMesh>> immediate;
    for (RefineSource& source : r.sources) {
      std::optional<Entry> previous;
      if (auto found = old.find(source.key); found != old.end()) {
        previous = std::move(found->second);
        // A key listed twice finds its old entry only the first time; the later source then
        // overwrites the earlier one in the table.
        old.erase(found);
      }
      Entry entry{std::nullopt, std::move(source.body)};
      if (!source.seed) {
        // Same body: its refinement carries over onto the new base mesh; another body loses it.
        if (previous && previous->state && previous->body == entry.body) {
          entry.state = std::move(previous->state);
          if (auto mesh = tessellate::set_refine_mesh(*entry.state, std::move(source.mesh))) {
            immediate.emplace_back(source.key, std::move(*mesh));
          }
        }
      } else if (auto* fresh = std::get_if<tessellate::FreshSeed>(&*source.seed)) {
        entry.state = tessellate::new_refine_state(std::move(fresh->refiner), fresh->deflection, std::move(source.mesh));
      } else if (previous && previous->state) {
        auto rebuilt = tessellate::rebuild_refine_state(std::move(*previous->state), std::move(*source.seed),
                                                        std::move(source.mesh));
        if (rebuilt) {
          entry.state = std::move(rebuilt->state);
          if (rebuilt->mesh) immediate.emplace_back(source.key, std::move(*rebuilt->mesh));
        }
      }
      previous.reset();
      table_.insert_or_assign(source.key, std::move(entry));
    }
    old.clear();
    // The meshes first: the client shows them before it hears that its view is over.
    if (!immediate.empty()) answer(RefineReply{std::move(immediate), r.generation, false});
    cancel_job();
    generation_ = r.generation;
  }

  // The same faces on a new base mesh (new colours): the refined faces are shown on it at once, since
  // the client dropped the refined mesh of the old one and the view may not move again.
  void on(refine_request::ReplaceMesh r) {
    // A key without a state gets no mesh back, but the generation is still adopted, or views sent
    // after the replacement would be turned away as outdated.
    auto found = table_.find(r.key);
    if (found != table_.end() && found->second.state) {
      if (auto mesh = tessellate::set_refine_mesh(*found->second.state, std::move(r.mesh)))
        answer(RefineReply{{{r.key, std::move(*mesh)}}, r.generation, false});
    }
    cancel_job();
    generation_ = r.generation;
  }

  // Only the newest view is worth refining: the pending one is answered empty and replaced.
  void on(refine_request::View r) {
    cancel_job();
    job_ = ViewJob{std::move(r.views), r.generation, true};
  }

  void on(refine_request::Clear) {
    table_.clear();
    cancel_job();
  }

  // The window sleeps between inputs: each answer wakes it, so that a refined scene is shown at once.
  void answer(RefineReply reply) {
    if (replies_.send(std::move(reply))) jobs::request_repaint();
  }

  jobs::Sender<RefineReply> replies_;
  tessellate::RefineBudgets budgets_;
  std::unordered_map<std::uint64_t, Entry> table_;
  std::optional<ViewJob> job_;
  std::uint64_t generation_ = 0;
};

}  // namespace

// Blocks only when no job is pending; otherwise it takes what is already queued and goes on. Three
// views queued together give two empty replies from cancelled jobs, then one step for the third.
void refine_worker(jobs::Receiver<RefineRequest> requests, jobs::Sender<RefineReply> replies,
                   const tessellate::RefineBudgets& budgets) {
  Worker worker(std::move(replies), budgets);
  for (;;) {
    std::vector<RefineRequest> batch;
    if (!worker.has_job()) {
      auto first = requests.recv();
      if (!first) return;
      batch.push_back(std::move(*first));
    }
    for (;;) {
      auto next = requests.try_recv();
      if (next) {
        batch.push_back(std::move(*next));
      } else if (next.error() == jobs::RecvError::Disconnected) {
        // Ends the thread at once: requests gathered in this batch are dropped unhandled, since
        // the client has let go of its end.
        return;
      } else {
        break;
      }
    }
    for (RefineRequest& request : batch) worker.handle(std::move(request));
    batch.clear();
    if (worker.has_job()) worker.step();
  }
}

// The generation rises and the refined meshes go before the thread is started, so a failed start
// also leaves no mesh of the old sources behind.
std::expected<void, i18n::TextPair> RefinementClient::set_sources(std::vector<RefineSource> sources) {
  ++generation_;
  refined_.clear();
  if (!worker_) {
    auto requests = jobs::make_channel<RefineRequest>();
    auto replies = jobs::make_channel<RefineReply>();
    auto started = jobs::spawn_thread(
        "", [receiver = std::move(requests.receiver), sender = std::move(replies.sender), budgets = budgets_]() mutable {
          // Runs on the new thread itself, before it handles its first request.
          kernel::bridge::init_kernel_thread();
          refine_worker(std::move(receiver), std::move(sender), budgets);
        });
    if (!started) return std::unexpected(std::move(started.error().text));
    worker_.emplace(Worker{std::move(requests.sender), std::move(replies.receiver)});
  }
  send(refine_request::Sources{generation_, std::move(sources)});
  return {};
}

// Only this key's refined mesh is dropped; those of the other sources stay available under the new
// generation.
void RefinementClient::replace_mesh(std::uint64_t key, tessellate::SharedDisplayMesh mesh) {
  if (!worker_) return;
  ++generation_;
  refined_.erase(key);
  send(refine_request::ReplaceMesh{generation_, key, std::move(mesh)});
}

void RefinementClient::update_view(std::vector<ViewEntry> views) {
  if (!worker_) return;
  // Counted before sending, because a failed send calls lose_worker(), which sets the count back
  // to zero.
  ++unanswered_views_;
  send(refine_request::View{generation_, std::move(views)});
}

void RefinementClient::clear() {
  drop_results();
  if (worker_) send(refine_request::Clear{});
}

void RefinementClient::stop() {
  drop_results();
  lose_worker();
}

void RefinementClient::lose_worker() {
  worker_.reset();
  unanswered_views_ = 0;
  worker_busy_ = false;
}

void RefinementClient::drop_results() {
  ++generation_;
  refined_.clear();
}

void RefinementClient::send(RefineRequest request) {
  // Needs a worker: the callers check worker_ or have just created it.
  if (worker_->requests.send(std::move(request))) return;
  // The worker is gone (it failed); the view goes on with its coarse meshes.
  lose_worker();
}

bool RefinementClient::take(RefineReply reply) {
  // Counted before the generation check, since outdated replies answer their views too and a wait
  // would otherwise run to its timeout. The test against zero keeps the unsigned count from
  // wrapping.
  if (reply.answers_view && unanswered_views_ > 0) --unanswered_views_;
  worker_busy_ = reply.more;
  if (reply.generation != generation_) return false;
  for (auto& [key, mesh] : reply.meshes) refined_.insert_or_assign(key, std::move(mesh));
  return !reply.meshes.empty();
}

bool RefinementClient::poll() {
  if (!worker_) return false;
  bool changed = false;
  for (;;) {
    auto reply = worker_->replies.try_recv();
    if (!reply) {
      if (reply.error() == jobs::RecvError::Disconnected) lose_worker();
      return changed;
    }
    // take() stands first so that it runs for each reply; after the ||, it would be skipped once
    // changed is true.
    changed = take(std::move(*reply)) || changed;
  }
}

bool RefinementClient::wait_for_views(std::chrono::milliseconds timeout) { return wait(timeout, false); }

bool RefinementClient::wait_until_idle(std::chrono::milliseconds timeout) { return wait(timeout, true); }

// One deadline covers all replies: with a timeout of 100 ms, a reply after 30 ms leaves 70 ms for
// the next. Losing the worker ends the wait with true, as nothing is due any more.
bool RefinementClient::wait(std::chrono::milliseconds timeout, bool until_idle) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (worker_ && (unanswered_views_ > 0 || (until_idle && worker_busy_))) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto reply = worker_->replies.recv_for(deadline - now);
    if (reply) take(std::move(*reply));
    else if (reply.error() == jobs::RecvError::Disconnected) lose_worker();
  }
  return true;
}

tessellate::SharedDisplayMesh RefinementClient::refined_mesh(std::uint64_t key) const {
  auto found = refined_.find(key);
  return found == refined_.end() ? nullptr : found->second;
}

}  // namespace vx::app
