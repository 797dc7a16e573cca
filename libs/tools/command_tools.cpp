// list_commands, run_command: the window's own commands listed and run by name, as a click on their
// ribbon buttons would.
#include <algorithm>
#include <expected>
#include <utility>
#include <vector>

#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/mate_commands.hpp"
#include "app/commands/run_command.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/documents/links.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/local_time.hpp"
#include "app/state/form_state.hpp"
#include "app/state/app_state.hpp"
#include "control/commands.hpp"
#include "tools/sketch3d_edit_answers.hpp"
#include "control/feature_kinds.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/app_values.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/args.hpp"
#include "tools/form_answers.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

namespace ac = app::app_command;
using Fail = std::unexpected<std::string>;
using app::WorkspaceTab;

// Sent as "note" with each listing, so a caller who misses a command learns which mode offers it.
// The French and English texts must be changed together.
constexpr std::string_view kNoteFr =
    "Les commandes de piece n'existent qu'en mode piece, celles d'assemblage qu'en mode assemblage (set_active), "
    "celles de forme qu'en mode forme (open_workshop). "
    "Une commande agit sur la selection de la vue (select) comme un clic sur le ruban.";
constexpr std::string_view kNoteEn =
    "Part commands exist in part mode only, assembly commands in assembly mode only (set_active), form commands "
    "in form mode only (open_workshop). "
    "A command acts on the view's selection (select) as a click on the ribbon does.";

// The command list: each entry's command beside its listing row.
struct CommandList {
  // Parallel to `entries`: commands[i] is what the row entries[i] runs. run_command_tool turns the
  // place of the row it found into an index here, so neither vector may be sorted or filtered on
  // its own.
  std::vector<app::AppCommand> commands;
  std::vector<control::CommandEntry> entries;

  // The only way rows enter the list. A command turned away here is neither listed nor runnable by
  // name, since run_command_tool searches these same rows.
  void add(app::AppCommand command, std::string name, std::string label, bool enabled, WorkspaceTab tab) {
    // The file commands open file dialogs; the tools have their own for files.
    if (std::holds_alternative<ac::ImportDocument>(command) || std::holds_alternative<ac::ImportFeature>(command) ||
        std::holds_alternative<ac::Export>(command) || std::holds_alternative<ac::SketchInsert>(command) ||
        std::holds_alternative<ac::InsertFile>(command) || std::holds_alternative<ac::FormSketch>(command))
      return;
    commands.push_back(std::move(command));
    // The cast goes by number, so WorkspaceTab and control::CommandWorkspace must keep the same
    // values in the same order.
    entries.push_back({std::move(name), std::move(label), enabled, static_cast<control::CommandWorkspace>(tab)});
  }
};

// Called in every mode, so app.assembly must be set even while a part is edited. Outside the
// assembly mode the fixed rows are still added; most are then disabled, and run_command_tool can
// answer that they are unavailable instead of unknown.
void add_assembly_commands(const app::AppState& app, CommandList& list) {
  const app::AssemblyState& s = *app.assembly;
  // Both halves are needed: the mode alone does not prove that active_assembly is a valid index
  // into the document.
  const bool open = app.edit_mode == app::EditMode::Assembly && app.active_assembly < app.document->assemblies.size();
  const bool component = s.selected_component.has_value();
  app::ComponentPath selected = s.selected_path;
  // A selected component without a path is taken as a top-level one: component 4 gives the path
  // {4}.
  if (selected.empty() && s.selected_component) selected = {*s.selected_component};
  const bool in_place = app::in_place_component_path(app).has_value();
  const bool unlink = app::selected_component_path(app, selected).has_value();
  struct Row {
    app::AppCommand command;
    std::string_view fr, en;
    bool enabled;
  };
  // Three conditions are at work: `open` for commands on the assembly as a whole, `component` for
  // those that need a selection, and the two path lookups for editing in place and breaking a
  // link.
  const Row rows[] = {
      {ac::InsertNewPart{}, "Nouvelle piece dans l'assemblage", "New part in the assembly", open},
      {ac::Duplicate{}, "Dupliquer le composant", "Duplicate the component", component},
      {ac::MoveComponent{}, "Deplacer un composant", "Move a component", open},
      {ac::ToggleMating{}, "Mode contraintes", "Joint mode", open},
      {ac::ToggleFrames{}, "Reperes d'origine", "Origin frames", open},
      {ac::ToggleLinks{}, "Reperer les pieces liees", "Show linked parts", open},
      {ac::EditInPlace{}, "Modifier sur place", "Edit in place", in_place},
      {ac::UpdateAssembly{}, "Mettre a jour", "Update", open},
      {ac::Unlink{}, "Rompre le lien", "Break link", unlink},
      {ac::ToggleProbe{}, "Positions mesurees", "Measured positions", open},
      {ac::Interference{}, "Interferences", "Interference", open},
      {ac::Suppress{}, "Supprimer / retablir le composant", "Suppress / unsuppress the component", component},
      {ac::Remove{}, "Retirer le composant", "Remove the component", component},
  };
  // The listed name is derived from the command itself, so the two cannot drift apart. Each
  // command is copied, as the rows are const.
  for (const Row& row : rows)
    list.add(row.command, app::command_id(row.command), std::string(i18n::ui(row.fr, row.en)), row.enabled,
             WorkspaceTab::Assembly);
  // The workshop's add-mate commands join the two elements picked in its view.
  if (app.edit_mode != app::EditMode::Assembly) return;
  for (app::MateCommandEntry& e : app::mate_command_entries(app)) {
    // Taken before the command is moved; inside the call below, the order in which arguments are
    // evaluated would not be guaranteed.
    std::string id = app::command_id(e.command);
    list.add(std::move(e.command), std::move(id), std::move(e.label), e.enabled, WorkspaceTab::Assembly);
  }
}

