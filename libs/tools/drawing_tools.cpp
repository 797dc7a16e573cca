// The drawing tools: create, read, change, remove and export drawings, place and remove views, add
// dimensions and annotations, run the sheet commands and export the parts list, all through the
// drawing workspace's own operations and its projection wait.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/documents/open_documents.hpp"
#include "app/state/app_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "doc-model/records/record_entries.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "persist/atomic_write.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"
#include "record/record.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handlers.hpp"
#include "tools/parked_tools.hpp"
#include "tools/tool_names.hpp"
#include "tools/selectors.hpp"
#include "tools/workspace_args.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using record::Kind;
using record::kind_of;

std::string pair_text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }
std::string no_drawing_text() { return pair_text("aucune mise en plan", "no drawing"); }
std::string no_sheet_text() { return "feuille introuvable"; }

// Gives nothing both for an absent argument and for one of another kind (negative, fractional,
// text), so callers cannot tell the two apart: they either refuse it as missing or fall back on a
// default.
std::optional<std::uint64_t> unsigned_arg(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || kind_of(*v) != Kind::Unsigned) return std::nullopt;
  return v->get<std::uint64_t>();
}
std::optional<std::uint32_t> view_id_arg(const Json& args, std::string_view key) {
  auto v = unsigned_arg(args, key);
  // The bound is checked before the narrowing cast; without it 4294967297 would wrap to 1 and name
  // another view.
  if (!v || *v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

void show_drawing(app::AppState& app, std::size_t index) {
  // The drawing already on screen is not activated a second time, so repeated calls on one drawing
  // leave the workspace as it is.
  if (app.edit_mode == app::EditMode::Drawing && app.active_drawing == index) return;
  app::activate_drawing(app, index);
}

// Chooses the drawing in a fixed order: the "drawing" argument, then the one shown in drawing
// mode, then the document's only one. With two drawings, none shown and no argument, the call is
// refused. The chosen drawing ends up shown, which the callers rely on: commit and the export
// builder take no index and work on the shown drawing.
Read<std::size_t> resolve_drawing_arg(app::AppState& app, const Json& args) {
  std::size_t index = 0;
  if (const Json* drawing = arg_value(args, "drawing")) {
    auto found = select_drawing_index(app.document->drawings, *drawing);
    if (!found) return Fail(std::string("mise en plan introuvable : ") + compact(*drawing));
    index = *found;
    show_drawing(app, index);
  } else if (app.edit_mode == app::EditMode::Drawing && app.active_drawing < app.document->drawings.size()) {
    // The range test in the condition guards against an active index left beyond the end of the
    // list.
    index = app.active_drawing;
  } else if (app.document->drawings.size() == 1) {
    show_drawing(app, 0);
  } else {
    return Fail(missing_argument_error("drawing"));
  }
  // Whichever way the drawing was chosen, its projections are waited for here, so the callers read
  // finished views. In a parked call this wait may leave by an exception, which before_any_change
  // catches.
  app::wait_for_drawing_projections(app);
  return index;
}

// Only reads and never waits, so that both the handlers and with_fresh_description can call it.
// The index must be below the number of drawings; it is not checked here.
Json drawing_info_json(const app::AppState& app, std::size_t index) {
  const doc::Drawing& d = app.document->drawings[index];
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["name"] = d.name;
  // A source that is not a part is taken as an assembly; std::get would throw for a third
  // alternative, so a new kind of source needs its own branch here.
  if (const auto* part = std::get_if<doc::drawing_source::Part>(&d.source))
    r["source"] = Json::object({{"Part", record::num_u(part->value)}});
  else
    r["source"] = Json::object({{"Assembly", record::num_u(std::get<doc::drawing_source::Assembly>(d.source).value)}});
  r["standard"] = d.standard == doc::DrawingStandard::Asme ? "asme" : "iso";
  Json sheets = Json::array();
  for (const auto& sheet : d.sheets) sheets.push_back(drawing_sheet_json(sheet));
  r["sheets"] = std::move(sheets);
  // The projection error is kept by the drawing workspace, not by each drawing, so it speaks of
  // what the workspace last projected and not necessarily of this index.
  r["error"] = app.drawing->projection_error ? Json(*app.drawing->projection_error) : Json();
  return r;
}

// Common first step of the tools that work on a sheet. It goes through the dispatcher's
// drawing_info, which shows the drawing and waits for it, then makes the asked sheet the active
// one. The handlers that follow read active_drawing and active_sheet instead of receiving indices.
Read<std::monostate> select_drawing_and_sheet(app::AppState& app, const Json& args) {
  Json info_args = Json::object();
  const Json* drawing = arg_value(args, "drawing");
  info_args["drawing"] = drawing ? *drawing : Json();
  auto info = control_dispatch(app, "drawing_info", info_args);
  if (!info) return Fail(info.error());
  // Sheets count from 0: with two sheets, 0 and 1 pass and 2 is refused. A "sheet" that is absent
  // or not an unsigned number leaves the active sheet as it was.
  if (auto sheet = unsigned_arg(args, "sheet")) {
    const doc::Drawing* shown = app::shown_drawing(app);
    if (!shown || *sheet >= shown->sheets.size()) return Fail("feuille introuvable : " + std::to_string(*sheet));
    app.drawing->active_sheet = *sheet;
    app.drawing->fit_requested = true;
    // Another sheet has views of its own, so the wait made for the drawing is repeated after the
    // switch.
    app::wait_for_drawing_projections(app);
  }
  return std::monostate{};
}

// The shown drawing's description through the dispatcher, with `result` added when given.
ToolResult described(app::AppState& app, std::optional<Json> result) {
  // Asks by index for the drawing now active, so the answer describes the state after the change.
  // A refusal of drawing_info is handed on and "result" is then not added.
  auto info = control_dispatch(app, "drawing_info", Json::object({{"drawing", record::num_u(app.active_drawing)}}));
  if (!info) return info;
  // The only place where a handler's own data joins the description; it sits under its own key and
  // so cannot cover a field of the drawing.
  if (result) (*info)["result"] = std::move(*result);
  return info;
}

struct CopyOfShown {
  doc::Drawing drawing;
  doc::Sheet* sheet = nullptr;
};
// Changes are made on a whole copy of the shown drawing and stored by commit. A handler that
// refuses halfway just drops the copy, and the document keeps its drawing untouched.
Read<CopyOfShown> copy_shown(app::AppState& app) {
  const doc::Drawing* shown = app::shown_drawing(app);
  if (!shown) return Fail(no_drawing_text());
  CopyOfShown out{*shown, nullptr};
  // Checked here once, because sheet_of indexes the sheets without a test of its own.
  if (app.drawing->active_sheet >= out.drawing.sheets.size()) return Fail(no_sheet_text());
  return out;
}
// The reference points into the copy: it ends its use when copy.drawing is moved into commit, and
// active_sheet must not change between copy_shown and this call.
doc::Sheet& sheet_of(CopyOfShown& copy, const app::AppState& app) { return copy.drawing.sheets[app.drawing->active_sheet]; }

// A refused store answers with the refusal, never as if the change were kept.
Read<std::monostate> commit(app::AppState& app, doc::Drawing drawing, std::string label, bool merge) {
  if (!app::commit_drawing_change(app, std::move(drawing), std::move(label), merge)) {
    // The reason is taken from the status report when there is one; the general text stands in
    // when the refusal left none.
    const auto& report = app.status.report;
    return Fail(report ? report->text : pair_text("modification refusee", "change refused"));
  }
  // The handlers describe the drawing right after storing it, so the projections the change set
  // off are waited for first.
  app::wait_for_drawing_projections(app);
  return std::monostate{};
}

// Answers with the number of bytes written, or with the write error put into words with its path.
// The atomic write is meant to keep a failed export from leaving half a file under that name.
Read<std::size_t> write_file_result(const std::string& path, std::string_view bytes) {
  if (auto written = persist::write_file_atomically(bytes, path); !written) return Fail(path_error_text(path, written.error()));
  return bytes.size();
}

}  // namespace

ToolResult drawing_info_tool(app::AppState& app, const Json& args) {
  auto index = resolve_drawing_arg(app, args);
  if (!index) return Fail(index.error());
  return drawing_info_json(app, *index);
}

ToolResult get_drawing_tool(app::AppState& app, const Json& args) {
  auto index = resolve_drawing_arg(app, args);
  if (!index) return Fail(index.error());
  return doc::drawing_to_value_app(app.document->drawings[*index]);
}

ToolResult new_drawing_tool(app::AppState& app, const Json& args) {
  // A blank name is refused before any part, assembly or drawing is shown or created.
  if (auto name = arg_str(args, "name"))
    if (auto blank = blank_name_error(*name)) return Fail(std::move(*blank));
  // "part" wins when both "part" and "assembly" are given. With neither, the drawing is made from
  // whatever the application shows at that moment.
  if (const Json* part = arg_value(args, "part")) {
    auto index = select_part_index(app.document->parts, *part);
    if (!index) return Fail("piece introuvable : " + compact(*part));
    app::activate_document_item(app, doc::document_item::Part{*index});
  } else if (const Json* assembly = arg_value(args, "assembly")) {
    auto index = select_assembly_index(app.document->assemblies, *assembly);
    if (!index) return Fail("assemblage introuvable : " + compact(*assembly));
    app::activate_document_item(app, doc::document_item::Assembly{*index});
  }
  // The item may just have been switched, so its model is waited for before new_drawing starts
  // from it.
  app::wait_for_drawn_model(app);
  // new_drawing's outcome is read from the list: exactly one more drawing means success, and the
  // new one then stands at the old size. With 2 drawings before, it has index 2.
  const std::size_t before = app.document->drawings.size();
  app::new_drawing(app);
  if (app.document->drawings.size() != before + 1) return Fail(pair_text("mise en plan impossible", "drawing failed"));
  const std::size_t index = before;
  // The drawing now exists with its defaults; the remaining arguments are applied to a copy, which
  // is stored in a single commit below.
  doc::Drawing copy = app.document->drawings[index];
  if (auto name = arg_str(args, "name")) copy.name = *name;
  // Format, portrait and title go to the first sheet. An absent argument keeps the value
  // new_drawing chose.
  if (auto format = arg_str(args, "format")) {
    auto read = parse_sheet_format(*format);
    if (!read) return Fail(read.error());
    copy.sheets.front().format = *read;
  }
  if (auto portrait = arg_bool(args, "portrait")) copy.sheets.front().portrait = *portrait;
  if (auto standard = arg_str(args, "standard")) {
    if (*standard == "iso") copy.standard = doc::DrawingStandard::Iso;
    else if (*standard == "asme") copy.standard = doc::DrawingStandard::Asme;
    else return Fail("norme inconnue : " + *standard);
  }
  if (auto title = arg_str(args, "title")) copy.sheets.front().title.title = *title;
  // A changed standard puts the top view on the other side; the arrangement then follows it.
  if (copy.standard == doc::DrawingStandard::Asme) {
    // Only the projected views straight above or below their parent are turned: a side of {0, -1}
    // becomes {0, 1}, while {1, 0} and the diagonal ones keep theirs.
    for (auto& view : copy.sheets.front().views)
      if (auto* projected = std::get_if<doc::view_kind::Projected>(&view.kind); projected && projected->side[0] == 0)
        projected->side[1] = 1;
  }
  if (auto stored = commit(app, std::move(copy), pair_text("Nouvelle mise en plan", "New drawing"), true); !stored)
    return Fail(stored.error());
  return drawing_info_json(app, index);
}

ToolResult update_drawing_tool(app::AppState& app, const Json& args) {
  // Resolving also shows the drawing, and that is needed here: commit stores into the shown
  // drawing and is given no index.
  auto index = resolve_drawing_arg(app, args);
  if (!index) return Fail(index.error());
  const Json* changes = arg_value(args, "changes");
  if (!changes) return Fail(missing_argument_error("changes"));
  // The change is merged into the drawing's full record, then read back as a drawing. Members the
  // caller leaves out keep their values, and a result that no longer reads as a drawing is refused
  // before anything is stored.
  Json merged = doc::drawing_to_value_app(app.document->drawings[*index]);
  merge_json_patch(merged, *changes);
  auto read = doc::drawing_from_value(std::move(merged));
  if (!read) return Fail(refused_record_error("changes", read.error()));
  if (auto stored = commit(app, std::move(*read), pair_text("Modifier la mise en plan", "Edit the drawing"), false);
      !stored)
    return Fail(stored.error());
  return drawing_info_json(app, *index);
}

ToolResult remove_drawing_tool(app::AppState& app, const Json& args) {
  const Json* drawing = arg_value(args, "drawing");
  // Unlike the other tools, removal does not fall back on the shown or the only drawing: the
  // caller has to name the one to delete.
  if (!drawing) return Fail(missing_argument_error("drawing"));
  auto index = select_drawing_index(app.document->drawings, *drawing);
  if (!index) return Fail(std::string("mise en plan introuvable : ") + compact(*drawing));
  // The size tells whether the deletion took place; an unchanged count is answered as a refusal
  // with the status report's text.
  const std::size_t before = app.document->drawings.size();
  app::delete_drawing(app, *index);
  if (app.document->drawings.size() == before) {
    const auto& report = app.status.report;
    return Fail(report ? report->text : pair_text("modification refusee", "change refused"));
  }
  // "removed" is the index before the deletion and "drawings" the number left: removing index 1 of
  // 3 gives 1 and 2. Later drawings have moved down by one, so indices read earlier no longer hold
  // for them.
  return Json::object({{"removed", record::num_u(*index)}, {"drawings", record::num_u(app.document->drawings.size())}});
}

namespace {

struct ExportCall {
  std::string path;
  app::DrawingExportFormat format = app::DrawingExportFormat::Pdf;
};

// The path and format asked for, with the drawing shown.
Read<ExportCall> export_call(app::AppState& app, const Json& args) {
  // Path and format are checked before the drawing is resolved, so a call with a bad path or
  // format is refused without changing what is shown.
  const Json* path_value = arg_value(args, "path");
  if (!path_value || !path_value->is_string()) return Fail(missing_argument_error("path"));
  ExportCall call;
  call.path = path_value->get<std::string>();
  auto format = drawing_file_format(args, call.path);
  if (!format) return Fail(format.error());
  // The cast carries the value over unchanged, so drawing_file_format and DrawingExportFormat have
  // to number their formats alike; a format added to one must be added to the other at the same
  // place.
  call.format = static_cast<app::DrawingExportFormat>(*format);
  auto index = resolve_drawing_arg(app, args);
  if (!index) return Fail(index.error());
  return call;
}

// Shared by the direct export and the parked one, so both answer alike. No built export is
// reported as a missing drawing; otherwise the file is written first, and its size is given only
// if the write succeeded.
ToolResult export_answer(const ExportCall& call, std::optional<app::DrawingExport> built) {
  if (!built) return Fail(no_drawing_text());
  auto written = write_file_result(call.path, built->bytes);
  if (!written) return Fail(written.error());
  Json r = Json::object();
  r["path"] = call.path;
  r["bytes"] = record::num_u(*written);
  r["format"] = std::string(app::drawing_export_extension(call.format));
  // An export with incomplete views is still written and still succeeds; "complete" and "warning"
  // appear only in that case, so a caller must test for their presence.
  if (!built->complete) {
    r["complete"] = false;
    r["warning"] = std::string(i18n::ui("Mise en plan exportee, vues incompletes : ",
                                        "Drawing exported with incomplete views: ")) + call.path;
  }
  return r;
}

}  // namespace

ToolResult export_drawing_tool(app::AppState& app, const Json& args) {
  auto call = export_call(app, args);
  if (!call) return Fail(call.error());
  // export_call has shown the drawing, and build_drawing_export works on that one: it receives the
  // format but no index.
  return export_answer(*call, app::build_drawing_export(app, call->format));
}

// Reads every argument first, then copies the drawing, works out the view with its default place
// and scale, and stores the copy. A refusal at any step up to the commit leaves the drawing as it
// was.
ToolResult add_drawing_view_tool(app::AppState& app, const Json& args) {
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  auto kind = arg_str(args, "kind");
  if (!kind) return Fail(missing_argument_error("kind"));
  const auto parent_id = view_id_arg(args, "parent");
  // A point or number argument has three outcomes: an error for a malformed value, an empty
  // optional when absent, or the value. That is why the code tests it twice and reads it with two
  // dereferences.
  auto at = point_arg(arg_value(args, "at"), "at");
  if (!at) return Fail(at.error());
  auto scale = arg_number(args, "scale");
  if (!scale) return Fail(scale.error());
  auto side = point_arg(arg_value(args, "side"), "side");
  if (!side) return Fail(side.error());
  const Json* line = arg_value(args, "line");
  auto center = point_arg(arg_value(args, "center"), "center");
  if (!center) return Fail(center.error());
  auto radius = arg_number(args, "radius");
  if (!radius) return Fail(radius.error());
  std::int8_t look = 1;
  if (const Json* l = arg_value(args, "look"); l && (kind_of(*l) == Kind::Unsigned || kind_of(*l) == Kind::Signed)) {
    const auto n = l->get<std::int64_t>();
    // Only the sign of "look" is kept: 5 gives 1, -3 gives -1 and 0 stays 0. Reducing it before
    // the cast keeps a large number from wrapping in eight bits.
    look = static_cast<std::int8_t>(n > 0 ? 1 : n < 0 ? -1 : 0);
  }
  std::optional<doc::ViewOrientation> orientation;
  if (auto o = arg_str(args, "orientation")) {
    auto read = view_orientation_from_name(*o);
    if (!read) return Fail(read.error());
    orientation = *read;
  }

  auto copy = copy_shown(app);
  if (!copy) return Fail(copy.error());
  doc::Sheet& sheet = sheet_of(*copy, app);
  // Points into the copied sheet's views. Its place, scale and id are read before add_sheet_view,
  // since adding to that list may move its elements and leave this pointer dangling.
  const doc::DrawingView* parent = nullptr;
  if (parent_id) {
    parent = doc::find_view(sheet, *parent_id);
    if (!parent) return Fail("vue parente introuvable : " + std::to_string(*parent_id));
  }
  const doc::Vec2 size = doc::sheet_size(sheet);
  const double W = size[0], H = size[1];
  auto missing = [](std::string_view key, std::string_view help) {
    return missing_argument_error(std::string(key) + std::string(help));
  };
  auto sign = [](double v) -> std::int8_t { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  doc::ViewKind view_kind;
  doc::Vec2 default_at{};
  double default_scale = 1.0;
  // A base view needs no parent; one given only lends its scale. On a 400 by 300 sheet it lands at
  // (120, 180) unless "at" is given.
  if (*kind == "base") {
    view_kind = doc::view_kind::Base{orientation.value_or(doc::ViewOrientation::Front)};
    default_at = {0.3 * W, 0.6 * H};
    default_scale = parent ? parent->scale : 1.0;
  } else if (*kind == "projected") {
    if (!parent) return Fail(missing("parent", " (vue de reference)"));
    if (!*side) return Fail(missing("side", " ([1, 0] a droite, [0, 1] au-dessus, [1, 1] isometrique\u2026)"));
    // Only the direction of "side" counts, not its length: [5, -0.2] becomes {1, -1}. From a
    // parent at (120, 180) on a 400 by 300 sheet, the default place is then (240, 90).
    const std::int8_t sx = sign((**side)[0]), sy = sign((**side)[1]);
    // Refused because a null direction would put the view right on its parent and give no side to
    // project from.
    if (sx == 0 && sy == 0) return Fail("side : direction nulle");
    view_kind = doc::view_kind::Projected{parent->id, {sx, sy}};
    default_at = {parent->at[0] + 0.3 * W * sx, parent->at[1] + 0.3 * H * sy};
    default_scale = parent->scale;
  } else if (*kind == "section") {
    if (!parent) return Fail(missing("parent", " (vue de reference)"));
    if (!line) return Fail(missing("line", " ([[x, y], [x, y]] dans la vue parente)"));
    // Exactly two points are read, in the parent view's coordinates; any other shape is refused
    // with the reader's own reason.
    auto points = record::from_value<std::array<doc::Vec2, 2>>(*line);
    if (!points) return Fail(refused_record_error("line", points.error()));
    // The letter is taken from the copied sheet, before the new view joins it, so that the letters
    // already there are known. Sections and details draw from the same source of letters.
    view_kind = doc::view_kind::Section{parent->id, *points, look, doc::next_view_letter(sheet)};
    default_at = {parent->at[0] + 0.3 * W, parent->at[1]};
    default_scale = parent->scale;
  } else if (*kind == "detail") {
    if (!parent) return Fail(missing("parent", " (vue de reference)"));
    if (!*center) return Fail(missing_argument_error("center"));
    if (!*radius) return Fail(missing_argument_error("radius"));
    view_kind = doc::view_kind::Detail{parent->id, **center, **radius, doc::next_view_letter(sheet)};
    // A detail goes to the lower right of its parent at twice its scale: from (120, 180) at 0.5 on
    // a 400 by 300 sheet, it is placed at (220, 105) with scale 1.
    default_at = {parent->at[0] + 0.25 * W, parent->at[1] - 0.25 * H};
    default_scale = 2 * parent->scale;
  } else {
    return Fail("genre de vue inconnu : " + *kind);
  }
  // Given "at" and "scale" win over the defaults. The id is kept as a plain number, since the copy
  // it came from is moved away by the commit.
  const std::uint32_t id =
      doc::add_sheet_view(sheet, std::move(view_kind), at->value_or(default_at), scale->value_or(default_scale));
  if (auto stored = commit(app, std::move(copy->drawing), pair_text("Ajouter une vue", "Add a view"), false); !stored)
    return Fail(stored.error());
  return described(app, Json::object({{"view", record::num_u(id)}}));
}

ToolResult remove_drawing_view_tool(app::AppState& app, const Json& args) {
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  auto id = view_id_arg(args, "view");
  if (!id) return Fail(missing_argument_error("view"));
  // The selection may name the view about to go, or something on it, so it is emptied before the
  // sheet changes.
  app.drawing->selection = app::DrawingSelection{};
  auto copy = copy_shown(app);
  if (!copy) return Fail(copy.error());
  // remove_view_result edits the copied sheet and gives the record to answer with. A refusal
  // leaves the stored drawing alone, as the copy is dropped.
  auto removed = remove_view_result(*id, sheet_of(*copy, app));
  if (!removed) return Fail(removed.error());
  if (auto stored = commit(app, std::move(copy->drawing), pair_text("Supprimer la vue", "Delete view"), false); !stored)
    return Fail(stored.error());
  return described(app, std::move(*removed));
}

namespace {

// The measured part's naming data: the shown evaluation when it is the active part's, else the one
// the assembly workspace keeps once its running job has delivered, so that a part evaluated for an
// assembly is measured without being shown.
const features::BodyTopology* measured_topology(app::AppState& app, std::uint64_t part) {
  // The shown evaluation serves only for the active part. Its full model is preferred and its
  // snapshot used when there is no model; with neither, the assembly workspace is asked as for any
  // other part.
  if (part == app.document->active && app.evaluation) {
    if (app.evaluation->model) return &app.evaluation->model->topology;
    if (app.evaluation->snapshot) return &app.evaluation->snapshot->topology;
  }
  // The jobs must have ended before part_topologies is read, as they are what fills it. An entry
  // may still be missing or empty, and null then tells the caller that the body is not available.
  app::wait_assembly_jobs(app);
  const auto& kept = app.assembly->part_topologies;
  return part < kept.size() && kept[part] ? &kept[part]->topology : nullptr;
}

// Turns one entry of "refs" into a stored reference in three steps: find the part through the
// component path, get its topology, then turn the edge or face index into a named reference. The
// index serves only for the lookup; what is stored is the EdgeRef or FaceRef built from it.
Read<doc::DimRef> dimension_ref_from_json(app::AppState& app, const doc::DrawingSource& source, const Json& e) {
  // An annotation lies on the sheet and needs neither component nor topology, so it is settled
  // before either is looked for. It also wins over an edge or a face given in the same entry.
  if (const Json* a = arg_value(e, "annotation"); a && kind_of(*a) == Kind::Unsigned && a->get<std::uint64_t>() <= 0xFFFFFFFFull)
    return doc::DimRef{{}, doc::dim_target::Annotation{a->get<std::uint32_t>()}};
  std::vector<doc::ComponentId> path;
  if (const Json* c = arg_value(e, "component")) {
    auto read = parse_number_list(c);
    if (!read) return Fail("identifiant de composant invalide : " + compact(*c));
    path = std::move(*read);
  }
  std::uint64_t part = 0;
  if (const auto* p = std::get_if<doc::drawing_source::Part>(&source)) {
    part = p->value;
  } else {
    if (path.empty())
      return Fail(pair_text("argument manquant : component (mise en plan d'assemblage)",
                            "missing argument : component (mise en plan d'assemblage)"));
    std::uint64_t assembly = std::get<doc::drawing_source::Assembly>(source).value;
    std::optional<std::uint64_t> found;
    // Written out before the walk, because the refusal names the whole path and not just the
    // component where it broke off.
    std::string path_text = "[";
    for (std::size_t i = 0; i < path.size(); ++i) path_text += (i ? ", " : "") + std::to_string(path[i].value);
    path_text += "]";
    // Goes down one assembly per id. For [3, 7], component 3 of the drawing's assembly must be a
    // sub-assembly, and component 7 inside it a part. A path that ends on a sub-assembly, names an
    // unknown id or goes on past a part leaves `found` empty and is refused.
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (assembly >= app.document->assemblies.size()) break;
      const auto& components = app.document->assemblies[assembly].components;
      auto c = std::find_if(components.begin(), components.end(), [&](const doc::Component& k) { return k.id == path[i]; });
      if (c == components.end()) break;
      if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c->source)) {
        assembly = sub->value;
        continue;
      }
      // A part counts only as the last step of the path; with ids still to follow there is nothing
      // below it to enter.
      if (i + 1 == path.size()) found = std::get<doc::component_source::Part>(c->source).value;
      else break;
    }
    if (!found) return Fail("composant introuvable : " + path_text);
    part = *found;
  }
  const features::BodyTopology* topology = measured_topology(app, part);
  if (!topology)
    return Fail(pair_text("corps de la piece indisponible : l'afficher (set_active part=\u2026) ou afficher son assemblage",
                          "part body unavailable: show it (set_active part=\u2026) or its assembly"));
  if (const Json* edge = arg_value(e, "edge"); edge && kind_of(*edge) == Kind::Unsigned) {
    doc::DimPoint point = doc::DimPoint::Whole;
    if (auto p = arg_str(e, "point")) {
      if (*p == "whole") point = doc::DimPoint::Whole;
      else if (*p == "start") point = doc::DimPoint::Start;
      else if (*p == "end") point = doc::DimPoint::End;
      else if (*p == "center") point = doc::DimPoint::Center;
      else return Fail("point inconnu : " + *p);
    }
    const auto index = edge->get<std::uint64_t>();
    std::optional<doc::EdgeRef> ref;
    // The index is tested before the call, and the call itself may still give no reference; both
    // cases are answered as an edge not found.
    if (index < topology->edges.size()) ref = features::edge_ref_of(*topology, index);
    if (!ref) return Fail("arete introuvable : " + std::to_string(index));
    return doc::DimRef{std::move(path), doc::dim_target::Edge{std::move(*ref), point}};
  }
  // Both keys take a face index and differ only in the target they make. "axis" is tried first, so
  // it wins when an entry holds both.
  for (const char* key : {"axis", "outline"}) {
    const Json* f = arg_value(e, key);
    if (!f) continue;
    if (kind_of(*f) != Kind::Unsigned) return Fail(std::string(key) + " : indice de face");
    const auto index = f->get<std::uint64_t>();
    std::optional<doc::FaceRef> ref;
    if (index < topology->faces.size()) ref = features::face_ref_of(*topology, index);
    if (!ref) return Fail("face introuvable : " + std::to_string(index));
    if (std::string_view(key) == "axis") return doc::DimRef{std::move(path), doc::dim_target::Axis{std::move(*ref)}};
    // The side of the outline, reduced to its sign and 1 when absent or not a whole number. It has
    // no part in an axis reference, which has returned before this point.
    std::int8_t side = 1;
    if (const Json* s = arg_value(e, "side"); s && (kind_of(*s) == Kind::Unsigned || kind_of(*s) == Kind::Signed))
      side = s->get<std::int64_t>() < 0 ? -1 : s->get<std::int64_t>() > 0 ? 1 : 0;
    return doc::DimRef{std::move(path), doc::dim_target::Outline{std::move(*ref), side}};
  }
  return Fail(missing_argument_error("edge | axis | outline | annotation"));
}

}  // namespace

