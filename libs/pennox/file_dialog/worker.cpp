#include "pennox/file_dialog/worker.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

#include "jobs/thread.hpp"
#include "pennox/file_dialog/platform/local_fs.hpp"
#include "pennox/file_dialog/platform/mounts.hpp"
#include "pennox/file_dialog/platform/remote_client.hpp"
#include "pennox/file_dialog/platform/trash.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::file_dialog {

namespace {

// Sends, then asks the window for a frame whether the send worked or not (a closed dialog drops it).
void answer(const jobs::Sender<DialogMessage>& tx, DialogMessage m) {
  (void)tx.send(std::move(m));
  jobs::request_repaint();
}

template <class F>
void run_job(F body) {
  auto started = jobs::spawn_thread("", std::move(body));
  // Without a thread the job runs here: the dialog must still get its answer.
  if (!started) started.error().closure();
}

}  // namespace

namespace request {
struct List {
  std::uint64_t serial = 0;
  Place place;
  SortKey key = SortKey::Name;
  bool descending = false;
};
struct CreateFolder {
  PendingSelect select_after;
  std::string path;
};
struct Rename {
  PendingSelect select_after;
  std::string from, to;
};
struct Delete {
  std::vector<std::pair<std::string, bool>> items;  // path, is a folder
};
}  // namespace request

struct DialogWorker::Request {
  std::variant<request::List, request::CreateFolder, request::Rename, request::Delete> what;
};

struct DialogWorker::Connection {
  explicit Connection(jobs::Sender<Request> to) : requests(std::move(to)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  jobs::Sender<Request> requests;
  bool open = false;
  // Counted among the live threads from the dialog's drop of the connection until its thread has closed
  // the session: a program or test that ends then waits for the close instead of tearing the network
  // library down under it.
  std::shared_ptr<std::optional<jobs::LiveWork>> closing = std::make_shared<std::optional<jobs::LiveWork>>();
  ~Connection() { closing->emplace(); }
};

namespace {

std::expected<void, std::string> as_done(std::expected<void, RemoteError> r) {
  if (r) return {};
  return std::unexpected(std::move(r.error().text));
}

// The connection's thread: the first listing proves the server, the user and the key; then the requests
// are served in order on the same session until the dialog drops the connection.
void serve_connection(std::uint64_t favourite, RemoteEndpoint endpoint, std::string start_path,
                      jobs::Sender<DialogMessage> tx, jobs::Receiver<DialogWorker::Request> rx) {
  auto ask = [&](const HostKeyState& state) {
    auto reply = jobs::make_channel<bool>();
    answer(tx, message::HostKeyQuestion{favourite, state.key_kind, state.fingerprint, state.old_fingerprint,
                                        std::move(reply.sender)});
    auto answered = reply.receiver.recv();
    return answered && *answered;
  };
  RemoteSession session(std::move(endpoint), ask);
  if (auto first = session.list(start_path); !first) {
    const bool login = first.error().fault == RemoteFault::Login;
    answer(tx, message::ConnectionEnded{favourite, std::unexpected(std::move(first.error().text)), login});
    return;
  }
  answer(tx, message::ConnectionEnded{favourite, {}, false});
  while (auto next = rx.recv()) {
    std::visit(
        [&](auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, request::List>) {
            auto listed = session.list(as_remote(r.place)->path);
            std::expected<RankedListing, std::string> result = std::unexpected(std::string());
            if (listed) {
              RankedListing ranked = rank_listing(std::move(*listed));
              sort_ranked(ranked, r.key, r.descending);
              result = std::move(ranked);
            } else {
              result = std::unexpected(std::move(listed.error().text));
            }
            answer(tx, message::Listing{r.serial, r.place, std::move(result), r.key, r.descending, false});
          } else if constexpr (std::is_same_v<R, request::CreateFolder>) {
            answer(tx, message::OperationDone{std::move(r.select_after), as_done(session.make_folder(r.path))});
          } else if constexpr (std::is_same_v<R, request::Rename>) {
            answer(tx, message::OperationDone{std::move(r.select_after), as_done(session.rename(r.from, r.to))});
          } else {
            std::expected<void, std::string> result;
            for (const auto& [path, is_dir] : r.items)
              if (result = as_done(session.remove(path, is_dir)); !result) break;
            answer(tx, message::OperationDone{pending::Nothing{}, std::move(result)});
          }
        },
        next->what);
  }
}

// The request's path goes back in the answer: freed where it was made, on the dialog's thread.
message::Thumbnail read_thumbnail(std::string path, int side) {
  auto picture = read_tile_picture(path, side);
  std::shared_ptr<const Picture> shared;
  if (picture) shared = std::make_shared<const Picture>(std::move(*picture));
  return message::Thumbnail{std::move(path), std::move(shared)};
}

struct PictureRequest {
  jobs::LiveWork live;
  std::string path;
  int side = 0;
};

// The picture threads' queue. A thread start costs more than reading a small picture, so the threads
// stay and wait here. Waking a sleeping thread costs the asking frame a system call, the dearest part of
// its asking: after its last picture one thread watches the queue for a while, looking four times a
// millisecond, and a frame that finds it watching only queues. Otherwise a request wakes a sleeping
// thread when no wake is on its way already, and a thread that takes a request and leaves more behind
// wakes the next, so that a frame wakes one thread at most however many pictures it asks for.
struct PictureQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<PictureRequest> requests;
  // Pictures the dialog did not keep, freed by the next thread that takes a request.
  std::vector<std::shared_ptr<const Picture>> unwanted;
  std::size_t sleeping = 0;
  bool watching = false;
  bool waking = false;
  bool closed = false;
};

