#pragma once
// The per-user configuration folder and the list of recent documents kept in it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::persist {

// APPDATA/Vextrel when APPDATA is set, else HOME/.config/vextrel, else none. An empty variable counts
// as unset, so that nothing is ever written relative to the working folder. Does not create the folder.
std::optional<std::filesystem::path> config_dir();

bool is_valid_utf8(std::string_view text);

// The first C0 or C1 control character or DEL of UTF-8 text, as its code point; none when it holds none.
// Such a character in a name or a path would become part of a file name, a drawing or a script.
std::optional<char32_t> first_control_character(std::string_view text);
// The text with `with` in place of each of those characters, for a message that shows it on one line.
std::string control_characters_replaced(std::string_view text, char with);

// Bytes as UTF-8 text: every sequence that is not valid UTF-8 becomes U+FFFD.
std::string utf8_text(std::string_view bytes);

// A path as UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

inline constexpr std::size_t kMaxRecentFiles = 8;

std::optional<std::filesystem::path> recents_path();

// The stored list, most recent first; a missing file or one that is not a JSON list gives an empty list.
// An entry that is not a text is passed over and named in `left_out` (its JSON, shortened).
std::vector<std::string> read_recents(const std::filesystem::path& recents_file,
                                      std::vector<std::string>* left_out = nullptr);

// Puts `document` first (dropping entries that name it in another letter case), keeps eight entries and
// stores the list. Failures to store are ignored: the new list is returned all the same.
std::vector<std::string> add_recent_file(const std::filesystem::path& recents_file,
                                         const std::filesystem::path& document);

// The entries that name existing files, in their order.
std::vector<std::string> existing_only(std::vector<std::string> list);

// After a document was opened or saved: stores it and returns the entries naming existing files.
std::vector<std::string> note_recent_file(const std::filesystem::path& document);

// The list to show at start-up: the stored entries that name existing files.
std::vector<std::string> recent_files(std::vector<std::string>* left_out = nullptr);

}  // namespace vx::persist