// Resolves all references against the model first, then adds the dimension to a copy of the
// drawing and stores it. The answer also tells for each reference whether it can be measured in
// its view: an unmeasurable reference is reported there, not refused.
ToolResult add_drawing_dimension_tool(app::AppState& app, const Json& args) {
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  const doc::Drawing* shown = app::shown_drawing(app);
  if (!shown) return Fail("aucune mise en plan");
  // Taken by value, so the references are read against this source without going back to the
  // `shown` pointer after the waits below.
  const doc::DrawingSource source = shown->source;
  auto view = view_id_arg(args, "view");
  if (!view) return Fail(missing_argument_error("view"));
  auto read_kind = dim_kind_from_name(arg_str(args, "kind").value_or("aligned"));
  if (!read_kind) return Fail(read_kind.error());
  const doc::DimKind kind = *read_kind;
  const Json* refs_value = arg_value(args, "refs");
  if (!refs_value || !refs_value->is_array()) return Fail(missing_argument_error("refs"));
  // The references are looked up in the model's topology, which has to be up to date before the
  // first edge or face index is read.
  app::wait_for_drawn_model(app);
  std::vector<doc::DimRef> refs;
  // The first reference that cannot be read refuses the whole call, and nothing has been stored by
  // then.
  for (const Json& e : *refs_value) {
    auto ref = dimension_ref_from_json(app, source, e);
    if (!ref) return Fail(ref.error());
    refs.push_back(std::move(*ref));
  }
  const std::size_t n = refs.size();
  // A radius or diameter takes one reference, an angle two, and the other kinds one or two. An
  // empty list fits none of them.
  const bool fits = kind == doc::DimKind::Radius || kind == doc::DimKind::Diameter ? n == 1
                    : kind == doc::DimKind::Angle                                 ? n == 2
                                                                                  : n == 1 || n == 2;
  if (!fits) return Fail("refs : " + std::to_string(n) + " reference(s) pour cette cote");
  auto at = point_arg(arg_value(args, "at"), "at");
  if (!at) return Fail(at.error());
  std::optional<std::uint8_t> precision;
  // Values above 6 are lowered to 6 rather than refused. The minimum is taken in 64 bits, since a
  // cast first would turn 256 into 0.
  if (auto p = unsigned_arg(args, "precision")) precision = static_cast<std::uint8_t>(std::min<std::uint64_t>(*p, 6));
  std::optional<doc::Vec2> tolerance;
  if (arg_value(args, "tolerance")) {
    auto t = point_arg(arg_value(args, "tolerance"), "tolerance");
    if (!t) return Fail(t.error());
    tolerance = *t;
  }
  const std::optional<std::string> text = arg_str(args, "text");

  auto copy = copy_shown(app);
  if (!copy) return Fail(copy.error());
  doc::Sheet& sheet = sheet_of(*copy, app);
  if (!doc::find_view(sheet, *view)) return Fail("vue introuvable : " + std::to_string(*view));
  // Taken from the copy before it is moved into commit; it is used further down to project the
  // references into this view.
  const auto request =
      io::view_projection_setup(sheet, *view, copy->drawing.standard == doc::DrawingStandard::Asme);
  // One above the highest id on the sheet, so an id still in use is not given twice: ids 1 and 4
  // give 5, and an empty sheet gives 1.
  std::uint32_t id = 1;
  for (const auto& d : sheet.dimensions) id = std::max(id, d.id + 1);
  doc::Dimension dimension;
  dimension.id = id;
  dimension.view = *view;
  dimension.kind = kind;
  dimension.refs = refs;
  // Without "at" the dimension is placed at (0, -20).
  dimension.at = at->value_or(doc::Vec2{0, -20});
  if (precision) dimension.precision = *precision;
  dimension.tolerance = tolerance;
  if (text) dimension.text = *text;
  sheet.dimensions.push_back(std::move(dimension));
  if (auto stored = commit(app, std::move(copy->drawing), pair_text("Cote", "Dimension"), false); !stored)
    return Fail(stored.error());
  auto answer = described(app, Json::object({{"dimension", record::num_u(id)}}));
  if (!answer) return answer;
  std::vector<std::string> keys;
  ResolvedReferences table;
  // The keys keep the order of "refs", and the table holds what is known of each. True means
  // measurable and false resolved but not projectable in this view; a key left out of the table is
  // one whose geometry has not come.
  for (const auto& ref : refs) {
    const std::string key = app::dimension_ref_key(*view, ref);
    keys.push_back(key);
    // An annotation needs no projected geometry, so it is entered as resolved at once.
    if (std::holds_alternative<doc::dim_target::Annotation>(ref.target)) {
      table[key] = true;
      continue;
    }
    // Resolved, the reference is measured only as its view shows it; a view without a frame waits.
    if (!request) continue;
    // The geometry is looked up by the reference's text form, whereas the table uses a key that
    // also holds the view.
    if (auto found = app.drawing->reference_geometry.find(record::text_form(ref));
        found != app.drawing->reference_geometry.end())
      table[key] = app::project_dimension_target(found->second, ref.target, request->frame.frame).has_value();
  }
  Json states = Json::array();
  for (auto& s : dimension_ref_statuses(keys, table)) states.push_back(std::move(s));
  (*answer)["refs"] = std::move(states);
  return answer;
}