// How long a thread watches the queue after its last picture (the pictures of a scroll come a frame
// apart), and how often it looks.
constexpr auto kPictureWatch = std::chrono::milliseconds(50);
constexpr auto kPictureLook = std::chrono::microseconds(250);

// A picture thread: reads the pictures asked for, oldest first, until the dialog closes the queue.
void serve_pictures(PictureQueue& q, const jobs::Sender<DialogMessage>& tx) {
  auto last = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<const Picture>> unwanted;  // swapped with the queue's: no allocation
  for (;;) {
    std::unique_lock lock(q.mutex);
    while (q.requests.empty() && !q.closed) {
      if (!q.watching && std::chrono::steady_clock::now() - last < kPictureWatch) {
        q.watching = true;
        q.wake.wait_for(lock, kPictureLook);
        q.watching = false;
        q.waking = false;  // a wake meant for a sleeping thread may have come here
        continue;
      }
      ++q.sleeping;
      q.wake.wait(lock);
      --q.sleeping;
      q.waking = false;
    }
    if (q.closed) return;
    PictureRequest next = std::move(q.requests.front());
    q.requests.pop_front();
    unwanted.swap(q.unwanted);
    const bool wake_next = !q.requests.empty() && q.sleeping > 0 && !q.waking;
    if (wake_next) q.waking = true;
    lock.unlock();
    if (wake_next) q.wake.notify_one();
    unwanted.clear();
    answer(tx, read_thumbnail(std::move(next.path), next.side));
    last = std::chrono::steady_clock::now();
  }
}

}  // namespace

class DialogWorker::PictureThreads {
 public:
  PictureThreads() : queue_(std::make_shared<PictureQueue>()) {}
  PictureThreads(const PictureThreads&) = delete;
  PictureThreads& operator=(const PictureThreads&) = delete;
  // The threads end when they next look at the queue; a picture being read is answered to nobody.
  ~PictureThreads() {
    std::deque<PictureRequest> dropped;
    std::vector<std::shared_ptr<const Picture>> unwanted;
    {
      std::lock_guard lock(queue_->mutex);
      queue_->closed = true;
      dropped.swap(queue_->requests);
      unwanted.swap(queue_->unwanted);
    }
    queue_->wake.notify_all();
  }

  void ask(const jobs::Sender<DialogMessage>& tx, const std::string& path, int side) {
    ++in_flight_;
    if (threads_ < std::min(in_flight_, kPictureThreads)) {
      auto started = jobs::spawn_service_thread("", [q = queue_, tx] { serve_pictures(*q, tx); });
      if (started) ++threads_;
    }
    // Without a thread the picture is read here: the dialog must still get its answer.
    if (threads_ == 0) return answer(tx, read_thumbnail(path, side));
    std::unique_lock lock(queue_->mutex);
    queue_->requests.push_back(PictureRequest{jobs::LiveWork{}, path, side});
    if (!unwanted_.empty()) {
      if (queue_->unwanted.empty()) {
        queue_->unwanted.swap(unwanted_);
      } else {
        std::move(unwanted_.begin(), unwanted_.end(), std::back_inserter(queue_->unwanted));
        unwanted_.clear();
      }
    }
    const bool wake = !queue_->watching && queue_->sleeping > 0 && !queue_->waking;
    if (wake) queue_->waking = true;
    lock.unlock();
    if (wake) queue_->wake.notify_one();
  }

