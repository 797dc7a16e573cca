/*
 * Drives the tool dispatcher as its clients do and checks the answers, the refusals and the state
 * left behind. Calls go in by three roads: in place through control_dispatch, where a rebuild is
 * waited for; through window_dispatch, which may hand back a LaterAnswer to be asked again while
 * poll_rebuild is called; and through an MCP message. The first tests cover what is refused from
 * the catalogue's schemas before a handler runs, the later ones what the handlers do to the
 * document, the undo history, the parameters and the preferences. Tests start from a state of
 * their own, but the operation log and the interface language lie outside it, so they are cleared
 * or set in scope where they matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <tuple>
#include <string>
#include <vector>

#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/state/app_state.hpp"
#include "control/catalog.hpp"
#include "control/mcp.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/preferences.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/record.hpp"
#include "testing/french_words.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// The row with the tool "nope" and the arguments "[]" fixes the order: the shape of the arguments
// is refused first, the name after it. Names are matched exactly, so a capital, a leading space or
// an empty name is an unknown tool, and the name is quoted back as it came.
TEST(ToolDispatch, RefusalsComeBeforeTheLookup) {
  auto app = fresh_state();
  // A row holds the tool, its arguments, the French refusal and the English one, in that order.
  // The texts stand without the "error: " prefix that call() shows.
  const ErrorRow cases[] = {
      {"Ping", "{}", "outil inconnu : Ping", "unknown tool : Ping"},
      {" ping", "{}", "outil inconnu :  ping", "unknown tool :  ping"},
      {"", "{}", "outil inconnu : ", "unknown tool : "},
      {"nope", "[]", "les arguments doivent former un objet JSON", "arguments must be a JSON object"},
      {"ping", "\"x\"", "les arguments doivent former un objet JSON", "arguments must be a JSON object"},
      {"ping", "5", "les arguments doivent former un objet JSON", "arguments must be a JSON object"},
      // Names the catalogue's schema does not hold, before the handler reads anything.
      {"mirror", R"({"plane": "XY", "bdy": 0})", "argument inconnu : bdy (arguments de mirror : body, name, plane)",
       "unknown argument: bdy (mirror takes: body, name, plane)"},
      {"ping", R"({"x": 1})", "argument inconnu : x (arguments de ping : aucun)", "unknown argument: x (ping takes: none)"},
  };
  expect_errors(app, cases);
  // There is no sketch 1 in this state, yet the refusal is about the misspelt name, so names are
  // checked before the handler looks for the sketch. Comparing rfind(..., 0) with 0 tests the
  // start alone, which leaves the rest of the argument list free to grow.
  const std::string misspelt = call(app, "extrude", R"({"sketch": 1, "distnace": 50})");
  EXPECT_EQ(misspelt.rfind("error: argument inconnu : distnace (arguments de extrude : distance, distance2, ", 0), 0u)
      << misspelt;
  // Null in place of the argument object is taken as an empty one, unlike a list, a text or a
  // number.
  EXPECT_EQ(ok(app, "ping", "null")["app"], "Vextrel");
}

// The ranges come from the catalogue's schemas, checked before any handler reads the arguments, so the
// command line, the control server and MCP refuse alike; nothing is rounded or taken as its absolute value.
TEST(ToolDispatch, NumbersOutsideTheSchemasRangesAreRefused) {
  auto app = fresh_state();
  // The state holds no sketch, body or edge, so a handler that ran would have something else to
  // complain of. Getting the range message shows that the schema check came first. A nested
  // argument is named by its path: a count of 1 inside "second" is reported as second.count.
  const ErrorRow cases[] = {
      {"pattern", R"({"axis": "z", "count": 2.5})", "count : entier de 2 a 10 000 attendu, 2.5",
       "count: a whole number from 2 to 10,000 expected, 2.5"},
      {"pattern", R"({"axis": "z", "count": 10001})", "count : entier de 2 a 10 000 attendu, 10001",
       "count: a whole number from 2 to 10,000 expected, 10001"},
      {"pattern", R"({"axis": "x", "second": {"axis": "y", "count": 1}})",
       "second.count : entier de 2 a 10 000 attendu, 1", "second.count: a whole number from 2 to 10,000 expected, 1"},
      {"sketch_edit", R"({"sketch": 1, "op": "circular_pattern", "count": -3})",
       "count : entier de 2 a 10 000 attendu, -3", "count: a whole number from 2 to 10,000 expected, -3"},
      {"sketch_edit", R"({"sketch": 1, "op": "rectangular_pattern", "first": {"vector": [1, 0], "count": 0}})",
       "first.count : entier de 1 a 10 000 attendu, 0", "first.count: a whole number from 1 to 10,000 expected, 0"},
      {"sketch_edit", R"({"sketch": 1, "op": "fillet", "point": "P0", "radius": 0})",
       "radius : nombre positif attendu, 0", "radius: a positive number expected, 0"},
      {"primitive", R"({"shape": "torus", "major_radius": 10, "minor_radius": -1})",
       "minor_radius : nombre positif attendu, -1", "minor_radius: a positive number expected, -1"},
      {"primitive", R"({"shape": "cone", "bottom_radius": 5, "top_radius": -1, "height": 5})",
       "top_radius : nombre d'au moins 0 attendu, -1", "top_radius: a number of at least 0 expected, -1"},
      {"primitive", R"({"shape": "box", "width": "10", "depth": 1, "height": 1})",
       "width : nombre positif attendu, \"10\"", "width: a positive number expected, \"10\""},
      {"extrude", R"({"sketch": 1, "distance": 10, "taper": 90})",
       "taper : nombre entre -90 et 90 (exclus) attendu, 90",
       "taper: a number between -90 and 90 (excluded) expected, 90"},
      {"fillet", R"({"edges": "all", "radius": -2})", "radius : nombre positif attendu, -2",
       "radius: a positive number expected, -2"},
      {"chamfer", R"({"edges": "all", "distance": 0})", "distance : nombre positif attendu, 0",
       "distance: a positive number expected, 0"},
      {"undo", R"({"steps": 0})", "steps : entier de 1 a 1 000 000 attendu, 0",
       "steps: a whole number from 1 to 1,000,000 expected, 0"},
  };
  expect_errors(app, cases);
  // Nothing may have been created along the way by a row whose refusal came too late.
  EXPECT_TRUE(active_part_of(app).features.empty());
}

// Counts, sizes and limits that are no such number are refused before any handler reads them, with
// the argument and the range it wants: nothing is taken as a default, clamped from below or run as a
// huge loop. List elements are checked one by one.
TEST(ToolDispatch, CountsSizesAndLimitsOutsideTheirRangesAreRefused) {
  auto app = fresh_state();
  // A limit may be 0 but not -1, while steps and counts start at 1 or more. The redo row gives
  // 18446744073709551615, the largest unsigned 64-bit number, and expects the same digits back:
  // passing it through a double would have changed them. List elements carry their index, so the
  // second entry of faces is faces[1].
  const ErrorRow cases[] = {
      {"screenshot", R"({"width": -1})", "width : entier de 16 a 4096 attendu, -1",
       "width: a whole number from 16 to 4096 expected, -1"},
      {"screenshot", R"({"width": 0})", "width : entier de 16 a 4096 attendu, 0",
       "width: a whole number from 16 to 4096 expected, 0"},
      {"render_image", R"({"width": 1e308})", "width : entier de 16 a 4000 attendu, 1e308",
       "width: a whole number from 16 to 4000 expected, 1e308"},
      {"create_form", R"({"shape": "box", "smoothness": 0})", "smoothness : entier de 1 a 5 attendu, 0",
       "smoothness: a whole number from 1 to 5 expected, 0"},
      {"create_form", R"({"shape": "box", "smoothness": 1e308})", "smoothness : entier de 1 a 5 attendu, 1e308",
       "smoothness: a whole number from 1 to 5 expected, 1e308"},
      {"simulation_set", R"({"mesh": {"size": -3}})", "mesh.size : nombre de 0 a 1 000 000 attendu, -3",
       "mesh.size: a number from 0 to 1,000,000 expected, -3"},
      {"simulation_set", R"({"mesh": {"size": 1e308}})", "mesh.size : nombre de 0 a 1 000 000 attendu, 1e308",
       "mesh.size: a number from 0 to 1,000,000 expected, 1e308"},
      {"create_form", R"({"shape": "box", "faces": [-1, 2, 2]})", "faces[0] : entier d'au moins 1 attendu, -1",
       "faces[0]: a whole number of at least 1 expected, -1"},
      {"create_form", R"({"shape": "box", "faces": [2, "x", 2]})", "faces[1] : entier d'au moins 1 attendu, \"x\"",
       "faces[1]: a whole number of at least 1 expected, \"x\""},
      {"create_form", R"({"shape": "quadball", "faces": 0})", "faces : entier d'au moins 1 attendu, 0",
       "faces: a whole number of at least 1 expected, 0"},
      {"create_form", R"({"shape": "sphere", "around": "8"})", "around : entier d'au moins 1 attendu, \"8\"",
       "around: a whole number of at least 1 expected, \"8\""},
      {"geometry", R"({"limit": -1})", "limit : entier d'au moins 0 attendu, -1",
       "limit: a whole number of at least 0 expected, -1"},
      {"get_history", R"({"limit": 2.5})", "limit : entier d'au moins 0 attendu, 2.5",
       "limit: a whole number of at least 0 expected, 2.5"},
      {"redo", R"({"steps": 18446744073709551615})", "steps : entier de 1 a 1 000 000 attendu, 18446744073709551615",
       "steps: a whole number from 1 to 1,000,000 expected, 18446744073709551615"},
      {"undo", R"({"steps": 1e18})", "steps : entier de 1 a 1 000 000 attendu, 1e18",
       "steps: a whole number from 1 to 1,000,000 expected, 1e18"},
  };
  expect_errors(app, cases);
  EXPECT_TRUE(active_part_of(app).features.empty());
  // Null stands for an argument left out; a whole number written with a fraction part is that number.
  EXPECT_EQ(ok(app, "undo", R"({"steps": null})")["steps"], Json::array());
  // 2.0 is accepted as the whole number 2, whereas 2.5 is refused above. Both calls answer an
  // empty list because this state has nothing to undo, and asking for more steps than exist is no
  // error.
  EXPECT_EQ(ok(app, "undo", R"({"steps": 2.0})")["steps"], Json::array());
}

// An argument of another kind than its schema declares is refused with its name and the kind wanted,
// never read as absent, as a default or as another kind; a required one given as null is refused too.
TEST(ToolDispatch, ArgumentsOfAnotherKindAreRefused) {
  auto app = fresh_state();
  // The rows go from the kind of a value, through the text of names, to whole records and file
  // paths. Blank names are refused under several keys and tools, since a rule checked in one
  // handler would leave the others open. The offending value is quoted as JSON where showing it
  // helps; a blank name is not quoted.
  const ErrorRow cases[] = {
      {"primitive", R"({"shape": 123})", "shape : texte attendu, 123", "shape: text expected, 123"},
      {"primitive", R"({"shape": null})", "shape : texte attendu, null", "shape: text expected, null"},
      {"primitive", R"({"shape": ["box"]})", "shape : texte attendu, [\"box\"]", "shape: text expected, [\"box\"]"},
      {"set_preferences", R"({"frame_rate": 60})", "frame_rate : true ou false attendu, 60",
       "frame_rate: true or false expected, 60"},
      {"set_preferences", R"({"frame_rate": "abc"})", "frame_rate : true ou false attendu, \"abc\"",
       "frame_rate: true or false expected, \"abc\""},
      {"set_preferences", R"({"frame_rate": 1e308})", "frame_rate : true ou false attendu, 1e308",
       "frame_rate: true or false expected, 1e308"},
      {"simulation_set", R"({"mesh": -1})", "mesh : objet attendu, -1", "mesh: an object expected, -1"},
      {"simulation_set", R"({"mesh": "fine"})", "mesh : objet attendu, \"fine\"",
       "mesh: an object expected, \"fine\""},
      {"create_part", R"({"name": 5})", "name : texte attendu, 5", "name: text expected, 5"},
      // A name holding a control character could not be written to an SVG, a script or a parts list.
      {"create_part", R"({"name": "a\u0000b"})", "name : caractere de controle non admis dans un nom, \"a\\u0000b\"",
       "name: control character not allowed in a name, \"a\\u0000b\""},
      {"rename", R"({"part": 0, "name": "x\u001b[31m"})",
       "name : caractere de controle non admis dans un nom, \"x\\u001b[31m\"",
       "name: control character not allowed in a name, \"x\\u001b[31m\""},
      {"part_properties", R"({"designation": "\u0085"})",
       "designation : caractere de controle non admis dans un nom, \"\u0085\"",
       "designation: control character not allowed in a name, \"\u0085\""},
      // Nor can one holding a Unicode non-character (XML has no form for U+FFFE and U+FFFF).
      {"create_part", R"({"name": "a\uFFFFb"})", "name : non-caractere Unicode non admis dans un nom, \"a\uFFFFb\"",
       "name: Unicode non-character not allowed in a name, \"a\uFFFFb\""},
      // An empty name names nothing: no part, drawing or feature bears one.
      {"rename", R"({"part": 0, "name": ""})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"rename", R"({"feature": 1, "name": "  "})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"rename", R"({"feature": 1, "name": "\u3000\u3000"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"create_part", R"({"name": "\u00a0 \u2003"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"rename", R"({"drawing": 0, "name": ""})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"create_part", R"({"name": ""})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"new_assembly", R"({"name": ""})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"new_drawing", R"({"name": "  "})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      // Nor does one whose every character shows as blank: zero-width, format, filler, a lone mark.
      {"rename", R"({"part": 0, "name": "\u200b"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"rename", R"({"feature": 1, "name": "\ufeff\u180e"})", "name : un nom ne peut pas etre vide",
       "name: a name cannot be empty"},
      {"rename", R"({"drawing": 0, "name": "\u202e"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"new_assembly", R"({"name": "\u0301"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"create_part", R"({"name": "\u3164"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"new_drawing", R"({"name": "\u2800"})", "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"set_parameter", R"({"name": "\u3164", "expression": "1"})", "name : un nom ne peut pas etre vide",
       "name: a name cannot be empty"},
      {"primitive", R"({"shape": "box", "width": 1, "depth": 1, "height": 1, "name": ""})",
       "name : un nom ne peut pas etre vide", "name: a name cannot be empty"},
      {"create_sketch", R"({"plane": "XY", "name": "  "})", "name : un nom ne peut pas etre vide",
       "name: a name cannot be empty"},
      {"update_feature", R"({"id": 1, "changes": {"name": " "}})", "name : un nom ne peut pas etre vide",
       "name: a name cannot be empty"},
      {"rename", R"({"part": 0, "name": "\uFFFE"})", "name : non-caractere Unicode non admis dans un nom, \"\uFFFE\"",
       "name: Unicode non-character not allowed in a name, \"\uFFFE\""},
      {"create_part", R"({"name": "\uFDD0"})", "name : non-caractere Unicode non admis dans un nom, \"\uFDD0\"",
       "name: Unicode non-character not allowed in a name, \"\uFDD0\""},
      {"part_properties", R"({"designation": "\uDBFF\uDFFF"})",
       "designation : non-caractere Unicode non admis dans un nom, \"\U0010FFFF\"",
       "designation: Unicode non-character not allowed in a name, \"\U0010FFFF\""},
      // A record refused in the user's words, where it stands, never in the record reader's terms.
      {"add_feature", R"({"feature": {"Primitive": {"shape": {"Box": {"width": 1}}}}})",
       "feature : champ manquant : depth (en Primitive.shape.Box)", "feature : missing field: depth (at Primitive.shape.Box)"},
      {"add_feature", R"({"feature": {"Primitive": 5}})", "feature : l'entier 5 au lieu d'un objet (en Primitive)",
       "feature : the integer 5 where an object is expected (at Primitive)"},
      {"add_feature", R"({"feature": {"Primitive": {"shape": {"Box": {"width": 1, "depth": 1, "height": 1}}, "translation": [0, 0, 0, 0]}}})",
       "feature : une liste de 4 valeurs au lieu d'une liste plus courte (en Primitive.translation)",
       "feature : a list of 4 values where a shorter list is expected (at Primitive.translation)"},
      {"update_render", R"({"changes": {"passes": "x"}})",
       "changes : le texte \"x\" au lieu d'un entier positif ou nul (en passes)",
       "changes : the text \"x\" where a whole number of 0 or more is expected (at passes)"},
      {"set_appearance", R"({"appearance": {"color": [1, 0, 0]}})", "appearance : champ manquant : name",
       "appearance : missing field: name"},
      // A picture is written as PNG, so a path that names another format is refused.
      {"screenshot", R"({"path": "s.jpg"})", "path : format d'image non pris en charge (.jpg), seul .png est ecrit : s.jpg",
       "path: image format not supported (.jpg), only .png is written: s.jpg"},
      {"render_image", R"({"path": "out/r.BMP"})",
       "path : format d'image non pris en charge (.bmp), seul .png est ecrit : out/r.BMP",
       "path: image format not supported (.bmp), only .png is written: out/r.BMP"},
  };
  expect_errors(app, cases);
  EXPECT_TRUE(active_part_of(app).features.empty());
  // Several rows would have added a part, a feature or a drawing had they passed; the part count
  // catches a create_part that made its part before refusing the name.
  EXPECT_EQ(app.document->parts.size(), 1u);
}

// Every range the catalogue declares holds at its bounds and refuses just beyond them.
TEST(ToolDispatch, EveryDeclaredRangeIsEnforcedAtItsBounds) {
  // Counts the properties that had a range to test. Without it the test would pass on a catalogue
  // whose schemas were read wrongly and gave nothing to check.
  std::size_t ranges = 0;
  using Wrap = std::function<Json(Json)>;
  // Walks one level of a tool's schema and calls itself for nested objects; it is a std::function
  // because a lambda cannot name itself. wrap puts a value back into the objects around it. For
  // mesh.size, the key mesh is met first, the inner call gets a wrap that makes {"mesh": v}, and
  // the bound 0 is then sent as {"mesh": {"size": 0}}.
  std::function<void(std::string_view, const Json&, const Wrap&)> check =
      [&](std::string_view tool, const Json& properties, const Wrap& wrap) {
        for (const auto& [key, schema] : properties.items()) {
          if (schema.contains("properties")) {
            // The inner wrap holds key and the outer wrap by reference. That is enough because it
            // is used only while this call of check is still running.
            check(tool, schema.at("properties"), [&](Json v) { return wrap(Json::object({{key, std::move(v)}})); });
            continue;
          }
          // A schema's type may be one text, a list of texts, or absent; the lambda after it
          // answers for the first two, and an absent type, read as null, matches nothing.
          const Json type = schema.value("type", Json());
          const auto names = [&](const char* t) {
            return type == t || (type.is_array() && std::find(type.begin(), type.end(), Json(t)) != type.end());
          };
          // A property that accepts both integers and numbers is not whole: fractions are allowed
          // there, so the half-step test further down must not be made on it.
          const bool whole = names("integer") && !names("number");
          // A whole bound is written as an integer where the schema asks for one.
          auto args = [&](double v) {
            // A fractional probe stays a double even for a whole property, so that 2.5 reaches the
            // check as 2.5 and is not cut to 2.
            const Json value = whole && v == std::trunc(v) ? record::num_i(static_cast<std::int64_t>(v)) : Json(v);
            return wrap(Json::object({{key, value}}));
          };
          SCOPED_TRACE(std::string(tool) + " " + key);
          bool ranged = false;
          if (schema.contains("minimum")) {
            // The bound itself belongs to the range and one less does not. For a count from 2 to
            // 10,000, 2 passes and 1 is refused. Just one argument is sent, so the check must not
            // depend on the others being there.
            const double bound = schema.at("minimum").get<double>();
            EXPECT_FALSE(out_of_range_error(tool, args(bound)));
            EXPECT_TRUE(out_of_range_error(tool, args(bound - 1)));
            ranged = true;
          }
          if (schema.contains("maximum")) {
            // The mirror of the lower bound: 10,000 passes and 10,001 is refused.
            const double bound = schema.at("maximum").get<double>();
            EXPECT_FALSE(out_of_range_error(tool, args(bound)));
            EXPECT_TRUE(out_of_range_error(tool, args(bound + 1)));
            ranged = true;
          }
          for (const char* side : {"exclusiveMinimum", "exclusiveMaximum"})
            if (schema.contains(side)) {
              const double bound = schema.at(side).get<double>();
              // An exclusive bound is itself refused, so the accepted probe is taken half a unit
              // inside. For a taper between -90 and 90, -90 and 90 are refused while -89.5 and
              // 89.5 pass.
              const double inside = bound + (std::string_view(side) == "exclusiveMinimum" ? 0.5 : -0.5);
              EXPECT_TRUE(out_of_range_error(tool, args(bound)));
              EXPECT_FALSE(out_of_range_error(tool, args(inside)));
              ranged = true;
            }
          if (ranged && whole) {
            // A value inside the range that is still not whole: with a minimum of 2 the probe is
            // 2.5. With no minimum declared it is 0.5.
            EXPECT_TRUE(out_of_range_error(tool, args(schema.value("minimum", 0.0) + 0.5)));
          }
          // Adding the bool counts a property once, even when it has both a lower and an upper
          // bound.
          ranges += ranged;
        }
      };
  // At the top level the arguments are the object itself, so the first wrap returns its value
  // unchanged.
  for (const auto& tool : control::build_tool_catalog())
    check(tool.name, tool.input_schema.at("properties"), [](Json v) { return v; });
  EXPECT_GE(ranges, 15u);
}

TEST(ToolDispatch, NoCatalogueNameIsUnknownAndEveryCallIsLogged) {
  auto app = fresh_state();
  // The log is not held by the app state, as clearing and reading it without one shows. Entries of
  // earlier tests would otherwise be counted below.
  app::clear_operation_log();
  std::vector<std::string> waiting;
  for (const auto& tool : control::build_tool_catalog()) {
    // Arguments that every handler refuses early (the ones a tool does not take among them), so that
    // nothing is changed or written.
    auto r = control_dispatch(app, tool.name, json(R"({"id": "bad", "sketch": "bad", "feature": "bad"})"));
    // A success is let through, since the test is about names and logging. Only refusals are
    // looked at: none may say that the tool is unknown, and those that say it is not available are
    // gathered by name, so a failure lists them together.
    if (!r) {
      EXPECT_EQ(r.error().find("outil inconnu"), std::string::npos) << tool.name << ": " << r.error();
      if (r.error() == "outil non disponible dans cette version : " + std::string(tool.name))
        waiting.emplace_back(tool.name);
    }
  }
  const auto logged = app::operation_log_entries();
  // The bound is a minimum because a call may log more than one line.
  EXPECT_GE(logged.size(), control::kToolCount);
  // Filed under the editing context's title, as the window's own actions are.
  const auto call = std::find_if(logged.rbegin(), logged.rend(),
                                 [](const app::LogEntry& e) { return e.text.starts_with("Pilotage : "); });
  // The search runs from the end and so finds the latest call. ASSERT is needed here, because the
  // next line dereferences the iterator and rend() points at no entry.
  ASSERT_NE(call, logged.rend());
  EXPECT_EQ(call->category, app::context_title(app));
  // Every tool's workspace is built.
  EXPECT_EQ(waiting, std::vector<std::string>{});
}

// Every tool refused in English says so in English: no French word in any refusal, whatever the tool.
TEST(ToolDispatch, EnglishRefusalsHoldNoFrench) {
  // The two sets meet different refusals. The first gives identifiers that cannot be read; the
  // second gives many arguments of wrong kinds, unknown words and indices out of reach, so that
  // more of the messages are reached.
  const char* refused[] = {
      R"({"id": "bad", "sketch": "bad", "feature": "bad"})",
      R"({"path": 5, "part": "nope", "body": "nope", "component": [99], "index": -1, "plane": "XYZ", "axis": "w",
          "count": 1, "shape": "cone", "material": "zzz", "format": "zz", "view": "Top", "type": "zz", "op": "zz",
          "faces": ["nope"], "edges": [99999], "items": 5, "entities": 5, "points": 5, "unit": "furlong"})",
  };
  std::size_t refusals = 0;
  for (const char* args : refused) {
    // A new state for each set, so that a call that succeeded in the first round does not change
    // what the second one meets.
    auto app = fresh_state();
    English en(true);
    for (const auto& tool : control::build_tool_catalog()) {
      auto r = control_dispatch(app, tool.name, json(args));
      if (r) continue;
      ++refusals;
      // french_word gives back the word it found, so comparing with an empty text makes a failure
      // show the word itself.
      EXPECT_EQ(testing::french_word(r.error()), "") << tool.name << " " << args << ": " << r.error();
    }
  }
  // Calls that succeed are skipped, so the refusals are counted to prove that there was something
  // to read. More are wanted than one round over the catalogue could give.
  EXPECT_GT(refusals, control::kToolCount);
}

// Follows one part through its life: a sketch is made, read, extruded, changed, listed, removed,
// undone and partly redone. The steps depend on one another, as the ids 1 and 2 and the number of
// undo steps come from the calls before, so a changing call inserted in the middle shifts the
// figures below it.
TEST(ToolDispatch, HistoryToolsOverARealPart) {
  auto app = fresh_state();
  Json sketch = ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "center": [0, 0], "width": 40,
                                                           "height": 30}]})");
  EXPECT_EQ(sketch["id"], 1u);
  EXPECT_EQ(sketch["status"], "ok");
  EXPECT_EQ(sketch["plane"]["normal"], json("[0.0, 0.0, 1.0]"));
  // Four ways to write the same id: with the letter in either case, as a number, and as a text
  // with a sign.
  for (const char* id : {R"("F1")", R"("f1")", "1", R"("+1")"})
    EXPECT_EQ(ok(app, "get_feature", std::string(R"({"id": )") + id + "}")["feature"]["id"], 1u) << id;
  {
    English lang(true);
    // There is no feature 7 here, yet the message is about the form of the id: 7.0 is refused
    // before the lookup, though a count such as steps accepts 2.0. A whole 9 gets through to the
    // lookup and is then not found.
    EXPECT_EQ(call(app, "get_feature", R"({"id": 7.0})"), "error: invalid feature id : 7.0");
    EXPECT_EQ(call(app, "get_feature", "{}"), "error: missing argument : id");
    EXPECT_EQ(call(app, "get_feature", R"({"id": 9})"), "error: feature not found : F9");
  }
  EXPECT_EQ(call(app, "get_feature", R"({"id": "X"})"), "error: identifiant de fonction invalide : \"X\"");

  // add_feature takes the feature as a stored record, with its kind as the key, rather than the
  // flat arguments of the extrude tool.
  Json extrude =
      ok(app, "add_feature",
         R"({"feature": {"Extrude": {"sketch": 1, "depth": 10, "extent": "OneSide", "op": "Union"}}, "name": "Base"})");
  EXPECT_EQ(extrude["name"], "Base");
  EXPECT_EQ(extrude["status"], "ok") << extrude;
  EXPECT_TRUE(call(app, "add_feature", R"({"feature": 5})").starts_with("error: feature : "));
  EXPECT_EQ(call(app, "add_feature", "{}"), "error: argument manquant : feature");

  // The changes are merged into the stored record: the depth alone is given, and the extrusion
  // keeps its name and its sketch. An id among the changes has no effect, so the feature is still
  // found under 2 and not under 99.
  ok(app, "update_feature", R"({"id": 2, "changes": {"kind": {"Extrude": {"depth": 25}}, "id": 99}})");
  Json got = ok(app, "get_feature", R"({"id": 2})");
  EXPECT_EQ(got["feature"]["kind"]["Extrude"]["depth"], 25.0);
  EXPECT_EQ(got["feature"]["id"], 2u);

  Json list = ok(app, "list_features", "{}");
  ASSERT_EQ(list["features"].size(), 2u);
  EXPECT_EQ(list["features"][1], json(R"({"id": 2, "name": "Base", "type": "Extrude", "suppressed": false,
                                           "status": "ok", "error": null})"));
  EXPECT_EQ(list["rollback"], nullptr);

  EXPECT_TRUE(call(app, "remove_feature", R"({"id": 1})").starts_with("error: "));  // the extrusion uses it
  // With "following" the features that depend on the sketch go with it, so the count is 2: the
  // sketch and its extrusion.
  Json removed = ok(app, "remove_feature", R"({"id": 1, "following": true})");
  EXPECT_EQ(removed["count"], 2u);
  EXPECT_TRUE(active_part_of(app).features.empty());

  // Five steps are asked and four exist: the sketch, the extrusion, the update and the removal.
  // Reads and refused calls between them recorded none, and asking for too many undoes what there
  // is.
  Json undone = ok(app, "undo", R"({"steps": 5})");
  EXPECT_EQ(undone["steps"].size(), 4u);
  EXPECT_EQ(undone["can_undo"], false);
  EXPECT_EQ(undone["can_redo"], true);
  EXPECT_TRUE(active_part_of(app).features.empty());
  // A refused redo must leave the undone steps as they are, because the next call still redoes one
  // of them, the making of the sketch.
  EXPECT_EQ(call(app, "redo", R"({"steps": -2})"), "error: steps : entier de 1 a 1 000 000 attendu, -2");
  EXPECT_EQ(ok(app, "redo", R"({"steps": 1})")["steps"].size(), 1u);
  EXPECT_EQ(active_part_of(app).features.size(), 1u);

  // A key that names no field changes nothing, and the answer names it; the known ones still apply.
  const std::string id = std::to_string(active_part_of(app).features[0].id.value);
  Json misspelt = ok(app, "update_feature",
                     R"({"id": )" + id + R"(, "changes": {"name": "Profil", "nmae": "x", "suppresed": true}})");
  EXPECT_EQ(misspelt["warnings"], json(R"(["cles sans champ, sans effet : nmae, suppresed"])")) << misspelt;
  EXPECT_EQ(active_part_of(app).features[0].name, "Profil");
  EXPECT_FALSE(ok(app, "update_feature", R"({"id": )" + id + R"(, "changes": {"name": "Base"}})").contains("warnings"));
}

// In the window a call that starts a rebuild is answered with its report once the rebuild has ended,
// and a call that meets the rebuild runs after it, on its own copy of the arguments: the ones it came
// with are gone by then (the transport's call ends with the dispatch).
TEST(ToolDispatch, InTheWindowACallMetByARebuildRunsAfterItOnItsOwnArguments) {
  auto app = extruded_block_state();
  // The pattern has 20 by 20 copies so that its rebuild is still running when the dispatch
  // returns. A change that finished at once would give a direct answer, and the test would have
  // nothing to wait behind; the ASSERT after it says so.
  control::ToolOutcome pattern = window_dispatch(
      app, "pattern",
      json(R"({"type": "rectangular", "axis": "X", "count": 20, "spacing": 50, "second": {"axis": "Y", "count": 20, "spacing": 40}})"));
  auto* pattern_later = std::get_if<control::LaterAnswer>(&pattern);
  ASSERT_NE(pattern_later, nullptr) << "the pattern's rebuild was over at once";
  ASSERT_TRUE(app.part_state->running());
  // Counted after the pattern's call, so it includes the pattern: the feature is in the record
  // before its rebuild has ended. The box must come on top of this number.
  const std::size_t features = active_part_of(app).features.size();
  // Declared outside the block while the arguments live inside it. They are destroyed at the
  // closing brace, long before the parked call runs, so a LaterAnswer that kept a reference to
  // them would read freed memory.
  control::ToolOutcome box;
  {
    const Json args = json(R"({"shape": "box", "width": 2, "depth": 2, "height": 2, "position": [0, -50, 0]})");
    box = window_dispatch(app, "primitive", args);
  }
  auto* box_later = std::get_if<control::LaterAnswer>(&box);
  ASSERT_NE(box_later, nullptr);
  EXPECT_EQ(active_part_of(app).features.size(), features) << "the box was made during the rebuild";
  std::optional<control::ToolResult> pattern_answer, box_answer;
  // The deadline turns an answer that never comes into a failure instead of a test that hangs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while ((!pattern_answer || !box_answer) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nobody else polls here, so the loop does what the window's frames do. The box call can run
    // only after the rebuild it met has been brought to its end.
    app::poll_rebuild(app);
    // A LaterAnswer gives nothing until it is ready. Once its answer is in, it is not asked again.
    if (!pattern_answer) pattern_answer = (*pattern_later)();
    if (!box_answer) box_answer = (*box_later)();
  }
  ASSERT_TRUE(pattern_answer && box_answer) << "a parked call was never answered";
  // Two levels are tested in turn: the optional says whether an answer came, the result inside it
  // whether the call succeeded. The Json is then reached with two stars.
  ASSERT_TRUE(*pattern_answer) << pattern_answer->error();
  ASSERT_TRUE(*box_answer) << box_answer->error();
  EXPECT_EQ((**pattern_answer)["status"], "ok") << **pattern_answer;
  EXPECT_EQ((**box_answer)["status"], "ok") << **box_answer;
  const auto& made = active_part_of(app).features;
  // The pattern was made by its call, the box after the rebuild.
  ASSERT_EQ(made.size(), features + 1);
  // The order in the list tells which change was made first: the pattern is at features - 1, the
  // box just after it.
  EXPECT_EQ(made[features - 1].name, (**pattern_answer)["name"].get<std::string>());
  EXPECT_EQ(made[features].name, (**box_answer)["name"].get<std::string>());
  const auto* primitive = std::get_if<doc::feature_kind::Primitive>(&made[features].kind);
  ASSERT_NE(primitive, nullptr);
}

// A call its client cancels while the rebuild of its 10,000 copies runs: in the window the parked answer,
// asked under the call's cancel flag, stops the rebuild with the job card's Stop and undoes the pattern; in
// place (the command line, waiting in feature_status_report) the wait itself stops the rebuild. Either
// way the call fails as cancelled and the document is as it was, with no half-made step in the history.
TEST(ToolDispatch, ACancelledCallStopsItsRebuildAndLeavesTheDocumentAsBefore) {
  English en(true);
  const Json args = json(
      R"({"type": "rectangular", "axis": "X", "count": 100, "spacing": 50, "second": {"axis": "Y", "count": 100, "spacing": 40}})");
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "in place");
    auto app = extruded_block_state();
    // A copy, since the live list changes during the call. The number of undo steps is taken
    // beside it, so that a pattern removed from the part but left in the history would still be
    // seen.
    const std::vector<doc::Feature> before = active_part_of(app).features;
    const std::size_t steps = app.journal->done.size();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    std::optional<control::ToolResult> answer;
    if (window) {
      control::ToolOutcome outcome;
      {
        // The scope ties the flag to the dispatch alone and ends with this block, as the
        // transport's call does. The later question opens a scope of its own.
        control::CallCancelScope scope(cancel);
        outcome = window_dispatch(app, "pattern", args);
      }
      auto* later = std::get_if<control::LaterAnswer>(&outcome);
      ASSERT_NE(later, nullptr) << "the pattern's rebuild was over at once";
      ASSERT_TRUE(app.part_state->running());
      // While the rebuild runs, the pattern is already in the part. It is this feature that
      // cancelling has to take out again.
      EXPECT_EQ(active_part_of(app).features.size(), before.size() + 1);
      cancel->store(true);
      // The flag is set first and the answer asked under it afterwards. The question is put once,
      // without a loop, so the cancelled call must answer straight away rather than after its
      // 10,000 copies.
      control::CallCancelScope scope(cancel);
      answer = (*later)();
    } else {
      // Set before the call, so that it meets the flag in its wait (the command line's test cancels one
      // mid-way from another line).
      cancel->store(true);
      // No LaterAnswer exists on this road: the call returns when its wait ends, so the flag has
      // to be in scope around the dispatch itself.
      control::CallCancelScope scope(cancel);
      answer = control_dispatch(app, "pattern", args);
    }
    ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
    ASSERT_FALSE(*answer) << **answer;
    EXPECT_EQ(answer->error(), "operation cancelled");
    // Waits out whatever rebuild is still under way, so that the comparisons below read a part
    // that has settled.
    app::wait_for_rebuild(app);
    EXPECT_EQ(app.journal->done.size(), steps);
    ASSERT_EQ(active_part_of(app).features.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(active_part_of(app).features[i].id, before[i].id);
    // The selection may be empty or name a feature that is there, but it may not still point at
    // the pattern that was taken away.
    EXPECT_FALSE(app.selected_feature && !doc::find_feature(active_part_of(app), *app.selected_feature));
    EXPECT_EQ(ok(app, "list_features", "{}")["features"].size(), before.size());
  }
}

// The window's answer of a call once the rebuild its change started has ended, polled as the frames do;
// a test failure and none when the call held the frame for it or was never answered.
std::optional<control::ToolResult> later_window_answer(app::AppState& app, std::string_view tool, const Json& args) {
  // The pointer taken from outcome looks inside it, so outcome has to stay alive and unchanged for
  // as long as the loop asks.
  control::ToolOutcome outcome = window_dispatch(app, tool, args);
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  if (!later) {
    ADD_FAILURE() << tool << " held the frame for its rebuild";
    // ADD_FAILURE notes the failure and goes on, hence the return. The ASSERT macros cannot stand
    // here, because they leave with a bare return and this function gives back a value.
    return std::nullopt;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (std::chrono::steady_clock::now() < until) {
    app::poll_rebuild(app);
    if (std::optional<control::ToolResult> answer = (*later)()) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << tool << " was never answered";
  return std::nullopt;
}

// Every call that changes the model leaves the frame free while its rebuild runs, and its answer once
// the rebuild has ended is the one the command line gives after waiting in place: the keys read from the
// evaluation (a parameter's value or error, a binding's messages, a sketch's evaluated plane, the
// statuses) are read after the rebuild, not before it.
TEST(ToolDispatch, InTheWindowChangingCallsAnswerAfterTheirRebuildAsInPlace) {
  English en(true);
  // The EXTRUDE command gets no sketch in its arguments, so the sketch has to be selected
  // beforehand.
  const auto select_sketch = [](app::AppState& app) { app.selected_feature = doc::FeatureId{1}; };
  const auto with_w = [](app::AppState& app) { ok(app, "set_parameter", R"({"name": "w", "expression": "25"})"); };
  // Undoes one step, so that redo has something to bring back.
  const auto undone = [](app::AppState& app) { ok(app, "undo", "{}"); };
  // Adds a sketch, F3, that hangs on no other feature and can therefore be moved to the front.
  const auto second_sketch = [](app::AppState& app) { ok(app, "create_sketch", R"({"plane": "XZ"})"); };
  // before prepares the state and may be null, which leaves the std::function empty; the loop
  // tests it before the call. The tool and its arguments are then the same for both roads.
  const struct {
    std::function<void(app::AppState&)> before;
    const char* tool;
    const char* args;
  } cases[] = {
      {nullptr, "set_parameter", R"({"name": "w", "expression": "12 + 13"})"},
      {nullptr, "set_parameter", R"({"name": "q", "expression": "1/0"})"},
      {with_w, "remove_parameter", R"({"name": "w"})"},
      {with_w, "bind", R"({"feature": 2, "field": "depth", "expression": "w * 2"})"},
      {nullptr, "bind", R"({"feature": 2, "field": "depth", "expression": "nowhere + 1"})"},
      {nullptr, "remove_feature", R"({"id": 2})"},
      {nullptr, "remove_feature", R"({"id": 1, "following": true})"},
      {nullptr, "undo", "{}"},
      {undone, "redo", "{}"},
      {nullptr, "set_rollback", R"({"index": 1})"},
      {second_sketch, "move_feature", R"({"id": 3, "index": 0})"},
      {nullptr, "rename", R"({"feature": 2, "name": "Base"})"},
      {nullptr, "run_command", R"({"command": "primitive:box"})"},
      {select_sketch, "run_command", R"({"command": "EXTRUDE"})"},
      {nullptr, "create_sketch", R"({"plane": "XZ", "entities": [{"type": "circle", "center": [0, 0], "radius": 5}]})"},
      {nullptr, "add_to_sketch", R"({"sketch": 1, "entities": [{"type": "circle", "center": [20, 15], "radius": 3}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    const Json args = json(c.args);
    // Two states are built and prepared alike, one per road, so that ids, names and statuses come
    // out equal and the two answers can be compared whole.
    auto in_place = extruded_block_state();
    if (c.before) c.before(in_place);
    const control::ToolResult expected = control_dispatch(in_place, c.tool, args);
    ASSERT_TRUE(expected) << expected.error();
    auto window = extruded_block_state();
    if (c.before) c.before(window);
    const auto answer = later_window_answer(window, c.tool, args);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(*answer) << answer->error();
    // The whole Json is compared. An answer written before the rebuild ended would differ in the
    // values, messages or statuses that come from the evaluation.
    EXPECT_EQ(**answer, *expected);
    EXPECT_FALSE(rebuild_under_way(window));
  }
}

// The answer carries the parameter's own error, not the lookup of its name after the table failed; a
// name the table refuses is refused at once and nothing is stored.
TEST(ToolDispatch, ParameterErrorsAreTheirOwnAndBadNamesAreRefused) {
  auto app = fresh_state();
  const struct {
    const char* args;
    const char* error;
  } failing[] = {
      {R"({"name": "q", "expression": "1/0"})", "resultat non fini"},
      {R"({"name": "q", "expression": "2 $"})", "caractere inattendu \u00ab $ \u00bb"},
      {R"({"name": "q", "expression": "2 km"})", "caractere inattendu \u00ab km \u00bb"},
      {R"({"name": "q", "expression": "r + 1"})", "parametre inconnu \u00ab r \u00bb"},
  };
  for (const auto& c : failing) {
    Json r = ok(app, "set_parameter", c.args);
    // The call itself succeeds and carries the failure under its own key. Reading with value()
    // gives null when the key is absent, so that case fails the comparison instead of throwing. No
    // "value" may appear beside the error.
    EXPECT_EQ(r.value("expression_error", Json()), c.error) << c.args << " " << r;
    EXPECT_FALSE(r.contains("value")) << r;
  }
  // q still holds "r + 1" from the last row, so this call already closes the circle, and it is
  // accepted all the same. The next one changes q but keeps the circle and reads the error; giving
  // q a plain length then breaks it, and the value is 100.
  ok(app, "set_parameter", R"({"name": "r", "expression": "q + 1"})");
  Json circular = ok(app, "set_parameter", R"({"name": "q", "expression": "r * 2"})");
  EXPECT_EQ(circular["expression_error"].get<std::string>().rfind("dependance circulaire", 0), 0u) << circular;
  EXPECT_EQ(ok(app, "set_parameter", R"({"name": "q", "expression": "100 mm"})")["value"], 100.0);

  // Taken as a copy to compare after the refusals. Unlike a failing expression, a bad name stores
  // nothing: a space inside, a digit in front, and the names sin and pi are all turned down.
  const auto stored = app.document->parameters;
  for (const char* name : {"a b", "1abc", "sin", "pi"}) {
    EXPECT_EQ(call(app, "set_parameter", Json{{"name", name}, {"expression", "1"}}),
              std::string("error: nom invalide \u00ab ") + name + " \u00bb")
        << name;
  }
  EXPECT_EQ(app.document->parameters, stored);
}

TEST(ToolDispatch, ParametersDriveTheDepth) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})");
  ok(app, "add_feature", R"({"feature": {"Extrude": {"sketch": 1, "depth": 10, "extent": "OneSide", "op": "Union"}}})");
  // A bare number is accepted as an expression and stored as the text "25"; true is refused just
  // below.
  Json set = ok(app, "set_parameter", R"({"name": "depth", "expression": 25})");
  EXPECT_EQ(set["value"], 25.0);
  EXPECT_EQ(app.document->parameters.at(0).expression, "25");
  EXPECT_EQ(call(app, "set_parameter", R"({"name": "depth", "expression": true})"),
            "error: expression : texte ou nombre attendu, true");
  // Units and scopes are matched with their case: "Part" is refused here while "part" is
  // understood further down.
  EXPECT_EQ(call(app, "set_parameter", R"({"name": "a", "expression": "1", "unit": "Angle"})"),
            "error: unite inconnue : Angle");
  EXPECT_EQ(call(app, "set_parameter", R"({"name": "a", "expression": "1", "scope": "Part"})"),
            "error: portee inconnue : Part");
  // An expression that cannot be evaluated is stored and reported, not refused.
  EXPECT_TRUE(ok(app, "set_parameter", R"({"name": "w", "expression": "nowhere * 2"})").contains("expression_error"));

  EXPECT_EQ(call(app, "bind", R"({"feature": 2, "field": "nothing", "expression": "depth"})"),
            "error: F2 : champ inconnu nothing");
  EXPECT_EQ(call(app, "bind", R"({"feature": 2, "field": "depth", "expression": [1]})"),
            "error: expression : texte attendu, [1]");
  // The field and the parameter share the name depth without clashing: the expression reads the
  // parameter, 25, and the bound field gets 50.
  Json bound = ok(app, "bind", R"({"feature": 2, "field": "depth", "expression": "depth * 2"})");
  EXPECT_EQ(bound["status"], "ok");
  EXPECT_EQ(active_part_of(app).bindings.size(), 1u);

  // The parameter was set without a scope and so belongs to the document. Looked for in the part's
  // scope it is not found, and the call after it, with no scope, removes it.
  EXPECT_EQ(call(app, "remove_parameter", R"({"name": "depth", "scope": "part"})"),
            "error: parametre introuvable : depth");
  // The removal goes through although a binding still reads the parameter; the failure is reported
  // by the evaluation that follows.
  Json gone = ok(app, "remove_parameter", R"({"name": "depth"})");
  // The binding now names nothing: the next evaluation says so.
  EXPECT_FALSE(app.binding_messages.empty()) << gone;
}

// The sizes the primitive tool refuses are refused by a binding too, and a file that holds one opens with
// the feature in error, saying which size, rather than with a solid made of it.
TEST(ToolDispatch, SizesNoSolidCanHaveAreRefusedByBindAndFailOnOpening) {
  i18n::LanguageScope english(true);
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 20, "depth": 10, "height": 5})");
  const std::string box = active_part_of(app).features.at(0).name;
  // The refusal quotes the value that was worked out, not the text: "2 - 7" is reported as -5.
  // Zero is refused like a negative size, and the message starts with the feature's name, read
  // from the record above.
  for (const auto& [field, expression, said] :
       {std::tuple{"width", "-5", "width: a positive number expected, -5"},
        std::tuple{"depth", "0", "depth: a positive number expected, 0"},
        std::tuple{"height", "2 - 7", "height: a positive number expected, -5"}})
    EXPECT_EQ(call(app, "bind", Json{{"feature", 1}, {"field", field}, {"expression", expression}}),
              "error: " + box + "." + said)
        << field;
  EXPECT_TRUE(active_part_of(app).bindings.empty());
  // A position may be negative.
  EXPECT_EQ(ok(app, "bind", R"({"feature": 1, "field": "x", "expression": "-5"})")["status"], "ok");

  // A parameter that later takes the width below zero fails the feature with the reason.
  ok(app, "set_parameter", R"({"name": "w", "expression": 12})");
  // The binding is accepted because w is 12 at this moment. The limit is met again at each
  // evaluation, so when w becomes -3 the set_parameter call still succeeds and the box carries the
  // error instead.
  EXPECT_EQ(ok(app, "bind", R"({"feature": 1, "field": "width", "expression": "w"})")["status"], "ok");
  ok(app, "set_parameter", R"({"name": "w", "expression": -3})");
  Json listed = ok(app, "list_features", "{}");
  EXPECT_EQ(listed["features"][0]["status"], "error") << listed;
  EXPECT_EQ(listed["features"][0]["error"], "width: a positive number expected, -3") << listed;

  // A file written by hand with a negative side and a negative circle radius.
  auto crafted = fresh_state();
  ok(crafted, "primitive", R"({"shape": "box", "width": 20, "depth": 10, "height": 5})");
  ok(crafted, "create_sketch", R"({"entities": [{"type": "circle", "center": [60, 0], "radius": 5}]})");
  ok(crafted, "add_feature", R"({"feature": {"Extrude": {"sketch": 2, "depth": 10, "extent": "OneSide", "op": "NewBody"}}})");
  // From here the record is changed directly, since the tools would refuse these sizes. The box
  // gets a width of -5 and the circle a radius of -5, as a hand-written file could have them.
  doc::Part& part = crafted.document->parts.at(0);
  std::get<doc::primitive::Box>(std::get<doc::feature_kind::Primitive>(part.features.at(0).kind).value.shape).width =
      -5;
  std::get<doc::feature_kind::Sketch>(part.features.at(1).kind).value.sketch.circles.at(0).radius = -5;
  // The folder must outlive the opening below, which reads the file from it.
  testing::TempFolder folder;
  const std::string path = (folder.path() / "crafted.vxtl").string();
  ok(crafted, "save_document", Json{{"path", path}});

  auto opened = fresh_state();
  const Json answer = ok(opened, "open_document", Json{{"path", path}});
  const std::string opened_box = opened.document->parts.at(0).features.at(0).name;
  // The names are read from the opened document because the warnings begin with them.
  const std::string sketch = opened.document->parts.at(0).features.at(1).name;
  // The record was changed behind the undo history, which the open drops with its own warning.
  ASSERT_GE(answer["warnings"].size(), 2u) << answer;
  // The warnings about sizes come first and in the order of the features; the one about the undo
  // history may follow them.
  EXPECT_EQ(answer["warnings"][0], opened_box + ": width: a positive number expected, -5");
  EXPECT_EQ(answer["warnings"][1], sketch + ": circle 0 radius: a positive number expected, -5");
  listed = ok(opened, "list_features", "{}");
  ASSERT_EQ(listed["features"].size(), 3u) << listed;
  EXPECT_EQ(listed["features"][0]["status"], "error") << listed;
  EXPECT_EQ(listed["features"][0]["error"], "width: a positive number expected, -5") << listed;
  EXPECT_EQ(listed["features"][1]["status"], "error") << listed;
  EXPECT_EQ(listed["features"][1]["error"], "circle 0 radius: a positive number expected, -5") << listed;
  // The extrusion has no bad size of its own. It fails because the sketch it is drawn from does,
  // so its status is checked and not its text.
  EXPECT_EQ(listed["features"][2]["status"], "error") << listed;
}

// The drawn line is L2, index 2 in the sketch's list of lines, while the circle is C0. Constraints
// are numbered in the order they are stored, and a dimension's field is the letter c with that
// number, so the figures below depend on the calls before them.
TEST(ToolDispatch, SketchConstraintsAndDimensions) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "line", "from": [0, 0], "to": [40, 3]},
                                             {"type": "circle", "center": [60, 0], "radius": 5}]})");
  // Constraint types are matched with their case, so "Horizontal" is unknown while "horizontal" is
  // accepted.
  EXPECT_EQ(call(app, "constrain", R"({"sketch": 1, "type": "Horizontal", "items": ["L2"]})"),
            "error: contrainte inconnue : Horizontal");
  EXPECT_EQ(call(app, "constrain", R"({"sketch": 1, "type": "horizontal", "items": ["l2.START"]})"),
            "error: element d'esquisse introuvable : l2.START");
  Json h = ok(app, "constrain", R"({"sketch": 1, "type": "horizontal", "items": ["L2"]})");
  EXPECT_EQ(h["index"], 0u);
  // The same constraint a second time adds nothing that the first does not already impose, and it
  // is refused as redundant.
  EXPECT_EQ(call(app, "constrain", R"({"sketch": 1, "type": "horizontal", "items": ["L2"]})"),
            "error: la contrainte est redondante (deja imposee par les autres ; cote de reference : driven=true)");
  // Fixing the circle gives a null index: it takes no place in the list of constraints. The
  // dimension made next therefore gets c1, right after the horizontal constraint at 0.
  Json fix = ok(app, "constrain", R"({"sketch": 1, "type": "fix", "items": ["C0"]})");
  EXPECT_EQ(fix["index"], nullptr);

  Json d = ok(app, "dimension", R"({"sketch": 1, "items": ["L2"], "value": 50})");
  EXPECT_EQ(d["field"], "c1");
  EXPECT_EQ(d["driven"], false);
  // A driven dimension measures and does not impose, so there is no field to bind and the answer
  // holds null.
  Json r = ok(app, "dimension", R"({"sketch": 1, "items": ["C0"], "driven": true})");
  EXPECT_EQ(r["field"], nullptr);
  EXPECT_EQ(call(app, "dimension", R"({"sketch": 1, "items": ["P0", "C0"]})"),
            "error: cote impossible entre [Point(0), Circle(0)] (type auto)");
  // Index 0 is the horizontal constraint, which exists but has no value to set.
  EXPECT_EQ(call(app, "set_dimension", R"({"sketch": 1, "index": 0, "value": 3})"),
            "error: la contrainte 0 n'est pas une cote");
  ok(app, "set_dimension", R"({"sketch": 1, "index": 1, "value": 45})");
  // A length that keeps no two ends apart is refused as a null segment, and nothing is stored.
  for (const auto& [value, shown] : {std::pair{"1e-308", "1e-308"}, {"0", "0"}, {"1e-10", "1e-10"}}) {
    // The limit is 1e-9 mm, so 1e-10 is refused like 0, however small but positive it is. Both
    // ways of giving the length are tried, changing a dimension and making a new one.
    const std::string refused = std::string("error: value : segment de longueur nulle (longueur de plus de 1e-9 mm attendue), ") + shown;
    EXPECT_EQ(call(app, "set_dimension", std::string(R"({"sketch": 1, "index": 1, "value": )") + value + "}"), refused);
    EXPECT_EQ(call(app, "dimension", std::string(R"({"sketch": 1, "items": ["L2"], "value": )") + value + "}"), refused);
  }
  ok(app, "bind", R"({"feature": 1, "field": "c1", "expression": "45"})");

  // The earlier refusals must have left the dimension at 45. The listing shows the binding beside
  // its constraint, and the solved length is compared with a tolerance because it comes from a
  // numerical solver.
  Json info = ok(app, "sketch_info", R"({"sketch": 1})");
  EXPECT_EQ(info["id"], 1u);
  EXPECT_EQ(info["constraints"][1]["bound"], "45");
  EXPECT_NEAR(info["lines"][2]["length"].get<double>(), 45.0, 1e-6);

  // Taking out constraint 0 moves the dimension from index 1 to 0. Its binding must be renamed
  // from c1 to c0 with it, or it would point at a constraint that is no longer there.
  ok(app, "remove_constraint", R"({"sketch": 1, "index": 0})");
  EXPECT_EQ(active_part_of(app).bindings.at(0).field, "c0");  // followed its dimension
  EXPECT_EQ(call(app, "remove_constraint", R"({"sketch": 1, "index": 9})"), "error: contrainte introuvable : 9");
  // The number of sides is capped at 1000, and the message names the entity by its index in the
  // list that was sent.
  EXPECT_EQ(call(app, "add_to_sketch", R"({"sketch": 1, "entities": [{"type": "polygon", "center": [0, 0],
                                                                      "radius": 5, "sides": 5000}]})"),
            "error: element 0 : 1000 cotes au plus");
  EXPECT_EQ(ok(app, "add_to_sketch", R"({"sketch": 1, "entities": [{"type": "point", "at": [9, 9]}]})")["added"], 1u);
}

TEST(ToolDispatch, HistoryListingMovesAndRollback) {
  auto app = fresh_state();
  ok(app, "create_sketch", "{}");
  ok(app, "create_sketch", "{}");
  ok(app, "create_sketch", "{}");
  // F3 goes to the front, giving 3, 1, 2. Placing it after F2 then restores 1, 2, 3, where its
  // index is 2.
  Json moved = ok(app, "move_feature", R"({"id": "F3", "index": 0})");
  EXPECT_EQ(moved["index"], 0u);
  EXPECT_EQ(ok(app, "move_feature", R"({"id": 3, "after": 2})")["index"], 2u);
  EXPECT_EQ(call(app, "move_feature", R"({"id": 3, "before": 9})"), "error: before : fonction introuvable");
  EXPECT_EQ(call(app, "move_feature", R"({"id": 3, "index": -1})"), "error: index : entier attendu");
  EXPECT_EQ(call(app, "move_feature", R"({"id": 3})"), "error: argument manquant : index | before | after");
  // A roll-back at 1 leaves just the first feature active. The index counts the features kept, not
  // the last one kept.
  Json rolled = ok(app, "set_rollback", R"({"index": 1})");
  EXPECT_EQ(rolled["rollback"], 1u);
  EXPECT_EQ(rolled["active_features"], 1u);
  ok(app, "create_sketch", "{}");  // goes in at the roll-back position
  EXPECT_EQ(active_part_of(app).features[1].id.value, 4u);
  // An index beyond the end is brought back to it, and a roll-back at the end is none at all,
  // hence null.
  EXPECT_EQ(ok(app, "set_rollback", R"({"index": 99})")["rollback"], nullptr);
  ok(app, "undo", "{}");
  // The limit cuts the list of done steps to 2 out of a longer history. The one step just undone
  // is what can be redone.
  Json history = ok(app, "get_history", R"({"limit": 2})");
  EXPECT_EQ(history["done"].size(), 2u);
  EXPECT_EQ(history["undone"].size(), 1u);
  EXPECT_EQ(history["can_undo"], true);
  EXPECT_EQ(history["can_redo"], true);
}

// Where a moved feature lands, how much history is listed, and the two ends of the roll-back.
TEST(ToolDispatch, HistoryLimitsMoveTargetsAndRollbackEnds) {
  auto app = fresh_state();
  for (int i = 0; i < 4; ++i) ok(app, "create_sketch", "{}");  // F1 to F4
  // Gives the ids in list order, which is what a move changes; the ids themselves stay with their
  // features.
  auto order = [&] {
    std::vector<std::uint64_t> ids;
    for (const auto& f : active_part_of(app).features) ids.push_back(f.id.value);
    return ids;
  };
  using Ids = std::vector<std::uint64_t>;
  struct Case {
    const char* args;
    Ids order;
  };
  // The index counts places in the list before the move. Moving F1 to 2 puts it before F3, which
  // held place 2, and gives 2, 1, 3, 4, the same as "before": 3. An index of 4, the length of the
  // list, puts it at the end.
  const Case moves[] = {
      {R"({"id": 1, "index": 2})", {2, 1, 3, 4}},
      {R"({"id": 1, "before": 3})", {2, 1, 3, 4}},
      {R"({"id": 1, "after": 3})", {2, 3, 1, 4}},
      {R"({"id": 1, "index": 4})", {2, 3, 4, 1}},
      {R"({"id": 4, "index": 0, "before": 3})", {4, 1, 2, 3}},  // index wins
  };
  for (const Case& c : moves) {
    ok(app, "move_feature", c.args);
    EXPECT_EQ(order(), c.order) << c.args;
    // Undone after each row, so that the next one starts from 1, 2, 3, 4 again.
    ok(app, "undo", "{}");
  }
  EXPECT_EQ(order(), (Ids{1, 2, 3, 4}));

  // This new change drops the move that the last row left undone. The five steps are the four
  // sketches and this move.
  ok(app, "move_feature", R"({"id": 1, "index": 2})");  // five steps done, none to redo
  struct Limit {
    const char* args;
    std::size_t listed;
  };
  // A limit of 0 lists nothing, and null counts as left out and lists the five steps. What can be
  // undone does not depend on how much is listed.
  const Limit limits[] = {
      {R"({"limit": 0})", 0}, {R"({"limit": 3})", 3}, {R"({"limit": null})", 5}, {"{}", 5}};
  for (const Limit& l : limits) {
    Json history = ok(app, "get_history", l.args);
    EXPECT_EQ(history["done"].size(), l.listed) << l.args;
    EXPECT_EQ(history["can_undo"], true);
  }

  Json cut = ok(app, "set_rollback", R"({"index": 2})");
  EXPECT_EQ(cut["active_features"], 2u);
  // The two refusals are worded differently, but both must leave the marker where the call before
  // put it, at 2.
  const ErrorRow rows[] = {{"set_rollback", R"({"index": -1})", "index : entier attendu", "index : integer expected"},
                           {"set_rollback", R"({"index": 1.5})", "index : entier attendu, 1.5", "index: a whole number expected, 1.5"}};
  expect_errors(app, rows);
  EXPECT_TRUE(app.rollback_marker.active);
  EXPECT_EQ(app.rollback_marker.position, 2u);
  // Null and the number of features both mean the whole part. The marker is first put back at 1 in
  // each round, so that there is something to clear.
  for (const char* clears : {R"({"index": null})", R"({"index": 4})"}) {
    ok(app, "set_rollback", R"({"index": 1})");
    Json whole = ok(app, "set_rollback", clears);
    EXPECT_EQ(whole["rollback"], nullptr) << clears;
    EXPECT_EQ(whole["active_features"], 4u) << clears;
  }
}

TEST(ToolDispatch, Preferences) {
  auto app = fresh_state();
  English lang(false);
  // The theme is matched whatever its case, and the answer gives it in its stored form, "Paper".
  Json set = ok(app, "set_preferences", R"({"theme": "PAPER", "orthographic": true, "frame_rate": true})");
  EXPECT_EQ(set, json(R"({"theme": "Paper", "language": "fr", "orthographic": true, "frame_rate": true})"));
  // A theme can also be named by the label shown in the interface's language, in either case. The
  // English label is refused below because the interface speaks French here. The j in the raw
  // string is needed, as the text itself holds a parenthesis followed by a quote.
  EXPECT_EQ(ok(app, "set_preferences", R"j({"theme": "laboratoire (papier millim\u00e9tr\u00e9)"})j")["theme"], "Lab");
  EXPECT_EQ(call(app, "set_preferences", R"j({"theme": "lab (graph paper)"})j"),
            "error: theme inconnu : lab (graph paper) (System, Paper, Night, Oscilloscope, Lab, Draft)");
  // The members are applied one after another, so a refusal can leave part of the call done: the
  // theme is Night by then, the language fails, and the projection after it is not reached.
  EXPECT_EQ(call(app, "set_preferences", R"({"theme": "night", "language": "EN", "orthographic": false})"),
            "error: langue inconnue : EN (fr, en)");
  EXPECT_EQ(app.settings.theme, doc::ThemeChoice::Night);  // read before the failing member
  EXPECT_TRUE(app.orthographic);                           // read after it
  // A value of another kind is stopped before any member is applied, so the theme stays at Night.
  EXPECT_EQ(call(app, "set_preferences", R"({"theme": 3})"), "error: theme : texte attendu, 3");
  EXPECT_EQ(app.settings.theme, doc::ThemeChoice::Night);
}

// The language asked is written to the preferences also when the interface speaks it already: the
// file then says it, whatever it held before.
TEST(ToolDispatch, TheLanguageAskedIsWrittenEvenWhenItIsAlreadyTheOne) {
  // Gives the test a preferences file of its own, whose path home.preferences() returns.
  vx::testing::OfflineHome home;
  auto app = fresh_state();
  // The test reads the file back, so this state has to be allowed to write it.
  app.persist_preferences = true;
  for (const bool english : {false, true}) {
    i18n::LanguageScope lang(english);  // both flags, which the tool sets, come back after
    // Removed in each round, so that the language read afterwards cannot be left over from the
    // round before. The scope above has already made the interface speak that language, which is
    // the case under test.
    std::filesystem::remove(home.preferences());
    ok(app, "set_preferences", english ? R"({"language": "en"})" : R"({"language": "fr"})");
    EXPECT_EQ(persist::load_preferences_at(home.preferences()).language, english ? "en" : "fr");
  }
}

TEST(ToolDispatch, InfoAndDocumentList) {
  auto app = fresh_state();
  English lang(true);
  Json info = ok(app, "info", "{}");
  EXPECT_EQ(info["document"], "Untitled");
  EXPECT_EQ(info["file"], nullptr);
  EXPECT_EQ(info["modified"], false);
  EXPECT_EQ(info["undo"], nullptr);
  EXPECT_EQ(info["mode"], "part");
  EXPECT_EQ(info["shown_assembly"], nullptr);
  // Two parameters, one that evaluates and one that does not. The first is listed with its text
  // and its value, 8.0; the second has a null value and makes the single entry among the
  // expression errors.
  ok(app, "set_parameter", R"({"name": "w", "expression": "4 * 2"})");
  ok(app, "set_parameter", R"({"name": "bad", "expression": "nowhere"})");
  info = ok(app, "info", "{}");
  EXPECT_EQ(info["modified"], true);
  EXPECT_EQ(info["undo"].get<std::string>().empty(), false);
  EXPECT_EQ(info["parameters"][0], json(R"({"name": "w", "expression": "4 * 2", "unit": "length", "value": 8.0})"));
  EXPECT_EQ(info["parameters"][1]["value"], nullptr);
  EXPECT_EQ(info["expression_errors"].size(), 1u) << info;
  Json list = ok(app, "list_documents", "{}");
  ASSERT_EQ(list["open"].size(), 1u);
  // The document shown has a null index, as it is not one of those set aside, and a null path
  // until it is saved.
  EXPECT_EQ(list["open"][0],
            json(R"({"index": null, "name": "Untitled", "path": null, "modified": true, "shown": true})"));
  EXPECT_TRUE(list["recent"].is_array());

  // Saving clears the mark until the next change; an open sketch edit counts as a change.
  testing::TempFolder folder;
  ok(app, "save_document", Json::object({{"path", (folder.path() / "a.vxtl").string()}}));
  EXPECT_EQ(ok(app, "info", "{}")["modified"], false);
  ok(app, "create_sketch", "{}");
  // Saved without a path, the document goes to the file it was given before. That clears the mark
  // again, so the one seen next can come from the open workshop alone.
  ok(app, "save_document", "{}");
  ok(app, "open_workshop", R"({"feature": 1})");
  EXPECT_EQ(ok(app, "info", "{}")["modified"], true);
  // Closed without keeping, so the edit ends with the test and changes nothing.
  ok(app, "close_workshop", R"({"keep": false})");
}

// A Warn or Critical status left by the call rides along as "warning"; a routine one does not.
TEST(ToolDispatch, WarningsFromTheStatusLine) {
  auto app = extruded_block_state();
  Json plain = ok(app, "set_parameter", R"({"name": "w", "expression": "4"})");
  EXPECT_FALSE(plain.contains("warning")) << plain;
  // The binding is accepted, but its expression fails. The status line left by that evaluation is
  // what the answer repeats as "warning".
  Json unbound = ok(app, "bind", R"({"feature": 2, "field": "depth", "expression": "nowhere"})");
  EXPECT_EQ(unbound["warning"], "1 erreur(s) d'expression") << unbound;
  // Takes the failing binding away, so that the warning tested next can come from the fillet
  // alone.
  ok(app, "undo", "{}");
  // A radius of 50 cannot be built on this block, yet the call succeeds: the feature is kept with
  // the status "error", and the warning counts it.
  Json broken = ok(app, "fillet", R"({"edges": "all", "radius": 50})");
  EXPECT_EQ(broken["status"], "error") << broken;
  ASSERT_TRUE(broken.contains("warning")) << broken;
  EXPECT_TRUE(broken["warning"].get<std::string>().starts_with("1 fonction(s) en erreur - ")) << broken;
}

// Random sequences of changing tools: each successful call adds one undo step, and undoing them all
// gives back the starting document.
TEST(ToolDispatch, EveryChangeIsOneUndoStep) {
  // Several of these depend on others having run, such as the calls on sketch 1 or the removal of
  // a, so a random order gives both successes and refusals. The two designations differ, so that
  // setting one after the other is a true change.
  const char* calls[][2] = {
      {"set_parameter", R"({"name": "a", "expression": "5"})"},
      {"set_parameter", R"({"name": "b", "expression": "a * 2", "scope": "part"})"},
      {"remove_parameter", R"({"name": "a"})"},
      {"create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": 4}]})"},
      {"add_to_sketch", R"({"sketch": 1, "entities": [{"type": "line", "from": [9, 0], "to": [9, 9]}]})"},
      {"constrain", R"({"sketch": 1, "type": "vertical", "items": ["L2"]})"},
      {"dimension", R"({"sketch": 1, "items": ["C0"], "value": 6})"},
      {"bind", R"({"feature": 1, "field": "c0", "expression": "3"})"},
      {"update_feature", R"({"id": 1, "changes": {"name": "Profil"}})"},
      {"part_properties", R"({"designation": "Bride"})"},
      {"part_properties", R"({"designation": "Flasque"})"},
  };
  // The seed is fixed and the generator is defined by the C++ standard, so the sequences are the
  // same at each run and a failure can be repeated.
  std::mt19937 random(20261219);
  for (int run = 0; run < 4; ++run) {
    auto app = fresh_state();
    // Feature ids stay used after an undo, so the counter is left out of the comparison.
    auto debug_text = [&] {
      // Works on a copy of the parts, since next_id is set to 1 before printing and the live
      // counter must stay as it is.
      auto parts = app.document->parts;
      for (auto& p : parts) p.next_id = 1;
      return record::text_form(parts) + record::text_form(app.document->parameters);
    };
    const std::string start = debug_text();
    std::size_t expected = 0;
    for (int i = 0; i < 12; ++i) {
      const auto& c = calls[random() % std::size(calls)];
      // Properties equal to the stored ones change nothing and record nothing.
      if (std::string_view(c[0]) == "part_properties" &&
          active_part_of(app).properties.designation == json(c[1])["designation"].get<std::string>())
        continue;
      // A success must add exactly one step and a refusal none; comparing the count around each
      // call names the one that breaks this.
      const std::size_t before = app.journal->done.size();
      auto r = control_dispatch(app, c[0], json(c[1]));
      if (r) ++expected;
      EXPECT_EQ(app.journal->done.size(), before + (r ? 1 : 0)) << c[0] << " " << c[1];
    }
    // 100 is more than the twelve calls of a run could record, so the whole history is undone. The
    // number of steps given back must equal the successes counted, and the text must be that of
    // the start.
    Json undone = ok(app, "undo", R"({"steps": 100})");
    EXPECT_EQ(undone["steps"].size(), expected);
    EXPECT_EQ(debug_text(), start);
  }
}

// The road of an outside client: an MCP "tools/call" message answered through the dispatcher.
TEST(ToolDispatch, CallsThroughTheMcpHandler) {
  auto app = fresh_state();
  Json made = mcp_tool_call(app, "create_sketch", R"({"name": "Esquisse"})");
  EXPECT_EQ(made["isError"], false) << made;
  EXPECT_EQ(made["structuredContent"]["name"], "Esquisse");
  // A name that is not valid UTF-8 (cut inside a character) still makes an answer that can be written.
  active_part_of(app).features[0].name = "Caf\xC3";
  // The name ends with the byte C3, which opens a two-byte UTF-8 character and has nothing after
  // it. The listing must still succeed and be printable, so one bad name does not cost the client
  // its answer.
  Json listed = mcp_tool_call(app, "list_features", "{}");
  EXPECT_EQ(listed["isError"], false);
  EXPECT_EQ(listed["structuredContent"]["features"].size(), 1u);
  EXPECT_FALSE(record::to_compact(listed).empty());
  // A refusal by a tool is still a result in MCP: isError is true and the text stands in the
  // content, without the "error: " prefix.
  Json refused = mcp_tool_call(app, "get_feature", R"({"id": 7.0})");
  EXPECT_EQ(refused["isError"], true);
  EXPECT_EQ(refused["content"][0]["text"], "identifiant de fonction invalide : 7.0");
  // An unknown tool is a fault of the request itself, so it comes back as a JSON-RPC error and not
  // as a result with isError.
  auto unknown = mcp_answers(app, R"({"jsonrpc": "2.0", "id": 8, "method": "tools/call",
                                     "params": {"name": "Ping", "arguments": {}}})");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0]["error"]["message"], "outil inconnu : Ping");
}

}  // namespace
}  // namespace vx::tools
