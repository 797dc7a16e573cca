/*
 * Defines the values a command can carry as plain enums and as variants of small structs, then
 * registers their names and fields for the text form. A choice without data is an empty struct,
 * and one with data holds it in fields, so a single variant covers both. PlacementMode is nested
 * in DrawingCommand through Place, which makes a drawing tool with its picked points part of the
 * command's value. Equality is defaulted throughout and compares every field. A change to an enum,
 * struct or variant has to be repeated in the registrations at the end.
 */
#pragma once
// The values that application commands carry: the tools of the 2D sketcher, the construction tools, the
// simulation, drawing and render actions. Their text form is their identity (command ids are built from
// it), so variant names and shapes must not change.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/reference_records.hpp"
#include "record/describe.hpp"

namespace vx::app {

using AnalysisKind = doc::AnalysisMode;

// The order groups the tools: planes come first, from 0 to PathPlane at 7, then axes from
// CylinderAxis at 8, then points from VertexPoint at 14, and CoordinateSystem stands alone at 23.
// A tool inserted in the middle moves the numbers of all those after it.
enum class ConstructionTool : std::uint8_t {
  OffsetPlane,
  AnglePlane,
  TangentPlane,
  MidPlane,
  TwoEdgesPlane,
  ThreePointsPlane,
  TangentAtPointPlane,
  PathPlane,
  CylinderAxis,
  PerpendicularAtPoint,
  TwoPlanesAxis,
  TwoPointsAxis,
  EdgeAxis,
  PerpendicularToFace,
  VertexPoint,
  TwoEdgesPoint,
  ThreePlanesPoint,
  CenterPoint,
  EdgePlanePoint,
  PathPoint,
  CoordinatesPoint,
  PlanePoint,
  FacePoint,
  CoordinateSystem
};

// Numbered as the sketcher stores them: Polygon is 16, Slot 17.
enum class Sketch2dTool : std::uint8_t {
  Select,
  Point,
  Line,
  Polyline,
  MidLine,
  Rectangle,
  Rect3,
  RectCenter,
  Circle,
  Circle2,
  Circle3,
  CircleTan2,
  CircleTan3,
  Arc,
  Arc3,
  ArcTangent,
  // Holds 16 because sixteen tools stand before it, Select at 0 to ArcTangent at 15. Nothing pins
  // the number in the code, so an entry added or removed above changes it silently.
  Polygon,
  Slot,
  Ellipse,
  Conic,
  Spline,
  ControlSpline,
  Text,
  Dimension,
  Trim,
  Extend,
  Break,
  Project,
  Intersect,
  Mirror,
  CircularPattern,
  Scale,
  Blend,
  Fillet,
  Chamfer,
  Offset,
  Move,
  // Last, at 37, and apart from CircularPattern at 30: the order follows the stored numbers, not
  // the families of tools. A new tool belongs after this one, since placing it higher would make
  // numbers already stored name other tools.
  RectPattern
};

// The line constructions are the first three, the arc constructions the last two.
enum class SlotKind : std::uint8_t { CenterToCenter, Overall, CenterPoint, ThreePointArc, CenterArc };
enum class PolygonKind : std::uint8_t { Circumscribed, Inscribed, Edge };
// Fix and Unfix are separate values, so a command says which way it goes and is not a toggle.
// RelationKind has a Fix too; scoped enums keep the two apart.
enum class SketchFormatKind : std::uint8_t { Construction, Centerline, Fix, Unfix, Unlink };
enum class SketchDisplayItem : std::uint8_t {
  Grid,
  Snap,
  Profile,
  Points,
  Dimensions,
  Constraints,
  Construction,
  Others,
  OpenEnds
};
// HorizontalVertical is one value for both directions, so the command itself does not say which of
// the two is meant.
enum class RelationKind : std::uint8_t {
  HorizontalVertical,
  Coincident,
  Tangent,
  Equal,
  Parallel,
  Perpendicular,
  Fix,
  Midpoint,
  Concentric,
  Collinear,
  Symmetric
};
enum class DimensionTool : std::uint8_t { Length, Distance, PointLine, LineLine, Angle, Radius, Diameter, Reference };
enum class RenderAction : std::uint8_t { Live, Capture, Render, Appearances, Gallery, Scene };

// The payload of simulation_command::Add: a new item here becomes a new Add command without a new
// alternative in SimulationCommand.
enum class SimulationItem : std::uint8_t { Fixed, Sliding, Force, Pressure, Gravity, LocalSize, Contact };
enum class ResultQuantity : std::uint8_t { Displacement, VonMises, MaxPrincipal, MinPrincipal, Safety };
// `None` is a variant name here, not an absent value.
enum class DeformationView : std::uint8_t { None, Scaled, True };

namespace simulation_command {
// Being the first alternative, this is what a default-constructed SimulationCommand holds. The
// empty structs still need an operator==, because comparing two variants requires it of each
// alternative; for two values of the same empty struct it is always true.
struct Mesh {
  bool operator==(const Mesh&) const = default;
};
struct Solve {
  bool operator==(const Solve&) const = default;
};
// drawing_command has a Cancel as well. The namespaces make them different types, and each belongs
// to its own variant.
struct Cancel {
  bool operator==(const Cancel&) const = default;
};
struct DetectContacts {
  bool operator==(const DetectContacts&) const = default;
};
struct Optimize {
  bool operator==(const Optimize&) const = default;
};
struct ShapeToDesign {
  bool operator==(const ShapeToDesign&) const = default;
};
// Carries the state asked for, so showing and hiding are two unequal values of one alternative,
// and the value takes part in the text form.
struct ShowShape {
  bool value = false;
  bool operator==(const ShowShape&) const = default;
};
struct Report {
  bool operator==(const Report&) const = default;
};
struct ExportVtu {
  bool operator==(const ExportVtu&) const = default;
};
struct Elements {
  bool operator==(const Elements&) const = default;
};
// One alternative serves the seven items. Add with Force and Add with Gravity have the same
// variant index, so code that looks only at the index cannot tell them apart.
struct Add {
  SimulationItem value = SimulationItem::Fixed;
  bool operator==(const Add&) const = default;
};
struct Quantity {
  ResultQuantity value = ResultQuantity::Displacement;
  bool operator==(const Quantity&) const = default;
};
// The default, DeformationView::None, is a real choice that compares and prints like the others;
// it does not mean that the field is unset.
struct Deformation {
  DeformationView value = DeformationView::None;
  bool operator==(const Deformation&) const = default;
};
}  // namespace simulation_command
using SimulationCommand =
    std::variant<simulation_command::Mesh, simulation_command::Solve, simulation_command::Cancel,
                 simulation_command::DetectContacts, simulation_command::Optimize, simulation_command::ShapeToDesign,
                 simulation_command::ShowShape, simulation_command::Report, simulation_command::ExportVtu,
                 simulation_command::Elements, simulation_command::Add, simulation_command::Quantity,
                 simulation_command::Deformation>;

enum class DrawingFormat : std::uint8_t { Pdf, Dxf, Svg };
// What a note placement makes.
enum class NoteKind : std::uint8_t { Text, Leader, Surface, Tolerance, Datum };

// A drawing placement in progress: the view it starts from (by view id) and the sheet points picked so
// far (sheet millimetres).
namespace placement_mode {
// The first alternative, so a default PlacementMode, and with it a default Place, is this one. It
// names no parent view, unlike Projected and the section and detail modes.
struct Base {
  bool operator==(const Base&) const = default;
};
// Registered as a newtype around the id, while DetailCenter, which also holds just one view id, is
// registered as a record with a named field. The two are therefore described differently, although
// their data has the same shape.
struct Projected {
  std::uint32_t value = 0;  // the parent view
  bool operator==(const Projected&) const = default;
};
// Holds one end of the line at most. With both ends known the value is a Section, so the
// alternative itself tells how far the picking has got.
struct SectionLine {
  std::uint32_t parent = 0;
  // Empty until a point is picked. The origin is a valid sheet point, so {0, 0} could not stand
  // for "not picked". A SectionLine with parent 3 and no start is unequal to one with parent 3 and
  // start {10, 20}.
  std::optional<doc::Vec2> start;
  bool operator==(const SectionLine&) const = default;
};
// Both ends are present by type, so a reader has no empty case to handle. Equality follows the
// order of the ends: the same line given from the other end is a different value.
struct Section {
  std::uint32_t parent = 0;
  std::array<doc::Vec2, 2> line{};
  bool operator==(const Section&) const = default;
};
// The first of three stages of a detail view. DetailRadius adds the centre and Detail the radius,
// each repeating the earlier fields, so a later stage needs nothing from the value it replaces.
struct DetailCenter {
  std::uint32_t parent = 0;
  bool operator==(const DetailCenter&) const = default;
};
struct DetailRadius {
  std::uint32_t parent = 0;
  doc::Vec2 center{};
  bool operator==(const DetailRadius&) const = default;
};
// The complete detail. The default radius of 0 is only an initial value, so code that builds a
// Detail has to set it together with the centre.
struct Detail {
  std::uint32_t parent = 0;
  doc::Vec2 center{};
  double radius = 0.0;
  bool operator==(const Detail&) const = default;
};
// The field is called view here and not parent, and it is registered under that name, so renaming
// it to match the other modes would alter the text form.
struct Break {
  std::uint32_t view = 0;
  // One coordinate is enough, because the break direction fixes the other. A cut at 0.0 is valid
  // and differs from no cut picked yet.
  std::optional<double> first;  // the first cut, along the break direction
  bool operator==(const Break&) const = default;
};
struct CenterMark {
  bool operator==(const CenterMark&) const = default;
};
// Keeps only the first point: there is no alternative for a finished centre line, as Section is
// for SectionLine.
struct CenterLine {
  std::optional<doc::Vec2> first;
  bool operator==(const CenterLine&) const = default;
};
struct Dimension {
  bool operator==(const Dimension&) const = default;
};
// The kind is part of equality, so a Text note and a Datum note without targets are different
// tools, although both hold the alternative Note.
struct Note {
  NoteKind kind = NoteKind::Text;
  std::optional<doc::Vec2> target;
  bool operator==(const Note&) const = default;
};
struct Balloon {
  std::optional<doc::Vec2> target;
  bool operator==(const Balloon&) const = default;
};
// Shares its name with drawing_command::PartsList. This one reaches a command only inside Place;
// the other is a DrawingCommand by itself.
struct PartsList {
  bool operator==(const PartsList&) const = default;
};
}  // namespace placement_mode
using PlacementMode =
    std::variant<placement_mode::Base, placement_mode::Projected, placement_mode::SectionLine, placement_mode::Section,
                 placement_mode::DetailCenter, placement_mode::DetailRadius, placement_mode::Detail,
                 placement_mode::Break, placement_mode::CenterMark, placement_mode::CenterLine,
                 placement_mode::Dimension, placement_mode::Note, placement_mode::Balloon, placement_mode::PartsList>;

namespace drawing_command {
// Wraps the whole mode, so two Place commands are equal only if the mode, its view id and its
// picked points all match.
struct Place {
  PlacementMode value;
  bool operator==(const Place&) const = default;
};
struct Cancel {
  bool operator==(const Cancel&) const = default;
};
struct Standard {
  bool operator==(const Standard&) const = default;
};
struct AddSheet {
  bool operator==(const AddSheet&) const = default;
};
struct RemoveSheet {
  bool operator==(const RemoveSheet&) const = default;
};
struct RemoveView {
  bool operator==(const RemoveView&) const = default;
};
struct PartsList {
  bool operator==(const PartsList&) const = default;
};
struct AutoBalloons {
  bool operator==(const AutoBalloons&) const = default;
};
struct Renumber {
  bool operator==(const Renumber&) const = default;
};
struct PartsCsv {
  bool operator==(const PartsCsv&) const = default;
};
struct Save {
  bool operator==(const Save&) const = default;
};
// The format is a payload, so a further format extends DrawingFormat and its registration, not the
// DrawingCommand variant.
struct Export {
  DrawingFormat value = DrawingFormat::Pdf;
  bool operator==(const Export&) const = default;
};
}  // namespace drawing_command
using DrawingCommand =
    std::variant<drawing_command::Place, drawing_command::Cancel, drawing_command::Standard, drawing_command::AddSheet,
                 drawing_command::RemoveSheet, drawing_command::RemoveView, drawing_command::PartsList,
                 drawing_command::AutoBalloons, drawing_command::Renumber, drawing_command::PartsCsv,
                 drawing_command::Save, drawing_command::Export>;

// Same variant, every field equal; numbers compare as doubles, so a NaN point never matches.
bool drawing_tool_eq(const PlacementMode& a, const PlacementMode& b);

}  // namespace vx::app

