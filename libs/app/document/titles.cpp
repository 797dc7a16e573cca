#include "app/document/titles.hpp"

#include "app/document/root_item.hpp"
#include "app/document_jobs.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::string document_title_of(const std::optional<std::filesystem::path>& path) {
  if (path && path->has_filename()) {
    std::string name = path_to_text(*path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    return name;
  }
  return std::string(i18n::ui("Sans titre", "Untitled"));
}

std::optional<std::string> item_name(const doc::Document& document, const doc::DocumentItem& item) {
  return std::visit(
      [&](const auto& it) -> std::optional<std::string> {
        using T = std::decay_t<decltype(it)>;
        const auto pick = [&](const auto& list) -> std::optional<std::string> {
          if (it.value >= list.size()) return std::nullopt;
          return list[it.value].name;
        };
        if constexpr (std::is_same_v<T, doc::document_item::Part>) return pick(document.parts);
        else if constexpr (std::is_same_v<T, doc::document_item::Assembly>) return pick(document.assemblies);
        else return pick(document.drawings);
      },
      item);
}

std::string item_display_name(const doc::Document& document, const std::optional<std::filesystem::path>& path,
                              const doc::DocumentItem& item) {
  if (path && document_root_item(document) == item) return document_title_of(path);
  return item_name(document, item).value_or(std::string());
}

std::vector<DocumentTab> document_tabs(const TabContext& context) {
  std::vector<DocumentTab> tabs;
  tabs.reserve(context.open_items.size());
  const bool closable = context.open_items.size() > 1 || context.other_documents;
  for (const doc::DocumentItem& item : context.open_items) {
    DocumentTab tab;
    tab.item = item;
    tab.label = item_display_name(context.document, context.path, item);
    std::string own = item_name(context.document, item).value_or(std::string());
    tab.hover = tab.label != own ? tab.label + ".vxtl — " + own : own;
    tab.active = item == context.current;
    tab.closable = closable;
    tab.marker = tab.active && context.marked;
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

}  // namespace vx::app
