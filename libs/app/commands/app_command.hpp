/*
 * Declares one small struct per command, joins them in the AppCommand variant and describes that
 * variant to the record macros. A command therefore has three places to keep in step: its struct,
 * its entry in the variant and its entry in the list at the end, the two lists running in the same
 * order. A button is made by wrapping a command in a ToolEntry, whose id comes from the command's
 * text form. Lists of such entries are then searched by id or by a typed query.
 */
#pragma once
// `AppCommand`: everything a user can invoke from the ribbon, the menus, the touch docks, the command
// search and the control tools, as one plain value. Its text form is the command's stable id, stored in
// the users' dock lists and written to the operation log, so variant names and their order are part of
// the stored format.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/base/payloads.hpp"
#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/feature_records_options.hpp"

namespace vx::app {

namespace app_command {
// The payload is written inside the id, as in "Simulation(Add(Fixed))", so the names within
// SimulationCommand belong to the stored text as much as the command's own name.
struct Simulation {
  SimulationCommand value{};
  bool operator==(const Simulation&) const = default;
};
// No plane and a given plane are two different commands: with XY the id reads
// "NewSketch(Some(XY))". A default-built value holds no plane.
struct NewSketch {
  std::optional<doc::BasePlane> value{};
  bool operator==(const NewSketch&) const = default;
};
// An empty struct: two of them are always equal, so the alternative held is the whole command.
// Structs like this are listed with VX_UNIT below, those with a payload with VX_NEWTYPE.
struct PickSketchPlane {
  bool operator==(const PickSketchPlane&) const = default;
};
struct NewSketch3d {
  bool operator==(const NewSketch3d&) const = default;
};
struct Tool3 {
  doc::Sketch3dTool value{};
  bool operator==(const Tool3&) const = default;
};
struct Sketch3dDelete {
  bool operator==(const Sketch3dDelete&) const = default;
};
struct Sketch3dConstruction {
  bool operator==(const Sketch3dConstruction&) const = default;
};
// The flag makes two commands of one struct, and they compare unequal. The wanted state travels in
// the command, unlike in the Toggle structs further down, which carry none.
struct Sketch3dFix {
  bool value{};
  bool operator==(const Sketch3dFix&) const = default;
};
struct Sketch3dUnlink {
  bool operator==(const Sketch3dUnlink&) const = default;
};
// Shares its payload type with Constrain: the same relation in the two structs gives two commands,
// told apart by the alternative alone.
struct Sketch3dGeo {
  RelationKind value{};
  bool operator==(const Sketch3dGeo&) const = default;
};
// Has the same payload type as Dimension, so code handling both must look at the alternative and
// not just at the value.
struct Sketch3dDim {
  DimensionTool value{};
  bool operator==(const Sketch3dDim&) const = default;
};
// The plane is required here, as in Plane; only NewSketch takes an optional one and has a case
// without a plane to handle.
struct Sketch3dPlane {
  doc::BasePlane value{};
  bool operator==(const Sketch3dPlane&) const = default;
};
struct Drawing {
  DrawingCommand value{};
  bool operator==(const Drawing&) const = default;
};
// Carries no depth or profile: the command says only which operation was invoked, and its id is
// the bare name "Extrude".
struct Extrude {
  bool operator==(const Extrude&) const = default;
};
struct Revolve {
  bool operator==(const Revolve&) const = default;
};
// The dimensions are part of the command and hence of its id: a box of 20 by 10 by 5 and one of 20
// by 10 by 6 are unequal commands with different texts. The payload type needs its `doc::` prefix,
// since inside this struct the plain name means the struct itself.
struct Primitive {
  doc::Primitive value{};
  bool operator==(const Primitive&) const = default;
};
struct Fillet {
  bool operator==(const Fillet&) const = default;
};
struct Chamfer {
  bool operator==(const Chamfer&) const = default;
};
struct Shell {
  bool operator==(const Shell&) const = default;
};
struct DeleteFace {
  bool operator==(const DeleteFace&) const = default;
};
struct CombineBodies {
  bool operator==(const CombineBodies&) const = default;
};
struct Solid {
  doc::FeatureTool value{};
  bool operator==(const Solid&) const = default;
};
struct Surface {
  doc::SurfaceTool value{};
  bool operator==(const Surface&) const = default;
};
struct NewForm {
  bool operator==(const NewForm&) const = default;
};
struct Form {
  doc::FormTool value{};
  bool operator==(const Form&) const = default;
};
struct FormSketch {
  bool operator==(const FormSketch&) const = default;
};
struct FormDisplay {
  doc::FormDisplayMode value{};
  bool operator==(const FormDisplay&) const = default;
};
struct ImportDocument {
  bool operator==(const ImportDocument&) const = default;
};
struct ImportFeature {
  bool operator==(const ImportFeature&) const = default;
};
struct Export {
  bool operator==(const Export&) const = default;
};
struct Parameters {
  bool operator==(const Parameters&) const = default;
};
struct Measure {
  bool operator==(const Measure&) const = default;
};
struct MeasureVertices {
  bool operator==(const MeasureVertices&) const = default;
};
struct Properties {
  bool operator==(const Properties&) const = default;
};
struct Section {
  bool operator==(const Section&) const = default;
};
struct Interference {
  bool operator==(const Interference&) const = default;
};
struct Analysis {
  AnalysisKind value{};
  bool operator==(const Analysis&) const = default;
};
// Takes the plane bare, so XY is written directly inside the parentheses, without the "Some" that
// NewSketch's id has.
struct Plane {
  doc::BasePlane value{};
  bool operator==(const Plane&) const = default;
};
struct Construct {
  ConstructionTool value{};
  bool operator==(const Construct&) const = default;
};
struct SketchTool {
  Sketch2dTool value{};
  bool operator==(const SketchTool&) const = default;
};
struct SketchSlot {
  SlotKind value{};
  bool operator==(const SketchSlot&) const = default;
};
struct SketchPolygon {
  PolygonKind value{};
  bool operator==(const SketchPolygon&) const = default;
};
struct SketchMirror {
  bool operator==(const SketchMirror&) const = default;
};
struct SketchLookAt {
  bool operator==(const SketchLookAt&) const = default;
};
struct SketchFormat {
  SketchFormatKind value{};
  bool operator==(const SketchFormat&) const = default;
};
struct SketchShow {
  SketchDisplayItem value{};
  bool operator==(const SketchShow&) const = default;
};
struct SketchSection {
  bool operator==(const SketchSection&) const = default;
};
struct SketchInsert {
  bool operator==(const SketchInsert&) const = default;
};
struct Constrain {
  RelationKind value{};
  bool operator==(const Constrain&) const = default;
};
struct Dimension {
  DimensionTool value{};
  bool operator==(const Dimension&) const = default;
};
struct Insert {
  doc::ComponentSource value{};
  bool operator==(const Insert&) const = default;
};
// A plain 64-bit number. A default-built value holds 0, and nothing in this struct marks that as
// unset.
struct InsertDocument {
  std::uint64_t value{};
  bool operator==(const InsertDocument&) const = default;
};
struct InsertFile {
  bool operator==(const InsertFile&) const = default;
};
struct InsertNewPart {
  bool operator==(const InsertNewPart&) const = default;
};
struct SavePartAs {
  bool operator==(const SavePartAs&) const = default;
};
struct Duplicate {
  bool operator==(const Duplicate&) const = default;
};
struct MoveComponent {
  bool operator==(const MoveComponent&) const = default;
};
struct Mate {
  doc::MateKind value{};
  bool operator==(const Mate&) const = default;
};
// Shares doc::MateKind with Mate, so one kind exists as two commands with two ids.
struct MateWith {
  doc::MateKind value{};
  bool operator==(const MateWith&) const = default;
};
// Carries no wanted state, so the command and its id are the same whatever the current state is.
struct ToggleMating {
  bool operator==(const ToggleMating&) const = default;
};
struct ToggleFrames {
  bool operator==(const ToggleFrames&) const = default;
};
struct ToggleLinks {
  bool operator==(const ToggleLinks&) const = default;
};
struct EditInPlace {
  bool operator==(const EditInPlace&) const = default;
};
struct UpdateAssembly {
  bool operator==(const UpdateAssembly&) const = default;
};
struct Unlink {
  bool operator==(const Unlink&) const = default;
};
struct ToggleProbe {
  bool operator==(const ToggleProbe&) const = default;
};
struct Render {
  RenderAction value{};
  bool operator==(const Render&) const = default;
};
struct Suppress {
  bool operator==(const Suppress&) const = default;
};
struct Remove {
  bool operator==(const Remove&) const = default;
};
// Signed, so one struct covers both directions: -3 gives the id "Move(-3)". Each distinct number
// is a command of its own with its own id.
struct Move {
  std::int64_t value{};
  bool operator==(const Move&) const = default;
};
}  // namespace app_command

using AppCommand = std::variant<
    app_command::Simulation, app_command::NewSketch, app_command::PickSketchPlane, app_command::NewSketch3d,
    app_command::Tool3, app_command::Sketch3dDelete, app_command::Sketch3dConstruction, app_command::Sketch3dFix,
    app_command::Sketch3dUnlink, app_command::Sketch3dGeo, app_command::Sketch3dDim, app_command::Sketch3dPlane,
    app_command::Drawing, app_command::Extrude, app_command::Revolve, app_command::Primitive, app_command::Fillet,
    app_command::Chamfer, app_command::Shell, app_command::DeleteFace, app_command::CombineBodies, app_command::Solid,
    app_command::Surface, app_command::NewForm, app_command::Form, app_command::FormSketch, app_command::FormDisplay,
    app_command::ImportDocument, app_command::ImportFeature, app_command::Export, app_command::Parameters,
    app_command::Measure, app_command::MeasureVertices, app_command::Properties, app_command::Section,
    app_command::Interference, app_command::Analysis, app_command::Plane, app_command::Construct,
    app_command::SketchTool, app_command::SketchSlot, app_command::SketchPolygon, app_command::SketchMirror,
    app_command::SketchLookAt, app_command::SketchFormat, app_command::SketchShow, app_command::SketchSection,
    app_command::SketchInsert, app_command::Constrain, app_command::Dimension, app_command::Insert,
    app_command::InsertDocument, app_command::InsertFile, app_command::InsertNewPart, app_command::SavePartAs,
    app_command::Duplicate, app_command::MoveComponent, app_command::Mate, app_command::MateWith,
    app_command::ToggleMating, app_command::ToggleFrames, app_command::ToggleLinks, app_command::EditInPlace,
    app_command::UpdateAssembly, app_command::Unlink, app_command::ToggleProbe, app_command::Render,
    app_command::Suppress, app_command::Remove, app_command::Move>;

// The text id: "Extrude", "NewSketch(Some(XY))", "Simulation(Add(Fixed))", "Move(-3)",
// "Primitive(Box { width: 20.0, depth: 10.0, height: 5.0 })".
std::string command_id(const AppCommand& command);

// One command button. Texts are in the interface language of the moment the entry was built.
struct ToolEntry {
  // tool_entry makes the id from this once; changing the command afterwards leaves the id as it
  // was.
  AppCommand command;
  // find_command_entry compares this text alone, so an entry given another id is no longer found
  // under its command's text.
  std::string id;     // command_id of the command, unless the list gives another
  // Separate from the caption, so a list can shorten the label without changing what a search
  // finds.
  std::string name;   // full name; what the command search looks in
  std::string label;  // caption under the icon
  std::string short_label;  // for narrow tiles; the label unless the list gives a shorter one
  // The views in this struct own nothing: the texts behind the icon, description and overlay must
  // outlive the entry and its copies, as string literals do.
  std::string_view icon;
  std::string_view description;
  std::optional<std::string_view> overlay;
  // Neither the id lookup nor the query test reads this, so a disabled entry is still found and
  // the caller has to check it.
  bool enabled = true;
  std::uint8_t category = 0;  // 0 create, 1 modify, 2 construct, 3 insert, 4 inspect
};

// Starts all three names from the one label, with no description or overlay and enabled; a list
// then overwrites what differs. The icon is kept as a view, so pass a text that outlives the
// entry.
ToolEntry tool_entry(AppCommand command, std::string_view icon, std::string label, std::uint8_t category);

// The first entry whose id equals `id` byte for byte, copied.
std::optional<ToolEntry> find_command_entry(std::span<const ToolEntry> entries, std::string_view id);

// Empty query: the entry's category is the chosen one (none chosen: no match). Otherwise the lower-cased
// name holds the query as given, whatever the category.
bool command_matches_query(const ToolEntry& entry, std::string_view query, std::optional<std::uint8_t> category);

}  // namespace vx::app

