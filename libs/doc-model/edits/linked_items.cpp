#include "doc-model/edits/linked_items.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "record/record.hpp"

namespace vx::doc {

namespace {

// The field-by-field text of what a refresh may replace (its parts and assemblies; nothing else changes).
std::string linked_items_text(const Document& d) {
  return record::text_form(d.parts) + '\n' + record::text_form(d.assemblies);
}

void add_path(std::vector<std::string>& paths, const std::optional<Link>& link) {
  if (link && std::find(paths.begin(), paths.end(), link->path) == paths.end()) paths.push_back(link->path);
}

// The item named `name`, else the only one when there is exactly one.
template <class List>
std::optional<Index> linked_item(const List& items, const std::string& name) {
  for (Index i = 0; i < items.size(); ++i)
    if (items[i].name == name) return i;
  if (items.size() == 1) return 0;
  return std::nullopt;
}

// A name no other item of the list bears: links find items by their names. The link of a copy renamed
// so still names the item in its own file.
template <class List>
std::string free_name(const List& items, const std::string& wanted) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const auto& item : items) names.push_back(item.name);
  return unique_name(names, wanted);
}

// Whether an item of the list other than `self` bears the name.
template <class List>
bool name_taken(const List& items, const std::string& name, Index self) {
  for (Index i = 0; i < items.size(); ++i)
    if (i != self && items[i].name == name) return true;
  return false;
}

// Assemblies of a linked file may nest; each level is imported once per call chain, so a damaged file
// whose assemblies contain one another cannot make the import run forever.
ComponentSource import_source(Document& d, const Document& l, const ComponentSource& source, const std::string& path,
                              std::vector<Index>& open) {
  if (const auto* p = std::get_if<component_source::Part>(&source)) {
    auto part = standalone_part(l, p->value, path);
    if (!part) return source;
    for (Index i = 0; i < d.parts.size(); ++i)
      if (d.parts[i].link == part->link) {
        // The copy keeps the name it bears here: a free one where the file's is another part's.
        part->name = std::move(d.parts[i].name);
        d.parts[i] = std::move(*part);
        return component_source::Part{i};
      }
    part->name = free_name(d.parts, part->name);
    d.parts.push_back(std::move(*part));
    return component_source::Part{d.parts.size() - 1};
  }
  const Index a = std::get<component_source::Assembly>(source).value;
  if (a >= l.assemblies.size() || std::find(open.begin(), open.end(), a) != open.end()) return source;
  open.push_back(a);
  Assembly copy = l.assemblies[a];
  for (auto& c : copy.components) c.source = import_source(d, l, c.source, path, open);
  open.pop_back();
  copy.link = Link{path, copy.name};
  for (Index i = 0; i < d.assemblies.size(); ++i)
    if (d.assemblies[i].link == copy.link) {
      // As a part's copy, it keeps the name it bears here.
      copy.name = std::move(d.assemblies[i].name);
      d.assemblies[i] = std::move(copy);
      return component_source::Assembly{i};
    }
  copy.name = free_name(d.assemblies, copy.name);
  d.assemblies.push_back(std::move(copy));
  return component_source::Assembly{d.assemblies.size() - 1};
}

}  // namespace

std::optional<RepeatedLinkedName> repeated_linked_name(const Document& linked, const ComponentSource& source) {
  // Counted once, so that the walk stays linear in the items however many it reaches.
  const auto name_counts = [](const auto& items) {
    std::unordered_map<std::string_view, std::size_t> counts;
    counts.reserve(items.size());
    for (const auto& item : items) ++counts[item.name];
    return counts;
  };
  const auto part_names = name_counts(linked.parts), assembly_names = name_counts(linked.assemblies);
  const auto repeated = [](const auto& counts, const std::string& name) { return counts.at(name) > 1; };
  std::vector<bool> seen_parts(linked.parts.size()), seen_assemblies(linked.assemblies.size());
  std::vector<ComponentSource> pending{source};
  while (!pending.empty()) {
    const ComponentSource next = pending.back();
    pending.pop_back();
    if (const auto* p = std::get_if<component_source::Part>(&next)) {
      if (p->value >= linked.parts.size() || seen_parts[p->value]) continue;
      seen_parts[p->value] = true;
      if (repeated(part_names, linked.parts[p->value].name)) return RepeatedLinkedName{false, linked.parts[p->value].name};
      continue;
    }
    const Index a = std::get<component_source::Assembly>(next).value;
    if (a >= linked.assemblies.size() || seen_assemblies[a]) continue;
    seen_assemblies[a] = true;
    if (repeated(assembly_names, linked.assemblies[a].name)) return RepeatedLinkedName{true, linked.assemblies[a].name};
    for (const Component& c : linked.assemblies[a].components) pending.push_back(c.source);
  }
  return std::nullopt;
}