// The registrations stand outside the namespace and so spell out full type names. They list the
// variants in declaration order; keep both lists in step when adding one.
VX_UNIT_ENUM(vx::app::ConstructionTool, OffsetPlane, AnglePlane, TangentPlane, MidPlane, TwoEdgesPlane,
             ThreePointsPlane, TangentAtPointPlane, PathPlane, CylinderAxis, PerpendicularAtPoint, TwoPlanesAxis,
             TwoPointsAxis, EdgeAxis, PerpendicularToFace, VertexPoint, TwoEdgesPoint, ThreePlanesPoint, CenterPoint,
             EdgePlanePoint, PathPoint, CoordinatesPoint, PlanePoint, FacePoint, CoordinateSystem)
VX_UNIT_ENUM(vx::app::Sketch2dTool, Select, Point, Line, Polyline, MidLine, Rectangle, Rect3, RectCenter, Circle,
             Circle2, Circle3, CircleTan2, CircleTan3, Arc, Arc3, ArcTangent, Polygon, Slot, Ellipse, Conic, Spline,
             ControlSpline, Text, Dimension, Trim, Extend, Break, Project, Intersect, Mirror, CircularPattern, Scale,
             Blend, Fillet, Chamfer, Offset, Move, RectPattern)
VX_UNIT_ENUM(vx::app::SlotKind, CenterToCenter, Overall, CenterPoint, ThreePointArc, CenterArc)
VX_UNIT_ENUM(vx::app::PolygonKind, Circumscribed, Inscribed, Edge)
VX_UNIT_ENUM(vx::app::SketchFormatKind, Construction, Centerline, Fix, Unfix, Unlink)
VX_UNIT_ENUM(vx::app::SketchDisplayItem, Grid, Snap, Profile, Points, Dimensions, Constraints, Construction, Others,
             OpenEnds)
