/*
 * Runs an open, save or folder dialog whose whole state is one FileDialog value. begin_frame()
 * sets it up once and applies the worker's messages; end_frame() hands out the response that
 * finish_dialog() or cancel_dialog() stored. Listings, connections and file operations are started
 * on the worker and answered by message, so navigate() empties the entries at once and
 * refresh_listing() raises a serial that late listings are checked against. A change of entries
 * must raise entries_version, on which the visible rows and the name index rely. Typed names and
 * activated files both end in confirm_name().
 */
#include "pennox/file_dialog/dialog.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "jobs/thread.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::file_dialog {

using i18n::ui;

std::string_view place_icon(const FileDialog& d, const Place& place) {
  if (as_local(place)) {
    // A local place with no parent, or directly under This PC, is the root of a volume and gets
    // the drive icon.
    const auto parent = place_parent(place);
    return parent && !is_computer(*parent) ? "folder" : "hard-drive";
  }
  if (const auto* r = as_remote(place)) {
    const RemoteFavorite* f = find_remote(d.store, r->fav);
    // The favourite may have been removed from the store while a place still refers to it.
    if (!f) return "globe";
    switch (f->protocol) {
      case RemoteProtocol::Ftp: return "folder-git-2";
      case RemoteProtocol::Sftp: return "terminal";
      case RemoteProtocol::WebDav: break;
    }
    return "globe";
  }
  return "hard-drive";
}

std::string place_label(const FileDialog& d, const Place& place) {
  if (as_local(place)) return place_display_name(place).value_or(std::string());
  if (const auto* r = as_remote(place)) {
    const RemoteFavorite* f = find_remote(d.store, r->fav);
    const std::string server = f ? remote_display_name(*f) : std::string();
    // A remote folder reads as "docs (Server)". A remote place without a name of its own shows the
    // server followed by its path, as in "Server/".
    if (const auto name = place_display_name(place)) return *name + " (" + server + ")";
    return server + r->path;
  }
  return std::string(ui("Ce PC", "This PC"));
}

FileDialog new_file_dialog(FileDialogMode mode) {
  FileDialog d;
  d.mode = mode;
  return d;
}

std::string dialog_title(const FileDialog& d) {
  if (d.title) return *d.title;
  switch (d.mode) {
    case FileDialogMode::SaveAs: return std::string(ui("Enregistrer sous", "Save as"));
    case FileDialogMode::ChooseFolder: return std::string(ui("Choisir un dossier", "Choose a folder"));
    default: break;
  }
  return std::string(ui("Ouvrir", "Open"));
}

std::string_view dialog_icon(FileDialogMode mode) {
  switch (mode) {
    case FileDialogMode::SaveAs: return "save";
    case FileDialogMode::ChooseFolder: return "folder";
    default: break;
  }
  return "folder-open";
}

void save_dialog_store(const FileDialog& d) {
  // Written back to where first_show() loaded it from: the dialog's own file when it has one, else
  // the common store.
  if (d.store_file)
    (void)save_store_to(d.store, *d.store_file);
  else
    save_store(d.store);
}

namespace {

bool is_folder(const std::string& path) {
  // stat() follows links, so a link to a folder counts as one; a path that is missing or cannot be
  // reached gives false.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n\v\f");
  return std::string(s.substr(a, b - a + 1));
}

// Folds A to Z and compares all other bytes as they are, so accented letters match in the same
// case alone.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Needed after any change to d.entries: visible_entries() and find_entry() go on using their
// stored results until this number moves.
void entries_changed(FileDialog& d) { ++d.entries_version; }

void set_listing(FileDialog& d, RankedListing listing) {
  // Entries and keys are replaced together, because the key at an index describes the entry at
  // that index.
  d.entries = std::move(listing.entries);
  d.entry_keys = std::move(listing.keys);
  entries_changed(d);
}

// The place a folder entry opens: a drive's mount point, else the child of the current place.
Place folder_target(const FileDialog& d, const ListEntry& e) {
  if (e.drive) return local_place(e.drive->root);
  return place_child(d.place, e.name);
}

}  // namespace

std::optional<Place> remembered_place(const Store& store, const std::string& id, bool allow_remote) {
  const auto it = store.last_dirs.find(id);
  if (it == store.last_dirs.end()) return std::nullopt;
  // A local folder is offered again only if it still exists. A remote one cannot be checked
  // without connecting, so it depends on allow_remote alone.
  if (const auto* l = as_local(it->second); l && is_folder(l->value)) return it->second;
  if (as_remote(it->second) && allow_remote) return it->second;
  return std::nullopt;
}

void first_show(FileDialog& d) {
  d.initialised = true;
  if (d.filters.empty() && d.mode != FileDialogMode::ChooseFolder) d.filters.push_back(default_file_filter());
  // The order matters: the store is needed to find the remembered place, and the worker must exist
  // before navigate(), which refuses a remote place without one.
  d.store = d.store_file ? load_store_from(*d.store_file) : load_store();
  d.worker = std::make_unique<DialogWorker>();
  d.worker->start_drives();
  d.quick_access = quick_access_places(d.sources);
  d.name_text = d.default_name;
  d.focus_name_text = d.mode == FileDialogMode::SaveAs;
  // Set before the first navigate(), which leaves it alone; the first complete listing then
  // selects the entry if it is there.
  if (!d.default_name.empty()) d.pending_select = pending::Select{d.default_name};
  std::optional<Place> start;
  if (d.initial_folder)
    start = local_place(*d.initial_folder);
  else
    start = remembered_place(d.store, d.id, d.allow_remote);
  if (!start) start = local_place(default_start_folder(d.sources));
  // Nothing has been shown yet, so there is no place worth a step back.
  navigate(d, *start, false);
}

std::optional<FileDialogResponse> begin_frame(FileDialog& d) {
  // A response stored after the last end_frame() is handed out before any other work, and clearing
  // it means that it is given once.
  if (d.response) {
    auto r = std::move(*d.response);
    d.response.reset();
    return r;
  }
  if (!d.initialised) first_show(d);
  apply_messages(d, d.worker->take_messages());
  return std::nullopt;
}

FileDialogResponse end_frame(FileDialog& d) {
  if (d.response) {
    auto r = std::move(*d.response);
    d.response.reset();
    return r;
  }
  return response::Pending{};
}

