#pragma once
// The dialog's jobs: each listing, drives read, new folder, rename, trash move and preview runs on a
// thread of its own and answers with one message (a slow listing also with sorted slices on the way)
// on the queue the dialog drains at the start of every frame. The Large icons tiles' pictures go to a
// few picture threads that the dialog keeps while it is open. A saved server's requests go, in order, to
// that server's connection thread. All answer on the same queue.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "jobs/channel.hpp"
#include "pennox/file_dialog/entry.hpp"
#include "pennox/file_dialog/order.hpp"
#include "pennox/file_dialog/picture.hpp"
#include "pennox/file_dialog/places.hpp"
#include "pennox/file_dialog/store.hpp"

namespace vx::file_dialog {

namespace pending {
struct Nothing {};
struct SelectAndRename {
  std::string name;
};
struct Select {
  std::string name;
};
}  // namespace pending
using PendingSelect = std::variant<pending::Nothing, pending::SelectAndRename, pending::Select>;

namespace message {
struct Listing {
  std::uint64_t serial = 0;
  Place place;
  std::expected<RankedListing, std::string> result;
  SortKey sorted_by = SortKey::Name;
  bool descending = false;
  // A slice of a folder still being read: more follows under the same serial.
  bool partial = false;
};
struct OperationDone {
  PendingSelect select_after;
  std::expected<void, std::string> result;
};
// A connection opened (success) or failed or lost (the reason).
struct ConnectionEnded {
  std::uint64_t favourite = 0;
  std::expected<void, std::string> result;
  // The server refused the user name or password: the password is asked again.
  bool login_refused = false;
};
// A server key that known_hosts does not vouch for; the connection waits for one answer on `reply`
// (a dropped reply refuses the key).
struct HostKeyQuestion {
  std::uint64_t favourite = 0;
  std::string key_kind;
  std::string fingerprint;
  std::optional<std::string> old_fingerprint;
  std::optional<jobs::Sender<bool>> reply;
};
struct Drives {
  std::vector<DriveInfo> drives;
};
struct Preview {
  std::string path;
  std::optional<std::string> text;
};
// Null when the file is no picture this program decodes, or too large.
struct PicturePreview {
  std::string path;
  std::shared_ptr<const Picture> picture;
};
// A Large icons tile's picture, reduced to the tile's square; null when it cannot be decoded.
struct Thumbnail {
  std::string path;
  std::shared_ptr<const Picture> picture;
};
}  // namespace message

using DialogMessage = std::variant<message::Listing, message::OperationDone, message::ConnectionEnded,
                                   message::HostKeyQuestion, message::Drives, message::Preview,
                                   message::PicturePreview, message::Thumbnail>;

struct DeleteItem {
  Place place;
  bool is_dir = false;
};

class DialogWorker {
 public:
  DialogWorker();
  DialogWorker(DialogWorker&&) noexcept;
  DialogWorker& operator=(DialogWorker&&) noexcept;
  ~DialogWorker();

  void start_drives();
  // The entries come back ranked and sorted under the given order.
  void start_listing(std::uint64_t serial, const Place& place, SortKey key, bool descending);
  void start_create_folder(const Place& target, PendingSelect select_after);
  void start_rename(const Place& from, const Place& to, PendingSelect select_after);
  void start_delete_job(const std::vector<DeleteItem>& items);
  void start_preview(const std::string& path);
  void start_picture_preview(const std::string& path);
  // Queued for the dialog's picture threads, which are started while the pictures asked for and not yet
  // answered outnumber them, up to kPictureThreads; closing the dialog drops what they have not begun.
  void start_thumbnail(const std::string& path, int side);
  // An answered picture the dialog does not keep: freed on the picture threads, where it was read.
  void release_picture(std::shared_ptr<const Picture> picture);
  // Every message waiting, in arrival order, without waiting.
  std::vector<DialogMessage> take_messages();
  // Opens a connection to the server on a thread of its own, which then serves this favourite's
  // requests; answers ConnectionEnded once `start_path` could be listed, or with the reason it could not.
  void connect(const RemoteFavorite& favourite, const std::string& start_path);
  // Whether a favourite's connection is open (its first listing answered).
  bool connected(std::uint64_t favourite) const;
  bool connecting(std::uint64_t favourite) const;
  void close_connection(std::uint64_t favourite);

  struct Request;
  static constexpr std::size_t kPictureThreads = 4;

 private:
  void lost_connection(std::uint64_t favourite);
  void send_to_connection(std::uint64_t favourite, Request request);
  jobs::Channel<DialogMessage> channel_;
  struct Connection;
  std::map<std::uint64_t, std::shared_ptr<Connection>> connections_;
  class PictureThreads;
  std::unique_ptr<PictureThreads> pictures_;
};

// "La connexion a été perdue." / "The connection was lost."
std::string connection_lost_text();

}  // namespace vx::file_dialog