VX_UNIT_ENUM(vx::app::RelationKind, HorizontalVertical, Coincident, Tangent, Equal, Parallel, Perpendicular, Fix,
             Midpoint, Concentric, Collinear, Symmetric)
VX_UNIT_ENUM(vx::app::DimensionTool, Length, Distance, PointLine, LineLine, Angle, Radius, Diameter, Reference)
VX_UNIT_ENUM(vx::app::RenderAction, Live, Capture, Render, Appearances, Gallery, Scene)
VX_UNIT_ENUM(vx::app::SimulationItem, Fixed, Sliding, Force, Pressure, Gravity, LocalSize, Contact)
VX_UNIT_ENUM(vx::app::ResultQuantity, Displacement, VonMises, MaxPrincipal, MinPrincipal, Safety)
VX_UNIT_ENUM(vx::app::DeformationView, None, Scaled, True)
VX_UNIT_ENUM(vx::app::DrawingFormat, Pdf, Dxf, Svg)
VX_UNIT_ENUM(vx::app::NoteKind, Text, Leader, Surface, Tolerance, Datum)

VX_ENUM(vx::app::SimulationCommand, VX_UNIT(vx::app::simulation_command::Mesh),
        VX_UNIT(vx::app::simulation_command::Solve), VX_UNIT(vx::app::simulation_command::Cancel),
        VX_UNIT(vx::app::simulation_command::DetectContacts), VX_UNIT(vx::app::simulation_command::Optimize),
        VX_UNIT(vx::app::simulation_command::ShapeToDesign), VX_NEWTYPE(vx::app::simulation_command::ShowShape, value),
        VX_UNIT(vx::app::simulation_command::Report), VX_UNIT(vx::app::simulation_command::ExportVtu),
        VX_UNIT(vx::app::simulation_command::Elements), VX_NEWTYPE(vx::app::simulation_command::Add, value),
        VX_NEWTYPE(vx::app::simulation_command::Quantity, value),
        VX_NEWTYPE(vx::app::simulation_command::Deformation, value))

