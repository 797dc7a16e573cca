/*
 * Shows the card of the job in progress and passes on a request to stop it. Each frame job_window
 * looks for a document job first and for a slow rebuild only without one, turns what it finds into
 * a JobPanelInput, and lets job_progress_panel draw it in a popup area. The panel only reports
 * that cancelling was asked; job_window acts on it once the area is drawn. Repaints are requested
 * on a timer, so the card appears and moves without user input.
 */
#include "gui/chrome/job_panel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/edit/rebuild_requests.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/state/app_state.hpp"
#include "app/view/busy_bar.hpp"
#include "gui/kit/text_styles.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/bars.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::chrome {

namespace {

constexpr float kJobCardLift = 56.0f;

using pennox::Rect;
using pennox::Ui;

// Paints the shapes of the bar computed for the track's area.
void paint_bar_shapes(Ui& ui, const std::vector<app::BarShape>& shapes) {
  for (const app::BarShape& b : shapes)
    widgets::paint_bar_part(ui, Rect{b.x0, b.y0, b.x1, b.y1}, b.radius,
                            b.color == app::BarColor::Track ? widgets::BarPart::Track : widgets::BarPart::Fill);
}

}  // namespace

// The segment's place depends on `seconds` alone, so the caller must pass a time that advances for
// it to move.
pennox::Rect paint_busy_bar(Ui& ui, float width, double seconds) {
  const Rect track = widgets::bar_area(ui, width, app::kJobBarHeight);
  paint_bar_shapes(ui, app::busy_bar_shapes(track.x0, track.y0, track.width(), seconds));
  return track;
}

// A negative time reads "0.0 s"; 12.34 reads "12.3 s".
std::string elapsed_text(double seconds) { return fmt::format("{:.1f} s", std::max(0.0, seconds)); }

bool job_progress_panel(Ui& ui, const JobPanelInput& input) {
  const theme::Palette& p = theme::active_palette();
  ui.expand_min({420.0f, 0.0f});
  widgets::ButtonOptions header;
  header.icon = "history";
  header.icon_tint = p.accent();
  header.text = input.label;
  header.text_color = p.accent();
  header.role = "job-cancel";
  const pennox::Response cancel = widgets::button(ui, header);
  // The header is drawn as a button either way, but its click counts only while the job can stop.
  const bool asked = cancel.clicked && input.cancellable;
  if (!input.message.empty()) {
    // Broken into lines as wide as the panel: the window sizes itself to its content, so a message laid
    // out on one line would widen it without end.
    const pennox::Rect room = ui.available_rect();
    // With 2000 points of room, a 500-point header wraps the message at 500 and a 300-point one at
    // 420; with 400 points of room it wraps at 400.
    const float wrap = std::min(room.width(), std::max(420.0f, cancel.rect.width()));
    Ui lines = ui.child(pennox::Rect{room.x0, room.y0, room.x0 + wrap, room.y1}, pennox::Layout::column());
    const pennox::Response m =
        widgets::wrapped_label(lines, input.message, p.text_secondary(), theme::font(ui.ctx(), theme::PROPORTIONAL, 12.0f));
    ui.take(lines);
    widgets::register_widget(ui, "label", input.message, m);
  }
  ui.add_space(10.0f);
  const float width = std::max(ui.available_size().x, 420.0f);
  Rect track;
  // Tests whether a fraction is present, not its value: a known 0.0 still draws the measured bar.
  if (input.progress) {
    track = widgets::bar_area(ui, width, app::kJobBarHeight);
    paint_bar_shapes(ui, app::job_bar_shapes(track.x0, track.y0, track.width(), input.progress, input.elapsed));
  } else {
    track = paint_busy_bar(ui, width, input.elapsed);
  }
  pennox::Response bar;
  bar.rect = track;
  widgets::register_widget(ui, "job-bar", input.progress ? "known" : "moving", bar);
  ui.add_space(12.0f);
  // The footer, from the right: Cancel when the job can stop, then the time taken so far.
  const std::string time = elapsed_text(input.elapsed);
  bool footer_asked = false;
  {
    // As wide as the bar, so that Cancel ends flush with the bar's right end.
    const Rect a = ui.available_rect();
    Ui row = ui.child(Rect{a.x0, a.y0, a.x0 + width, a.y0 + 26.0f}, pennox::Layout::rtl());
    if (input.cancellable) {
      widgets::ButtonOptions cancel_button;
      cancel_button.text = i18n::ui("Annuler", "Cancel");
      cancel_button.role = "job-footer-cancel";
      footer_asked = widgets::button(row, cancel_button).clicked;
      row.add_space(8.0f);
    }
    // Takes what Cancel left of the row and lays it left to right, which puts the time at the left
    // end.
    Ui left = row.child(row.available_rect(), pennox::Layout::row());
    widgets::register_widget(left, "label", time, kit::styled_label(left, kit::mono_text(time, p.text_muted())));
    row.take(left);
    ui.take(row);
  }
  ui.add_space(6.0f);
  return asked || footer_asked;
}