void apply_messages(FileDialog& d, std::vector<DialogMessage> messages) {
  for (auto& m : messages) {
    if (auto* listing = std::get_if<message::Listing>(&m)) {
      // A listing is dropped when a newer one was asked for: serial 4 is ignored once
      // refresh_listing() has moved to 5. The place is compared as well.
      if (listing->serial != d.listing_serial || !places_equal(listing->place, d.place)) continue;
      if (!listing->result) {
        // The entries stay as they are, so a failed refresh of the same folder keeps its last rows
        // beside the error.
        d.loading = false;
        d.listing_error = std::move(listing->result.error());
        continue;
      }
      RankedListing ranked = std::move(*listing->result);
      // The user may have changed the order while the worker was listing; sorting again here
      // avoids a second listing.
      if (listing->sorted_by != d.store.sort || listing->descending != d.store.sort_descending)
        sort_ranked(ranked, d.store.sort, d.store.sort_descending);
      set_listing(d, std::move(ranked));
      // A partial listing shows its rows early but leaves loading and the pending selection alone,
      // as the wanted name may not have come yet.
      if (listing->partial) continue;
      d.loading = false;
      // Taken out before use, so it applies to one listing and does not come back at the next
      // refresh.
      auto select = std::move(d.pending_select);
      d.pending_select.reset();
      if (!select) continue;
      if (const auto* r = std::get_if<pending::SelectAndRename>(&*select)) {
        // Gone, or the user went elsewhere before the listing came: nothing to name.
        if (!find_entry(d, r->name)) continue;
        select_only(d, r->name);
        d.rename = RenameEdit{r->name, r->name};
        d.focus_rename = true;
      } else if (const auto* s = std::get_if<pending::Select>(&*select)) {
        if (find_entry(d, s->name)) select_only(d, s->name);
      }
    } else if (auto* done = std::get_if<message::OperationDone>(&m)) {
      if (done->result) {
        // Stored ahead of the refresh below, whose listing will contain the new or renamed entry
        // to select.
        d.pending_select = std::move(done->select_after);
      } else {
        d.message = std::move(done->result.error());
      }
      // Refreshed after a failure too, so that the rows show whatever part of the work was done.
      refresh_listing(d);
    } else if (auto* ended = std::get_if<message::ConnectionEnded>(&m)) {
      // An earlier connection that ends late must not clear the sign of the one now awaited.
      if (d.connecting == ended->favourite) d.connecting.reset();
      if (ended->result) {
        // Moved out first, since navigate() sets this field itself when it has to wait for a
        // server.
        auto target = std::move(d.pending_navigation);
        d.pending_navigation.reset();
        if (target && !places_equal(*target, d.place)) navigate(d, *target, true);
      } else {
        const RemoteFavorite* f = find_remote(d.store, ended->favourite);
        d.message = fmt::format("{} : {}", f ? remote_display_name(*f) : std::string(), ended->result.error());
        if (ended->login_refused && f && d.pending_navigation) {
          // The password typed or remembered was refused: it is forgotten for this run and asked again.
          for (auto& r : d.store.remotes)
            if (r.id == ended->favourite) r.entered_password.reset();
          // The pending navigation is kept here, unlike in the other failures, because
          // answer_password() uses it to try again.
          d.question = question::Password{ended->favourite, {}, false};
        } else {
          d.pending_navigation.reset();
        }
        // The place on show lies on the server that just failed, so its rows can no longer be
        // acted on and no listing will come to end the loading state.
        if (const auto* r = as_remote(d.place); r && r->fav == ended->favourite) {
          d.loading = false;
          d.entries.clear();
          d.entry_keys.clear();
          entries_changed(d);
        }
      }
    } else if (auto* key = std::get_if<message::HostKeyQuestion>(&m)) {
      d.host_key_question = std::move(*key);
    } else if (auto* drives = std::get_if<message::Drives>(&m)) {
      d.drives = std::move(drives->drives);
    } else if (auto* preview = std::get_if<message::Preview>(&m)) {
      d.preview = PreviewState{std::move(preview->path), std::move(preview->text)};
    } else if (auto* thumb = std::get_if<message::Thumbnail>(&m)) {
      // Lowered for pictures that are then dropped too; otherwise the count would stay at its cap
      // and thumbnail_of() would start no more jobs.
      if (d.thumbnails_running > 0) --d.thumbnails_running;
      // A picture of a place left meanwhile is dropped with the place.
      if (auto it = d.thumbnails.find(thumb->path); it != d.thumbnails.end())
        it->second.arrived = true, it->second.picture = std::move(thumb->picture);
      else if (d.worker)
        d.worker->release_picture(std::move(thumb->picture));
    } else if (auto* picture = std::get_if<message::PicturePreview>(&m)) {
      // Only the picture last asked for: an earlier job may answer late.
      if (d.picture_preview && d.picture_preview->path == picture->path)
        d.picture_preview = PicturePreviewState{std::move(picture->path), true, std::move(picture->picture)};
    }
  }
}

void finish_dialog(FileDialog& d, std::vector<PickedItem> items) {
  // The folder is remembered under the dialog's id for the next run, except This PC, and on a pick
  // but not on a cancel.
  if (!is_computer(d.place)) d.store.last_dirs[d.id] = d.place;
  save_dialog_store(d);
  d.response = response::Picked{std::move(items)};
}

void cancel_dialog(FileDialog& d) {
  save_dialog_store(d);
  d.response = response::Cancelled{};
}

void refresh_listing(FileDialog& d) {
  // Raised before the new job starts, which makes the listings still under way out of date.
  ++d.listing_serial;
  d.loading = true;
  d.listing_error.reset();
  if (d.worker) d.worker->start_listing(d.listing_serial, d.place, d.store.sort, d.store.sort_descending);
}

void resort_entries(FileDialog& d) {
  RankedListing listing{std::move(d.entries), std::move(d.entry_keys)};
  // Sorting needs one key per entry; when the counts differ, the keys are built again from the
  // entries.
  if (listing.keys.size() != listing.entries.size()) listing = rank_listing(std::move(listing.entries));
  sort_ranked(listing, d.store.sort, d.store.sort_descending);
  set_listing(d, std::move(listing));
}

void apply_address_text(FileDialog& d, std::string_view typed) {
  const std::size_t from = typed.find_first_not_of(" \t\r\n");
  const std::string t = from == std::string_view::npos
                            ? std::string()
                            : std::string(typed.substr(from, typed.find_last_not_of(" \t\r\n") - from + 1));
  // Clearing the address is the way to This PC.
  if (t.empty()) {
    if (!is_computer(d.place)) go_to_place(d, computer_place());
    return;
  }
  // On a server, a leading slash means a path on that same server. It is not checked here: the
  // listing reports a folder that does not exist.
  if (const auto* remote = as_remote(d.place); remote && t.starts_with('/')) {
    if (remote->path != t) go_to_place(d, place::Remote{remote->fav, t});
    return;
  }
  std::string path = t;
  // With HOME set to "/home/user", "~/docs" becomes "/home/user/docs".
  if (path.starts_with("~"))
    if (const char* home = std::getenv("HOME")) path = std::string(home) + path.substr(1);
  if (!path.starts_with("/") && as_local(d.place)) path = join_path(as_local(d.place)->value, path);
  std::error_code ec;
  // The form with an error code does not throw; a folder that cannot be examined is reported like
  // one that is missing.
  if (!std::filesystem::is_directory(path, ec)) {
    d.message = i18n::ui_english() ? fmt::format("Folder \u201c{}\u201d cannot be found.", t)
                                   : fmt::format("Le dossier \u00ab {} \u00bb est introuvable.", t);
    return;
  }
  const Place target = local_place(path);
  if (!places_equal(target, d.place)) go_to_place(d, target);
}

