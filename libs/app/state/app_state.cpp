/*
 * Keeps the process-wide document key counter, names the edit modes, and starts and stops the
 * control server that a state owns.
 */
#include "app/state/app_state.hpp"

#include <atomic>

#include "control/control_server.hpp"
#include "jobs/thread.hpp"

namespace vx::app {
namespace {

std::atomic<std::uint64_t> document_keys{1};

}  // namespace

std::string_view edit_mode_name(EditMode mode) {
  switch (mode) {
    case EditMode::Part: return "part";
    case EditMode::Sketch: return "sketch";
    case EditMode::Assembly: return "assembly";
    case EditMode::Form: return "form";
    case EditMode::Sketch3d: return "sketch3d";
    case EditMode::Drawing: return "drawing";
  }
  return "part";
}

std::uint64_t next_document_key() { return document_keys.fetch_add(1); }

void raise_document_key(std::uint64_t key) {
  const std::uint64_t wanted = key + 1;
  std::uint64_t current = document_keys.load();
  // A failed exchange reloads `current`, so a counter another thread raised is never lowered: from
  // 5, key 9 gives 10 and key 3 leaves 5.
  while (current < wanted && !document_keys.compare_exchange_weak(current, wanted)) {}
}

std::expected<void, std::string> start_control_service(AppState& app, bool mcp_http_open) {
  // Captures `ui` and not `app`, since the state can be moved while the server runs.
  control::UiWaker wake = [ui = app.ui] {
    if (ui) ui->request_repaint(std::chrono::milliseconds(0));
    else jobs::request_repaint();
  };
  auto started = control::start_control_server(std::move(wake), {mcp_http_open});
  if (!started) return std::unexpected(std::move(started.error()));
  app.control_server = std::move(*started);
  return {};
}

void stop_control_service(AppState& app) {
  // Lets a second stop, or one without a server, pass.
  if (!app.control_server) return;
  app.control_server->close_calls();
  app.control_server.reset();
}

}  // namespace vx::app
