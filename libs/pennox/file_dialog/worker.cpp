#include "pennox/file_dialog/worker.hpp"

#include <chrono>

#include "jobs/thread.hpp"
#include "pennox/file_dialog/platform/local_fs.hpp"
#include "pennox/file_dialog/platform/mounts.hpp"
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
  answer(channel_.sender, message::ConnectionEnded{favourite, std::unexpected(connection_lost_text())});
}

void DialogWorker::start_listing(std::uint64_t serial, const Place& place, SortKey key, bool descending) {
  if (const auto* r = as_remote(place)) return lost_connection(r->fav);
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
  if (const auto* r = as_remote(target)) return lost_connection(r->fav);
  const auto* l = as_local(target);
  if (!l) return;
  run_job([tx = channel_.sender, path = l->value, select_after = std::move(select_after)]() mutable {
    answer(tx, message::OperationDone{std::move(select_after), create_folder(path)});
  });
}

void DialogWorker::start_rename(const Place& from, const Place& to, PendingSelect select_after) {
  if (as_remote(from) && as_remote(to)) return lost_connection(as_remote(from)->fav);
  const auto* a = as_local(from);
  const auto* b = as_local(to);
  if (!a || !b) return;
  run_job([tx = channel_.sender, x = a->value, y = b->value, select_after = std::move(select_after)]() mutable {
    answer(tx, message::OperationDone{std::move(select_after), rename_item(x, y)});
  });
}

void DialogWorker::start_delete_job(const std::vector<DeleteItem>& items) {
  if (items.empty() || is_computer(items.front().place)) return;
  if (const auto* r = as_remote(items.front().place)) return lost_connection(r->fav);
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

std::vector<DialogMessage> DialogWorker::take_messages() {
  std::vector<DialogMessage> out;
  while (auto m = channel_.receiver.try_recv()) {
    if (const auto* ended = std::get_if<message::ConnectionEnded>(&*m); ended && !ended->result)
      connections_.erase(ended->favourite);
    out.push_back(std::move(*m));
  }
  return out;
}

bool DialogWorker::connected(std::uint64_t favourite) const { return connections_.contains(favourite); }

void DialogWorker::close_connection(std::uint64_t favourite) { connections_.erase(favourite); }

}  // namespace vx::file_dialog