// Part mode: the Solid, Surface and Inspect tabs' tools in ribbon order; Form mode: the Form tab's; then,
// in every mode, the assembly commands, and in the assembly mode the add-mate commands. The Form tab's new sketch picks its plane in the window.
CommandList control_command_list(const app::AppState& app) {
  // Built afresh for each call, because the rows and their enabled flags depend on the mode and
  // the selection of the moment. An index into one list means nothing in the next.
  CommandList list;
  const auto add_tab = [&](WorkspaceTab tab) {
    // A tab for which workspace_commands returns nothing adds no rows and is no error.
    if (auto tools = app::workspace_commands(app, tab))
      for (app::ToolEntry& e : *tools) list.add(std::move(e.command), e.id, e.label, e.enabled, tab);
  };
  if (app.edit_mode == app::EditMode::Part)
    for (WorkspaceTab tab : {WorkspaceTab::Solid, WorkspaceTab::Surface, WorkspaceTab::Inspect}) add_tab(tab);
  if (app.edit_mode == app::EditMode::Form) add_tab(WorkspaceTab::Form);
  if (app.edit_mode == app::EditMode::Sketch3d) {
    add_tab(WorkspaceTab::Sketch);
    // The ribbon's relation and dimension rows act on the 3D sketch's selection.
    const auto add_row = [&](app::AppCommand command, const app::GlyphText& glyph) {
      // The id is read first because the next statement moves the command away.
      std::string id = app::command_id(command);
      // These rows are marked enabled whatever is selected, so the test in run_command_tool lets
      // them through and run_app_command has the last word.
      list.add(std::move(command), std::move(id), std::string(i18n::ui(glyph.title.first, glyph.title.second)), true,
               WorkspaceTab::Sketch);
    };
    // Walks the enum by number, from 0 up to and including Symmetric. This holds while the values
    // are consecutive and Symmetric is the last; a kind placed after it would be missing from the
    // list.
    for (auto k = 0u; k <= static_cast<unsigned>(app::RelationKind::Symmetric); ++k) {
      const auto kind = static_cast<app::RelationKind>(k);
      add_row(ac::Sketch3dGeo{kind}, app::relation_glyph(kind));
    }
    // Same walk for the dimension tools, with Reference as the last value.
    for (auto k = 0u; k <= static_cast<unsigned>(app::DimensionTool::Reference); ++k) {
      const auto kind = static_cast<app::DimensionTool>(k);
      add_row(ac::Sketch3dDim{kind}, app::dimension_glyph(kind));
    }
  }
  add_assembly_commands(app, list);
  return list;
}

// The workspace names are parse_workspace's; "form" stays accepted for the Form mode's own list, which
// clients already ask for.
std::expected<WorkspaceTab, i18n::TextPair> workspace_tab_from_name(std::string_view name) {
  if (name == "form") return WorkspaceTab::Form;
  auto number = app::parse_workspace(name);
  if (!number) return std::unexpected(std::move(number.error()));
  // parse_workspace gives a number, and the cast relies on it following the order of WorkspaceTab.
  return static_cast<WorkspaceTab>(*number);
}

// Snapshot of a part's features by id. Ids are used instead of a count or positions, so a feature
// placed in the middle of the history is still recognised as new.
std::vector<doc::FeatureId> feature_ids(const doc::Part& part) {
  std::vector<doc::FeatureId> ids;
  for (const doc::Feature& f : part.features) ids.push_back(f.id);
  return ids;
}

bool among(const std::vector<doc::FeatureId>& ids, doc::FeatureId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Json created_feature_json(const doc::Feature& f) {
  Json r = Json::object();
  r["id"] = record::num_u(f.id.value);
  r["name"] = f.name;
  r["type"] = control::feature_kind_name(f.kind);
  Json kind;
  // A failed conversion costs only the "feature" field, which becomes null; id, name and type are
  // already in the row, and the command's answer still goes out.
  try {
    kind = doc::feature_kind_to_value_app(f.kind);
  } catch (const std::exception&) {
    kind = nullptr;  // a value JSON cannot hold
  }
  r["feature"] = std::move(kind);
  return r;
}

}  // namespace

