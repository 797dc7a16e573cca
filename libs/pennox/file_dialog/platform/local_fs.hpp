#pragma once
// The local file system as the dialog sees it: folder listings, new folders and renames. Errors are
// texts ready for the message line, in the language of the moment.
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "pennox/file_dialog/entry.hpp"

namespace vx::file_dialog {

// The items of a folder in the order the system gives them ("." and ".." left out, an item that
// cannot be looked at skipped). A link is looked through once: to a folder it is a folder, dangling or
// looping it is a file without size; nothing walks links further.
// `progress`, when given, is shown the items read so far while the folder is being read.
std::expected<std::vector<ListEntry>, std::string> list_directory(
    const std::string& folder, const std::function<void(const std::vector<ListEntry>&)>& progress = {});

// Exactly that folder (its parent must exist); an existing one is the system's error.
std::expected<void, std::string> create_folder(const std::string& path);

// Never replaces: an existing item at `to` (a dangling link included) gives "An item with this name
// already exists." and neither item changes.
std::expected<void, std::string> rename_item(const std::string& from, const std::string& to);

// "<the system's message> (os error N)".
std::string os_error_text(int error);

// "Un élément de ce nom existe déjà." / "An item with this name already exists."
std::string already_exists_text();

}  // namespace vx::file_dialog
