#pragma once
// A drawing: sheets with a title block, views derived from a part or assembly, annotations,
// dimensions on model elements and parts lists.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/out_of_line_members.hpp"

namespace vx::doc {

namespace drawing_source {
struct Part {
  Index value = 0;
  bool operator==(const Part&) const = default;
};
struct Assembly {
  Index value = 0;
  bool operator==(const Assembly&) const = default;
};
}  // namespace drawing_source
using DrawingSource = std::variant<drawing_source::Part, drawing_source::Assembly>;

// ISO first-angle or ASME third-angle projection.
enum class DrawingStandard { Iso, Asme };
enum class SheetFormat { A4, A3, A2, A1, A0 };
enum class ViewOrientation { Front, Back, Top, Bottom, Left, Right, Iso };
enum class SurfaceProcess { Any, Removal, NoRemoval };
enum class GdtSymbol {
  Straightness,
  Flatness,
  Circularity,
  Cylindricity,
  LineProfile,
  SurfaceProfile,
  Perpendicularity,
  Angularity,
  Parallelism,
  Position,
  Concentricity,
  Symmetry,
  CircularRunout,
  TotalRunout
};
enum class DimPoint { Whole, Start, End, Center };
enum class DimKind { Horizontal, Vertical, Aligned, Radius, Diameter, Angle };

using Vec4 = std::array<double, 4>;

namespace view_kind {
struct Base {
  ViewOrientation orientation = ViewOrientation::Front;
  bool operator==(const Base&) const = default;
};
struct Projected {
  std::uint32_t parent = 0;
  std::array<std::int8_t, 2> side{};  // [1, 0] right, [-1, 0] left, [0, 1] above, [1, 1] isometric
  bool operator==(const Projected&) const = default;
};
struct Section {
  std::uint32_t parent = 0;
  std::array<Vec2, 2> line{};  // in the parent view's frame
  std::int8_t look = 1;
  std::string letter;
  bool operator==(const Section&) const = default;
};
struct Detail {
  std::uint32_t parent = 0;
  Vec2 center{};
  double radius = 0.0;
  std::string letter;
  bool operator==(const Detail&) const = default;
};
}  // namespace view_kind
using ViewKind = std::variant<view_kind::Base, view_kind::Projected, view_kind::Section, view_kind::Detail>;

// Points of annotations are millimetres in the frame of their view, or of the sheet for view 0.
namespace annotation_kind {
struct CenterMark {
  Vec2 center{};
  double radius = 0.0;
  Vec4 extra{};  // stretch of the four arms
  bool operator==(const CenterMark&) const = default;
};
struct CenterLine {
  Vec2 from{};
  Vec2 to{};
  bool operator==(const CenterLine&) const = default;
};
struct Text {
  Vec2 at{};
  std::string text;
  double height = 3.5;  // mm
  bool operator==(const Text&) const = default;
};
struct Leader {
  Vec2 target{};
  Vec2 at{};
  std::string text;
  bool operator==(const Leader&) const = default;
};
struct Surface {
  Vec2 target{};
  Vec2 at{};
  SurfaceProcess process = SurfaceProcess::Any;
  std::string roughness;
  bool all_around = false;
  bool operator==(const Surface&) const = default;
};
struct Tolerance {
  Vec2 target{};
  Vec2 at{};
  GdtSymbol symbol = GdtSymbol::Straightness;
  std::string value;
  bool diameter = false;  // cylindrical zone
  std::vector<std::string> datums;
  bool operator==(const Tolerance&) const = default;
};
struct Datum {
  Vec2 target{};
  Vec2 at{};
  std::string letter;
  bool operator==(const Datum&) const = default;
};
struct Balloon {
  Vec2 target{};
  Vec2 at{};
  std::string part;
  bool operator==(const Balloon&) const = default;
};
}  // namespace annotation_kind
using AnnotationKind = std::variant<annotation_kind::CenterMark, annotation_kind::CenterLine, annotation_kind::Text,
                                    annotation_kind::Leader, annotation_kind::Surface, annotation_kind::Tolerance,
                                    annotation_kind::Datum, annotation_kind::Balloon>;

namespace dim_target {
struct Edge {
  EdgeRef edge;
  DimPoint point = DimPoint::Whole;
  bool operator==(const Edge&) const = default;
};
struct Outline {
  FaceRef face;
  std::int8_t side = 1;
  bool operator==(const Outline&) const = default;
};
struct Axis {
  FaceRef face;
  bool operator==(const Axis&) const = default;
};
struct Annotation {
  std::uint32_t id = 0;
  bool operator==(const Annotation&) const = default;
};
}  // namespace dim_target
using DimTarget = std::variant<dim_target::Edge, dim_target::Outline, dim_target::Axis, dim_target::Annotation>;

struct ViewBreak {
  bool vertical = false;
  double start = 0.0;
  double end = 0.0;
  bool operator==(const ViewBreak&) const = default;
};

// A centre line the user stretched, keyed within its view.
struct AxisEnd {
  std::array<std::int64_t, 2> key{};
  Vec2 extra{};
  bool operator==(const AxisEnd&) const = default;
};

struct MarkEnd {
  std::array<std::int64_t, 2> key{};
  Vec4 extra{};
  bool operator==(const MarkEnd&) const = default;
};

struct DrawingView {
  std::uint32_t id = 0;
  ViewKind kind;
  Vec2 at{};
  double scale = 1.0;
  bool hidden = false;
  bool tangent = true;
  std::string label;
  std::vector<ViewBreak> breaks;
  bool centers = true;
  std::vector<AxisEnd> axis_ends;
  std::vector<MarkEnd> mark_ends;
  bool shaded = false;
  bool operator==(const DrawingView&) const = default;
};

struct Annotation {
  std::uint32_t id = 0;
  std::uint32_t view = 0;
  AnnotationKind kind;
  bool operator==(const Annotation&) const = default;
};

struct DimRef {
  std::vector<ComponentId> component;  // empty for a part
  DimTarget target;
  bool operator==(const DimRef&) const = default;
};

struct Dimension {
  std::uint32_t id = 0;
  std::uint32_t view = 0;
  DimKind kind = DimKind::Horizontal;
  std::vector<DimRef> refs;
  Vec2 at{};
  std::uint8_t precision = 2;
  std::optional<Vec2> tolerance;
  std::string text;
  bool operator==(const Dimension&) const = default;
};

struct ItemNumber {
  std::string part;  // identifies the part's row
  std::uint32_t number = 0;
  bool operator==(const ItemNumber&) const = default;
};

struct PartsList {
  std::uint32_t id = 0;
  Vec2 at{};
  std::vector<ItemNumber> numbers;
  bool operator==(const PartsList&) const = default;
};

struct TitleBlock {
  std::string title;
  std::string number;
  std::string author;
  std::string date;
  std::string revision;
  std::string company;
  bool operator==(const TitleBlock&) const = default;
};

struct Sheet {
  std::string name;
  SheetFormat format = SheetFormat::A3;
  bool portrait = false;
  TitleBlock title;
  std::vector<DrawingView> views;
  std::uint32_t next_view = 0;
  std::vector<Annotation> annotations;
  std::vector<Dimension> dimensions;
  std::vector<PartsList> tables;
  bool operator==(const Sheet&) const = default;
};

struct Drawing {
  std::string name;
  DrawingSource source;
  DrawingStandard standard = DrawingStandard::Iso;
  std::vector<Sheet> sheets;