void job_window(app::AppState& app, pennox::Context& ctx) {
  const double now = std::chrono::duration<double>(ctx.now().time_since_epoch()).count();
  // The input's label and message are string views, so the cards they come from are declared at
  // function level and outlive the drawing below.
  std::optional<JobPanelInput> input;
  std::optional<app::DocumentJobCard> card = app::document_job_card(app, now);
  std::optional<app::RebuildJobCard> rebuild;
  if (card) {
    std::optional<float> fraction;
    // Without a progress object or a readable state the fraction stays empty, and the bar slides.
    if (const auto& job = *app.file_task; job && job->progress)
      if (auto state = job->progress->read()) fraction = state->fraction;
    input = JobPanelInput{card->name, true, card->phase, fraction, card->elapsed};
  } else if ((rebuild = app::rebuild_job_card(app))) {
    input = JobPanelInput{rebuild->name, true, rebuild->phase, rebuild->fraction, rebuild->elapsed};
  } else {
    // A rebuild that runs on shows its card once it has taken long: the frame comes back for it.
    if (auto due = app::rebuild_card_due_in(app))
      ctx.repaint().request_after(std::chrono::milliseconds(static_cast<long>(*due * 1000.0) + 1));
    // The millisecond added above makes up for the cast's truncation, so the frame does not come
    // early: 0.2504 s waits 251 ms.
    return;
  }
  const pennox::Vec2 screen = ctx.screen_size();
  pennox::AreaOptions area;
  area.name = "vextrel-job";
  area.id = pennox::hash_id<"area">(pennox::hash_id<"vextrel-job">(0));
  // Bottom centre, its lower edge 56 points above the window's.
  area.rect = {screen.x * 0.5f, screen.y - kJobCardLift, screen.x * 0.5f, screen.y - kJobCardLift};
  // The rectangle above is a single point and the pivot sets the card's bottom centre on it: on a
  // 1000 × 800 screen that is (500, 744), and a card 436 wide spans 282 to 718.
  area.pivot = {0.5f, 1.0f};
  area.layer = pennox::Layer::Popup;
  area.auto_size = true;
  // The panel's 420 points plus the frame's 8-point margin on both sides.
  area.min_size = {436.0f, 0.0f};
  bool cancel = false;
  const pennox::Response shown = pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& body) {
    // The sizing pass only measures the content; another pass is requested to draw the card at
    // that size.
    if (body.sizing_pass()) ctx.request_pass();
    const widgets::Frame frame = widgets::card_frame(6.0f, pennox::Margin::same(8.0f));
    frame.show(body, pennox::Layout::column(), [&](Ui& inner) { cancel = job_progress_panel(inner, *input); });
  });
  ctx.register_widget({shown.id, "job-card", "vextrel-job", shown.rect, shown.hovered});
  // Keeps the elapsed time and the bar moving, about ten times a second, while no input arrives.
  ctx.repaint().request_after(std::chrono::milliseconds(100));
  if (!cancel) return;
  // The rebuild is looked up only when there is no document card, so this test stops the very job
  // that was shown.
  if (card) app::cancel_document_job(app);
  else app::stop_rebuild(app);
}

}  // namespace vx::gui::chrome
