#pragma once
// The one item that stands for a whole document: its tab shows the document's title, opening the
// document again activates it, inserting the document inserts it.
#include <optional>

#include "doc-model/document/document.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::app {

// A part or an assembly, never a drawing; none for a document without a part or usable assembly.
std::optional<doc::DocumentItem> document_root_item(const doc::Document& document);

// The item to show for a document whose recorded one is gone: the only part of a document without
// assemblies, else the first assembly no other assembly uses, else the only part with features, else
// the first part.
doc::DocumentItem default_active_item(const doc::Document& document);

}  // namespace vx::app
