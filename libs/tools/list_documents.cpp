// list_documents.
#include "app/document/titles.hpp"
#include "app/documents/open_documents.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {

// Describes the open documents that are not shown. The index is the position in the given span, so
// it holds only as long as that list is unchanged. A document without a file has a null path.
Json background_document_rows(std::span<const app::OpenDocument> documents) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const auto& d = documents[i];
    Json r = Json::object();
    r["index"] = record::num_u(i);
    r["name"] = app::document_title_of(d.path);
    r["path"] = d.path ? Json(d.path->string()) : Json();
    r["modified"] = app::document_modified(d);
    r["shown"] = false;
    rows.push_back(std::move(r));
  }
  return rows;
}

ToolResult list_documents_tool(app::AppState& app) {
  Json open = Json::array();
  Json current = Json::object();
  // The shown document is not in the background list, so it has no index there; null keeps it from
  // being taken for row 0.
  current["index"] = Json();
  current["name"] = app::document_title_of(app.document_path);
  current["path"] = app.document_path ? Json(app.document_path->string()) : Json();
  // An open sketch, form or 3D sketch counts as modified by itself, whatever document_modified
  // answers for the document.
  const bool editing = app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
                       app.edit_mode == app::EditMode::Sketch3d;
  current["modified"] = editing || app::document_modified(app);
  current["shown"] = true;
  open.push_back(std::move(current));
  // The shown document stays first and the background rows follow in their own order.
  for (auto& row : background_document_rows(*app.background_documents)) open.push_back(std::move(row));
  Json r = Json::object();
  r["open"] = std::move(open);
  r["recent"] = recent_file_texts(app.recent_files);
  return r;
}

}  // namespace vx::tools