std::optional<std::string> complete_address(std::string_view typed) {
  const std::size_t slash = typed.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // "/usr/lo" is looked up in "/usr" for names that start with "lo". For "/us" the slash is at 0
  // and the part before it is empty, so the root is named outright.
  const std::string parent(slash == 0 ? std::string_view("/") : typed.substr(0, slash));
  const std::string_view start = typed.substr(slash + 1);
  std::error_code ec;
  std::filesystem::directory_iterator it(parent, std::filesystem::directory_options::skip_permission_denied, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> shared;
  std::size_t matches = 0;
  // A folder of many thousand entries is looked through only so far: Tab must answer at once.
  for (std::size_t seen = 0; it != std::filesystem::directory_iterator() && seen < 20000; it.increment(ec), ++seen) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Hidden folders are offered once the typed part itself starts with a dot, as shells do.
    if (!name.starts_with(start) || (name.starts_with('.') && !start.starts_with('.'))) continue;
    if (!it->is_directory(ec)) continue;
    ++matches;
    if (!shared) {
      shared = name;
    } else {
      // Shortens the result to what the matches have in common: "local" followed by "lock" leaves
      // "loc".
      std::size_t n = 0;
      while (n < shared->size() && n < name.size() && (*shared)[n] == name[n]) ++n;
      shared->resize(n);
    }
  }
  if (!shared) return std::nullopt;
  std::string done(typed.substr(0, slash + 1));
  done += *shared;
  // A single match is complete, so the slash is added and the next Tab goes on inside it. With
  // several matches, the text stops where they part.
  if (matches == 1) done += '/';
  // Nothing gained is reported as no completion.
  if (done == typed) return std::nullopt;
  return done;
}

void refuse_remote_place(FileDialog& d) {
  d.message = std::string(i18n::ui("Cet emplacement réseau n'existe plus.", "This network location no longer exists."));
}

void navigate(FileDialog& d, const Place& target, bool record_history) {
  // A place on a server that is not connected changes neither the current place nor the history
  // here. apply_messages() calls this function again when the connection is made.
  if (const auto* r = as_remote(target); r && !(d.worker && d.worker->connected(r->fav))) {
    const RemoteFavorite* f = find_remote(d.store, r->fav);
    if (!f || !d.worker) {
      refuse_remote_place(d);
      return;
    }
    // The move happens once the server answers (ConnectionEnded); meanwhile the dialog stays where it is.
    d.pending_navigation = target;
    d.connecting = r->fav;
    d.message.reset();
    // A connection already under way is not started twice; the new target simply replaces the one
    // that was waiting.
    if (!d.worker->connecting(r->fav)) d.worker->connect(*f, r->path);
    return;
  }
  // A copy, because target may refer to something inside d, such as a place in the history, that
  // the changes below would move or overwrite.
  const Place place = target;
  if (record_history) {
    d.back.push_back(d.place);
    d.place = place;
    // A new move ends the line of places to go forward to. go_back() and go_forward() keep the two
    // stacks themselves and pass false.
    d.forward.clear();
  } else {
    d.place = place;
  }
  add_recent(d.store, d.place);
  // What follows is tied to the folder being left. The entries go at once, not when the new
  // listing comes: a name is joined to d.place when it is used, so an old row would point into the
  // new folder. The name box is left alone, so a name typed for saving survives a change of
  // folder.
  set_selection(d, {});
  d.anchor.reset();
  d.focus.reset();
  d.rename.reset();
  d.address_edit.reset();
  d.message.reset();
  d.search_text.clear();
  d.entries.clear();
  d.entry_keys.clear();
  d.thumbnails.clear();
  entries_changed(d);
  refresh_listing(d);
}

void go_back(FileDialog& d) {
  if (d.back.empty()) return;
  Place p = std::move(d.back.back());
  d.back.pop_back();
  // For a place that opens at once, back [A, B] with C on show becomes back [A], forward [C] and B
  // on show.
  d.forward.push_back(d.place);
  navigate(d, p, false);
}

void go_forward(FileDialog& d) {
  if (d.forward.empty()) return;
  Place p = std::move(d.forward.back());
  d.forward.pop_back();
  d.back.push_back(d.place);
  navigate(d, p, false);
}

void go_up(FileDialog& d) {
  const auto parent = place_parent(d.place);
  if (!parent) return;
  // Read before navigate() changes d.place. The name is used afterwards to select, in the parent,
  // the folder just left.
  const auto name = place_display_name(d.place);
  if (!places_equal(*parent, d.place)) navigate(d, *parent, true);
  if (name) d.pending_select = pending::Select{*name};
}

void go_to_place(FileDialog& d, const Place& place) {
  if (places_equal(place, d.place)) return;
  navigate(d, place, true);
}

void activate_entry(FileDialog& d, std::string_view name) {
  const ListEntry* e = find_entry(d, name);
  if (!e) return;
  if (e->is_dir) {
    const Place target = folder_target(d, *e);
    if (!places_equal(target, d.place)) navigate(d, target, true);
    return;
  }
  // The caller's view may point into the selection, which select_only() replaces.
  const std::string own(name);
  select_only(d, own);
  // Selecting the file put its name in the box, so a double click follows the same path as typing
  // the name, with the same question before replacing a file.
  confirm_name(d);
}

void toggle_pin(FileDialog& d, const Place& place) {
  auto it = std::find_if(d.store.pinned.begin(), d.store.pinned.end(),
                         [&](const Place& p) { return places_equal(p, place); });
  // Pinned places are compared by places_equal(), so the same folder is unpinned even if it was
  // reached another way.
  if (it != d.store.pinned.end())
    d.store.pinned.erase(it);
  else
    d.store.pinned.push_back(place);
  save_dialog_store(d);
}

namespace {
std::string place_path_text(const FileDialog& d, const Place& child) {
  if (const auto* l = as_local(child)) return l->value;
  if (const auto* r = as_remote(child)) {
    const RemoteFavorite* f = find_remote(d.store, r->fav);
    if (!f) return r->path;
    const std::string_view scheme = protocol_scheme(f->protocol, f->insecure_http);
    if (f->port == default_port(f->protocol)) return fmt::format("{}://{}{}", scheme, f->host, r->path);
    return fmt::format("{}://{}:{}{}", scheme, f->host, f->port, r->path);
  }
  return {};
}
}  // namespace

std::string entry_path_text(const FileDialog& d, std::string_view name) {
  const Place child = place_child(d.place, name);
  // There is no path to show when the child is still This PC, so the name comes back as given.
  if (is_computer(child)) return std::string(name);
  return place_path_text(d, child);
}

std::string folder_path_text(const FileDialog& d) { return place_path_text(d, d.place); }

void choose_sort_key(FileDialog& d, SortKey key) {
  if (d.store.sort == key) return;
  d.store.sort = key;
  // A new key starts in ascending order; choosing the current key again changes nothing, its
  // direction included.
  d.store.sort_descending = false;
  resort_entries(d);
  save_dialog_store(d);
}

void choose_sort_direction(FileDialog& d, bool descending) {
  if (d.store.sort_descending == descending) return;
  d.store.sort_descending = descending;
  resort_entries(d);
  save_dialog_store(d);
}

void choose_view(FileDialog& d, ViewMode view) {
  d.store.view = view;
  save_dialog_store(d);
}

std::optional<FileFilter> active_filter(const FileDialog& d) {
  // A pattern typed in the name box wins over the filter list until choose_filter() clears it.
  if (d.custom_filter) return d.custom_filter;
  if (d.filter_index < d.filters.size()) return d.filters[d.filter_index];
  return std::nullopt;
}

bool search_matches(std::string_view query, const ListEntry& entry) {
  if (query.empty()) return true;
  // The query must already be in lower case, as the entry's text alone is converted here. A drive
  // is searched by the text it is shown with.
  const std::string text = i18n::to_lower_utf8(entry.drive ? drive_text(*entry.drive) : entry.name);
  return text.find(query) != std::string::npos;
}