ToolResult list_commands_tool(app::AppState& app, const Json& args) {
  // The enabled flags are read from the application's state, so a pending rebuild is finished
  // first.
  app::wait_for_rebuild(app);
  std::optional<control::CommandWorkspace> workspace;
  // A workspace that is not a string is passed over and the list stays unfiltered; a string that
  // names no workspace is an error.
  if (const Json* w = arg_value(args, "workspace"); w && w->is_string()) {
    const std::string& name = w->get_ref<const std::string&>();
    auto tab = workspace_tab_from_name(name);
    if (!tab) return Fail(std::string(tab.error().ui()));
    workspace = static_cast<control::CommandWorkspace>(*tab);
  }
  // Left empty when "search" is absent or not a string. The text is lowered once here, accented
  // letters included, before the entries are filtered.
  std::optional<std::string> search;
  if (const Json* s = arg_value(args, "search"); s && s->is_string())
    search = i18n::to_lower_utf8(s->get_ref<const std::string&>());
  const CommandList list = control_command_list(app);
  Json r = Json::object();
  r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
  r["commands"] = control::list_command_entries(list.entries, workspace, search);
  r["note"] = std::string(i18n::ui(kNoteFr, kNoteEn));
  return r;
}

ToolResult run_command_tool(app::AppState& app, const Json& args) {
  const Json* name = arg_value(args, "command");
  if (!name || !name->is_string()) return Fail(missing_argument_error("command"));
  const std::string& text = name->get_ref<const std::string&>();
  // Comes before the list is built, so that a command is not refused, or let through, on the state
  // of an older evaluation.
  app::wait_for_rebuild(app);
  CommandList list = control_command_list(app);
  const std::string mode(app::edit_mode_name(app.edit_mode));
  // `entry` points into list.entries and is read again near the end for the answer, so the list
  // must stay unchanged until the function returns.
  const control::CommandEntry* entry = control::find_command_entry(list.entries, text);
  if (!entry)
    return Fail(std::string(i18n::ui("commande inconnue ou absente du mode ", "unknown command, or not in mode ")) +
                mode + " : " + text + " (list_commands)");
  if (!entry->enabled)
    return Fail(std::string(i18n::ui("commande indisponible : ", "command unavailable : ")) + entry->label +
                std::string(i18n::ui(" (selection ou esquisse manquante)", " (selection or sketch missing)")));
  // The distance from the first entry is the index shared by both vectors: the third row gives 2,
  // hence commands[2].
  const app::AppCommand command = list.commands[static_cast<std::size_t>(entry - list.entries.data())];
  // This and the next two values must be taken before the command runs: the ids tell which
  // features are new, the revision whether the journal changed, and the step count goes to
  // note_feature_added.
  const std::vector<doc::FeatureId> before = feature_ids(active_part_of(app));
  const std::uint64_t revision = app.journal->revision;
  const std::size_t steps = app.journal->done.size();
  if (auto ran = app::run_app_command(app, command); !ran) return Fail(std::string(ran.error().text.ui()));
  // Waits for assembly work the command may have started, so that the answer describes the
  // finished result.
  app::wait_assembly_jobs(app);
  // The measure window a call opens keeps the framing the caller gave the view, as a call's feature does.
  if (app.commands.measure_mode) app.interaction->measure_window_placed = true;
  // A command that made a feature and selected it without opening its dialog leaves it open, as a click.
  // Opened now, before a frame follows the selection: the dialog then knows the feature is new.
  if (app.selected_feature && !among(before, *app.selected_feature) && !app::dialog_feature(app) &&
      app.edit_mode == app::EditMode::Part && doc::find_feature(active_part_of(app), *app.selected_feature)) {
    // `steps` is the number of done steps from before the command, not the present one. The
    // conditions above limit this to part mode, to a selected feature that was not there before,
    // and to a moment when no dialog is open.
    app::note_feature_added(app, *app.selected_feature, steps);
    (void)app::open_feature_dialog(app, *app.selected_feature);
  }
  // The workshop's state reads what the command's rebuild made.
  Json r = change_report(app, std::nullopt, [&app](Json& report) {
    // Read again here because the command may have changed the mode; the `mode` string above is
    // the one from before it ran.
    report["mode"] = std::string(app::edit_mode_name(app.edit_mode));
    if (app.edit_mode == app::EditMode::Form) report["form"] = form_state_json(*app.form);
    if (app.edit_mode == app::EditMode::Sketch3d) report["sketch3d"] = sketch3d_state_json(app);
  });
  r["command"] = entry->command;
  // Any difference in the revision counts, not only an increase.
  r["changed"] = app.journal->revision != revision;
  // Listed in the order of the part's history, which need not be the order in which they were
  // created.
  Json created = Json::array();
  for (const doc::Feature& f : active_part_of(app).features)
    if (!among(before, f.id)) created.push_back(created_feature_json(f));
  r["created"] = std::move(created);
  // Stays null when no dialog is open, or when its feature is not in the active part.
  Json dialog = nullptr;
  if (const auto open = app::dialog_feature(app))
    if (const doc::Feature* f = doc::find_feature(active_part_of(app), *open)) {
      dialog = Json::object();
      dialog["id"] = record::num_u(f->id.value);
      dialog["name"] = f->name;
    }
  r["dialog"] = std::move(dialog);
  return r;
}

}  // namespace vx::tools
