#pragma once
// The application state of a new document whose first part is the given one, its rebuild finished, and
// that first part.
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app::test {

inline AppState state_of(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  return app;
}

inline doc::Part& part0(AppState& app) { return app.document->parts[0]; }
inline const doc::Part& part0(const AppState& app) { return app.document->parts[0]; }

}  // namespace vx::app::test
