#pragma once
// Assemblies, drawings and render settings as far as the document store and its edits use them,
// standing in until the full records (with their descriptors) are there. They live outside
// `vx::doc` and are seen from it through a using-directive, so that a record of the same name
// declared in `vx::doc` hides its stand-in instead of clashing with it; the shapes and names are
// those of the full records, so that code written against these compiles against them.
#include <array>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/part_records.hpp"
#include "doc-model/reference_records.hpp"
#include "doc-model/study_records.hpp"
#if __has_include("doc-model/assembly_records.hpp")
#include "doc-model/assembly_records.hpp"
#endif
#if __has_include("doc-model/drawing_records.hpp")
#include "doc-model/drawing_records.hpp"
#endif

namespace vx::doc {
// The id of a component, as the component paths of mate references hold it.
using ComponentNumber = std::ranges::range_value_t<decltype(MateRef::path)>;
inline ComponentNumber component_id(std::uint32_t n) { return ComponentNumber{n}; }
}  // namespace vx::doc

namespace vx_doc_pending {

using vx::doc::ComponentNumber;
using vx::doc::Index;
using vx::doc::Link;
using vx::doc::MateRef;
using vx::doc::Simulation;
using vx::doc::Vec2;
using vx::doc::Vec3;

namespace component_source {
struct Part {
    Index value = 0;
    bool operator==(const Part&) const = default;
};
struct Assembly {
    Index value = 0;
    bool operator==(const Assembly&) const = default;
};
}  // namespace component_source
using ComponentSource = std::variant<component_source::Part, component_source::Assembly>;

struct Transform {
    Vec3 translation{};
    std::array<double, 4> rotation{};  // a quaternion
    bool operator==(const Transform&) const = default;
};

struct Component {
    ComponentNumber id{};
    std::string name;
    ComponentSource source;
    Transform transform;
    bool grounded = false;
    bool operator==(const Component&) const = default;
};

namespace mate_kind {
struct Coincident {
    bool operator==(const Coincident&) const = default;
};
struct Align {
    bool operator==(const Align&) const = default;
};
struct Coaxial {
    bool operator==(const Coaxial&) const = default;
};
struct Distance {
    double value = 0.0;
    bool operator==(const Distance&) const = default;
};
struct Angle {
    double value = 0.0;
    bool operator==(const Angle&) const = default;
};
struct Parallel {
    bool operator==(const Parallel&) const = default;
};
struct Perpendicular {
    bool operator==(const Perpendicular&) const = default;
};
struct Tangent {
    bool operator==(const Tangent&) const = default;
};
}  // namespace mate_kind
using MateKind = std::variant<mate_kind::Coincident, mate_kind::Align, mate_kind::Coaxial, mate_kind::Distance,
                              mate_kind::Angle, mate_kind::Parallel, mate_kind::Perpendicular, mate_kind::Tangent>;

struct Mate {
    std::uint32_t id = 0;
    std::string name;
    MateKind kind;
    MateRef a;
    MateRef b;
    bool suppressed = false;
    std::optional<Vec2> limits;
    bool operator==(const Mate&) const = default;
};

struct Assembly {
    std::string name = "Assembly1";
    std::vector<Component> components;
    std::vector<Mate> mates;
    std::uint32_t next_component = 1;
    std::uint32_t next_mate = 1;
    std::optional<Link> link;
    Simulation simulation;
    bool operator==(const Assembly&) const = default;
};

// ---- drawings -----------------------------------------------------------------------------------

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

enum class DrawingStandard { Iso, Asme };
enum class SheetFormat { A4, A3, A2, A1, A0 };
enum class ViewOrientation { Front, Back, Top, Bottom, Left, Right, Iso };

namespace view_kind {
struct Base {
    ViewOrientation orientation = ViewOrientation::Front;
    bool operator==(const Base&) const = default;
};
struct Projected {
    std::uint32_t parent = 0;
    std::array<std::int8_t, 2> side{};
    bool operator==(const Projected&) const = default;
};
struct Section {
    std::uint32_t parent = 0;
    std::array<Vec2, 2> line{};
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

namespace annotation_kind {
struct CenterMark {
    Vec2 center{};
    double radius = 0.0;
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
    bool operator==(const Surface&) const = default;
};
struct Tolerance {
    Vec2 target{};
    Vec2 at{};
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
using AnnotationKind =
    std::variant<annotation_kind::CenterMark, annotation_kind::CenterLine, annotation_kind::Text,
                 annotation_kind::Leader, annotation_kind::Surface, annotation_kind::Tolerance,
                 annotation_kind::Datum, annotation_kind::Balloon>;

struct ViewBreak {
    bool vertical = false;
    double start = 0.0;
    double end = 0.0;
    bool operator==(const ViewBreak&) const = default;
};

struct AxisEnd {
    std::array<std::int64_t, 2> key{};
    Vec2 extra{};
    bool operator==(const AxisEnd&) const = default;
};

struct MarkEnd {
    std::array<std::int64_t, 2> key{};
    std::array<double, 4> extra{};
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

struct Dimension {
    std::uint32_t id = 0;
    std::uint32_t view = 0;
    Vec2 at{};
    std::string text;
    bool operator==(const Dimension&) const = default;
};

struct Sheet {
    std::string name;
    SheetFormat format = SheetFormat::A3;
    bool portrait = false;
    std::vector<DrawingView> views;
    std::uint32_t next_view = 0;
    std::vector<Annotation> annotations;
    std::vector<Dimension> dimensions;
    bool operator==(const Sheet&) const = default;
};

struct Drawing {
    std::string name;
    DrawingSource source;
    DrawingStandard standard = DrawingStandard::Iso;
    std::vector<Sheet> sheets;
    bool operator==(const Drawing&) const = default;
};

// ---- render settings ----------------------------------------------------------------------------

enum class RenderEnvironment { Studio, Outdoor, Overcast, Neutral, Dark };

namespace render_background {
struct Environment {
    bool operator==(const Environment&) const = default;
};
struct Color {
    std::array<float, 3> value{};
    bool operator==(const Color&) const = default;
};
}  // namespace render_background
using RenderBackground = std::variant<render_background::Environment, render_background::Color>;

struct RenderSettings {
    RenderEnvironment environment = RenderEnvironment::Studio;
    float brightness = 1.0f;
    float rotation = 0.0f;
    RenderBackground background;
    bool ground = true;
    float reflection = 0.2f;
    float exposure = 0.0f;
    bool depth_of_field = false;
    float aperture = 1.0f;
    std::uint32_t width = 1920;
    std::uint32_t height = 1080;
    std::uint32_t passes = 256;
    bool transparent = false;
    bool operator==(const RenderSettings&) const = default;
};

}  // namespace vx_doc_pending

namespace vx::doc {
using namespace ::vx_doc_pending;
}  // namespace vx::doc