// Written at global scope, hence the full names. VX_NEWTYPE also names the payload member. Giving
// a VX_UNIT struct a payload means changing its entry here, and it changes the id too, so texts
// already stored in the bare form no longer match.
VX_ENUM(vx::app::AppCommand, VX_NEWTYPE(vx::app::app_command::Simulation, value),
        VX_NEWTYPE(vx::app::app_command::NewSketch, value), VX_UNIT(vx::app::app_command::PickSketchPlane),
        VX_UNIT(vx::app::app_command::NewSketch3d), VX_NEWTYPE(vx::app::app_command::Tool3, value),
        VX_UNIT(vx::app::app_command::Sketch3dDelete), VX_UNIT(vx::app::app_command::Sketch3dConstruction),
        VX_NEWTYPE(vx::app::app_command::Sketch3dFix, value), VX_UNIT(vx::app::app_command::Sketch3dUnlink),
        VX_NEWTYPE(vx::app::app_command::Sketch3dGeo, value), VX_NEWTYPE(vx::app::app_command::Sketch3dDim, value),
        VX_NEWTYPE(vx::app::app_command::Sketch3dPlane, value), VX_NEWTYPE(vx::app::app_command::Drawing, value),
        VX_UNIT(vx::app::app_command::Extrude), VX_UNIT(vx::app::app_command::Revolve),
        VX_NEWTYPE(vx::app::app_command::Primitive, value), VX_UNIT(vx::app::app_command::Fillet),
        VX_UNIT(vx::app::app_command::Chamfer), VX_UNIT(vx::app::app_command::Shell),
        VX_UNIT(vx::app::app_command::DeleteFace), VX_UNIT(vx::app::app_command::CombineBodies),
        VX_NEWTYPE(vx::app::app_command::Solid, value), VX_NEWTYPE(vx::app::app_command::Surface, value),
        VX_UNIT(vx::app::app_command::NewForm), VX_NEWTYPE(vx::app::app_command::Form, value),
        VX_UNIT(vx::app::app_command::FormSketch), VX_NEWTYPE(vx::app::app_command::FormDisplay, value),
        VX_UNIT(vx::app::app_command::ImportDocument), VX_UNIT(vx::app::app_command::ImportFeature),
        VX_UNIT(vx::app::app_command::Export), VX_UNIT(vx::app::app_command::Parameters),
        VX_UNIT(vx::app::app_command::Measure), VX_UNIT(vx::app::app_command::MeasureVertices),
        VX_UNIT(vx::app::app_command::Properties), VX_UNIT(vx::app::app_command::Section),
        VX_UNIT(vx::app::app_command::Interference), VX_NEWTYPE(vx::app::app_command::Analysis, value),
        VX_NEWTYPE(vx::app::app_command::Plane, value), VX_NEWTYPE(vx::app::app_command::Construct, value),
        VX_NEWTYPE(vx::app::app_command::SketchTool, value), VX_NEWTYPE(vx::app::app_command::SketchSlot, value),
        VX_NEWTYPE(vx::app::app_command::SketchPolygon, value), VX_UNIT(vx::app::app_command::SketchMirror),
        VX_UNIT(vx::app::app_command::SketchLookAt), VX_NEWTYPE(vx::app::app_command::SketchFormat, value),
        VX_NEWTYPE(vx::app::app_command::SketchShow, value), VX_UNIT(vx::app::app_command::SketchSection),
        VX_UNIT(vx::app::app_command::SketchInsert), VX_NEWTYPE(vx::app::app_command::Constrain, value),
        VX_NEWTYPE(vx::app::app_command::Dimension, value), VX_NEWTYPE(vx::app::app_command::Insert, value),
        VX_NEWTYPE(vx::app::app_command::InsertDocument, value), VX_UNIT(vx::app::app_command::InsertFile),
        VX_UNIT(vx::app::app_command::InsertNewPart), VX_UNIT(vx::app::app_command::SavePartAs),
        VX_UNIT(vx::app::app_command::Duplicate), VX_UNIT(vx::app::app_command::MoveComponent),
        VX_NEWTYPE(vx::app::app_command::Mate, value), VX_NEWTYPE(vx::app::app_command::MateWith, value),
        VX_UNIT(vx::app::app_command::ToggleMating), VX_UNIT(vx::app::app_command::ToggleFrames),
        VX_UNIT(vx::app::app_command::ToggleLinks), VX_UNIT(vx::app::app_command::EditInPlace),
        VX_UNIT(vx::app::app_command::UpdateAssembly), VX_UNIT(vx::app::app_command::Unlink),
        VX_UNIT(vx::app::app_command::ToggleProbe), VX_NEWTYPE(vx::app::app_command::Render, value),
        VX_UNIT(vx::app::app_command::Suppress), VX_UNIT(vx::app::app_command::Remove),
        VX_NEWTYPE(vx::app::app_command::Move, value))

// Compiled once, in app_command.cpp.
VX_RECORD_EXTERN(vx::app::AppCommand)