const std::vector<std::uint32_t>& visible_entries(FileDialog& d) {
  auto& c = d.visible_cache;
  // Asked several times a frame: the inputs are compared as they stand before anything is computed.
  if (c.version == d.entries_version && c.search == d.search_text && c.show_hidden == d.store.show_hidden &&
      c.filter_index == d.filter_index && c.filter_count == d.filters.size() && c.custom_filter == d.custom_filter)
    return c.rows;
  // The inputs are stored as they were for this computation. A new setting that affects the rows
  // must be added both here and to the comparison above, or the old rows would stay.
  c.version = d.entries_version;
  c.search = d.search_text;
  c.show_hidden = d.store.show_hidden;
  c.filter_index = d.filter_index;
  c.filter_count = d.filters.size();
  c.custom_filter = d.custom_filter;
  const std::string query = i18n::to_lower_utf8(trim(d.search_text));
  const auto filter = d.mode == FileDialogMode::ChooseFolder ? std::nullopt : active_filter(d);
  c.rows.clear();
  // Prepared keys spare a conversion to lower case per row, but they can be trusted by index only
  // when there are as many keys as entries.
  const bool have_keys = d.entry_keys.size() == d.entries.size();
  for (std::uint32_t i = 0; i < d.entries.size(); ++i) {
    const ListEntry& e = d.entries[i];
    if (e.hidden && !d.store.show_hidden) continue;
    // The file filter never hides a folder, so that the user can still walk through it; the search
    // below applies to both.
    if (!e.is_dir) {
      if (d.mode == FileDialogMode::ChooseFolder) continue;
      if (filter && !filter_matches(*filter, e.name)) continue;
    }
    if (!query.empty()) {
      if (have_keys ? d.entry_keys[i].search.find(query) == std::string::npos : !search_matches(query, e)) continue;
    }
    // Rows are indices into d.entries, in its order. The returned reference shows the next
    // computation's rows as soon as an input changes, so it must not be kept across such a change.
    c.rows.push_back(i);
  }
  return c.rows;
}

std::optional<std::size_t> find_entry_ignoring_case(const std::vector<ListEntry>& entries, std::size_t from,
                                                    std::string_view name) {
  for (std::size_t i = from; i < entries.size(); ++i)
    if (ascii_iequal(entries[i].name, name)) return i;
  return std::nullopt;
}

std::optional<std::size_t> find_file_entry_ignoring_case(const std::vector<ListEntry>& entries, std::size_t from,
                                                         std::string_view name) {
  // A folder with the wanted name does not hide a file spelled in another case: the search resumes
  // one past each folder it meets.
  for (auto at = find_entry_ignoring_case(entries, from, name); at; at = find_entry_ignoring_case(entries, *at + 1, name))
    if (!entries[*at].is_dir) return at;
  return std::nullopt;
}

const ListEntry* find_entry(const FileDialog& d, std::string_view name) {
  // The index is rebuilt on the first lookup after a change, even for a const dialog. The size
  // test also catches entries that became fewer than the names indexed.
  if (d.name_index_version != d.entries_version || d.name_index.size() > d.entries.size()) {
    d.name_index.clear();
    d.name_index.reserve(d.entries.size());
    // emplace() keeps the first of two entries with the same name.
    for (std::uint32_t i = 0; i < d.entries.size(); ++i) d.name_index.emplace(d.entries[i].name, i);
    d.name_index_version = d.entries_version;
  }
  const auto it = d.name_index.find(name);
  // Points into d.entries, so it is good only until the listing is replaced.
  return it == d.name_index.end() ? nullptr : &d.entries[it->second];
}

bool is_selected(const FileDialog& d, std::string_view name) { return d.selected_set.contains(std::string(name)); }

void set_selection(FileDialog& d, std::vector<std::string> names) {
  // The list keeps the order in which names were selected and the set answers is_selected()
  // quickly. Both are set here together; changing one alone would make them disagree.
  d.selection = std::move(names);
  d.selected_set = std::unordered_set<std::string>(d.selection.begin(), d.selection.end());
}

void select_only(FileDialog& d, std::string_view name) {
  set_selection(d, {std::string(name)});
  d.anchor = std::string(name);
  d.focus = std::string(name);
  d.scroll_to_focus = true;
  // Last, because the name box and the preview are worked out from the new selection.
  sync_name_text(d);
}

void click_entry(FileDialog& d, std::string_view name, bool ctrl, bool shift) {
  // Ctrl adds or removes one name where several files may be picked; in the other modes it acts as
  // a plain click.
  if (d.mode == FileDialogMode::OpenMany && ctrl) {
    auto names = d.selection;
    auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end())
      names.erase(it);
    else
      names.emplace_back(name);
    set_selection(d, std::move(names));
    // The anchor moves even when the click removed the name, so a Shift click afterwards starts
    // its range here.
    d.anchor = std::string(name);
    d.focus = std::string(name);
    sync_name_text(d);
    return;
  }
  // Without an anchor there is no range to extend, and the click selects the one entry.
  if (d.mode == FileDialogMode::OpenMany && shift && d.anchor) {
    select_range(d, name);
    return;
  }
  select_only(d, name);
}

void select_range(FileDialog& d, std::string_view name) {
  const auto& rows = visible_entries(d);
  std::size_t start = 0;
  std::optional<std::size_t> end;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& n = d.entries[rows[k]].name;
    // An anchor that is not among the visible rows leaves start at 0, so the range then runs from
    // the first row.
    if (d.anchor && n == *d.anchor && start == 0) start = k;
    if (n == name && !end) end = k;
  }
  if (!end) return;
  // The range works in both directions: an anchor at row 5 and a click on row 2 select rows 2 to
  // 5. The anchor is not moved, so further Shift clicks measure from the same row.
  const auto [lo, hi] = std::minmax(start, *end);
  std::vector<std::string> names;
  for (std::size_t k = lo; k <= hi; ++k) names.push_back(d.entries[rows[k]].name);
  set_selection(d, std::move(names));
  d.focus = std::string(name);
  d.scroll_to_focus = true;
  sync_name_text(d);
}

void select_all(FileDialog& d) {
  if (d.mode != FileDialogMode::OpenMany) return;
  std::vector<std::string> names;
  // Visible rows only: files hidden by the search or the filter are not picked unseen.
  for (const auto i : visible_entries(d)) names.push_back(d.entries[i].name);
  set_selection(d, std::move(names));
  sync_name_text(d);
}

void sync_name_text(FileDialog& d) {
  std::vector<const ListEntry*> files;
  // Folders do not fill the name box in the file modes, so selecting one leaves a typed name as it
  // was.
  for (const ListEntry* e : selected_entries(d))
    if (!e->is_dir) files.push_back(e);
  switch (d.mode) {
    case FileDialogMode::Open:
    case FileDialogMode::SaveAs:
      if (files.size() == 1) d.name_text = files[0]->name;
      break;
    case FileDialogMode::OpenMany:
      if (files.size() == 1) {
        d.name_text = files[0]->name;
      } else if (files.size() > 1) {
        std::string text;
        // Gives the form "a.txt" "b.txt", which confirm_name() recognises by its first quote and
        // takes apart with split_quoted_names().
        for (const auto* f : files) text += (text.empty() ? "" : " ") + fmt::format("\"{}\"", f->name);
        d.name_text = std::move(text);
      }
      break;
    case FileDialogMode::ChooseFolder:
      if (d.selection.size() == 1)
        if (const ListEntry* e = find_entry(d, d.selection[0]); e && e->is_dir) d.name_text = e->name;
      break;
  }
  if (d.selection.size() != 1) return;
  const auto* local = as_local(d.place);
  // Previews are made for a single file in a local folder, and only while the preview is shown.
  if (!local || !d.store.show_preview) return;
  const ListEntry* e = find_entry(d, d.selection[0]);
  if (!e || e->is_dir) return;
  const std::string path = join_path(local->value, e->name);
  if (is_previewable_image(e->name)) {
    // The same picture, asked for or already there, does not start a second job.
    if (d.picture_preview && places_equal(local_place(d.picture_preview->path), local_place(path))) return;
    // Stored before the job starts, because apply_messages() accepts a picture only for the path
    // recorded here.
    d.picture_preview = PicturePreviewState{path, false, nullptr};
    if (d.worker) d.worker->start_picture_preview(path);
    return;
  }
  if (d.preview && places_equal(local_place(d.preview->path), local_place(path))) return;
  // No text yet marks a preview still on its way; the path stops the same file from being asked
  // for again meanwhile.
  d.preview = PreviewState{path, std::nullopt};
  if (d.worker) d.worker->start_preview(path);
}