  Drawing(std::string name, DrawingSource source, DrawingStandard standard, std::vector<Sheet> sheets);

  // Compiled once, in drawing_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Drawing)
};

}  // namespace vx::doc

VX_ENUM(vx::doc::DrawingSource, VX_NEWTYPE(vx::doc::drawing_source::Part, value),
        VX_NEWTYPE(vx::doc::drawing_source::Assembly, value))
VX_UNIT_ENUM(vx::doc::DrawingStandard, Iso, Asme)
VX_UNIT_ENUM(vx::doc::SheetFormat, A4, A3, A2, A1, A0)
VX_UNIT_ENUM(vx::doc::ViewOrientation, Front, Back, Top, Bottom, Left, Right, Iso)
VX_UNIT_ENUM(vx::doc::SurfaceProcess, Any, Removal, NoRemoval)
VX_UNIT_ENUM(vx::doc::GdtSymbol, Straightness, Flatness, Circularity, Cylindricity, LineProfile, SurfaceProfile,
             Perpendicularity, Angularity, Parallelism, Position, Concentricity, Symmetry, CircularRunout, TotalRunout)
VX_UNIT_ENUM(vx::doc::DimPoint, Whole, Start, End, Center)
VX_UNIT_ENUM(vx::doc::DimKind, Horizontal, Vertical, Aligned, Radius, Diameter, Angle)