std::vector<std::string> linked_file_paths(const Document& document) {
  std::vector<std::string> paths;
  for (const auto& p : document.parts) add_path(paths, p.link);
  for (const auto& a : document.assemblies) add_path(paths, a.link);
  return paths;
}

std::optional<Part> standalone_part(const Document& document, Index part, const std::string& path) {
  if (part >= document.parts.size()) return std::nullopt;
  Part copy = document.parts[part];
  for (const auto& g : document.parameters) {
    const bool defined = std::any_of(copy.parameters.begin(), copy.parameters.end(),
                                     [&](const Parameter& p) { return p.name == g.name; });
    if (!defined) copy.parameters.push_back(g);
  }
  copy.link = Link{path, copy.name};
  return copy;
}

ComponentSource import_component_source(Document& document, const Document& linked, const ComponentSource& source,
                                        const std::string& path) {
  std::vector<Index> open;
  return import_source(document, linked, source, path, open);
}

bool refresh_linked_items(Document& document, const LinkedDocuments& linked) {
  // Compared by their text, so that a value that never equals itself (a NaN) is no change.
  const std::string before = linked_items_text(document);
  const Index assemblies = document.assemblies.size();
  for (Index i = 0; i < assemblies; ++i) {
    const auto link = document.assemblies[i].link;
    if (!link) continue;
    const auto file = linked.find(link->path);
    if (file == linked.end()) continue;
    const auto at = linked_item(file->second.assemblies, link->item);
    if (!at || repeated_linked_name(file->second, component_source::Assembly{*at})) continue;
    Assembly copy = file->second.assemblies[*at];
    std::vector<Index> open{*at};
    for (auto& c : copy.components) c.source = import_source(document, file->second, c.source, link->path, open);
    copy.link = Link{link->path, copy.name};
    // The name the assembly bears here stays when the file's is another assembly's.
    if (name_taken(document.assemblies, copy.name, i)) copy.name = document.assemblies[i].name;
    document.assemblies[i] = std::move(copy);
  }
  for (Index i = 0; i < document.parts.size(); ++i) {
    const auto link = document.parts[i].link;
    if (!link) continue;
    const auto file = linked.find(link->path);
    if (file == linked.end()) continue;
    const auto at = linked_item(file->second.parts, link->item);
    if (!at) continue;
    Part updated = *standalone_part(file->second, *at, link->path);
    // The name the part bears here stays when the file's would be another part's too.
    if (name_taken(document.parts, updated.name, i)) updated.name = document.parts[i].name;
    document.parts[i] = std::move(updated);
  }
  return linked_items_text(document) != before;
}

LinkedItemLookup look_up_linked_items(const Document& document, const std::string& path, const Document& source) {
  LinkedItemLookup out;
  const auto look = [&](const auto& items, const auto& source_items) {
    for (const auto& item : items) {
      if (!item.link || item.link->path != path) continue;
      const auto at = linked_item(source_items, item.link->item);
      if (!at) {
        out.missing.push_back(item.link->item);
        continue;
      }
      if (const auto& inner = source_items[*at].link) out.inner_links.push_back(inner->path);
    }
  };
  look(document.parts, source.parts);
  look(document.assemblies, source.assemblies);
  return out;
}

}  // namespace vx::doc