  void answered() {
    if (in_flight_ > 0) --in_flight_;
  }

  // A picture read on a picture thread goes back there to be freed, with the next request: freed here,
  // its memory would go back to that thread's heap under its lock, from another core's caches.
  void release(std::shared_ptr<const Picture> picture) {
    if (picture && threads_ > 0) unwanted_.push_back(std::move(picture));
  }

 private:
  std::shared_ptr<PictureQueue> queue_;
  std::vector<std::shared_ptr<const Picture>> unwanted_;  // until the next request
  std::size_t in_flight_ = 0;  // asked for, their answers not yet taken
  std::size_t threads_ = 0;
};

std::string connection_lost_text() {
  return std::string(i18n::ui("La connexion a été perdue.", "The connection was lost."));
}

DialogWorker::DialogWorker() : channel_(jobs::make_channel<DialogMessage>()) {}
DialogWorker::DialogWorker(DialogWorker&&) noexcept = default;
DialogWorker& DialogWorker::operator=(DialogWorker&&) noexcept = default;
DialogWorker::~DialogWorker() = default;

void DialogWorker::start_drives() {
  run_job([tx = channel_.sender] { answer(tx, message::Drives{list_drives()}); });
}

void DialogWorker::lost_connection(std::uint64_t favourite) {
  connections_.erase(favourite);
  answer(channel_.sender, message::ConnectionEnded{favourite, std::unexpected(connection_lost_text()), false});
}

void DialogWorker::send_to_connection(std::uint64_t favourite, Request request) {
  auto it = connections_.find(favourite);
  if (it != connections_.end() && it->second->requests.send(std::move(request))) return;
  lost_connection(favourite);
}

void DialogWorker::connect(const RemoteFavorite& favourite, const std::string& start_path) {
  auto requests = jobs::make_channel<Request>();
  auto connection = std::make_shared<Connection>(std::move(requests.sender));
  connections_[favourite.id] = connection;
  // A connection lives as long as the dialog keeps it: a service thread, not a job to wait for.
  auto started = jobs::spawn_service_thread(
      "", [id = favourite.id, endpoint = endpoint_of(favourite), start_path, tx = channel_.sender,
           rx = std::move(requests.receiver), closing = connection->closing]() mutable {
        serve_connection(id, std::move(endpoint), start_path, tx, std::move(rx));
        closing.reset();
      });
  if (!started) {
    connections_.erase(favourite.id);
    answer(channel_.sender, message::ConnectionEnded{favourite.id, std::unexpected(std::string(started.error().text.ui())), false});
  }
}

void DialogWorker::start_listing(std::uint64_t serial, const Place& place, SortKey key, bool descending) {
  if (const auto* r = as_remote(place))
    return send_to_connection(r->fav, Request{request::List{serial, place, key, descending}});
  if (is_computer(place)) {
    run_job([tx = channel_.sender, serial, key, descending] {
      std::vector<ListEntry> entries;
      for (const auto& d : list_drives()) entries.push_back(drive_entry(d));
      RankedListing ranked = rank_listing(std::move(entries));
      sort_ranked(ranked, key, descending);
      answer(tx, message::Listing{serial, computer_place(), std::move(ranked), key, descending, false});
    });
    return;
  }
  const std::string folder = as_local(place)->value;
  run_job([tx = channel_.sender, serial, place, folder, key, descending] {
    auto last = std::chrono::steady_clock::now();
    auto slice = [&](const std::vector<ListEntry>& so_far) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < std::chrono::milliseconds(250)) return;
      last = now;
      RankedListing ranked = rank_listing(so_far);
      sort_ranked(ranked, key, descending);
      answer(tx, message::Listing{serial, place, std::move(ranked), key, descending, true});
    };
    auto listed = list_directory(folder, slice);
    std::expected<RankedListing, std::string> result = std::unexpected(std::string());
    if (listed) {
      RankedListing ranked = rank_listing(std::move(*listed));
      sort_ranked(ranked, key, descending);
      result = std::move(ranked);
    } else {
      result = std::unexpected(std::move(listed.error()));
    }
    answer(tx, message::Listing{serial, place, std::move(result), key, descending, false});
  });
}

