/*
 * Checks the feature_types tool, which lists the kinds of feature a client can build, with a
 * category, a label and, in short answers, an example. Each test starts from its own fresh state
 * and sends JSON arguments through the tool helpers: ok hands back the answer as JSON to inspect,
 * call gives text in which a refusal starts with "error: ". The first test pins the whole
 * catalogue and that listing it leaves the user's document alone. The second narrows it by type or
 * search, then feeds a returned example to add_feature.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "record/json.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// Keeps the order and any duplicates of the answer, since callers check the first and last names,
// whole lists and uniqueness.
std::vector<std::string> names_of(const Json& answer) {
  std::vector<std::string> names;
  for (const Json& t : answer["types"]) names.push_back(t["name"].get<std::string>());
  return names;
}

// Exact match, case included, unlike the tool's own lookup.
bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FeatureTypesTool, TheCatalogueHoldsEveryBuildableKindOnce) {
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  // Read after the box is added, so the box's own step is part of the baseline.
  const std::size_t steps = app.journal->done.size();
  Json all = ok(app, "feature_types", "{}");
  // The catalogue is built in a state of its own.
  EXPECT_EQ(app.journal->done.size(), steps);
  // The one feature is the box made above.
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);

  const std::vector<std::string> names = names_of(all);
  // A set drops repeats, so the sizes differ as soon as one name comes twice: Sketch, Extrude,
  // Extrude would give 2 against 3.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // Only presence is checked here: a kind missing from this list does not fail the test.
  for (const char* name : {"Sketch",
                           "Extrude",
                           "Revolve",
                           "Primitive",
                           "Fillet",
                           "Chamfer",
                           "Shell",
                           "Sweep",
                           "Loft",
                           "Pipe",
                           "Coil",
                           "Rib",
                           "Web",
                           "Emboss",
                           "Hole",
                           "Thread",
                           "RectangularPattern",
                           "CircularPattern",
                           "PathPattern",
                           "Mirror",
                           "PressPull",
                           "Thicken",
                           "Draft",
                           "Scale",
                           "Split",
                           "Move",
                           "SurfaceExtrude",
                           "SurfaceRevolve",
                           "SurfaceLoft",
                           "SurfacePatch",
                           "SurfaceUnstitch",
                           "SurfaceReverse",
                           "OffsetPlane",
                           "PerpendicularToFace",
                           "FacePoint",
                           "CoordinateSystem"})
    EXPECT_TRUE(has(names, name)) << name;
  // The seed part has no sheets: the tools on surface bodies give no entry.
  for (const char* name :
       {"SurfaceTrim", "SurfaceStitch", "SurfaceSplit", "SurfaceMirror", "SurfaceRemove", "SurfaceExtendEdge"})
    EXPECT_FALSE(has(names, name)) << name;
  EXPECT_EQ(names.front(), "Sketch");
  EXPECT_EQ(names.back(), "CoordinateSystem");
  // An exact count, so a construction kind added or removed must change this number too.
  EXPECT_EQ(std::count_if(all["types"].begin(), all["types"].end(),
                          [](const Json& t) { return t["category"] == "construction"; }),
            24);
  // Many entries: no examples.
  EXPECT_FALSE(all["types"][0].contains("example"));
  // size() counts bytes, so any rewording of the note that changes its length fails here.
  EXPECT_EQ(all["note"].get<std::string>().size(), 232u);
  EXPECT_TRUE(all["note"].get<std::string>().starts_with("Exemple au format de add_feature (champ feature)."));

  // Index 1 relies on the catalogue's order, Extrude coming right after Sketch.
  const Json extrude = all["types"][1];
  EXPECT_EQ(extrude["label"], "Extrusion");
  EXPECT_EQ(extrude["category"], "base");
  EXPECT_EQ(extrude["kind"], "Extrude");
}

TEST(FeatureTypesTool, TypeAndSearch) {
  auto app = fresh_state();
  Json thicken = ok(app, "feature_types", R"({"type": "THICKEN"})");
  // Stops the test here if the entry is missing, because the next lines index into it.
  ASSERT_EQ(thicken["types"].size(), 1u);
  const Json& entry = thicken["types"][0];
  EXPECT_EQ(entry["category"], "solid");
  EXPECT_EQ(entry["kind"], "Thicken");
  EXPECT_EQ(entry["example"]["Thicken"]["thickness"], 2.0) << entry;
  EXPECT_EQ(entry["example"]["Thicken"]["op"], "NewBody") << entry;
  // Arrays compare in order, so the field names must come sorted as well as complete.
  EXPECT_EQ(entry["fields"], json(R"(["faces", "flip", "op", "symmetric", "thickness"])"));

  // An example a client can send back as it is.
  const std::size_t before = app.journal->done.size();
  Json added = ok(app, "add_feature", Json{{"feature", entry["example"]}});
  EXPECT_EQ(app.journal->done.size(), before + 1) << added;

  Json plane = ok(app, "feature_types", R"({"type": "offsetplane"})");
  // A construction's example is nested one level deeper than Thicken's: Construction first, then
  // the kind's own name.
  EXPECT_EQ(plane["types"][0]["example"]["Construction"]["OffsetPlane"]["distance"], 10.0) << plane;

  // A search looks in names, labels and kind names; a short answer carries the examples.
  Json coil = ok(app, "feature_types", R"({"search": "COIL"})");
  EXPECT_EQ(names_of(coil), std::vector<std::string>{"Coil"});
  EXPECT_TRUE(coil["types"][0].contains("example"));
  Json patterns = ok(app, "feature_types", R"({"search": "pattern"})");
  // Matches keep the catalogue's order, which this list comparison depends on.
  EXPECT_EQ(names_of(patterns), (std::vector<std::string>{"RectangularPattern", "CircularPattern", "PathPattern"}));
  Json constructions = ok(app, "feature_types", R"({"search": "construction"})");
  // A lower bound, as the search may match entries beyond the 24 of that category; an answer this
  // long drops its examples like the full list.
  EXPECT_GE(constructions["types"].size(), 24u);
  EXPECT_FALSE(constructions["types"][0].contains("example"));
  // A search without a match is an empty list, whereas an unknown type is an error.
  EXPECT_EQ(ok(app, "feature_types", R"({"search": "zzz"})")["types"], json("[]"));
  // A word that is only in an example's fields still finds it.
  const std::vector<std::string> thick = names_of(ok(app, "feature_types", R"({"search": "thickness"})"));
  // Other kinds may match too, so only Thicken's presence is required.
  EXPECT_NE(std::ranges::find(thick, "Thicken"), thick.end());
  // With a type the search is not used; a member of another kind is refused.
  EXPECT_EQ(names_of(ok(app, "feature_types", R"({"type": "Loft", "search": "coil"})")),
            std::vector<std::string>{"Loft"});
  EXPECT_EQ(call(app, "feature_types", R"({"type": 3})"), "error: type : texte attendu, 3");

  const std::string unknown = call(app, "feature_types", R"({"type": "Gear"})");
  // The refusal lists the valid names in catalogue order; only both ends are pinned, leaving the
  // middle free to change.
  EXPECT_TRUE(unknown.starts_with("error: type inconnu (Sketch, Extrude, Revolve, ")) << unknown;
  EXPECT_TRUE(unknown.ends_with(", CoordinateSystem)")) << unknown;
}

}  // namespace
}  // namespace vx::tools