void choose_filter(FileDialog& d, std::size_t index) {
  if (index >= d.filters.size()) return;
  // Copied before the index changes, as exchanging the extension needs both the old and the new
  // filter.
  const std::optional<FileFilter> before =
      d.filter_index < d.filters.size() ? std::optional(d.filters[d.filter_index]) : std::nullopt;
  // Picking from the list ends a pattern typed earlier, which would otherwise keep winning in
  // active_filter().
  d.custom_filter.reset();
  d.filter_index = index;
  if (d.mode == FileDialogMode::SaveAs && before) d.name_text = swap_filter_extension(d.name_text, *before, d.filters[index]);
}

std::string status_text(FileDialog& d) {
  // The total counts visible rows, while the selected count covers the whole selection, entries
  // hidden by the search included.
  const std::size_t total = visible_entries(d).size();
  if (d.selection.empty())
    return i18n::ui_english() ? fmt::format("{} item(s)", total) : fmt::format("{} élément(s)", total);
  std::string out = i18n::ui_english()
                        ? fmt::format("{} of {} item(s) selected", d.selection.size(), total)
                        : fmt::format("{} élément(s) sélectionné(s) sur {}", d.selection.size(), total);
  // Sizes come from the whole listing, so a selected entry the search hides still counts.
  std::uint64_t bytes = 0;
  for (const ListEntry* e : selected_entries(d))  // by the listing's index: the row is drawn each frame
    if (e->size) bytes += *e->size;
  // Entries without a known size add nothing, and a total of zero leaves the size out.
  if (bytes > 0) out += "  \u00B7  " + size_text(bytes);
  return out;
}

bool wants_thumbnail(const FileDialog& d, const ListEntry& e) {
  // 40 MiB, or 41943040 bytes. A file of exactly that size is already too large, and one of
  // unknown size gets no thumbnail.
  constexpr std::uint64_t kLargestThumbnailFile = 40ull << 20;
  return d.store.view == ViewMode::LargeIcons && !e.is_dir && !e.drive && e.size && *e.size < kLargestThumbnailFile &&
         as_local(d.place) && (is_previewable_image(e.name) || has_embedded_picture(e.name));
}

const ThumbnailState* thumbnail_of(FileDialog& d, const ListEntry& e, int side) {
  if (!wants_thumbnail(d, e)) return nullptr;
  // Asked for every tile at every frame: the path is made in kept storage.
  thread_local std::string path;
  join_path_into(path, as_local(d.place)->value, e.name);
  auto known = d.thumbnails.find(path);
  // The modification time decides whether the stored picture still belongs to the file; the entry
  // may also be one whose picture has not arrived.
  if (known != d.thumbnails.end() && known->second.modified == e.modified) return &known->second;
  constexpr std::size_t kThumbnailJobs = DialogWorker::kPictureThreads;
  // Nothing can be started yet, so another frame is asked for in order to try again.
  if (!d.worker) {
    jobs::request_repaint();
    return nullptr;
  }
  // At the cap, each job in flight asks for a frame when it answers.
  if (d.thumbnails_running >= kThumbnailJobs) return nullptr;
  // A file written since its picture was asked: the old picture shows until the new one comes.
  ++d.thumbnails_running;
  d.worker->start_thumbnail(path, side);
  if (known != d.thumbnails.end()) {
    // Recorded when the job starts, not when it answers, or the next frame would start the same
    // job again.
    known->second.modified = e.modified;
    return &known->second;
  }
  // The empty state goes in right away: apply_messages() keeps a picture only when its path is
  // found here. The pointer leads into d.thumbnails, which navigate() clears.
  return &d.thumbnails.emplace(path, ThumbnailState{.arrived = false, .picture = nullptr, .modified = e.modified}).first->second;
}

std::vector<std::string> name_suggestions(FileDialog& d) {
  std::vector<std::string> out;
  std::string_view typed = d.name_text;
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  // A leading quote means a list of several names, for which one completion makes no sense.
  if (typed.empty() || typed.front() == '"') return out;
  const std::string query = lower_text(typed);
  for (const std::uint32_t i : visible_entries(d)) {
    const ListEntry& e = d.entries[i];
    if (e.drive) continue;
    const std::string name = lower_text(e.name);
    // The name must be longer than the text, so a name typed in full is not suggested to itself.
    if (name.size() > query.size() && name.starts_with(query)) out.push_back(e.name);
    // Eight at most, taken in the order of the visible rows.
    if (out.size() == 8) break;
  }
  return out;
}

std::vector<const ListEntry*> selected_entries(const FileDialog& d) {
  std::vector<const ListEntry*> out;
  out.reserve(d.selection.size());
  // A selected name that is no longer listed is left out, so the result may be shorter than the
  // selection. The pointers are good until the listing changes.
  for (const auto& n : d.selection)
    if (const ListEntry* e = find_entry(d, n)) out.push_back(e);
  return out;
}

std::vector<NamedItem> selected_items(const FileDialog& d) {
  std::vector<NamedItem> out;
  for (const ListEntry* e : selected_entries(d)) out.push_back({e->name, e->is_dir});
  return out;
}

void begin_rename(FileDialog& d) {
  // Renaming needs exactly one name, and the drives under This PC are not renamed.
  if (d.selection.size() != 1 || is_computer(d.place)) return;
  d.rename = RenameEdit{d.selection[0], d.selection[0]};
  d.focus_rename = true;
}

void commit_rename(FileDialog& d) {
  if (!d.rename) return;
  RenameEdit edit = std::move(*d.rename);
  // The edit is closed whatever comes of it, so a refused name shows its message with the row back
  // to normal.
  d.rename.reset();
  const std::string name = trim(edit.text);
  // An empty or unchanged name counts as giving up, without a message.
  if (name.empty() || name == edit.old_name) return;
  // The check returns the reason for a refusal, or nothing when the name may be used.
  if (auto refused = validate_file_name(name)) {
    d.message = std::move(*refused);
    return;
  }
  if (d.worker)
    d.worker->start_rename(place_child(d.place, edit.old_name), place_child(d.place, name), pending::Select{name});
}

void start_new_folder(FileDialog& d) {
  if (is_computer(d.place)) return;
  std::vector<std::string> names;
  names.reserve(d.entries.size());
  // Names come from the whole listing and not the visible rows, so the new folder cannot clash
  // with one hidden by the search or the settings.
  for (const auto& e : d.entries) names.push_back(e.name);
  const std::string name = unique_name(ui("Nouveau dossier", "New folder"), names);
  // The folder is created under its proposed name first; once the new listing shows it,
  // apply_messages() selects it and opens its name for editing.
  if (d.worker) d.worker->start_create_folder(place_child(d.place, name), pending::SelectAndRename{name});
}