VX_RECORD(vx::doc::view_kind::Base, VX_F(orientation))
VX_RECORD(vx::doc::view_kind::Projected, VX_F(parent), VX_F(side))
VX_RECORD(vx::doc::view_kind::Section, VX_F(parent), VX_F(line), VX_F(look), VX_F(letter, vx::record::def()))
VX_RECORD(vx::doc::view_kind::Detail, VX_F(parent), VX_F(center), VX_F(radius), VX_F(letter, vx::record::def()))
VX_ENUM(vx::doc::ViewKind, VX_STRUCT(vx::doc::view_kind::Base), VX_STRUCT(vx::doc::view_kind::Projected),
        VX_STRUCT(vx::doc::view_kind::Section), VX_STRUCT(vx::doc::view_kind::Detail))

VX_RECORD(vx::doc::annotation_kind::CenterMark, VX_F(center), VX_F(radius), VX_F(extra, vx::record::def()))
VX_RECORD(vx::doc::annotation_kind::CenterLine, VX_F(from), VX_F(to))
VX_RECORD(vx::doc::annotation_kind::Text, VX_F(at), VX_F(text), VX_F(height, vx::record::def()))
VX_RECORD(vx::doc::annotation_kind::Leader, VX_F(target), VX_F(at), VX_F(text))
VX_RECORD(vx::doc::annotation_kind::Surface, VX_F(target), VX_F(at), VX_F(process), VX_F(roughness),
          VX_F(all_around, vx::record::def()))
VX_RECORD(vx::doc::annotation_kind::Tolerance, VX_F(target), VX_F(at), VX_F(symbol), VX_F(value),
          VX_F(diameter, vx::record::def()), VX_F(datums, vx::record::def()))
VX_RECORD(vx::doc::annotation_kind::Datum, VX_F(target), VX_F(at), VX_F(letter))
VX_RECORD(vx::doc::annotation_kind::Balloon, VX_F(target), VX_F(at), VX_F(part))
VX_ENUM(vx::doc::AnnotationKind, VX_STRUCT(vx::doc::annotation_kind::CenterMark),
        VX_STRUCT(vx::doc::annotation_kind::CenterLine), VX_STRUCT(vx::doc::annotation_kind::Text),
        VX_STRUCT(vx::doc::annotation_kind::Leader), VX_STRUCT(vx::doc::annotation_kind::Surface),
        VX_STRUCT(vx::doc::annotation_kind::Tolerance), VX_STRUCT(vx::doc::annotation_kind::Datum),
        VX_STRUCT(vx::doc::annotation_kind::Balloon))