ToolResult add_drawing_annotation_tool(app::AppState& app, const Json& args) {
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  const Json* value = arg_value(args, "annotation");
  if (!value) return Fail(missing_argument_error("annotation"));
  // The annotation is read in full before the drawing is copied, so a malformed record is refused
  // with the reader's reason and nothing is changed.
  auto kind = doc::annotation_kind_from_value(*value);
  if (!kind) return Fail(refused_record_error("annotation", kind.error()));
  // View 0 stands for no view: an absent or unreadable "view" becomes 0, and the lookup below is
  // then skipped. Any other id must exist on the active sheet.
  const std::uint32_t view = view_id_arg(args, "view").value_or(0);
  auto copy = copy_shown(app);
  if (!copy) return Fail(copy.error());
  doc::Sheet& sheet = sheet_of(*copy, app);
  if (view != 0 && !doc::find_view(sheet, view))
    return Fail("vue introuvable : " + std::to_string(view));
  const std::uint32_t id = doc::add_sheet_annotation(sheet, view, std::move(*kind));
  if (auto stored = commit(app, std::move(copy->drawing), "Annotation", false); !stored) return Fail(stored.error());
  return described(app, Json::object({{"annotation", record::num_u(id)}}));
}

// The commands act on the shown drawing through the workspace's own functions, so this handler
// makes no copy and no commit. It waits afterwards and answers with the new description and the
// active sheet, which adding or removing a sheet may have changed.
ToolResult drawing_command_tool(app::AppState& app, const Json& args) {
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  auto command = arg_str(args, "command");
  if (!command) return Fail(missing_argument_error("command"));
  if (*command == "standard_views") {
    app::add_standard_views(app);
  } else if (*command == "add_sheet") {
    app::add_sheet(app);
  } else if (*command == "remove_sheet") {
    // Sheet 0 cannot be removed, so this command never leaves a drawing without a sheet.
    if (app.drawing->active_sheet == 0) return Fail(pair_text("la premiere feuille reste", "the first sheet stays"));
    app::delete_sheet(app, app.drawing->active_sheet);
  } else if (*command == "parts_list") {
    app::add_parts_list(app);
  } else if (*command == "renumber") {
    app::renumber_parts_list(app);
  } else if (*command == "balloons") {
    // Checked before the balloons are placed, because the default view is the sheet's first one
    // and front() needs a list that is not empty.
    const doc::Sheet* sheet = app::shown_sheet(app);
    if (!sheet || sheet->views.empty()) return Fail("aucune vue");
    // The balloons sit on the view's projected edges, which must have come.
    app::wait_for_drawing_projections(app);
    // Without a readable "view" the balloons go to the first view of the sheet.
    app::add_automatic_balloons(app, view_id_arg(args, "view").value_or(sheet->views.front().id));
  } else {
    return Fail("commande inconnue : " + *command +
                " (standard_views, add_sheet, remove_sheet, parts_list, renumber, balloons)");
  }
  app::wait_for_drawing_projections(app);
  auto info = control_dispatch(app, "drawing_info", Json::object({{"drawing", record::num_u(app.active_drawing)}}));
  if (!info) return info;
  (*info)["sheet"] = record::num_u(app.drawing->active_sheet);
  return info;
}

