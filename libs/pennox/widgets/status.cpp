#include "pennox/widgets/status.hpp"

#include "pennox/widgets/labels.hpp"

namespace vx::widgets {

Color status_colour(StatusKind kind) {
  const theme::Palette& p = theme::active_palette();
  switch (kind) {
    case StatusKind::Neutral: return p.text_muted();
    case StatusKind::Info: return p.accent();
    case StatusKind::Ok: return p.success();
    case StatusKind::Warn: return p.warning();
    case StatusKind::Critical: return p.danger();
  }
  return p.text_muted();
}

void show_status_message(std::optional<StatusMessage>& holder, Ui& ui) {
  if (!holder) return;
  const auto now = ui.ctx().now();
  const auto elapsed = holder->set > now ? std::chrono::steady_clock::duration::zero() : now - holder->set;
  if (elapsed >= STATUS_LIFETIME) {
    holder.reset();
    return;
  }
  // A message longer than the room left of the readouts ends in "…" there (the registry and the log keep
  // it whole), rather than being drawn under them on a narrow window.
  const pennox::FontId font = ui.style().font("Body");
  const Response shown = ui.label(fitted_text(ui, font, holder->text, ui.available_size().x), font,
                                  status_colour(holder->kind));
  register_widget(ui, "status", holder->text, shown);
  ui.ctx().repaint().request_at(now + (STATUS_LIFETIME - elapsed));
}

}  // namespace vx::widgets
