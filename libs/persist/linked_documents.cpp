#include "persist/linked_documents.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"

namespace vx::persist {
namespace {

namespace fs = std::filesystem;

thread_local std::vector<fs::path> loading_stack;
thread_local std::size_t circular_skips = 0;

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

LinkLoadingScope::LinkLoadingScope(fs::path resolved) { loading_stack.push_back(std::move(resolved)); }
LinkLoadingScope::~LinkLoadingScope() { loading_stack.pop_back(); }
std::size_t link_loading_depth() { return loading_stack.size(); }
std::size_t circular_links_skipped() { return circular_skips; }

std::optional<fs::path> locate_linked_document(std::string_view link_path, const std::optional<fs::path>& base_folder,
                                               std::vector<std::string>& warnings) {
  std::string name = file_display_name(link_path);
  fs::path given{std::string(link_path)};
  // A relative link is relative to the document that holds it, never to the process's working folder.
  std::optional<fs::path> direct;
  if (given.is_absolute()) direct = given;
  else if (base_folder && !given.empty()) direct = fs::absolute(*base_folder / given).lexically_normal();
  std::optional<fs::path> resolved;
  if (direct && is_file(*direct)) {
    resolved = direct;
  } else if (base_folder && !given.filename().empty() && is_file(*base_folder / given.filename())) {
    resolved = *base_folder / given.filename();
    warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : document lie retrouve a cote du document ({})",
                                                            "{}: linked document found next to the document ({})")),
                                   name, path_text(*resolved)));
  } else {
    warnings.push_back(fmt::format(
        fmt::runtime(i18n::model("{} : document lie introuvable ({})", "{}: linked document not found ({})")), name,
        link_path));
    return std::nullopt;
  }
  if (std::find(loading_stack.begin(), loading_stack.end(), *resolved) != loading_stack.end()) {
    ++circular_skips;
    warnings.push_back(
        fmt::format(fmt::runtime(i18n::model("{} : lien circulaire ignore", "{}: circular link ignored")), name));
    return std::nullopt;
  }
  return resolved;
}

}  // namespace vx::persist