void start_delete(FileDialog& d, const std::vector<NamedItem>& items) {
  std::vector<DeleteItem> list;
  for (const auto& item : items) list.push_back({place_child(d.place, item.name), item.is_dir});
  if (d.worker) d.worker->start_delete_job(list);
  // Cleared at once, before the worker has answered, so that nothing else is started on names
  // about to go.
  set_selection(d, {});
}

void ask_delete(FileDialog& d) {
  if (is_computer(d.place) || d.selection.empty()) return;
  auto items = selected_items(d);
  if (items.empty()) return;
  // The question holds its own list, so a change of selection before the answer does not change
  // what is deleted.
  d.question = question::ConfirmDelete{std::move(items)};
}

std::vector<std::string> split_quoted_names(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    const std::size_t j = std::min(text.find('"', i), text.size());
    // Cutting at each quote also yields the blanks between names: "a" "b c" gives an empty piece,
    // a, a space, b c and an empty piece. Trimming empties the blanks and they are dropped.
    std::string piece = trim(text.substr(i, j - i));
    if (!piece.empty()) out.push_back(std::move(piece));
    i = j + 1;
  }
  return out;
}

std::optional<PickedItem> picked_item_for(const FileDialog& d, const Place& place) {
  if (const auto* l = as_local(place)) return picked::LocalPath{l->value};
  if (const auto* r = as_remote(place)) {
    // The item carries the whole favourite, so the caller can reach the server without the
    // dialog's store. This PC, or a favourite since removed, gives no item.
    if (const RemoteFavorite* f = find_remote(d.store, r->fav)) return picked::RemotePath{*f, r->path};
  }
  return std::nullopt;
}

void confirm_save_target(FileDialog& d, const Place& target, bool exists) {
  auto item = picked_item_for(d, target);
  if (!item) return;
  if (exists) {
    // The dialog stays open with the target kept in the question; answer_replace() finishes it or
    // lets the user go on.
    d.question = question::ConfirmReplace{std::move(*item)};
    return;
  }
  finish_dialog(d, {std::move(*item)});
}

std::string not_found_message(std::string_view typed) {
  return i18n::ui_english() ? fmt::format("“{}” cannot be found. Check the name and try again.", typed)
                            : fmt::format("« {} » est introuvable. Vérifiez le nom et réessayez.", typed);
}

namespace {

std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  return std::nullopt;
}

// A typed path made absolute: "~" is the home folder, anything relative lies in the current folder.
std::optional<std::string> typed_path(const FileDialog& d, const std::string& text) {
  // Alone or followed by a slash, "~" stands for the home folder: "~/a.txt" drops its first two
  // characters and the rest is joined to it. A name such as "~a.txt" is an ordinary one.
  if (text == "~" || text.starts_with("~/")) {
    const auto home = home_folder();
    if (!home) return std::nullopt;
    return text == "~" ? *home : join_path(*home, text.substr(2));
  }
  if (text.starts_with("/")) return text;
  if (const auto* l = as_local(d.place)) return join_path(l->value, text);
  // On a server or in This PC, relative text has no local folder to start from.
  return std::nullopt;
}

// Whether something is at the path, links not followed: a dangling link is there too.
bool exists_at(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_file(const std::string& path) {
  struct stat st {};
  // Whatever is not a folder counts as a file, with links followed; a dangling link does not.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void confirm_path(FileDialog& d, const std::string& path, const std::string& typed) {
  // A typed folder is opened, not picked, in save mode too. The box is emptied so that the path is
  // not taken for a file name in the new folder.
  if (is_folder(path)) {
    d.name_text.clear();
    const Place target = local_place(path);
    if (!places_equal(target, d.place)) navigate(d, target, true);
    return;
  }
  if (d.mode == FileDialogMode::SaveAs) {
    // With links not followed, a dangling link at the target still leads to the question before
    // replacing.
    confirm_save_target(d, local_place(path), exists_at(path));
    return;
  }
  if (is_file(path)) {
    finish_dialog(d, {picked::LocalPath{path}});
    return;
  }
  d.message = not_found_message(typed);
}

}  // namespace

// Works out what the text in the name box means; the first case that fits wins. Folder mode is
// settled on its own. Then come a quoted list, an empty box, a pattern, a path and a listed name;
// what remains is a new name to save or a name to try with the filter's extension. The order
// matters: a pattern must be caught before it is searched as a name, and a listed name is taken as
// it is before an extension is added.
void confirm_name(FileDialog& d) {
  d.message.reset();
  const std::string t = trim(d.name_text);
  if (d.mode == FileDialogMode::ChooseFolder) {
    std::optional<Place> target;
    if (!t.empty()) {
      // A file with the same name in another case is passed over until a folder is found.
      for (auto at = find_entry_ignoring_case(d.entries, 0, t); at; at = find_entry_ignoring_case(d.entries, *at + 1, t)) {
        if (d.entries[*at].is_dir) {
          target = folder_target(d, d.entries[*at]);
          break;
        }
      }
    }
    // With nothing typed, the folder being shown is the choice.
    if (!target) target = d.place;
    auto item = picked_item_for(d, *target);
    // This PC is not a folder that can be handed to the caller.
    if (!item) {
      d.message = std::string(ui("Choisissez un dossier.", "Choose a folder."));
      return;
    }
    finish_dialog(d, {std::move(*item)});
    return;
  }
  if (d.mode == FileDialogMode::OpenMany && t.starts_with('"')) {
    std::vector<PickedItem> items;
    for (const auto& piece : split_quoted_names(t)) {
      const ListEntry* e = find_entry(d, piece);
      // Names that are not listed, and folders, are skipped; if nothing is left, the text goes on
      // to the cases below.
      if (!e || e->is_dir) continue;
      if (auto item = picked_item_for(d, place_child(d.place, piece))) items.push_back(std::move(*item));
    }
    if (!items.empty()) {
      finish_dialog(d, std::move(items));
      return;
    }
  }
  if (t.empty()) {
    // Passed as a copy, since activating an entry replaces the selection that holds the name.
    if (d.selection.size() == 1) activate_entry(d, std::string(d.selection[0]));
    return;
  }
  if (t.find_first_of("*?") != std::string::npos) {
    // A text such as "*.png" narrows the listing and leaves the dialog open.
    d.custom_filter = FileFilter{t, {t}};
    return;
  }
  // A slash inside the text makes it a path only in a local folder, the one place it can be
  // resolved from.
  const bool pathlike = t.starts_with("/") || t == "~" || t.starts_with("~/") || (t.find('/') != std::string::npos && as_local(d.place));
  if (pathlike) {
    if (const auto path = typed_path(d, t)) {
      confirm_path(d, *path, t);
      return;
    }
  }
  // The listing's spelling is used from here on: typing "NOTES.TXT" picks the listed "notes.txt".
  if (const auto at = find_entry_ignoring_case(d.entries, 0, t)) {
    const ListEntry& e = d.entries[*at];
    if (e.is_dir) {
      d.name_text.clear();
      // The name is copied because e refers to an entry that navigate() clears.
      activate_entry(d, std::string(e.name));
      return;
    }
    const Place target = place_child(d.place, e.name);
    if (d.mode == FileDialogMode::SaveAs) {
      // Found in the listing, so the question before replacing is asked without another look at
      // the disk, even if the case differs.
      confirm_save_target(d, target, true);
    } else if (auto item = picked_item_for(d, target)) {
      finish_dialog(d, {std::move(*item)});
    }
    return;
  }
  if (d.mode == FileDialogMode::SaveAs) {
    if (is_computer(d.place)) {
      d.message = std::string(ui("Choisissez d'abord un dossier.", "Choose a folder first."));
      return;
    }
    if (auto refused = validate_file_name(t)) {
      d.message = std::move(*refused);
      return;
    }
    // The extension is settled first, and the checks below use the resulting name; testing the
    // typed one would miss an existing file that has the extension.
    const std::string n = d.filter_index < d.filters.size() ? with_filter_extension(t, d.filters[d.filter_index]) : t;
    bool exists = find_entry_ignoring_case(d.entries, 0, n).has_value();
    // The listing may be out of date, so the disk is asked as well in a local folder. On a server
    // the listing alone decides.
    if (const auto* l = as_local(d.place); l && !exists) exists = exists_at(join_path(l->value, n));
    confirm_save_target(d, place_child(d.place, n), exists);
    return;
  }
  std::optional<FileFilter> filter = d.custom_filter;
  if (!filter && d.filter_index < d.filters.size()) filter = d.filters[d.filter_index];
  if (!filter) {
    d.message = not_found_message(t);
    return;
  }
  const std::string n = with_filter_extension(t, *filter);
  // Only files count here, so a folder that happens to bear the completed name is not picked.
  if (const auto at = find_file_entry_ignoring_case(d.entries, 0, n)) {
    if (auto item = picked_item_for(d, place_child(d.place, d.entries[*at].name))) finish_dialog(d, {std::move(*item)});
    return;
  }
  d.message = not_found_message(t);
}