VX_RECORD(vx::app::placement_mode::SectionLine, VX_F(parent), VX_F(start))
VX_RECORD(vx::app::placement_mode::Section, VX_F(parent), VX_F(line))
VX_RECORD(vx::app::placement_mode::DetailCenter, VX_F(parent))
VX_RECORD(vx::app::placement_mode::DetailRadius, VX_F(parent), VX_F(center))
VX_RECORD(vx::app::placement_mode::Detail, VX_F(parent), VX_F(center), VX_F(radius))
VX_RECORD(vx::app::placement_mode::Break, VX_F(view), VX_F(first))
VX_RECORD(vx::app::placement_mode::CenterLine, VX_F(first))
VX_RECORD(vx::app::placement_mode::Note, VX_F(kind), VX_F(target))
VX_RECORD(vx::app::placement_mode::Balloon, VX_F(target))
VX_ENUM(vx::app::PlacementMode, VX_UNIT(vx::app::placement_mode::Base),
        VX_NEWTYPE(vx::app::placement_mode::Projected, value), VX_STRUCT(vx::app::placement_mode::SectionLine),
        VX_STRUCT(vx::app::placement_mode::Section), VX_STRUCT(vx::app::placement_mode::DetailCenter),
        VX_STRUCT(vx::app::placement_mode::DetailRadius), VX_STRUCT(vx::app::placement_mode::Detail),
        VX_STRUCT(vx::app::placement_mode::Break), VX_UNIT(vx::app::placement_mode::CenterMark),
        VX_STRUCT(vx::app::placement_mode::CenterLine), VX_UNIT(vx::app::placement_mode::Dimension),
        VX_STRUCT(vx::app::placement_mode::Note), VX_STRUCT(vx::app::placement_mode::Balloon),
        VX_UNIT(vx::app::placement_mode::PartsList))

VX_ENUM(vx::app::DrawingCommand, VX_NEWTYPE(vx::app::drawing_command::Place, value),
        VX_UNIT(vx::app::drawing_command::Cancel), VX_UNIT(vx::app::drawing_command::Standard),
        VX_UNIT(vx::app::drawing_command::AddSheet), VX_UNIT(vx::app::drawing_command::RemoveSheet),
        VX_UNIT(vx::app::drawing_command::RemoveView), VX_UNIT(vx::app::drawing_command::PartsList),
        VX_UNIT(vx::app::drawing_command::AutoBalloons), VX_UNIT(vx::app::drawing_command::Renumber),
        VX_UNIT(vx::app::drawing_command::PartsCsv), VX_UNIT(vx::app::drawing_command::Save),
        VX_NEWTYPE(vx::app::drawing_command::Export, value))
