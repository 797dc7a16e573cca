// feature_types: which feature kinds exist and how each is written in add_feature's `feature` member. The
// examples are not written by hand: on first use the program builds one feature of every kind in a
// scratch application state (a seed script, then every solid tool, surface tool and construction kind)
// and keeps what each looks like for the rest of the process.
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/construction.hpp"
#include "app/commands/creation_names.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/selection/feature_from_selection.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "control/feature_kinds.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/app_values.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/dispatch.hpp"
#include "tools/feature_templates.hpp"
#include "tools/handlers.hpp"
#include "tools/helpers.hpp"
#include "tools/workspace_args.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using Entry = FeatureTypeDescriptor;

// The order matters: each sketch must exist before the line that uses its id through $s or $r, and
// the fillet, chamfer and shell pick edges and faces by index on the body built so far. Changing
// an earlier line can make those indices mean other edges or faces.
constexpr std::string_view kSeedScript =
    "s = create_sketch entities=[{\"type\": \"rectangle\", \"center\": [0, 0], \"width\": 40, \"height\": 30}]\n"
    "e = extrude sketch=$s.id distance=10\n"
    "r = create_sketch plane=XZ entities=[{\"type\": \"rectangle\", \"corner\": [30, 0], \"width\": 5, \"height\": "
    "10}]\n"
    "revolve sketch=$r.id axis=y angle=90 operation=new_body\n"
    "primitive shape=cylinder radius=5 height=20 position=[0,0,10]\n"
    "fillet edges=[0] radius=1\n"
    "chamfer edges=[2] distance=1\n"
    "shell faces=[0] thickness=1\n";

constexpr std::string_view kNoteFr =
    "Exemple au format de add_feature (champ feature). Les references vides (0, nom vide) sont a remplir : "
    "esquisse (id), face {name, hint}, arete {faces, hint} (noms de geometry), plan {\"Base\": \"XY\"} ou "
    "{\"Datum\": id}, axe {\"Base\": \"Z\"}.";
constexpr std::string_view kNoteEn =
    "An example in the form of add_feature (field feature). Empty references (0, empty name) are to be filled "
    "in : sketch (id), face {name, hint}, edge {faces, hint} (names from geometry), plane {\"Base\": \"XY\"} "
    "or {\"Datum\": id}, axis {\"Base\": \"Z\"}.";

// Each kind is named as its record names it; the lists give only the catalogue's order.
template <class E>
std::string record_name(E value) {
  // Goes through the record form of the value, so a renamed record changes the catalogue without
  // an edit here.
  return record::to_value(value).template get<std::string>();
}

using FT = doc::FeatureTool;
// Keep the count in step with the list: an entry too many does not compile, but one too few leaves
// a value-initialized element at the end, which would be built as a tool. The same holds for the
// two arrays below.
constexpr std::array<FT, 19> kSolidTools{
    FT::Sweep, FT::Loft, FT::Pipe, FT::Coil, FT::Rib, FT::Web, FT::Emboss, FT::Hole, FT::Thread,
    FT::RectangularPattern, FT::CircularPattern, FT::PathPattern, FT::Mirror, FT::PressPull, FT::Thicken, FT::Draft,
    FT::Scale, FT::Split, FT::Move,
};

using ST = doc::SurfaceTool;
constexpr std::array<ST, 18> kSurfaceTools{
    ST::Extrude, ST::Revolve, ST::Sweep, ST::Loft, ST::Patch, ST::Ruled, ST::Offset, ST::Extract, ST::ExtendEdge,
    ST::Remove, ST::Split, ST::Mirror, ST::Trim, ST::Untrim, ST::Extend, ST::Stitch, ST::Unstitch, ST::Reverse,
};

using CK = app::ConstructionKind;
constexpr std::array<CK, 24> kConstructions{
    CK::OffsetPlane, CK::AnglePlane, CK::TangentPlane, CK::MidPlane, CK::TwoEdgesPlane, CK::ThreePointsPlane,
    CK::TangentAtPointPlane, CK::PathPlane, CK::CylinderAxis, CK::PerpendicularAtPoint, CK::TwoPlanesAxis,
    CK::TwoPointsAxis, CK::EdgeAxis, CK::PerpendicularToFace, CK::CoordinatesPoint, CK::PlanePoint, CK::FacePoint,
    CK::VertexPoint, CK::TwoEdgesPoint, CK::ThreePlanesPoint, CK::CenterPoint, CK::EdgePlanePoint, CK::PathPoint,
    CK::CoordinateSystem,
};