std::size_t move_target(std::size_t count, std::optional<std::size_t> c, MoveKey key, std::size_t step) {
  const std::size_t last = count == 0 ? 0 : count - 1;
  // A step of 0 would leave Up and Down without effect.
  step = std::max<std::size_t>(step, 1);
  // With no current row, End goes to the last and the other keys to the first.
  if (!c) return key == MoveKey::End ? last : 0;
  switch (key) {
    // Stops at the last row: 10 rows, row 8 and a step of 4 give 9. The Up case tests before
    // subtracting, as the values are unsigned: row 2 with a step of 4 gives 0.
    case MoveKey::Down: return std::min(*c + step, last);
    case MoveKey::Up: return *c < step ? 0 : *c - step;
    case MoveKey::Right: return std::min(*c + 1, last);
    case MoveKey::Left: return *c == 0 ? 0 : *c - 1;
    case MoveKey::Home: return 0;
    case MoveKey::End: return last;
  }
  return 0;
}

void move_selection(FileDialog& d, MoveKey key, bool extend) {
  const auto& rows = visible_entries(d);
  if (rows.empty()) return;
  std::optional<std::size_t> current;
  // The focus is kept as a name, so it survives sorting. If its row is hidden, current stays empty
  // and the move starts from an end of the list.
  if (d.focus)
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (d.entries[rows[k]].name == *d.focus) {
        current = k;
        break;
      }
  // In the views other than Details, Up and Down cross a whole line of tiles; Left and Right still
  // move by one.
  const std::size_t step = d.store.view == ViewMode::Details ? 1 : d.grid_columns;
  const std::size_t target = move_target(rows.size(), current, key, step);
  if (target >= rows.size()) return;
  const std::string name = d.entries[rows[target]].name;
  if (extend && d.mode == FileDialogMode::OpenMany)
    select_range(d, name);
  else
    select_only(d, name);
}

void type_to_select(FileDialog& d, std::string_view typed, double now) {
  if (typed.empty()) return;
  // A pause of more than a second starts a new word; "r" and "e" typed faster look for "re".
  if (now - d.type_ahead_time > 1.0) d.type_ahead.clear();
  d.type_ahead += i18n::to_lower_utf8(typed);
  d.type_ahead_time = now;
  // The search starts at the first row each time, so typing more letters can stay on the entry
  // already selected.
  for (const auto i : visible_entries(d)) {
    const ListEntry& e = d.entries[i];
    const std::string shown = i18n::to_lower_utf8(e.drive ? drive_text(*e.drive) : e.name);
    if (shown.starts_with(d.type_ahead)) {
      select_only(d, std::string(e.name));
      return;
    }
  }
}

void answer_delete(FileDialog& d, bool confirmed) {
  if (!d.question) return;
  const auto* del = std::get_if<question::ConfirmDelete>(&*d.question);
  if (!del) return;
  // Copied before the question is cleared, since del points into it.
  const auto items = del->items;
  d.question.reset();
  if (confirmed) start_delete(d, items);
}

void answer_replace(FileDialog& d, bool replace) {
  if (!d.question) return;
  const auto* rep = std::get_if<question::ConfirmReplace>(&*d.question);
  if (!rep) return;
  // Taken out before the question that holds it is cleared.
  PickedItem item = rep->item;
  d.question.reset();
  if (replace) finish_dialog(d, {std::move(item)});
}

