#include "app/frame/log_entries.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/documents/context_title.hpp"
#include "app/documents/open_documents.hpp"
#include "app/log/operation_log.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::vector<LogLine> frame_log_lines(LogMemory& memory, const FrameLogState& state) {
  std::vector<LogLine> lines;
  const std::string category(state.context_title);
  if (memory.context_title != state.context_title) {
    lines.push_back({category, std::string(i18n::ui("Fenetre active", "Active window"))});
    memory.context_title = category;
  }
  // A tab of another document made active brings that document's history: its last step was logged when
  // it was done, not now.
  if (memory.document != state.document) {
    memory.document = state.document;
    memory.history_revision = state.revision;
    memory.done_count = state.done_count;
    memory.done_label = std::string(state.last_done_label);
  }
  if (memory.history_revision != state.revision) {
    const bool undone = state.done_count < memory.done_count;
    const std::string_view word = undone ? i18n::ui("Annule", "Undone") : i18n::ui("Historique", "History");
    const std::string_view label = undone ? state.last_undone_label : state.last_done_label;
    // A shorter history with nothing in the undone list was a discarded step (Escape in a new feature's
    // dialog), not an undo: "Undone : " with no name told nothing.
    const bool merged = !undone && state.done_count == memory.done_count && memory.done_label == label;
    if ((!undone || !label.empty()) && !merged) lines.push_back({category, fmt::format("{} : {}", word, label)});
    if (undone) memory.done_label.reset();
    else memory.done_label = std::string(label);
    memory.history_revision = state.revision;
    memory.done_count = state.done_count;
  }
  if (!std::ranges::equal(memory.selection, state.selection)) {
    memory.selection.assign(state.selection.begin(), state.selection.end());
    const auto faces = static_cast<std::size_t>(
        std::ranges::count_if(state.selection, [](const render::ModelPick& p) { return p.kind == 0; }));
    const std::size_t edges = state.selection.size() - faces;
    lines.push_back({category, fmt::format(fmt::runtime(i18n::ui("Selection : {} face(s), {} arete(s)",
                                                                 "Selection: {} face(s), {} edge(s)")),
                                           faces, edges)});
  }
  return lines;
}

void log_frame_changes(const AppState& app, LogMemory& memory) {
  const doc::UndoJournal& journal = *app.journal;
  // Most frames change none of the three: then there is nothing to log, and no text is made.
  if (context_title_parts(app).spells(memory.context_title) && memory.document == app.document_key &&
      memory.history_revision == journal.revision && std::ranges::equal(memory.selection, app.viewport.selection.picks))
    return;
  const std::string title = context_title(app);
  const std::string done = journal.done.empty() ? std::string() : doc::history_step_label(journal.done.back());
  const std::string undone =
      journal.undone.empty() ? std::string() : doc::history_step_label(journal.undone.back());
  const FrameLogState state{title, journal.revision, journal.done.size(), done, undone,
                            app.viewport.selection.picks, app.document_key};
  for (const LogLine& line : frame_log_lines(memory, state)) log_operation(line.category, line.text);
}

}  // namespace vx::app
