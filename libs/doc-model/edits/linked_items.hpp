#pragma once
// Parts and assemblies that are linked copies of an item of another document file: the files a
// document links to, the copy of a part that stands in another document, and the refresh.
#include <map>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"

namespace vx::doc {

// Path text -> the document read from that file; built by the caller.
using LinkedDocuments = std::map<std::string, Document, std::less<>>;

// Each distinct path, parts first (in part order), then assemblies.
std::vector<std::string> linked_file_paths(const Document& document);

// A copy of the part with the global parameters it lacks, linked to item `name` of `path`.
// Nothing for an index beyond the parts.
std::optional<Part> standalone_part(const Document& document, Index part, const std::string& path);

// Brings the part or assembly `source` of `linked` into `document` (replacing an earlier copy with the
// same link, which keeps its name here; a new copy takes a name no other item of its kind bears, "Top (2)")
// and returns where it is now. A source beyond the linked document's lists is returned
// unchanged and brings nothing.
ComponentSource import_component_source(Document& document, const Document& linked, const ComponentSource& source,
                                        const std::string& path);

// An item that `source` brings in (itself, its sub-assemblies and their parts) whose name another item
// of its kind in `linked` bears too: links name items by their names, so a copy of either would be taken
// for the other's (an assembly would come to contain itself).
struct RepeatedLinkedName {
  bool assembly = false;
  std::string name;
};
std::optional<RepeatedLinkedName> repeated_linked_name(const Document& linked, const ComponentSource& source);

// True when the document changed. A linked assembly that would bring in a repeated name
// (repeated_linked_name) is left as it is. A linked item takes its file's name unless another item of its
// kind here bears it.
bool refresh_linked_items(Document& document, const LinkedDocuments& linked);

// What the items of `document` linked to `path` take from `source` (the file read there), as the refresh
// matches them (by name, else the only one of its kind): the name of each item `source` lacks, and the
// link of each source item that is itself a link (it comes in empty where that link is unresolved).
struct LinkedItemLookup {
  std::vector<std::string> missing;
  std::vector<std::string> inner_links;
};
LinkedItemLookup look_up_linked_items(const Document& document, const std::string& path, const Document& source);

}  // namespace vx::doc