ToolResult export_parts_csv_tool(app::AppState& app, const Json& args) {
  const Json* path_value = arg_value(args, "path");
  // The path is checked before the drawing is chosen, so a call without one does not change what
  // is shown.
  if (!path_value || !path_value->is_string()) return Fail(missing_argument_error("path"));
  const std::string path = path_value->get<std::string>();
  // Without "drawing" the drawing is chosen as for every drawing tool; a document without any says so.
  if (!arg_value(args, "drawing") && app.document->drawings.empty())
    return Fail(pair_text("le document ne contient aucune mise en plan", "the document holds no drawing"));
  if (auto selected = select_drawing_and_sheet(app, args); !selected) return Fail(selected.error());
  // Built for the drawing and sheet just selected. No result means there is no parts list, and no
  // file is then written.
  auto csv = app::build_parts_list_csv(app);
  if (!csv) return Fail(pair_text("aucune nomenclature", "no parts list"));
  auto written = write_file_result(path, *csv);
  if (!written) return Fail(written.error());
  // Valid to index without a test, since the selection above has shown this drawing and the list
  // was built from its active sheet.
  const doc::Drawing& drawing = app.document->drawings[app.active_drawing];
  const doc::Sheet& sheet = drawing.sheets[app.drawing->active_sheet];
  // The list's rows, not the text's lines: a quoted line feed stays inside one row.
  const auto rows = app::parts_list_rows(app, drawing.source, sheet.tables.empty() ? nullptr : &sheet.tables.front());
  return Json::object({{"path", path}, {"rows", record::num_u(rows.size())}, {"csv", *csv}});
}

