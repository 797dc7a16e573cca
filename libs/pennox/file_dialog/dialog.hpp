#pragma once
// One open file dialog: its mode and configuration, where it is and its history, the listing with its
// order and the views' cache, the selection and the name box, the open question, the jobs, the settings
// store and, at the end, the response. Drawn by pennox/file_dialog_view; everything here runs on the UI
// thread and never touches ImGui.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "pennox/file_dialog/entry.hpp"
#include "pennox/file_dialog/order.hpp"
#include "pennox/file_dialog/places.hpp"
#include "pennox/file_dialog/platform/known_places.hpp"
#include "pennox/file_dialog/store.hpp"
#include "pennox/file_dialog/worker.hpp"

namespace vx::file_dialog {

enum class FileDialogMode : std::uint8_t { Open = 0, OpenMany = 1, SaveAs = 2, ChooseFolder = 3 };

namespace picked {
struct LocalPath {
  std::string path;
  bool operator==(const LocalPath&) const = default;
};
struct RemotePath {
  RemoteFavorite favourite;
  std::string path;
  bool operator==(const RemotePath&) const = default;
};
}  // namespace picked
using PickedItem = std::variant<picked::LocalPath, picked::RemotePath>;

namespace response {
struct Pending {};
struct Picked {
  std::vector<PickedItem> items;
};
struct Cancelled {};
}  // namespace response
using FileDialogResponse = std::variant<response::Pending, response::Picked, response::Cancelled>;

struct NamedItem {
  std::string name;
  bool is_dir = false;
  bool operator==(const NamedItem&) const = default;
};

namespace question {
struct ConfirmDelete {
  std::vector<NamedItem> items;
};
struct ConfirmReplace {
  PickedItem item;
};
// The network forms: a saved location connects, after the password prompt when it needs a password.
struct RemoteForm {
  RemoteFavorite favourite;
  std::string port_text;
  std::string password;
  bool remember = false;
  bool is_new = true;
};
struct Password {
  std::uint64_t favourite = 0;
  std::string password;
  bool remember = false;
};
struct RemoveFavorite {
  std::uint64_t favourite = 0;
};
}  // namespace question
using DialogQuestion = std::variant<question::ConfirmDelete, question::ConfirmReplace, question::RemoteForm,
                                    question::Password, question::RemoveFavorite>;

struct RenameEdit {
  std::string old_name;
  std::string text;
};

struct PreviewState {
  std::string path;
  std::optional<std::string> text;
};

struct PicturePreviewState {
  std::string path;
  bool arrived = false;
  std::shared_ptr<const Picture> picture;  // null until arrived, and when the file is no picture
};

// A Large icons tile's picture: null when it could not be read or decoded.
struct ThumbnailState {
  bool arrived = false;
  std::shared_ptr<const Picture> picture;
  std::optional<FileTime> modified;  // the file's time when asked: a file written since is asked again
};

struct Crumb {
  std::string label;
  Place place;
};

struct FileDialog {
  // Configuration, set by the caller before the first show.
  FileDialogMode mode = FileDialogMode::Open;
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  std::string default_name;
  std::string id = "default";
  std::optional<std::string> initial_folder;
  bool allow_remote = true;
  // Where the known folders and bookmarks are read (the environment's by default).
  PlaceSources sources = PlaceSources::from_environment();

  Place place = computer_place();
  std::vector<Place> back;
  std::vector<Place> forward;
  std::optional<std::uint64_t> connecting;
  // The place waiting for `connecting` (or for the password prompt) to open.
  std::optional<Place> pending_navigation;

  std::vector<ListEntry> entries;
  std::vector<EntryKeys> entry_keys;  // side by side with entries
  std::uint64_t listing_serial = 0;
  bool loading = false;
  std::optional<std::string> listing_error;
  std::vector<DriveInfo> drives;
  std::vector<QuickAccessPlace> quick_access;

  std::vector<std::string> selection;
  std::optional<std::string> anchor;
  std::optional<std::string> focus;
  bool scroll_to_focus = false;
  std::string name_text;
  bool focus_name_text = false;
  std::string search_text;
  std::optional<FileFilter> custom_filter;
  std::size_t filter_index = 0;
  std::optional<PendingSelect> pending_select;