// Gathers entries in the order base, solid, surface, construction, then drops repeated names. That
// order decides which entry survives when two share a name.
std::vector<Entry> build_catalogue() {
  doc::Settings settings;
  settings.font_size = 13.0f;
  settings.scale = 1.0f;
  // A state of its own: the caller's documents, selection and history are not touched.
  app::AppState scratch = app::init_app_state(settings, doc::new_document());
  // Errors in the script only leave entries out.
  (void)control_dispatch(scratch, "run_script", Json{{"script", std::string(kSeedScript)}});
  // The kinds made below start from the state of the scratch part, so the seed's geometry must be
  // in place first.
  app::wait_for_rebuild(scratch);

  std::vector<Entry> entries;
  // Looked up afresh on each call, so no reference to the list is held across an edit of the
  // scratch document.
  const auto features = [&]() -> const std::vector<doc::Feature>& {
    return scratch.document->parts[app::active_part(scratch)].features;
  };
  for (FeatureTemplateRow& row : feature_template_rows(features()))
    entries.push_back({std::move(row.name), std::move(row.label), std::move(row.category), std::move(row.example)});

  // With nothing picked, the tools below do not take over a selection left by the script; this
  // goes with the note's advice to fill in empty references.
  scratch.viewport.selection.picks.clear();
  scratch.selected_feature.reset();
  // The kind is only written out as an example and is not added to the scratch part. A tool that
  // yields no kind gets no entry.
  for (const FT tool : kSolidTools)
    if (auto kind = app::feature_from_selection(scratch, tool))
      entries.push_back({record_name(tool), std::string(app::feature_tool_name(tool)), "solid",
                         doc::feature_kind_to_value_app(*kind)});
  // The prefix keeps surface kinds apart from solid ones: Sweep, Loft, Split and Mirror stand in
  // both lists, and equal names would be dropped as duplicates at the end.
  for (const ST tool : kSurfaceTools)
    if (auto kind = app::surface_from_selection(scratch, tool))
      entries.push_back({"Surface" + record_name(tool), std::string(app::surface_op_name(tool)), "surface",
                         doc::feature_kind_to_value_app(*kind)});
  for (const CK kind : kConstructions) {
    // Constructions are really added to the scratch part. A longer feature list is the sign of
    // success, and the new feature is then the last one.
    const std::size_t before = features().size();
    app::create_construction(scratch, kind);
    if (features().size() > before)
      entries.push_back({record_name(kind), std::string(app::construction_kind_name(kind)), "construction",
                         doc::feature_kind_to_value_app(features().back().kind)});
  }
  // Lets a rebuild still under way end before the scratch state is destroyed on return.
  app::wait_for_rebuild(scratch);

  std::set<std::string, std::less<>> seen;
  // The first entry of a name stays: the script's two sketches leave one row. The set is captured
  // by reference, so copies of the predicate share it.
  std::erase_if(entries, [&](const Entry& e) { return !seen.insert(e.name).second; });
  return entries;
}

const std::vector<Entry>& catalogue() {
  // Built by the first call and kept until the process ends, so references and pointers to its
  // entries stay valid between calls.
  static const std::vector<Entry> entries = build_catalogue();
  return entries;
}

}  // namespace

ToolResult feature_types_tool(const Json& args) {
  const std::vector<Entry>& all = catalogue();
  const std::optional<std::string> type = arg_str(args, "type");
  const std::optional<std::string> search = arg_str(args, "search");
  std::vector<const Entry*> chosen;
  DiscoveryFilter filter;
  // The type wins when both are given, and the search is then ignored. With neither, the filter
  // stays empty.
  if (type) filter.type = i18n::to_lower_utf8(*type);
  else if (search) filter.search = i18n::to_lower_utf8(*search);
  for (const Entry& e : all)
    if (discovery_filter_matches(filter, {e.name, e.label, e.example})) chosen.push_back(&e);
  // Only an unmatched type is an error, and it lists every known name to choose from; a search
  // without a match answers with an empty list.
  if (type && chosen.empty()) {
    std::string names;
    for (const Entry& e : all) names += (names.empty() ? "" : ", ") + e.name;
    return Fail(std::string(i18n::ui("type inconnu (", "unknown type (")) + names + ")");
  }
  // Keeps long answers short: a search with three matches asks for examples, one with four does
  // not, and a given type always does.
  const bool examples = type.has_value() || chosen.size() < 4;
  Json types = Json::array();
  for (const Entry* e : chosen) types.push_back(feature_type_json(*e, examples));
  Json answer = Json::object();
  answer["types"] = std::move(types);
  answer["note"] = std::string(i18n::ui(kNoteFr, kNoteEn));
  return answer;
}

}  // namespace vx::tools