bool waits_for_projections(ToolName tool) {
  using T = ToolName;
  // RemoveDrawing is left to the default because its handler calls no projection wait. A new
  // drawing tool also gets false from the default without any warning, so one that waits has to be
  // added here.
  switch (tool) {
    case T::NewDrawing:
    case T::DrawingInfo:
    case T::GetDrawing:
    case T::UpdateDrawing:
    case T::ExportDrawing:
    case T::AddDrawingView:
    case T::RemoveDrawingView:
    case T::AddDrawingDimension:
    case T::AddDrawingAnnotation:
    case T::DrawingCommand:
    case T::ExportPartsCsv: return true;
    default: return false;
  }
}

namespace {

// The drawing's description read again once its projections have ended, keeping what the tool added.
ToolResult with_fresh_description(app::AppState& app, ToolResult answer) {
  // Refusals and answers that are not a drawing's description pass through unchanged. The
  // description is recognised by an unsigned "index" together with "sheets"; an export's answer
  // has neither.
  if (!answer || !answer->is_object()) return answer;
  const auto index = answer->find("index");
  if (index == answer->end() || !answer->contains("sheets") || kind_of(*index) != Kind::Unsigned) return answer;
  const std::uint64_t i = index->get<std::uint64_t>();
  // The drawing may have been removed while the call was parked; the answer then stays as the
  // handler gave it.
  if (i >= app.document->drawings.size()) return answer;
  Json fresh = drawing_info_json(app, static_cast<std::size_t>(i));
  // Only the keys of the description are overwritten, so what a tool added beside them, such as
  // "result", "refs" or "sheet", is kept.
  for (auto it = fresh.begin(); it != fresh.end(); ++it) (*answer)[it.key()] = *it;
  return answer;
}

struct ParkedExport {
  ExportCall call;
  app::DrawingExportSteps steps;
};

// The state of one call between two drains. It moves from waiting to either `changed` or
// `export_`, and the step function reads these two to know where to go on.
struct ParkedDrawingCall {
  // The clock starts when the call is parked, so time spent behind other calls in the queue counts
  // towards its limit.
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  std::optional<ToolResult> changed;   // the handler's answer, once it ran
  std::optional<ParkedExport> export_;  // an export under way, sheet after sheet
};

// Runs `part` as the first part of a parked call: a wait in it that meets work under way (before any
// change) gives nothing, and the call is asked again at the next drain.
template <class F>
auto before_any_change(app::AppState& app, F&& part) -> std::optional<decltype(part())> {
  // Marks the number of changes stored when the call began; compared with the current number, it
  // shows whether the call has changed anything yet. A call interrupted before its first change
  // can be run again without applying that change twice.
  app.drawing->parked_call_from = app.drawing->changes_stored;
  try {
    auto answer = part();
    // The mark is taken off on all three ways out: answer, interruption and any other exception.
    // Left in place, it would make later waits outside this call behave as if they belonged to it.
    app.drawing->parked_call_from.reset();
    return answer;
  } catch (const app::ProjectionsUnderWay&) {
    app.drawing->parked_call_from.reset();
    // An empty result means "ask again" and is not a refusal: a refusal is an answer and comes
    // back inside the optional.
    return std::nullopt;
  } catch (...) {
    app.drawing->parked_call_from.reset();
    throw;
  }
}

}  // namespace