void DialogWorker::start_create_folder(const Place& target, PendingSelect select_after) {
  if (const auto* r = as_remote(target))
    return send_to_connection(r->fav, Request{request::CreateFolder{std::move(select_after), r->path}});
  const auto* l = as_local(target);
  if (!l) return;
  run_job([tx = channel_.sender, path = l->value, select_after = std::move(select_after)]() mutable {
    answer(tx, message::OperationDone{std::move(select_after), create_folder(path)});
  });
}

void DialogWorker::start_rename(const Place& from, const Place& to, PendingSelect select_after) {
  if (as_remote(from) && as_remote(to))
    return send_to_connection(as_remote(from)->fav,
                              Request{request::Rename{std::move(select_after), as_remote(from)->path, as_remote(to)->path}});
  const auto* a = as_local(from);
  const auto* b = as_local(to);
  if (!a || !b) return;
  run_job([tx = channel_.sender, x = a->value, y = b->value, select_after = std::move(select_after)]() mutable {
    answer(tx, message::OperationDone{std::move(select_after), rename_item(x, y)});
  });
}

void DialogWorker::start_delete_job(const std::vector<DeleteItem>& items) {
  if (items.empty() || is_computer(items.front().place)) return;
  if (const auto* r = as_remote(items.front().place)) {
    request::Delete del;
    for (const auto& item : items)
      if (const auto* ri = as_remote(item.place)) del.items.emplace_back(ri->path, item.is_dir);
    return send_to_connection(r->fav, Request{std::move(del)});
  }
  std::vector<std::string> paths;
  for (const auto& item : items)
    if (const auto* l = as_local(item.place)) paths.push_back(l->value);
  run_job([tx = channel_.sender, paths = std::move(paths)] {
    answer(tx, message::OperationDone{pending::Nothing{}, move_to_trash(paths)});
  });
}

void DialogWorker::start_preview(const std::string& path) {
  run_job([tx = channel_.sender, path] { answer(tx, message::Preview{path, preview_text(path)}); });
}

void DialogWorker::start_picture_preview(const std::string& path) {
  run_job([tx = channel_.sender, path] {
    auto picture = read_picture_preview(path);
    std::shared_ptr<const Picture> shared;
    if (picture) shared = std::make_shared<const Picture>(std::move(*picture));
    answer(tx, message::PicturePreview{path, std::move(shared)});
  });
}

void DialogWorker::start_thumbnail(const std::string& path, int side) {
  if (!pictures_) pictures_ = std::make_unique<PictureThreads>();
  pictures_->ask(channel_.sender, path, side);
}

void DialogWorker::release_picture(std::shared_ptr<const Picture> picture) {
  if (pictures_) pictures_->release(std::move(picture));
}

std::vector<DialogMessage> DialogWorker::take_messages() {
  std::vector<DialogMessage> out;
  channel_.receiver.try_recv_all(out);
  for (const DialogMessage& m : out) {
    if (const auto* ended = std::get_if<message::ConnectionEnded>(&m)) {
      auto it = connections_.find(ended->favourite);
      if (!ended->result) {
        if (it != connections_.end()) connections_.erase(it);
      } else if (it != connections_.end()) {
        it->second->open = true;
      }
    }
    if (pictures_ && std::holds_alternative<message::Thumbnail>(m)) pictures_->answered();
  }
  return out;
}

bool DialogWorker::connected(std::uint64_t favourite) const {
  auto it = connections_.find(favourite);
  return it != connections_.end() && it->second->open;
}

bool DialogWorker::connecting(std::uint64_t favourite) const {
  auto it = connections_.find(favourite);
  return it != connections_.end() && !it->second->open;
}

void DialogWorker::close_connection(std::uint64_t favourite) { connections_.erase(favourite); }

}  // namespace vx::file_dialog