  std::optional<RenameEdit> rename;
  bool focus_rename = false;
  std::optional<std::string> address_edit;
  bool focus_address = false;
  bool focus_search = false;
  std::string type_ahead;
  double type_ahead_time = 0;
  std::size_t grid_columns = 1;

  std::optional<PreviewState> preview;
  std::optional<PicturePreviewState> picture_preview;
  // The Large icons tiles' pictures asked for in this place, by full path; a new place forgets them.
  std::unordered_map<std::string, ThumbnailState> thumbnails;
  std::size_t thumbnails_running = 0;
  std::optional<DialogQuestion> question;
  std::optional<message::HostKeyQuestion> host_key_question;
  std::optional<std::string> message;

  std::unique_ptr<DialogWorker> worker;
  Store store;
  std::optional<FileDialogResponse> response;
  bool initialised = false;
  // Shows the places pane's Network section: the saved servers and the button that adds one.
  bool remote_enabled = true;
  // Where the store is kept; none: the settings folder's file-dialog.json.
  std::optional<std::string> store_file;

  // Bumped on every change of `entries` (new listing, re-sort, navigation).
  std::uint64_t entries_version = 0;
  struct VisibleCache {
    std::uint64_t version = ~0ull;
    std::string search;  // as typed
    bool show_hidden = false;
    std::size_t filter_index = 0;
    std::optional<FileFilter> custom_filter;
    std::size_t filter_count = 0;
    std::vector<std::uint32_t> rows;
  };
  VisibleCache visible_cache;
  std::unordered_set<std::string> selected_set;  // the selection as a set, for the views' row tests
  // Entries by name (the first of a name), for this listing: lookups stay constant-time on big folders.
  mutable std::unordered_map<std::string_view, std::uint32_t> name_index;
  mutable std::uint64_t name_index_version = ~0ull;
  // The details cells' texts by entry, made when first shown, for this listing and language.
  // A text fitted to its cell as last drawn: cut with an ellipsis to the cell's width, and its size.
  struct FittedText {
    std::uint32_t kept = 0;  // bytes of the text kept, an ellipsis after them when `cut`
    bool cut = false;
    float width = 0.0f, height = 0.0f;
    float cell_width = -1.0f;  // the cell it was fitted to; another width fits it again
    int font_family = -1;
    float font_size = 0.0f;
  };
  struct CellTexts {
    std::string date, type, size;
    std::string shown;  // a drive's name and size; other entries show their own name
    std::string_view icon;
    std::uint32_t row_seed = 0, row_id = 0;  // the row's widget id under the list's id
    FittedText name_fit, type_fit, size_fit;
    // A tile's label broken into its lines, with their sizes, for the width and font it was broken for.
    struct TileLabel {
      std::vector<std::string> lines;
      std::vector<std::array<float, 2>> sizes;
      float width = -1.0f;
      int font_family = -1;
      float font_size = 0.0f;
      float density = 0.0f;  // pixels per point
    } tile_label;
    bool made = false;
  };
  std::vector<CellTexts> cell_texts;
  // The address bar's segments and the search field's hint, for the place and language they were made for.
  struct AddressTexts {
    std::optional<Place> place;
    bool english = false;
    std::size_t drives = 0;
    std::vector<std::pair<std::size_t, Crumb>> crumbs;
    std::size_t count = 0;  // segments in the full list
    std::string search_hint;
  };
  AddressTexts address_texts;
  std::uint64_t cell_texts_version = ~0ull;
  bool cell_texts_english = false;
};

FileDialog new_file_dialog(FileDialogMode mode);

// The title the view shows: `title`, else the mode's own.
std::string dialog_title(const FileDialog& d);
std::string_view dialog_icon(FileDialogMode mode);

// One frame's logic before drawing: the response set between frames, the first show, the job messages.
// Gives back a response the dialog already holds (then nothing is to be drawn).
std::optional<FileDialogResponse> begin_frame(FileDialog& d);
// After drawing: the response set during this frame, else Pending.
FileDialogResponse end_frame(FileDialog& d);
// The folder a dialog of this id was last finished in, when it can be reopened: a local folder that still
// exists, or a remote place where remote places are allowed.
std::optional<Place> remembered_place(const Store& store, const std::string& id, bool allow_remote);
void first_show(FileDialog& d);
void apply_messages(FileDialog& d, std::vector<DialogMessage> messages);

void finish_dialog(FileDialog& d, std::vector<PickedItem> items);
void cancel_dialog(FileDialog& d);
void save_dialog_store(const FileDialog& d);

void refresh_listing(FileDialog& d);
void resort_entries(FileDialog& d);
// The sort menu's rows: another key sorts ascending by it, another direction reverses; the listing is
// sorted again at once and the settings are written. The current choice changes nothing.
void choose_sort_key(FileDialog& d, SortKey key);
void choose_sort_direction(FileDialog& d, bool descending);
// The view menu's rows: the settings are written even when the view stays.
void choose_view(FileDialog& d, ViewMode view);
// A remote place whose server is not connected yet starts the connection and moves once it opens.
void navigate(FileDialog& d, const Place& place, bool record_history);
void go_back(FileDialog& d);
void go_forward(FileDialog& d);
void go_up(FileDialog& d);
void go_to_place(FileDialog& d, const Place& place);
void activate_entry(FileDialog& d, std::string_view name);
// A remote place whose favourite is gone: the error banner says so.
void refuse_remote_place(FileDialog& d);
// A path typed into the address bar and confirmed: blank goes to This PC, "/…" in a remote place stays on
// its server, anything else must be a folder of this machine ("~" is the home folder, a relative path is
// read from the current folder); otherwise the error banner says it cannot be found.
void apply_address_text(FileDialog& d, std::string_view typed);
// Tab in the address bar: the typed path's last part completed to the one folder it begins, or to what all
// the folders it begins share; none when no folder of that parent begins it. Hidden folders only for a
// part that begins with a dot.
std::optional<std::string> complete_address(std::string_view typed);
void toggle_pin(FileDialog& d, const Place& place);
std::string entry_path_text(const FileDialog& d, std::string_view name);
// The folder shown: its local path, or its server's address and the remote path; empty at This PC.
std::string folder_path_text(const FileDialog& d);

// Indices into `entries` of what the views show, in listing order; cached per listing, filter, search
// and hidden switch.
const std::vector<std::uint32_t>& visible_entries(FileDialog& d);
std::optional<FileFilter> active_filter(const FileDialog& d);
bool search_matches(std::string_view query, const ListEntry& entry);
const ListEntry* find_entry(const FileDialog& d, std::string_view name);
// The listing's entry of each selected name in turn; names the listing no longer holds are skipped.
std::vector<const ListEntry*> selected_entries(const FileDialog& d);
// The first entry from position `from` on whose name is `name`, the letters A to Z compared without case
// and every other byte exactly; the second skips folders. None when no entry matches.
std::optional<std::size_t> find_entry_ignoring_case(const std::vector<ListEntry>& entries, std::size_t from,
                                                    std::string_view name);
std::optional<std::size_t> find_file_entry_ignoring_case(const std::vector<ListEntry>& entries, std::size_t from,
                                                         std::string_view name);
// The names the name box suggests for what is typed: at most 8 visible entries (never drives), in shown
// order, whose lower-cased name begins with the trimmed, lower-cased text without being equal to it.
std::vector<std::string> name_suggestions(FileDialog& d);
bool is_selected(const FileDialog& d, std::string_view name);
// Whether a Large icons tile shows the entry's own picture: an image file, or a document that carries
// its picture (a reader registered for its extension), under 40 MiB in a local folder.
bool wants_thumbnail(const FileDialog& d, const ListEntry& e);
// The tile's picture, asked for the first time it is wanted and again once the file's time has changed;
// none while it waits for a free job (a few run at once, so that a folder of photos is read as it scrolls
// into view, not all at once).
const ThumbnailState* thumbnail_of(FileDialog& d, const ListEntry& e, int side);
// Picks file type `index` from the type list; in Save as the name's extension follows the type.
void choose_filter(FileDialog& d, std::size_t index);
// The status row's text: the count, or what of it is selected and, when that has a size, "  ·  " and the sum.
std::string status_text(FileDialog& d);
void set_selection(FileDialog& d, std::vector<std::string> names);

void click_entry(FileDialog& d, std::string_view name, bool ctrl, bool shift);
void select_only(FileDialog& d, std::string_view name);
void select_range(FileDialog& d, std::string_view name);
void select_all(FileDialog& d);
void sync_name_text(FileDialog& d);
std::vector<NamedItem> selected_items(const FileDialog& d);
void begin_rename(FileDialog& d);
void commit_rename(FileDialog& d);
void start_new_folder(FileDialog& d);
void start_delete(FileDialog& d, const std::vector<NamedItem>& items);
// The Delete key and command: the confirmation of the selected entries, never at This PC.
void ask_delete(FileDialog& d);

std::vector<std::string> split_quoted_names(std::string_view text);
std::optional<PickedItem> picked_item_for(const FileDialog& d, const Place& place);
void confirm_save_target(FileDialog& d, const Place& target, bool exists);
std::string not_found_message(std::string_view typed);
void confirm_name(FileDialog& d);

// The list keys: the target index of an arrow, Home or End press over `count` visible entries.
enum class MoveKey : std::uint8_t { Down, Up, Right, Left, Home, End };
std::size_t move_target(std::size_t count, std::optional<std::size_t> current, MoveKey key, std::size_t step);
void move_selection(FileDialog& d, MoveKey key, bool extend);
// Typed characters at `now` (seconds): the first visible entry whose shown name begins with them.
void type_to_select(FileDialog& d, std::string_view typed, double now);

// The answers of the questions the view asks.
void answer_delete(FileDialog& d, bool confirmed);
void answer_replace(FileDialog& d, bool replace);
void submit_remote_form(FileDialog& d, question::RemoteForm form);
void answer_password(FileDialog& d, const question::Password& prompt);
void answer_remove_favorite(FileDialog& d, std::uint64_t id, bool confirmed);
// The server key question: the answer goes to the waiting connection; a rejected key ends it.
void answer_host_key(FileDialog& d, bool trust);
// The network location form: a new location (SFTP on its default port), or a stored one to edit.
question::RemoteForm new_remote_form();
question::RemoteForm edit_remote_form(const RemoteFavorite& favourite);
// Save is offered once the host is not blank and the port text reads as 0 to 65535 (one optional "+").
bool remote_form_valid(const question::RemoteForm& form);
// After the protocol changed from `before`: a port text still at that protocol's default takes the new
// one's; a port the user typed stays.
void remote_protocol_changed(question::RemoteForm& form, RemoteProtocol before);
// A saved location clicked: the password prompt when an FTP or WebDAV location has a user name and no
// password is known (SFTP tries the user's keys first, and asks once the server refuses), else a move to
// its start folder, which connects first.
void open_remote_favorite(FileDialog& d, std::uint64_t id);
// The port typed in the network form, or the protocol's default when it is not a port.
std::uint16_t parse_port(std::string_view text, RemoteProtocol protocol);
// The name the replace question shows.
std::string item_display_name(const PickedItem& item);
// Escape: closes the innermost open element, or cancels the dialog.
void escape_pressed(FileDialog& d);

// The address bar's segments from This PC (or a remote place's server) down to the place shown, a local
// root named after its volume; with seven or more, only the first and the last four stay, each with its
// position in the full list.
std::vector<Crumb> breadcrumb_segments(const FileDialog& d);
// The address bar becomes a field holding the place's path (empty at This PC) and takes the keyboard focus.
void begin_address_edit(FileDialog& d);
std::vector<std::pair<std::size_t, Crumb>> elide_breadcrumb(const std::vector<Crumb>& crumbs);

// How menus and the places pane show a place: an icon of the icon set and a label.
std::string_view place_icon(const FileDialog& d, const Place& place);
std::string place_label(const FileDialog& d, const Place& place);

}  // namespace vx::file_dialog