namespace {

// The port a form's text names: digits after one optional "+" (leading zeros allowed), 0 to 65535.
std::optional<std::uint16_t> port_of_text(std::string_view text) {
  std::string t = trim(text);
  if (t.starts_with('+')) t.erase(0, 1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // Drops leading zeros but keeps the last digit: "0022" becomes "22" and "000" becomes "0". The
  // length test after it counts the digits that matter and keeps the conversion within range.
  t.erase(0, std::min(t.find_first_not_of('0'), t.size() - 1));
  if (t.size() > 5) return std::nullopt;
  const unsigned long v = std::stoul(t);
  if (v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

}  // namespace

std::uint16_t parse_port(std::string_view text, RemoteProtocol protocol) {
  // Text that names no port gives the protocol's default.
  return port_of_text(text).value_or(default_port(protocol));
}

void submit_remote_form(FileDialog& d, question::RemoteForm form) {
  RemoteFavorite f = std::move(form.favourite);
  f.host = trim(f.host);
  f.port = parse_port(form.port_text, f.protocol);
  // The starting folder is made absolute: "pub" becomes "/pub" and an empty text "/".
  if (!f.root_path.starts_with('/')) f.root_path = "/" + f.root_path;
  protect_password(f, form.remember && !form.password.empty() ? std::optional<std::string>(form.password) : std::nullopt);
  // The password serves this run whether or not it is to be remembered; only the line above
  // decides what is kept with the favourite.
  f.entered_password = form.password.empty() ? std::nullopt : std::optional<std::string>(form.password);
  // The open connection was made with the old settings and would be used again if it stayed.
  if (!form.is_new && d.worker) d.worker->close_connection(f.id);
  // The id comes from the store, as f has been moved away and a new favourite may receive its id
  // there.
  const std::uint64_t id = upsert_remote(d.store, std::move(f));
  save_dialog_store(d);
  open_remote_favorite(d, id);
}

void answer_password(FileDialog& d, const question::Password& prompt) {
  for (auto& f : d.store.remotes) {
    if (f.id != prompt.favourite) continue;
    // The password must be in the store before navigate() below, which reads the favourite from
    // there to connect.
    f.entered_password = prompt.password;
    if (prompt.remember) protect_password(f, prompt.password);
  }
  save_dialog_store(d);
  auto target = std::move(d.pending_navigation);
  d.pending_navigation.reset();
  // Without a waiting move, the password is kept for later and nothing is opened.
  if (!target) return;
  // Closed first, so that navigate() makes a new connection with the new password instead of
  // finding the old one.
  if (const auto* r = as_remote(*target); r && d.worker) d.worker->close_connection(r->fav);
  navigate(d, *target, true);
}

void answer_remove_favorite(FileDialog& d, std::uint64_t id, bool confirmed) {
  if (!confirmed) return;
  if (d.worker) d.worker->close_connection(id);
  // The dialog leaves the server while the favourite still exists; afterwards the current place
  // would refer to nothing.
  if (const auto* r = as_remote(d.place); r && r->fav == id) navigate(d, computer_place(), true);
  remove_remote(d.store, id);
  save_dialog_store(d);
}

void answer_host_key(FileDialog& d, bool trust) {
  if (!d.host_key_question) return;
  const std::uint64_t favourite = d.host_key_question->favourite;
  // Answered before the question is cleared, because the reply channel is part of it. The
  // favourite's id was copied for the same reason.
  if (d.host_key_question->reply) (void)d.host_key_question->reply->send(trust);
  d.host_key_question.reset();
  // A refusal also gives up the connection and the move that waited for it, so the dialog stays
  // where it was.
  if (!trust) {
    if (d.worker) d.worker->close_connection(favourite);
    d.pending_navigation.reset();
    d.connecting.reset();
  }
}

question::RemoteForm new_remote_form() {
  question::RemoteForm form;
  form.favourite.protocol = RemoteProtocol::Sftp;
  form.favourite.root_path = "/";
  form.port_text = std::to_string(default_port(form.favourite.protocol));
  return form;
}

question::RemoteForm edit_remote_form(const RemoteFavorite& favourite) {
  question::RemoteForm form;
  form.favourite = favourite;
  form.port_text = std::to_string(favourite.port);
  // Only a password entered in this run is filled in. One kept with the favourite shows as the
  // ticked "remember" alone.
  form.password = favourite.entered_password.value_or(std::string());
  form.remember = favourite.password_protected.has_value();
  form.is_new = false;
  return form;
}

bool remote_form_valid(const question::RemoteForm& form) {
  // Stricter than parse_port(), which would quietly use the default: here the port text must name
  // a port by itself.
  return !trim(form.favourite.host).empty() && port_of_text(form.port_text).has_value();
}

void remote_protocol_changed(question::RemoteForm& form, RemoteProtocol before) {
  // A port still at the old protocol's default follows the change; one typed by hand, such as
  // 2222, stays.
  if (form.port_text == std::to_string(default_port(before)))
    form.port_text = std::to_string(default_port(form.favourite.protocol));
}

void open_remote_favorite(FileDialog& d, std::uint64_t id) {
  const RemoteFavorite* f = find_remote(d.store, id);
  if (!f) return;
  const Place root{place::Remote{id, f->root_path.empty() ? std::string("/") : f->root_path}};
  // An SFTP server may take the user's key instead: its password is asked only once it is refused.
  if (f->protocol != RemoteProtocol::Sftp && !f->username.empty() && !f->entered_password && !f->password_protected &&
      !(d.worker && d.worker->connected(id))) {
    // The destination waits here while the password is asked, and answer_password() goes on from
    // it.
    d.pending_navigation = root;
    d.question = question::Password{id, {}, false};
    return;
  }
  if (!places_equal(root, d.place)) navigate(d, root, true);
}

std::string item_display_name(const PickedItem& item) {
  if (const auto* l = std::get_if<picked::LocalPath>(&item)) {
    // Takes what follows the last slash: "/docs/a.txt" gives "a.txt".
    const auto slash = l->path.rfind('/');
    return slash == std::string::npos ? l->path : l->path.substr(slash + 1);
  }
  const auto& r = std::get<picked::RemotePath>(item);
  const auto slash = r.path.rfind('/');
  return slash == std::string::npos ? r.path : r.path.substr(slash + 1);
}

std::vector<Crumb> breadcrumb_segments(const FileDialog& d) {
  std::vector<Crumb> out;
  if (const auto* r = as_remote(d.place)) {
    // A remote place starts at its server, never at This PC.
    const RemoteFavorite* f = find_remote(d.store, r->fav);
    out.push_back({f ? remote_display_name(*f) : std::string(), Place{place::Remote{r->fav, "/"}}});
    std::string path;
    std::string_view rest = r->path;
    while (!rest.empty()) {
      const auto slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      // The leading slash and doubled ones give empty parts, which are skipped: "/pub/docs" gives
      // the crumbs for "/", "/pub" and "/pub/docs".
      if (part.empty()) continue;
      path += "/";
      path += part;
      out.push_back({std::string(part), Place{place::Remote{r->fav, path}}});
    }
    return out;
  }
  std::vector<Crumb> down;
  std::optional<Place> p = d.place;
  // Walks from the place up to its root, so the crumbs are gathered last first; they are put in
  // reverse after This PC at the end.
  while (p && !is_computer(*p)) {
    const std::optional<Place> parent = place_parent(*p);
    std::string label = place_display_name(*p).value_or(std::string("/"));
    // A root has no name of its own: it reads as its volume when the volume is listed.
    if (!parent || is_computer(*parent))
      for (const DriveInfo& drive : d.drives)
        if (places_equal(local_place(drive.root), *p)) {
          label = drive_text(drive);
          break;
        }
    down.push_back({std::move(label), *p});
    p = parent;
  }
  out.push_back({std::string(ui("Ce PC", "This PC")), computer_place()});
  out.insert(out.end(), std::make_move_iterator(down.rbegin()), std::make_move_iterator(down.rend()));
  return out;
}

void begin_address_edit(FileDialog& d) {
  // For a remote place the path alone is offered, without its server; apply_address_text() reads
  // it back as a path on the same server.
  if (const auto* l = as_local(d.place))
    d.address_edit = l->value;
  else if (const auto* r = as_remote(d.place))
    d.address_edit = r->path;
  else
    d.address_edit = std::string();
  d.focus_address = true;
}

std::vector<std::pair<std::size_t, Crumb>> elide_breadcrumb(const std::vector<Crumb>& crumbs) {
  std::vector<std::pair<std::size_t, Crumb>> out;
  // From seven crumbs on, the first and the last four are kept: nine give 0, 5, 6, 7 and 8. The
  // original index goes with each, so the jump from 0 to 5 shows where crumbs were left out.
  for (std::size_t i = 0; i < crumbs.size(); ++i)
    if (crumbs.size() < 7 || i == 0 || i + 4 >= crumbs.size()) out.emplace_back(i, crumbs[i]);
  return out;
}

void escape_pressed(FileDialog& d) {
  // One press closes one thing, and the dialog itself comes last. The host key comes first and
  // goes through its answer function, because a reply must be sent.
  if (d.host_key_question) {
    answer_host_key(d, false);
  } else if (d.question) {
    d.question.reset();
    // A password question has a move waiting behind it, which must not start later on its own.
    d.pending_navigation.reset();
  } else if (d.rename) {
    d.rename.reset();
  } else if (d.address_edit) {
    d.address_edit.reset();
  } else {
    cancel_dialog(d);
  }
}

}  // namespace vx::file_dialog