control::ToolOutcome drawing_tool_start(app::AppState& app, ToolName tool, const Json& args,
                                        std::function<ToolResult()> run) {
  // The longest a call waits for projections, before its change and again after it.
  const auto limit = tool == ToolName::ExportDrawing ? std::chrono::seconds(60) : std::chrono::seconds(120);
  // Owned jointly by the two functions below, so the state lives as long as the pending answer
  // does.
  auto call = std::make_shared<ParkedDrawingCall>();
  // The queue keeps a weak reference, so it does not prolong a call that has been dropped; its
  // entry simply expires. The order of parking is the order of answering.
  app.drawing->queued_calls.push_back(call);
  // One step of the call, run at each drain until it gives an answer. The arguments and the
  // handler are held by value because they outlive this function; `app` is held by reference and
  // must outlive the pending answer.
  auto step = [&app, tool, args, run = std::move(run), call, limit]() -> std::optional<ToolResult> {
    app::poll_drawing_projections(app);
    if (call->export_) {
      // Each sheet is shown and painted once its projections have ended, while frames go on.
      switch (app::step_drawing_export(app, call->export_->steps)) {
        case app::ExportStep::Waiting: return std::nullopt;
        case app::ExportStep::Failed: return export_answer(call->export_->call, std::nullopt);
        case app::ExportStep::Done: return export_answer(call->export_->call, std::move(call->export_->steps.out));
      }
    }
    // Past the limit the call stops waiting: before its change the handler is run directly, and
    // after it the answer is given with the projections as they stand.
    const bool timed_out = std::chrono::steady_clock::now() - call->since > limit;
    if (app::drawing_projections_busy(app) && !timed_out) return std::nullopt;
    if (!call->changed) {
      // A call kept waiting past its limit runs as the command line runs it.
      if (timed_out) return run();
      // An export is not run through its handler here, as that would build all the sheets in one
      // go. It is prepared once, then taken forward a step per drain.
      if (tool == ToolName::ExportDrawing) {
        // Two layers to read: the outer one is empty when the preparation met work under way and
        // must be repeated, the inner one holds the export call or its refusal.
        std::optional<Read<ExportCall>> prepared = before_any_change(app, [&] { return export_call(app, args); });
        if (!prepared) return std::nullopt;
        if (!*prepared) return Fail(prepared->error());
        std::optional<app::DrawingExportSteps> steps = app::start_drawing_export(app, (*prepared)->format, limit);
        if (!steps) return export_answer(**prepared, std::nullopt);
        // From here the branch at the top of the step takes over, and the busy and time tests
        // below it no longer apply. The limit was passed to start_drawing_export instead.
        call->export_ = ParkedExport{std::move(**prepared), std::move(*steps)};
        return std::nullopt;  // the first sheet is stepped at the next drain
      }
      // The handler may show another drawing or sheet, or find the part rebuilding, before it changes
      // anything: it then runs again once that work has ended.
      std::optional<ToolResult> changed = before_any_change(app, run);
      if (!changed) return std::nullopt;
      // Once this is set the handler is not run again, which keeps the change from being made
      // twice on later drains.
      call->changed = std::move(*changed);
      // A refused change is answered at once, as there are no projections of its own to wait for.
      if (!*call->changed) return std::move(*call->changed);
      // The clock starts again for the wait after the change: a call may wait up to 120 seconds
      // before it and another 120 after it.
      call->since = std::chrono::steady_clock::now();
      app::poll_drawing_projections(app);
      // When the change left nothing to project, the answer goes out in this same drain and no job
      // is set up.
      if (!app::drawing_projections_busy(app)) return with_fresh_description(app, std::move(*call->changed));
      // The projection the change started (a new drawing's every view, an added section's cut) may be long
      // on a large part: it runs as the window's job, which the other calls are told of and the call's
      // cancel ends.
      app::hold_drawing_job(app, call, control::current_call_cancel());
      return std::nullopt;
    }
    // Reached at a later drain, when the projections have ended or the second limit has passed.
    // The handler's description dates from before they ended, so it is read again.
    return with_fresh_description(app, std::move(*call->changed));
  };
  return control::LaterAnswer([&app, call, step = std::move(step)]() -> std::optional<ToolResult> {
    auto& queue = app.drawing->queued_calls;
    // Dropped calls are cleared before the front is looked at. An expired entry left there would
    // lock to null, match no call and hold up all those behind it.
    std::erase_if(queue, [](const std::weak_ptr<const void>& c) { return c.expired(); });
    // An earlier call still under way goes first.
    if (!queue.empty() && queue.front().lock() != call) return std::nullopt;
    // Runs only for the call at the front, so two parked calls never interleave their changes of
    // the shown drawing and sheet.
    std::optional<ToolResult> answer = step();
    // The front entry is this call's own, as tested above. It leaves the queue only with an
    // answer, a refusal included; until then it keeps its place.
    if (answer && !queue.empty()) queue.erase(queue.begin());
    // The job ends with the answer: the next call is admitted as soon as this one has answered.
    if (answer && app.drawing->job_call.lock() == call) app::end_drawing_job(app);
    return answer;
  });
}

}  // namespace vx::tools
