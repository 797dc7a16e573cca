#pragma once
// The material library's windows without a window: the Appearances window's categories and the outside
// catalogue's groups under a search text, the catalogue query and the package download with their
// per-frame poll, the "installed" test, and the library folder chosen through the file dialog.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "materials/catalogue.hpp"
#include "materials/library.hpp"

namespace vx::app {

// A run of consecutive entries of one category (or offers of one group) with those whose name (title)
// holds the filter: the search text trimmed and in lower case; all when it is empty. Runs without a
// passing entry are left out.
struct FilteredGroup {
  std::string name;
  std::vector<std::size_t> items;  // indices into the list
};
std::string search_filter(std::string_view search);
std::vector<FilteredGroup> library_categories(const materials::MaterialLibrary& entries, std::string_view search);
std::vector<FilteredGroup> offer_groups(const std::vector<materials::MaterialOffer>& offers, std::string_view search);

// The Appearances window's "Download" button: opens the download window and, unless the catalogue is
// being read or was read, starts reading it.
void open_material_downloads(AppState& app);
// Every frame: takes the query's and the package's outcome; true while either is pending (the caller
// asks for a repaint in 200 ms). A downloaded package rescans the library.
bool poll_downloads(AppState& app);
// A "Download" click: without a library folder the configuration folder's "materials" becomes it (none
// without a configuration folder: the choice is dropped); then the download starts, replacing one that
// ran.
void choose_offer(AppState& app, const materials::MaterialOffer& offer);
bool download_running(const AppState& app);
// The offer's folder can be listed in the library folder.
bool offer_installed(const AppState& app, const materials::MaterialOffer& offer);

// "Choose the folder..." / "Change folder...": the folder dialog, starting in the current folder.
void open_material_folder_dialog(AppState& app);
// "Reload": the library read again from its folder.
void reload_material_library(AppState& app);

}  // namespace vx::app