VX_RECORD(vx::doc::dim_target::Edge, VX_F(edge), VX_F(point))
VX_RECORD(vx::doc::dim_target::Outline, VX_F(face), VX_F(side))
VX_RECORD(vx::doc::dim_target::Axis, VX_F(face))
VX_RECORD(vx::doc::dim_target::Annotation, VX_F(id))
VX_ENUM(vx::doc::DimTarget, VX_STRUCT(vx::doc::dim_target::Edge), VX_STRUCT(vx::doc::dim_target::Outline),
        VX_STRUCT(vx::doc::dim_target::Axis), VX_STRUCT(vx::doc::dim_target::Annotation))

VX_RECORD(vx::doc::ViewBreak, VX_F(vertical), VX_F(start), VX_F(end))
VX_RECORD(vx::doc::AxisEnd, VX_F(key), VX_F(extra))
VX_RECORD(vx::doc::MarkEnd, VX_F(key), VX_F(extra))
VX_RECORD(vx::doc::DrawingView, VX_F(id), VX_F(kind), VX_F(at), VX_F(scale), VX_F(hidden, vx::record::def()),
          VX_F(tangent, vx::record::def()), VX_F(label, vx::record::def()), VX_F(breaks, vx::record::def()),
          VX_F(centers, vx::record::def()), VX_F(axis_ends, vx::record::def()), VX_F(mark_ends, vx::record::def()),
          VX_F(shaded, vx::record::def()))
VX_RECORD(vx::doc::Annotation, VX_F(id), VX_F(view), VX_F(kind))
VX_RECORD(vx::doc::DimRef, VX_F(component, vx::record::def()), VX_F(target))
VX_RECORD(vx::doc::Dimension, VX_F(id), VX_F(view), VX_F(kind), VX_F(refs), VX_F(at),
          VX_F(precision, vx::record::def()), VX_F(tolerance, vx::record::def()), VX_F(text, vx::record::def()))
VX_RECORD(vx::doc::ItemNumber, VX_F(part), VX_F(number))
VX_RECORD(vx::doc::PartsList, VX_F(id), VX_F(at), VX_F(numbers, vx::record::def()))
VX_RECORD(vx::doc::TitleBlock, VX_F(title, vx::record::def()), VX_F(number, vx::record::def()),
          VX_F(author, vx::record::def()), VX_F(date, vx::record::def()), VX_F(revision, vx::record::def()),
          VX_F(company, vx::record::def()))
VX_RECORD(vx::doc::Sheet, VX_F(name), VX_F(format), VX_F(portrait, vx::record::def()), VX_F(title, vx::record::def()),
          VX_F(views, vx::record::def()), VX_F(next_view, vx::record::def()), VX_F(annotations, vx::record::def()),
          VX_F(dimensions, vx::record::def()), VX_F(tables, vx::record::def()))
VX_RECORD(vx::doc::Drawing, VX_F(name), VX_F(source), VX_F(standard, vx::record::def()), VX_F(sheets))

// Compiled once, in drawing_records.cpp and drawing_records_views.cpp.
VX_RECORD_EXTERN(vx::doc::DrawingSource)
VX_RECORD_EXTERN(vx::doc::ViewKind)
VX_RECORD_EXTERN(vx::doc::AnnotationKind)
VX_RECORD_EXTERN(vx::doc::DimTarget)
VX_RECORD_EXTERN(vx::doc::ViewBreak)
VX_RECORD_EXTERN(vx::doc::AxisEnd)
VX_RECORD_EXTERN(vx::doc::MarkEnd)
VX_RECORD_EXTERN(vx::doc::DrawingView)
VX_RECORD_EXTERN(vx::doc::Annotation)
VX_RECORD_EXTERN(vx::doc::DimRef)
VX_RECORD_EXTERN(vx::doc::Dimension)
VX_RECORD_EXTERN(vx::doc::ItemNumber)
VX_RECORD_EXTERN(vx::doc::PartsList)
VX_RECORD_EXTERN(vx::doc::TitleBlock)
VX_RECORD_EXTERN(vx::doc::Sheet)
VX_RECORD_EXTERN(vx::doc::Drawing)
